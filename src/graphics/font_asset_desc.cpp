/*
 * Describes a font asset and converts it between XML attributes, memory and a fixed-size binary
 * record. OnDescAttribute fills the fields one attribute at a time, while GetBinaryImage and
 * ReadBinaryImage write and read the same offsets around the part handled by the base class. The
 * reference font and texture size come from XML only and do not survive a trip through the record.
 * Both ways of loading pass scales through one rule that keeps them positive.
 */
#include "graphics/font_asset_desc.h"

#include <cmath>
#include <string_view>

#include "core/io/xml_strings.h"
#include "core/misc/little_endian.h"
#include "core/misc/value_text.h"
#include "core/system/engine_constants.h"

namespace lk::res
{
namespace
{
using lk::misc::GetF32;
using lk::misc::GetU16;
using lk::misc::PutF32;
using lk::misc::PutU16;

// Byte positions in the stored record. Writer and reader share them, so moving one makes existing
// records unreadable.
constexpr size_t kOffsetImageId = 504;
constexpr size_t kOffsetReferenceSlot = 600;
constexpr size_t kOffsetColor = 604;
constexpr size_t kOffsetScaleX = 612;
constexpr size_t kOffsetScaleY = 616;
constexpr size_t kOffsetTextureSizeSlot = 620;
constexpr size_t kOffsetExtraFonts = 624;
// These checks tie the offsets together without gaps: the image id takes 96 bytes from 504 to 600,
// and the colour's four 16-bit channels take 8 from 604 to 612. The last one leaves 8 bytes
// between the extra fonts and the end of the record.
static_assert(kOffsetImageId + lk::String<char, 88>::kByteSize == kOffsetReferenceSlot);
static_assert(kOffsetReferenceSlot + 4 == kOffsetColor && kOffsetColor + 8 == kOffsetScaleX);
static_assert(kOffsetScaleY + 4 == kOffsetTextureSizeSlot && kOffsetTextureSizeSlot + 4 == kOffsetExtraFonts);
static_assert(kOffsetExtraFonts + lk::String<char, 248>::kByteSize + 8 == CFontAssetDescV3::kImageSize);

// The one rule for a scale read from a description.
float ScaleOrOne(float value)
{
    // The comparison is false for NaN as well as for zero and negatives, so all of them become 1.
    // Positive infinity passes, which is why ReadBinaryImage tests for finite values first.
    return value > 0.0f ? value : 1.0f;
}
} // namespace

CFontAssetDescV3::CFontAssetDescV3(const lk::String<char, 88>& id, const lk::String<char, 88>& requestedProfile)
    : CXmlAssetDesc(lk::core::kAssetTypeFont3, id, requestedProfile)
{
}

uint32_t CFontAssetDescV3::GetBinaryImage(std::vector<uint8_t>& image) const
{
    // Clears whatever the vector held and zeroes the whole record, so bytes that no field covers
    // are always written as 0.
    image.assign(kImageSize, 0);
    WriteBaseImage(image.data());
    m_ImageAssetId.WriteTo(image.data() + kOffsetImageId);
    // The reference-font and texture-size slots held pointers: zero in a stored record.
    PutU16(image.data() + kOffsetColor, m_Color.r);
    PutU16(image.data() + kOffsetColor + 2, m_Color.g);
    PutU16(image.data() + kOffsetColor + 4, m_Color.b);
    PutU16(image.data() + kOffsetColor + 6, m_Color.a);
    PutF32(image.data() + kOffsetScaleX, m_ScaleX);
    PutF32(image.data() + kOffsetScaleY, m_ScaleY);
    m_ExtraFonts.WriteTo(image.data() + kOffsetExtraFonts);
    return kImageSize;
}

bool CFontAssetDescV3::ReadBinaryImage(const uint8_t* image, size_t size)
{
    // A longer buffer is accepted; the fields below lie within the first kImageSize bytes.
    if (!image || size < kImageSize || !ReadBaseImage(image, size))
        return false;
    // Both strings are read into locals first, so a malformed one is rejected before any of this
    // class's own fields change.
    lk::String<char, 88> imageId;
    lk::String<char, 248> extraFonts;
    if (!imageId.ReadFrom(image + kOffsetImageId, lk::String<char, 88>::kByteSize) ||
        !extraFonts.ReadFrom(image + kOffsetExtraFonts, lk::String<char, 248>::kByteSize))
        return false;
    m_ImageAssetId = imageId;
    m_ExtraFonts = extraFonts;
    // Whatever the pointer slots hold, a stored record has neither a reference font nor a texture size.
    m_ReferenceFontId.reset();
    m_TextureSize.reset();
    m_Color = lk::misc::Color(GetU16(image + kOffsetColor), GetU16(image + kOffsetColor + 2),
                              GetU16(image + kOffsetColor + 4), GetU16(image + kOffsetColor + 6));
    // A stored 1.5 is kept, while 0, -2, NaN and infinity all end as 1.
    const float scaleX = GetF32(image + kOffsetScaleX);
    const float scaleY = GetF32(image + kOffsetScaleY);
    // NaN or non-positive scales from a damaged record would reach every layout division.
    m_ScaleX = std::isfinite(scaleX) ? ScaleOrOne(scaleX) : 1.0f;
    m_ScaleY = std::isfinite(scaleY) ? ScaleOrOne(scaleY) : 1.0f;
    return true;
}

// Called with one attribute at a time, in whatever order they come; an attribute not named here is
// skipped and still answered with true.
bool CFontAssetDescV3::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                       const lk::misc::XmlSpan& value, bool)
{
    // The span carries its own length, so the text is bounded by that and not by a terminating
    // zero.
    const std::string_view text(value.text, value.length);
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "image_asset_id"))
        m_ImageAssetId = AttributeToString(value);
    else if (SpanEquals(name, "marking_asset_id"))
        m_ReferenceFontId = AttributeToString(value);
    else if (SpanEquals(name, "color"))
        m_Color = lk::misc::ParseColorText(text);
    else if (SpanEquals(name, "scale"))
    {
        // Filled with the current scales, so an entry the parser leaves unwritten keeps its value.
        float scale[2] = {m_ScaleX, m_ScaleY};
        lk::misc::ParseFloatList(text, scale, 2);
        m_ScaleX = ScaleOrOne(scale[0]);
        m_ScaleY = ScaleOrOne(scale[1]);
    }
    else if (SpanEquals(name, "tex_width") || SpanEquals(name, "tex_height"))
    {
        // Whichever of the two attributes comes first creates the pair, and the other side stays 0
        // until its own arrives: tex_width="256" alone gives 256 and 0.
        if (!m_TextureSize)
            m_TextureSize.emplace(0, 0);
        const int32_t size = lk::misc::ParseLeadingInt(text);
        if (SpanEquals(name, "tex_width"))
            m_TextureSize->first = size;
        else
            m_TextureSize->second = size;
    }
    else if (SpanEquals(name, "extra_fonts"))
        m_ExtraFonts = SpanToString<248>(value.text, value.length);
    return true;
}

