/*
 * Creates fonts and keeps them by id, those made from assets in m_Fonts and vector fonts in
 * m_VectorFonts. FindFont looks in both and otherwise asks the resource manager for the asset,
 * expecting OnNewResource to have registered the font by the time the call returns. OnNewResource
 * calls FindFont for reference and extra fonts, so loading can nest: m_Loading stops circles and
 * m_Failed stops repeated attempts. Extra fonts are held as plain pointers, so a font is taken out
 * of the others' lists before it is erased. PrepareDataForPackaginge writes the stored geometry
 * form that OnNewResource reads back.
 */
#include "graphics/fonts_factory.h"

#include <cstring>
#include <string_view>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "core/system/engine_constants.h"
#include "graphics/font_asset_desc.h"
#include "graphics/fonts/font_geometry.h"
#include "graphics/graphics_factory.h"
#include "res/files_factory.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
using lk::fonts::CFont;
using lk::fonts::CGeometryBlock;

// A missing graphics factory counts as a missing texture: both are logged and give null, which
// callers turn into kNoSource.
lk::graphics::CTexture* FindFontTexture(const CFontAssetDescV3& desc)
{
    CGraphicsFactory* graphics = CGraphicsFactory::GetInstance();
    lk::graphics::CTexture* texture = graphics ? graphics->GetTexture(desc.GetImageAssetId()) : nullptr;
    if (!texture)
        LK_LOG("res", 3, "Error loading texture '%s' for font '%s'", desc.GetImageAssetId().c_str(),
               desc.GetId().c_str());
    return texture;
}

// A stored block, checked through; null (logged) when it cannot be used.
std::unique_ptr<CGeometryBlock> ReadStoredBlock(const lk::fs::FileData& file)
{
    auto block = std::make_unique<CGeometryBlock>();
    if (!lk::fonts::ReadGeometryBlock(file.data, file.size, *block))
    {
        LK_LOG("res", 3, "Can not use passed data");
        return nullptr;
    }
    return block;
}

bool ParseGeometryFile(CFont& font, const lk::fs::FileData& file)
{
    if (!lk::fonts::ParseFontGeometry(font, reinterpret_cast<const char*>(file.data), file.size))
    {
        LK_LOG("res", 3, "Can not parse font geometry");
        return false;
    }
    return true;
}

// Tells the two kinds of declaration apart: a font with a geometry file of its own, and one
// without, which must name a reference font.
bool HasFile(const AssetData* data)
{
    return data && data->count > 0;
}
} // namespace

CFontsFactory::CFontsFactory()
    : CResourceFactory(std::vector<lk::String<char, 88>>{lk::core::kAssetTypeFont, lk::core::kAssetTypeFont2,
                                                         lk::core::kAssetTypeFont3})
{
}

CFontsFactory::~CFontsFactory()
{
    // Fonts in this map may list vector fonts as extras, so they go before them.
    m_Fonts.clear();
    m_VectorFonts.clear();
}

// Looking up the font may load it first. An empty id and a font that cannot be found give
// different results.
Result CFontsFactory::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& id)
{
    if (id.IsEmpty())
        return kNotAvailable;
    CFont* font = FindFont(id);
    if (!font)
        return kInvalidAsset;
    return font->CollectDependencies(outIds, lk::String<char, 88>());
}

// The result is not owned by the caller and is valid until the font is released or removed. Asset
// fonts are looked up before vector fonts.
CFont* CFontsFactory::FindFont(const lk::String<char, 88>& id)
{
    if (id.IsEmpty())
        return nullptr;
    auto it = m_Fonts.find(id);
    if (it != m_Fonts.end())
        return it->second.get();
    if (auto vector = m_VectorFonts.find(id); vector != m_VectorFonts.end())
        return vector->second.get();
    // Without this, a text drawn with a broken font would start a new load at each lookup.
    if (m_Failed.count(id))
        return nullptr;
    // The font is still being built further up the call stack. If A names B as an extra and B
    // names A, the inner lookup of A ends here with null: B is finished without A, and A then gets
    // B.
    if (m_Loading.count(id))
    {
        LK_LOG("res", 3, "Font '%s' leads back to itself through its extra or reference fonts", id.c_str());
        return nullptr;
    }
    // The return value is not used; whether the font now stands in m_Fonts decides.
    if (CResourceManager* manager = CResourceManager::GetInstance())
        (void)manager->LoadAsset(id);
    it = m_Fonts.find(id);
    if (it != m_Fonts.end())
        return it->second.get();
    // The mark is removed by ReleaseResource, by ReleaseAllResources or by a later successful
    // load.
    m_Failed.insert(id);
    LK_LOG("res", 2, "Font '%s' could not be loaded; it is not tried again until its package reloads", id.c_str());
    return nullptr;
}

