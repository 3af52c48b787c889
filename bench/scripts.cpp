// A generated level of 100 scenes and 2,000 script blocks (per scene: a chain of 10 action blocks, the first waiting
// for the last of the scene before, 5 environment blocks, 2 scene blocks, 2 auto action blocks, an or block):
// CLevelScript::Start, one frame's Update with 50 running command lists, a click that goes through every pass
// without being taken, a save and a load of the block flags, the click analysis of a point over an exit and a hint
// search that walks the exits of all 100 scenes to the one scene with something to do. Microseconds of thread CPU
// time, the mean and the worst of many runs, beside the 16.7 ms of a 60 fps frame, in one run.
//
// Goals: an Update or a click under 1% of the frame; a click analysis or a hint search under 2% (the cursor asks on
// every pointer move).
//
// Then the same level at 50 and at 500 scenes (1,000 and 10,000 blocks, half the scenes running a list): saving and
// loading the block flags and a frame's Update must grow linearly, at most 12x the time for 10x the blocks (each
// timed run from swept caches, as after a frame's other work).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/scripts/level_script.h"
#include "qe/scripts/scene_script.h"
#include "res/resource_manager.h"

namespace
{
constexpr int kScenes = 100;
constexpr int kSmallScenes = 50;
constexpr int kLargeScenes = 500;
constexpr int kChain = 10;
constexpr int kRuns = 300;
constexpr int kLevels = 20;
constexpr double kFrameUs = 1e6 / 60.0;

std::string Guid(int scene, int block)
{
    // Six-bit digits: scene in two, block in one (values 11 to 36 are the capitals).
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return {digits[11 + block], digits[11 + scene % 40], digits[11 + scene / 40]};
}

std::string Inputs(const char* list, const std::string& guid)
{
    return std::string("<") + list + "><input guid=\"" + guid + "\"/></" + list + ">";
}

std::string SceneText(int s, int sceneCount)
{
    std::string objects, scripts;
    for (int i = 0; i < 10; ++i)
        objects += "<area id=\"o" + std::to_string(i) + "\" guid=\"" + std::to_string(i + 1) +
                   "\"><point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>";
    for (int i = 0; i < kChain; ++i)
    {
        std::string inputs;
        if (i > 0)
            inputs = Inputs("condition_inputs", Guid(s, i - 1));
        else if (s > 0)
            inputs = Inputs("unblock_inputs", Guid(s - 1, kChain - 1));
        scripts += "<action_block guid=\"" + Guid(s, i) + "\" id=\"a" + std::to_string(i) + "\" object=\"o" +
                   std::to_string(i) + "\" active_object=\"" + (i % 2 ? "key" : "") + "\">" + inputs +
                   "<correct_commands><sleep time=\"0\"/></correct_commands></action_block>";
    }
    for (int i = 0; i < 5; ++i)
        scripts += "<environment_block guid=\"" + Guid(s, 10 + i) + "\" id=\"e" + std::to_string(i) + "\" object=\"o" +
                   std::to_string(i) +
                   "\"><commands active_object=\"coin\"><sleep time=\"0\"/>"
                   "</commands></environment_block>";
    for (int i = 0; i < 2; ++i)
        scripts += "<scene_block guid=\"" + Guid(s, 15 + i) + "\" id=\"x" + std::to_string(i) + "\" object=\"o" +
                   std::to_string(8 + i) + "\" scene=\"s" + std::to_string((s + 1 + i) % sceneCount) + "\"/>";
    // Half the scenes hold a list that runs for the whole benchmark once the event "go" arrives.
    scripts += "<external_event_block guid=\"" + Guid(s, 17) +
               "\" id=\"go\"><arguments><argument key=\"go\" "
               "value=\"1\"/></arguments></external_event_block>";
    scripts += "<auto_action_block guid=\"" + Guid(s, 18) + "\" id=\"long\">" + Inputs("unblock_inputs", Guid(s, 17)) +
               "<commands><sleep time=\"" + (s % 2 ? "100000000" : "0") + "\"/></commands></auto_action_block>";
    scripts += "<or_block guid=\"" + Guid(s, 19) + "\" id=\"or\">" + Inputs("inputs", Guid(s, 0)) + "</or_block>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"s" + std::to_string(s) + "\" guid=\"" +
           std::to_string(s + 1) + "\" flags=\"" + (s == 0 ? "1" : "0") + "\" size=\"100 100\"><objects>" + objects +
           "</objects><scripts>" + scripts + "</scripts></scene>";
}

struct Figures
{
    double mean = 0;
    double worst = 0;
    void Add(double us, int runs)
    {
        mean += us / runs;
        worst = std::max(worst, us);
    }
};

// goal: the share of the frame to stay under, in percent; 0 for none.
void Print(const char* what, const Figures& f, double goal)
{
    const double share = f.mean / kFrameUs * 100.0;
    std::printf("%-58s mean %8.1f us, worst %8.1f us = %6.2f%% of a 16.7 ms frame", what, f.mean, f.worst, share);
    if (goal > 0.0)
        std::printf(" (goal < %g%%): %s", goal, share < goal ? "met" : "MISSED");
    std::printf("\n");
}

template <class F> double Time(F f)
{
    const double start = lk::bench::ThreadCpuUs();
    f();
    return lk::bench::ThreadCpuUs() - start;
}

// The generated level of that many scenes, compiled; null when it does not compile.
std::unique_ptr<qe::CLevelDescription> MakeLevel(int sceneCount)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lk-bench-scripts-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return nullptr;
    const std::filesystem::path folder = pattern;
    std::string list;
    for (int s = 0; s < sceneCount; ++s)
    {
        list += "<scene id=\"s" + std::to_string(s) + "\"/>";
        std::ofstream(folder / ("s" + std::to_string(s) + ".xml")) << SceneText(s, sceneCount);
    }
    std::ofstream(folder / "level.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"bench\"><scenes>"
                                        << list << "</scenes></level>";
    auto description = std::make_unique<qe::CLevelDescription>();
    const bool loaded = description->LoadFromPath(lk::fs::CPath::FromNarrow((folder / "level.xml").string()));
    std::filesystem::remove_all(folder);
    if (!loaded)
        return nullptr;
    return description;
}

struct Scaling
{
    uint32_t blocks = 0;
    Figures save, load, update;
    // The same with warm caches, for reference: 1,000 blocks then stay in the caches and 10,000 do not.
    Figures warmSave, warmLoad, warmUpdate;
};

// Saving and loading the block flags and a frame's Update with half the scenes running a list.
bool MeasureScaling(int sceneCount, Scaling& out)
{
    std::unique_ptr<qe::CLevelDescription> description = MakeLevel(sceneCount);
    if (!description)
        return false;
    std::unique_ptr<qe::CLevel> level = description->CreateLevel(nullptr, nullptr);
    level->StartScripts();
    level->PostScriptEvent({{qe::LevelText("go"), qe::LevelText("1")}});
    out.blocks = level->GetScript()->GetTotalBlockCount();
    const int runs = 60;
    qe::CLevelState state;
    bool ok = true;
    // In the game a save, a load or a script frame comes after a frame's drawing and the rest of its work, which
    // leave little of the level in the caches: every timed run starts with the caches swept, so that 1,000 blocks
    // are not measured from the caches and 10,000 from memory.
    std::vector<uint8_t> sweep(64u << 20);
    const auto cold = [&sweep] {
        for (size_t i = 0; i < sweep.size(); i += 64)
            sweep[i] = static_cast<uint8_t>(sweep[i] + 1);
    };
    level->SaveScriptState(state.m_LevelScriptState);
    for (int run = 0; run < runs; ++run)
    {
        cold();
        out.update.Add(Time([&] { level->Update(); }), runs);
        cold();
        out.save.Add(Time([&] { level->SaveScriptState(state.m_LevelScriptState); }), runs);
        cold();
        out.load.Add(Time([&] { ok = level->LoadScriptState(state.m_LevelScriptState) && ok; }), runs);
    }
    for (int run = 0; run < runs; ++run)
        out.warmUpdate.Add(Time([&] { level->Update(); }), runs);
    for (int run = 0; run < runs; ++run)
        out.warmSave.Add(Time([&] { level->SaveScriptState(state.m_LevelScriptState); }), runs);
    for (int run = 0; run < runs; ++run)
        out.warmLoad.Add(Time([&] { ok = level->LoadScriptState(state.m_LevelScriptState) && ok; }), runs);
    return ok && level->GetScript()->GetBusyCount() == sceneCount / 2;
}

void PrintScaling(const char* what, const Figures& small, const Figures& large, uint32_t smallBlocks,
                  uint32_t largeBlocks, bool goal)
{
    const double ratio = large.mean / small.mean;
    std::printf("%-34s %6u blocks %9.1f us, %6u blocks %9.1f us: %5.2fx for %.0fx the blocks", what, smallBlocks,
                small.mean, largeBlocks, large.mean, ratio, static_cast<double>(largeBlocks) / smallBlocks);
    if (goal)
        std::printf(" (goal <= 12x): %s", ratio <= 12.0 ? "met" : "MISSED");
    std::printf("\n");
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    std::unique_ptr<qe::CLevelDescription> compiled = MakeLevel(kScenes);
    if (!compiled)
    {
        std::fprintf(stderr, "the bench level does not compile\n");
        return 1;
    }
    lk::core::GetTimeSystem()->m_FrameDelta = 16;

    int result = 0;
    {
        // Start, on fresh levels.
        Figures start;
        std::vector<std::unique_ptr<qe::CLevel>> levels;
        for (int i = 0; i < kLevels; ++i)
        {
            levels.push_back(compiled->CreateLevel(nullptr, nullptr));
            start.Add(Time([&] { levels.back()->StartScripts(); }), kLevels);
        }
        qe::CLevel& level = *levels.back();
        qe::scripts::CLevelScript& script = *level.GetScript();

        // A click that no pass takes: every block of the scene is looked at in each pass.
        qe::CScene& scene = *level.FindScene(qe::LevelText("s1"));
        qe::CSceneObject* object = scene.FindObject(qe::LevelText("o3"));
        Figures click;
        bool taken = false;
        for (int run = 0; run < kRuns; ++run)
            click.Add(Time([&] { taken = scene.GetScript()->OnObjectClick(object, qe::LevelText("stone")) || taken; }),
                      kRuns);

        // The analysis of a point over the scene's exits (no action block is usable in s1), and a hint for nothing
        // held: only s0 has a usable block, so the search walks the exits of the whole level to reach it.
        Figures analysis, hint;
        int32_t kind = 0;
        const qe::CSceneObject* hinted = nullptr;
        for (int run = 0; run < kRuns; ++run)
        {
            analysis.Add(Time([&] {
                             scene.HitTestScript({7, 3}, qe::LevelText("stone"));
                             qe::CSceneObject* hit = nullptr;
                             kind = scene.GetHitResult(hit);
                         }),
                         kRuns);
            const qe::LevelText nothing;
            hint.Add(Time([&] { hinted = scene.FindHintTarget(&nothing, false); }), kRuns);
        }

        // 50 lists running through every frame.
        level.PostScriptEvent({{qe::LevelText("go"), qe::LevelText("1")}});
        Figures update;
        for (int run = 0; run < kRuns; ++run)
            update.Add(Time([&] { level.Update(); }), kRuns);
        const int32_t running = script.GetBusyCount();

        Figures save, load;
        qe::CLevelState state;
        for (int run = 0; run < kRuns; ++run)
        {
            save.Add(Time([&] { level.SaveScriptState(state.m_LevelScriptState); }), kRuns);
            load.Add(Time([&] {
                         if (!level.LoadScriptState(state.m_LevelScriptState))
                             result = 1;
                     }),
                     kRuns);
        }

        std::printf("level of %u scenes and %u blocks, %d command lists running\n",
                    static_cast<uint32_t>(script.GetSceneScripts().size()), script.GetTotalBlockCount(), running);
        Print("CLevelScript::Start", start, 0.0);
        Print("one frame's Update with 50 running lists", update, 1.0);
        Print("a click through every pass, taken by none", click, 1.0);
        Print("saving the block flags", save, 0.0);
        Print("loading the block flags", load, 0.0);
        Print("a click analysis over an exit", analysis, 2.0);
        Print("a hint search across the 100 scenes", hint, 2.0);
        if (taken || running != 50)
        {
            std::fprintf(stderr, "the click was taken or the lists are not running\n");
            result = 1;
        }
        if (kind != qe::CScene::kHitExit || hinted == nullptr)
        {
            std::fprintf(stderr, "the analysis found no exit or the search no hint\n");
            result = 1;
        }
    }

    Scaling small, large;
    if (!MeasureScaling(kSmallScenes, small) || !MeasureScaling(kLargeScenes, large))
    {
        std::fprintf(stderr, "a scaling level does not compile, run or load its flags\n");
        result = 1;
    }
    else
    {
        PrintScaling("saving the block flags", small.save, large.save, small.blocks, large.blocks, true);
        PrintScaling("loading the block flags", small.load, large.load, small.blocks, large.blocks, true);
        PrintScaling("a frame's Update", small.update, large.update, small.blocks, large.blocks, true);
        PrintScaling("saving the block flags, warm", small.warmSave, large.warmSave, small.blocks, large.blocks, false);
        PrintScaling("loading the block flags, warm", small.warmLoad, large.warmLoad, small.blocks, large.blocks,
                     false);
        PrintScaling("a frame's Update, warm", small.warmUpdate, large.warmUpdate, small.blocks, large.blocks, false);
    }
    lk::res::CResourceManager::DestroyInstance();
    return result;
}
