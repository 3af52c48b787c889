// The masks puzzle. Its reading of tokens and roller lists; light on hand-made columns of four rollers (no scene);
// and play on a scene of three trays ("1" straight, "2" swapping columns 0 and 1, "3" swapping 1 and 2), their
// glows, four spin videos a side, three masks and eyes and the roller buttons, on a stepped clock: the stage from
// the visible masks, the win of 2F, turns, a late spin during a win and the skip.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/masks.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/video_object.h"

namespace
{
using game::CMasks;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Pair = CMasks::PointPair;

// One token and what reading it must give; pair counts only when valid is true, so the rejected
// cases leave it empty.
struct TokenCase
{
    const char* token;
    bool valid;
    Pair pair;
};

class MasksTokenTest : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(MasksTokenTest, APointTokenNamesTwoPointsInOrder)
{
    // Both points start at -1, which no valid token can give, so a reader that returned true
    // without writing the pair would fail the comparison below.
    Pair pair{-1, -1};
    EXPECT_EQ(CMasks::ReadPointToken(GetParam().token, pair), GetParam().valid) << GetParam().token;
    if (GetParam().valid)
    {
        EXPECT_EQ(pair, GetParam().pair) << GetParam().token;
    }
}

// Points run from 0 to 5 and the pair comes out with the smaller first, whatever stands between
// the digits: "4-1" and "4x1" both give {1, 4}. A single "3" joins a point to itself, "0-5-9"
// keeps its first two numbers, and "14" is refused as one number out of range, not split into 1
// and 4.
INSTANTIATE_TEST_SUITE_P(Cases, MasksTokenTest,
                         ::testing::Values(TokenCase{"1-4", true, {1, 4}}, TokenCase{"4-1", true, {1, 4}},
                                           TokenCase{"4x1", true, {1, 4}}, TokenCase{"3", true, {3, 3}},
                                           TokenCase{"0-5-9", true, {0, 5}}, TokenCase{"14", false, {}},
                                           TokenCase{"1-6", false, {}}, TokenCase{"x", false, {}},
                                           TokenCase{"", false, {}}));

TEST(MasksListTest, RangesNumbersAndDecimals)
{
    // Here "1-3" gives 1 to 3, "5" gives itself, the backward "9-7" matches nothing, and "x",
    // without digits, reads as 0, which is why 0 is in the list.
    const CMasks::TrayList list = CMasks::ReadTrayList("1-3 5 9-7 x");
    for (int32_t n : {0, 1, 2, 3, 5})
        EXPECT_TRUE(list.Contains(n)) << n;
    for (int32_t n : {4, 6, 7, 8, 9})
        EXPECT_FALSE(list.Contains(n)) << n;
    // A range as wide as the integers is one entry.
    EXPECT_TRUE(CMasks::ReadTrayList("0-99999999999").Contains(INT_MAX));
    EXPECT_TRUE(CMasks::ReadTrayList(" ").m_Ranges.empty());
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit. Text without a number gives 0, and a value too large stays at INT_MAX instead of
    // wrapping round.
    EXPECT_EQ(CMasks::ReadDecimal("  +12ab"), 12);
    EXPECT_EQ(CMasks::ReadDecimal("-3"), -3);
    EXPECT_EQ(CMasks::ReadDecimal("ab"), 0);
    EXPECT_EQ(CMasks::ReadDecimal("99999999999"), INT_MAX);
}

TEST(MasksListTest, ALaterConnectionWordOverwritesThePoint)
{
    CMasks::Tray tray;
    // Each word is written in both directions, in order. "0-3" sets 0 to 3 and 3 to 0; "4-0" then
    // sets 4 to 0 and replaces 0's target with 4, while 3 still leads to 0. So the map need not be
    // symmetric. "2" leads to itself, and "7-1" and "3-" add nothing.
    tray.ParseConnections("0-3 4-0 2 7-1 3-");
    EXPECT_EQ(tray.m_Connections, (std::map<int32_t, int32_t>{{0, 4}, {2, 2}, {3, 0}, {4, 0}}));
}

// Four rollers of one tray each, every glow pair 0 to 5 present, linked between two rows; no scene.
class MasksColumnTest : public ::testing::Test
{
protected:
    // Takes one connection string per roller, top first, so the list must hold four. LinkColumn
    // comes last, once every roller has its tray and glows.
    void Build(const std::vector<const char*>& connections)
    {
        for (size_t k = 0; k < m_Rollers.size(); ++k)
        {
            CMasks::Roller& roller = m_Rollers[k];
            for (int32_t a = 0; a < CMasks::kPointCount; ++a)
            {
                // Starting b at a gives each unordered pair once, smaller point first, the same
                // form in which tokens are read; pairs of a point with itself are included.
                for (int32_t b = a; b < CMasks::kPointCount; ++b)
                {
                    roller.m_Glows[{a, b}] = new CMasks::Look(nullptr);
                    // Every glow starts hidden, so whatever Lit() later reports was lit by the
                    // test's own calls.
                    roller.m_Glows[{a, b}]->AddFlags(lk::gui::CBaseWidget::kHidden);
                }
            }
            roller.m_Trays.emplace_back();
            // Relink follows the growth of the tray list, since adding to a vector may move its
            // elements; the connections are then written into the tray where it lies.
            roller.Relink();
            roller.m_Trays.front().ParseConnections(connections[k]);
        }
        m_Top.m_OnLit = [this](int32_t column) { m_Lit.push_back(column); };
        CMasks::LinkColumn(m_Rollers, m_Top, m_Bottom);
    }
    // The lit pairs of each roller, top first.
    std::vector<std::vector<Pair>> Lit() const
    {
        // Gives one list per roller, empty for a dark one, so the position in the result is the
        // roller's index. Pairs follow the order of the glow map, and the expected lists are
        // therefore written in ascending order.
        std::vector<std::vector<Pair>> lit;
        for (const CMasks::Roller& roller : m_Rollers)
        {
            lit.emplace_back();
            for (const auto& [pair, glow] : roller.m_Glows)
            {
                if (!glow->IsHidden())
                    lit.back().push_back(pair);
            }
        }
        return lit;
    }

