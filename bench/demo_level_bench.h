#pragma once
// What the quest view benchmarks share: the laid-out game folder with its resources on the offscreen OpenGL device,
// the demo level loaded with its scripts running, and two paths timed in interleaved rounds.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "anim/registration.h"
#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "graphics/registration.h"
#include "offscreen_renderer.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "res/registration.h"
#include "res/resource_manager.h"
#include "sound/registration.h"

namespace lk::bench
{
// The level of the id, with its scripts started; null when it does not load.
inline std::unique_ptr<qe::CLevel> LoadStartedLevel(const char* id)
{
    std::unique_ptr<qe::CLevel> level =
        qe::CLevelRegistry::GetInstance()->LoadLevel(qe::LevelText(id), nullptr, nullptr);
    if (level)
        level->StartScripts();
    return level;
}
inline std::unique_ptr<qe::CLevel> LoadDemo()
{
    return LoadStartedLevel("demo");
}
inline std::unique_ptr<qe::CLevel> LoadFinale()
{
    return LoadStartedLevel("finale");
}

// Each path goes first in every other round; their microseconds are summed.
template <class First, class Second>
void InterleavedRounds(int rounds, const First& first, const Second& second, double& firstUs, double& secondUs)
{
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 2 == 0)
        {
            firstUs += first(round);
            secondUs += second(round);
        }
        else
        {
            secondUs += second(round);
            firstUs += first(round);
        }
    }
}

// Prints the two figures (us per unit) and their ratio against its goal; the ratio.
inline double ReportRatio(const char* first, double firstUs, const char* second, double secondUs, const char* ratio,
                          const char* unit, double goal)
{
    const double value = firstUs / secondUs;
    std::printf("%-36s %9.1f us per %s\n", first, firstUs, unit);
    std::printf("%-36s %9.1f us per %s\n", second, secondUs, unit);
    std::printf("%-36s %9.2fx (goal at most %gx): %s\n", ratio, value, goal, value <= goal ? "met" : "MISSED");
    return value;
}

// Runs `run(renderer)` over the build's laid-out game folder (with its video), else the sample's own, in live mode
// as under `make run`; returns its result, or 1 when the device or the resources do not start.
template <class Run> int RunOnGameFolder(const char* name, int width, int height, const Run& run)
{
    lk::diag::GetLog()->SetMinLevel(4);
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
        COffscreenRenderer offscreen(name, width, height);
        lk::res::RegisterResources();
        lk::graphics::RegisterGraphics();
        lk::sound::RegisterSound();
        lk::misc::anim::RegisterAnim();
        if (!offscreen.IsReady() ||
            lk::res::CResourceManager::GetInstance()->InitForProfile(lk::String<char, 88>(), true) != lk::res::kOk)
        {
            std::fprintf(stderr, "%s: no OpenGL device, or the resources of %s do not start\n", name, game.c_str());
            result = 1;
        }
        else
        {
            qe::CLevelRegistry::Create();
            qe::CLevelRegistry::GetInstance()->ScanLevels(false);
            result = run(offscreen.Renderer());
            qe::CLevelRegistry::Destroy();
        }
        static_cast<void>(lk::res::CResourceManager::GetInstance()->ReleaseAllResources());
        lk::misc::anim::UnregisterAnim();
        lk::sound::UnregisterSound();
    }
    lk::graphics::UnregisterGraphics();
    lk::res::UnregisterResources();
    lk::res::CResourceManager::DestroyInstance();
    return result;
}
} // namespace lk::bench
