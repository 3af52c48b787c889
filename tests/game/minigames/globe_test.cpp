// The globe over buttons a, b, c and abc (each a universal button with the layout looks "normal" and "pressed"; b's
// pressed look fades in within 100 ms, the others' in 600 ms): presses compared once their pressed look has faded
// in, a mismatch releasing that button at once and the matched ones one fade of "normal" later, the last match
// completing, whole-id comparison, the close releasing waiting buttons, and an empty sequence ignored.
#include <gtest/gtest.h>

#include <string>

#include "game/minigames/globe.h"
#include "game/minigames/puzzle_kit.h"

namespace
{
using game::CGlobe;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

std::string Button(const char* id, int x, int pressedFade = 600)
{
    const std::string at = " abs_pos=\"true\" x=\"" + std::to_string(x) + "\" y=\"100\" width=\"80\" height=\"80\"";
    return std::string("<button id=\"") + id + "\"" + at +
           "><layout_widget id=\"normal\" width=\"80\" height=\"80\"/>" +
           "<layout_widget id=\"pressed\" width=\"80\" height=\"80\" hidden=\"true\" fade_in=\"" +
           std::to_string(pressedFade) + "\"/></button>";
}

class GlobeTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterGlobeMinigame();
    }
    void TearDown() override
    {
        m_Globe.reset();
        PuzzleKit::TearDown();
    }
    void Start(const char* sequence)
    {
        Templates(R"(<layout_widget id="globe" width="800" height="600">)" + Button("a", 100) + Button("b", 250, 100) +
                  Button("c", 400) + Button("abc", 550) + "</layout_widget>");
        Play(Clip("select_sound") + Clip("reset_sound") + Area("door", 700, 500, 40),
             Block("m1", "globe", {{"sequence", sequence}}, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* globe = dynamic_cast<CGlobe*>(made.get()))
                m_Globe = globe;
        ASSERT_NE(m_Globe, nullptr);
        Frames(1);
        TakeEvents();
    }
    lk::gui::CBaseWidget& Look(const char* button, const char* look)
    {
        return *m_Globe->FindChild(Name(button))->FindChild(Name(look), false);
    }
    // Released: "normal" shown, "pressed" hidden.
    bool Released(const char* button)
    {
        return !Look(button, "normal").IsHidden() && Look(button, "pressed").IsHidden();
    }
    bool Completed()
    {
        for (const std::string& e : TakeEvents())
            if (e == "completed globe")
                return true;
        return false;
    }

    boost::intrusive_ptr<CGlobe> m_Globe;
};

TEST_F(GlobeTest, AMismatchReleasesItAtOnceAndTheMatchedOnesOneFadeLater)
{
    Start("a b c");
    EXPECT_EQ(m_Globe->GetRemaining(), 3);
    Press(*m_Globe, "a");
    Run(580);
    EXPECT_EQ(m_Globe->GetRemaining(), 3) << "compared once the pressed look has faded in";
    Frames(2);
    EXPECT_EQ(m_Globe->GetRemaining(), 2);
    Press(*m_Globe, "a");
    Press(*m_Globe, "c");
    Run(620);
    EXPECT_EQ(m_Globe->GetRemaining(), 3) << "c reset";
    EXPECT_FALSE(Look("c", "normal").IsHidden());
    EXPECT_FALSE(Released("a")) << "a waits for c's normal look";
    Run(560);
    EXPECT_FALSE(Released("a"));
    Run(80);
    EXPECT_FALSE(Look("a", "normal").IsHidden()) << "a reset";
    EXPECT_EQ(m_Globe->GetRemaining(), 3);
    Run(1300);
    EXPECT_TRUE(Released("a"));
    EXPECT_TRUE(Released("c"));
    EXPECT_FALSE(Completed());

    // Released, both take presses again: the sequence from its start completes at the last match, at once.
    for (const char* id : {"a", "b"})
    {
        Press(*m_Globe, id);
        Run(700);
    }
    Press(*m_Globe, "c");
    Run(580);
    EXPECT_FALSE(Completed());
    Frames(2);
    EXPECT_TRUE(Completed());
    EXPECT_FALSE(Released("c")) << "the last keeps its pressed look";
    Frames(3);
    EXPECT_TRUE(Object("p/door")->HasFlag(2));
}

TEST_F(GlobeTest, QuickPressesAreComparedInTheOrderTheirLooksFinish)
{
    Start("a b c");
    Press(*m_Globe, "a");
    Frames(5);
    Press(*m_Globe, "b");
    // b's look, quicker, is compared first, against "a".
    Run(140);
    EXPECT_FALSE(Look("b", "normal").IsHidden()) << "b reset";
    EXPECT_EQ(m_Globe->GetRemaining(), 3);
    Run(500);
    EXPECT_EQ(m_Globe->GetRemaining(), 2) << "a against \"a\"";
    // b's normal look, never hidden yet, came back at once, before a waited: a stays pressed.
    Run(1300);
    EXPECT_FALSE(Released("a"));
    EXPECT_TRUE(Released("b"));
    EXPECT_EQ(m_Globe->GetRemaining(), 2);
}

TEST_F(GlobeTest, ClosingReleasesTheWaitingButtons)
{
    Start("a b c");
    Press(*m_Globe, "a");
    Run(700);
    ASSERT_EQ(m_Globe->GetRemaining(), 2);
    m_Globe->Skip();
    Frames(2);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed globe", "skiped globe", "closed globe"}));
    EXPECT_EQ(m_Globe->GetParent(), nullptr);
    EXPECT_FALSE(Look("a", "normal").IsHidden());
    EXPECT_EQ(m_Globe->GetRemaining(), 3);
}

struct Compare
{
    const char* sequence;
    const char* pressed;
    bool completes;
};

class GlobeCompareTest : public GlobeTest, public ::testing::WithParamInterface<Compare>
{
};

TEST_P(GlobeCompareTest, IdsAreComparedExactlyAndWhole)
{
    Start(GetParam().sequence);
    Press(*m_Globe, GetParam().pressed);
    Run(1400);
    EXPECT_EQ(Completed(), GetParam().completes);
    EXPECT_EQ(Released(GetParam().pressed), !GetParam().completes);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobeCompareTest,
                         ::testing::Values(Compare{"a", "a", true}, Compare{"A", "a", false},
                                           Compare{"ab", "abc", false}, Compare{"abc", "abc", true},
                                           Compare{"a b", "b", false}));

class GlobeEmptyTest : public GlobeTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(GlobeEmptyTest, AnEmptySequenceIgnoresPressesAndCanBeSkipped)
{
    Start(GetParam());
    Press(*m_Globe, "a");
    Run(700);
    EXPECT_TRUE(Released("a"));
    EXPECT_TRUE(TakeEvents().empty());
    m_Globe->Skip();
    EXPECT_EQ(TakeEvents().at(1), "completed globe");
}

INSTANTIATE_TEST_SUITE_P(Cases, GlobeEmptyTest, ::testing::Values("", "   "));
} // namespace
