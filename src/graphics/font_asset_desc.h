#pragma once
// The description of a font asset ("Font.3"): its geometry file, the picture holding its glyphs or the font it
// reuses, its colour, scale and the fonts that supply glyphs it lacks.
#include <cstdint>
#include <optional>
#include <utility>

#include "core/misc/color.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
class CFontAssetDescV3 : public CXmlAssetDesc
{
public:
    // The stored record: the base record, then the image id at 504, the reference-font slot at 600 (always 0),
    // the colour's red, green, blue and alpha at 604, the scales at 612 and 616, the texture-size slot at 620
    // (always 0), the extra fonts at 624 and 8 zero bytes. A stored description never refers to a reference font
    // or keeps a texture size: packaging drops both.
    static constexpr uint32_t kImageSize = 888;

    CFontAssetDescV3(const lk::String<char, 88>& id, const lk::String<char, 88>& requestedProfile);
    CFontAssetDescV3(const CFontAssetDescV3&) = default;
    CFontAssetDescV3& operator=(const CFontAssetDescV3&) = default;

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    // Also resets the font's own fields to their defaults.
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;

    const lk::String<char, 88>& GetImageAssetId() const { return m_ImageAssetId; }
    void SetImageAssetId(const lk::String<char, 88>& id) { m_ImageAssetId = id; }
    const std::optional<lk::String<char, 88>>& GetReferenceFontId() const { return m_ReferenceFontId; }
    void DropReferenceFontId() { m_ReferenceFontId.reset(); }
    const lk::misc::Color& GetColor() const { return m_Color; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    const std::optional<std::pair<int32_t, int32_t>>& GetTextureSize() const { return m_TextureSize; }
    void DropTextureSize() { m_TextureSize.reset(); }
    const lk::String<char, 248>& GetExtraFonts() const { return m_ExtraFonts; }
    void SetExtraFonts(const lk::String<char, 248>& fonts) { m_ExtraFonts = fonts; }

private:
    lk::String<char, 88> m_ImageAssetId;
    std::optional<lk::String<char, 88>> m_ReferenceFontId;
    lk::misc::Color m_Color;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    std::optional<std::pair<int32_t, int32_t>> m_TextureSize;
    lk::String<char, 248> m_ExtraFonts;
};
} // namespace lk::res
