/*
 * Converts particle settings between their three forms: the struct, the fixed binary block and XML
 * attributes. One field table drives all of it, giving each member its block offset and, where it
 * has one, its XML key. The block functions walk the table directly, while the XML parser calls
 * OnElement to start a fresh result and OnAttribute to fill it, both sharing a ParticleParse.
 * Failed reads leave default settings or an empty pointer, not a half-filled result.
 */
#include "anim/particle_settings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/diag/log.h"
#include "core/misc/xml_reader.h"

namespace lk::graphics
{
namespace
{

constexpr const char* kChannel = "particle";

using misc::anim::Field;
using P = ParticleSettings;

// Offsets are in bytes and define the stored layout, so moving one makes existing blocks
// unreadable. Arrays take their full length: spin at 200 holds five floats of 4 bytes, so size
// starts at 220. The keys must stay spelled exactly as here, "emiter_size" included, because XML
// attributes are matched against them. Members with a null key have no XML attribute.
constexpr misc::anim::StoredField<P> kFields[] = {
    Field<&P::name>(nullptr, 0),
    Field<&P::position>("pos", 96),
    Field<&P::direction>("direction", 104),
    Field<&P::spread>("spread", 108),
    Field<&P::startSpeedMax>("start_speed_max", 112),
    Field<&P::startSpeedMin>("start_speed_min", 116),
    Field<&P::radialAccelerationMax>("rad_acc_max", 120),
    Field<&P::radialAccelerationMin>("rad_acc_min", 124),
    Field<&P::tangentialAccelerationMax>("tang_acc_max", 128),
    Field<&P::tangentialAccelerationMin>("tang_acc_min", 132),
    Field<&P::gravityMax>("grav_max", 136),
    Field<&P::gravityMin>("grav_min", 140),
    Field<&P::windMax>("wind_max", 144),
    Field<&P::windMin>("wind_min", 148),
    Field<&P::lifeTimeMax>("life_time_max", 152),
    Field<&P::lifeTimeMin>("life_time_min", 156),
    Field<&P::maxLiveParticles>("max_life_particles", 160),
    Field<&P::emission>("emission", 164),
    Field<&P::reserved>(nullptr, 168),
    Field<&P::systemLifeTime>("system_life_time", 172),
    Field<&P::flags>("flags", 176),
    Field<&P::windDirection>("wind_direction", 180),
    Field<&P::emitterType>("emiter_type", 184),
    Field<&P::emitterSize>("emiter_size", 188),
    Field<&P::emitterAngle>("emiter_angle", 196),
    Field<&P::spin>("spin", 200),
    Field<&P::size>("size", 220),
    Field<&P::startColor>("start_color", 240),
    Field<&P::midColor>("mid_color", 248),
    Field<&P::endColor>("end_color", 256),
    Field<&P::varColor>("var_color", 264),
    Field<&P::baseVarColor>("base_var_color", 272),
    Field<&P::windVector>(nullptr, 280),
    Field<&P::textureId>("tex_id", 288),
};

// Reaches the callbacks through the user pointer. A null result means that the latest element was
// not a particle; failed records an attribute that stopped the parse.
struct ParticleParse
{
    std::unique_ptr<ParticleSettings> result;
    bool failed = false;
};

bool OnElement(void* user, misc::XmlLevel* levels, uint32_t depth)
{
    auto& parse = *static_cast<ParticleParse*>(user);
    // Every element replaces the result: only a "particle" element that nothing follows leaves a block.
    if (std::string_view(levels[depth].name, levels[depth].nameLength) == "particle")
        parse.result = std::make_unique<ParticleSettings>();
    else
        parse.result.reset();
    return true;
}

bool OnAttribute(void* user, misc::XmlLevel*, uint32_t, const misc::XmlSpan& nameSpan, const misc::XmlSpan& valueSpan,
                 bool)
{
    auto& parse = *static_cast<ParticleParse*>(user);
    // Attributes of other elements are passed over without ending the parse.
    if (!parse.result)
        return true;
    const std::string_view name(nameSpan.text, nameSpan.length);
    const std::string_view value(valueSpan.text, valueSpan.length);
    // 255 characters still pass and 256 fail the whole document, not just this attribute.
    if (value.size() > kParticleXmlMaxValue)
    {
        // The span comes with a length, so it is copied to get the terminating zero that %s needs.
        const std::string shown(name);
        LK_LOG(kChannel, 3, "Particle attribute \"%s\" has a value of %zu characters, at most %zu are allowed",
               shown.c_str(), value.size(), kParticleXmlMaxValue);
        parse.failed = true;
        return false;
    }
    // Only Refused ends the parse; with any other result it goes on to the next attribute.
    if (misc::anim::ApplyAttribute<P>(kFields, *parse.result, name, value, kChannel) ==
        misc::anim::ApplyResult::Refused)
    {
        parse.failed = true;
        return false;
    }
    return true;
}

} // namespace

std::span<const misc::anim::StoredField<ParticleSettings>> GetParticleSettingsFields()
{
    return kFields;
}

res::Result ReadParticleSettings(const uint8_t* data, size_t size, ParticleSettings& out)
{
    // Cleared first, so that a block of the wrong size leaves defaults and not the caller's former
    // values.
    out = ParticleSettings();
    if (data == nullptr || size != kParticleSettingsSize)
    {
        LK_LOG(kChannel, 3, "Particle settings block has %zu bytes instead of %zu", data ? size : 0,
               kParticleSettingsSize);
        return res::kBadData;
    }
    if (!misc::anim::ReadFields<P>(kFields, out, data))
    {
        // ReadFields may have filled some members before it met the bad one.
        out = ParticleSettings();
        LK_LOG(kChannel, 3, "Particle settings block holds an invalid string, colour or number");
        return res::kBadData;
    }
    return res::kOk;
}

void WriteParticleSettings(const ParticleSettings& settings, uint8_t (&block)[kParticleSettingsSize])
{
    // Bytes that no field covers come out as 0, so equal settings give equal blocks.
    std::fill(std::begin(block), std::end(block), uint8_t{0});
    misc::anim::WriteFields<P>(kFields, settings, block);
}

bool ParseParticleXml(const char* text, size_t length, std::unique_ptr<ParticleSettings>& out)
{
    out.reset();
    ParticleParse parse;
    if (text == nullptr || !misc::ParseXml(text, length, &parse, OnElement, OnAttribute, nullptr, nullptr, nullptr))
    {
        LK_LOG(kChannel, 3, "Particle XML is malformed");
        return false;
    }
    // Checked apart from ParseXml's own result, so a refused attribute fails the document even
    // where the parser reports success.
    if (parse.failed)
        return false;
    if (!parse.result)
    {
        LK_LOG(kChannel, 3, "Particle XML does not end with a \"particle\" element");
        return false;
    }
    out = std::move(parse.result);
    return true;
}

} // namespace lk::graphics
