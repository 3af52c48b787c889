// The hermits game over four figures a (100,100), b (300,200), c (500,100) and d (700,300), each a switch of the
// looks "normal" and "light" over scene areas, a reset button and the template ray (10 x 5): chains forwards and
// backwards complete, rays join the figures linked one after another, only the end of the chain unlinks, the reset
// clears everything, and a skip shows the looks of the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/minigames/hermits_game.h"
#include "game/minigames/puzzle_kit.h"
#include "game/widgets/switch_widget.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CHermitsGame;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

struct Figure
{
    const char* id;
    float x, y;
};
// The default sequence uses a, b and c; d is there as a figure outside it.
constexpr Figure kFigures[] = {{"a", 100, 100}, {"b", 300, 200}, {"c", 500, 100}, {"d", 700, 300}};

class HermitsGameTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterHermitsGameMinigame();
    }
    void TearDown() override
    {
        m_Game.reset();
        PuzzleKit::TearDown();
    }
    // Builds one switch per figure, plays the scene with the given sequence and finds the game.
    // "light" starts hidden both as a widget and as a scene area, so the two agree on the look
    // shown first.
    void Start(const char* sequence = "a b c")
    {
        std::string layout = R"(<layout_widget id="hermits_game" stretch="true">)";
        std::string objects;
        for (const Figure& f : kFigures)
        {
            const std::string s(f.id);
            layout +=
                "<game_switch_widget id=\"" + s + "\" stretch=\"true\" abs_pos=\"true\">" +
                "<button id=\"normal\" objects=\"" + s +
                "_normal\" center=\"false\" use_alpha=\"false\" abs_pos=\"true\"/>" +
                "<button id=\"light\" objects=\"" + s +
                "_light\" center=\"false\" use_alpha=\"false\" abs_pos=\"true\" hidden=\"true\"/></game_switch_widget>";
            objects += Area((s + "_normal").c_str(), f.x, f.y, 50.0f) +
                       Area((s + "_light").c_str(), f.x, f.y, 50.0f, "object_flags=\"2\"");
        }
        layout +=
            R"(<reset_button id="reset" objects="reset_area" center="false" use_alpha="false" abs_pos="true"/></layout_widget>)";
        Templates(layout);
        objects +=
            Area("reset_area", 700, 550, 40) +
            R"(<image id="ray" guid="r1" image_id="pic" offset="400 300" size="10 5" color="-1" object_flags="2"/>)" +
            Clip("select_sound") + Clip("deselect_sound") + Clip("reset_sound") + Area("door", 40, 560, 30);
        Play(objects, Block("m1", "hermits_game", {{"sequence", sequence}}, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* found = dynamic_cast<CHermitsGame*>(made.get()))
                m_Game = found;
        ASSERT_NE(m_Game, nullptr);
        Frames(1);
        TakeEvents();
    }
    game::CSwitchWidget& Hermit(const char* id)
    {
        return dynamic_cast<game::CSwitchWidget&>(*m_Game->FindChild(Name(id)));
    }
    // The id of the child the switch shows, so "normal" means unlinked and "light" linked.
    std::string Look(const char* id) { return Hermit(id).GetShownChild()->GetId().c_str(); }
    // A click on the figure's look; the clips it started.
    size_t Click(const char* id)
    {
        // The figures do not move, but the child that takes the click changes with the look, so
        // the place is asked of the one shown now. The 4 pixels bring the point inside the area,
        // off its corner.
        const lk::misc::FloatVector at = Hermit(id).GetShownChild()->GetAbsolutePosition(false);
        ClickScreen({static_cast<int32_t>(at.x) + 4, static_cast<int32_t>(at.y) + 4});
        // Counted before the frame runs, since the frame works through the queued actions.
        const size_t sounds = m_Game->GetActions().GetPendingCount();
        Frames(1);
        return sounds;
    }
    // Takes the events away, so a second call reports only what happened since the first.
    bool Completed()
    {
        const std::vector<std::string> events = TakeEvents();
        return std::find(events.begin(), events.end(), "completed hermits_game") != events.end();
    }
    // Compares addresses and never reads the object, so it can be asked about a ray that has been
    // removed.
    bool InScene(const qe::CSceneObject* object) const
    {
        const auto& objects = Scene()->GetObjects();
        return std::any_of(objects.begin(), objects.end(), [object](const auto& o) { return o.get() == object; });
    }
    std::vector<Name> Ids(std::initializer_list<const char*> ids)
    {
        std::vector<Name> names;
        for (const char* id : ids)
            names.emplace_back(id);
        return names;
    }

    boost::intrusive_ptr<CHermitsGame> m_Game;
};

