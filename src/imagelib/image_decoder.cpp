/*
 * Picks a decoder for a picture and runs it on a file or a memory block. A known extension decides
 * first, and the leading bytes are examined only when it names no decoder. For files, that
 * examination already reads the bytes, so they travel with the decoder and are decoded without a
 * second read; otherwise the decoder reads the file itself. Whoever holds a filled FileData record
 * must give it back through ReleaseFileData. The size limits and the block reader shared by the
 * decoders are here too.
 */
#include "imagelib/image_decoder.h"

#include <algorithm>
#include <cstring>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "imagelib/decoders.h"

namespace lk::misc::imagelib
{
bool IsImageSizeAllowed(uint64_t width, uint64_t height, uint64_t frames)
{
    if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension)
        return false;
    // Dividing the limit avoids overflow from a huge frame count, and the dimension check above
    // keeps the product small. An 8192x8192 picture takes exactly 256 MiB, so one frame passes and
    // two do not.
    return frames != 0 && width * height * 4 <= kMaxImageBytes / frames;
}

void CImageData::Release()
{
    m_Width = 0;
    m_Height = 0;
    m_FrameCount = 0;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    PixelBlock().swap(m_Pixels);
    std::vector<int>().swap(m_Delays);
    m_SourcePath = lk::fs::CPath();
}

uint32_t CImageDecoder::ReadData(void* destination, uint32_t count)
{
    // The position test also keeps the subtraction below from wrapping around.
    if (m_Data == nullptr || count == 0 || m_Position >= m_DataSize)
        return 0;
    const uint32_t n = std::min(count, m_DataSize - m_Position);
    std::memcpy(destination, m_Data + m_Position, n);
    m_Position += n;
    return n;
}

namespace
{
// Runs op on the whole file, then gives the bytes back.
template <class Op> bool WithFile(const lk::fs::CPath& path, Op op)
{
    lk::fs::FileData data;
    // On a failed read op never runs, so the caller's outputs stay untouched.
    if (!lk::fs::GetFileAccess()->ReadFile(path, data))
        return false;
    const bool ok = op(data);
    // The bytes are gone after this, so op must not keep pointers into them for later use.
    lk::fs::ReleaseFileData(&data);
    return ok;
}
} // namespace

bool ExtensionIs(const std::u16string& extension, const char* name)
{
    size_t i = 0;
    for (; name[i] != 0; ++i)
    {
        if (i >= extension.size() || extension[i] > 127)
            return false;
        char16_t c = extension[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(name[i]))
            return false;
    }
    // The loop proves only that name is a prefix: "pngx" passes it for "png" and is refused here
    // because 3 is not 4.
    return i == extension.size();
}

namespace
{
bool StartsWith(const lk::fs::FileData& data, const uint8_t* signature, uint32_t length)
{
    // The size test comes first so that a block shorter than the signature is not read past its
    // end.
    return data.size >= length && std::memcmp(data.data, signature, length) == 0;
}
} // namespace

bool CImageDecoder::GetInfoFromFile(const lk::fs::CPath& path, uint32_t& width, uint32_t& height)
{
    return WithFile(path, [&](const lk::fs::FileData& data) { return GetInfo(data, width, height); });
}

bool CImageDecoder::DecodeFile(const lk::fs::CPath& path, CImageData& image)
{
    return WithFile(path, [&](const lk::fs::FileData& data) { return Decode(data, image); });
}

std::u16string GetFileExtension(const lk::fs::CPath& path)
{
    // The search covers the whole path, directories included: "a.b/c" gives "b/c", which names no
    // decoder. A file called just "png" gives "png" and counts as a PNG.
    const size_t dot = path.m_Text.rfind(u'.');
    return dot == std::u16string::npos ? path.m_Text : path.m_Text.substr(dot + 1);
}

namespace
{
// The decoder an extension names; null for any other extension.
ImageDecoderPtr DecoderForExtension(const std::u16string& ext)
{
    if (ExtensionIs(ext, "png"))
        return std::make_shared<CPngDecoder>();
    // The spelling "jpeg" is not listed, so such files are recognised by their first bytes.
    if (ExtensionIs(ext, "jpg"))
        return std::make_shared<CJpegDecoder>();
    if (ExtensionIs(ext, "gif"))
        return std::make_shared<CGifDecoder>();
    if (ExtensionIs(ext, "bmp"))
        return std::make_shared<CBmpDecoder>();
    if (ExtensionIs(ext, "j2k"))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kCodestream);
    if (ExtensionIs(ext, "jp2"))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kJp2File);
    if (ExtensionIs(ext, "jpt"))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kJptStream);
    if (ExtensionIs(ext, "j2c") || ExtensionIs(ext, "jpc"))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kCodestream);
    return nullptr;
}
} // namespace

