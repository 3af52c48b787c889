#pragma once
// Factory of fonts: bitmap fonts whose glyphs are rectangles of a picture asset described by a geometry file, and
// reference fonts that reuse another font's glyphs, kept by asset id. For the package writer it turns geometry XML
// into the stored geometry block and makes reference fonts stand alone. A second table holds vector fonts made from a
// TrueType file asset and a settings asset.
#include <map>
#include <memory>
#include <set>

#include "graphics/fonts/font.h"
#include "graphics/fonts/vector_font.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CFontsFactory : public CResourceFactory, public CFactorySingleton<CFontsFactory>
{
public:
    CFontsFactory();
    ~CFontsFactory() override;

    // 0x80000007 for an empty id, 0x80000004 for a font that cannot be found; else the font's own result.
    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& id) override;
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& id) override;
    // A "Font.3" description whatever the type asked for, so all three font types load alike.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& id) override;
    void ReleaseAllResources() override;
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;
    void Update() override;

    // The font of an asset, loaded when missing; null for an empty id or a font that cannot be had (a failed
    // load is remembered, not tried again on every lookup). The factory keeps ownership.
    lk::fonts::CFont* FindFont(const lk::String<char, 88>& id);
    // A copy of the found font (sharing its glyphs), or null.
    std::unique_ptr<lk::fonts::CFont> CloneFont(const lk::String<char, 88>& id);
    // A vector font from the files of a TrueType asset and a settings asset, added under its name; empty (logged)
    // when either cannot be had, the font does not load or its name is empty or taken.
    std::shared_ptr<lk::fonts::CFont> CreateVectorFont(const lk::String<char, 88>& ttfId,
                                                       const lk::String<char, 88>& settingsId);
    [[nodiscard]] bool AddVectorFont(const std::shared_ptr<lk::fonts::CVectorFont>& font);
    void RemoveVectorFont(const lk::String<char, 88>& name);
    // Empties the glyph caches of every vector font: their pages may have lost their pixels.
    void FlushVectorFontCaches();

private:
    std::map<lk::String<char, 88>, std::shared_ptr<lk::fonts::CFont>> m_Fonts;
    std::map<lk::String<char, 88>, std::shared_ptr<lk::fonts::CVectorFont>> m_VectorFonts;
    // Fonts being loaded: finding one of them again means its extra or reference fonts lead back to it.
    std::set<lk::String<char, 88>> m_Loading;
    // Fonts whose load failed: lookups do not read and refuse them again until their package releases them
    // (a reload does) or every resource is released.
    std::set<lk::String<char, 88>> m_Failed;
};
} // namespace lk::res
