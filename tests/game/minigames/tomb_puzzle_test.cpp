// The tomb puzzle over three symbols a, b and c (each a switch of an unlit and a lit button over scene areas, and a
// hidden glow) and a switch z whose buttons are named otherwise: presses toggle the symbols and fade their glows;
// the set switched on equal to "correct" (duplicates and order aside) completes once, and the glows then show the
// correct set.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/minigames/puzzle_kit.h"
#include "game/minigames/tomb_puzzle.h"
#include "game/widgets/switch_widget.h"
#include "qe/scene_object.h"

namespace
{
using game::CTombPuzzle;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

std::string Symbol(const char* id, const char* on = "enable", const char* off = "disable", bool lit = false)
{
    const std::string s(id);
    return "<switch_widget id=\"" + s + "\" stretch=\"true\" abs_pos=\"true\"><button id=\"" + on + "\" objects=\"" +
           s + "_off\" center=\"false\" abs_pos=\"true\"/><button id=\"" + off + "\" objects=\"" + s +
           "_on\" center=\"false\" abs_pos=\"true\" hidden=\"true\"/></switch_widget><glow id=\"" + s +
           "\" objects=\"" + s + "_glow\" center=\"false\" abs_pos=\"true\"" + (lit ? "" : " hidden=\"true\"") + "/>";
}

class TombPuzzleTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterTombPuzzleMinigame();
    }
    void TearDown() override
    {
        m_Puzzle.reset();
        PuzzleKit::TearDown();
    }
    // Symbols a, b, c and the odd z; with a lit, a's glow starts visible.
    void Start(std::optional<std::string> correct, bool aLit = false)
    {
        Templates("<layout_widget id=\"tomb_puzzle\" stretch=\"true\">" + Symbol("a", "enable", "disable", aLit) +
                  Symbol("b") + Symbol("c") + Symbol("z", "on", "off") + "</layout_widget>");
        game::RegisterSwitchWidgetType();
        std::string objects;
        float x = 100.0f;
        for (const char* id : {"a", "b", "c", "z"})
        {
            const std::string s(id);
            objects += Area((s + "_off").c_str(), x, 100.0f, 60.0f) +
                       Area((s + "_on").c_str(), x, 100.0f, 60.0f, "object_flags=\"2\"") +
                       Area((s + "_glow").c_str(), x, 300.0f, 60.0f, aLit && s == "a" ? "" : "object_flags=\"2\"");
            x += 150.0f;
        }
        std::vector<std::pair<std::string, std::string>> args;
        if (correct)
            args.emplace_back("correct", *correct);
        Play(objects + Area("door", 700, 500, 40), Block("m1", "tomb_puzzle", args, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* puzzle = dynamic_cast<CTombPuzzle*>(made.get()))
                m_Puzzle = puzzle;
        ASSERT_NE(m_Puzzle, nullptr);
        Frames(1);
        TakeEvents();
    }
    // The symbol's switch and glow share its id.
    template <class T> T& Child(const char* id)
    {
        for (const lk::gui::WidgetPtr& child : m_Puzzle->CLayoutWidget::GetChildren())
            if (auto* found = dynamic_cast<T*>(child.get()); found && found->GetId() == Name(id))
                return *found;
        throw std::logic_error(id);
    }
    game::CSwitchWidget& Switch(const char* id) { return Child<game::CSwitchWidget>(id); }
    // A click on the button the symbol's switch shows now.
    void Toggle(const char* id)
    {
        lk::gui::CBaseWidget* button = Switch(id).GetShownChild();
        ASSERT_NE(button, nullptr);
        ClickWidget(*button);
    }
    CTombPuzzle::Glow& GlowOf(const char* id) { return Child<CTombPuzzle::Glow>(id); }
    bool Lit(const char* id) const { return !Object(("p/" + std::string(id) + "_glow").c_str())->HasFlag(2); }
    std::vector<std::string> Completions()
    {
        std::vector<std::string> done;
        for (const std::string& e : TakeEvents())
            if (e == "completed tomb_puzzle")
                done.push_back(e);
        return done;
    }

    boost::intrusive_ptr<CTombPuzzle> m_Puzzle;
};

