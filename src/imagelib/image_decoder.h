#pragma once
// Image decoders over a memory block and the choice of decoder by file name or by the data's first bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "imagelib/image_data.h"

namespace lk::misc::imagelib
{
class CImageDecoder
{
public:
    CImageDecoder() = default;
    virtual ~CImageDecoder() = default;
    CImageDecoder(const CImageDecoder&) = delete;
    CImageDecoder& operator=(const CImageDecoder&) = delete;

    [[nodiscard]] virtual bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) = 0;
    [[nodiscard]] virtual bool Decode(const lk::fs::FileData& data, CImageData& image) = 0;

    // Copies min(count, bytes left) bytes of the block to destination and advances; 0 at the end.
    uint32_t ReadData(void* destination, uint32_t count);

    // The whole file read through the file sources, then GetInfo / Decode of it; false when it cannot be read.
    [[nodiscard]] bool GetInfoFromFile(const lk::fs::CPath& path, uint32_t& width, uint32_t& height);
    [[nodiscard]] bool DecodeFile(const lk::fs::CPath& path, CImageData& image);

protected:
    void SetData(const lk::fs::FileData& data)
    {
        m_Data = data.data;
        m_DataSize = data.size;
        m_Position = 0;
    }

    const uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_Position = 0;
};

using ImageDecoderPtr = std::shared_ptr<CImageDecoder>;

// The text after the last '.' of the path; the whole path when there is no '.'.
std::u16string GetFileExtension(const lk::fs::CPath& path);
// Whether the extension equals name (given in lower case), ASCII case ignored; a character above 127 never matches.
[[nodiscard]] bool ExtensionIs(const std::u16string& extension, const char* name);

// A decoder for the path's extension. For an unknown extension: with data, the file is read and sniffed (the
// bytes are handed over in data when a decoder is found); without, the refusal is logged.
ImageDecoderPtr CreateDecoderByName(const lk::fs::CPath& path, lk::fs::FileData* data);
ImageDecoderPtr CreateDecoderBySignature(const lk::fs::FileData& data);

// Decodes a file; on success the image's source path is path.
[[nodiscard]] bool DecodeFile(const lk::fs::CPath& path, CImageData& image);
// Decodes a block held in memory, the decoder chosen by the name's extension, else by the data.
[[nodiscard]] bool DecodeMemory(const lk::fs::CPath& name, CImageData& image, const lk::fs::FileData& data);
[[nodiscard]] bool GetImageInfoFromFile(const lk::fs::CPath& path, uint32_t& width, uint32_t& height);
[[nodiscard]] bool GetImageInfo(const lk::fs::CPath& name, const lk::fs::FileData& data, uint32_t& width,
                                uint32_t& height);
} // namespace lk::misc::imagelib
