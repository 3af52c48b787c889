#pragma once
// A font whose glyphs come from a TrueType (or other FreeType-readable) file. Characters are rasterised when first
// needed and kept in a glyph cache: a few render-target pages cut into equal cells. A freshly rasterised glyph waits
// as an image of its own until the text that needs it is drawn; then all waiting images go into their cells at once.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "graphics/fonts/font.h"
#include "graphics/vertex_batcher.h"

namespace lk::core
{
class CSettingsGroup;
}

namespace lk::graphics
{
class CRenderer;
class CRenderPipelineControl;
} // namespace lk::graphics

namespace lk::fonts
{
struct VectorFontSettings
{
    lk::String<char, 88> m_EffectId;
    int32_t m_CharHeight = 0;
    int32_t m_CharWidth = 0;
    int32_t m_TexSpacer = 0;
    int32_t m_CacheSize = 0;
    int32_t m_FontIdx = 0;
    int32_t m_AtlasWidth = 0;
    int32_t m_AtlasHeight = 0;
    uint32_t m_TexFormat = 1;
    lk::String<char, 88> m_Id;
    lk::misc::Color m_Color;
    float m_PixHeight = 0.0f;
    float m_SpaceWidth = 0.0f;
    float m_LineSpacing = 0.0f;
    float m_SymbolGap = 0.0f;
    float m_Baseline = 0.0f;
    float m_HeightAboveBaseline = 0.0f;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;

    // Fills the record from the group "VectorFontSettings" of a settings tree (the tree's root or any group below
    // it). False, logged on "vfont", when the group is missing or a value does not read; the record keeps what was
    // read before.
    [[nodiscard]] bool Load(const lk::core::CSettingsGroup& settings);
};

// Where the cells of a page lie (without the 1-pixel gaps between them).
struct CacheCell
{
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// The page size: the atlas size asked for, else per dimension the largest display mode's longer and shorter side,
// else 512.
void ChooseCachePageSize(int32_t atlasWidth, int32_t atlasHeight, const std::vector<lk::graphics::ScreenMode>& modes,
                         uint32_t& width, uint32_t& height);
// Cells of w x h placed left to right, then row by row, one pixel apart, as many as fit a page.
std::vector<CacheCell> LayOutCacheCells(uint32_t pageWidth, uint32_t pageHeight, uint32_t w, uint32_t h);

class CVectorFont : public CFont
{
public:
    struct CachedCharInfo
    {
        GlyphRecord m_Record;
        uint32_t m_Code = 0;
        int32_t m_LastUse = 0;
        std::shared_ptr<lk::graphics::CTexture> m_Image;
        std::shared_ptr<lk::graphics::CTexture> m_Page;
        // The cell in the page's cell table.
        uint32_t m_Cell = 0;
    };

    CVectorFont();
    ~CVectorFont() override;

    // The face and size from the font file's bytes, which the font keeps; the settings copied in; the cache built.
    [[nodiscard]] bool Load(std::vector<uint8_t> fontFile, const VectorFontSettings& settings);
    [[nodiscard]] bool LoadFromFile(const std::u16string& path, const VectorFontSettings& settings);
    // The renderer whose display modes choose the page size when the settings do not; none: 512 x 512.
    static void SetRenderer(const lk::graphics::CRenderer* renderer);

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;
    std::unique_ptr<CFont> Clone() const override;
    bool GetGlyph(GlyphRef& out, char16_t character) const override;
    int32_t GetKerning(const GlyphRecord& record, char16_t preceding) const override;
    void PrepareRender(lk::graphics::ITextCanvas& canvas) override;
    void ValidateCache() override;
    // Once a frame, between texts: pages whose device lost them are rebuilt before any text looks up a glyph.
    void Update() override { ValidateCache(); }
    // The glyph caches after the device lost the pages.
    void FlushCaches() { ResetCache(); }
    void ResetCache();

    bool IsLoaded() const { return m_Loaded; }
    bool IsCacheReady() const { return m_CacheReady; }
    uint32_t GetCellWidth() const { return m_CellWidth; }
    uint32_t GetCellHeight() const { return m_CellHeight; }
    uint32_t GetPageWidth() const { return m_PageWidth; }
    uint32_t GetPageHeight() const { return m_PageHeight; }
    uint32_t GetPageCount() const { return m_PageCount; }
    uint32_t GetCellsPerPage() const { return m_CellsPerPage; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const std::vector<CacheCell>& GetCells() const { return m_Cells; }
    const std::vector<std::shared_ptr<lk::graphics::CTexture>>& GetPages() const { return m_PageOrder; }
    // The cached glyph of a character, or null.
    const CachedCharInfo* FindCached(char16_t character) const;
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Face;

    [[nodiscard]] bool BuildCache();
    void CreateBuiltInGlyphs();
    void FreeCache();
    [[nodiscard]] bool RasterizeChar(CachedCharInfo& info, char16_t character) const;
    int32_t Now() const;

    // The face reads from the file's bytes, so it goes first.
    std::vector<uint8_t> m_FontFile;
    std::unique_ptr<Face> m_Face;
    bool m_Loaded = false;
    // Kerning of pairs asked before (preceding code in the high half of the key), one pair per slot.
    struct KerningSlot
    {
        uint32_t key = 0;
        int32_t value = 0;
        bool filled = false;
    };
    static constexpr uint32_t kKerningSlotBits = 12;
    mutable std::vector<KerningSlot> m_Kerning;
    mutable std::map<uint16_t, std::shared_ptr<CachedCharInfo>> m_Glyphs;
    // The glyph map's entries for the first 256 codes, looked up on every character of every text.
    mutable std::array<CachedCharInfo*, 256> m_Latin{};
    mutable std::map<uint16_t, std::shared_ptr<CachedCharInfo>> m_Pending;
    // One used flag per cell for every page; pages in the order they were made.
    mutable std::map<const lk::graphics::CTexture*, std::vector<uint8_t>> m_PageCells;
    std::vector<std::shared_ptr<lk::graphics::CTexture>> m_PageOrder;
    std::set<const lk::graphics::CTexture*> m_NotCleared;
    std::vector<CacheCell> m_Cells;
    bool m_CacheReady = false;
    uint32_t m_CellWidth = 0;
    uint32_t m_CellHeight = 0;
    uint32_t m_Border = 0;
    uint32_t m_CacheSize = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_TexFormat = 1;
    uint32_t m_PageWidth = 0;
    uint32_t m_PageHeight = 0;
    uint32_t m_PageCount = 0;
    uint32_t m_CellsPerPage = 0;
    int32_t m_AtlasWidth = 0;
    int32_t m_AtlasHeight = 0;
    uint8_t m_SpaceAdvance = 0;
    lk::String<char, 88> m_EffectId;
    // Made from the effect id through the render-effect registry; glyphs are drawn into their cells through it.
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Effect;
};
} // namespace lk::fonts
