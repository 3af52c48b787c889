/*
 * Reads descriptions of still and animated images from XML, fills in what the declaration left
 * out, and stores them as fixed-size little-endian records. While parsing, each child element is
 * given a handler object that takes its attributes, and the handlers are members of the
 * description itself, so values land in place. Complete then derives defaults, texture fractions
 * and the total time, once for each description; parsing and LoadAnimationData have to come before
 * it. An animated description may borrow its sizes from another image, found through the one
 * global source. IsEqual accepts only completed descriptions, and the binary records carry the
 * completion flags along.
 */
#include "res/image_asset_desc.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/little_endian.h"

namespace lk::res
{
namespace
{
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::misc::PutU16;
using lk::misc::PutU32;

// Not owned. It may be null, in which case Complete keeps the sizes that the description declared
// itself.
IImageDescSource* g_ImageDescSource = nullptr;

// Offsets of the stored records; every reader record starts with an 8-byte head.
constexpr size_t kImageSizeAt = 504;
// Size and position records take 12 bytes, an 8-byte head and two 16-bit values, which is why
// these offsets rise by 12 from 504 to 552.
constexpr size_t kLogicalSizeAt = 516;
constexpr size_t kLogicalPosAt = 528;
constexpr size_t kInitialSizeAt = 540;
constexpr size_t kTextureRectAt = 552;
constexpr size_t kFormatAt = 568;
constexpr size_t kSurfaceFlagsAt = 570;
constexpr size_t kCompleteAt = 572;
constexpr size_t kAnimImageIdAt = 576;
// The table has 20 bytes per part, an 8-byte head and six 16-bit values. Up to the rectangles at
// 1960 that is 1280 bytes, or 64 parts; the rectangles then take 16 bytes each, 1024 in all, up to
// 2984.
constexpr size_t kPartsAt = 680;
constexpr size_t kFrameRectsAt = 1960;
constexpr size_t kFrameSizeAt = 2984;
constexpr size_t kInitialFrameSizeAt = 2996;
constexpr size_t kPartCountAt = 3008;
// Items take 12 bytes, an 8-byte head with number and delay, so the 3072 bytes up to the sequence
// type hold 256 of them.
constexpr size_t kItemsAt = 3020;
constexpr size_t kSequenceTypeAt = 6092;
constexpr size_t kItemCountAt = 6094;
constexpr size_t kTotalTimeAt = 6096;
constexpr size_t kAnimCompleteAt = 6100;
constexpr size_t kFrameSizesAt = 6104;
// These checks tie the last field of each record to the record size, so an offset moved by mistake
// at the end stops the build.
static_assert(kCompleteAt + 4 == CImageAssetDesc::kImageSize);
static_assert(kFrameSizesAt + 4 == CAnimImageAssetDescV3::kAnimImageSize);
static_assert(kAnimImageIdAt + lk::String<char, 88>::kByteSize + 8 == kPartsAt);

void PutS16(uint8_t* p, int16_t v)
{
    PutU16(p, static_cast<uint16_t>(v));
}
int16_t GetS16(const uint8_t* p)
{
    return static_cast<int16_t>(GetU16(p));
}
void PutF32(uint8_t* p, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    PutU32(p, bits);
}
float GetF32(const uint8_t* p)
{
    const uint32_t bits = GetU32(p);
    float v = 0;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

// A size or position record: head, then two 16-bit values.
void PutPair(uint8_t* p, int16_t a, int16_t b)
{
    // The 8-byte head is skipped here and keeps the zeros with which GetBinaryImage fills the
    // buffer.
    PutS16(p + 8, a);
    PutS16(p + 10, b);
}
void GetPair(const uint8_t* p, int16_t& a, int16_t& b)
{
    a = GetS16(p + 8);
    b = GetS16(p + 10);
}

// Sizes and positions are kept signed but mean unsigned values in the texture arithmetic. A width
// of 40000 is held as -25536 and becomes 40000 again here.
uint16_t U16(int16_t v)
{
    return static_cast<uint16_t>(v);
}

// Position and extent of a rectangle as fractions of the whole texture.
void FractionRect(float rect[4], int16_t x, int16_t y, int16_t w, int16_t h, const CXmlSize& image)
{
    // The last two results are the right and bottom edges, not width and height. An area of 64 x
    // 32 at (64, 0) in a 256 x 128 texture gives 0.25, 0, 0.5, 0.25. The sums are made in int, so
    // an edge beyond 65535 does not wrap.
    const float iw = static_cast<float>(U16(image.m_Width));
    const float ih = static_cast<float>(U16(image.m_Height));
    rect[0] = static_cast<float>(U16(x)) / iw;
    rect[1] = static_cast<float>(U16(y)) / ih;
    rect[2] = static_cast<float>(U16(x) + U16(w)) / iw;
    rect[3] = static_cast<float>(U16(y) + U16(h)) / ih;
}

// A child element read by one of the size readers, which starts from zero.
bool TakeSizeChild(const lk::misc::XmlSpan& name, std::string_view child, CXmlSize& size, CXmlSelfLoadedData*& handler,
                   lk::String<char, 88>& handlerName)
{
    // Without a match the handler stays as it was, which lets callers try one name after another.
    if (!SpanEquals(name, child))
        return false;
    // Cleared first, so an attribute missing from a repeated element reads as zero and does not
    // keep the value of the earlier element.
    size.Clear();
    handler = &size;
    handlerName.AssignCount(child.data(), child.size());
    return true;
}

// Reads the elements under "AnimationData" into the description; attributes of the root are ignored.
class CAnimationDataLoader : public CXmlSelfLoadedData
{
public:
    explicit CAnimationDataLoader(CAnimImageAssetDescV3& desc) : m_Desc(desc) {}
    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override
    {
        // The same method serves elements written directly in the description, so both places
        // accept the same animation elements.
        return m_Desc.OnAnimChildElement(levels, depth, handler, handlerName);
    }
    bool OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan&, const lk::misc::XmlSpan&, bool) override
    {
        return true;
    }

private:
    // A reference to the description being filled, which must outlive the loader;
    // LoadAnimationData keeps the loader on its stack for one call.
    CAnimImageAssetDescV3& m_Desc;
};
} // namespace

// Stores the bare pointer, so the source must stay alive until it is replaced or set to null.
void SetImageDescSource(IImageDescSource* source)
{
    g_ImageDescSource = source;
}

IImageDescSource* GetImageDescSource()
{
    return g_ImageDescSource;
}

// Reads an optional sign and then digits up to the first other character, so "12px" gives 12 and a
// text without leading digits gives 0. There is no range check: the low 16 bits are kept, so
// "70000" gives 70000 - 65536 = 4464.
int16_t AttributeToInt16(const lk::misc::XmlSpan& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.length && (value.text[i] == '-' || value.text[i] == '+'))
        negative = value.text[i++] == '-';
    // Unsigned, because a long row of digits may overflow, which is defined only for unsigned
    // arithmetic. Wrapping at 32 bits leaves the low 16 bits correct.
    uint32_t result = 0;
    for (; i < value.length && value.text[i] >= '0' && value.text[i] <= '9'; ++i)
        result = result * 10u + static_cast<uint32_t>(value.text[i] - '0');
    // Negation modulo 2^32: "-5" becomes 0xFFFFFFFB, whose low half 0xFFFB is -5 as a signed
    // 16-bit value.
    if (negative)
        result = 0u - result;
    return static_cast<int16_t>(static_cast<uint16_t>(result));
}

