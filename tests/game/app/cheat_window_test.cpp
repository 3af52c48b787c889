// The developer cheat window over scenes of a scripted level: a button per action and scene block, coloured by the
// block's name, that runs the block whatever its inputs and closes the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/cheat_window.h"
#include "game/app/game_window_fixture.h"
#include "game/app/registration.h"
#include "game/widgets/list_box_widget.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "gui/widgets/button_widget.h"
#include "qe/script_fixture.h"

namespace
{
using lk::misc::Color;

// Two layouts and one button template share this document: "cheat_window" gives the list "cheats"
// and two fixed buttons, "odd_window" mixes an element of no registered type with "insets", which
// is no widget either. The last test needs both kinds side by side.
constexpr const char* kCheatTemplate =
    R"(<layout_widget id="cheat_window"><listbox_widget id="cheats" size="10 40" orient="vertical" crop_content="true"/>)"
    R"(<button_widget id="map"/><button_widget id="complete_level"/></layout_widget>)"
    R"(<layout_widget id="odd_window"><no_such_widget id="ghost"/><insets left="1"/></layout_widget>)"
    R"(<button_template id="button_cheats" label_template="cheat_label" justification="right bottom"/>)";
// The label template sits in a second document, so the scale of 2 reaches a button only if
// "button_cheats" finds its label template across the two.
constexpr const char* kSharedTemplates = R"(<label_template id="cheat_label" label_font_scale="2"/>)";

class CheatWindowTest : public qe::test::ScriptRuntimeTest
{
protected:
    // The base fixture comes first, then the factory and the widget types, and only then the
    // templates and the level that rely on them. TearDown undoes this in reverse.
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        lk::res::CGuiFactory::CreateInstance();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterGame();
        // The game's templates asset "gui" holds the label of the block buttons.
        lk::test::LoadGuiTemplates(m_Documents, kCheatTemplate, kSharedTemplates, "gui");
        // Blocks "goto_ms_door" waits on "take_key", which is not done; "intro" runs by itself and is not listed.
        BuildLevel({{"a",
                     "a1",
                     {"door", "key", "exit"},
                     R"(<action_block guid="c1" id="take_key" object="key"><correct_commands>)"
                     R"(<note text="key"/></correct_commands></action_block>)"
                     R"(<action_block guid="c2" id="goto_ms_door" object="door"><condition_inputs>)"
                     R"(<input guid="c1"/></condition_inputs><correct_commands><note text="door"/>)"
                     R"(</correct_commands></action_block>)"
                     R"(<scene_block guid="c3" id="go_b" object="exit" scene="b"/>)"
                     R"(<auto_action_block guid="c4" id="intro"><commands><note text="intro"/></commands>)"
                     R"(</auto_action_block>)",
                     "1"},
                    {"b",
                     "b1",
                     {"lever"},
                     R"(<action_block guid="d1" id="use_lever" object="lever"><correct_commands>)"
                     R"(<note text="lever"/></correct_commands></action_block>)",
                     "2"},
                    {"c", "e1", {"wall"}, "", "0"}});
        // Building the level lets "intro" leave its note. Dropping it here means a test that
        // presses a button sees only the notes of that press.
        TakeNotes();
    }
    void TearDown() override
    {
        // The window refers to a scene of the level and holds widgets, so it is released while the
        // factory and the script runtime still exist.
        m_Window.reset();
        lk::res::CGuiFactory::DestroyInstance();
        ScriptRuntimeTest::TearDown();
    }

    // The fixture owns the window through m_Window. A second call replaces it, so a reference kept
    // from an earlier call must not be used afterwards.
    game::CCheatWindow& Open(const char* scene)
    {
        m_Window = new game::CCheatWindow(&SceneOf(scene), nullptr);
        return *m_Window;
    }
    // The listed buttons' texts, in list order.
    std::vector<std::string> Listed() const
    {
        // The cast is unchecked and relies on the list holding nothing but buttons. Each UTF-16
        // unit is narrowed to one char, which keeps the ASCII names of these scenes intact.
        std::vector<std::string> texts;
        for (const lk::gui::WidgetPtr& item : m_Window->GetList()->GetItems())
        {
            const std::u16string text = static_cast<lk::gui::CButtonWidget&>(*item).GetLabelText();
            texts.emplace_back(text.begin(), text.end());
        }
        return texts;
    }
    // Finds a button by its label and returns the first match. A miss records a failure without
    // stopping the test and hands back the first item, because a reference must name something;
    // the list must therefore not be empty.
    lk::gui::CButtonWidget& Button(const char* text) const
    {
        for (const lk::gui::WidgetPtr& item : m_Window->GetList()->GetItems())
        {
            auto& button = static_cast<lk::gui::CButtonWidget&>(*item);
            // The ASCII name is widened char by char, so that both sides compare as UTF-16.
            if (button.GetLabelText() == std::u16string(text, text + std::char_traits<char>::length(text)))
                return button;
        }
        ADD_FAILURE() << "no button " << text;
        return static_cast<lk::gui::CButtonWidget&>(*m_Window->GetList()->GetItems().front());
    }

    std::string m_Documents[2];
    boost::intrusive_ptr<game::CCheatWindow> m_Window;
};

