/*
 * Builds alpha masks for a list of images or for a single one. A list build tries the cache file
 * of each name first and encodes from pixels only when that gives nothing, then packs the masks
 * into one heap block that replaces the record's files. The single-image path encodes afresh and
 * writes the cache file that later list builds read. Both encode through EncodeImageMask, which
 * gets its pixels from the image source.
 */
#include "graphics/textures_alpha_mask.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/safe_file.h"
#include "graphics/alphamasks_factory.h"
#include "res/xml_alphamasks.h"

namespace lk::res
{
namespace
{
// The cached mask of an image, when its file exists and is sound.
bool ReadCachedMask(const lk::String<char, 88>& name, EncodedMask& mask)
{
    const lk::fs::CPath path = CAlphamasksFactory::GetBindumpPath(name);
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    lk::fs::FileData file;
    if (path.IsEmpty() || !files->Exists(path) || !files->MapFile(path, file))
    {
        // A mask not cached yet is made from its picture: a note, not an error.
        LK_LOG("res", 1, "Can not open file for read alphamask bindump for asset '%s'", name.c_str());
        return false;
    }
    // The mapping must end whether or not the data parsed, so the verdict is kept until after the
    // unmap.
    const bool read = ReadMaskCacheFile(file.data, file.size, name, mask);
    files->UnmapFile(file);
    if (!read)
        LK_LOG("res", 3, "Alphamask bindump '%s' is malformed; the image is encoded again", path.GetNarrow().c_str());
    return read;
}
} // namespace

CTexturesAlphaMask::CTexturesAlphaMask(IMaskImageSource* source) : m_Source(source ? source : &m_TextureSource) {}

Result CTexturesAlphaMask::EncodeImageMask(const lk::String<char, 88>& name, EncodedMask& mask)
{
    MaskImage image;
    bool loadedHere = false;
    const Result read = m_Source->ReadImagePixels(name, image, loadedHere);
    if (read == kBadData)
        LK_LOG("res", 3, "CTexturesAlphaMask::BuildInformationFile failed to load image %s", name.c_str());
    // Encoded before the release below, while the image is still loaded.
    if (read == kOk)
        mask = EncodeMask(image.name, {image.pixels.data(), image.width, image.height});
    // Only an image loaded for the encoding goes again: others may be in use by whoever loaded them.
    if (loadedHere)
        m_Source->ReleaseImage(name);
    if (read != kOk)
    {
        LK_LOG("res", 3, "Can not create alphamask bindump for asset '%s'", name.c_str());
        return kInvalidAsset;
    }
    return kOk;
}

Result CTexturesAlphaMask::BuildInformationFile(const CXmlAlphamasks& list, AssetData& data)
{
    Result result = kOk;
    std::vector<EncodedMask> masks;
    for (const lk::String<char, 88>& name : list.m_Names)
    {
        EncodedMask mask;
        // A successful encode assigns the whole mask, so nothing a malformed cache file left in it
        // survives.
        if (ReadCachedMask(name, mask) || EncodeImageMask(name, mask) == kOk)
            masks.push_back(std::move(mask));
        else
            result = kInvalidAsset;
    }
    const std::vector<uint8_t> bindump = WriteAlphamasksBindump(std::move(masks));
    lk::fs::FileData file;
    // Allocated before the old files are released, so a failure here leaves the record as it was.
    if (!lk::fs::AllocateFileData(file, static_cast<uint32_t>(bindump.size()), lk::fs::kFileDataHeap))
    {
        LK_LOG("res", 3, "Can not allocate %zu bytes for an alphamask bindump", bindump.size());
        return kFail;
    }
    std::memcpy(const_cast<uint8_t*>(file.data), bindump.data(), bindump.size());
    for (uint32_t i = 0; i < data.count && i < 2; ++i)
        (void)lk::fs::ReleaseFileData(&data.files[i]);
    data.files[0] = file;
    data.files[1] = lk::fs::FileData();
    data.count = 1;
    // One failed image does not stop the list: the record is filled with the remaining masks even
    // when this returns kInvalidAsset.
    return result;
}

Result CTexturesAlphaMask::WriteImageBindump(const lk::String<char, 88>& name)
{
    EncodedMask mask;
    if (EncodeImageMask(name, mask) != kOk)
        return kInvalidAsset;
    const lk::fs::CPath path = CAlphamasksFactory::GetBindumpPath(name);
    const std::vector<uint8_t> bytes = WriteMaskCacheFile(mask);
    lk::misc::CSafeFileWriter writer;
    // The chain stops at the first failure, so Commit is reached only after every byte was
    // written.
    if (path.IsEmpty() || !writer.Open(path.GetNarrow()) || !writer.Write(bytes.data(), bytes.size()) ||
        !writer.Commit())
    {
        LK_LOG("res", 3, "Can not open file for write alphamask bindump for asset '%s'", name.c_str());
        return kFail;
    }
    return kOk;
}
} // namespace lk::res