// Unknown attributes are accepted and ignored, and a missing one leaves the zero set before
// parsing. Complete treats such a zero as "not given".
bool CXmlSize::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                           bool)
{
    if (SpanEquals(name, "width"))
        m_Width = AttributeToInt16(value);
    else if (SpanEquals(name, "height"))
        m_Height = AttributeToInt16(value);
    return true;
}

bool CXmlPos::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                          bool)
{
    if (SpanEquals(name, "x"))
        m_X = AttributeToInt16(value);
    else if (SpanEquals(name, "y"))
        m_Y = AttributeToInt16(value);
    return true;
}

bool CXmlAnimPart::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                               const lk::misc::XmlSpan& value, bool)
{
    struct Field
    {
        const char* name;
        int16_t CXmlAnimPart::*field;
    };
    // Each attribute name is paired with the member it fills, so a new attribute needs only a new
    // row here. The binary record is separate and has its own offsets.
    static const Field fields[] = {{"x", &CXmlAnimPart::m_X},          {"y", &CXmlAnimPart::m_Y},
                                   {"width", &CXmlAnimPart::m_Width},  {"height", &CXmlAnimPart::m_Height},
                                   {"draw_x", &CXmlAnimPart::m_DrawX}, {"draw_y", &CXmlAnimPart::m_DrawY}};
    for (const Field& f : fields)
    {
        if (SpanEquals(name, f.name))
            this->*f.field = AttributeToInt16(value);
    }
    return true;
}

