// Particle XML to the 384-byte settings block, and the checks a stored block must pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/anim_test_utils.h"
#include "anim/particle_settings.h"

using lk::graphics::kParticleSettingsSize;
using lk::graphics::ParseParticleXml;
using lk::graphics::ParticleSettings;
using lk::graphics::ReadParticleSettings;
using lk::graphics::WriteParticleSettings;
using lk::test::ColorAt;
using lk::test::F32At;
using lk::test::I32At;
using lk::test::StringAt;
using lk::test::U16At;
using lk::test::XmlDoc;

namespace
{

// Wraps the body with XmlDoc and parses it. A refused document gives a null pointer, so tests can
// check success and reach the fields through one value.
std::unique_ptr<ParticleSettings> Parse(const std::string& body)
{
    const std::string doc = XmlDoc(body);
    std::unique_ptr<ParticleSettings> out;
    return ParseParticleXml(doc.data(), doc.size(), out) ? std::move(out) : nullptr;
}

// The block starts uninitialised, so WriteParticleSettings has to fill all 384 bytes. A byte it
// skipped would hold stack contents and could break the whole-block comparison in the round-trip
// test.
std::vector<uint8_t> Bytes(const ParticleSettings& settings)
{
    uint8_t block[kParticleSettingsSize];
    WriteParticleSettings(settings, block);
    return std::vector<uint8_t>(block, block + kParticleSettingsSize);
}

} // namespace

