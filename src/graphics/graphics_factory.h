#pragma once
// Factory of pictures: still and animated images and atlases by asset id, the surfaces made at run time, and
// the account of video memory held by device textures, kept under its high mark by evicting the least recently
// used textures that can be rebuilt.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "graphics/texture.h"
#include "res/image_asset_desc.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CGraphicsFactory : public CResourceFactory,
                         public CFactorySingleton<CGraphicsFactory>,
                         public lk::graphics::ISurfaceFactory,
                         public IImageDescSource,
                         public lk::graphics::ITextureProvider
{
public:
    static constexpr uint32_t kDefaultLowMark = 0x6000000;
    static constexpr uint32_t kDefaultHighMark = 0x8000000;

    // A loaded picture: its surface (a reference held), its image description and, for an animated picture,
    // the same description as animation. A picture cut from another's surface keeps that picture alive, so
    // the surface's description outlives every user of the surface.
    struct Picture
    {
        Picture(lk::graphics::CSurface* surface, std::shared_ptr<CImageAssetDesc> desc,
                std::shared_ptr<Picture> source);
        ~Picture();
        Picture(const Picture&) = delete;
        Picture& operator=(const Picture&) = delete;

        lk::graphics::CSurface* m_Surface = nullptr;
        std::shared_ptr<CImageAssetDesc> m_Desc;
        // Null for a still picture.
        const CAnimImageAssetDescV3* m_Anim = nullptr;
        std::shared_ptr<Picture> m_Source;
    };

    CGraphicsFactory();
    ~CGraphicsFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& list,
                                             const lk::String<char, 88>& id) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& id) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& id) override;
    void ReleaseAllResources() override;
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;
    // Destroys the surfaces whose last reference went.
    void Update() override;

    // The picture of an asset id (its localised variant first), loading it when missing; null when neither
    // loads. The factory keeps ownership.
    Picture* FindTexture(const lk::String<char, 88>& id);
    std::shared_ptr<Picture> FindTextureShared(const lk::String<char, 88>& id);
    // The same lookup, one part of the picture.
    lk::graphics::CSurface* FindSurface(const lk::String<char, 88>& id);
    const CImageAssetDesc* FindImageDesc(const lk::String<char, 88>& id) override;
    const CAnimImageAssetDescV3* FindFrames(const lk::String<char, 88>& id);
    // The texture handle of a picture (CTexture::Find): made on first use, kept while the picture is loaded.
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override;

    // Run-time surfaces, owned by the factory; null when the device cannot hold the size.
    lk::graphics::CSurface* CreateSurface(uint16_t width, uint16_t height, bool renderTarget, uint32_t format);
    lk::graphics::CSurface* CreateSurfaceWithPixels(uint16_t width, uint16_t height, const uint32_t* pixels, uint32_t x,
                                                    uint32_t y, uint32_t w, uint32_t h);
    // The surface keeps a reference to the description, which must outlive it.
    lk::graphics::CSurface* CreateSurfaceFromDesc(const CImageAssetDesc* desc);
    static std::shared_ptr<CImageAssetDesc> NewImageDesc();
    static std::shared_ptr<CAnimImageAssetDescV3> NewAnimImageDesc();
    static std::shared_ptr<CImageAssetDesc> CreateImageDescForSurface(const lk::graphics::CSurface* surface, uint16_t x,
                                                                      uint16_t y, uint16_t w, uint16_t h);
    static bool IsSurfaceSizeSupported(uint32_t width, uint32_t height);

    uint32_t RestoreSurface(lk::graphics::CSurface& surface) override;
    bool KeepSourcePixels(lk::graphics::CSurface& surface) override;
    // 0, or 0x81000002 when the surface of some picture could not be rebuilt.
    [[nodiscard]] Result RestoreAllSurfaces();
    void ReleaseDeviceTextures();
    void ReleaseRenderTargets();

    void AddVideoMemory(uint32_t bytes) override;
    void SubVideoMemory(uint32_t bytes) override;
    void SetVideoMemoryLimits(uint32_t low, uint32_t high);
    uint32_t GetVideoMemoryUsed() const { return m_Used; }
    void QueueRelease(lk::graphics::CSurface& surface) override;
    lk::graphics::CSurface* FindSurfaceByTexture(const lk::plat::gpu::ITexture* texture) override;

    const lk::String<char, 88>& GetLanguage() const { return m_Language; }
    // Tests choose the language the lookups prefer.
    void SetLanguage(const lk::String<char, 88>& language) { m_Language = language; }
    const std::vector<lk::graphics::CSurface*>& GetRunTimeSurfaces() const { return m_RunTimeSurfaces; }

private:
    const Picture* LookUp(const lk::String<char, 88>& id) const;
    std::shared_ptr<Picture> LookUpShared(const lk::String<char, 88>& id) const;
    // Reads width, height and format from the file when the description lacks one of them.
    [[nodiscard]] Result ReadPictureFacts(CImageAssetDesc& desc, const lk::fs::FileData& file);
    [[nodiscard]] Result MakeSurfaceFromFile(CImageAssetDesc& desc, const lk::fs::FileData& file,
                                             lk::graphics::CSurface*& out);
    // Walks the recency list from its oldest end, releasing textures that can be rebuilt.
    void EvictSurfaces();
    // Destroys a surface after taking it out of the run-time list.
    void DestroySurface(lk::graphics::CSurface* surface);
    // A run-time surface: its device texture at once, dropped when the size is beyond the device.
    lk::graphics::CSurface* AdoptRunTimeSurface(lk::graphics::CSurface* surface);
    // The asset data of a picture again, from its collection or a loaded package.
    [[nodiscard]] Result FetchAssetData(const CImageAssetDesc& desc, std::unique_ptr<AssetData>& data);

    // Drops the handles of pictures that are no longer loaded.
    void DropStaleHandles();

    std::map<lk::String<char, 88>, std::shared_ptr<Picture>> m_Textures;
    struct Handle
    {
        std::weak_ptr<Picture> picture;
        // Declared before the handle, so the handle (which points to it) goes first.
        std::unique_ptr<lk::graphics::ImageDescription> desc;
        std::unique_ptr<lk::graphics::CTexture> texture;
    };
    std::map<lk::String<char, 88>, Handle> m_Handles;
    std::vector<lk::graphics::CSurface*> m_RunTimeSurfaces;
    std::vector<lk::graphics::CSurface*> m_ReleaseQueue;
    lk::String<char, 88> m_Language;
    uint32_t m_LowMark = kDefaultLowMark;
    uint32_t m_HighMark = kDefaultHighMark;
    uint32_t m_Used = 0;
    bool m_Evicting = false;
};
// What texture handles read of a picture's description, as a description of its own (owned: false, since the
// picture's description stays the factory's); an animated picture gives an animation description.
std::unique_ptr<lk::graphics::ImageDescription> MakeTextureDescription(const CImageAssetDesc& desc,
                                                                       const CAnimImageAssetDescV3* anim);
} // namespace lk::res