bool CXmlAnimPart::operator==(const CXmlAnimPart& other) const
{
    return m_X == other.m_X && m_Y == other.m_Y && m_Width == other.m_Width && m_Height == other.m_Height &&
           m_DrawX == other.m_DrawX && m_DrawY == other.m_DrawY;
}

bool CXmlAnimSequenceItem::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                       const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "number"))
        m_Number = U16(AttributeToInt16(value));
    else if (SpanEquals(name, "delay"))
        m_Delay = U16(AttributeToInt16(value));
    return true;
}

// Gives the next free slot of the part table to a "frame" element; other elements are accepted
// without a handler. The slot counts from this moment, even if the element then brings no
// attributes.
bool CXmlAnimPartsV2::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                     lk::String<char, 88>& handlerName)
{
    if (!SpanEquals(ElementName(levels, depth), "frame"))
        return true;
    // Checked before the slot is taken, so the count cannot pass the size of the table.
    if (m_PartCount >= kMaxParts)
    {
        LK_LOG("res", 3, "Too much frames, %d max", static_cast<int>(kMaxParts));
        return false;
    }
    CXmlAnimPart& part = m_Parts[m_PartCount++];
    part.Clear();
    handler = &part;
    handlerName = "frame";
    return true;
}

bool CXmlAnimPartsV2::OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                                  const lk::misc::XmlSpan& value, bool utf8)
{
    // The width and height on the "frames" element itself are the common frame size, used later
    // for parts that lack their own.
    return m_FrameSize.OnAttribute(levels, depth, name, value, utf8);
}

// The initial frame size comes from an element beside "frames", not inside it. Starting a new
// "frames" element must therefore spare it, or the result would depend on the order of the two in
// the XML; a full reset clears it too.
void CXmlAnimPartsV2::Clear(bool withInitial)
{
    for (CXmlAnimPart& part : m_Parts)
        part.Clear();
    std::memset(m_FrameRects, 0, sizeof(m_FrameRects));
    m_FrameSize.Clear();
    if (withInitial)
        m_InitialFrameSize.Clear();
    m_PartCount = 0;
}

bool CXmlAnimSequence::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                      lk::String<char, 88>& handlerName)
{
    if (!SpanEquals(ElementName(levels, depth), "frame"))
        return true;
    if (m_ItemCount >= kMaxItems)
    {
        LK_LOG("res", 3, "Too much frames in the sequence, %d max", static_cast<int>(kMaxItems));
        return false;
    }
    // Like the parts, an item is counted before its attributes are read, and is zeroed so that a
    // missing delay adds nothing to the total time.
    CXmlAnimSequenceItem& item = m_Items[m_ItemCount++];
    item.m_Number = 0;
    item.m_Delay = 0;
    handler = &item;
    handlerName = "frame";
    return true;
}

