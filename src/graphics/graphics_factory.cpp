/*
 * Keeps the loaded pictures by asset id, together with the surfaces they draw from, and serves
 * them to textures, description lookups and the package writer. A lookup prefers the asset in the
 * user's language and loads what is missing; OnNewResource files the new picture, which the lookup
 * then reads from the map. Cut-outs and animations over another image share that image's surface
 * and keep its picture alive. Unreferenced surfaces are queued and deleted by Update. Device
 * textures come and go independently of surfaces: they are dropped to save video memory and
 * refilled from kept pixels or the source file.
 */
#include "graphics/graphics_factory.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/system_info.h"
#include "graphics/d3d9_device.h"
#include "graphics/runtime_texture.h"
#include "imagelib/image_decoder.h"
#include "imagelib/pvr_container.h"
#include "res/collection.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
using lk::graphics::CSurface;
namespace imagelib = lk::misc::imagelib;

const lk::String<char, 88> kImage("Image");
const lk::String<char, 88> kAtlas("Atlas");
const lk::String<char, 88> kAnimatedImage3("AnimatedImage.3");

lk::fs::CPath FilePath(const CImageAssetDesc& desc)
{
    return lk::fs::CPath(lk::Utf8ToWide(desc.GetFile0().c_str()));
}

// "pvr", "pvrlzo" and "lzo" files are texture containers; everything else goes to the image decoders.
bool IsPvrLike(const lk::fs::CPath& path)
{
    const std::u16string ext = imagelib::GetFileExtension(path);
    return imagelib::ExtensionIs(ext, "pvr") || imagelib::ExtensionIs(ext, "pvrlzo") ||
           imagelib::ExtensionIs(ext, "lzo");
}

// Accepts null, so an exit path can pass on whatever data it holds without a test.
void FreeData(std::unique_ptr<AssetData> data)
{
    if (data)
        (void)CResourceManager::FreeAssetData(std::move(data), true);
}

// The deleter gives the description back through ReleaseAssetDesc instead of deleting it. Once
// wrapped, it goes back when the last holder lets go, so no later path may release it by hand.
std::shared_ptr<CImageAssetDesc> ShareDesc(CImageAssetDesc* desc)
{
    return std::shared_ptr<CImageAssetDesc>(desc, [](CImageAssetDesc* d) { ReleaseAssetDesc(d); });
}

// Empty both without a description and when the description names no file. A name that is not
// empty therefore also proves that the description exists, which RestoreSurface and
// KeepSourcePixels rely on before dereferencing it.
lk::String<char, 88> SurfaceFileName(const CSurface& surface)
{
    const CImageAssetDesc* desc = surface.GetImageDesc();
    return desc ? desc->GetFile0() : lk::String<char, 88>();
}

// Decodes the picture file of the surface's description and hands its pixels (in the surface's size; bytes and
// format as decoded) to write; false, logged, when the file does not decode to the surface or write refuses.
bool DecodeSurfaceFile(const CImageAssetDesc& desc, const lk::fs::FileData& file, const CSurface& surface,
                       const std::function<bool(const void*, uint32_t, uint32_t)>& write)
{
    const char* id = desc.GetId().c_str();
    const lk::fs::CPath path = FilePath(desc);
    if (IsPvrLike(path))
    {
        lk::graphics::PvrPixels pixels;
        if (lk::graphics::LoadPvrPixels(path, file.data, file.size, pixels) && pixels.m_Width == surface.GetWidth() &&
            pixels.m_Height == surface.GetHeight() && write(pixels.m_Pixels, pixels.m_Size, pixels.m_Format))
            return true;
        LK_LOG("res", 3, "Cannot load surface data with pvrimagecontainer: \"%s\"", id);
        return false;
    }
    // Decoded pictures are delivered as format 1 with four bytes for each pixel, so a surface of
    // another format is refused. A 64x64 picture hands 16384 bytes to write.
    imagelib::CImageData image;
    // A file whose picture is not the surface's size cannot fill it.
    if (imagelib::DecodeMemory(path, image, file) && image.m_Width == surface.GetWidth() &&
        image.m_Height == surface.GetHeight() && surface.GetFormat() == 1 &&
        write(image.m_Pixels.data(), static_cast<uint32_t>(image.m_Pixels.size() * 4), 1))
        return true;
    LK_LOG("res", 3, "Cannot load surface data with imagelib: \"%s\"", id);
    return false;
}
} // namespace

// Each picture takes its own reference on the surface, also when it shares the surface of an atlas
// or another image. Holding source as well keeps that picture alive after its own asset has been
// released.
CGraphicsFactory::Picture::Picture(CSurface* surface, std::shared_ptr<CImageAssetDesc> desc,
                                   std::shared_ptr<Picture> source)
    : m_Surface(surface), m_Desc(std::move(desc)), m_Source(std::move(source))
{
    if (m_Surface)
        m_Surface->AddRef();
    if (m_Desc)
    {
        m_Desc->Complete();
        // Points into the object m_Desc owns, so it is valid exactly as long as the description;
        // null for a still picture.
        m_Anim = dynamic_cast<const CAnimImageAssetDescV3*>(m_Desc.get());
    }
}

// Only gives up the reference. Deleting is left to Update, which checks the count again first.
CGraphicsFactory::Picture::~Picture()
{
    if (m_Surface)
        m_Surface->Release();
}

