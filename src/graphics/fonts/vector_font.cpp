/*
 * Turns characters of a FreeType face into glyphs on demand and keeps them in texture pages cut
 * into equal cells. Load opens the face, sets the size and builds the pages; GetGlyph then finds a
 * glyph or rasterises it, gives it a cell and queues its image in m_Pending. PrepareRender draws
 * the queued images into the pages, so it has to run after the lookups for a text and before the
 * pages are sampled. The cache members are mutable because lookups are const yet fill and evict.
 * ValidateCache rebuilds the cache when a page has lost its device texture, which ends the life of
 * glyph pointers handed out before.
 */
#include "graphics/fonts/vector_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "graphics/graphics_factory.h"
#include "graphics/render_effects_registry.h"
#include "graphics/renderer.h"
#include "graphics/text_canvas.h"
#include "res/image_asset_desc.h"

namespace lk::fonts
{
namespace
{
// Shared by all vector fonts and not owned. It is read when a cache is built, so the renderer must
// still be alive at that time; null gives the default page size.
const lk::graphics::CRenderer* g_Renderer = nullptr;

// One library for every vector font, made on first use and kept for the process.
FT_Library GetFreeType()
{
    // The initialiser runs once, on the first call. A failure is kept as well: later calls get the
    // same null without another try, and Load then refuses its font.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
        {
            LK_LOG("vfont", 3, "FreeType cannot be initialised");
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return library;
}

// "#a r g b" (four decimal channels) or one decimal number read as 0xAARRGGBB.
bool ParseFontColor(const std::string& text, lk::misc::Color& out)
{
    if (!text.empty() && text[0] == '#')
    {
        uint32_t argb[4] = {0, 0, 0, 0};
        // The channel order is alpha first: "#255 255 128 0" is an opaque orange with a = 255, r =
        // 255, g = 128, b = 0. A channel above 255 refuses the text, where a cast would have
        // wrapped it.
        if (!lk::misc::ParseDecimalList(std::string_view(text).substr(1), argb, 4) || argb[0] > 255 ||
            argb[1] > 255 || argb[2] > 255 || argb[3] > 255)
            return false;
        const uint32_t a = argb[0], r = argb[1], g = argb[2], b = argb[3];
        // Color takes alpha last, while the text gives it first.
        out = lk::misc::Color(static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b),
                              static_cast<uint16_t>(a));
        return true;
    }
    int64_t value = 0;
    // Negative numbers are accepted because a colour with high alpha may be written as a signed
    // 32-bit value: -16777216 becomes 0xFF000000, opaque black. The range is checked in 64 bits
    // before the cast drops the upper half.
    if (!lk::core::ParseSettingsValue(text, value) || value < INT32_MIN || value > UINT32_MAX)
        return false;
    const auto argb = static_cast<uint32_t>(value);
    out = lk::misc::Color(static_cast<uint16_t>((argb >> 16) & 0xFF), static_cast<uint16_t>((argb >> 8) & 0xFF),
                          static_cast<uint16_t>(argb & 0xFF), static_cast<uint16_t>(argb >> 24));
    return true;
}

} // namespace

// Owns one FreeType face, so that each early return in Load releases it. The null test matters:
// Load sets the pointer to null when FreeType could not open the face.
struct CVectorFont::Face
{
    FT_Face face = nullptr;
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

bool VectorFontSettings::Load(const lk::core::CSettingsGroup& settings)
{
    const lk::core::SettingsName groupName("VectorFontSettings");
    const lk::core::CSettingsGroup* group =
        settings.GetName() == groupName ? &settings : settings.FindGroup(groupName, true);
    if (!group)
    {
        LK_LOG("vfont", 3, "No group \"VectorFontSettings\" in the vector font's settings");
        return false;
    }
    // Gathers failures instead of returning at the first one, so the remaining values are still
    // read and their problems logged in the same pass. A key that is absent is no failure: its
    // field keeps the default.
    bool ok = true;
    auto readText = [&](const char* key, lk::String<char, 88>& out) {
        if (const auto* value = group->FindValue(lk::core::SettingsName(key)))
            out = lk::String<char, 88>(value->text.str().c_str());
    };
    // Integers read strictly: text that is not a whole decimal number refuses the settings.
    auto readInt = [&](const char* key, int32_t& out) {
        if (group->HasValue(lk::core::SettingsName(key)) && !group->GetValueAs(lk::core::SettingsName(key), out))
            ok = false;
    };
    auto readFloat = [&](const char* key, float& out) {
        if (group->HasValue(lk::core::SettingsName(key)) && !group->GetValueAs(lk::core::SettingsName(key), out))
            ok = false;
    };
    readText("EffectId", m_EffectId);
    readInt("CharHeight", m_CharHeight);
    readInt("CharWidth", m_CharWidth);
    readInt("TexSpacer", m_TexSpacer);
    readInt("CacheSize", m_CacheSize);
    readInt("FontIdx", m_FontIdx);
    readInt("AtlasWidth", m_AtlasWidth);
    readInt("AtlasHeight", m_AtlasHeight);
    if (const auto* value = group->FindValue(lk::core::SettingsName("TexFormat")))
    {
        const std::string& name = value->text.str();
        const uint16_t format =
            lk::res::TextureFormatFromText(lk::misc::XmlSpan{name.data(), static_cast<uint32_t>(name.size())});
        // A format name that is not recognised gives 0 and falls back to 1, the field's default,
        // without failing the settings.
        m_TexFormat = format != 0 ? format : 1u;
    }
    readText("Id", m_Id);
    if (const auto* value = group->FindValue(lk::core::SettingsName("Color")))
    {
        if (!ParseFontColor(value->text.str(), m_Color))
        {
            LK_LOG("vfont", 3, "Bad colour '%s' in the vector font's settings", value->text.str().c_str());
            ok = false;
        }
    }
    readFloat("PixHeight", m_PixHeight);
    readFloat("SpaceWidth", m_SpaceWidth);
    readFloat("LineSpacing", m_LineSpacing);
    readFloat("SymbolGap", m_SymbolGap);
    readFloat("Baseline", m_Baseline);
    // Derived, not read, so it has to follow both readings: height 40 with baseline 10 gives 30.
    m_HeightAboveBaseline = m_PixHeight - m_Baseline;
    if (const auto* value = group->FindValue(lk::core::SettingsName("Scale")))
    {
        // Both numbers or none: a lone scale would leave the other axis at 0 and the text invisible.
        float scale[2] = {0.0f, 0.0f};
        if (!lk::misc::ParseDecimalList(value->text.str(), scale, 2))
        {
            LK_LOG("vfont", 3, "Bad scale '%s' in the vector font's settings", value->text.str().c_str());
            ok = false;
        }
        else
        {
            m_ScaleX = scale[0];
            m_ScaleY = scale[1];
        }
    }
    // Cache dimensions beyond what a texture can have are damaged settings.
    const bool inRange = m_CharHeight >= 0 && m_CharHeight <= 4096 && m_CharWidth >= 0 && m_CharWidth <= 4096 &&
                         m_TexSpacer >= 0 && m_TexSpacer <= 1024 && m_CacheSize >= 0 && m_CacheSize <= 65536 &&
                         m_FontIdx >= 0 && m_AtlasWidth >= 0 && m_AtlasWidth <= 16384 && m_AtlasHeight >= 0 &&
                         m_AtlasHeight <= 16384;
    // Zero passes for both atlas sizes because it has a meaning there: ChooseCachePageSize then
    // picks that dimension itself. The face index has no upper limit here, since FreeType refuses
    // an index the file does not have.
    if (!inRange)
    {
        LK_LOG("vfont", 3, "Vector font settings out of range");
        ok = false;
    }
    return ok;
}

// Each dimension is decided by itself. With modes 1280x720 and 1080x1920 the second has the larger
// area, so the defaults are 1920 and 1080; an atlas width of 1024 with a height of 0 then gives
// 1024 x 1080.
void ChooseCachePageSize(int32_t atlasWidth, int32_t atlasHeight, const std::vector<lk::graphics::ScreenMode>& modes,
                         uint32_t& width, uint32_t& height)
{
    uint32_t defaultWidth = 512;
    uint32_t defaultHeight = 512;
    int64_t bestArea = -1;
    for (const lk::graphics::ScreenMode& mode : modes)
    {
        // Multiplied in 64 bits so that large modes cannot overflow.
        const int64_t area = static_cast<int64_t>(mode.width) * mode.height;
        // Both sides are tested because two negative sides would give a positive area. Of modes
        // with equal area the first one stays.
        if (mode.width <= 0 || mode.height <= 0 || area <= bestArea)
            continue;
        bestArea = area;
        defaultWidth = static_cast<uint32_t>(std::max(mode.width, mode.height));
        defaultHeight = static_cast<uint32_t>(std::min(mode.width, mode.height));
    }
    width = atlasWidth != 0 ? static_cast<uint32_t>(atlasWidth) : defaultWidth;
    height = atlasHeight != 0 ? static_cast<uint32_t>(atlasHeight) : defaultHeight;
}

std::vector<CacheCell> LayOutCacheCells(uint32_t pageWidth, uint32_t pageHeight, uint32_t w, uint32_t h)
{
    std::vector<CacheCell> cells;
    // Each cell is counted with its gap, the last of a row too. A 100 x 50 page with 24 x 24 cells
    // holds 100 / 25 = 4 columns and 50 / 25 = 2 rows, so 8 cells. Cell sizes beyond 16 bits give
    // an empty list, as CacheCell could not store them.
    const uint64_t count = static_cast<uint64_t>(pageWidth / (w + 1)) * (pageHeight / (h + 1));
    if (count == 0 || w > 0xFFFF || h > 0xFFFF)
        return cells;
    cells.reserve(static_cast<size_t>(count));
    uint32_t x = 0;
    uint32_t y = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        cells.push_back(
            {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h)});
        // Tests whether the next cell, which would end at x + 2w + 1, still leaves a free column.
        // With w = 24 on a page 100 wide, x goes 0, 25, 50, 75 and then wraps, which matches the 4
        // columns counted above. Changing one formula without the other would push cells off the
        // page.
        if (x + 2 * w + 1 < pageWidth)
            x += w + 1;
        else
        {
            x = 0;
            y += h + 1;
        }
    }
    return cells;
}

