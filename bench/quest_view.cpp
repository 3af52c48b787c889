// The sample's scene_a (its pictures, clip and video from the laid-out game folder) played through the quest view
// beside its scene view driven directly, on the offscreen OpenGL device at 1920 x 1080: every frame a time tick, the
// update (the level's scripts, the camera, the scene's objects), the drawing and a hover at a pointer that sweeps the
// scene. Through the view the frame also runs the widget's update and drawing, the input rules and the held-item
// lookup. Main-thread CPU microseconds per frame, the two paths interleaved in rounds, in one run.
//
// Goal: the view costs at most 1.1 times the scene view driven directly.
#include <cstdio>
#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game_frames.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_view.h"

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 100;

using lk::bench::CBenchGameWindow;

// A pointer crossing the scene, a new place every frame.
lk::misc::IntVector Pointer(int frame)
{
    return {(frame * 37) % kWidth, (frame * 23) % kHeight};
}

template <class Frame> double UsPerFrame(lk::graphics::CRenderer& renderer, int first, const Frame& frame)
{
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, frame);
}

int Run(lk::graphics::CRenderer& renderer)
{
    {
        lk::core::CSettings settings;
        if (!settings.LoadXmlString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quest_view_widget id=\"quest_view\" "
                                    "width=\"1920\" height=\"1080\"/>"))
            return 1;
        CBenchGameWindow window;
        boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        static_cast<void>(view->LoadFromTemplate(settings.GetFirstGroup(), nullptr));
        view->SetGameWindow(&window);
        std::unique_ptr<qe::CLevel> viewLevel = lk::bench::LoadDemo();
        std::unique_ptr<qe::CLevel> directLevel = lk::bench::LoadDemo();
        if (!viewLevel || !directLevel)
        {
            std::fprintf(stderr, "bench_quest_view: the demo level does not load\n");
            return 1;
        }
        view->SetLevel(std::move(viewLevel));
        view->OpenSceneByName(qe::LevelText("scene_a"), true);

        qe::CScene* scene = directLevel->FindScene(qe::LevelText("scene_a"));
        qe::CSceneView direct;
        direct.SetScene(scene);
        lk::misc::CViewController& camera = direct.GetCamera();
        camera.m_ViewportWidth = static_cast<float>(kWidth);
        camera.m_ViewportHeight = static_cast<float>(kHeight);
        const float fit = static_cast<float>(kHeight) / static_cast<float>(scene->GetSize().y);
        camera.m_MinScaleX = camera.m_MinScaleY = camera.m_MaxScaleX = camera.m_MaxScaleY = fit;
        camera.ApplyScaleType(true);

        const auto throughView = [&](int frame) {
            view->UpdateTree();
            view->RenderTree(renderer);
            static_cast<void>(view->OnMouseMove(Pointer(frame), 0, lk::gui::CBaseWidget::kHitTestPass));
        };
        const auto directly = [&](int frame) {
            directLevel->Update();
            direct.Update();
            direct.Render(renderer);
            static_cast<void>(scene->HitTestScript(direct.ScreenToScene(Pointer(frame)), qe::LevelText()));
        };
        // Shaders compile and pictures upload in the first frames of either path.
        static_cast<void>(UsPerFrame(renderer, 0, throughView));
        static_cast<void>(UsPerFrame(renderer, 0, directly));
        double viewUs = 0.0;
        double directUs = 0.0;
        lk::bench::InterleavedRounds(
            kRounds, [&](int round) { return UsPerFrame(renderer, round * kFramesPerRound, throughView); },
            [&](int round) { return UsPerFrame(renderer, round * kFramesPerRound, directly); }, viewUs, directUs);
        const double frames = kRounds * kFramesPerRound;
        viewUs /= frames;
        directUs /= frames;
        const double ratio = viewUs / directUs;
        std::printf("scene_a through the quest view   %8.1f us per frame\n", viewUs);
        std::printf("scene_a through its scene view   %8.1f us per frame\n", directUs);
        std::printf("quest view / scene view          %8.2fx (goal at most 1.1x): %s\n", ratio,
                    ratio <= 1.1 ? "met" : "MISSED");
        direct.SetScene(nullptr);
        view.reset();
    }
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_quest_view", kWidth, kHeight, Run);
}