// Null means either that the font was not found or that it gives no copy, as vector fonts do.
std::unique_ptr<CFont> CFontsFactory::CloneFont(const lk::String<char, 88>& id)
{
    const CFont* font = FindFont(id);
    return font ? font->Clone() : nullptr;
}

// Builds a font from its own geometry file or from a reference font, then adds name, colour, scale
// and extra fonts. The descriptor and the data are released at the end whatever the outcome, so
// failures are carried in result and there is no early return.
Result CFontsFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    const lk::String<char, 88> id = desc->GetId();
    auto* fontDesc = dynamic_cast<CFontAssetDescV3*>(desc);
    Result result = kOk;
    auto font = std::make_shared<CFont>();
    // Set before any nested FindFont, which relies on it to notice a circle. It is taken back near
    // the end on all paths.
    m_Loading.insert(id);
    // The font registered first stays, and this result does not mark the id as failed.
    if (IsLoaded(id))
    {
        result = kAlreadyPresent;
    }
    else if (!fontDesc || !desc->GetType().Equals(lk::core::kAssetTypeFont3))
    {
        LK_LOG("res", 3, "CCFontsFactory::OnNewResource called with invalid asset: %s", id.c_str());
        result = kInvalidAsset;
    }
    else if (HasFile(data.get()))
    {
        font->SetName(id);
        font->SetColor(fontDesc->GetColor());
        font->SetTexture(FindFontTexture(*fontDesc));
        if (!font->GetTexture())
            result = kNoSource;
        else if (IsBindumpName(desc->GetFile0()))
        {
            // The stored block is checked and copied, so the package's bytes are not needed afterwards.
            std::unique_ptr<CGeometryBlock> block = ReadStoredBlock(data->files[0]);
            if (!block)
                result = kNullArgument;
            else
            {
                // The metrics are read before the next line gives the block away.
                font->SetMetrics(block->metrics);
                font->SetGeometryData(std::move(block));
            }
        }
        else if (!ParseGeometryFile(*font, data->files[0]))
            result = kBadData;
    }
    else
    {
        // A font without a file borrows from its reference: metrics, texture and extra fonts are
        // taken over, while name, colour and scale come from its own descriptor below. The
        // geometry is a copy, so it does not depend on how long the reference font lives.
        const std::optional<lk::String<char, 88>>& referenceId = fontDesc->GetReferenceFontId();
        const CFont* reference = nullptr;
        if (!referenceId || referenceId->IsEmpty())
        {
            LK_LOG("res", 3, "Font '%s' has incomplete declaration.", id.c_str());
            result = kInvalidAsset;
        }
        else if (!(reference = FindFont(*referenceId)))
        {
            LK_LOG("res", 3, "Specified reference font '%s' does not exists", referenceId->c_str());
            result = kNotRegistered;
        }
        else
        {
            font->SetMetrics(reference->GetMetrics());
            font->SetTexture(reference->GetTexture());
            for (CFont* extra : reference->GetExtraFonts())
                static_cast<void>(font->AddExtraFont(extra)); // a font that leads back is refused and logged
            if (const CGeometryBlock* block = reference->GetGeometryData())
                font->SetGeometryData(std::make_unique<CGeometryBlock>(*block));
        }
    }

    if (result == kOk)
    {
        font->SetName(id);
        font->SetColor(fontDesc->GetColor());
        font->SetScale(fontDesc->GetScaleX(), fontDesc->GetScaleY());
        const lk::String<char, 248>& extras = fontDesc->GetExtraFonts();
        // Looks into the descriptor's own text, so the splitting has to be done before
        // ReleaseAssetDesc.
        const std::string_view list(extras.c_str(), extras.Length());
        // Cuts the list at spaces and skips empty words. In "a  b" the passes start at 0, 2 and 3:
        // the first yields "a", the second nothing, the third "b", and start = 5 ends the loop. An
        // empty list makes one pass without a word.
        for (size_t start = 0; start <= list.size();)
        {
            size_t space = list.find(' ', start);
            if (space == std::string_view::npos)
                space = list.size();
            if (space > start)
            {
                const std::string_view word = list.substr(start, space - start);
                lk::String<char, 88> extraId;
                extraId.AssignCount(word.data(), word.size());
                // An extra font that cannot be found is left out; the font itself still loads.
                if (CFont* extra = FindFont(extraId))
                    static_cast<void>(font->AddExtraFont(extra)); // a font that leads back is refused and logged
            }
            start = space + 1;
        }
        // Registered after its extras are resolved, so other lookups do not meet a half-built
        // font.
        m_Fonts[id] = font;
        m_Failed.erase(id);
    }
    else if (result != kAlreadyPresent)
        m_Failed.insert(id);
    m_Loading.erase(id);
    ReleaseAssetDesc(desc);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