TEST(ParticleXml, ExampleEmitterGivesTheBlock)
{
    const auto settings = Parse(R"(<particle id="sparks" emission="25" life_time_min="500" life_time_max="900"
        flags="2048" start_color="-1" pos="10 20" size="1 2 0.5 1 0.25" emiter_size="20" tex_id="spark"
        Emission="99"/>)");
    ASSERT_TRUE(settings);
    const std::vector<uint8_t> b = Bytes(*settings);
    EXPECT_EQ(U16At(b, 0), 0u); // the name is the factory's to fill
    // A string field starts with a 16-bit length, then a 16-bit capacity. Its text starts 8 bytes
    // in, so 8 + 88 puts the position at offset 96.
    EXPECT_EQ(U16At(b, 2), 88u);
    EXPECT_EQ(F32At(b, 96), 10.0f);
    EXPECT_EQ(F32At(b, 100), 20.0f);
    EXPECT_EQ(F32At(b, 152), 900.0f);
    EXPECT_EQ(F32At(b, 156), 500.0f);
    EXPECT_EQ(F32At(b, 164), 25.0f); // "Emission" does not match: names are case-sensitive
    EXPECT_EQ(F32At(b, 168), 0.0001f);
    EXPECT_EQ(I32At(b, 176), 2048);
    EXPECT_EQ(F32At(b, 188), 20.0f); // one number: the width, the height keeps its default
    EXPECT_EQ(F32At(b, 192), 0.0f);
    // Five floats from 220 end at 240, where the first colour starts.
    const float size[] = {1, 2, 0.5f, 1, 0.25f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(F32At(b, 220 + 4 * i), size[i]) << i;
    // Each colour takes 8 bytes, four 16-bit channels. Only the first is set by the XML, where -1
    // has all bits on; the other four show that the default is opaque white.
    for (size_t at : {240u, 248u, 256u, 264u, 272u})
        EXPECT_EQ(ColorAt(b, at), (std::vector<uint16_t>{255, 255, 255, 255})) << at;
    EXPECT_EQ(F32At(b, 280), 0.0f);
    EXPECT_EQ(F32At(b, 284), 0.0f);
    EXPECT_EQ(StringAt(b, 288), "spark");
    EXPECT_NE(U16At(b, 292), 0u); // hash computed
    // Field start 288, 8 bytes before the text, 5 letters: byte 301 is the terminator.
    EXPECT_EQ(b[288 + 8 + 5], 0);
}

TEST(ParticleXml, EveryKeyLandsAtItsOffset)
{
    // The maximum of each pair is stored before its minimum. Offset 168 has no row because no key
    // here writes it.
    const struct
    {
        const char* key;
        size_t offset;
        bool integer;
    } keys[] = {
        {"direction", 104, false},       {"spread", 108, false},           {"start_speed_max", 112, false},
        {"start_speed_min", 116, false}, {"rad_acc_max", 120, false},      {"rad_acc_min", 124, false},
        {"tang_acc_max", 128, false},    {"tang_acc_min", 132, false},     {"grav_max", 136, false},
        {"grav_min", 140, false},        {"wind_max", 144, false},         {"wind_min", 148, false},
        {"life_time_max", 152, false},   {"life_time_min", 156, false},    {"max_life_particles", 160, true},
        {"emission", 164, false},        {"system_life_time", 172, false}, {"flags", 176, true},
        {"wind_direction", 180, false},  {"emiter_type", 184, true},       {"emiter_angle", 196, false},
    };
    std::string element = "<particle";
    int n = 1;
    // Each key gets its place in the table as its value, so two swapped offsets cannot pass.
    // Floats add .5, which is exact in binary: the first key gets "1.5", while max_life_particles,
    // the fifteenth, gets "15".
    for (const auto& k : keys)
        element += std::string(" ") + k.key + "=\"" + std::to_string(n++) + (k.integer ? "" : ".5") + "\"";
    // Colours are signed decimals holding alpha, red, green and blue from the top byte down.
    // -16777216 is 0xFF000000, alpha alone, and reads back as {0, 0, 0, 255} because the block
    // stores red first and alpha last.
    element +=
        R"( spin="1 2 3 4 5" mid_color="-16777216" end_color="16711680" var_color="65280" base_var_color="255"/>)";
    const auto settings = Parse(element);
    ASSERT_TRUE(settings);
    const std::vector<uint8_t> b = Bytes(*settings);
    // Counting restarts so that each key meets the number it was written with.
    n = 1;
    for (const auto& k : keys)
    {
        if (k.integer)
            EXPECT_EQ(I32At(b, k.offset), n) << k.key;
        else
            EXPECT_EQ(F32At(b, k.offset), static_cast<float>(n) + 0.5f) << k.key;
        ++n;
    }
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(F32At(b, 200 + 4 * i), static_cast<float>(i + 1));
    EXPECT_EQ(ColorAt(b, 248), (std::vector<uint16_t>{0, 0, 0, 255}));
    EXPECT_EQ(ColorAt(b, 256), (std::vector<uint16_t>{255, 0, 0, 0}));
    EXPECT_EQ(ColorAt(b, 264), (std::vector<uint16_t>{0, 255, 0, 0}));
    EXPECT_EQ(ColorAt(b, 272), (std::vector<uint16_t>{0, 0, 255, 0}));
}

TEST(ParticleXml, OnlyAFinalParticleElementMakesABlock)
{
    // 87 letters and a terminator exactly fill the 88-byte text field.
    const std::string tex87(87, 't');
    // 255 characters in all, the longest number text accepted here; the trailing spaces do not
    // change the value 7.
    const std::string longNumber = "7" + std::string(254, ' ');
    EXPECT_TRUE(Parse(R"(<root><particle emission="3"/></root>)"));
    EXPECT_TRUE(Parse(R"(<root><other/><particle/></root>)"));
    EXPECT_EQ(Parse("<particle tex_id=\"" + tex87 + "\"/>")->textureId.ToStdString(), tex87);
    EXPECT_EQ(Parse("<particle emission=\"" + longNumber + "\"/>")->emission, 7.0f);

    // In order: an element after the particle, one inside it, no particle at all, a tag left open,
    // a texture name of 88 letters, and a number text of 256 characters.
    const std::string refused[] = {
        R"(<root><particle/><other/></root>)",
        R"(<particle><child/></particle>)",
        R"(<root/>)",
        R"(<particle emission="1")",
        "<particle tex_id=\"" + tex87 + "x\"/>",
        "<particle emission=\"" + longNumber + " \"/>",
    };
    for (const std::string& body : refused)
        EXPECT_FALSE(Parse(body)) << body.substr(0, 80);
    std::unique_ptr<ParticleSettings> out;
    EXPECT_FALSE(ParseParticleXml(nullptr, 0, out));
}

TEST(ParticleBlock, RoundTripsAndRefusesDamage)
{
    auto settings = Parse(R"(<particle emission="12" pos="1 2" tex_id="spark" flags="4096" start_color="-1"/>)");
    ASSERT_TRUE(settings);
    // Parsing leaves the name empty, so the test fills it in. The hash is computed from the text,
    // so it is updated after the assignment.
    settings->name = "fx_sparks";
    settings->name.UpdateHash();
    const std::vector<uint8_t> good = Bytes(*settings);
    ParticleSettings read;
    ASSERT_EQ(ReadParticleSettings(good.data(), good.size(), read), lk::res::kOk);
    EXPECT_EQ(read.name.ToStdString(), "fx_sparks");
    EXPECT_EQ(read.textureId.ToStdString(), "spark");
    EXPECT_EQ(read.emission, 12.0f);
    EXPECT_EQ(read.reserved, 0.0001f);
    // Writing the settings back must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(Bytes(read), good);

    // Each row spoils one value of a good block. A length of 88 leaves no room for the terminator,
    // and 8 + 9 is the byte just after "fx_sparks". 0x7FC00000 is a NaN and 0x7F800000 is
    // infinity. The colour needs two bytes, since 256 is stored as 00 01.
    const struct
    {
        const char* what;
        size_t at;
        uint32_t value;
        size_t width; // bytes written, little-endian
    } damage[] = {
        {"name longer than its field", 0, 88, 2},       {"texture capacity not its own", 290, 87, 2},
        {"name without its terminator", 8 + 9, 'x', 1}, {"emission not a number", 164, 0x7FC00000, 4},
        {"gravity infinite", 136, 0x7F800000, 4},       {"colour channel above 255", 240, 256, 2},
    };
    for (const auto& d : damage)
    {
        std::vector<uint8_t> b = good;
        for (size_t i = 0; i < d.width; ++i)
            b[d.at + i] = static_cast<uint8_t>((d.value >> (8 * i)) & 0xFF);
        // A value other than the default, so the zero checked below proves that the refused read
        // reset it.
        read.emission = 5.0f;
        EXPECT_EQ(ReadParticleSettings(b.data(), b.size(), read), lk::res::kBadData) << d.what;
        EXPECT_EQ(read.emission, 0.0f) << d.what; // a refused block leaves the defaults
    }
    std::vector<uint8_t> b = good;
    // The size must match exactly: 383 is one byte short, and the push_back below makes it 385.
    EXPECT_EQ(ReadParticleSettings(b.data(), 383, read), lk::res::kBadData);
    b.push_back(0);
    EXPECT_EQ(ReadParticleSettings(b.data(), b.size(), read), lk::res::kBadData);
    EXPECT_EQ(ReadParticleSettings(nullptr, kParticleSettingsSize, read), lk::res::kBadData);
}
