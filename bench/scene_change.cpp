// Immediate changes of the main scene between the sample's scene_a and scene_b (pictures, clip and video from the
// laid-out game folder) through the quest view, beside qe::CSceneView::SetScene of the same scenes on a scene view
// of their own, on the offscreen OpenGL device at 1920 x 1080. Through the view a change also fires the four scene
// events, holds the sounds and clocks over the load and fits the camera. Main-thread CPU microseconds per change,
// the two paths interleaved in rounds, in one run.
//
// Goal: a change through the view costs at most 1.1 times the scene view's SetScene.
#include <cstdio>
#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_view.h"

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 10;
constexpr int kChangesPerRound = 40;

// Both scenes, one after the other, kChangesPerRound times; the CPU time of the changes alone.
template <class Change> double UsOfChanges(const Change& change)
{
    double total = 0.0;
    for (int i = 0; i < kChangesPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        change(i % 2 == 0 ? "scene_b" : "scene_a");
        total += lk::bench::ThreadCpuUs() - start;
    }
    return total;
}

int Run()
{
    {
        lk::core::CSettings settings;
        if (!settings.LoadXmlString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quest_view_widget id=\"quest_view\" "
                                    "width=\"1920\" height=\"1080\"/>"))
            return 1;
        boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        static_cast<void>(view->LoadFromTemplate(settings.GetFirstGroup(), nullptr));
        std::unique_ptr<qe::CLevel> viewLevel = lk::bench::LoadDemo();
        std::unique_ptr<qe::CLevel> directLevel = lk::bench::LoadDemo();
        if (!viewLevel || !directLevel)
        {
            std::fprintf(stderr, "bench_scene_change: the demo level does not load\n");
            return 1;
        }
        view->SetLevel(std::move(viewLevel));
        view->OpenSceneByName(qe::LevelText("scene_a"), true);
        qe::CSceneView direct;
        direct.SetScene(directLevel->FindScene(qe::LevelText("scene_a")));

        const auto throughView = [&](const char* id) { view->OpenSceneByName(qe::LevelText(id), true); };
        const auto directly = [&](const char* id) { direct.SetScene(directLevel->FindScene(qe::LevelText(id))); };
        // The pictures of both scenes are loaded once before the rounds.
        static_cast<void>(UsOfChanges(throughView));
        static_cast<void>(UsOfChanges(directly));
        double viewUs = 0.0;
        double directUs = 0.0;
        lk::bench::InterleavedRounds(
            kRounds, [&](int) { return UsOfChanges(throughView); }, [&](int) { return UsOfChanges(directly); }, viewUs,
            directUs);
        const double changes = kRounds * kChangesPerRound;
        viewUs /= changes;
        directUs /= changes;
        const double ratio = viewUs / directUs;
        std::printf("scene change through the quest view   %8.1f us per change\n", viewUs);
        std::printf("scene change by CSceneView::SetScene  %8.1f us per change\n", directUs);
        std::printf("quest view / scene view               %8.2fx (goal at most 1.1x): %s\n", ratio,
                    ratio <= 1.1 ? "met" : "MISSED");
        direct.SetScene(nullptr);
        view.reset();
    }
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_scene_change", kWidth, kHeight,
                                      [](lk::graphics::CRenderer&) { return Run(); });
}
