// A game save as the game window makes it: a level of 100 scenes of 50 objects, all open (the main scene and 99
// miniscenes over it), and a full HUD (three panels of 64 items each), in one run, rounds interleaved (medians):
// - the capture with the full HUD beside the same capture without a HUD; goal: at most 1.2x;
// - a click's save (TrySaveGame, deferred): what it costs the main thread (the capture, the minigames' text, the
//   profile's, the task queued), beside the same save done whole on the main thread (TrySaveGame at once: capture,
//   texts, ".save" and ".mg" with their backups, the profile); goals: at most 0.1x, and at most 5% of a 60 fps frame
//   (0.83 ms);
// - the whole save beside a plain write and fsync of the same three files' bytes; goal: at most 2x.
// The saves are made with the full HUD.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "disk_timing.h"
#include "game/app/game_save.h"
#include "game/base/background_task_thread.h"
#include "game/hud/hud.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_item.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/savable_state.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "sound/audio_manager.h"

namespace
{
constexpr int kScenes = 100;
constexpr int kObjects = 50;
constexpr int kSaves = 40;
constexpr int kPanels = 3;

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

// Captures the game as the game window does, with its HUD or without one.
class CHolder : public qe::CSavableState
{
public:
    CHolder(game::CGameState& state, game::CQuestView& view, const game::CHud* hud)
        : m_State(state), m_View(view), m_Hud(hud)
    {
    }
    bool CaptureState() override { return game::CaptureGameState(m_State, m_View.GetLevel(), &m_View, m_Hud); }

private:
    game::CGameState& m_State;
    game::CQuestView& m_View;
    const game::CHud* m_Hud;
};

// The HUD of three panels, each a row of cells, made from its template; each panel holds 64 of the level's objects.
struct FullHud
{
    lk::core::CSettings m_Element;
    lk::core::CSettings m_Templates;
    boost::intrusive_ptr<game::CHud> m_Hud;

    bool Build(qe::CLevel& level)
    {
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterListboxWidgetType();
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        std::string xml = header + "<hud id=\"hud\" width=\"1366\" height=\"768\">";
        for (int p = 0; p < kPanels; ++p)
            xml += "<inventory_widget id=\"" + (p == 0 ? std::string("inventory") : "panel_" + std::to_string(p)) +
                   "\" abs_pos=\"true\" x=\"0\" y=\"600\" width=\"1000\" height=\"120\" hidden_y=\"100\">"
                   "<listbox_widget id=\"cells\" abs_pos=\"true\" x=\"0\" y=\"0\" width=\"840\" height=\"120\"/>"
                   "<inventory_cell_widget id=\"base_cell\" width=\"105\" height=\"120\">"
                   "<image_widget id=\"inv_icon\" abs_pos=\"true\" x=\"16\" y=\"40\" width=\"72\" height=\"72\"/>"
                   "<label_widget id=\"composite\" abs_pos=\"true\" x=\"0\" y=\"84\" width=\"105\" height=\"36\"/>"
                   "</inventory_cell_widget></inventory_widget>";
        xml += "</hud>";
        if (!m_Element.LoadXmlString(xml.c_str()) || !m_Templates.LoadXmlString((header + "<T/>").c_str()))
            return false;
        m_Hud = new game::CHud();
        const lk::gui::TemplateLoadContext context{&m_Templates.GetFirstGroup()};
        if (!m_Hud->LoadFromTemplate(m_Element.GetFirstGroup(), &context) ||
            m_Hud->GetInventories().size() != static_cast<size_t>(kPanels))
            return false;
        size_t next = 0;
        for (game::CInventory* panel : m_Hud->GetInventories())
        {
            for (size_t i = 0; i < game::CInventory::kMaxCells; ++i, ++next)
            {
                qe::CScene* scene = level.GetScenes()[next / static_cast<size_t>(kObjects)].get();
                panel->TakeItem(game::CInventoryItem(scene->GetObjects()[next % static_cast<size_t>(kObjects)].get(),
                                                     nullptr, 1, 1),
                                true);
            }
            if (panel->GetItems().size() != game::CInventory::kMaxCells)
                return false;
        }
        return true;
    }
};

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