// Constructor and destructor are defined here because Face is an incomplete type in the header and
// its unique_ptr needs the whole type.
CVectorFont::CVectorFont() = default;

CVectorFont::~CVectorFont()
{
    FreeCache();
}

// Stores the pointer and nothing else: pages that exist keep their size until the next BuildCache.
void CVectorFont::SetRenderer(const lk::graphics::CRenderer* renderer)
{
    g_Renderer = renderer;
}

int32_t CVectorFont::Now() const
{
    return lk::core::GetTimeSystem()->GetTime();
}

// The old font is given up before the new one is tried, so a failed Load leaves the object
// unloaded even if it worked before. m_Loaded is set at the very end and guards GetGlyph,
// GetKerning and PrepareRender against a missing face.
bool CVectorFont::Load(std::vector<uint8_t> fontFile, const VectorFontSettings& settings)
{
    FreeCache();
    // The old face must go before m_FontFile is replaced below, since it still reads from those
    // bytes.
    m_Face.reset();
    // Kerning values belong to one face and one size, so the table starts empty again with its
    // 4096 slots.
    m_Kerning.assign(size_t{1} << kKerningSlotBits, KerningSlot{});
    m_Loaded = false;
    FT_Library library = GetFreeType();
    if (!library || fontFile.empty())
        return false;
    // FreeType does not copy a memory face's data. The bytes therefore move into the member first,
    // and the pointer passed on stays valid for as long as the face lives.
    m_FontFile = std::move(fontFile);
    auto face = std::make_unique<Face>();
    if (FT_New_Memory_Face(library, m_FontFile.data(), static_cast<FT_Long>(m_FontFile.size()), settings.m_FontIdx,
                           &face->face) != 0)
    {
        face->face = nullptr;
        return false;
    }
    // FreeType takes a zero width as equal to the height and the other way round, so settings may
    // give just one of them.
    if (FT_Set_Pixel_Sizes(face->face, static_cast<FT_UInt>(settings.m_CharWidth),
                           static_cast<FT_UInt>(settings.m_CharHeight)) != 0)
        return false;
    // Glyph records keep advances in 8 bits and top offsets in signed 8 bits: a larger size would wrap them and
    // place glyphs far from where they belong.
    const FT_Size_Metrics& sized = face->face->size->metrics;
    // FreeType's size metrics count in 1/64 pixel, so the shift by 6 gives whole pixels: an
    // ascender of 8128 is 127 pixels and passes, 8192 is 128 and is refused.
    if ((sized.ascender >> 6) > 127 || (sized.max_advance >> 6) > 255)
    {
        LK_LOG("vfont", 3, "Vector font '%s': a size of %d pixels is too large for its glyph records",
               settings.m_Id.c_str(), static_cast<int>(settings.m_CharHeight));
        return false;
    }
    // Up to here the local pointer owned the face, so the returns above released it.
    m_Face = std::move(face);

    SetName(settings.m_Id);
    SetColor(settings.m_Color);
    FontMetrics metrics;
    // The casts cut the fraction off: a height of 18.9 becomes 18.
    metrics.pixHeight = static_cast<int32_t>(settings.m_PixHeight);
    metrics.spaceWidth = static_cast<int32_t>(settings.m_SpaceWidth);
    metrics.lineSpacing = static_cast<int32_t>(settings.m_LineSpacing);
    metrics.symbolGap = static_cast<int32_t>(settings.m_SymbolGap);
    metrics.baseline = static_cast<int32_t>(settings.m_Baseline);
    SetMetrics(metrics);
    SetScale(settings.m_ScaleX, settings.m_ScaleY);
    m_SpaceAdvance = static_cast<uint8_t>(metrics.spaceWidth & 0xFF);
    m_EffectId = settings.m_EffectId;
    // An unknown id is logged by the registry; the glyphs are then drawn plain.
    m_Effect =
        m_EffectId.empty() ? nullptr : lk::graphics::CRenderEffectsRegistry::Instance().Create(m_EffectId.c_str());

    const FT_Size_Metrics& size = m_Face->face->size->metrics;
    // The cell size comes from the face's largest advance and its line height, not from single
    // glyphs, so that a cell can be passed on to another character. BuildCache adds the border.
    m_CellWidth = static_cast<uint32_t>(std::max<FT_Pos>(size.max_advance >> 6, 0));
    m_CellHeight = static_cast<uint32_t>(std::max<FT_Pos>(size.height >> 6, 0));
    m_Border = static_cast<uint32_t>(settings.m_TexSpacer);
    m_CacheSize = static_cast<uint32_t>(settings.m_CacheSize);
    m_TexFormat = settings.m_TexFormat;
    m_AtlasWidth = settings.m_AtlasWidth;
    m_AtlasHeight = settings.m_AtlasHeight;
    // A cache that cannot be built is logged and built again when the pages are next validated.
    static_cast<void>(BuildCache());
    // Has to follow BuildCache, which empties the glyph map and would take these entries along.
    CreateBuiltInGlyphs();
    m_Loaded = true;
    return true;
}

