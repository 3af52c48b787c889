// libFuzzer target: any bytes read as a game save (".save", into the game root through the fresh tree a load
// uses) and as a minigame save (".mg", into a minigames root under which the sample's chest puzzle and a node of
// the same shape as a minigame's live; members naming neither are logged and skipped). Nothing breaks; a
// file that does not load leaves the root as it was, and one that loads saves into a text that loads again. Texts
// of bytes that are no UTF-8 come back with replacement characters, which can make an id too long for its field:
// from the second save on, a text loads back to itself. A save that loads is restored into a HUD of two panels made
// from a small template over a small level, as a HUD in play is: the HUD takes it, and what it then saves it
// restores and saves again unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/settings/settings.h"
#include "fuzz/quiet_fuzz_target.h"
#include "game/app/game_save.h"
#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "game/hud/inventory.h"
#include "game/hud/task_widget.h"
#include "game/minigames/chest_puzzle.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/switch_widget.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/level_compiler.h"

namespace
{
using gamestate::Id;

class CFuzzMinigame : public gamestate::CSavableGameState
{
public:
    CFuzzMinigame(gamestate::ISavable* parent, const char* id)
        : CSavableGameState(parent, Id(id)), m_Step(this, Id("step")), m_Pieces(this, Id("pieces"))
    {
    }
    gamestate::CSavable<float> m_Step;
    gamestate::CSavableContainer<int32_t> m_Pieces;
};

// Loads the text into a fresh root twice over: each text loads, and the second save gives the text it loaded.
// `reload` reads a text into a fresh root and answers that root's text, or nothing when it did not load.
template <class Reload> void CheckSettles(std::string saved, Reload reload)
{
    for (int round = 0; round < 2; ++round)
    {
        std::string next;
        lk::test::FuzzCheck(reload(saved, next));
        lk::test::FuzzCheck(round == 0 || next == saved);
        saved = next;
    }
}

// The saves' items may name the objects of scene_a and the close-up "closeup"; the main panel has its lock.
class CFuzzHud
{
public:
    CFuzzHud()
    {
        // No player's folder is read or written.
        game::CProfileManager::CreateInstance(std::u16string());
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterListboxWidgetType();
        game::RegisterSwitchWidgetType();
        game::RegisterSlideLockType();
        game::RegisterTaskWidgetType();
        BuildLevel();
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        const std::string cells = R"(<listbox_widget id="cells" abs_pos="true" x="0" y="0" width="400" height="80"/>
            <inventory_cell_widget id="base_cell" width="80" height="80">
                <image_widget id="inv_icon" abs_pos="true" x="0" y="0" width="80" height="80"/>
                <label_widget id="composite" abs_pos="true" x="0" y="60" width="80" height="20"/>
            </inventory_cell_widget>)";
        const std::string xml = header + R"(<hud id="hud" width="1000" height="800">
            <inventory_widget id="other" abs_pos="true" x="0" y="0" width="400" height="80" hidden_y="-80">)" +
                                cells + R"(</inventory_widget>
            <inventory_widget id="inventory" abs_pos="true" x="0" y="700" width="500" height="100" hidden_y="80">)" +
                                cells + R"(<slide_lock id="lock" abs_pos="true" x="450" y="0" width="20" height="20">
                    <switch_widget id="states" abs_pos="true">
                        <box_widget id="uncheck" width="20" height="20"/><box_widget id="check" width="20" height="20"/>
                    </switch_widget>
                </slide_lock>
            </inventory_widget>
            <task_widget id="task" abs_pos="true" x="0" y="100" width="300" height="200">
                <listbox_widget id="task_list" abs_pos="true" x="0" y="0" width="300" height="200"/>
            </task_widget></hud>)";
        lk::test::FuzzCheck(m_Element.LoadXmlString(xml.c_str()) &&
                            m_Templates.LoadXmlString((header + "<T/>").c_str()));
        m_Root = new lk::gui::CWidget(gamestate::Id("root"));
        m_Root->SetSize(1000.0f, 800.0f);
        m_Hud = new game::CHud();
        const lk::gui::TemplateLoadContext context{&m_Templates.GetFirstGroup()};
        lk::test::FuzzCheck(m_Hud->LoadFromTemplate(m_Element.GetFirstGroup(), &context));
        lk::test::FuzzCheck(m_Hud->GetInventories().size() == 2 && m_Hud->GetTaskWidget());
        m_Root->AddChild(m_Hud);
    }

    void Restore(const game::CHudState& state)
    {
        lk::test::FuzzCheck(m_Hud->RestoreState(state, m_Level.get()));
        for (const game::CInventory* panel : m_Hud->GetInventories())
            lk::test::FuzzCheck(panel->GetItems().size() <= game::CInventory::kMaxCells);
        game::CHudState first;
        m_Hud->SaveState(first);
        lk::test::FuzzCheck(m_Hud->RestoreState(first, m_Level.get()));
        game::CHudState second;
        m_Hud->SaveState(second);
        lk::test::FuzzCheck(gamestate::SavedText(first) == gamestate::SavedText(second));
    }

