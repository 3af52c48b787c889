/*
 * Picks the video class for a pair of memory blocks, and holds the base class's fallbacks. The
 * short draw forms end in the full Draw with opaque white, while both open methods refuse, so a
 * subclass overrides the one that fits its data. A failed open still hands back an object, so
 * success is read from ok and not from the pointer.
 */
#include "graphics/video/video.h"

#include <cstring>

#include "core/diag/log.h"
#include "graphics/video/webm_video.h"

namespace lk::graphics
{
bool CVideo::OpenTranslucent(const uint8_t*, uint32_t, const uint8_t*, uint32_t)
{
    return false;
}

bool CVideo::Open(const uint8_t*, uint32_t)
{
    return false;
}

void CVideo::DrawSized(CRenderer& renderer, float x, float y, float width, float height)
{
    Draw(renderer, x, y, width, height, lk::misc::Color(255, 255, 255, 255));
}

void CVideo::DrawAt(CRenderer& renderer, float x, float y)
{
    Draw(renderer, x, y, -1.0f, -1.0f, lk::misc::Color(255, 255, 255, 255));
}

std::unique_ptr<CVideo> CreateVideo(const lk::String<char, 88>& fileName, const uint8_t* data, uint32_t size,
                                    const uint8_t* alpha, uint32_t alphaSize, bool* ok)
{
    *ok = true;
    // Matches anywhere in the name and by exact case: "a.ogv.bak" is refused, "a.OGV" goes on as
    // WebM.
    if (std::strstr(fileName.c_str(), ".ogv") != nullptr)
    {
        LK_LOG("graphics", 3, "Video format is not supported: %s", fileName.c_str());
        *ok = false;
        return nullptr;
    }
    if (alpha != nullptr && alphaSize != 0)
    {
        auto video = std::make_unique<CWebMTranslucentVideo>();
        if (!video->OpenTranslucent(data, size, alpha, alphaSize))
        {
            LK_LOG("graphics", 3, "Can't load translucent video: %s", fileName.c_str());
            *ok = false;
        }
        return video;
    }
    auto video = std::make_unique<CWebMOpaqueVideo>();
    if (!video->Open(data, size))
    {
        LK_LOG("graphics", 3, "Can't load opaque video: %s", fileName.c_str());
        *ok = false;
    }
    return video;
}
} // namespace lk::graphics
