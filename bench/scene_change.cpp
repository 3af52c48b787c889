// Immediate changes of the main scene between the sample's scene_a and scene_b (pictures, clip and video from the
// laid-out game folder) through the quest view, beside qe::CSceneView::SetScene of the same scenes on a scene view
// of their own, on the offscreen OpenGL device at 1920 x 1080. Through the view a change also fires the four scene
// events, holds the sounds and clocks over the load and fits the camera. Main-thread CPU microseconds per change,
// the two paths interleaved in rounds, in one run.
//
// Goal: a change through the view costs at most 1.1 times the scene view's SetScene.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "anim/registration.h"
#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "game/scene/quest_view.h"
#include "graphics/registration.h"
#include "offscreen_renderer.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "qe/scene_view.h"
#include "res/registration.h"
#include "res/resource_manager.h"
#include "sound/registration.h"

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 10;
constexpr int kChangesPerRound = 40;

std::unique_ptr<qe::CLevel> LoadDemo()
{
    std::unique_ptr<qe::CLevel> level =
        qe::CLevelRegistry::GetInstance()->LoadLevel(qe::LevelText("demo"), nullptr, nullptr);
    if (level)
        level->StartScripts();
    return level;
}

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
    qe::CLevelRegistry::Create();
    qe::CLevelRegistry::GetInstance()->ScanLevels(false);
    {
        lk::core::CSettings settings;
        if (!settings.LoadXmlString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quest_view_widget id=\"quest_view\" "
                                    "width=\"1920\" height=\"1080\"/>"))
            return 1;
        boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        static_cast<void>(view->LoadFromTemplate(settings.GetFirstGroup(), nullptr));
        std::unique_ptr<qe::CLevel> viewLevel = LoadDemo();
        std::unique_ptr<qe::CLevel> directLevel = LoadDemo();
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
        for (int round = 0; round < kRounds; ++round)
        {
            // Each path goes first in every other round.
            if (round % 2 == 0)
            {
                viewUs += UsOfChanges(throughView);
                directUs += UsOfChanges(directly);
            }
            else
            {
                directUs += UsOfChanges(directly);
                viewUs += UsOfChanges(throughView);
            }
        }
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
    qe::CLevelRegistry::Destroy();
    return 0;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    // The laid-out game folder of the build (with its video), else the sample's own.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
    std::filesystem::path game = program.parent_path().parent_path() / "game";
    if (!std::filesystem::exists(game / "game.xml"))
        game = std::filesystem::path(LK_SOURCE_DIR) / "data/sample";
    if (!lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(game.string())))
        return 1;
    // The factories register with the resource manager as they are made.
    lk::res::CResourceManager::CreateInstance();
    int result = 0;
    {
        COffscreenRenderer offscreen("bench_scene_change", kWidth, kHeight);
        lk::res::RegisterResources();
        lk::graphics::RegisterGraphics();
        lk::sound::RegisterSound();
        lk::misc::anim::RegisterAnim();
        // Live mode: the pictures come from the collections, as under `make run`.
        if (!offscreen.IsReady() ||
            lk::res::CResourceManager::GetInstance()->InitForProfile(lk::String<char, 88>(), true) != lk::res::kOk)
        {
            std::fprintf(stderr, "bench_scene_change: no OpenGL device, or the resources of %s do not start\n",
                         game.c_str());
            result = 1;
        }
        else
            result = Run();
        static_cast<void>(lk::res::CResourceManager::GetInstance()->ReleaseAllResources());
        lk::misc::anim::UnregisterAnim();
        lk::sound::UnregisterSound();
    }
    lk::graphics::UnregisterGraphics();
    lk::res::UnregisterResources();
    lk::res::CResourceManager::DestroyInstance();
    return result;
}