private:
    void BuildLevel()
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("lk_fuzz_game_save_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::string points = R"(<point offset="0 0"/><point offset="10 0"/><point offset="10 10"/>)";
        std::ofstream(folder / "level.xml")
            << decl << R"(<level id="fuzz"><scenes><scene id="scene_a"/><scene id="closeup"/></scenes></level>)";
        std::ofstream(folder / "scene_a.xml")
            << decl << R"(<scene id="scene_a" guid="s1" flags="1" size="800 600"><objects>)"
            << R"(<area id="key" guid="o1">)" << points << R"(</area><area id="gem" guid="o2">)" << points
            << "</area></objects></scene>";
        std::ofstream(folder / "closeup.xml")
            << decl << R"(<scene id="closeup" guid="s2" flags="2" size="800 600"><objects/></scene>)";
        qe::CLevelCompiler compiler;
        const bool compiled = compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), m_Data) == 0;
        std::filesystem::remove_all(folder);
        lk::test::FuzzCheck(compiled);
        m_Level = std::make_unique<qe::CLevel>();
        lk::test::FuzzCheck(m_Level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
    }

    lk::fs::FileData m_Data;
    std::unique_ptr<qe::CLevel> m_Level;
    lk::core::CSettings m_Element;
    lk::core::CSettings m_Templates;
    boost::intrusive_ptr<lk::gui::CWidget> m_Root;
    boost::intrusive_ptr<game::CHud> m_Hud;
};

CFuzzHud& FuzzHud()
{
    // Made on the first input and kept: the HUD goes on from restore to restore, as in play.
    static CFuzzHud* const hud = new CFuzzHud();
    return *hud;
}

void FuzzGameState(const std::string& text)
{
    game::GameStateRoot root(nullptr, Id("state"));
    root.GetBaseState().m_Hud.m_State = 9;
    const std::string before = root.MakeStateText();
    if (game::ReadGameStateText(root, text.data(), text.size(), u"fuzz.save") != gamestate::kReadLoaded)
    {
        lk::test::FuzzCheck(root.MakeStateText() == before);
        return;
    }
    FuzzHud().Restore(root.GetBaseState().m_Hud);
    CheckSettles(root.MakeStateText(), [](const std::string& saved, std::string& next) {
        game::GameStateRoot again(nullptr, Id("state"));
        if (game::ReadGameStateText(again, saved.data(), saved.size(), u"again.save") != gamestate::kReadLoaded)
            return false;
        next = again.MakeStateText();
        return true;
    });
}

void FuzzMinigames(const std::string& text)
{
    game::MinigamesRoot root(nullptr, Id("minigames"));
    // Held by count, as every minigame is; it leaves the root before the root goes.
    const game::MinigamePtr chest(new game::CChestPuzzle(&root.GetBaseState()));
    CFuzzMinigame clock(&root.GetBaseState(), "clock");
    if (root.ReadStateText(text.data(), text.size(), u"fuzz.mg") != gamestate::kReadLoaded)
        return;
    CheckSettles(root.MakeStateText(), [](const std::string& saved, std::string& next) {
        game::MinigamesRoot again(nullptr, Id("minigames"));
        const game::MinigamePtr chestAgain(new game::CChestPuzzle(&again.GetBaseState()));
        CFuzzMinigame clockAgain(&again.GetBaseState(), "clock");
        if (again.ReadStateText(saved.data(), saved.size(), u"again.mg") != gamestate::kReadLoaded)
            return false;
        next = again.MakeStateText();
        return true;
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzGameState(text);
    FuzzMinigames(text);
    return 0;
}
