/*
 * Plays two looping videos side by side, the right one over a chequered ground. Showing the page
 * loads their package, finishes the packages' pending operations and only then asks the factory
 * for the videos; hiding it lets go in the opposite order. Each frame updates and draws the videos
 * that were found, so a missing one leaves its place without a picture while its caption stays.
 * Shutdown goes through the same path as hiding, so that path has to bear being run twice.
 */
#include "showcase/showcase_video_page.h"

#include <memory>
#include <string>

#include "core/diag/log.h"
#include "core/mt/thread_pool.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "graphics/video/video.h"
#include "graphics/videos_factory.h"
#include "res/package.h"
#include "res/resource_manager.h"
#include "showcase/showcase_application.h"

namespace
{
const lk::String<char, 88> kVideoPackage("video_package");
// Both pictures share the top and the size. The left one ends at 211 + 675 = 886, which leaves 149
// before the right one at 1035.
constexpr float kTop = 267.0f;
constexpr float kWidth = 675.0f;
constexpr float kHeight = 383.0f;
constexpr float kOpaqueX = 211.0f;
constexpr float kTranslucentX = 1035.0f;

class CVideoPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Video"; }

    void Init(CShowcaseApplication& app) override
    {
        m_Font = app.GetFont();
        // The game's part: the workers start after the engine's start-up, so videos decode ahead on them.
        lk::mt::CThreadPool* pool = lk::mt::GetThreadPool();
        // A pool that is already running is left alone, and a failed start is only logged, so the
        // page goes on without the workers.
        if (pool != nullptr && !pool->IsStarted() && !pool->Start())
            LK_LOG("game", 2, "video page: the thread pool did not start; videos decode on the main thread");
    }

    void OnShow() override
    {
        // The videos come with their package, in live and in packed mode alike; it is held while the page shows.
        lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
        // Made afresh for each showing, and even when there is no resource manager, because the
        // loop below goes through it in either case.
        m_Package = std::make_shared<lk::res::CPackagePrefetchCtx>();
        // The result is remembered so that OnHide releases the package only if this load
        // succeeded.
        m_PackageLoaded = resources != nullptr && resources->LoadPackage(kVideoPackage, m_Package) == lk::res::kOk;
        if (!m_PackageLoaded)
            LK_LOG("game", 2, "video page: the package '%s' is not loaded", kVideoPackage.c_str());
        // The references are weak: lock() skips a package that is already gone and keeps a living
        // one alive during the call.
        for (const std::weak_ptr<lk::res::CPackage>& ref : *m_Package)
            if (const std::shared_ptr<lk::res::CPackage> package = ref.lock())
                package->FinishPendingOperation();
        // Each showing starts the videos from the beginning (the factory rewinds them).
        m_Opaque = Fetch("sample_video");
        m_Translucent = Fetch("sample_video_translucent");
        LK_LOG("game", 1, "video page: playing %d of 2 videos", (m_Opaque ? 1 : 0) + (m_Translucent ? 1 : 0));
    }

    void OnHide() override
    {
        // The page's hold on the videos ends before the package they come from is released.
        m_Opaque.reset();
        m_Translucent.reset();
        lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
        if (m_PackageLoaded && resources != nullptr)
            static_cast<void>(resources->ReleasePackage(kVideoPackage, false, false));
        // Cleared so that a Shutdown after OnHide does not release the package a second time.
        m_PackageLoaded = false;
        m_Package.reset();
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // Drawn first so that it lies under the translucent video; if that video is missing, the
        // bare squares show.
        DrawChequer(renderer, kTranslucentX, kTop);
        if (m_Opaque)
        {
            m_Opaque->Update();
            m_Opaque->DrawSized(renderer, kOpaqueX, kTop, kWidth, kHeight);
        }
        if (m_Translucent)
        {
            m_Translucent->Update();
            m_Translucent->DrawSized(renderer, kTranslucentX, kTop, kWidth, kHeight);
        }
        Caption(renderer, kOpaqueX, u"A VP8 video in WebM, looping on its own clock");
        Caption(renderer, kTranslucentX, u"The same video, its alpha from a second video");
    }

    void Shutdown() override { OnHide(); }

private:
    // Gives null when the factory or the video is missing, which is why Draw tests both pointers.
    std::shared_ptr<lk::graphics::CVideo> Fetch(const char* id)
    {
        lk::res::CVideosFactory* factory = lk::res::CVideosFactory::GetInstance();
        std::shared_ptr<lk::graphics::CVideo> video = factory != nullptr ? factory->GetVideo(id) : nullptr;
        if (!video)
        {
            // Its loading is logged; the page shows what it has.
            LK_LOG("game", 2, "video page: the video '%s' is not available", id);
            return nullptr;
        }
        video->SetLooping(true);
        return video;
    }

    // Squares behind the translucent video, so that what it lets through shows.
    static void DrawChequer(lk::graphics::CRenderer& renderer, float left, float top)
    {
        // Fourteen cells of 48 make 672 of the video's 675 in width, and eight make 384 against
        // its 383 in height. A change of the video's size needs new counts here.
        constexpr float kCell = 48.0f;
        for (int row = 0; row < 8; ++row)
        {
            for (int column = 0; column < 14; ++column)
            {
                const float x = left + kCell * static_cast<float>(column);
                const float y = top + kCell * static_cast<float>(row);
                const lk::misc::FloatVector quad[4] = {{x, y}, {x + kCell, y}, {x + kCell, y + kCell}, {x, y + kCell}};
                // The parity of row plus column alternates the greys: (0, 0) is 200, while (0, 1)
                // and (1, 0) are 120.
                const uint16_t level = (row + column) % 2 == 0 ? 200 : 120;
                renderer.FillQuad(quad, lk::misc::Color(level, level, level, 255));
            }
        }
    }

    // Puts the text in a box as wide as the video, 22 below its lower edge: 267 + 383 + 22 = 672.
    void Caption(lk::graphics::CRenderer& renderer, float x, const char16_t* text)
    {
        DrawShowcaseLine(
            renderer, m_Font, text,
            {static_cast<int32_t>(x), static_cast<int32_t>(kTop + kHeight + 22), static_cast<int32_t>(kWidth), 42});
    }

    lk::res::PackageList m_Package;
    bool m_PackageLoaded = false;
    lk::fonts::CFont* m_Font = nullptr;
    std::shared_ptr<lk::graphics::CVideo> m_Opaque;
    std::shared_ptr<lk::graphics::CVideo> m_Translucent;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeVideoPage()
{
    return std::make_unique<CVideoPage>();
}
