/*
 * Looks up glyphs and measures text for a bitmap font, falling back depth-first through its extra
 * fonts. Lookups go through m_Geometry whether the block is owned or borrowed; m_OwnedGeometry
 * only decides who frees it. AddExtraFont refuses cycles, and the recursive searches depend on
 * that because they keep no record of visited fonts.
 */
#include "graphics/fonts/font.h"

#include "core/diag/log.h"

namespace lk::fonts
{
const GlyphRecord& GetEmptyGlyph()
{
    static const GlyphRecord empty{};
    return empty;
}

CFont::~CFont() = default;

lk::res::Result CFont::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>&)
{
    if (m_Texture && !lk::graphics::GetTextureAssetId(*m_Texture).IsEmpty())
        outIds.push_back(lk::graphics::GetTextureAssetId(*m_Texture));
    for (CFont* extra : m_ExtraFonts)
    {
        if (!extra->GetName().IsEmpty())
            outIds.push_back(extra->GetName());
        // Ids gathered before a failure stay in outIds, and a font reached by two paths is listed
        // twice.
        if (extra->CollectDependencies(outIds, lk::String<char, 88>()) != lk::res::kOk)
            return lk::res::kFail;
    }
    return lk::res::kOk;
}

std::unique_ptr<CFont> CFont::Clone() const
{
    auto copy = std::make_unique<CFont>();
    copy->m_Name = m_Name;
    copy->m_Color = m_Color;
    copy->m_Metrics = m_Metrics;
    copy->m_HeightAboveBaseline = m_HeightAboveBaseline;
    copy->m_ScaleX = m_ScaleX;
    copy->m_ScaleY = m_ScaleY;
    copy->m_Texture = m_Texture;
    copy->m_ExtraFonts = m_ExtraFonts;
    // Only the pointer is copied and the copy's m_OwnedGeometry stays empty, so the block must
    // outlive the copy.
    copy->m_Geometry = m_Geometry;
    return copy;
}

bool CFont::GetGlyph(GlyphRef& out, char16_t character) const
{
    if (m_Geometry)
    {
        if (const GlyphRecord* record = m_Geometry->Find(static_cast<uint16_t>(character)))
        {
            out = {m_Texture, record, this};
            return true;
        }
    }
    for (const CFont* extra : m_ExtraFonts)
    {
        if (extra->GetGlyph(out, character))
            return true;
    }
    // A failed search of an extra font leaves that font's fallback in out, so it is overwritten.
    // The record is never null here, which lets GetStringWidth use it unchecked.
    out = {m_Texture, &GetEmptyGlyph(), this};
    return false;
}

int32_t CFont::GetKerning(const GlyphRecord& record, char16_t preceding) const
{
    return m_Geometry ? m_Geometry->GetKerning(record, static_cast<uint16_t>(preceding)) : 0;
}

void CFont::PrepareRender(lk::graphics::ITextCanvas&) {}

lk::graphics::CSurface* CFont::GetSurface() const
{
    return m_Texture ? m_Texture->GetSurface() : nullptr;
}

uint32_t CFont::GetStringWidth(const std::u16string& text) const
{
    float width = 0.0f;
    char16_t previous = 0;
    for (const char16_t c : text)
    {
        GlyphRef glyph;
        (void)GetGlyph(glyph, c);
        // Kerning must come from the font owning the record, since the record's pair index refers
        // to that font's block; the gap is this font's. Advance 10, kerning -2 and gap 1 add 9.
        width += static_cast<float>(glyph.font->GetKerning(*glyph.record, previous) + glyph.record->advance +
                                    m_Metrics.symbolGap);
        previous = c;
    }
    // Negative sums (kerning or gaps below zero) measure as nothing.
    return width > 0.0f ? static_cast<uint32_t>(width) : 0;
}

void CFont::SetGeometryData(std::unique_ptr<CGeometryBlock> owned)
{
    m_OwnedGeometry = std::move(owned);
    m_Geometry = m_OwnedGeometry.get();
}

void CFont::SetGeometryData(const CGeometryBlock* borrowed)
{
    m_OwnedGeometry.reset();
    m_Geometry = borrowed;
}

std::unique_ptr<CGeometryBlock> CFont::DetachGeometryData()
{
    // Cleared for a borrowed block too; the result is then null.
    m_Geometry = nullptr;
    return std::move(m_OwnedGeometry);
}

void CFont::SetMetrics(const FontMetrics& metrics)
{
    m_Metrics = metrics;
    m_HeightAboveBaseline = metrics.pixHeight - metrics.baseline;
}

bool CFont::Reaches(const CFont* font) const
{
    if (font == this)
        return true;
    for (const CFont* extra : m_ExtraFonts)
    {
        if (extra->Reaches(font))
            return true;
    }
    return false;
}

void CFont::RemoveExtraFont(const CFont* font)
{
    // Removes every occurrence, as AddExtraFont accepts the same font twice.
    std::erase(m_ExtraFonts, font);
}

bool CFont::AddExtraFont(CFont* font)
{
    if (!font)
        return false;
    // If A already lists B, adding A to B is refused because A reaches B.
    if (font->Reaches(this))
    {
        LK_LOG("font", 3, "Extra font '%s' of font '%s' leads back to it; not added", font->GetName().c_str(),
               m_Name.c_str());
        return false;
    }
    m_ExtraFonts.push_back(font);
    return true;
}
} // namespace lk::fonts