    std::array<CMasks::Roller, CMasks::kRollerCount> m_Rollers;
    CMasks::Masks m_Top;
    CMasks::Masks m_Bottom;
    // The columns of the top masks reached by light, in order of arrival; empty means that no path
    // got through.
    std::vector<int32_t> m_Lit;
};

TEST_F(MasksColumnTest, LightClimbsTurnsBackAndEnds)
{
    const char* straight = "0-3 1-4 2-5";
    // Roller 1 sends column 0 down into roller 2 at point 1, whose top-to-top joint sends it up again at 5.
    Build({"3-4 5-2", "0-3 1-2", straight, straight});
    // Points 0 to 2 are a roller's top edge and 3 to 5 its bottom edge, so a path leaving at top
    // point n enters the roller above at n + 3. From 3 the light climbs to roller 1 at point 3,
    // crosses to 4, drops into roller 2 at 1, crosses to 2, rises into roller 1 at 5 and leaves at
    // 2, which is column 2. Rollers 1 and 2 are each passed twice and so show two glows.
    m_Bottom.Light(3);
    EXPECT_EQ(m_Lit, std::vector<int32_t>{2});
    EXPECT_EQ(Lit(), (std::vector<std::vector<Pair>>{{{2, 5}, {3, 4}}, {{0, 3}, {1, 2}}, {{0, 3}}, {{0, 3}}}));

    // A turn puts out its roller and those above (and the masks); the rollers below keep theirs.
    m_Rollers[2].RotateForward();
    EXPECT_EQ(Lit(), (std::vector<std::vector<Pair>>{{}, {}, {}, {{0, 3}}}));

    // Light from above stops at the eyes; a point without connection goes nowhere.
    m_Lit.clear();
    // The light climbs from 5 to 2 through the two lower rollers and meets roller 2 at 5, which
    // its "0-3 1-2" does not connect. Roller 4 still shows {0, 3} from the first call: new light
    // adds to what is lit and does not clear it.
    m_Bottom.Light(5);
    EXPECT_EQ(Lit(), (std::vector<std::vector<Pair>>{{}, {}, {{2, 5}}, {{0, 3}, {2, 5}}}));
    EXPECT_TRUE(m_Lit.empty());
}

TEST_F(MasksColumnTest, APathStopsWhereItHasPassed)
{
    const char* straight = "0-3 1-4 2-5";
    // Roller 1's bottom joint (3 -> 5 overwritten, 4 -> 3 kept) faces roller 2's top joint 0-1: for ever, unguarded.
    Build({"3-4 3-5", "0-1 2-5", straight, straight});
    // The light reaches roller 1 at 5, goes to 3, drops into roller 2 at 0, crosses to 1 and
    // climbs into roller 1 at 4, which leads to 3 again. That would enter roller 2 at 0 a second
    // time, where the path ends with each glow lit once.
    m_Bottom.Light(5);
    EXPECT_TRUE(m_Lit.empty());
    EXPECT_EQ(Lit()[0], (std::vector<Pair>{{3, 4}, {3, 5}}));
    EXPECT_EQ(Lit()[1], (std::vector<Pair>{{0, 1}, {2, 5}}));
}

TEST_F(MasksColumnTest, AConnectionWithoutGlowLightsNothing)
{
    const char* straight = "0-3 1-4 2-5";
    Build({straight, straight, straight, straight});
    // The joint itself stays in the tray; only its picture is gone. The light must stop there and
    // not pass on unseen to roller 1 or the mask.
    m_Rollers[1].m_Glows.erase({0, 3});
    m_Bottom.Light(3);
    // Sending the same light twice must leave the glows lit, which would fail if a second pass
    // switched them off.
    m_Bottom.Light(3);
    EXPECT_TRUE(m_Lit.empty());
    EXPECT_EQ(Lit(), (std::vector<std::vector<Pair>>{{}, {}, {{0, 3}}, {{0, 3}}}));
}

constexpr const char* kStraight = "0-3 1-4 2-5";
// Read from below, as the eye's light travels: 3 leaves at 1 and 4 at 0, so columns 0 and 1 change
// places while column 2 goes straight up.
constexpr const char* kSwap01 = "0-4 1-3 2-5";
constexpr const char* kSwap12 = "0-3 1-5 2-4";

class MasksTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterMasksMinigame();
        // A puzzle opened with every mask won leaves the view at once.
        m_Listener.On(game::MinigameStartedEvent(), [this](const game::MinigamePtr& made) {
            if (auto* masks = dynamic_cast<CMasks*>(made.get()))
                m_Masks = masks;
        });
    }
    void TearDown() override
    {
        // The fixture lets go of its own reference before the base class takes the scene and view
        // down.
        m_Masks.reset();
        PuzzleKit::TearDown();
    }
    static std::string Image(const std::string& id, const std::string& guid, int x, int y, bool hidden)
    {
        return "<image id=\"" + id + "\" guid=\"" + guid + "\" image_id=\"pic\" offset=\"" + std::to_string(x) + " " +
               std::to_string(y) + "\" size=\"40 40\" color=\"-1\"" + (hidden ? " object_flags=\"2\"" : "") + "/>";
    }
    static std::string Group(const std::string& id, const std::string& children)
    {
        return "<group id=\"" + id + "\" guid=\"g" + id + "\">" + children + "</group>";
    }
    // Rollers' lists and the masks shown at the start; more block XML (commands) after the arguments.
    void Start(const std::vector<std::string>& rollers, std::vector<bool> masks = {false, false, false},
               const std::string& commands = "", const std::string& glows = "")
    {
        Templates(R"(<layout_widget id="24_masks_glow" fade_in="600" fade_out="300"/>)");
        std::string parts, glowObjects, spins[2], rows[4], buttons[2];
        const char* trays[3] = {kStraight, kSwap01, kSwap12};
        for (int t = 1; t <= 3; ++t)
            parts += Image(std::to_string(t), "p" + std::to_string(t), 400, 100, false);
        // These seven pairs are the joints of the three trays without repeats: three straight
        // ones, two more from the first swap and two from the second.
        for (const char* pair : {"0-3", "1-4", "2-5", "0-4", "1-3", "1-5", "2-4"})
            glowObjects += Image(pair, std::string("gl") + pair, 400, 100, true);
        glowObjects += glows;
        for (int i = 1; i <= 4; ++i)
        {
            // The side index means different things in the two arrays: spins[0] becomes
            // "spins_right", while buttons[0] becomes "left_buttons" at x 100. The group names
            // below settle which is which.
            for (int side = 0; side < 2; ++side)
            {
                spins[side] += "<video id=\"" + std::to_string(i) + "\" guid=\"v" + std::to_string(side) +
                               std::to_string(i) + "\" video_id=\"none\" offset=\"400 " + std::to_string(100 * i) +
                               "\" size=\"40 40\" animation_flags=\"2\"/>";
                buttons[side] += Area(std::to_string(i).c_str(), side == 0 ? 100.0f : 700.0f,
                                      100.0f * static_cast<float>(i), 60.0f);
            }
        }
        for (int j = 1; j <= 3; ++j)
        {
            // The same ids 1 to 3 serve all four rows, so the group in the path and the prefix of
            // the guid tell the pictures apart.
            const std::string n = std::to_string(j);
            rows[0] += Image(n, "tg" + n, 200 * j, 40, true);
            rows[1] += Image(n, "tm" + n, 200 * j, 40, !masks[static_cast<size_t>(j - 1)]);
            rows[2] += Image(n, "bg" + n, 200 * j, 560, true);
            rows[3] += Image(n, "be" + n, 200 * j, 560, true);
        }
        const std::string objects =
            Group("parts", parts) + Group("glows", glowObjects) + Group("spins_right", spins[0]) +
            Group("spins_left", spins[1]) + Group("top_glow", rows[0]) + Group("top_masks", rows[1]) +
            Group("bottom_glow", rows[2]) + Group("bottom_eyes", rows[3]) + Group("left_buttons", buttons[0]) +
            Group("right_buttons", buttons[1]) + Clip("mask_glow_sound") + Clip("rotate_sound") +
            Area("marker", 700, 500, 20);
        std::string block = R"(<minigame_block guid="m1" id="b_m1" minigame="masks"><arguments>)";
        for (int t = 1; t <= 3; ++t)
            block += "<argument key=\"connections_" + std::to_string(t) + "\" value=\"" + trays[t - 1] + "\"/>";
        for (size_t i = 0; i < rollers.size(); ++i)
            block += "<argument key=\"roller_" + std::to_string(i + 1) + "\" value=\"" + rollers[i] + "\"/>";
        block += "</arguments>" + commands + "</minigame_block>";
        Play(objects, block);
        ASSERT_NE(m_Masks, nullptr);
        Frames(1);
    }
    bool Disabled(int32_t roller) const
    {
        // True only when both sides are disabled; a false result means that at least one of them
        // can still be used.
        const auto [left, right] = m_Masks->GetButtons(roller);
        return left->GetState() == lk::gui::CPressTracker::kDisabledState &&
               right->GetState() == lk::gui::CPressTracker::kDisabledState;
    }
    bool Shown(const char* path) { return !Object(path)->HasFlag(qe::CSceneObject::kHidden); }
    // The eye lit, by column; -1 for none.
    int LitEye()
    {
        // Ids count from 1 and columns from 0; the first eye shown from the left is the answer.
        for (int j = 1; j <= 3; ++j)
            if (Shown(("p/bottom_eyes." + std::to_string(j)).c_str()))
                return j - 1;
        return -1;
    }
    int Count(const char* event)
    {
        int n = 0;
        // Reads the events without removing them, so counts add up over the test and asking twice
        // gives the same number.
        for (const std::string& e : m_Events)
            n += e == event ? 1 : 0;
        return n;
    }
    void PressSide(int32_t roller, bool right)
    {
        // Takes the roller's index from 0, while its areas lie at 100 times the number from 1:
        // index 1 on the right is a click at 700, 200.
        ClickAt({right ? 700.0f : 100.0f, 100.0f * static_cast<float>(roller + 1)});
    }

    boost::intrusive_ptr<CMasks> m_Masks;
};

