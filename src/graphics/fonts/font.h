#pragma once
// A bitmap font as text layout uses it: metrics, colour, scale, the texture that holds the glyph images and the
// geometry block with the glyphs and their kerning. Extra fonts supply the glyphs it lacks, in list order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "graphics/fonts/geometry_block.h"
#include "graphics/texture.h"
#include "res/asset_dependencies.h"

namespace lk::graphics
{
class ITextCanvas;
} // namespace lk::graphics

namespace lk::fonts
{
class CFont;

// Where a character's glyph was found: the texture page it lies in, its record and the font owning the record.
struct GlyphRef
{
    lk::graphics::CTexture* page = nullptr;
    const GlyphRecord* record = nullptr;
    const CFont* font = nullptr;
};

// The record of characters that no font in the chain has: 36 zero bytes' worth, shared by the process.
const GlyphRecord& GetEmptyGlyph();

class CFont : public lk::res::IAssetDependencies
{
public:
    CFont() = default;
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // The texture's asset id, then each extra font's id and its own dependencies; 0x80000000 as soon as an extra
    // font fails.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;
    // A copy sharing the texture, the extra fonts and the geometry block, which the copy does not own.
    virtual std::unique_ptr<CFont> Clone() const;
    // False, with the empty glyph record and this font's texture, when neither this font nor an extra font has it.
    virtual bool GetGlyph(GlyphRef& out, char16_t character) const;
    // Kerning of a record of this font's block when the character precedes it.
    virtual int32_t GetKerning(const GlyphRecord& record, char16_t preceding) const;
    // Called before glyph quads are submitted; a bitmap font has nothing to prepare.
    virtual void PrepareRender(lk::graphics::ITextCanvas& canvas);
    virtual void ValidateCache() {}
    // The per-frame update; a bitmap font has none.
    virtual void Update() {}
    // The device texture behind the font's texture, or none.
    virtual lk::graphics::CSurface* GetSurface() const;

    // Sum of kerning, advance and SymbolGap over the characters.
    uint32_t GetStringWidth(const std::u16string& text) const;

    // An owned block is freed when replaced and with the font; a borrowed one must outlive the font.
    void SetGeometryData(std::unique_ptr<CGeometryBlock> owned);
    void SetGeometryData(const CGeometryBlock* borrowed);
    const CGeometryBlock* GetGeometryData() const { return m_Geometry; }
    // Lets go of the block without freeing it; returns it when the font owned it.
    std::unique_ptr<CGeometryBlock> DetachGeometryData();

    // Metrics and padding as a geometry block's header gives them; HeightAboveBaseline follows.
    void SetMetrics(const FontMetrics& metrics);
    const FontMetrics& GetMetrics() const { return m_Metrics; }
    int32_t GetPixHeight() const { return m_Metrics.pixHeight; }
    int32_t GetSpaceWidth() const { return m_Metrics.spaceWidth; }
    int32_t GetLineSpacing() const { return m_Metrics.lineSpacing; }
    int32_t GetSymbolGap() const { return m_Metrics.symbolGap; }
    int32_t GetBaseline() const { return m_Metrics.baseline; }
    int32_t GetHeightAboveBaseline() const { return m_HeightAboveBaseline; }
    int32_t GetPaddingLeft() const { return m_Metrics.padding[0]; }
    int32_t GetPaddingRight() const { return m_Metrics.padding[1]; }
    int32_t GetPaddingTop() const { return m_Metrics.padding[2]; }
    int32_t GetPaddingBottom() const { return m_Metrics.padding[3]; }

    const lk::String<char, 88>& GetName() const { return m_Name; }
    void SetName(const lk::String<char, 88>& name) { m_Name = name; }
    const lk::misc::Color& GetColor() const { return m_Color; }
    void SetColor(const lk::misc::Color& color) { m_Color = color; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    void SetScale(float x, float y)
    {
        m_ScaleX = x;
        m_ScaleY = y;
    }
    lk::graphics::CTexture* GetTexture() const { return m_Texture; }
    void SetTexture(lk::graphics::CTexture* texture) { m_Texture = texture; }

    const std::vector<CFont*>& GetExtraFonts() const { return m_ExtraFonts; }
    // Appends a font to search after this one. A font that is this one or searches this one already would make
    // glyph lookups go round for ever: it is refused with a log line (false).
    [[nodiscard]] bool AddExtraFont(CFont* font);
    // Forgets a font that is going away, wherever it stands in the list.
    void RemoveExtraFont(const CFont* font);
    // True when this font is the font or searches it through its extra fonts.
    [[nodiscard]] bool Reaches(const CFont* font) const;

private:
    lk::String<char, 88> m_Name;
    lk::misc::Color m_Color;
    FontMetrics m_Metrics;
    int32_t m_HeightAboveBaseline = 0;
    float m_ScaleX = 0.0f;
    float m_ScaleY = 0.0f;
    lk::graphics::CTexture* m_Texture = nullptr;
    std::vector<CFont*> m_ExtraFonts;
    const CGeometryBlock* m_Geometry = nullptr;
    std::unique_ptr<CGeometryBlock> m_OwnedGeometry;
};
} // namespace lk::fonts