ImageDecoderPtr CreateDecoderByName(const lk::fs::CPath& path, lk::fs::FileData* data)
{
    if (path.IsEmpty())
        return nullptr;
    // The contents are not compared with the extension: a PNG named x.jpg gets the JPEG decoder.
    // Here data stays as the caller passed it, which tells the caller that the file is still
    // unread.
    if (ImageDecoderPtr decoder = DecoderForExtension(GetFileExtension(path)))
        return decoder;

    if (data == nullptr)
    {
        LK_LOG("imagelib", 3, "Image type must be png, jpg, gif, bmp, j2k, jp2, jpt, j2c, jpc. File: '%s'",
               path.GetNarrow().c_str());
        return nullptr;
    }
    lk::fs::FileData read;
    if (!lk::fs::GetFileAccess()->ReadFile(path, read))
        return nullptr;
    ImageDecoderPtr decoder = CreateDecoderBySignature(read);
    // Ownership of the bytes passes to the caller together with the decoder; without a decoder
    // they are released here, and the caller has nothing to free.
    if (decoder)
        *data = read;
    else
        lk::fs::ReleaseFileData(&read);
    return decoder;
}

ImageDecoderPtr CreateDecoderBySignature(const lk::fs::FileData& data)
{
    if (data.data == nullptr || data.size == 0 || data.kind == lk::fs::kFileDataNone)
        return nullptr;
    static const uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kGif87[] = {'G', 'I', 'F', '8', '7', 'a'};
    static const uint8_t kGif89[] = {'G', 'I', 'F', '8', '9', 'a'};
    static const uint8_t kBmp[] = {'B', 'M'};
    static const uint8_t kJp2Box[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kJp2Magic[] = {0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    if (StartsWith(data, kPng, sizeof(kPng)))
        return std::make_shared<CPngDecoder>();
    if (StartsWith(data, kJpeg, sizeof(kJpeg)))
        return std::make_shared<CJpegDecoder>();
    if (StartsWith(data, kGif87, sizeof(kGif87)) || StartsWith(data, kGif89, sizeof(kGif89)))
        return std::make_shared<CGifDecoder>();
    if (StartsWith(data, kBmp, sizeof(kBmp)))
        return std::make_shared<CBmpDecoder>();
    // The second pattern equals the last four bytes of the first, so data that begins at that
    // point is accepted as well.
    if (StartsWith(data, kJp2Box, sizeof(kJp2Box)) || StartsWith(data, kJp2Magic, sizeof(kJp2Magic)))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kJp2File);
    if (StartsWith(data, kJ2k, sizeof(kJ2k)))
        return std::make_shared<CJpeg2kDecoder>(CJpeg2kDecoder::kCodestream);
    LK_LOG("imagelib", 3, "Image type does not satisfy any of known signatures.");
    return nullptr;
}

namespace
{
// The decoder by name, reading and sniffing the file for an unknown extension, then op(decoder, data): with the
// sniffed bytes, or an empty record when the decoder is to read the file itself.
template <class Op> bool WithDecoderForFile(const lk::fs::CPath& path, Op op)
{
    // Stays empty when the extension was enough, and op tells the two cases apart by its data
    // pointer.
    lk::fs::FileData sniffed;
    ImageDecoderPtr decoder = CreateDecoderByName(path, &sniffed);
    if (!decoder)
        return false;
    const bool ok = op(*decoder, sniffed);
    // Runs whether op succeeded or not, since this function owns the bytes that
    // CreateDecoderByName handed over.
    lk::fs::ReleaseFileData(&sniffed);
    return ok;
}

ImageDecoderPtr DecoderForMemory(const lk::fs::CPath& name, const lk::fs::FileData& data)
{
    // The name is only a hint and no file is opened: an empty name or an unknown extension falls
    // through to the signature check.
    ImageDecoderPtr decoder = name.IsEmpty() ? nullptr : DecoderForExtension(GetFileExtension(name));
    return decoder ? decoder : CreateDecoderBySignature(data);
}
} // namespace

bool DecodeFile(const lk::fs::CPath& path, CImageData& image)
{
    const bool ok = WithDecoderForFile(path, [&](CImageDecoder& decoder, const lk::fs::FileData& sniffed) {
        // Decoding the sniffed bytes avoids reading the file twice.
        return sniffed.data ? decoder.Decode(sniffed, image) : decoder.DecodeFile(path, image);
    });
    // Set only after decoding, because a decoder may release the image first, as the GIF one does,
    // and that clears the path.
    if (ok)
        image.m_SourcePath = path;
    return ok;
}

bool GetImageInfoFromFile(const lk::fs::CPath& path, uint32_t& width, uint32_t& height)
{
    // Follows the same choice as DecodeFile, so both use the same kind of decoder for an unchanged
    // file.
    return WithDecoderForFile(path, [&](CImageDecoder& decoder, const lk::fs::FileData& sniffed) {
        return sniffed.data ? decoder.GetInfo(sniffed, width, height) : decoder.GetInfoFromFile(path, width, height);
    });
}

bool DecodeMemory(const lk::fs::CPath& name, CImageData& image, const lk::fs::FileData& data)
{
    ImageDecoderPtr decoder = DecoderForMemory(name, data);
    if (!decoder || !decoder->Decode(data, image))
        return false;
    // Clears a path left from an earlier use of the same image object, even when name is not
    // empty.
    image.m_SourcePath = lk::fs::CPath();
    return true;
}

bool GetImageInfo(const lk::fs::CPath& name, const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    ImageDecoderPtr decoder = DecoderForMemory(name, data);
    // The block remains the caller's; nothing here releases it.
    return decoder && decoder->GetInfo(data, width, height);
}
} // namespace lk::misc::imagelib