TEST_F(MasksTest, SetupClonesTheRollersBelowTheirSourcesAndKeepsTheirLists)
{
    // Roller 3 keeps trays 3 and 1 in the order of "parts"; the others all three.
    Start({"1-3", "1-3", "3 1", "1-3"});
    qe::CScene* scene = Scene();
    ASSERT_TRUE(m_Masks->HasBoard());
    for (int32_t k = 1; k < CMasks::kRollerCount; ++k)
    {
        const CMasks::Roller& above = m_Masks->GetRoller(k - 1);
        const CMasks::Roller& roller = m_Masks->GetRoller(k);
        // Each copy stands directly after its source in the scene's order, separately for trays
        // and for glows.
        EXPECT_EQ(scene->IndexOfObject(roller.m_PartsGroup), scene->IndexOfObject(above.m_PartsGroup) + 1);
        EXPECT_EQ(scene->IndexOfObject(roller.m_GlowsGroup), scene->IndexOfObject(above.m_GlowsGroup) + 1);
        EXPECT_NE(roller.m_PartsGroup, above.m_PartsGroup);
        EXPECT_EQ(roller.m_Glows.size(), 7u);
    }
    std::vector<int32_t> numbers;
    for (const CMasks::Tray& tray : m_Masks->GetRoller(2).m_Trays)
        numbers.push_back(tray.m_Number);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 3}));
    // Tray 3 is second in this shortened list but third in roller 1's full one; its connections
    // must go with its number, not with its place in the list.
    EXPECT_EQ(m_Masks->GetRoller(2).m_Trays[1].m_Connections, m_Masks->GetRoller(0).m_Trays[2].m_Connections);
    // Only the front tray of each roller shows; rollers 2 to 4 moved down by the gaps of the art.
    for (int32_t k = 0; k < CMasks::kRollerCount; ++k)
    {
        const CMasks::Roller& roller = m_Masks->GetRoller(k);
        // The tray is taken by reference because m_Current is compared by address; a copy would
        // never match.
        for (const CMasks::Tray& tray : roller.m_Trays)
            EXPECT_EQ(tray.m_Object->HasFlag(qe::CSceneObject::kHidden), &tray != roller.m_Current) << k;
        // Each offset is measured from the height of the art, 100 here, and not from the roller
        // above, so the offsets are not summed.
        EXPECT_FLOAT_EQ(roller.m_Current->m_Object->GetPosition().y, 100.0f + (k == 0 ? 0.0f : CMasks::kRollerOffsets[static_cast<size_t>(k - 1)]));
        EXPECT_TRUE(roller.m_SpinRight->HasFlag(qe::CSceneObject::kHidden));
    }
}

