// A game save as the game window makes it: a level of 30 scenes of 50 objects, all open (the main scene and 29
// miniscenes over it), captured on the main thread into the game tree and saved by game::SaveGame (".save" and
// ".mg" each written whole, their backups, the profile), beside a plain write and fsync of the same bytes, 100
// times each, interleaved, in one run. Prints the capture's median CPU time (goal: under 1 ms) and milliseconds
// per save of both with their ratio (goal: at most 3x), and the CPU time of what the main thread makes of the trees
// for a deferred save (the files' documents; the worker turns them into text and writes them).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "disk_timing.h"
#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/text.h"
#include "cpu_time.h"
#include "game/app/game_save.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "sound/audio_manager.h"

namespace
{
constexpr int kScenes = 30;
constexpr int kObjects = 50;
constexpr int kSaves = 100;

void WriteLevel(const std::filesystem::path& folder)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::ofstream level(folder / "level.xml");
    level << decl << "<level id=\"bench\"><scenes>";
    for (int s = 0; s < kScenes; ++s)
    {
        const std::string id = "scene_" + std::to_string(s);
        level << "<scene id=\"" << id << "\"/>";
        std::ofstream scene(folder / (id + ".xml"));
        scene << decl << "<scene id=\"" << id << "\" guid=\"s" << s << "\" flags=\"" << (s == 0 ? 1 : 2)
              << "\" size=\"800 600\"><objects>";
        // One object in ten has a property, which its saved attributes hold.
        for (int o = 0; o < kObjects; ++o)
            scene << "<area id=\"object_" << o << "\" guid=\"o" << s * kObjects + o << "\">"
                  << (o % 10 == 0 ? "<properties><property key=\"kind\" value=\"item\"/></properties>" : "")
                  << "<point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>";
        scene << "</objects></scene>";
    }
    level << "</scenes></level>";
}

} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_game_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "level");
    WriteLevel(folder / "level");
    lk::fs::FileData data;
    qe::CLevelCompiler compiler;
    if (compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow((folder / "level").string()), data) != 0)
    {
        std::fprintf(stderr, "game_save: %s\n", compiler.GetError().c_str());
        return 1;
    }

    lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(nullptr));
    game::CProfileManager& profiles =
        game::CProfileManager::CreateInstance(lk::Utf8ToWide((folder / "saves").string()));
    profiles.SelectProfile(profiles.CreateProfile(u"Bench"));

    int result = 0;
    {
        auto level = std::make_unique<qe::CLevel>();
        if (!level->Load(qe::CLevelView(data.data), nullptr, nullptr, nullptr))
            return 1;
        boost::intrusive_ptr<game::CQuestView> view = new game::CQuestView();
        view->SetSize(1366.0f, 768.0f);
        view->SetLevel(std::move(level));
        for (int s = 0; s < kScenes; ++s)
            view->OpenSceneByName(qe::LevelText(("scene_" + std::to_string(s)).c_str()), true);
        game::GameStateRoot state(nullptr, gamestate::Id("state"));
        game::MinigamesRoot minigames(nullptr, gamestate::Id("minigames"));

        const std::string plain = (folder / "plain.save").string();
        std::string bytes;
        const auto plainWrite = [&] { return lk::bench::WritePlainSynced(plain, bytes); };
        std::vector<double> captures;
        std::vector<double> prepares;
        std::vector<double> saves;
        std::vector<double> plains;
        for (int i = 0; i < kSaves && result == 0; ++i)
        {
            // Something changes between saves, as in play.
            qe::CScene* scene = view->GetLevel()->GetScenes()[static_cast<size_t>(i % kScenes)].get();
            scene->GetObjects()[static_cast<size_t>(i % kObjects)]->SetFlags(qe::CSceneObject::kHidden);
            const double start = lk::bench::ThreadCpuUs();
            if (!game::CaptureGameState(state.GetBaseState(), view->GetLevel(), view.get(), nullptr))
                result = 1;
            captures.push_back((lk::bench::ThreadCpuUs() - start) / 1000.0);
            // What the main thread makes of the trees for a deferred save: the files' documents.
            const double prepareStart = lk::bench::ThreadCpuUs();
            game::GameSaveJob job;
            game::PrepareGameSave(state, minigames, job);
            prepares.push_back((lk::bench::ThreadCpuUs() - prepareStart) / 1000.0);
            if (bytes.empty())
            {
                // The same bytes as one save writes of its own: both files and the profile.
                bytes = gamestate::StyledText(job.m_State) + gamestate::StyledText(job.m_Minigames) +
                        profiles.GetCurrentProfile()->PrepareSave(u"bench.prf").m_Text;
            }
            const auto save = [&] {
                const game::GameSaveResult saved = game::SaveGame(state, minigames);
                return saved.m_State && saved.m_Minigames;
            };
            const bool ok = i % 2 ? lk::bench::Timed(save, saves) && lk::bench::Timed(plainWrite, plains)
                                  : lk::bench::Timed(plainWrite, plains) && lk::bench::Timed(save, saves);
            if (!ok)
                result = 1;
        }
        if (result == 0)
        {
            const double saveMs = lk::bench::Median(saves);
            const double plainMs = lk::bench::Median(plains);
            std::printf("game_save: %d scenes open, %zu bytes per save; capture %.3f ms CPU (median, goal under 1 ms); "
                        "SaveGame %.3f ms vs plain write+fsync %.3f ms per save (medians; %.2fx, goal 3x); a deferred "
                        "save's documents take the main thread %.3f ms CPU\n",
                        kScenes, bytes.size(), lk::bench::Median(captures), saveMs, plainMs, saveMs / plainMs, lk::bench::Median(prepares));
        }
        view->SetLevel(nullptr);
    }
    game::CProfileManager::DestroyInstance();
    lk::sound::DestroyAudioManager();
    lk::fs::ReleaseFileData(&data);
    std::filesystem::remove_all(folder);
    return result;
}
