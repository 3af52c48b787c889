// A quest state of 200 scenes of 50 objects (about 2 MB of text) written with WriteStateFile and read back with
// ReadStateFile, beside a plain write and fsync of the same bytes and the JSON library parsing the same text, in
// one run. Prints milliseconds (median of several rounds) and the ratios. Goals: the write within 1.5x of the
// plain write, the read within 1.3x of the parse.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <json/reader.h>

#include "core/misc/text.h"
#include "disk_timing.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

namespace
{
using Root = gamestate::CCrcProtectedState<qe::CLevelState>;
constexpr int kRounds = 7;

void Fill(qe::CLevelState& level)
{
    level.m_LevelId = gamestate::Id("bench_level");
    for (int s = 0; s < 200; ++s)
    {
        qe::CSceneState& scene = level.AddSceneState(1000 + s);
        scene.m_Visited = s % 3;
        qe::CSceneScriptState& script = level.m_LevelScriptState.AddSceneScriptState(1000 + s);
        for (int o = 0; o < 50; ++o)
        {
            qe::CSceneObjectState& object = scene.AddObjectState(100000LL * s + o);
            object.m_Flags = o % 7;
            object.m_Z = static_cast<float>(o) * 0.25f;
            if (o % 5 == 0)
                qe::SetAttributeEntry(object.m_Attributes, gamestate::Id("state")) = gamestate::Id("open");
            script.AddBlockState(200000LL * s + o).m_Flags = o % 3;
        }
    }
}

template <class F> double MedianMs(F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!run())
            return -1.0;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_state_file";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "quest.json").string();
    const std::string plain = (folder / "plain.json").string();
    const std::u16string path = lk::Utf8ToWide(file);

    Root root(nullptr, gamestate::Id("quest"));
    Fill(root.GetBaseState());
    if (!root.WriteStateFile(path))
        return 1;
    std::string text;
    {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in)
            return 1;
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
            text.append(buffer, n);
        std::fclose(in);
    }

    const double writeMs = MedianMs([&] { return root.WriteStateFile(path); });
    const double plainMs = MedianMs([&] { return lk::bench::WritePlainSynced(plain, text); });
    const double readMs = MedianMs([&] {
        Root back(nullptr, gamestate::Id("quest"));
        return back.ReadStateFile(path) == gamestate::kReadLoaded;
    });
    const double parseMs = MedianMs([&] {
        Json::Value document;
        Json::Reader reader;
        return reader.parse(text.data(), text.data() + text.size(), document, false);
    });
    std::filesystem::remove_all(folder);
    if (writeMs < 0 || plainMs < 0 || readMs < 0 || parseMs < 0)
        return 1;
    std::printf("state_file: %.2f MB quest state; write %.1f ms vs plain write+fsync %.1f ms (%.2fx, goal 1.5x); "
                "read %.1f ms vs JSON parse %.1f ms (%.2fx, goal 1.3x)\n",
                static_cast<double>(text.size()) / 1e6, writeMs, plainMs, writeMs / plainMs, readMs, parseMs,
                readMs / parseMs);
    return 0;
}