CGraphicsFactory::CGraphicsFactory()
    : CResourceFactory(
          std::vector<lk::String<char, 88>>{"Image", "AnimatedImage", "AnimatedImage.2", "AnimatedImage.3", "Atlas"}),
      m_Language(lk::core::GetUILanguage())
{
    // Surfaces, image descriptions and textures reach the factory through these static hooks. The
    // destructor clears a hook only while it still points at this object, so a factory installed
    // later keeps its place.
    CSurface::SetFactory(this);
    SetImageDescSource(this);
    lk::graphics::CTexture::SetProvider(this);
}

CGraphicsFactory::~CGraphicsFactory()
{
    // Handles let go of their surfaces first, so the pictures' release below destroys them.
    m_Handles.clear();
    if (lk::graphics::CTexture::GetProvider() == this)
        lk::graphics::CTexture::SetProvider(nullptr);
    m_Textures.clear();
    // Deletes the queued surfaces and takes run-time ones among them off their list, so the loop
    // below cannot delete the same surface twice.
    Update();
    // What is still listed is deleted whatever its reference count. The surface hook is cleared
    // only afterwards, so it is still set while these surfaces are torn down.
    for (CSurface* surface : m_RunTimeSurfaces)
        delete surface;
    m_RunTimeSurfaces.clear();
    if (CSurface::GetFactory() == this)
        CSurface::SetFactory(nullptr);
    if (GetImageDescSource() == this)
        SetImageDescSource(nullptr);
}

// ---- lookups

const CGraphicsFactory::Picture* CGraphicsFactory::LookUp(const lk::String<char, 88>& id) const
{
    return LookUpShared(id).get();
}

// Reads the map and never loads. The localised entry wins: with the language "de", "LOGO" is
// looked up as "LOGO_de" first and as "LOGO" only when that is not there.
std::shared_ptr<CGraphicsFactory::Picture> CGraphicsFactory::LookUpShared(const lk::String<char, 88>& id) const
{
    if (!m_Language.IsEmpty())
    {
        lk::String<char, 88> localised = id;
        localised.AppendText("_");
        localised.Append(m_Language);
        const auto it = m_Textures.find(localised);
        if (it != m_Textures.end())
            return it->second;
    }
    const auto it = m_Textures.find(id);
    return it != m_Textures.end() ? it->second : nullptr;
}

// Loads the asset on a miss, which can run OnNewResource before this returns. The shared result
// keeps the picture valid even if its asset is released meanwhile.
std::shared_ptr<CGraphicsFactory::Picture> CGraphicsFactory::FindTextureShared(const lk::String<char, 88>& id)
{
    if (id.IsEmpty())
        return nullptr;
    if (std::shared_ptr<Picture> found = LookUpShared(id))
        return found;
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager)
        return nullptr;
    bool loaded = false;
    if (!m_Language.IsEmpty())
    {
        lk::String<char, 88> localised = id;
        localised.AppendText("_");
        localised.Append(m_Language);
        // A localised id cut at the capacity would name another asset.
        if (localised.Length() == id.Length() + 1 + m_Language.Length())
            loaded = manager->LoadAsset(localised) == kOk;
    }
    // Reached with no language set, with a localised id that was cut, or when the localised asset
    // did not load: the plain asset is the fallback.
    if (!loaded)
        loaded = manager->LoadAsset(id) == kOk;
    // The map is asked again instead of relying on the load result, so the answer is null if the
    // load filed no picture under either id.
    return loaded ? LookUpShared(id) : nullptr;
}

// The raw pointer is borrowed: it ends with the picture. Code that may load or release other
// assets while using a picture should hold the shared form.
CGraphicsFactory::Picture* CGraphicsFactory::FindTexture(const lk::String<char, 88>& id)
{
    return FindTextureShared(id).get();
}

// Like the two lookups below it, this may load the asset as a side effect, and its result is
// borrowed from the picture.
CSurface* CGraphicsFactory::FindSurface(const lk::String<char, 88>& id)
{
    Picture* picture = FindTexture(id);
    return picture ? picture->m_Surface : nullptr;
}

const CImageAssetDesc* CGraphicsFactory::FindImageDesc(const lk::String<char, 88>& id)
{
    Picture* picture = FindTexture(id);
    return picture ? picture->m_Desc.get() : nullptr;
}

// Null for a still picture as well as for one that cannot be found.
const CAnimImageAssetDescV3* CGraphicsFactory::FindFrames(const lk::String<char, 88>& id)
{
    Picture* picture = FindTexture(id);
    return picture ? picture->m_Anim : nullptr;
}

// Compares the exact id with each description's own id, without the language fallback of
// LookUpShared. With only "LOGO_de" loaded, "LOGO" counts as not loaded, so OnNewResource can
// still file the plain asset beside it.
bool CGraphicsFactory::IsLoaded(const lk::String<char, 88>& id)
{
    for (const auto& [key, picture] : m_Textures)
    {
        if (picture->m_Desc && picture->m_Desc->GetId().Equals(id))
            return true;
    }
    return false;
}

// ---- loading

CXmlAssetDesc* CGraphicsFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                 const lk::String<char, 88>& type)
{
    if (type.Equals(kImage) || type.Equals(kAtlas))
        return new CImageAssetDesc(type, id, profile);
    // All three names produce the version 3 description with the version 3 type name, the only
    // animated type that OnNewResource and PrepareDataForPackaginge accept.
    if (type.Equals("AnimatedImage") || type.Equals("AnimatedImage.2") || type.Equals(kAnimatedImage3))
        return new CAnimImageAssetDescV3(kAnimatedImage3, id, profile);
    return nullptr;
}