bool CXmlAnimSequence::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                   const lk::misc::XmlSpan& value, bool)
{
    if (!SpanEquals(name, "type"))
        return true;
    // The position in this list plus one is the stored type, so "pingpong" is 3. Reordering the
    // list would change the meaning of records already written. An unknown text leaves the type as
    // it was, which is kOnce after Clear.
    static const char* const kTypes[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
    for (uint16_t i = 0; i < 5; ++i)
    {
        if (SpanEquals(value, kTypes[i]))
            m_Type = static_cast<uint16_t>(i + 1);
    }
    return true;
}

void CXmlAnimSequence::Clear()
{
    for (CXmlAnimSequenceItem& item : m_Items)
        item.m_Number = item.m_Delay = 0;
    m_Type = kOnce;
    m_ItemCount = 0;
    m_TotalTime = 0;
}

// Returns the position in the list plus one, BGRA8 being 1, DXT1 11 and A8 16, and 0 for a name
// that is not in it. The number goes into the binary record, so new names belong at the end.
uint16_t TextureFormatFromText(const lk::misc::XmlSpan& text)
{
    static const char* const kNames[] = {"BGRA8",    "RGBA8",  "BGRA4",  "RGBA4", "RGB565", "BGRA5551",
                                         "RGBA5551", "PVRTC4", "PVRTC2", "ETC1",  "DXT1",   "DXT2",
                                         "DXT3",     "DXT4",   "DXT5",   "A8"};
    for (uint16_t i = 0; i < 16; ++i)
    {
        if (SpanEquals(text, kNames[i]))
            return static_cast<uint16_t>(i + 1);
    }
    return 0;
}

// ---- CImageAssetDesc

bool CImageAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                      const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "atlas"))
        SetFile1(AttributeToString(value));
    else if (SpanEquals(name, "internal_format"))
        m_Format = TextureFormatFromText(value);
    return true;
}

bool CImageAssetDesc::OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                         lk::String<char, 88>& handlerName)
{
    const lk::misc::XmlSpan name = ElementName(levels, depth);
    // The chain stops at the first name that fits, so at most one of the three sizes is cleared
    // and becomes the handler.
    if (TakeSizeChild(name, "image_size", m_ImageSize, handler, handlerName) ||
        TakeSizeChild(name, "logical_size", m_LogicalSize, handler, handlerName) ||
        TakeSizeChild(name, "initial_size", m_InitialSize, handler, handlerName))
        return true;
    if (SpanEquals(name, "logical_pos"))
    {
        m_LogicalPos.Clear();
        handler = &m_LogicalPos;
        handlerName = "logical_pos";
    }
    // An element not known here is no error; its handler simply stays unset.
    return true;
}

void CImageAssetDesc::ResetFiles()
{
    m_ImageSize.Clear();
    m_LogicalSize.Clear();
    m_LogicalPos.Clear();
    m_InitialSize.Clear();
    std::memset(m_TextureRect, 0, sizeof(m_TextureRect));
    m_Format = 0;
    m_SurfaceFlags = 0;
    CXmlAssetDesc::ResetFiles();
}

// Descriptions that are not yet complete are never equal, because Complete may still change the
// fields compared here. The type has to match as well, since an animated description also passes
// the cast. The texture rectangle is left out, as Complete derives it from the compared sizes and
// position.
bool CImageAssetDesc::IsEqual(const CXmlAssetDesc& other) const
{
    const auto* o = dynamic_cast<const CImageAssetDesc*>(&other);
    return o && m_Complete && o->m_Complete && GetType().Equals(o->GetType()) && m_ImageSize == o->m_ImageSize &&
           m_LogicalSize == o->m_LogicalSize && m_LogicalPos == o->m_LogicalPos && m_InitialSize == o->m_InitialSize &&
           m_Format == o->m_Format && m_SurfaceFlags == o->m_SurfaceFlags;
}

void CImageAssetDesc::ComputeTextureRect()
{
    FractionRect(m_TextureRect, m_LogicalPos.m_X, m_LogicalPos.m_Y, m_LogicalSize.m_Width, m_LogicalSize.m_Height,
                 m_ImageSize);
}