// Puts this class's fields back to what a description without attributes has, after the base class
// has reset its own part.
void CFontAssetDescV3::ResetFiles()
{
    CXmlAssetDesc::ResetFiles();
    m_ImageAssetId.Clear();
    m_ReferenceFontId.reset();
    m_Color = lk::misc::Color();
    m_ScaleX = 1.0f;
    m_ScaleY = 1.0f;
    m_TextureSize.reset();
    m_ExtraFonts.Clear();
}

// The reference font and texture size take no part in the comparison, just as they are not stored
// in the record.
bool CFontAssetDescV3::IsEqual(const CXmlAssetDesc& other) const
{
    // Both the C++ class and the asset type must match; a description of another class gives null
    // here and compares unequal.
    const auto* font = dynamic_cast<const CFontAssetDescV3*>(&other);
    if (!font || !GetType().Equals(other.GetType()))
        return false;
    // Neighbouring floats from 1 upwards are at least this far apart and the test is strict, so
    // scales of 1 or more must be identical; only smaller ones get some tolerance.
    constexpr float kEpsilon = 1.1920929e-7f;
    return m_Color == font->m_Color && m_ImageAssetId.Equals(font->m_ImageAssetId) &&
           std::fabs(m_ScaleX - font->m_ScaleX) < kEpsilon && std::fabs(m_ScaleY - font->m_ScaleY) < kEpsilon &&
           m_ExtraFonts.Equals(font->m_ExtraFonts);
}
} // namespace lk::res