bool CGraphicsFactory::IsSurfaceSizeSupported(uint32_t width, uint32_t height)
{
    lk::graphics::CD3D9Device& device = lk::graphics::CD3D9Device::Instance();
    // Without a device there are no limits to compare with, so every size passes.
    if (!device.Get())
        return true;
    return width <= device.GetMaxTextureWidth() && height <= device.GetMaxTextureHeight();
}

Result CGraphicsFactory::ReadPictureFacts(CImageAssetDesc& desc, const lk::fs::FileData& file)
{
    // A description that already carries size and format, as a packed one can, is not measured
    // again. A single zero among the three values causes all of them to be read from the file.
    if (desc.m_ImageSize.m_Width != 0 && desc.m_ImageSize.m_Height != 0 && desc.m_Format != 0)
        return kOk;
    const lk::fs::CPath path = FilePath(desc);
    const char* id = desc.GetId().c_str();
    // Files for the image decoders keep format 1; a container overwrites it with its own.
    uint32_t width = 0, height = 0, format = 1;
    if (IsPvrLike(path))
    {
        if (!lk::graphics::GetPvrInfo(path, width, height, format, file.data, file.size))
        {
            LK_LOG("res", 3, "Cannot get image info with pvrimagecontainer: \"%s\"", id);
            return kInvalidAsset;
        }
    }
    else if (!imagelib::GetImageInfo(path, file, width, height))
    {
        LK_LOG("res", 3, "Cannot get image info with imagelib: \"%s\"", id);
        return kInvalidAsset;
    }
    // The stored sizes are 16-bit: a larger picture would wrap to another size.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF)
    {
        LK_LOG("res", 3, "Invalid image: \"%s\"", id);
        return kInvalidAsset;
    }
    // The fields are signed, so the cast goes through uint16_t to keep the bits. A width of 40000
    // is stored as -25536, and readers must cast it back to uint16_t to get 40000 again.
    desc.m_ImageSize.m_Width = static_cast<int16_t>(static_cast<uint16_t>(width));
    desc.m_ImageSize.m_Height = static_cast<int16_t>(static_cast<uint16_t>(height));
    desc.m_Format = static_cast<uint16_t>(format);
    return kOk;
}

// Makes the surface from the file's size and format only; no pixels are decoded here. They are
// read later by RestoreSurface or KeepSourcePixels. On failure out is left untouched; on success
// the caller has to put the surface into a Picture, which takes the reference.
Result CGraphicsFactory::MakeSurfaceFromFile(CImageAssetDesc& desc, const lk::fs::FileData& file, CSurface*& out)
{
    const Result facts = ReadPictureFacts(desc, file);
    if (facts != kOk)
        return facts;
    const uint16_t width = static_cast<uint16_t>(desc.m_ImageSize.m_Width);
    const uint16_t height = static_cast<uint16_t>(desc.m_ImageSize.m_Height);
    // Such a surface could never get a device texture: refused now rather than drawn as nothing.
    if (!IsSurfaceSizeSupported(width, height))
    {
        LK_LOG("res", 3, "Image \"%s\" of %dx%d is larger than the device's maximum texture size", desc.GetId().c_str(),
               width, height);
        return kInvalidAsset;
    }
    // A container's pixels come in the format the device takes them in, which a packed description may not name.
    const uint32_t format =
        IsPvrLike(FilePath(desc)) ? lk::graphics::PvrDeliveredFormat(desc.m_Format) : uint32_t{desc.m_Format};
    out = new CSurface(width, height, desc.m_SurfaceFlags, format);
    out->SetImageDesc(&desc);
    return kOk;
}