TEST_F(CheatWindowTest, ListsTheActionAndSceneBlocksByGuidAndNameAtTheRenderSize)
{
    game::CCheatWindow& window = Open("a");
    // The order is that of the blocks in the scene's script: c1, c2, c3. The automatic block c4 is
    // left out, which makes three buttons.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"take_key", "goto_ms_door", "go_b"}));
    EXPECT_EQ(window.GetButtonBlocks().size(), 3u);
    const qe::scripts::CBlockBase& block = Block("go_b");
    // A button's id is its block's guid in decimal, while its label is the block's name. The map
    // leads from the button's address back to the very same block object, not to an equal one.
    EXPECT_EQ(std::string(Button("go_b").GetId().c_str()), std::to_string(block.GetGuid()));
    EXPECT_EQ(window.GetButtonBlocks().at(&Button("go_b")), &block);
    // Without a game: the design size; a quarter of its width per button.
    EXPECT_EQ(window.GetSize(), (lk::misc::FloatVector{1366.0f, 768.0f}));
    EXPECT_FLOAT_EQ(window.GetList()->GetSize().x, 1366.0f);
    // 1366 / 4 = 341.5 for the width; the height of 130 does not follow from the window's 768.
    EXPECT_EQ(Button("go_b").GetSize(), (lk::misc::FloatVector{341.5f, 130.0f}));
    EXPECT_EQ(Button("goto_ms_door").GetColor(), Color(7, 164, 248, 220));
    // The label from "button_cheats" of the templates "gui", with its label template.
    const lk::gui::CLabelWidget& label = *Button("go_b").GetLabel();
    // The template's justification "right bottom" becomes two flags joined in one value.
    EXPECT_EQ(label.GetTextFlags(), lk::graphics::kTextRight | lk::graphics::kTextBottom);
    EXPECT_FLOAT_EQ(label.GetFontScale(), 2.0f);
    EXPECT_EQ(Button("take_key").GetColor(), Color(128, 251, 67, 220));
}

TEST_F(CheatWindowTest, TheFirstMatchingNameRuleColoursTheButton)
{
    // The order of the rules shows in names that fit two of them: "goto_ms_cellar" has both "go"
    // and "ms" and takes the "ms" colour, "take_use_key" takes that of "take" rather than "use".
    // "cellar_ms" and "hallgoto" show that the matching part may stand at the end of a name. A
    // name that fits no rule, the empty one included, is red.
    const struct
    {
        const char* name;
        Color color;
    } cases[] = {
        {"goto_ms_cellar", Color(7, 164, 248, 220)},
        {"cellar_ms", Color(7, 164, 248, 220)},
        {"go_hall", Color(247, 251, 70, 220)},
        {"back_hall", Color(247, 251, 70, 220)},
        {"hallgoto", Color(247, 251, 70, 220)},
        {"take_use_key", Color(128, 251, 67, 220)},
        {"use_key", Color(245, 255, 66, 190)},
        {"insert_coin", Color(245, 255, 66, 190)},
        {"minigame_lens", Color(132, 80, 241, 220)},
        {"door", Color(255, 0, 0, 220)},
        {"", Color(255, 0, 0, 220)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::CCheatWindow::GetBlockColor(qe::LevelText(c.name)), c.color) << c.name;
}

TEST_F(CheatWindowTest, APressRunsItsBlockWhateverItsInputsAndClosesTheWindow)
{
    game::CCheatWindow& window = Open("a");
    // The input of "goto_ms_door" is "take_key", which has not been done, so in play the block
    // would still wait. The single note "door" proves that its command ran anyway and that
    // "take_key" was not run along with it.
    Button("goto_ms_door").OnPressed();
    EXPECT_EQ(TakeNotes(), std::vector<std::string>{"door"});
    EXPECT_TRUE(window.IsClosing());
}

TEST_F(CheatWindowTest, MapOnlyClosesAndAnotherEventDoesNothing)
{
    game::CCheatWindow& window = Open("a");
    // The sender is a real listed button, so only the event's name can be why nothing happens.
    window.OnEvent("over", &Button("take_key"));
    EXPECT_FALSE(window.IsClosing());
    auto map = window.FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>("map"), true);
    // Stops the test on a missing button, before the pointer is used.
    ASSERT_TRUE(map);
    map->OnPressed();
    // "map" has no block behind it: no note appears, yet the window closes as it does after a
    // block's button.
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_TRUE(window.IsClosing());
}

TEST_F(CheatWindowTest, AMinisceneListsItsOwnBlocksAndAScriptlessSceneOnlyTheTemplateButtons)
{
    // Only the list is checked here, since the next call replaces this window. Nothing from scene
    // "a" may show up in it.
    Open("b");
    EXPECT_EQ(Listed(), std::vector<std::string>{"use_lever"});
    // The script of scene "c" is empty, so the list has no items, while "map" and "complete_level"
    // come from the layout and stay.
    game::CCheatWindow& plain = Open("c");
    EXPECT_TRUE(plain.GetList()->GetItems().empty());
    EXPECT_TRUE(plain.FindChild(lk::String<char, 88>("map"), true));
    EXPECT_TRUE(plain.FindChild(lk::String<char, 88>("complete_level"), true));
}

TEST_F(CheatWindowTest, ATemplateNamingAnUnregisteredTypeMakesNoWidgetAndSaysSo)
{
    // The base window is made straight from the layout's name, with no scene. The local pointer
    // lets go of it at the end of the test, before TearDown destroys the factory.
    const boost::intrusive_ptr<game::CBaseGameWindow> window(new game::CBaseGameWindow("odd_window"));
    EXPECT_FALSE(window->FindChild(lk::String<char, 88>("ghost"), true));
    const std::string log = LogText();
    EXPECT_NE(log.find("no widget type 'no_such_widget': the element 'ghost' makes no widget"), std::string::npos);
    // "insets" makes no widget either, but it is a known child element and must not be reported as
    // a missing type.
    EXPECT_EQ(log.find("no widget type 'insets'"), std::string::npos);
}
} // namespace