// Reads the whole file before touching the font: when it cannot be opened or read, the font loaded
// earlier stays as it was.
bool CVectorFont::LoadFromFile(const std::u16string& path, const VectorFontSettings& settings)
{
    std::ifstream in(lk::WideToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    return Load(std::move(bytes), settings);
}

// Everything that refers to pages or glyphs is emptied together. m_Latin holds plain pointers to
// glyphs owned by m_Glyphs, and the page tables are keyed by page address, so a leftover entry
// could be taken for a new page at the same address. The built-in glyphs go too; callers create
// them again. Face, kerning and effect stay.
void CVectorFont::FreeCache()
{
    m_Glyphs.clear();
    m_Latin.fill(nullptr);
    m_Pending.clear();
    m_PageCells.clear();
    m_PageOrder.clear();
    m_NotCleared.clear();
    m_Cells.clear();
    m_CacheReady = false;
}

// Sets the page size, cell layout, page count and capacity from the stored settings, then makes
// the pages. On an early return m_CacheReady remains false from FreeCache, and GetGlyph then
// rasterises nothing new.
bool CVectorFont::BuildCache()
{
    FreeCache();
    static const std::vector<lk::graphics::ScreenMode> kNoModes;
    ChooseCachePageSize(m_AtlasWidth, m_AtlasHeight, g_Renderer ? g_Renderer->m_DisplayModes : kNoModes, m_PageWidth,
                        m_PageHeight);
    LK_LOG("vfont", 1, "Cache tex size = %dx%d", static_cast<int>(m_PageWidth), static_cast<int>(m_PageHeight));
    // The border surrounds the glyph on both sides. An advance of 30, a line height of 40 and a
    // border of 2 make cells of 34 x 44; a 512 x 512 page then holds 14 x 11 = 154 of them.
    const uint32_t w = m_CellWidth + 2 * m_Border;
    const uint32_t h = m_CellHeight + 2 * m_Border;
    m_Cells = LayOutCacheCells(m_PageWidth, m_PageHeight, w, h);
    m_CellsPerPage = static_cast<uint32_t>(m_Cells.size());
    m_PageCount = 0;
    m_Capacity = 0;
    if (m_CellsPerPage == 0)
        return false;
    // Rounded up to whole pages: a cache size of 200 at 154 cells per page gives 2 pages and a
    // capacity of 308.
    m_PageCount =
        static_cast<uint32_t>(std::ceil(static_cast<float>(m_CacheSize) / static_cast<float>(m_CellsPerPage)));
    // A cache size of 0 still gets one page.
    if (m_PageCount == 0)
        m_PageCount = 1;
    m_Capacity = m_CellsPerPage * m_PageCount;

    auto* factory = lk::res::CGraphicsFactory::GetInstance();
    // Surfaces take 16-bit sizes, so a larger page is refused here before the casts below could
    // shorten it.
    if (!factory || m_PageWidth > 0xFFFF || m_PageHeight > 0xFFFF)
        return false;
    for (uint32_t i = 0; i < m_PageCount; ++i)
    {
        lk::graphics::CSurface* surface = factory->CreateSurface(
            static_cast<uint16_t>(m_PageWidth), static_cast<uint16_t>(m_PageHeight), true, m_TexFormat);
        // Pages made before the failure stay in use; the counts are corrected after the loop.
        if (!surface)
        {
            LK_LOG("vfont", 3, "Cannot create a glyph cache page of %ux%u", m_PageWidth, m_PageHeight);
            break;
        }
        auto page = lk::graphics::MakeSharedTexture(surface);
        m_PageCells[page.get()].assign(m_CellsPerPage, 0);
        // The page holds nothing defined yet. PrepareRender takes it out of this set when it asks
        // for the page to be cleared.
        m_NotCleared.insert(page.get());
        m_PageOrder.push_back(std::move(page));
    }
    // Pages the device could not make give no cells.
    m_PageCount = static_cast<uint32_t>(m_PageOrder.size());
    m_Capacity = m_CellsPerPage * m_PageCount;
    m_CacheReady = m_PageCount != 0;
    return m_CacheReady;
}

// Space, carriage return and line feed need no pixels, so they get no page and no cell. GetGlyph
// returns them with a null page, and its eviction passes over them for the same reason. Line
// breaks have an advance of 0.
void CVectorFont::CreateBuiltInGlyphs()
{
    const int32_t now = Now();
    for (uint16_t code : {uint16_t{32}, uint16_t{13}, uint16_t{10}})
    {
        auto info = std::make_shared<CachedCharInfo>();
        info->m_Record.code = code;
        info->m_Record.advance = code == 32 ? m_SpaceAdvance : 0;
        info->m_Code = code;
        info->m_LastUse = now;
        // The plain pointer is taken before the move; the object itself stays where it is.
        m_Latin[code] = info.get();
        m_Glyphs[code] = std::move(info);
    }
}

void CVectorFont::ResetCache()
{
    static_cast<void>(BuildCache()); // logged; validated again before drawing
    CreateBuiltInGlyphs();
}

// Looks without side effects: it neither rasterises nor renews the time of last use, so it does
// not change which glyph is evicted next.
const CVectorFont::CachedCharInfo* CVectorFont::FindCached(char16_t character) const
{
    auto found = m_Glyphs.find(static_cast<uint16_t>(character));
    return found != m_Glyphs.end() ? found->second.get() : nullptr;
}

lk::res::Result CVectorFont::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return 0;
}

