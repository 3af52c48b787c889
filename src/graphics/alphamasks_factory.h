#pragma once
// Factory of the "Alphamasks" assets: the textures alpha bindumps of the loaded packages, asked whether a pixel
// of an image is opaque so that hit tests need not keep the image's pixels.
#include <map>

#include "graphics/graphics_factory.h"
#include "graphics/textures_alpha_mask.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CAlphamasksFactory : public CResourceFactory, public CFactorySingleton<CAlphamasksFactory>
{
public:
    // Created on first use.
    static CAlphamasksFactory* GetInstance();

    // Registers itself with the resource manager and its mask builder with the package writer.
    CAlphamasksFactory();
    ~CAlphamasksFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name) override;
    // Takes a bindump that checks out (magic, revision, every record and run inside the block).
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;
    // Turns a hand-written list of images into a bindump.
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;

    // 0 when no registered bindump covers the image, 1 transparent, 2 opaque. Bindumps are asked in ascending
    // order of their asset names; coordinates are not clipped to the image.
    int32_t TestPixelByName(const lk::String<char, 88>& name, int32_t x, int32_t y) const;
    // The same for a loaded picture, by the id of its image description; 0 for none.
    int32_t TestPixel(const CGraphicsFactory::Picture* texture, int32_t x, int32_t y) const;

    CTexturesAlphaMask& GetMaskBuilder() { return m_Builder; }

    // The image's cache file, "<collection folder>/<name>_<profile>.alphabindump"; empty when no collection holds
    // the image or the name would leave the folder.
    static lk::fs::CPath GetBindumpPath(const lk::String<char, 88>& name);

private:
    std::map<lk::String<char, 88>, lk::fs::FileData> m_Masks;
    CTexturesAlphaMask m_Builder;
};
} // namespace lk::res

namespace lk::graphics
{
// Whether the picture is opaque at the texel (x, y) of the frame, for hit tests: the picture's alpha mask answers
// when it covers it; else the pixel copy's alpha, a copy decoded from the picture's source and kept when it had
// none. The device texture is never read back: a picture without a source is not hit.
bool IsTexelOpaque(CTexture& texture, uint32_t x, uint32_t y, int32_t frame);
} // namespace lk::graphics