// Fills the gaps of the declaration and runs only once. The logical area is the part of the
// texture that the image uses; if either of its dimensions is zero, the whole texture is taken. A
// 256 x 128 image without a logical size gets 256 x 128 at (0, 0) and the rectangle 0, 0, 1, 1.
void CImageAssetDesc::Complete()
{
    if (m_Complete)
        return;
    if (m_LogicalSize.m_Width != 0 && m_LogicalSize.m_Height != 0)
    {
        ComputeTextureRect();
    }
    else
    {
        // A position without a size cannot describe an area, so it is logged and then dropped.
        if (m_LogicalPos.m_X != 0 || m_LogicalPos.m_Y != 0)
            LK_LOG("res", 3, "Error in resource declaration: \"%s\"", GetId().c_str());
        m_LogicalSize = m_ImageSize;
        m_LogicalPos.Clear();
        m_TextureRect[0] = m_TextureRect[1] = 0.0f;
        m_TextureRect[2] = m_TextureRect[3] = 1.0f;
    }
    // Has to follow the block above, since the default is the final logical size and not the
    // declared one.
    if (m_InitialSize.m_Width == 0 || m_InitialSize.m_Height == 0)
        m_InitialSize = m_LogicalSize;
    m_Complete = 1;
}

// Writes the fields that still and animated images share, at the same offsets in both records. The
// buffer must hold at least kImageSize bytes.
void CImageAssetDesc::WriteImagePart(uint8_t* image) const
{
    WriteBaseImage(image);
    PutPair(image + kImageSizeAt, m_ImageSize.m_Width, m_ImageSize.m_Height);
    PutPair(image + kLogicalSizeAt, m_LogicalSize.m_Width, m_LogicalSize.m_Height);
    PutPair(image + kLogicalPosAt, m_LogicalPos.m_X, m_LogicalPos.m_Y);
    PutPair(image + kInitialSizeAt, m_InitialSize.m_Width, m_InitialSize.m_Height);
    for (size_t i = 0; i < 4; ++i)
        PutF32(image + kTextureRectAt + 4 * i, m_TextureRect[i]);
    PutU16(image + kFormatAt, m_Format);
    image[kSurfaceFlagsAt] = m_SurfaceFlags;
    // This byte belongs to no field; writing zero keeps the record the same whatever the buffer
    // held.
    image[kSurfaceFlagsAt + 1] = 0;
    PutU32(image + kCompleteAt, m_Complete);
}

bool CImageAssetDesc::ReadImagePart(const uint8_t* image, size_t size)
{
    // The size is tested first, so no offset below can reach past the end of the buffer.
    if (size < kImageSize || !ReadBaseImage(image, size))
        return false;
    GetPair(image + kImageSizeAt, m_ImageSize.m_Width, m_ImageSize.m_Height);
    GetPair(image + kLogicalSizeAt, m_LogicalSize.m_Width, m_LogicalSize.m_Height);
    GetPair(image + kLogicalPosAt, m_LogicalPos.m_X, m_LogicalPos.m_Y);
    GetPair(image + kInitialSizeAt, m_InitialSize.m_Width, m_InitialSize.m_Height);
    for (size_t i = 0; i < 4; ++i)
        m_TextureRect[i] = GetF32(image + kTextureRectAt + 4 * i);
    m_Format = GetU16(image + kFormatAt);
    m_SurfaceFlags = image[kSurfaceFlagsAt];
    // With a non-zero flag a later Complete returns at once and the stored values stand as read.
    m_Complete = GetU32(image + kCompleteAt);
    return true;
}

uint32_t CImageAssetDesc::GetBinaryImage(std::vector<uint8_t>& image) const
{
    // The buffer starts as zeros, which gives the record heads that PutPair skips a fixed content.
    image.assign(kImageSize, 0);
    WriteImagePart(image.data());
    return kImageSize;
}

bool CImageAssetDesc::ReadBinaryImage(const uint8_t* image, size_t size)
{
    return ReadImagePart(image, size);
}

// ---- CAnimImageAssetDescV3

bool CAnimImageAssetDescV3::OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                                            const lk::misc::XmlSpan& value, bool utf8)
{
    if (SpanEquals(name, "image"))
    {
        // Only the id is noted here; the sizes of that image are fetched in Complete.
        m_Image = AttributeToString(value);
        return true;
    }
    return CImageAssetDesc::OnDescAttribute(levels, depth, name, value, utf8);
}

