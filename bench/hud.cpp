// The sample's HUD (its template from the laid-out game folder, its fonts and pictures) in the word-list mode of a
// hidden-object search with 20 entries, beside the same HUD whose list holds 20 fixed labels of the same words
// loaded from the same entry template, on the offscreen OpenGL device at 1920 x 1080: every frame a time tick, the
// HUD's update (each search entry checks its objects and sets its colour and text) and its drawing. Main-thread
// CPU microseconds per frame, the two paths interleaved in rounds, in one run.
//
// Goal: the search list costs at most 1.2 times the fixed labels (an unchanged text costs no new layout).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/app/registration.h"
#include "game/base/game_interfaces.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud.h"
#include "game/widgets/list_box_widget.h"
#include "game_frames.h"
#include "gui/gui_factory.h"
#include "gui/registration.h"
#include "gui/widgets/label_widget.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene_object.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace
{
using Id = lk::String<char, 88>;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kEntries = 20;
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 100;
// Texts of the sample's strings: the search's words, then the menus' words.
constexpr int kTextIds[kEntries] = {611, 612, 613, 614, 615, 601, 602, 603, 604, 950,
                                    951, 952, 953, 955, 956, 957, 958, 959, 960, 961};

using lk::bench::CBenchGameWindow;

// A level of one scene with an object for each word, read before the game folder becomes the working folder.
bool WriteWordLevel(const std::filesystem::path& folder, qe::CLevelDescription& description)
{
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "level.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"words\"><scenes><scene id=\"words\"/></scenes>"
           "</level>";
    std::ofstream scene(folder / "words.xml");
    scene << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"words\" guid=\"1\" flags=\"0\" size=\"1920 1080\">"
             "<objects>";
    for (int i = 0; i < kEntries; ++i)
        scene << "<image id=\"w" << i << "\" guid=\"w" << i << "\" image_id=\"gem_gold\" offset=\"100 100\" "
              << "size=\"64 64\" color=\"-1\" label=\"$" << kTextIds[i] << "\"/>";
    scene << "</objects><scripts/></scene>";
    scene.close();
    const bool read = description.LoadFromPath(lk::fs::CPath::FromNarrow((folder / "level.xml").string()));
    std::filesystem::remove_all(folder);
    return read;
}

qe::CLevelDescription g_Words;

boost::intrusive_ptr<game::CHud> LoadHud(const lk::core::CSettingsGroup& node,
                                         const lk::core::CSettingsGroup* templates)
{
    boost::intrusive_ptr<game::CHud> hud(new game::CHud());
    const lk::gui::TemplateLoadContext context{templates};
    static_cast<void>(hud->LoadFromTemplate(node, &context));
    hud->SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    hud->SetMode(static_cast<int32_t>(game::HudMode::HogTextList));
    hud->GetHogTextList()->SlideIn(true);
    return hud;
}

template <class Frame> double UsPerFrame(lk::graphics::CRenderer& renderer, const Frame& frame)
{
    return lk::bench::DrawnFramesUs(renderer, 0, kFramesPerRound, [&](int) { frame(); });
}

int Run(lk::graphics::CRenderer& renderer)
{
    lk::gui::RegisterGui();
    game::RegisterGame();
    int result = 0;
    {
        lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
        auto packages = std::make_shared<lk::res::CPackagePrefetchCtx>();
        static_cast<void>(manager->LoadPackage(Id("main_package"), packages));
        for (const auto& ref : *packages)
            if (const auto package = ref.lock())
                package->FinishPendingOperation();
        const lk::core::CSettingsGroup* node = nullptr;
        lk::core::CSettingsGroup* templates = nullptr;
        lk::res::CGuiFactory* gui = lk::res::CGuiFactory::GetInstance();
        if (!gui || !gui->FindGuiGroup(Id("gui"), "hud", "hud", true, node, templates))
        {
            std::fprintf(stderr, "bench_hud: the sample's template \"hud\" is not found\n");
            result = 1;
        }
        CBenchGameWindow window;
        std::unique_ptr<qe::CLevel> level =
            result == 0 ? g_Words.CreateLevel(game::ContextOfGameWindow(&window), nullptr) : nullptr;
        if (result == 0 && !level)
        {
            std::fprintf(stderr, "bench_hud: the level of words does not load\n");
            result = 1;
        }
        if (result == 0)
        {
            boost::intrusive_ptr<game::CHud> searching = LoadHud(*node, templates);
            boost::intrusive_ptr<game::CHud> fixed = LoadHud(*node, templates);
            game::CHogTextListWidget& list = *searching->GetHogTextList();
            list.Clear();
            for (int i = 0; i < kEntries; ++i)
                list.AddObject(level->FindObjectByPath("words/w" + std::to_string(i)));
            if (list.GetItems()->GetItems().size() != static_cast<size_t>(kEntries))
            {
                std::fprintf(stderr, "bench_hud: the list holds %zu entries\n", list.GetItems()->GetItems().size());
                return 1;
            }

            // The fixed labels: the same entry template, loaded as a plain layout, its label given the word once.
            game::CListBoxWidget& labels = *fixed->GetHogTextList()->GetItems();
            labels.Clear();
            const lk::core::CSettingsGroup* entry =
                fixed->GetHogTextList()->GetTemplateNode()->FindGroup(lk::core::SettingsName("hog_label"));
            const lk::gui::TemplateLoadContext context{templates};
            for (int i = 0; i < kEntries && entry; ++i)
            {
                boost::intrusive_ptr<game::CLayoutWidget> item(new game::CLayoutWidget());
                static_cast<void>(item->LoadFromTemplate(*entry, &context));
                if (auto* label = item->FindChildAs<lk::gui::CLabelWidget>(Id("label"), true).get())
                    label->SetText(u"$" + lk::AnsiToWide(std::to_string(kTextIds[i])));
                labels.AddItem(item);
            }

            const auto frame = [&renderer](game::CHud& hud) {
                return [&renderer, &hud] {
                    hud.UpdateTree();
                    hud.RenderTree(renderer);
                };
            };
            const auto searchFrame = frame(*searching);
            const auto fixedFrame = frame(*fixed);
            // Fonts and pictures upload, and the labels lay out, in the first frames of either path.
            static_cast<void>(UsPerFrame(renderer, searchFrame));
            static_cast<void>(UsPerFrame(renderer, fixedFrame));
            double searchUs = 0.0;
            double fixedUs = 0.0;
            lk::bench::InterleavedRounds(
                kRounds, [&](int) { return UsPerFrame(renderer, searchFrame); },
                [&](int) { return UsPerFrame(renderer, fixedFrame); }, searchUs, fixedUs);
            const double frames = kRounds * kFramesPerRound;
            searchUs /= frames;
            fixedUs /= frames;
            const double ratio = searchUs / fixedUs;
            std::printf("hud, word list of %d search entries %8.1f us per frame\n", kEntries, searchUs);
            std::printf("hud, word list of %d fixed labels   %8.1f us per frame\n", kEntries, fixedUs);
            std::printf("search entries / fixed labels       %8.2fx (goal at most 1.2x): %s\n", ratio,
                        ratio <= 1.2 ? "met" : "MISSED");
            searching.reset();
            fixed.reset();
        }
        level.reset();
        packages->clear();
    }
    game::UnregisterGame();
    lk::gui::UnregisterGui();
    return result;
}
} // namespace

int main()
{
    if (!WriteWordLevel(std::filesystem::temp_directory_path() / "lk_bench_hud_words", g_Words))
    {
        std::fprintf(stderr, "bench_hud: the level of words does not load\n");
        return 1;
    }
    return lk::bench::RunOnGameFolder("bench_hud", kWidth, kHeight, Run);
}
