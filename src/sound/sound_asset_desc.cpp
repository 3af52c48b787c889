/*
 * Holds the settings of one sound asset and carries them between two forms, XML attributes and a
 * fixed 520-byte binary record. The XML reader's callback fills the fields one attribute at a
 * time, starting from the defaults that ResetFiles restores. The binary pair must agree on the
 * offsets, so a field added to one side needs the same place in the other and in kImageSize.
 */
#include "sound/sound_asset_desc.h"

#include <cmath>
#include <string_view>

#include "core/io/xml_strings.h"
#include "core/misc/ascii.h"
#include "core/misc/little_endian.h"
#include "core/misc/value_text.h"
#include "core/misc/xml_reader.h"
#include "res/image_asset_desc.h"
#include "sound/sound_groups.h"

namespace lk::res
{
CSoundAssetDesc::CSoundAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                                 const lk::String<char, 88>& requestedProfile)
    : CXmlAssetDesc(type, id, requestedProfile)
{
}

uint32_t CSoundAssetDesc::GetBinaryImage(std::vector<uint8_t>& image) const
{
    // Zero-filled first, so that the gaps between this class's fields, such as bytes 505 to 507,
    // are the same for equal descriptions.
    image.assign(kImageSize, 0);
    WriteBaseImage(image.data());
    image[504] = m_GroupId;
    lk::misc::PutF32(&image[508], m_Volume);
    lk::misc::PutI16(&image[512], m_RepeatCount);
    lk::misc::PutI16(&image[514], m_MaxConcurrent);
    lk::misc::PutF32(&image[516], m_ConcurrentDelay);
    return kImageSize;
}

bool CSoundAssetDesc::ReadBinaryImage(const uint8_t* image, size_t size)
{
    if (size < kImageSize || !ReadBaseImage(image, size))
        return false;
    // Both floats are checked before the first member here is set, so a refused image leaves this
    // class's fields as they were; the base record has already been read by then.
    const float volume = lk::misc::GetF32(image + 508);
    const float delay = lk::misc::GetF32(image + 516);
    if (!std::isfinite(volume) || !std::isfinite(delay))
        return false;
    m_GroupId = image[504];
    m_Volume = volume;
    m_RepeatCount = lk::misc::GetI16(image + 512);
    m_MaxConcurrent = lk::misc::GetI16(image + 514);
    m_ConcurrentDelay = delay;
    return true;
}

bool CSoundAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                      const lk::misc::XmlSpan& value, bool)
{
    const std::string_view text(value.text, value.length);
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "type"))
    {
        // Lowercased before the lookup, so "Music" finds the built-in "music" and gives 2. A name
        // no group has gives 0. The first lookup may also read the custom groups file.
        lk::String<char, 88> group = AttributeToString(value);
        std::string lower = group.ToStdString();
        for (char& c : lower)
            c = lk::misc::AsciiToLower(c);
        m_GroupId = lk::sound::GetSoundGroupId(lk::String<char, 88>(lower));
    }
    else if (SpanEquals(name, "volume"))
        m_Volume = lk::misc::ParseLeadingFloat(text);
    else if (SpanEquals(name, "repeat_count"))
        m_RepeatCount = AttributeToInt16(value);
    else if (SpanEquals(name, "max_concurrent_sound_play"))
        m_MaxConcurrent = AttributeToInt16(value);
    else if (SpanEquals(name, "concurrent_sound_play_delay"))
        m_ConcurrentDelay = lk::misc::ParseLeadingFloat(text);
    // An attribute with another name is passed over without an error.
    return true;
}

void CSoundAssetDesc::ResetFiles()
{
    // The same values as the member initialisers in the header; the two must be changed together,
    // or a reused description would differ from a new one.
    m_GroupId = 0;
    m_Volume = 100.0f;
    m_RepeatCount = 1;
    m_MaxConcurrent = -1;
    m_ConcurrentDelay = 0.0f;
    CXmlAssetDesc::ResetFiles();
}

bool CSoundAssetDesc::IsEqual(const CXmlAssetDesc& other) const
{
    // A description of another class gives null here and so compares as unequal.
    const auto* sound = dynamic_cast<const CSoundAssetDesc*>(&other);
    return sound && GetType().Equals(other.GetType()) && m_GroupId == sound->m_GroupId && m_Volume == sound->m_Volume &&
           m_RepeatCount == sound->m_RepeatCount && m_MaxConcurrent == sound->m_MaxConcurrent &&
           m_ConcurrentDelay == sound->m_ConcurrentDelay;
}
} // namespace lk::res