// Directs the animation elements to the members that read them. An unknown name leaves the handler
// untouched, and OnDescChildElement relies on that to tell whether the element was taken.
bool CAnimImageAssetDescV3::OnAnimChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                               lk::String<char, 88>& handlerName)
{
    const lk::misc::XmlSpan name = ElementName(levels, depth);
    if (SpanEquals(name, "frames"))
    {
        m_Parts.Clear(false);
        handler = &m_Parts;
        handlerName = "frames";
    }
    else if (SpanEquals(name, "sequence"))
    {
        m_Sequence.Clear();
        handler = &m_Sequence;
        handlerName = "sequence";
    }
    else
    {
        TakeSizeChild(name, "initial_frame_size", m_Parts.m_InitialFrameSize, handler, handlerName);
    }
    return true;
}

bool CAnimImageAssetDescV3::OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                               lk::String<char, 88>& handlerName)
{
    // The handler must be null on entry. One that is already set would look like a match, and the
    // elements of the plain image would not be tried.
    OnAnimChildElement(levels, depth, handler, handlerName);
    if (handler)
        return true;
    return CImageAssetDesc::OnDescChildElement(levels, depth, handler, handlerName);
}

void CAnimImageAssetDescV3::ResetFiles()
{
    m_Image.Clear();
    m_Parts.Clear(true);
    m_Sequence.Clear();
    CImageAssetDesc::ResetFiles();
}

bool CAnimImageAssetDescV3::IsEqual(const CXmlAssetDesc& other) const
{
    const auto* o = dynamic_cast<const CAnimImageAssetDescV3*>(&other);
    // The common image fields are compared first; then equal counts make it valid to walk both
    // tables with the counts of this object.
    if (!o || !IsAnimComplete() || !o->IsAnimComplete() || !CImageAssetDesc::IsEqual(other))
        return false;
    if (m_FramesHaveOwnSizes != o->m_FramesHaveOwnSizes || m_Parts.m_PartCount != o->m_Parts.m_PartCount ||
        m_Sequence.m_Type != o->m_Sequence.m_Type || m_Sequence.m_ItemCount != o->m_Sequence.m_ItemCount ||
        m_Sequence.m_TotalTime != o->m_Sequence.m_TotalTime || !m_Image.Equals(o->m_Image))
        return false;
    // The second bound keeps the loop inside the table whatever the count says.
    for (uint32_t i = 0; i < m_Parts.m_PartCount && i < CXmlAnimPartsV2::kMaxParts; ++i)
    {
        if (!(m_Parts.m_Parts[i] == o->m_Parts.m_Parts[i]))
            return false;
    }
    for (uint32_t i = 0; i < m_Sequence.m_ItemCount && i < CXmlAnimSequence::kMaxItems; ++i)
    {
        if (!(m_Sequence.m_Items[i] == o->m_Sequence.m_Items[i]))
            return false;
    }
    return true;
}