// Takes over xmlDesc and data on every path, whether it succeeds or fails. Depending on the type
// and on whether a file came along, the picture gets a surface of its own or shares that of an
// atlas or a referenced image. Only a complete picture enters the map, so a failed load leaves the
// map without an entry for it.
Result CGraphicsFactory::OnNewResource(CXmlAssetDesc* xmlDesc, std::unique_ptr<AssetData> data)
{
    if (!xmlDesc)
    {
        FreeData(std::move(data));
        return kNullArgument;
    }
    const lk::String<char, 88> id = xmlDesc->GetId();
    // A second asset with the same id is dropped and the first one stays, because surfaces and
    // textures may already be in use through it.
    if (IsLoaded(id))
    {
        ReleaseAssetDesc(xmlDesc);
        FreeData(std::move(data));
        return kAlreadyPresent;
    }
    auto* imageDesc = dynamic_cast<CImageAssetDesc*>(xmlDesc);
    if (!imageDesc)
    {
        LK_LOG("res", 3, "CGraphicsFactory::OnNewResource called with invalid asset: %s", id.c_str());
        ReleaseAssetDesc(xmlDesc);
        FreeData(std::move(data));
        return kInvalidAsset;
    }
    // From here the shared pointer gives the description back, so the error paths below only set
    // result and fall through to the common end.
    std::shared_ptr<CImageAssetDesc> desc = ShareDesc(imageDesc);
    const uint32_t fileCount = data ? data->count : 0;
    const lk::fs::FileData* file = fileCount > 0 ? &data->files[0] : nullptr;
    const lk::String<char, 88>& type = desc->GetType();
    auto* anim = dynamic_cast<CAnimImageAssetDescV3*>(desc.get());

    Result result = kOk;
    std::shared_ptr<Picture> picture;
    CSurface* surface = nullptr;
    if (type.Equals(kImage) && !anim)
    {
        if (!file)
        {
            // An Image without a file is a cut-out of its atlas. Finding the atlas may load it,
            // which enters this method again before the cut-out is filed. An empty atlas id finds
            // nothing and ends as an invalid asset.
            std::shared_ptr<Picture> atlas = FindTextureShared(desc->GetAtlas());
            if (!atlas || !atlas->m_Surface)
                result = kInvalidAsset;
            else
            {
                // Rectangles are fractions of the texture: without its size they would divide by zero.
                if (desc->m_ImageSize.m_Width == 0 || desc->m_ImageSize.m_Height == 0)
                {
                    desc->m_ImageSize = atlas->m_Desc->m_ImageSize;
                    // A packed cut-out was completed by the package writer, which did not know the atlas's size
                    // (its rectangle divided by zero): it is completed again against that size.
                    desc->m_Complete = 0;
                    desc->Complete();
                }
                // The atlas is passed as the source too, so releasing the atlas asset does not
                // take the surface away from its cut-outs.
                picture = std::make_shared<Picture>(atlas->m_Surface, desc, atlas);
            }
        }
        else if ((result = MakeSurfaceFromFile(*desc, *file, surface)) == kOk)
        {
            picture = std::make_shared<Picture>(surface, desc, nullptr);
        }
    }
    else if (type.Equals(kAnimatedImage3) && anim)
    {
        // With m_Image set, the file holds animation data and the pixels come from the named
        // image. With it empty, the file is the picture itself.
        if (!anim->m_Image.IsEmpty())
        {
            // A description from a packed package carries its animation and no file.
            if (!anim->IsAnimComplete() && file && !anim->LoadAnimationData(file))
                result = kBadData;
            else if (!anim->IsAnimComplete() && !file)
            {
                LK_LOG("res", 3, "Can not load animation data for asset '%s'.", id.c_str());
                result = kBadData;
            }
            else
            {
                // Loads the referenced image if needed. The animation draws from that image's
                // surface and makes none of its own.
                std::shared_ptr<Picture> source = FindTextureShared(anim->m_Image);
                if (!source || !source->m_Surface)
                    result = kInvalidAsset;
                else
                    picture = std::make_shared<Picture>(source->m_Surface, desc, source);
            }
        }
        else if (!file)
        {
            LK_LOG("res", 3, "CGraphicsFactory::OnNewResource called with invalid asset: %s", id.c_str());
            result = kInvalidAsset;
        }
        else if ((result = MakeSurfaceFromFile(*desc, *file, surface)) == kOk)
        {
            picture = std::make_shared<Picture>(surface, desc, nullptr);
        }
    }
    else if (type.Equals(kAtlas) && !anim && fileCount == 1)
    {
        // The branch demands exactly one file, so file cannot be null here.
        if ((result = MakeSurfaceFromFile(*desc, *file, surface)) == kOk)
            picture = std::make_shared<Picture>(surface, desc, nullptr);
    }
    else
    {
        LK_LOG("res", 3, "CGraphicsFactory::OnNewResource called with invalid asset: %s", id.c_str());
        result = kInvalidAsset;
    }
    // The file pointer leads into data, so the data can go only after the picture is built. No
    // surface keeps these bytes; a later restore fetches them again.
    FreeData(std::move(data));
    if (result != kOk)
        return result;
    m_Textures[id] = std::move(picture);
    return kOk;
}

// Appends to list without clearing it and loads the asset when it is missing, since the
// dependencies are known only from its description. It names direct dependencies only: the atlas
// of a cut-out and the image an animation refers to.
Result CGraphicsFactory::CollectDependencies(std::vector<lk::String<char, 88>>& list, const lk::String<char, 88>& id)
{
    if (id.IsEmpty())
        return kNotAvailable;
    Picture* picture = FindTexture(id);
    if (!picture || !picture->m_Desc)
        return kInvalidAsset;
    if (!picture->m_Desc->GetAtlas().IsEmpty())
        list.push_back(picture->m_Desc->GetAtlas());
    if (picture->m_Anim && picture->m_Desc->GetType().Equals(kAnimatedImage3) && !picture->m_Anim->m_Image.IsEmpty())
        list.push_back(picture->m_Anim->m_Image);
    return kOk;
}

// Matches the exact id, so releasing "LOGO" leaves "LOGO_de" in place. The picture itself survives
// while a cut-out or animation still has it as its source.
Result CGraphicsFactory::ReleaseResource(const lk::String<char, 88>& id)
{
    for (auto it = m_Textures.begin(); it != m_Textures.end(); ++it)
    {
        if (it->second->m_Desc && it->second->m_Desc->GetId().Equals(id))
        {
            m_Textures.erase(it);
            DropStaleHandles();
            return kOk;
        }
    }
    return kInvalidAsset;
}

// Run-time surfaces are not part of the map and stay.
void CGraphicsFactory::ReleaseAllResources()
{
    m_Textures.clear();
    DropStaleHandles();
}

// Handles refer to their pictures weakly, so one expires when neither the map nor another picture
// holds its picture. Erasing it deletes the CTexture that GetTexture returned, and that pointer
// must not be used afterwards.
void CGraphicsFactory::DropStaleHandles()
{
    for (auto it = m_Handles.begin(); it != m_Handles.end();)
        it = it->second.picture.expired() ? m_Handles.erase(it) : std::next(it);
}

