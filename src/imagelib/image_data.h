#pragma once
// A decoded picture: 32-bit pixels 0xAARRGGBB (bytes blue, green, red, alpha in memory), frame after frame,
// rows top to bottom.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/fs/path.h"

namespace lk::misc::imagelib
{
// Decoders refuse pictures beyond these before allocating anything: a header may claim any size.
constexpr uint32_t kMaxImageDimension = 16384;
constexpr uint64_t kMaxImageBytes = 256ull * 1024 * 1024;

// Whether frames pictures of width x height fit the limits above.
[[nodiscard]] bool IsImageSizeAllowed(uint64_t width, uint64_t height, uint64_t frames = 1);

// Leaves elements made without a value uninitialised: decoders write every pixel, and clearing a picture of
// millions of pixels first would cost a good part of a fast decode.
template <class T> struct UninitializedAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelBlock = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

class CImageData
{
public:
    // Frees the pixels, the delays and the path.
    void Release();

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    PixelBlock m_Pixels;
    uint32_t m_FrameCount = 0;
    // Frame delays in milliseconds (GIF only; their count need not match the frame count).
    std::vector<int> m_Delays;
    // The file the picture was read from; empty for pictures decoded from memory.
    lk::fs::CPath m_SourcePath;
};
} // namespace lk::misc::imagelib
