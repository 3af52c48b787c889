/*
 * Helper functions for render effects, covering their whole path from settings to shader.
 * Parameters are looked up by name in a settings group and parsed into the caller's variables,
 * targets and shaders come from their factories, and the last functions prepare constants and
 * decide whether to upload them. No state is kept here; lifetimes rest on the returned handles and
 * on the caller's buffers.
 */
#include "graphics/effect_support.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "core/misc/value_text.h"
#include "core/settings/settings.h"
#include "core/system/engine_constants.h"
#include "graphics/graphics_factory.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::graphics
{
using lk::core::SettingsName;

bool ReadEffectColor(const lk::core::CSettingsGroup& group, const char* name, lk::misc::Color& out)
{
    const lk::core::CSettingsGroup::Value* value = group.FindValue(SettingsName(name));
    if (!value)
        return false;
    if (!lk::misc::ParseColor(value->text.str(), out))
    {
        LK_LOG("graphics", 2, "render effect: '%s' is not a colour for \"%s\"", value->text.str().c_str(), name);
        return false;
    }
    return true;
}

namespace
{
// The number reader behind ReadEffectInt and ReadEffectFloat; the type of out picks the
// conversion.
template <typename T> bool ReadStrict(const lk::core::CSettingsGroup& group, const char* name, T& out)
{
    const lk::core::CSettingsGroup::Value* value = group.FindValue(SettingsName(name));
    if (!value)
        return false;
    const std::string& text = value->text.str();
    // An empty value counts as present: it overwrites the caller's default with 0, while an absent
    // one leaves the default alone.
    if (text.empty())
    {
        out = 0;
        return true;
    }
    // Parsed into a local, so text that fails to convert cannot disturb out.
    T v = 0;
    if (!lk::misc::ParseDecimal(text, v))
    {
        LK_LOG("graphics", 2, "render effect: '%s' is not a number for \"%s\"; the value is ignored", text.c_str(),
               name);
        return false;
    }
    out = v;
    return true;
}
} // namespace

bool ReadEffectInt(const lk::core::CSettingsGroup& group, const char* name, int32_t& out)
{
    return ReadStrict(group, name, out);
}

bool ReadEffectFloat(const lk::core::CSettingsGroup& group, const char* name, float& out)
{
    return ReadStrict(group, name, out);
}

// More lenient than the single-number readers: "5" gives 5 and 0, and "abc" gives 0 and 0, both
// with true.
bool ReadEffectFloatPair(const lk::core::CSettingsGroup& group, const char* name, float out[2])
{
    const lk::core::CSettingsGroup::Value* value = group.FindValue(SettingsName(name));
    if (!value)
        return false;
    // ScanNumbers deduces its count from a real array; the parameter out is only a pointer, so a
    // local array is needed.
    float pair[2];
    ScanNumbers(value->text.str(), pair);
    out[0] = pair[0];
    out[1] = pair[1];
    return true;
}

lk::misc::Matrix3x3 TranslationMatrix(float x, float y)
{
    return lk::misc::Matrix3x3::MakeTranslation(x, y);
}

lk::misc::Matrix3x3 ScaleMatrix(float x, float y)
{
    return lk::misc::Matrix3x3::MakeScale(x, y);
}

std::shared_ptr<CTexture> MakeEvictableTarget(uint16_t width, uint16_t height, uint32_t format)
{
    lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance();
    CSurface* surface = factory && width && height ? factory->CreateSurface(width, height, true, format) : nullptr;
    if (!surface)
        return nullptr;
    if (!surface->HasDeviceTexture())
    {
        // Made, but the device refused its texture: the factory takes it back.
        surface->AddRef();
        surface->Release();
        return nullptr;
    }
    // The mark is or-ed in to keep the flags already set.
    surface->SetFlags(static_cast<uint8_t>(surface->GetFlags() | CSurface::kFlagEvictionMark));
    // The handle holds the surface's one reference; the factory destroys the surface when it is let go.
    return MakeSharedTexture(surface);
}

// Only names in the built-in table are found, compared with case. The factory's result is locked
// into a shared handle, which is null if nothing is behind it.
std::shared_ptr<CShader> LoadBuiltInEffectShader(const char* name)
{
    lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance();
    if (!shaders)
        return nullptr;
    for (const lk::core::BuiltInEffectShader& builtIn : lk::core::kBuiltInEffectShaders)
        if (std::strcmp(builtIn.name, name) == 0)
            return shaders->GetOrCreateShader(lk::String<char, 88>(name), builtIn.source).lock();
    return nullptr;
}

// The caller passes the upload count it noted after its own last upload. With a stamp of 3 and a
// count of 4, another upload came in between and the constants are due. The test for 0 covers a
// shader never uploaded to, whose count would match a stamp of 0.
bool IsUploadDue(const CShader& shader, bool paramsDirty, int32_t uploadStamp)
{
    return !shader.m_ConstantsValid || paramsDirty || shader.m_UploadCount != uploadStamp || shader.m_UploadCount == 0;
}

// For 4 taps 12 floats are needed: 9 weights are copied and followed by 3 zeros, while 15 are
// returned as they are and the caller reads the first 12. The pointer goes into weights or padded,
// so it holds only until that vector changes or dies.
const float* KernelForUpload(const std::vector<float>& weights, uint32_t taps, std::vector<float>& padded)
{
    const size_t size = static_cast<size_t>(taps) * 3;
    if (weights.size() >= size)
        return weights.data();
    padded.assign(size, 0.0f);
    std::copy(weights.begin(), weights.end(), padded.begin());
    return padded.data();
}

// No clamping here: 255 gives 1.0 and 128 about 0.502.
void ColorToFloats(const lk::misc::Color& color, float out[4])
{
    out[0] = static_cast<float>(color.r) / 255.0f;
    out[1] = static_cast<float>(color.g) / 255.0f;
    out[2] = static_cast<float>(color.b) / 255.0f;
    out[3] = static_cast<float>(color.a) / 255.0f;
}
} // namespace lk::graphics