lk::graphics::CTexture* CGraphicsFactory::GetTexture(const lk::String<char, 88>& id)
{
    if (id.IsEmpty())
        return nullptr;
    std::shared_ptr<Picture> picture = FindTextureShared(id);
    if (!picture || !picture->m_Desc)
        return nullptr;
    // Handles are kept under the requested id, not the localised one. The cached texture is reused
    // only while the id still leads to the same picture; after a release and reload the pictures
    // differ and the texture is built again.
    Handle& handle = m_Handles[id];
    if (handle.texture && handle.picture.lock() == picture)
        return handle.texture.get();
    // The texture goes first because it was given a pointer to the description that is replaced
    // below.
    handle.texture.reset();
    handle.picture = picture;
    handle.desc = MakeTextureDescription(*picture->m_Desc, picture->m_Anim);
    // The downcast is valid because MakeTextureDescription creates an AnimationDescription exactly
    // when it is given animation data.
    auto* anim = picture->m_Anim ? static_cast<lk::graphics::AnimationDescription*>(handle.desc.get()) : nullptr;
    handle.texture = std::make_unique<lk::graphics::CTexture>(picture->m_Surface, handle.desc.get(), anim);
    return handle.texture.get();
}

// Copies everything into a new description instead of pointing into desc, so the result does not
// depend on the lifetime of desc or anim. The 16-bit sizes are cast back to unsigned here, undoing
// the signed storage.
std::unique_ptr<lk::graphics::ImageDescription> MakeTextureDescription(const CImageAssetDesc& desc,
                                                                       const CAnimImageAssetDescV3* anim)
{
    std::unique_ptr<lk::graphics::ImageDescription> out;
    if (anim)
    {
        auto frames = std::make_unique<lk::graphics::AnimationDescription>();
        // The count comes from the asset's data while the array has a fixed size; the limit keeps
        // the loop inside it. The sequence items below are limited in the same way.
        const uint32_t parts = std::min<uint32_t>(anim->m_Parts.m_PartCount, CXmlAnimPartsV2::kMaxParts);
        for (uint32_t i = 0; i < parts; ++i)
        {
            const CXmlAnimPart& part = anim->m_Parts.m_Parts[i];
            frames->m_Frames.push_back({part.m_X, part.m_Y, part.m_Width, part.m_Height, part.m_DrawX, part.m_DrawY});
            const float* r = anim->m_Parts.m_FrameRects[i];
            frames->m_FrameRects.push_back({r[0], r[1], r[2], r[3]});
        }
        frames->m_FramesWidth = static_cast<uint16_t>(anim->m_Parts.m_FrameSize.m_Width);
        frames->m_FramesHeight = static_cast<uint16_t>(anim->m_Parts.m_FrameSize.m_Height);
        frames->m_InitialFrameWidth = static_cast<uint16_t>(anim->m_Parts.m_InitialFrameSize.m_Width);
        frames->m_InitialFrameHeight = static_cast<uint16_t>(anim->m_Parts.m_InitialFrameSize.m_Height);
        frames->m_HasFrameSizes = anim->HasFrameSizes();
        const uint32_t items = std::min<uint32_t>(anim->m_Sequence.m_ItemCount, CXmlAnimSequence::kMaxItems);
        for (uint32_t i = 0; i < items; ++i)
            frames->m_Sequence.push_back({anim->m_Sequence.m_Items[i].m_Number, anim->m_Sequence.m_Items[i].m_Delay});
        frames->m_Type = anim->m_Sequence.m_Type;
        // A total time of 0 becomes 1, so the description never carries an animation of no length.
        frames->m_TotalTime = anim->m_Sequence.m_TotalTime ? anim->m_Sequence.m_TotalTime : 1;
        out = std::move(frames);
    }
    else
        out = std::make_unique<lk::graphics::ImageDescription>();
    out->m_Id = desc.GetId();
    out->m_ImageWidth = static_cast<uint16_t>(desc.m_ImageSize.m_Width);
    out->m_ImageHeight = static_cast<uint16_t>(desc.m_ImageSize.m_Height);
    out->m_LogicalWidth = static_cast<uint16_t>(desc.m_LogicalSize.m_Width);
    out->m_LogicalHeight = static_cast<uint16_t>(desc.m_LogicalSize.m_Height);
    out->m_LogicalX = static_cast<uint16_t>(desc.m_LogicalPos.m_X);
    out->m_LogicalY = static_cast<uint16_t>(desc.m_LogicalPos.m_Y);
    out->m_InitialWidth = static_cast<uint16_t>(desc.m_InitialSize.m_Width);
    out->m_InitialHeight = static_cast<uint16_t>(desc.m_InitialSize.m_Height);
    for (int i = 0; i < 4; ++i)
        out->m_Region[i] = desc.m_TextureRect[i];
    out->m_InternalFormat = desc.m_Format;
    out->m_Owned = false;
    // The picture's description is complete: its region and frames are taken as they are.
    out->m_Complete = true;
    return out;
}