TEST_F(HermitsGameTest, LinksDrawARayBetweenTheFiguresLinkedOneAfterAnother)
{
    Start();
    const qe::CSceneObject* original = Object("p/ray");
    EXPECT_EQ(Click("a"), 1u) << "select_sound";
    EXPECT_EQ(Look("a"), "light");
    EXPECT_TRUE(m_Game->GetRays().empty()) << "the first link draws none";
    EXPECT_EQ(Click("b"), 1u);
    ASSERT_EQ(m_Game->GetRays().size(), 1u);
    const qe::CSceneObject* ray = m_Game->GetRays()[0];
    EXPECT_TRUE(InScene(ray));
    EXPECT_FALSE(ray->HasFlag(qe::CSceneObject::kHidden));
    // The middle between a (100, 100) and b (300, 200).
    EXPECT_EQ(ray->GetPosition(), (lk::misc::FloatVector{200.0f, 150.0f}));
    EXPECT_FLOAT_EQ(ray->GetSize().x, 10.0f);
    // The length replaces the template's height of 5, here about 223.6, while the width stays 10.
    EXPECT_NEAR(ray->GetSize().y, std::hypot(200.0f, 100.0f), 1e-3);
    // The ray's long side is its y axis, so a quarter turn is added to the direction from b to a:
    // about -2.678 + 1.571 = -1.107.
    EXPECT_NEAR(ray->GetAngle(), std::atan2(-100.0f, -200.0f) + std::numbers::pi_v<float> / 2.0f, 1e-5);
    EXPECT_TRUE(original->HasFlag(qe::CSceneObject::kHidden)) << "the template stays";
    // A lower index is drawn later, so the copy goes directly before the template in the list.
    EXPECT_EQ(Scene()->IndexOfObject(ray) + 1, Scene()->IndexOfObject(original)) << "just above it";
    EXPECT_TRUE(Hermit("a").GetShownChild()->IsDisabled()) << "only the end of the chain takes clicks";
    EXPECT_FALSE(Hermit("b").GetShownChild()->IsDisabled());
}

TEST_F(HermitsGameTest, OnlyTheEndOfTheChainUnlinks)
{
    // Four figures in the sequence, so that linking a, b and c does not complete the game.
    Start("a b c d");
    Click("a");
    Click("b");
    Click("c");
    // An earlier one, even asked directly, is ignored.
    m_Game->Select(Hermit("a").GetShownChild(), Name("a"));
    // The direct call bypasses the disabled look, so the game itself has to refuse a figure that
    // is not the end of the chain.
    EXPECT_EQ(m_Game->GetEntered().size(), 3u);
    EXPECT_EQ(Click("a"), 0u) << "disabled";
    EXPECT_EQ(m_Game->GetRays().size(), 2u);

    // Fetched before the click, because unlinking c takes this ray out of the list.
    const qe::CSceneObject* last = m_Game->GetRays().back();
    EXPECT_EQ(Click("c"), 1u) << "deselect_sound";
    EXPECT_EQ(Look("c"), "normal");
    EXPECT_EQ(m_Game->GetEntered(), Ids({"a", "b"}));
    EXPECT_EQ(m_Game->GetRays().size(), 1u);
    EXPECT_FALSE(InScene(last));
    // With c gone, b is the end and takes clicks again; then a is. Unlinking works only from the
    // back.
    Click("b");
    Click("a");
    EXPECT_TRUE(m_Game->GetEntered().empty());
    EXPECT_TRUE(m_Game->GetRays().empty());
    EXPECT_EQ(m_Game->GetLastSelected(), nullptr);
    EXPECT_FALSE(Completed());
}

// One order of clicks and whether it completes the default sequence "a b c".
struct Chain
{
    std::vector<const char*> links;
    bool completes;
};

class HermitsChainTest : public HermitsGameTest, public ::testing::WithParamInterface<Chain>
{
};

TEST_P(HermitsChainTest, TheSequenceCompletesForwardsOrBackwards)
{
    Start();
    for (const char* id : GetParam().links)
        Click(id);
    EXPECT_EQ(Completed(), GetParam().completes);
    // A wrong chain is neither refused nor cleared by the game: its links stay until the player
    // undoes them, and a finished chain keeps its links too.
    EXPECT_EQ(m_Game->GetEntered().size(), GetParam().links.size()) << "every link accepted";
}

// The fourth case links more figures than the sequence has, and the last stops one short.
INSTANTIATE_TEST_SUITE_P(Cases, HermitsChainTest,
                         ::testing::Values(Chain{{"a", "b", "c"}, true}, Chain{{"c", "b", "a"}, true},
                                           Chain{{"a", "c", "b"}, false}, Chain{{"a", "c", "b", "d"}, false},
                                           Chain{{"a", "b"}, false}));

TEST_F(HermitsGameTest, TheResetClearsTheChainAlsoWhenEmpty)
{
    Start();
    ClickWidget(*m_Game->FindChild(Name("reset")));
    // The sound plays even though there was nothing to clear.
    EXPECT_EQ(m_Game->GetActions().GetPendingCount(), 1u) << "reset_sound";
    Frames(1);
    for (const char* id : {"a", "d", "c"})
        Click(id);
    // A copy, because the reset empties the game's own list and the old rays are looked up
    // afterwards. Three links give two rays.
    const std::vector<qe::CSceneObject*> rays = m_Game->GetRays();
    ASSERT_EQ(rays.size(), 2u);
    ClickWidget(*m_Game->FindChild(Name("reset")));
    Frames(1);
    // Goes over the whole set of figures, so b, which was never linked, is checked to have stayed
    // as it was.
    for (const Figure& f : kFigures)
        EXPECT_EQ(Look(f.id), "normal") << f.id;
    for (const qe::CSceneObject* ray : rays)
        EXPECT_FALSE(InScene(ray));
    EXPECT_TRUE(m_Game->GetEntered().empty());
    EXPECT_EQ(m_Game->GetLastSelected(), nullptr);
    // A new chain from anywhere.
    Click("c");
    Click("b");
    Click("a");
    // Backwards over the same figures: any link left from the chain before the reset would keep
    // this from completing.
    EXPECT_TRUE(Completed());
}

TEST_F(HermitsGameTest, ASkipShowsTheLooksOfTheChain)
{
    Start();
    Click("a");
    Click("b");
    m_Game->Skip();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Look("a"), "light");
    EXPECT_EQ(Look("b"), "light");
    // The skip completes the game without linking the rest of the sequence, so c keeps its first
    // look.
    EXPECT_EQ(Look("c"), "normal");
}
} // namespace