// A vector font gives no copy of itself, so callers must be ready for null.
std::unique_ptr<CFont> CVectorFont::Clone() const
{
    return nullptr;
}

// Works in three stages: a cached glyph is returned at once; otherwise a free cell, or that of the
// least recently used glyph, is found; then the character is rasterised and entered. False comes
// with the empty glyph and an empty texture, so the output is filled in either way. The pointers
// in it last until the glyph is evicted or the cache is rebuilt.
bool CVectorFont::GetGlyph(GlyphRef& out, char16_t character) const
{
    static lk::graphics::CTexture emptyTexture(static_cast<lk::graphics::CSurface*>(nullptr));
    auto missing = [&] {
        out.page = &emptyTexture;
        out.record = &GetEmptyGlyph();
        out.font = this;
        return false;
    };
    if (!m_Loaded)
        return missing();
    const auto code = static_cast<uint16_t>(character);
    const int32_t now = Now();
    CachedCharInfo* cached = nullptr;
    // For codes below 256 the array alone decides, and null means not cached. It must therefore be
    // kept in step with m_Glyphs wherever entries come or go.
    if (code < m_Latin.size())
        cached = m_Latin[code];
    else if (auto found = m_Glyphs.find(code); found != m_Glyphs.end())
        cached = found->second.get();
    if (cached)
    {
        // This stamp orders the eviction below and protects glyphs used at the current time.
        cached->m_LastUse = now;
        out.page = cached->m_Page.get();
        out.record = &cached->m_Record;
        out.font = this;
        return true;
    }
    // Index 0 is FreeType's answer for a character the face does not have. Nothing is stored for
    // it, so the question is asked again at the next lookup.
    if (!m_CacheReady || FT_Get_Char_Index(m_Face->face, code) == 0)
        return missing();

    auto info = std::make_shared<CachedCharInfo>();
    std::vector<uint8_t>* freshCells = nullptr;
    for (const auto& page : m_PageOrder)
    {
        std::vector<uint8_t>& used = m_PageCells[page.get()];
        for (uint32_t i = 0; i < used.size(); ++i)
        {
            if (used[i] != 0)
                continue;
            const CacheCell& cell = m_Cells[i];
            info->m_Page = page;
            info->m_Cell = i;
            info->m_Record.x = static_cast<int16_t>(cell.x);
            info->m_Record.y = static_cast<int16_t>(cell.y);
            info->m_Record.width = static_cast<int16_t>(cell.width);
            info->m_Record.height = static_cast<int16_t>(cell.height);
            const auto pw = static_cast<float>(m_PageWidth);
            const auto ph = static_cast<float>(m_PageHeight);
            // Texture coordinates are fractions of the page: a cell at x = 35 with width 34 on a
            // page 512 wide runs from 35/512 to 69/512, about 0.068 to 0.135.
            info->m_Record.u = static_cast<float>(cell.x) / pw;
            info->m_Record.v = static_cast<float>(cell.y) / ph;
            info->m_Record.rightU = static_cast<float>(cell.x + cell.width) / pw;
            info->m_Record.bottomV = static_cast<float>(cell.y + cell.height) / ph;
            // Remembers the page's flag table, but the cell is not marked yet: if rasterising
            // fails, it stays free.
            freshCells = &used;
            break;
        }
        if (freshCells)
            break;
    }
    if (!freshCells)
    {
        // The least recently used glyph gives up its cell, unless it was used in this very millisecond: then it
        // may still be on its way to the screen.
        std::map<uint16_t, std::shared_ptr<CachedCharInfo>>::iterator oldest = m_Glyphs.end();
        // Goes through the whole map, which happens just when all cells are taken. The comparison
        // is strict, so among equally old glyphs the lowest code is chosen.
        for (auto it = m_Glyphs.begin(); it != m_Glyphs.end(); ++it)
        {
            if (!it->second->m_Page)
                continue;
            if (oldest == m_Glyphs.end() || it->second->m_LastUse < oldest->second->m_LastUse)
                oldest = it;
        }
        if (oldest == m_Glyphs.end() || oldest->second->m_LastUse >= now)
            return missing();
        // Page, cell and rectangle are copied before the erase below, after which this reference
        // is no longer valid.
        const CachedCharInfo& victim = *oldest->second;
        info->m_Page = victim.m_Page;
        info->m_Cell = victim.m_Cell;
        info->m_Record = victim.m_Record;
        // The evicted glyph's image may still be waiting. Left in the queue, it would be drawn
        // into the same cell as the new glyph.
        m_Pending.erase(oldest->first);
        if (oldest->first < m_Latin.size())
            m_Latin[oldest->first] = nullptr;
        m_Glyphs.erase(oldest);
    }
    if (!RasterizeChar(*info, character))
        return missing();
    // A glyph without pixels has no image and nothing to draw, but it occupies its cell like the
    // others.
    if (info->m_Image)
        m_Pending[code] = info;
    if (freshCells)
        (*freshCells)[info->m_Cell] = 1;
    if (code < m_Latin.size())
        m_Latin[code] = info.get();
    // The map owns the glyph; the array entry above points to the same object.
    m_Glyphs[code] = info;
    out.page = info->m_Page.get();
    out.record = &info->m_Record;
    out.font = this;
    return true;
}