TEST_F(MasksTest, ARollerWithoutTraysLeavesTheBoardInertButSkippable)
{
    // The art has trays 1 to 3, so "7" picks none and roller 2 stays empty.
    Start({"1-3", "7", "1-3", "1-3"});
    EXPECT_FALSE(m_Masks->HasBoard());
    EXPECT_EQ(LitEye(), -1);
    PressSide(0, true);
    // Longer than a spin, which takes about 700, so a turn wrongly begun would have had time to
    // end.
    Run(800);
    m_Masks->Skip();
    EXPECT_EQ(Count("completed masks"), 1);
}

// Which masks are visible when the puzzle opens and the stage that must follow, 3 meaning that
// nothing is left to win.
struct StartCase
{
    std::vector<bool> masks;
    int stage;
};

class MasksStartTest : public MasksTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(MasksStartTest, TheStageIsTheNumberOfVisibleMasks)
{
    // Roller 2 starts on the swap: no stage is aligned.
    Start({"1-3", "2 3", "1-3", "1-3"}, GetParam().masks);
    if (GetParam().stage == 3)
    {
        // With all masks visible the puzzle is already complete when Start returns, so there is no
        // stage to look at.
        EXPECT_EQ(Count("completed masks"), 1);
        EXPECT_EQ(LitEye(), -1) << "complete without lighting an eye";
        return;
    }
    EXPECT_EQ(m_Masks->GetStage(), GetParam().stage);
    EXPECT_EQ(LitEye(), GetParam().stage);
    EXPECT_EQ(Count("completed masks"), 0);
}