        FullHud hud;
        if (!hud.Build(*view->GetLevel()))
        {
            std::fprintf(stderr, "game_save: the full HUD could not be made\n");
            return 1;
        }
        CHolder holder(state.GetBaseState(), *view, hud.m_Hud.get());
        // The same capture without a HUD, into a tree of its own.
        game::GameStateRoot bare(nullptr, gamestate::Id("state"));
        CHolder withoutHud(bare.GetBaseState(), *view, nullptr);
        game::CBackgroundTaskThread tasks;
        const std::string saveFile = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        const std::string profileFile = (folder / "saves" / "plain.prf").string();
        std::string saveText;
        std::string mgText;
        std::string profileText;
        const auto plainWrite = [&] {
            return lk::bench::WritePlainSynced(saveFile + ".plain", saveText) &&
                   lk::bench::WritePlainSynced(saveFile + ".plain.mg", mgText) &&
                   lk::bench::WritePlainSynced(profileFile, profileText);
        };
        const auto whole = [&] { return game::TrySaveGame(holder, state, minigames, false); };
        std::vector<double> mains;
        std::vector<double> mainCpus;
        std::vector<double> captures;
        std::vector<double> bareCaptures;
        std::vector<double> wholes;
        std::vector<double> plains;
        for (int i = 0; i < kSaves && result == 0; ++i)
        {
            // Something changes between saves, as in play.
            qe::CScene* scene = view->GetLevel()->GetScenes()[static_cast<size_t>(i % kScenes)].get();
            scene->GetObjects()[static_cast<size_t>(i % kObjects)]->SetFlags(qe::CSceneObject::kHidden);
            const auto capture = [&](CHolder& which, std::vector<double>& into) {
                const double captureStart = lk::bench::ThreadCpuUs();
                if (!which.CaptureState())
                    result = 1;
                into.push_back((lk::bench::ThreadCpuUs() - captureStart) / 1000.0);
            };
            if (i % 2)
            {
                capture(holder, captures);
                capture(withoutHud, bareCaptures);
            }
            else
            {
                capture(withoutHud, bareCaptures);
                capture(holder, captures);
            }

            // The click: the main thread's part, then the worker's write waited for.
            const double cpuStart = lk::bench::ThreadCpuUs();
            const double start = NowMs();
            if (!game::TrySaveGame(holder, state, minigames, true))
                result = 1;
            mains.push_back(NowMs() - start);
            mainCpus.push_back((lk::bench::ThreadCpuUs() - cpuStart) / 1000.0);
            tasks.RunPendingNow(0);
            tasks.RunPendingNow(2);
            tasks.Wait();
            if (saveText.empty())
            {
                // The same bytes as one save writes of its own: both files and the profile.
                saveText = state.StateText();
                mgText = minigames.StateText();
                profileText = profiles.GetCurrentProfile()->PrepareSave(u"bench.prf").m_Text;
            }
            const bool ok = i % 2 ? lk::bench::Timed(whole, wholes) && lk::bench::Timed(plainWrite, plains)
                                  : lk::bench::Timed(plainWrite, plains) && lk::bench::Timed(whole, wholes);
            if (!ok)
                result = 1;
        }
        if (result == 0)
        {
            const double mainMs = lk::bench::Median(mains);
            const double wholeMs = lk::bench::Median(wholes);
            const double plainMs = lk::bench::Median(plains);
            const double captureMs = lk::bench::Median(captures);
            const double bareMs = lk::bench::Median(bareCaptures);
            std::printf("game_save: %d scenes open and %d panels of %zu items, %zu bytes per save (medians of %d)\n",
                        kScenes, kPanels, game::CInventory::kMaxCells,
                        saveText.size() + mgText.size() + profileText.size(), kSaves);
            std::printf("game_save: capture alone %.3f ms CPU with the full HUD vs %.3f ms without a HUD: %.3fx (goal "
                        "at most 1.2x)\n",
                        captureMs, bareMs, captureMs / bareMs);
            std::printf("game_save: a click's save takes the main thread %.3f ms (%.3f ms CPU) vs the same save whole "
                        "on the main thread %.3f ms: %.3fx (goal at most 0.1x); %.1f%% of a 60 fps frame (goal at "
                        "most 5%%)\n",
                        mainMs, lk::bench::Median(mainCpus), wholeMs, mainMs / wholeMs,
                        mainMs / (1000.0 / 60.0) * 100.0);
            std::printf("game_save: the whole save %.3f ms vs a plain write+fsync of the same files %.3f ms: %.2fx "
                        "(goal at most 2x)\n",
                        wholeMs, plainMs, wholeMs / plainMs);
        }
        hud.m_Hud.reset();
        view->SetLevel(nullptr);
    }
    game::CProfileManager::DestroyInstance();
    lk::sound::DestroyAudioManager();
    lk::fs::ReleaseFileData(&data);
    std::filesystem::remove_all(folder);
    return result;
}
