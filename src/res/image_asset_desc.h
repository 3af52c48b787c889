#pragma once
// Descriptions of picture assets: where a picture lies in its texture and at what size it is drawn, and for
// animated pictures the frame rectangles and the play sequence. Packed packages store each description as its
// fixed record (576 and 6108 bytes), written and read field by field.
#include <cstdint>
#include <vector>

#include "res/xml_asset_desc.h"

namespace lk::res
{
class CImageAssetDesc;

// How a description reaches the picture another one refers to (the graphics factory registers itself: the
// factory lives above this library).
class IImageDescSource
{
public:
    virtual ~IImageDescSource() = default;
    // The image description of the loaded picture, loading it when missing; null when there is none.
    virtual const CImageAssetDesc* FindImageDesc(const lk::String<char, 88>& id) = 0;
};
void SetImageDescSource(IImageDescSource* source);
IImageDescSource* GetImageDescSource();

// Decimal value of an attribute (optional sign, leading digits; 0 without digits), cut to 16 bits.
int16_t AttributeToInt16(const lk::misc::XmlSpan& value);

// The small readers: each takes the attributes of one element.
class CXmlSize : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool operator==(const CXmlSize& other) const { return m_Width == other.m_Width && m_Height == other.m_Height; }
    void Clear() { m_Width = m_Height = 0; }

    int16_t m_Width = 0;
    int16_t m_Height = 0;
};

class CXmlPos : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool operator==(const CXmlPos& other) const { return m_X == other.m_X && m_Y == other.m_Y; }
    void Clear() { m_X = m_Y = 0; }

    int16_t m_X = 0;
    int16_t m_Y = 0;
};

class CXmlAnimPart : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool operator==(const CXmlAnimPart& other) const;
    void Clear() { m_X = m_Y = m_Width = m_Height = m_DrawX = m_DrawY = 0; }

    int16_t m_X = 0;
    int16_t m_Y = 0;
    int16_t m_Width = 0;
    int16_t m_Height = 0;
    int16_t m_DrawX = 0;
    int16_t m_DrawY = 0;
};

class CXmlAnimSequenceItem : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    bool operator==(const CXmlAnimSequenceItem& other) const
    {
        return m_Number == other.m_Number && m_Delay == other.m_Delay;
    }

    uint16_t m_Number = 0;
    uint16_t m_Delay = 0;
};

class CXmlAnimPartsV2 : public CXmlSelfLoadedData
{
public:
    static constexpr uint32_t kMaxParts = 64;

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    // Empties the table; the initial frame size stays unless withInitial.
    void Clear(bool withInitial);

    CXmlAnimPart m_Parts[kMaxParts];
    float m_FrameRects[kMaxParts][4] = {};
    CXmlSize m_FrameSize;
    CXmlSize m_InitialFrameSize;
    uint32_t m_PartCount = 0;
};

class CXmlAnimSequence : public CXmlSelfLoadedData
{
public:
    static constexpr uint32_t kMaxItems = 256;
    enum : uint16_t
    {
        kOnce = 1,
        kLoop = 2,
        kPingPong = 3,
        kBackwardLoop = 4,
        kBackwardPingPong = 5
    };

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;
    void Clear();

    CXmlAnimSequenceItem m_Items[kMaxItems];
    uint16_t m_Type = kOnce;
    uint16_t m_ItemCount = 0;
    uint32_t m_TotalTime = 0;
};

// Texture format code of an "internal_format" text; 0 for any other text.
uint16_t TextureFormatFromText(const lk::misc::XmlSpan& text);

class CImageAssetDesc : public CXmlAssetDesc
{
public:
    static constexpr uint32_t kImageSize = 576;

    CImageAssetDesc() = default;
    CImageAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                    const lk::String<char, 88>& requestedProfile)
        : CXmlAssetDesc(type, id, requestedProfile)
    {
    }

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                            lk::String<char, 88>& handlerName) override;
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;
    // Defaults for missing sizes and the texture rectangle; once only.
    virtual void Complete();
    bool IsImageComplete() const { return m_Complete != 0; }

    // The id of the atlas the picture is cut from (the second file slot).
    const lk::String<char, 88>& GetAtlas() const { return GetFile1(); }
    // The texture rectangle from the logical position and size, as fractions of the image size.
    void ComputeTextureRect();

    CXmlSize m_ImageSize;
    CXmlSize m_LogicalSize;
    CXmlPos m_LogicalPos;
    CXmlSize m_InitialSize;
    float m_TextureRect[4] = {};
    uint16_t m_Format = 0;
    uint8_t m_SurfaceFlags = 0;
    uint32_t m_Complete = 0;

protected:
    void WriteImagePart(uint8_t* image) const;
    [[nodiscard]] bool ReadImagePart(const uint8_t* image, size_t size);
};

class CAnimImageAssetDescV3 : public CImageAssetDesc
{
public:
    static constexpr uint32_t kAnimImageSize = 6108;

    CAnimImageAssetDescV3() = default;
    CAnimImageAssetDescV3(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                          const lk::String<char, 88>& requestedProfile)
        : CImageAssetDesc(type, id, requestedProfile)
    {
    }

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                            lk::String<char, 88>& handlerName) override;
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;
    void Complete() override;
    bool IsAnimComplete() const { return m_AnimComplete != 0 && m_Complete != 0; }
    bool HasFrameSizes() const { return m_FramesHaveOwnSizes != 0; }
    // Reads "frames", "sequence" and "initial_frame_size" under an "AnimationData" root from the file.
    [[nodiscard]] bool LoadAnimationData(const lk::fs::FileData* file);
    // The animation's child elements, from the asset's XML or an animation data file.
    bool OnAnimChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                            lk::String<char, 88>& handlerName);

    lk::String<char, 88> m_Image;
    CXmlAnimPartsV2 m_Parts;
    CXmlAnimSequence m_Sequence;
    uint32_t m_AnimComplete = 0;
    uint32_t m_FramesHaveOwnSizes = 0;
};
} // namespace lk::res
