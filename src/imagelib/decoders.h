/*
 * Each class here turns one picture format into the pixels of a CImageData behind the
 * CImageDecoder interface; the JPEG 2000 one covers three stream forms and is told which at
 * construction. GetInfo and Decode both take the whole encoded file as one memory block. The base
 * class holds the current block and read position, so one object should serve one call at a time.
 */
#pragma once
// The format decoders behind CreateDecoderByName / CreateDecoderBySignature.
#include <array>
#include <cstdint>
#include <vector>

#include "imagelib/image_decoder.h"

namespace lk::misc::imagelib
{
class CPngDecoder : public CImageDecoder
{
public:
    [[nodiscard]] bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) override;
    [[nodiscard]] bool Decode(const lk::fs::FileData& data, CImageData& image) override;
};

class CJpegDecoder : public CImageDecoder
{
public:
    [[nodiscard]] bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) override;
    [[nodiscard]] bool Decode(const lk::fs::FileData& data, CImageData& image) override;
};

class CGifDecoder : public CImageDecoder
{
public:
    [[nodiscard]] bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) override;
    // Starts by clearing m_ControlExtensions, so the list describes the latest Decode; GetInfo
    // leaves it as it was.
    [[nodiscard]] bool Decode(const lk::fs::FileData& data, CImageData& image) override;

    // Graphic control extensions met while decoding: block size, flags, delay low, delay high, transparent
    // index and the byte after it.
    std::vector<std::array<uint8_t, 6>> m_ControlExtensions;
};

class CBmpDecoder : public CImageDecoder
{
public:
    [[nodiscard]] bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) override;
    [[nodiscard]] bool Decode(const lk::fs::FileData& data, CImageData& image) override;
};

class CJpeg2kDecoder : public CImageDecoder
{
public:
    enum : int32_t
    {
        kCodestream = 0,
        kJp2File = 1,
        kJptStream = 2
    };

    // The factory functions pass kJptStream only for the extension jpt; the signature check picks
    // between the other two.
    explicit CJpeg2kDecoder(int32_t codecKind) : m_CodecKind(codecKind) {}

    [[nodiscard]] bool GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height) override;
    [[nodiscard]] bool Decode(const lk::fs::FileData& data, CImageData& image) override;

    // Serves OpenJPEG's stream over the block.
    int64_t StreamRead(void* buffer, uint64_t count);
    int64_t StreamSkip(int64_t count);
    [[nodiscard]] bool StreamSeek(int64_t position);

    int32_t m_CodecKind;

private:
    [[nodiscard]] bool Run(const lk::fs::FileData& data, CImageData* image, uint32_t& width, uint32_t& height);
};
} // namespace lk::misc::imagelib