// The order matters: borrowed sizes come first, then the base class derives the image area from
// them, then the frames are measured against the final image size. If no image is found for the
// id, the declared sizes stay.
void CAnimImageAssetDescV3::Complete()
{
    if (m_AnimComplete)
        return;
    if (!m_Image.IsEmpty() && g_ImageDescSource)
    {
        if (const CImageAssetDesc* source = g_ImageDescSource->FindImageDesc(m_Image))
        {
            m_ImageSize = source->m_ImageSize;
            m_LogicalSize = source->m_LogicalSize;
            m_LogicalPos = source->m_LogicalPos;
            m_InitialSize = source->m_InitialSize;
        }
    }
    CImageAssetDesc::Complete();
    CXmlSize& frame = m_Parts.m_FrameSize;
    // 0xFFFF is what "-1" or "65535" turns into, and it counts as missing just like zero. One bad
    // dimension replaces both, so a width of 64 without a height gives 32 x 32.
    if (frame.m_Width == 0 || frame.m_Height == 0 || U16(frame.m_Width) == 0xFFFF || U16(frame.m_Height) == 0xFFFF)
    {
        LK_LOG("res", 3, "Animated texture has incomplete declaration: \"%s\"", GetId().c_str());
        frame.m_Width = frame.m_Height = 32;
    }
    // Fewer than two parts or items is only logged; the description is still completed.
    if (m_Parts.m_PartCount < 2 || m_Sequence.m_ItemCount < 2)
        LK_LOG("res", 3, "Animated texture has incomplete declaration: \"%s\"", GetId().c_str());
    CXmlSize& initial = m_Parts.m_InitialFrameSize;
    // Taken after the frame size was corrected, so the default is never the missing value itself.
    if (initial.m_Width == 0 || initial.m_Height == 0)
        initial = frame;
    for (uint32_t i = 0; i < m_Parts.m_PartCount && i < CXmlAnimPartsV2::kMaxParts; ++i)
    {
        CXmlAnimPart& part = m_Parts.m_Parts[i];
        // A part needs both dimensions to keep its own size; with one missing, both come from the
        // common frame. A single part with its own size is enough to set the flag.
        if (part.m_Width != 0 && part.m_Height != 0)
        {
            m_FramesHaveOwnSizes = 1;
        }
        else
        {
            part.m_Width = frame.m_Width;
            part.m_Height = frame.m_Height;
        }
        // In a 128 x 64 texture, a part at (32, 0) with the common size 32 x 32 gives 0.25, 0,
        // 0.5, 0.5.
        FractionRect(m_Parts.m_FrameRects[i], part.m_X, part.m_Y, part.m_Width, part.m_Height, m_ImageSize);
    }
    uint32_t total = 0;
    for (uint32_t i = 0; i < m_Sequence.m_ItemCount && i < CXmlAnimSequence::kMaxItems; ++i)
        total += m_Sequence.m_Items[i].m_Delay;
    // A sequence must not last zero time. Delays of 0, 0, 0 become 100, 0, 0, so the items still
    // add up to the total of 100.
    if (total == 0)
    {
        LK_LOG("res", 3, "Animated texture has wrong animation time: \"%s\"", GetId().c_str());
        total = 100;
        m_Sequence.m_Items[0].m_Delay = 100;
    }
    m_Sequence.m_TotalTime = total;
    m_AnimComplete = 1;
}

// Reads frames and sequence from a separate XML file straight into this description. Call it
// before Complete, which derives the rectangles and the total time from them and does nothing on a
// second call. After a failure, elements read so far are not taken back.
bool CAnimImageAssetDescV3::LoadAnimationData(const lk::fs::FileData* file)
{
    CAnimationDataLoader loader(*this);
    if (!file || !file->data || file->size == 0 || loader.LoadXml("AnimationData", file) != kOk)
    {
        LK_LOG("res", 3, "Can not load animation data for asset '%s'.", GetId().c_str());
        return false;
    }
    return true;
}

uint32_t CAnimImageAssetDescV3::GetBinaryImage(std::vector<uint8_t>& image) const
{
    image.assign(kAnimImageSize, 0);
    uint8_t* p = image.data();
    WriteImagePart(p);
    m_Image.WriteTo(p + kAnimImageIdAt);
    // All slots are written, used or not, because the fields behind the tables sit at fixed
    // offsets.
    for (uint32_t i = 0; i < CXmlAnimPartsV2::kMaxParts; ++i)
    {
        const CXmlAnimPart& part = m_Parts.m_Parts[i];
        // Part 2 starts at 680 + 40 = 720, so its x lies at 728 behind the head; its rectangle
        // starts at 1960 + 32 = 1992.
        uint8_t* at = p + kPartsAt + 20 * i;
        PutS16(at + 8, part.m_X);
        PutS16(at + 10, part.m_Y);
        PutS16(at + 12, part.m_Width);
        PutS16(at + 14, part.m_Height);
        PutS16(at + 16, part.m_DrawX);
        PutS16(at + 18, part.m_DrawY);
        for (size_t k = 0; k < 4; ++k)
            PutF32(p + kFrameRectsAt + 16 * i + 4 * k, m_Parts.m_FrameRects[i][k]);
    }
    PutPair(p + kFrameSizeAt, m_Parts.m_FrameSize.m_Width, m_Parts.m_FrameSize.m_Height);
    PutPair(p + kInitialFrameSizeAt, m_Parts.m_InitialFrameSize.m_Width, m_Parts.m_InitialFrameSize.m_Height);
    PutU32(p + kPartCountAt, m_Parts.m_PartCount);
    for (uint32_t i = 0; i < CXmlAnimSequence::kMaxItems; ++i)
    {
        // Item 3 starts at 3020 + 36 = 3056, with its number at 3064 and its delay at 3066.
        PutU16(p + kItemsAt + 12 * i + 8, m_Sequence.m_Items[i].m_Number);
        PutU16(p + kItemsAt + 12 * i + 10, m_Sequence.m_Items[i].m_Delay);
    }
    PutU16(p + kSequenceTypeAt, m_Sequence.m_Type);
    PutU16(p + kItemCountAt, m_Sequence.m_ItemCount);
    PutU32(p + kTotalTimeAt, m_Sequence.m_TotalTime);
    PutU32(p + kAnimCompleteAt, m_AnimComplete);
    PutU32(p + kFrameSizesAt, m_FramesHaveOwnSizes);
    return kAnimImageSize;
}