// The second and third cases show a different single mask and both give stage 1: the masks are
// counted, and their columns do not matter.
INSTANTIATE_TEST_SUITE_P(Cases, MasksStartTest,
                         ::testing::Values(StartCase{{false, false, false}, 0}, StartCase{{false, false, true}, 1},
                                           StartCase{{true, false, false}, 1}, StartCase{{true, true, true}, 3}));

TEST_F(MasksTest, AlignedStagesWinAtOnceEachInTwoFades)
{
    // Every roller on its straight tray: each stage is won as it starts.
    Start({"1-3", "1-3", "1-3", "1-3"});
    EXPECT_TRUE(m_Masks->IsWinning());
    EXPECT_TRUE(Disabled(0) && Disabled(3));
    EXPECT_TRUE(Shown("p/top_glow.1"));
    EXPECT_FALSE(Shown("p/top_masks.1"));
    // F is 600 here, the template's fade_in. The checks at 560 and 640 stand on either side of F,
    // those at 1140 and 1240 on either side of 2F, leaving room for the clock's steps.
    Run(560);
    EXPECT_FALSE(Shown("p/top_masks.1"));
    Run(80);
    EXPECT_TRUE(Shown("p/top_masks.1")) << "the mask after F";
    EXPECT_FALSE(Shown("p/top_glow.1")) << "the lights out";
    Run(500);
    EXPECT_EQ(m_Masks->GetStage(), 0);
    Run(100);
    EXPECT_EQ(m_Masks->GetStage(), 1) << "the next eye after 2F";
    EXPECT_EQ(LitEye(), 1);
    EXPECT_TRUE(m_Masks->IsWinning());
    // Three wins of 1200 end at 3600 and this brings the total to 3740. The stage stays at 2, the
    // last column, and does not go on to 3.
    Run(2500);
    EXPECT_EQ(Count("completed masks"), 1);
    EXPECT_TRUE(Shown("p/top_masks.2") && Shown("p/top_masks.3"));
    EXPECT_EQ(m_Masks->GetStage(), 2);
}

