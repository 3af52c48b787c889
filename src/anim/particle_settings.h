#pragma once
// The settings of one particle emitter. Particle XML carries them as the attributes of one "particle" element;
// packed packages store them as a block of 384 bytes (little-endian) that loads without parsing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "anim/stored_fields.h"
#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"

namespace lk::graphics
{

constexpr size_t kParticleSettingsSize = 384;
// Longest attribute value of particle XML.
constexpr size_t kParticleXmlMaxValue = 255;

struct ParticleSettings
{
    String<char, 88> name;  // the asset's name, set by the factory
    float position[2] = {}; // emitter position
    float direction = 0.0f; // radians; 0 points to -y
    float spread = 0.0f;
    float startSpeedMax = 0.0f;
    float startSpeedMin = 0.0f;
    float radialAccelerationMax = 0.0f;
    float radialAccelerationMin = 0.0f;
    float tangentialAccelerationMax = 0.0f;
    float tangentialAccelerationMin = 0.0f;
    float gravityMax = 0.0f;
    float gravityMin = 0.0f;
    float windMax = 0.0f;
    float windMin = 0.0f;
    float lifeTimeMax = 0.0f; // ms
    float lifeTimeMin = 0.0f;
    int32_t maxLiveParticles = 0;
    float emission = 0.0f; // per second, or the burst size
    float reserved = 0.0001f;
    float systemLifeTime = 0.0f; // ms
    int32_t flags = 0;
    float windDirection = 0.0f;
    int32_t emitterType = 0; // 0 rectangle, 1 ellipse, else a point
    float emitterSize[2] = {};
    float emitterAngle = 0.0f;
    float spin[5] = {}; // start, mid, end, variation, base variation
    float size[5] = {};
    misc::Color startColor;
    misc::Color midColor;
    misc::Color endColor;
    misc::Color varColor;
    misc::Color baseVarColor;
    float windVector[2] = {}; // computed by the particle system; stored as 0, 0
    String<char, 88> textureId;
};

// The fields of the block with their XML keys.
std::span<const misc::anim::StoredField<ParticleSettings>> GetParticleSettingsFields();

// Decodes a stored block: exactly 384 bytes, strings and values checked; 0x80000006 with a log line on "particle"
// otherwise.
res::Result ReadParticleSettings(const uint8_t* data, size_t size, ParticleSettings& out);
void WriteParticleSettings(const ParticleSettings& settings, uint8_t (&block)[kParticleSettingsSize]);

// Parses particle XML: true with a new block when the last element that starts in the document is "particle".
// False, with a log line, for a malformed document, no final "particle" element, or a value longer than the
// format allows.
[[nodiscard]] bool ParseParticleXml(const char* text, size_t length, std::unique_ptr<ParticleSettings>& out);

} // namespace lk::graphics