TEST_F(TombPuzzleTest, PressesToggleTheSymbolAndFadeItsGlow)
{
    Start(std::string("a b"));
    EXPECT_FALSE(m_Puzzle->UsesMinigameHud());
    Toggle("a");
    EXPECT_STREQ(Switch("a").GetShownChild()->GetId().c_str(), "disable");
    EXPECT_TRUE(Object("p/a_off")->HasFlag(2));
    EXPECT_FALSE(Object("p/a_on")->HasFlag(2));
    EXPECT_EQ(m_Puzzle->GetEnabled(), (std::set<Name>{Name("a")}));
    Run(300);
    const float half = Object("p/a_glow")->GetAlpha();
    EXPECT_TRUE(Lit("a"));
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 1.0f) << "the glow fades in over its time";
    Run(400);
    EXPECT_FLOAT_EQ(Object("p/a_glow")->GetAlpha(), 1.0f);

    Toggle("a");
    EXPECT_STREQ(Switch("a").GetShownChild()->GetId().c_str(), "enable");
    EXPECT_TRUE(m_Puzzle->GetEnabled().empty());
    Run(700);
    EXPECT_FALSE(Lit("a"));
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TombPuzzleTest, TheCorrectSetCompletesWhateverItsOrderAndRepeatsAndOnlyOnce)
{
    Start(std::string("b  a b"));
    Toggle("c");
    Toggle("b");
    Toggle("a");
    EXPECT_TRUE(Completions().empty()) << "c is not of the set";
    Toggle("c");
    EXPECT_EQ(Completions().size(), 1u);
    // The glows show the correct set at once.
    EXPECT_TRUE(Lit("a"));
    EXPECT_TRUE(Lit("b"));
    EXPECT_FALSE(Lit("c"));
    // Toggles after the win (pressed straight: the finished minigame leaves the screen) never complete again; their
    // glows switch without a fade.
    const auto press = [this] {
        m_Puzzle->OnButtonPressed(dynamic_cast<CTombPuzzle::Button&>(*Switch("a").GetShownChild()));
    };
    press();
    EXPECT_FALSE(Lit("a"));
    press();
    EXPECT_TRUE(Lit("a"));
    EXPECT_FALSE(GlowOf("a").IsDisabled()) << "no transition runs";
    Frames(3);
    EXPECT_TRUE(Object("p/door")->HasFlag(2)) << "the block went on";
    Frames(2);
    EXPECT_TRUE(Completions().empty());
}

class TombEmptyCorrectTest : public TombPuzzleTest, public ::testing::WithParamInterface<std::optional<std::string>>
{
};

TEST_P(TombEmptyCorrectTest, CompletesAtTheFirstDisable)
{
    Start(GetParam());
    Toggle("b");
    EXPECT_TRUE(Completions().empty());
    Toggle("b");
    EXPECT_EQ(Completions().size(), 1u);
    EXPECT_FALSE(Lit("b"));
}

INSTANTIATE_TEST_SUITE_P(EmptyOrAbsent, TombEmptyCorrectTest,
                         ::testing::Values(std::optional<std::string>(" "), std::optional<std::string>()));

TEST_F(TombPuzzleTest, ASwitchWithOtherButtonNamesNeverCounts)
{
    Start(std::string("a"));
    Toggle("z");
    EXPECT_STREQ(Switch("z").GetShownChild()->GetId().c_str(), "off");
    EXPECT_TRUE(m_Puzzle->GetEnabled().empty());
    Run(700);
    EXPECT_FALSE(Lit("z"));
    Toggle("a");
    EXPECT_EQ(Completions().size(), 1u);
}

TEST_F(TombPuzzleTest, AGlowAlreadyVisibleShowsWithoutAFade)
{
    Start(std::string("b"), true);
    ASSERT_TRUE(Lit("a"));
    Toggle("a");
    EXPECT_TRUE(Lit("a"));
    EXPECT_FALSE(GlowOf("a").IsDisabled()) << "no transition runs";
}
} // namespace