// Fills in what depends on the character: image, code, advance, top offset and time. Page, cell
// and rectangle are the caller's work and stay untouched. The advance is the width of the bitmap,
// not the one FreeType reports.
bool CVectorFont::RasterizeChar(CachedCharInfo& info, char16_t character) const
{
    info.m_Image.reset();
    FT_Face face = m_Face->face;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER) != 0)
        return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A coverage bitmap is all the cache can draw.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width != 0 && bitmap.rows != 0)
        return false;
    const uint32_t imageWidth = bitmap.width + 2 * m_Border;
    const uint32_t imageHeight = bitmap.rows + 2 * m_Border;
    if (bitmap.width != 0 && bitmap.rows != 0)
    {
        auto* factory = lk::res::CGraphicsFactory::GetInstance();
        if (!factory || imageWidth > 0xFFFF || imageHeight > 0xFFFF)
            return false;
        // Starts as all zeros, so the border around the glyph stays transparent.
        std::vector<uint32_t> pixels(static_cast<size_t>(imageWidth) * imageHeight, 0u);
        for (uint32_t row = 0; row < bitmap.rows; ++row)
        {
            // Rows lie pitch bytes apart, which need not equal the bitmap's width.
            const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            uint32_t* target = pixels.data() + static_cast<size_t>(m_Border + row) * imageWidth + m_Border;
            // The coverage is repeated in all four channels: 0x80 becomes 0x80808080, white
            // already multiplied by its alpha.
            for (uint32_t column = 0; column < bitmap.width; ++column)
                target[column] = source[column] * 0x01010101u;
        }
        lk::graphics::CSurface* surface =
            factory->CreateSurfaceWithPixels(static_cast<uint16_t>(imageWidth), static_cast<uint16_t>(imageHeight),
                                             pixels.data(), 0, 0, imageWidth, imageHeight);
        if (!surface)
            return false;
        surface->SetKeepPixels(true, pixels.data(), pixels.size() * sizeof(uint32_t));
        info.m_Image = lk::graphics::MakeSharedTexture(surface);
    }
    info.m_Code = character;
    info.m_Record.code = character;
    // Within the size's limits checked at loading; a glyph reaching beyond them is held at the edge, not wrapped.
    info.m_Record.advance = static_cast<uint8_t>(std::min<unsigned>(bitmap.width, 255u));
    const long ascender = face->size->metrics.ascender >> 6;
    // Distance from the ascender line down to the bitmap's top: with an ascender of 30 and a
    // bitmap_top of 22 it is 8. A glyph rising above the ascender gets a negative offset.
    info.m_Record.topOffset = static_cast<int8_t>(std::clamp<long>(ascender - face->glyph->bitmap_top, -128, 127));
    info.m_LastUse = Now();
    return true;
}

