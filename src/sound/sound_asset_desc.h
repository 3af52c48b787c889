#pragma once
// The description of a "Sound" asset: the sound file and the defaults of its instances, from the attributes of
// the asset's "profile" element: "file", "type" (the group name, in any case), "volume", "repeat_count",
// "max_concurrent_sound_play" and "concurrent_sound_play_delay". Numbers are read as far as they go; whole
// numbers are kept in 16 bits.
#include <cstdint>

#include "res/xml_asset_desc.h"

namespace lk::res
{
class CSoundAssetDesc : public CXmlAssetDesc
{
public:
    // The base record, then: 504 group (u8), 508 volume (f32), 512 repeat count (i16), 514 most instances (i16),
    // 516 least delay (f32).
    static constexpr uint32_t kImageSize = 520;

    CSoundAssetDesc() = default;
    CSoundAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                    const lk::String<char, 88>& requestedProfile);

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    // Also false for a volume or delay that is not a finite number.
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;

    uint8_t GetGroupId() const { return m_GroupId; }
    float GetVolume() const { return m_Volume; }
    int16_t GetRepeatCount() const { return m_RepeatCount; }
    int16_t GetMaxConcurrent() const { return m_MaxConcurrent; }
    float GetConcurrentDelay() const { return m_ConcurrentDelay; }

private:
    uint8_t m_GroupId = 0;
    float m_Volume = 100.0f;
    int16_t m_RepeatCount = 1;
    int16_t m_MaxConcurrent = -1;
    float m_ConcurrentDelay = 0.0f;
};
} // namespace lk::res
