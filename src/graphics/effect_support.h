#pragma once
// What the concrete render effects share: reading their parameters from an effect element, the built-in
// effect shaders, and the rule that decides when an effect's constants must be uploaded to a shared shader.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/misc/color.h"
#include "core/misc/matrix3x3.h"

namespace lk::core
{
class CSettingsGroup;
}

namespace lk::graphics
{
class CShader;
class CTexture;

// Numbers read one by one from the start as a formatted scan ("%i", "%f") reads them; the ones missing stay 0.
template <typename T, size_t N> void ScanNumbers(const std::string& text, T (&out)[N])
{
    for (T& v : out)
        v = 0;
    const char* p = text.c_str();
    for (size_t i = 0; i < N; ++i)
    {
        char* end = nullptr;
        if constexpr (std::is_integral_v<T>)
        {
            // As "%i" reads them: a leading 0x is hexadecimal, a leading 0 octal.
            const long long v = std::strtoll(p, &end, 0);
            if (end == p)
                return;
            // Values beyond the type's range are cut there.
            out[i] =
                static_cast<T>(std::clamp<long long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        }
        else
        {
            const float v = std::strtof(p, &end);
            // Infinities and NaNs would spread through the transforms and clip regions.
            if (end == p || !std::isfinite(v))
                return;
            out[i] = v;
        }
        p = end;
    }
}

// A colour text value: false when absent or not a colour (logged, the colour unchanged).
bool ReadEffectColor(const lk::core::CSettingsGroup& group, const char* name, lk::misc::Color& out);
// A number converted strictly as a whole; an empty value is 0. False when absent or not a number (logged in
// "graphics", the value unchanged).
bool ReadEffectInt(const lk::core::CSettingsGroup& group, const char* name, int32_t& out);
bool ReadEffectFloat(const lk::core::CSettingsGroup& group, const char* name, float& out);
// Two numbers "%f %f"; false when absent.
bool ReadEffectFloatPair(const lk::core::CSettingsGroup& group, const char* name, float out[2]);

// Translation and scale in the row-vector convention.
lk::misc::Matrix3x3 TranslationMatrix(float x, float y);
lk::misc::Matrix3x3 ScaleMatrix(float x, float y);

// A render target of the graphics factory held by a handle that gives it back, marked evictable (nothing restores a
// target's pixels: its user draws it again); null when it cannot be made or the device refused its texture.
std::shared_ptr<CTexture> MakeEvictableTarget(uint16_t width, uint16_t height, uint32_t format);

// A built-in effect shader by its name, made by the shaders factory on first use and shared; null without a
// device, without the factory or when it does not compile.
std::shared_ptr<CShader> LoadBuiltInEffectShader(const char* name);

// Shaders are shared by name, so an effect uploads its constants again whenever the device forgot them, its
// own parameters changed, or another upload went into the shader since its own (or nothing was uploaded yet).
[[nodiscard]] bool IsUploadDue(const CShader& shader, bool paramsDirty, int32_t uploadStamp);

// The first taps of a kernel (x offset, y offset, weight per tap) as uploaded: the kernel's own array when it
// holds that many, else a copy in padded, filled up with empty taps.
const float* KernelForUpload(const std::vector<float>& weights, uint32_t taps, std::vector<float>& padded);

// The colour as the four floats a shader constant takes: each channel / 255, in r, g, b, a order.
void ColorToFloats(const lk::misc::Color& color, float out[4]);
} // namespace lk::graphics