int32_t CVectorFont::GetKerning(const GlyphRecord& record, char16_t preceding) const
{
    // Also keeps the slot lookup away from an empty table, since Load fills the table before it
    // sets m_Loaded.
    if (!m_Loaded || !FT_HAS_KERNING(m_Face->face))
        return 0;
    // Layout asks for every pair of every text each frame; FreeType's table walk would cost more than the glyph.
    const uint32_t key = static_cast<uint32_t>(preceding) << 16 | record.code;
    // The product wraps at 32 bits on purpose, and its top 12 bits choose one of 4096 slots. 'A'
    // before 'V' has the key 0x00410056.
    KerningSlot& slot = m_Kerning[(key * 2654435761u) >> (32 - kKerningSlotBits)];
    // The flag is needed because 0 is also the key of an unused slot. Comparing the key tells
    // apart pairs that share a slot.
    if (slot.filled && slot.key == key)
        return slot.value;
    FT_Vector kerning{};
    const FT_UInt left = FT_Get_Char_Index(m_Face->face, preceding);
    const FT_UInt right = FT_Get_Char_Index(m_Face->face, record.code);
    int32_t value = 0;
    // FreeType gives 1/64 pixels here too: -128 is a shift of -2. If the call fails, 0 is stored,
    // so the pair is not asked again while it keeps its slot.
    if (FT_Get_Kerning(m_Face->face, left, right, FT_KERNING_DEFAULT, &kerning) == 0)
        value = static_cast<int32_t>(kerning.x >> 6);
    // A different pair in this slot is overwritten. That costs another query later, not a wrong
    // value.
    slot = {key, value, true};
    return value;
}