TEST_F(MasksTest, LightToAnotherColumnWinsNothingUntilATurnAligns)
{
    // Roller 2 starts on the swap of columns 0 and 1 (a roller keeps the order of "parts"), its next tray swaps 1
    // and 2.
    Start({"1", "2 3", "1", "1"});
    EXPECT_FALSE(m_Masks->IsWinning());
    const auto lit = [this](int32_t roller, Pair pair) { return !m_Masks->GetRoller(roller).m_Glows.at(pair)->IsHidden(); };
    // Eye 0 enters at 3 and goes straight up through rollers 4 and 3; roller 2 takes it from 3 to
    // 1, so it meets roller 1 at 4 and leaves in column 1, while stage 0 needs column 0.
    EXPECT_TRUE(lit(3, {0, 3}) && lit(2, {0, 3}) && lit(1, {1, 3}) && lit(0, {1, 4}));
    EXPECT_FALSE(Shown("p/top_glow.1") || Shown("p/top_glow.2")) << "no mask's glow for another column";

    // The next tray, number 3, leaves column 0 straight, so this one turn lines eye 0 up with its
    // mask.
    PressSide(1, true);
    EXPECT_TRUE(Disabled(1));
    EXPECT_FALSE(Disabled(0) || Disabled(2)) << "the other rollers stay usable";
    EXPECT_FALSE(lit(1, {1, 3}) || lit(0, {1, 4})) << "the turned roller and those above go out";
    EXPECT_TRUE(lit(2, {0, 3}) && lit(3, {0, 3})) << "those below keep theirs";
    EXPECT_FALSE(m_Masks->GetRoller(1).m_SpinRight->HasFlag(qe::CSceneObject::kHidden));
    // The spin ends between 680 and 720 after the press. Until then the roller stays disabled and
    // no win may start, although the turn has already decided the tray.
    Run(680);
    EXPECT_TRUE(Disabled(1));
    EXPECT_FALSE(m_Masks->IsWinning());
    Run(40);
    EXPECT_TRUE(m_Masks->IsWinning()) << "the light sent again at the spin's end";
    EXPECT_TRUE(m_Masks->GetRoller(1).m_SpinRight->HasFlag(qe::CSceneObject::kHidden));
    Run(1300);
    EXPECT_EQ(m_Masks->GetStage(), 1);
    // Stage 1 sends its light from eye 1, and the tray now in roller 2 takes column 1 to column 2,
    // so the win does not repeat.
    EXPECT_FALSE(m_Masks->IsWinning()) << "eye 1 goes to mask 2 now";
    EXPECT_FALSE(Disabled(1));
}