// Restores a record written by GetBinaryImage. The image part is read before the counts are
// checked, so after false the description may be partly overwritten and should not be used.
bool CAnimImageAssetDescV3::ReadBinaryImage(const uint8_t* image, size_t size)
{
    if (size < kAnimImageSize || !ReadImagePart(image, size) ||
        !m_Image.ReadFrom(image + kAnimImageIdAt, lk::String<char, 88>::kByteSize))
        return false;
    // Held in locals until they are checked, so a count that is too large never reaches the
    // members.
    const uint32_t parts = GetU32(image + kPartCountAt);
    const uint16_t items = GetU16(image + kItemCountAt);
    // Counts beyond the tables would index past them wherever the record is used.
    if (parts > CXmlAnimPartsV2::kMaxParts || items > CXmlAnimSequence::kMaxItems)
        return false;
    // The tables are read in full, unused slots included, which leaves nothing behind from an
    // earlier content of the object.
    for (uint32_t i = 0; i < CXmlAnimPartsV2::kMaxParts; ++i)
    {
        CXmlAnimPart& part = m_Parts.m_Parts[i];
        const uint8_t* at = image + kPartsAt + 20 * i;
        part.m_X = GetS16(at + 8);
        part.m_Y = GetS16(at + 10);
        part.m_Width = GetS16(at + 12);
        part.m_Height = GetS16(at + 14);
        part.m_DrawX = GetS16(at + 16);
        part.m_DrawY = GetS16(at + 18);
        for (size_t k = 0; k < 4; ++k)
            m_Parts.m_FrameRects[i][k] = GetF32(image + kFrameRectsAt + 16 * i + 4 * k);
    }
    GetPair(image + kFrameSizeAt, m_Parts.m_FrameSize.m_Width, m_Parts.m_FrameSize.m_Height);
    GetPair(image + kInitialFrameSizeAt, m_Parts.m_InitialFrameSize.m_Width, m_Parts.m_InitialFrameSize.m_Height);
    m_Parts.m_PartCount = parts;
    for (uint32_t i = 0; i < CXmlAnimSequence::kMaxItems; ++i)
    {
        m_Sequence.m_Items[i].m_Number = GetU16(image + kItemsAt + 12 * i + 8);
        m_Sequence.m_Items[i].m_Delay = GetU16(image + kItemsAt + 12 * i + 10);
    }
    m_Sequence.m_Type = GetU16(image + kSequenceTypeAt);
    m_Sequence.m_ItemCount = items;
    m_Sequence.m_TotalTime = GetU32(image + kTotalTimeAt);
    // As with the image part, a stored non-zero flag makes Complete skip the animation, so
    // rectangles and total time are used as stored.
    m_AnimComplete = GetU32(image + kAnimCompleteAt);
    m_FramesHaveOwnSizes = GetU32(image + kFrameSizesAt);
    return true;
}
} // namespace lk::res