// Sends the waiting images to their cells in one call. The draw entries hold plain pointers, which
// stay valid because m_Pending keeps the glyphs alive until the call is over.
void CVectorFont::PrepareRender(lk::graphics::ITextCanvas& canvas)
{
    if (!m_Loaded || m_Pending.empty())
        return;
    std::vector<lk::graphics::GlyphPageDraw> draws;
    draws.reserve(m_Pending.size());
    for (const auto& [code, info] : m_Pending)
    {
        lk::graphics::GlyphPageDraw draw;
        draw.page = info->m_Page.get();
        draw.image = info->m_Image.get();
        draw.x = info->m_Record.x;
        draw.y = info->m_Record.y;
        draw.width = info->m_Record.width;
        draw.height = info->m_Record.height;
        // erase returns 1 just the first time, so one draw per page asks for the clearing, and it
        // comes before the other draws into that page. Without an effect the page stays in the
        // set.
        draw.clearPage = m_Effect && m_NotCleared.erase(info->m_Page.get()) != 0;
        draw.effect = m_Effect.get();
        draws.push_back(draw);
    }
    canvas.DrawGlyphImages(draws.data(), draws.size());
    // The glyphs live on in m_Glyphs, so emptying the queue alone would not free their images.
    for (auto& [code, info] : m_Pending)
        info->m_Image.reset();
    m_Pending.clear();
}

void CVectorFont::ValidateCache()
{
    for (const auto& page : m_PageOrder)
    {
        if (page->GetSurface() && !page->GetSurface()->HasDeviceTexture())
        {
            // One lost page rebuilds the whole cache. The return right after is required:
            // ResetCache has replaced the list this loop runs over.
            ResetCache();
            return;
        }
    }
}
} // namespace lk::fonts