// Completes the description so that a packed asset needs no measuring when it is loaded. A picture
// with its own file gets size and format from it; an animation over another image takes its
// animation data into the description and gives up the file. The flags are not used.
Result CGraphicsFactory::PrepareDataForPackaginge(CXmlAssetDesc* xmlDesc, AssetData* data, uint32_t)
{
    auto* desc = dynamic_cast<CImageAssetDesc*>(xmlDesc);
    auto* anim = dynamic_cast<CAnimImageAssetDescV3*>(xmlDesc);
    const bool withReference = anim && !anim->m_Image.IsEmpty();
    // Without a description the reference still needs something to bind to. The choice has no
    // effect on the result, because served is false whenever desc is null.
    const lk::String<char, 88>& type = xmlDesc ? xmlDesc->GetType() : kImage;
    const bool served =
        desc && ((!anim && (type.Equals(kImage) || type.Equals(kAtlas))) || (anim && type.Equals(kAnimatedImage3)));
    if (!served)
    {
        LK_LOG("res", 3, "CGraphicsFactory::PrepareDataForPackaginge called with invalid asset: %s",
               xmlDesc ? xmlDesc->GetId().c_str() : "");
        return kInvalidAsset;
    }
    if (!withReference)
    {
        // A cut-out has no file and passes through unmeasured; OnNewResource gives it the atlas's
        // size when that is still zero.
        if (data && data->count == 1)
        {
            const Result facts = ReadPictureFacts(*desc, data->files[0]);
            if (facts != kOk)
                return facts;
        }
    }
    else
    {
        // An animation that is already complete needs no file; otherwise the first file has to
        // supply it before the buffers are released below.
        if (!anim->IsAnimComplete() && (!data || data->count == 0 || !anim->LoadAnimationData(&data->files[0])))
            return kBadData;
        if (data)
        {
            // The animation now lives in the description, so the files are freed and the count is
            // set to 0. This matches OnNewResource, which accepts a complete animation without a
            // file.
            for (uint32_t i = 0; i < data->count && i < 2; ++i)
                lk::fs::ReleaseFileData(&data->files[i]);
            data->count = 0;
        }
    }
    desc->Complete();
    return kOk;
}

// ---- surfaces

void CGraphicsFactory::Update()
{
    // The queue is swapped out first: a surface queued while others are being deleted goes into
    // the new queue and waits for the next Update, and the loop is not disturbed.
    std::vector<CSurface*> queue;
    queue.swap(m_ReleaseQueue);
    for (CSurface* surface : queue)
    {
        // Taken up again since it was queued.
        if (surface->GetRefCount() != 0)
            continue;
        DestroySurface(surface);
    }
}

// Takes the surface off the run-time list before deleting it, as the restore and release loops
// would otherwise follow a dangling pointer. Surfaces of pictures are not on that list and are
// simply deleted.
void CGraphicsFactory::DestroySurface(CSurface* surface)
{
    const auto it = std::find(m_RunTimeSurfaces.begin(), m_RunTimeSurfaces.end(), surface);
    if (it != m_RunTimeSurfaces.end())
        m_RunTimeSurfaces.erase(it);
    delete surface;
}

// A surface taken up and released again before the next Update can arrive here twice. A second
// entry would make Update read a surface it has already deleted.
void CGraphicsFactory::QueueRelease(CSurface& surface)
{
    if (std::find(m_ReleaseQueue.begin(), m_ReleaseQueue.end(), &surface) == m_ReleaseQueue.end())
        m_ReleaseQueue.push_back(&surface);
}

// Takes ownership at once: when the device texture cannot be made, the surface is deleted and null
// returned, so callers can pass a new surface straight in. Listing it lets the restore, release
// and search loops reach it, as it is in no picture.
CSurface* CGraphicsFactory::AdoptRunTimeSurface(CSurface* surface)
{
    if (surface->CreateDeviceTexture() != kOk)
    {
        delete surface;
        return nullptr;
    }
    m_RunTimeSurfaces.push_back(surface);
    return surface;
}

CSurface* CGraphicsFactory::CreateSurface(uint16_t width, uint16_t height, bool renderTarget, uint32_t format)
{
    return AdoptRunTimeSurface(new CSurface(width, height, renderTarget ? CSurface::kFlagRenderTarget : 0, format));
}

// Takes size, flags and format from the description, so these must already be filled in. The
// pixels are not read here.
CSurface* CGraphicsFactory::CreateSurfaceFromDesc(const CImageAssetDesc* desc)
{
    if (!desc)
        return nullptr;
    auto* surface =
        new CSurface(static_cast<uint16_t>(desc->m_ImageSize.m_Width),
                     static_cast<uint16_t>(desc->m_ImageSize.m_Height), desc->m_SurfaceFlags, desc->m_Format);
    surface->SetImageDesc(desc);
    return AdoptRunTimeSurface(surface);
}

CSurface* CGraphicsFactory::CreateSurfaceWithPixels(uint16_t width, uint16_t height, const uint32_t* pixels, uint32_t x,
                                                    uint32_t y, uint32_t w, uint32_t h)
{
    // The limits are written as subtractions because x + w could wrap. With width 256, x 200 and w
    // 4294967295 the sum would be 199 and pass, while w > 256 - 200 refuses it. Testing x and y
    // first keeps the subtractions from going below zero.
    if (!pixels || x > width || y > height || w > width - x || h > height - y)
        return nullptr;
    CSurface* surface = CreateSurface(width, height, false, 1);
    if (!surface)
        return nullptr;
    if (x == 0 && y == 0 && w == width && h == height)
    {
        static_cast<void>(surface->UpdatePixels(pixels)); // same size and format as the surface: cannot be refused
        return surface;
    }
    // Around the rectangle the surface is transparent black.
    std::vector<uint32_t> whole(static_cast<size_t>(width) * height, 0u);
    lk::misc::imagelib::BlitPixels(whole.data(), width, x, y, pixels, w, h);
    static_cast<void>(surface->UpdatePixels(whole.data())); // same size and format as the surface
    return surface;
}

// The id and profile are empty and the description is not filed, so it lives only as long as its
// holders. The animated variant below works the same way.
std::shared_ptr<CImageAssetDesc> CGraphicsFactory::NewImageDesc()
{
    return std::make_shared<CImageAssetDesc>(kImage, lk::String<char, 88>(), lk::String<char, 88>());
}