TEST_F(MasksTest, ASpinEndingDuringAWinLeavesButtonsAndLightAlone)
{
    // Roller 2's turn wins stage 0 while roller 1 (one tray: it turns to itself) still spins.
    Start({"1", "2 3", "1", "1"});
    PressSide(1, true);
    Run(300);
    PressSide(0, false);
    // Roller 2's spin, begun at 0, has just ended at 720, while roller 1's, begun at 300, runs to
    // about 1000. The win starts all the same: a roller still spinning lets the light through.
    Run(420);
    ASSERT_TRUE(m_Masks->IsWinning());
    EXPECT_TRUE(Disabled(0) && Disabled(2));
    Run(300);
    EXPECT_TRUE(Disabled(0)) << "roller 1's spin ended during the win";
    EXPECT_TRUE(m_Masks->GetRoller(0).m_SpinLeft->HasFlag(qe::CSceneObject::kHidden));
    // The spin's end must still do its own tidying during a win, hiding the video and showing the
    // tray again; only the buttons and the light are left to the win.
    EXPECT_FALSE(m_Masks->GetRoller(0).m_Current->m_Object->HasFlag(qe::CSceneObject::kHidden));
    Run(1000);
    EXPECT_EQ(m_Masks->GetStage(), 1) << "one step";
    EXPECT_FALSE(Disabled(0));
    // Longer than another 2F, so a second win set off by the late spin would have moved the stage
    // on by now.
    Run(1300);
    EXPECT_EQ(m_Masks->GetStage(), 1);
    EXPECT_FALSE(m_Masks->IsWinning());
}

TEST_F(MasksTest, TheLaterGlowOfAPairLights)
{
    // Both "0-3" and the added "3-0" read as the pair {0, 3}, and the one later in the group takes
    // the entry. Roller 1 holds tray 2 so that no win begins and the light stays on for the
    // checks.
    Start({"2", "1", "1", "1"}, {false, false, false}, "", Image("3-0", "gl30", 400, 100, true));
    const CMasks::Roller& second = m_Masks->GetRoller(1);
    EXPECT_EQ(second.m_Glows.at({0, 3})->GetFirstObject()->GetId(), qe::LevelText("3-0"));
    EXPECT_FALSE(second.m_Glows.at({0, 3})->IsHidden());
    EXPECT_FALSE(m_Masks->IsWinning()) << "roller 1 swaps eye 0 to mask 1";
}

TEST_F(MasksTest, SkipRunsTheBlockCommandsFirstAndOnce)
{
    // Roller 2 opens on a swap, so no win is under way when the skip comes.
    Start({"1-3", "2 3", "1-3", "1-3"}, {false, false, false}, R"(<commands><hide object="marker"/></commands>)");
    ASSERT_FALSE(Object("p/marker")->HasFlag(qe::CSceneObject::kHidden));
    m_Masks->Skip();
    EXPECT_TRUE(Object("p/marker")->HasFlag(qe::CSceneObject::kHidden)) << "before the base's completion";
    m_Masks->Skip();
    // The counts cover both calls, so the second Skip must add neither event.
    EXPECT_EQ(Count("completed masks"), 1);
    EXPECT_EQ(Count("skiped masks"), 1);
    EXPECT_EQ(m_Masks->GetStage(), 0) << "the board unchanged";
}
} // namespace