// Asset fonts and vector fonts share one set of names, so both maps are asked.
bool CFontsFactory::IsLoaded(const lk::String<char, 88>& id)
{
    return m_Fonts.count(id) != 0 || m_VectorFonts.count(id) != 0;
}

CXmlAssetDesc* CFontsFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                              const lk::String<char, 88>&)
{
    return new CFontAssetDescV3(id, profile);
}

// Concerns asset fonts; a vector font's name gives kInvalidAsset here and is handled by
// RemoveVectorFont. The failure mark goes first, because a font that failed to load has no entry
// in m_Fonts.
Result CFontsFactory::ReleaseResource(const lk::String<char, 88>& id)
{
    // Its package lets go of it: the next lookup may read it again.
    m_Failed.erase(id);
    const auto it = m_Fonts.find(id);
    if (it == m_Fonts.end())
        return kInvalidAsset;
    // Fonts that search the released one would keep a pointer to it.
    const CFont* released = it->second.get();
    // Must happen before the erase, while the pointer still names a living font.
    for (auto& entry : m_Fonts)
        entry.second->RemoveExtraFont(released);
    m_Fonts.erase(it);
    return kOk;
}

// All asset fonts go together, so their extra lists need no clearing one by one. Vector fonts stay
// registered.
void CFontsFactory::ReleaseAllResources()
{
    m_Fonts.clear();
    m_Failed.clear();
}

void CFontsFactory::Update()
{
    // For vector fonts this checks the cache and may rebuild it, so it belongs between texts, not
    // between a glyph lookup and its drawing.
    for (auto& entry : m_Fonts)
        entry.second->Update();
    for (auto& entry : m_VectorFonts)
        entry.second->Update();
}

// Reads the font file and its settings from two assets and registers the result under the id given
// in the settings, not under either asset id. Null on any failure.
std::shared_ptr<CFont> CFontsFactory::CreateVectorFont(const lk::String<char, 88>& ttfId,
                                                       const lk::String<char, 88>& settingsId)
{
    CFilesFactory* files = CFilesFactory::GetInstance();
    FileAsset ttf;
    if (!files || files->GetFile(ttfId, ttf) != kOk)
    {
        LK_LOG("res", 3, "Error loading ttf asset '%s' for vector font", ttfId.c_str());
        return nullptr;
    }
    // The font keeps its own copy: releasing the settings asset must not take the face's bytes along.
    std::vector<uint8_t> fontFile(ttf.data.data, ttf.data.data + ttf.data.size);
    FileAsset config;
    if (files->GetFile(settingsId, config) != kOk)
    {
        LK_LOG("res", 3, "Error loading config asset '%s' for vector font", settingsId.c_str());
        return nullptr;
    }
    lk::fonts::VectorFontSettings settings;
    lk::core::CSettings tree;
    // The settings are read just when the XML has parsed.
    const bool parsed = tree.LoadXmlBuffer(config.data.data, config.data.size) && settings.Load(tree);
    (void)CResourceManager::ReleaseResource(settingsId, files);
    // Tested after the release above, so that a config that does not parse is not left loaded.
    if (!parsed)
    {
        LK_LOG("res", 3, "Error loading config from asset '%s' for vector font", settingsId.c_str());
        return nullptr;
    }
    auto font = std::make_shared<lk::fonts::CVectorFont>();
    if (!font->Load(std::move(fontFile), settings))
    {
        LK_LOG("res", 3, "Error loading vector font from ttf asset '%s' ", ttfId.c_str());
        return nullptr;
    }
    // A settings id that is empty or already taken refuses the font, which is then freed together
    // with its cache.
    return AddVectorFont(font) ? font : nullptr;
}

// A second font of the same name is refused rather than replacing the first, to which other fonts
// may already hold pointers.
bool CFontsFactory::AddVectorFont(const std::shared_ptr<lk::fonts::CVectorFont>& font)
{
    if (!font || font->GetName().IsEmpty() || IsLoaded(font->GetName()))
        return false;
    m_VectorFonts[font->GetName()] = font;
    return true;
}

// An unknown name is ignored. Whoever else shares ownership of the font keeps it alive; the asset
// fonts do not, so their pointers are removed before the entry goes.
void CFontsFactory::RemoveVectorFont(const lk::String<char, 88>& name)
{
    const auto it = m_VectorFonts.find(name);
    if (it == m_VectorFonts.end())
        return;
    // A font may have found it as one of its extra fonts.
    for (auto& entry : m_Fonts)
        entry.second->RemoveExtraFont(it->second.get());
    m_VectorFonts.erase(it);
}

// Rebuilds the pages of each vector font and drops its cached glyphs, so glyph pointers obtained
// earlier must not be used afterwards.
void CFontsFactory::FlushVectorFontCaches()
{
    for (auto& entry : m_VectorFonts)
    {
        const std::shared_ptr<lk::fonts::CVectorFont> font = entry.second;
        font->FlushCaches();
    }
}