std::shared_ptr<CAnimImageAssetDescV3> CGraphicsFactory::NewAnimImageDesc()
{
    return std::make_shared<CAnimImageAssetDescV3>(kAnimatedImage3, lk::String<char, 88>(), lk::String<char, 88>());
}

// Describes a rectangle of a surface: for 32x32 at (64, 0) on a 256x128 surface, the logical size
// and position take the rectangle and the image size takes 256x128. Complete is not called here;
// the Picture constructor does that.
std::shared_ptr<CImageAssetDesc> CGraphicsFactory::CreateImageDescForSurface(const CSurface* surface, uint16_t x,
                                                                             uint16_t y, uint16_t w, uint16_t h)
{
    if (!surface)
        return nullptr;
    std::shared_ptr<CImageAssetDesc> desc = NewImageDesc();
    desc->m_LogicalSize.m_Width = static_cast<int16_t>(w);
    desc->m_LogicalSize.m_Height = static_cast<int16_t>(h);
    desc->m_LogicalPos.m_X = static_cast<int16_t>(x);
    desc->m_LogicalPos.m_Y = static_cast<int16_t>(y);
    desc->m_ImageSize.m_Width = static_cast<int16_t>(surface->GetWidth());
    desc->m_ImageSize.m_Height = static_cast<int16_t>(surface->GetHeight());
    desc->m_Format = static_cast<uint16_t>(surface->GetFormat());
    return desc;
}

// Reads the asset's files again without creating a picture, so a surface can be refilled while its
// asset stays loaded. The caller frees data, also after a failure.
Result CGraphicsFactory::FetchAssetData(const CImageAssetDesc& desc, std::unique_ptr<AssetData>& data)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager)
        return kNotAvailable;
    const lk::String<char, 88>& id = desc.GetId();
    if (manager->IsLiveMode())
    {
        // The collection loads only the files a complete description names: a copy keeps the picture's own.
        for (const std::shared_ptr<CCollection>& collection : manager->GetCollections())
        {
            lk::String<char, 88> type, profile;
            // The first collection that knows the id decides: its result is returned even when its
            // load fails, and later collections are not asked.
            if (collection->GetAssetInfo(id, type, profile) != kOk)
                continue;
            CImageAssetDesc copy(desc);
            return collection->LoadAsset(id, data, &copy);
        }
        return kInvalidAsset;
    }
    // Here a failure moves on to the next package, and the first loaded one that delivers the data
    // wins.
    for (const std::shared_ptr<CPackage>& package : manager->GetPackages())
    {
        if (package->IsLoaded() && package->GetAssetData(id, data) == kOk)
            return kOk;
    }
    return kInvalidAsset;
}

// Makes a device texture and fills it from the first source that applies: the surface's kept
// pixels, its source path when the description names no file, or the asset's file. Kept pixels
// come first, as they spare reading and decoding.
uint32_t CGraphicsFactory::RestoreSurface(CSurface& surface)
{
    if (surface.GetFlags() & CSurface::kFlagKeepPixels)
    {
        const uint32_t made = surface.CreateDeviceTexture();
        if (made != kOk)
            return made;
        return surface.Upload() ? kOk : kFail;
    }
    const CImageAssetDesc* desc = surface.GetImageDesc();
    if (SurfaceFileName(surface).IsEmpty())
    {
        const uint32_t made = surface.CreateDeviceTexture();
        if (made != kOk)
            return made;
        // Nothing is recorded to refill this surface from, as with a render target, so an unfilled
        // texture counts as success and whoever draws into it supplies the content.
        if (!desc || surface.GetSourcePath().empty())
            return kOk;
        return lk::misc::imagelib::ReloadSurface(&surface, false) ? kOk : kFail;
    }
    // The data is fetched before the device texture is made. A failed read thus leaves the surface
    // without a texture, and RestoreAllSurfaces will try it again instead of passing over a blank
    // one.
    std::unique_ptr<AssetData> data;
    if (FetchAssetData(*desc, data) != kOk || !data || data->count == 0)
    {
        LK_LOG("res", 3, "Cannot restore surface data: \"%s\"", desc->GetId().c_str());
        FreeData(std::move(data));
        return kBadData;
    }
    const uint32_t made = surface.CreateDeviceTexture();
    if (made != kOk)
    {
        FreeData(std::move(data));
        return made;
    }
    const bool written =
        DecodeSurfaceFile(*desc, data->files[0], surface, [&](const void* pixels, uint32_t size, uint32_t format) {
            return surface.WritePixels(pixels, size, surface.GetWidth(), surface.GetHeight(), format);
        });
    FreeData(std::move(data));
    return written ? kOk : kInvalidAsset;
}

// Uses the same source path and asset file as RestoreSurface, but fills the surface's own memory
// copy instead of a device texture.
bool CGraphicsFactory::KeepSourcePixels(CSurface& surface)
{
    const CImageAssetDesc* desc = surface.GetImageDesc();
    if (SurfaceFileName(surface).IsEmpty())
        return desc && !surface.GetSourcePath().empty() && lk::misc::imagelib::ReloadSurface(&surface, true);
    std::unique_ptr<AssetData> data;
    if (FetchAssetData(*desc, data) != kOk || !data || data->count == 0)
    {
        LK_LOG("res", 3, "Cannot restore surface data: \"%s\"", desc->GetId().c_str());
        FreeData(std::move(data));
        return false;
    }
    // The copy is the surface's own from now on: a device texture made later is filled from it.
    const bool kept =
        DecodeSurfaceFile(*desc, data->files[0], surface, [&](const void* pixels, uint32_t size, uint32_t format) {
            // The format must match exactly, as nothing is converted here. The data may be longer
            // than needed, in which case only the surface's own size is taken; shorter data is
            // refused because the copy would read past its end.
            const uint32_t needed = surface.GetDataSize();
            if (format != surface.GetFormat() || size < needed)
                return false;
            surface.SetKeepPixels(true, pixels, needed);
            // The result depends on the copy really being there afterwards, not merely on the call
            // having been made.
            return surface.GetPixels() != nullptr;
        });
    FreeData(std::move(data));
    return kept;
}

// Pictures that share a surface meet it repeatedly, but once it has a device texture the others
// skip it. Only failures of pictures count towards the result; those of run-time surfaces are
// ignored.
Result CGraphicsFactory::RestoreAllSurfaces()
{
    bool failed = false;
    for (const auto& [id, picture] : m_Textures)
    {
        if (picture->m_Surface && !picture->m_Surface->HasDeviceTexture() && RestoreSurface(*picture->m_Surface) != kOk)
            failed = true;
    }
    for (CSurface* surface : m_RunTimeSurfaces)
    {
        if (!surface->HasDeviceTexture())
            (void)RestoreSurface(*surface);
    }
    return failed ? kSurfacesNotRestored : kOk;
}

// Drops the textures while the surfaces and pictures stay, so RestoreAllSurfaces can fill them
// again. A shared surface is visited once for every picture that uses it, so ReleaseDeviceTexture
// has to bear repeated calls.
void CGraphicsFactory::ReleaseDeviceTextures()
{
    for (const auto& [id, picture] : m_Textures)
    {
        if (picture->m_Surface)
            picture->m_Surface->ReleaseDeviceTexture();
    }
    for (CSurface* surface : m_RunTimeSurfaces)
        surface->ReleaseDeviceTexture();
}

// Direct3D 9 keeps render targets in its default memory pool and refuses to reset the device while
// they exist, so they can be released here without giving up the other textures.
void CGraphicsFactory::ReleaseRenderTargets()
{
    for (const auto& [id, picture] : m_Textures)
    {
        if (picture->m_Surface && (picture->m_Surface->GetFlags() & CSurface::kFlagRenderTarget))
            picture->m_Surface->ReleaseDeviceTexture();
    }
    for (CSurface* surface : m_RunTimeSurfaces)
    {
        if (surface->GetFlags() & CSurface::kFlagRenderTarget)
            surface->ReleaseDeviceTexture();
    }
}

// ---- video memory

void CGraphicsFactory::AddVideoMemory(uint32_t bytes)
{
    // Eviction starts at the high mark and stops at the low one. With marks of 200 and 256,
    // reaching 256 frees surfaces down to 200 or less, so the next few allocations do not each
    // start another pass.
    m_Used += bytes;
    if (m_Used >= m_HighMark)
        EvictSurfaces();
}

void CGraphicsFactory::SubVideoMemory(uint32_t bytes)
{
    // Stops at 0, since an unsigned count that wrapped would look like full memory and start an
    // eviction.
    m_Used = bytes > m_Used ? 0 : m_Used - bytes;
}

// Takes effect at the next AddVideoMemory; nothing is evicted here. The low mark has to lie below
// the high one, or a pass ends before it frees anything.
void CGraphicsFactory::SetVideoMemoryLimits(uint32_t low, uint32_t high)
{
    m_LowMark = low;
    m_HighMark = high;
}

void CGraphicsFactory::EvictSurfaces()
{
    // A call made from within a running pass returns at once, so the walk over the surfaces is
    // never started inside itself.
    if (m_Evicting)
        return;
    m_Evicting = true;
    // Unreferenced surfaces go first: that may free enough memory by itself, and they are gone
    // before the walk begins.
    Update();
    CSurface* surface = CSurface::GetOldest();
    while (surface && m_Used > m_LowMark)
    {
        // The neighbour is read before the release, which may change the surface's place in the
        // chain.
        CSurface* next = surface->GetNewer();
        uint8_t flags = surface->GetFlags();
        if ((flags & CSurface::kFlagEvictionMark) == 0)
        {
            // Only surfaces that RestoreSurface can fill again may lose their texture: those with
            // an asset file, kept pixels or a source path. The content of others, such as a plain
            // render target, would be lost. The mark stores a positive answer, so later passes
            // skip the test.
            const bool rebuildable = !SurfaceFileName(*surface).IsEmpty() || (flags & CSurface::kFlagKeepPixels) != 0 ||
                                     !surface->GetSourcePath().empty();
            flags = rebuildable ? static_cast<uint8_t>(flags | CSurface::kFlagEvictionMark)
                                : static_cast<uint8_t>(flags & ~CSurface::kFlagEvictionMark);
            surface->SetFlags(flags);
        }
        if (flags & CSurface::kFlagEvictionMark)
            surface->ReleaseDeviceTexture();
        surface = next;
    }
    m_Evicting = false;
}

// Null is refused first because a surface without a device texture could otherwise match it. The
// search covers pictures and run-time surfaces and only peeks at their textures.
CSurface* CGraphicsFactory::FindSurfaceByTexture(const lk::plat::gpu::ITexture* texture)
{
    if (!texture)
        return nullptr;
    for (const auto& [id, picture] : m_Textures)
    {
        if (picture->m_Surface && picture->m_Surface->PeekDeviceTexture() == texture)
            return picture->m_Surface;
    }
    for (CSurface* surface : m_RunTimeSurfaces)
    {
        if (surface->PeekDeviceTexture() == texture)
            return surface;
    }
    return nullptr;
}
} // namespace lk::res