// Rewrites descriptor and data so that the packaged font has stored geometry and stands without
// its reference font. On success data, if given, holds a single file and the descriptor's file
// name is a bindump name.
Result CFontsFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t)
{
    auto* fontDesc = dynamic_cast<CFontAssetDescV3*>(desc);
    if (!fontDesc || !desc->GetType().Equals(lk::core::kAssetTypeFont3))
    {
        LK_LOG("res", 3, "Asset '%s' is not valid for fonts factory", desc ? desc->GetId().c_str() : "");
        return kInvalidAsset;
    }
    // Just a carrier for the geometry; it is not registered in m_Fonts.
    CFont scratch;
    scratch.SetName(desc->GetId());
    scratch.SetColor(fontDesc->GetColor());
    bool keepFile = false;
    if (HasFile(data))
    {
        scratch.SetTexture(FindFontTexture(*fontDesc));
        if (!scratch.GetTexture())
            return kNoSource;
        if (IsBindumpName(desc->GetFile0()))
        {
            // The block is read to check it and then dropped; the file's bytes are packaged
            // unchanged.
            if (!ReadStoredBlock(data->files[0]))
                return kNullArgument;
            keepFile = true;
        }
        else if (!ParseGeometryFile(scratch, data->files[0]))
            return kBadData;
    }
    else
    {
        const std::optional<lk::String<char, 88>>& referenceId = fontDesc->GetReferenceFontId();
        if (!referenceId || referenceId->IsEmpty())
        {
            LK_LOG("res", 3, "Font '%s' has incomplete declaration.", desc->GetId().c_str());
            return kInvalidAsset;
        }
        const CFont* reference = FindFont(*referenceId);
        if (!reference)
        {
            LK_LOG("res", 3, "Specified reference font '%s' does not exists", referenceId->c_str());
            return kNotRegistered;
        }
        if (const CGeometryBlock* block = reference->GetGeometryData())
            scratch.SetGeometryData(std::make_unique<CGeometryBlock>(*block));
        // What the reference supplied is written into the descriptor itself: texture id, file name
        // and extra fonts. A font "title" gets "title_geometry.xml", which becomes a bindump name
        // further down.
        fontDesc->DropReferenceFontId();
        if (reference->GetTexture())
            fontDesc->SetImageAssetId(lk::graphics::GetTextureAssetId(*reference->GetTexture()));
        lk::String<char, 88> file = desc->GetId();
        file.AppendText("_geometry.xml");
        desc->SetFile0(file);
        lk::String<char, 248> extras = fontDesc->GetExtraFonts();
        for (const CFont* extra : reference->GetExtraFonts())
        {
            // The space is the separator OnNewResource splits at. When the font has no extras of
            // its own, the list begins with a space, which the splitting skips.
            extras.AppendText(" ");
            extras.AppendCount(extra->GetName().c_str(), extra->GetName().Length());
        }
        fontDesc->SetExtraFonts(extras);
    }
    fontDesc->DropTextureSize();

    if (!keepFile)
    {
        std::vector<uint8_t> stored;
        // Null when no geometry was set; an empty block is written in that case.
        const std::unique_ptr<CGeometryBlock> block = scratch.DetachGeometryData();
        lk::fonts::WriteGeometryBlock(block ? *block : CGeometryBlock(), stored);
        lk::fs::FileData file;
        if (!lk::fs::AllocateFileData(file, static_cast<uint32_t>(stored.size())))
            return kFail;
        // The buffer was allocated just above and is not shared yet, so writing through the const
        // pointer is allowed here.
        std::memcpy(const_cast<uint8_t*>(file.data), stored.data(), stored.size());
        // Both old files are released before the new one takes the first place. A font made from a
        // reference may come without data, hence the test in the loop condition.
        for (uint32_t i = 0; i < 2 && data; ++i)
            (void)lk::fs::ReleaseFileData(&data->files[i]);
        if (data)
        {
            data->files[0] = file;
            data->count = 1;
        }
        else
            (void)lk::fs::ReleaseFileData(&file);
    }
    else
    {
        (void)lk::fs::ReleaseFileData(&data->files[1]);
        // data cannot be null on this path: keepFile is set after HasFile has accepted it. The
        // first file stays and the second is given up.
        data->count = 1;
    }
    // OnNewResource chooses between a stored block and geometry text by this name, so it has to
    // match what the data now holds.
    if (!IsBindumpName(desc->GetFile0()))
        desc->SetFile0(MakeBindumpName(desc->GetFile0()));
    fontDesc->GetImageAssetId().UpdateHash();
    fontDesc->GetExtraFonts().UpdateHash();
    return kOk;
}
} // namespace lk::res
