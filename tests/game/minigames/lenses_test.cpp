// The lenses puzzle over small boards with a fixed seed: the board read from the arguments (cubes before lenses,
// links once, markers in the slots of their neighbours, one seed one board), turns (the queue of player turns, N
// turns of an N-slot lens, a cube of four taking its positions' links over and the sharing cube following), rays
// and the win (once), the shuffle (one step for a two-word lens, all lit without a win), the difficulty followed at
// each profile save, content the puzzle refuses, and boards of arbitrary words that never hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/misc/text.h"
#include "game/hud/skip_button.h"
#include "game/minigames/lenses.h"
#include "game/minigames/puzzle_kit.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "gui/widgets/label_widget.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CLenses;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Args = std::vector<std::pair<std::string, std::string>>;

// One picture of the scene. Its coordinates become the object's position, which the cube and ray
// tests compare with directly.
struct Spot
{
    const char* id;
    float x, y;
};
// The big cube's lenses stand so that a turn (a quarter clockwise) takes each to the next of its list.
constexpr Spot kSpots[] = {{"lens_a", 200, 100},     {"lens_b", 100, 200},    {"lens_c", 200, 300},
                           {"lens_d", 300, 200},     {"lens_e", 400, 300},    {"cube_big", 200, 200},
                           {"small_cube", 350, 250}, {"lens_cube", 500, 500}, {"my_lens", 600, 100}};

// An argument's words are the slots in order. A word naming a lens links that slot to it, and the
// other words here only take up a slot: lens_a has its link in slot 0 and lens_b in slot 1.
const Args kPair = {{"lens_a", "lens_b _x"}, {"lens_b", "_y lens_a"}};
// Five links: a-b, a-d, b-c, c-d and d-e, each listed from both ends. The four lenses of the cube
// have four slots each, like the cube itself; lens_e stands outside it with two.
const Args kBig = {{"lens_a", "lens_b lens_d _1 _2"}, {"lens_b", "lens_a lens_c _3 _4"},
                   {"lens_c", "lens_b lens_d _5 _6"}, {"lens_d", "lens_c lens_a lens_e _7"},
                   {"lens_e", "lens_d _8"},           {"cube_big", "lens_a lens_b lens_c lens_d"}};
// The same board with a second cube that shares lens_d with the first: position 3 of cube_big is
// position 0 of small_cube.
const Args kCubes = {{"lens_a", "lens_b lens_d _1 _2"}, {"lens_b", "lens_a lens_c _3 _4"},
                     {"lens_c", "lens_b lens_d _5 _6"}, {"lens_d", "lens_c lens_a lens_e _7"},
                     {"lens_e", "lens_d _8"},           {"cube_big", "lens_a lens_b lens_c lens_d"},
                     {"small_cube", "lens_d lens_e"}};

class LensesTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterLensesMinigame();
        // The profile has to be selected and its difficulty set before Start, because the puzzle
        // takes its difficulty when it is set up. At 2 the cubes can be pressed.
        game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves"));
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        profiles.SetDifficulty(2);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the game and the kit go while the profile manager
        // still exists.
        m_Game.reset();
        PuzzleKit::TearDown();
        game::CProfileManager::DestroyInstance();
    }
    static std::string Group(const char* id, const std::vector<std::string>& colours, float w, float h)
    {
        // The guid joins group and colour, "colorsred" and "raysred", because both groups hold
        // pictures with the same ids.
        std::string xml = std::string("<group id=\"") + id + "\" guid=\"g" + id + "\">";
        for (const std::string& c : colours)
            xml += "<image id=\"" + c + "\" guid=\"" + id + c + "\" image_id=\"pic\" offset=\"0 0\" size=\"" +
                   std::to_string(w) + " " + std::to_string(h) + "\" color=\"-1\"/>";
        return xml + "</group>";
    }
    // Places every spot, whether or not the arguments name it. With a single colour every link
    // matches however the lenses stand, which makes the rays predictable. The frames at the end
    // let the start and its shuffle pass, and their events are dropped.
    void Start(const Args& args, const std::vector<std::string>& colours = {"red", "green", "blue"})
    {
        std::string objects = Group("colors", colours, 20, 20) + Group("rays", colours, 10, 4);
        for (const Spot& s : kSpots)
            objects += std::string("<image id=\"") + s.id + "\" guid=\"s" + s.id + "\" image_id=\"pic\" offset=\"" +
                       std::to_string(s.x) + " " + std::to_string(s.y) + "\" size=\"60 60\" color=\"-1\"/>";
        objects += Clip("rotate_sound") + Clip("end_sound") + Area("door", 700, 560, 30);
        Play(objects, Block("m1", "lenses", args, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* found = dynamic_cast<CLenses*>(made.get()))
                m_Game = found;
        ASSERT_NE(m_Game, nullptr);
        Frames(2);
        TakeEvents();
    }
    // The reference holds only until the next rebuild, which makes new lenses; fetch it again
    // after one.
    CLenses::CLens& Lens(const char* name)
    {
        CLenses::CLens* lens = m_Game->FindLens(name);
        EXPECT_NE(lens, nullptr) << name;
        return *lens;
    }
    std::vector<std::string> Colours(const char* lens)
    {
        std::vector<std::string> colours;
        // The colours come in slot order, with "-" standing for a slot without a marker.
        for (const CLenses::CRotatable* marker : Lens(lens).m_Slots)
            colours.emplace_back(marker != nullptr ? marker->GetColour().c_str() : "-");
        return colours;
    }
    // Every link's ends by name, smaller first, in link order.
    std::vector<std::pair<std::string, std::string>> Ends()
    {
        std::vector<std::pair<std::string, std::string>> ends;
        // std::minmax returns references to the two temporary strings. They are copied into the
        // vector within the same expression; keeping the result in a variable first would leave it
        // pointing at destroyed strings.
        for (const CLenses::Link& link : m_Game->GetLinks())
            ends.push_back(
                std::minmax(std::string(link.m_LensA->GetId().c_str()), std::string(link.m_LensB->GetId().c_str())));
        return ends;
    }
    size_t Lit()
    {
        const auto& links = m_Game->GetLinks();
        return static_cast<size_t>(std::count_if(links.begin(), links.end(), [](const auto& l) { return l.m_Ray; }));
    }
    size_t Count(const char* event)
    {
        // Takes all waiting events and not just the counted ones, so a test that needs two names
        // from one stretch has to call TakeEvents itself.
        const std::vector<std::string> events = TakeEvents();
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    // Builds a fresh board by hand, then lets "started" place its markers and shuffle it.
    void StartAgain()
    {
        m_Game->Rebuild();
        game::MinigameStartedEvent().Get(Name("lenses")).Fire(game::MinigamePtr(m_Game));
    }
    void Difficulty(uint16_t difficulty)
    {
        game::CProfileManager& profiles = game::CProfileManager::GetInstance();
        // Setting the difficulty is followed by firing the profile's event by hand, with the
        // current profile, as the puzzle acts on that event. Tests that want a difficulty from the
        // start set it on the manager before Start instead.
        profiles.SetDifficulty(difficulty);
        game::kProfileModifiedPath.Get().Fire(profiles.GetCurrentProfile().get());
    }

    // The play ended as the fixture ends it, so that another can start.
    void Close()
    {
        // Start checks only that m_Game is not null, so a game left here would let the next Start
        // pass with the old one.
        m_Game.reset();
        m_Window->RemoveAllChildren(false);
        m_View.reset();
        m_Window.reset();
    }

    boost::intrusive_ptr<CLenses> m_Game;
};

TEST_F(LensesTest, TheBoardComesFromTheArguments)
{
    Start({{"lens_cube", "lens_a my_lens"}, {"lens_a", "lens_b _x"}, {"lens_b", "_y lens_a"}, {"my_lens", "_p _q"}});
    EXPECT_NE(m_Game->FindCube("lens_cube"), nullptr) << "a name holding both makes a cube";
    EXPECT_EQ(m_Game->FindLens("lens_cube"), nullptr);
    EXPECT_NE(m_Game->FindLens("my_lens"), nullptr) << "the word anywhere in the name";
    // Start has already shuffled the board. Rebuilding by hand gives it unshuffled, so the slots
    // below can be compared with the words of the arguments.
    m_Game->Rebuild();
    ASSERT_EQ(m_Game->GetLinks().size(), 1u) << "listed from both sides, one link";
    const CLenses::Link& link = m_Game->GetLinks()[0];
    EXPECT_EQ(link.m_LensA, &Lens("lens_a"));
    EXPECT_EQ(link.m_LensB, &Lens("lens_b"));
    // The word "lens_b" is the first of lens_a and "lens_a" the second of lens_b, so the one link
    // sits in slot 0 there and slot 1 here. The casts only match the pointer type for the
    // comparison; nothing is written through them.
    EXPECT_EQ(Lens("lens_a").m_SlotLinks, (std::vector<CLenses::Link*>{const_cast<CLenses::Link*>(&link), nullptr}));
    EXPECT_EQ(Lens("lens_b").m_SlotLinks, (std::vector<CLenses::Link*>{nullptr, const_cast<CLenses::Link*>(&link)}));
    EXPECT_EQ(Colours("lens_a")[0], Colours("lens_b")[1]) << "one colour at both ends";
    EXPECT_EQ(Lens("lens_a").GetChildren().size(), 2u) << "the markers are the lens's children";
    EXPECT_GT(m_Game->FindCube("lens_cube")->GetLayer(), Lens("lens_a").GetLayer()) << "cubes above lenses";

    // One seed, one board.
    const std::vector<std::string> a = Colours("lens_a"), b = Colours("lens_b"), p = Colours("my_lens");
    // A second rebuild under the same seed must repeat the colours, not draw the next ones.
    m_Game->Rebuild();
    EXPECT_EQ(Colours("lens_a"), a);
    EXPECT_EQ(Colours("lens_b"), b);
    EXPECT_EQ(Colours("my_lens"), p);
}

TEST_F(LensesTest, MarkersStandInTheirSlotsAfterEveryTurn)
{
    // Every carrier of the big cube has as many slots as the cube: its markers stay in step with their slots.
    Start(kBig);
    const auto check = [this](const char* when) {
        for (const auto& [name, entry] : m_Game->GetLensMap())
        {
            const lk::misc::FloatVector p = entry.m_Lens->GetObject()->GetPosition();
            const size_t slots = entry.m_Lens->m_Slots.size();
            for (size_t k = 0; k < slots; ++k)
            {
                // Half the picture's size off the centre, turned by the slot's steps and two more.
                const float angle = std::atan2(10.0f, 10.0f) - 2.0f * std::numbers::pi_v<float> *
                                                                   static_cast<float>(k + 2) /
                                                                   static_cast<float>(slots);
                // With four slots, slot 0 lies at 45 - 180 = -135 degrees, which is (-10, -10)
                // from the centre, and slot 1 at 45 - 270 = -225, which is (-10, 10). With the two
                // slots of lens_e, slot 0 lies at 45 - 360, which is (10, 10).
                const lk::misc::FloatVector m = entry.m_Lens->m_Slots[k]->GetObject()->GetPosition();
                EXPECT_NEAR(m.x, p.x + std::cos(angle) * std::hypot(10.0f, 10.0f), 0.05f) << when << name << k;
                EXPECT_NEAR(m.y, p.y + std::sin(angle) * std::hypot(10.0f, 10.0f), 0.05f) << when << name << k;
            }
        }
    };
    check("shuffled ");
    // Three presses in a row queue three turns of about a second each, and the 3100 ms below see
    // them all out. They cover a cube, a two-slot lens and a four-slot lens.
    m_Game->FindCube("cube_big")->Press();
    Lens("lens_e").Press();
    Lens("lens_a").Press();
    Run(3100);
    check("turned ");
}

TEST_F(LensesTest, PlayerTurnsRunOneAtATimeWithTheirSoundsAtThePress)
{
    Start(kPair);
    CLenses::CLens& a = Lens("lens_a");
    CLenses::CLens& b = Lens("lens_b");
    a.Press();
    b.Press();
    EXPECT_NE(a.m_PendingRotation, nullptr);
    EXPECT_EQ(b.m_PendingRotation, nullptr) << "waits for the first turn";
    EXPECT_EQ(b.GetActions().GetPendingCount(), 1u) << "its sound, at once";
    // The first turn is still running after 960 ms and over after 1040, so these two waits close
    // in on the moment when the second one starts.
    Run(960);
    EXPECT_EQ(b.m_PendingRotation, nullptr);
    Run(80);
    EXPECT_NE(b.m_PendingRotation, nullptr) << "starts when the first ends";
    EXPECT_EQ(a.m_PendingRotation, nullptr);
    EXPECT_NE(m_Game->GetBusyAction(), nullptr);
    Run(1060);
    EXPECT_EQ(b.m_PendingRotation, nullptr);
    EXPECT_EQ(m_Game->GetBusyAction(), nullptr);
}

TEST_F(LensesTest, NTurnsOfAnNSlotLensBringItsMarkersBack)
{
    // Two separate pairs, so there are two links. Only the one of lens_a is tested by its turns,
    // and the other stays dark, which also keeps the win away.
    Start({{"lens_a", "lens_b _x _y"}, {"lens_b", "lens_a _z"}, {"lens_c", "lens_d _w"}, {"lens_d", "lens_c _v"}});
    m_Game->Rebuild(); // unshuffled: both ends of every link match, nothing lit yet
    // Tests the links of this lens alone: one ray is lit although the ends of both links match.
    Lens("lens_a").UpdateRays(0);
    ASSERT_EQ(Lit(), 1u);
    const std::vector<CLenses::CRotatable*> before = Lens("lens_a").m_Slots;
    // Three slots, three turns: each moves the markers one slot on, so the third brings the first
    // order back. The presses queue up and take about three seconds.
    for (int turn = 0; turn < 3; ++turn)
        Lens("lens_a").Press();
    EXPECT_EQ(Lit(), 0u) << "its rays go at once";
    Run(3060);
    EXPECT_EQ(Lens("lens_a").m_Slots, before);
    EXPECT_NE(m_Game->GetLinks()[0].m_Ray, nullptr) << "tested again when the turn ends";
    EXPECT_EQ(m_Game->GetLinks()[1].m_Ray, nullptr) << "only the turned lens's links";
    EXPECT_EQ(Count("completed lenses"), 0u);
}

TEST_F(LensesTest, ACubeTurnMovesItsLensesAndTheLinksStayWithThePositions)
{
    Start(kCubes);
    m_Game->Rebuild(); // unshuffled
    CLenses::CCube& big = *m_Game->FindCube("cube_big");
    CLenses::CCube& small = *m_Game->FindCube("small_cube");
    // Each cube keeps, for every cube it shares lenses with, its own positions that are shared.
    // Lens_d is number 3 in the big cube's list and number 0 in the small one's, so the two
    // entries differ.
    ASSERT_EQ(big.m_SharedSlots.at(&small), std::vector<int32_t>{3});
    ASSERT_EQ(small.m_SharedSlots.at(&big), std::vector<int32_t>{0});
    const std::vector<CLenses::CRotatable*> markers = Lens("lens_a").m_Slots;
    big.Press();
    Run(1060);
    // Every lens moves one position on and the last comes round to the front: a, b, c, d becomes
    // d, a, b, c. Position 3 now holds lens_c, which is why the small cube has it in its slot 0.
    EXPECT_EQ(big.m_Slots,
              (std::vector<CLenses::CRotatable*>{&Lens("lens_d"), &Lens("lens_a"), &Lens("lens_b"), &Lens("lens_c")}));
    EXPECT_EQ(small.m_Slots[0], &Lens("lens_c")) << "the sharing cube sees the lens now in the shared position";
    EXPECT_EQ(small.m_Slots[1], &Lens("lens_e"));
    // a went to b's place, b to c's, c to d's, d to a's.
    const auto near = [](const lk::misc::FloatVector& p, float x, float y) {
        return std::fabs(p.x - x) < 0.05f && std::fabs(p.y - y) < 0.05f;
    };
    EXPECT_TRUE(near(Lens("lens_a").GetObject()->GetPosition(), 100, 200));
    EXPECT_TRUE(near(Lens("lens_d").GetObject()->GetPosition(), 200, 100));
    EXPECT_TRUE(near(Lens("lens_e").GetObject()->GetPosition(), 400, 300)) << "not in the cube";
    // The links (a b) (a d) (b c) (c d) (d e) of the positions, now held by the lenses standing there; (a b) lay
    // inside the cube and stays between the lenses at those two positions.
    using P = std::pair<std::string, std::string>;
    // Put the new holder in each position, d for a, a for b, b for c and c for d: (a b) becomes (d
    // a), (a d) becomes (d c), (b c) becomes (a b), (c d) becomes (b c) and (d e) becomes (c e).
    // Ends sorts each pair by name but keeps the order of the links.
    EXPECT_EQ(Ends(), (std::vector<P>{{"lens_a", "lens_d"},
                                      {"lens_c", "lens_d"},
                                      {"lens_a", "lens_b"},
                                      {"lens_b", "lens_c"},
                                      {"lens_c", "lens_e"}}));
    // After links change hands, a slot must not keep one that belongs to another lens: each is
    // empty or has this lens at one end.
    for (const auto& [name, entry] : m_Game->GetLensMap())
    {
        for (const CLenses::Link* link : entry.m_Lens->m_SlotLinks)
        {
            EXPECT_TRUE(link == nullptr || link->m_LensA == entry.m_Lens || link->m_LensB == entry.m_Lens) << name;
        }
    }
    // Its markers shifted one slot.
    EXPECT_EQ(Lens("lens_a").m_Slots,
              (std::vector<CLenses::CRotatable*>{markers[3], markers[0], markers[1], markers[2]}));
}

TEST_F(LensesTest, TheShuffleTurnsATwoWordLensOneStep)
{
    Start(kBig);
    for (int pass = 0; pass < 3; ++pass)
    {
        m_Game->Rebuild();
        // Read between the rebuild and the event, since firing "started" shuffles. A full round of
        // a two-slot lens would change nothing, so the one step expected here shows as the two
        // markers swapped, under each of three seeds.
        const std::vector<CLenses::CRotatable*> before = Lens("lens_e").m_Slots;
        game::SetMinigameSeed(PuzzleKit::kSeed + static_cast<uint32_t>(pass));
        game::MinigameStartedEvent().Get(Name("lenses")).Fire(game::MinigamePtr(m_Game));
        EXPECT_EQ(Lens("lens_e").m_Slots, (std::vector<CLenses::CRotatable*>{before[1], before[0]})) << pass;
    }
}

TEST_F(LensesTest, AShuffleMatchingAllLightsEveryRayWithoutAWin)
{
    Start(kPair, {"red"});
    EXPECT_EQ(Lit(), 1u);
    const qe::CSceneObject* ray = m_Game->GetLinks()[0].m_Ray;
    const lk::misc::FloatVector a = Lens("lens_a").GetObject()->GetPosition();
    const lk::misc::FloatVector b = Lens("lens_b").GetObject()->GetPosition();
    // The ray lies halfway between the lenses, at (150, 150) for (200, 100) and (100, 200), and is
    // stretched to their distance, about 141.4. Its height stays the 4 of the pictures in "rays".
    EXPECT_EQ(ray->GetPosition(), (lk::misc::FloatVector{(a.x + b.x) / 2, (a.y + b.y) / 2}));
    EXPECT_NEAR(ray->GetSize().x, std::hypot(a.x - b.x, a.y - b.y), 1e-3);
    EXPECT_FLOAT_EQ(ray->GetSize().y, 4.0f);
    EXPECT_FALSE(ray->HasFlag(qe::CSceneObject::kHidden));
    // The ray stands directly before its group in the scene's order of objects.
    EXPECT_EQ(Scene()->IndexOfObject(ray) + 1, Scene()->IndexOfObject(Scene()->FindGroup(qe::LevelText("rays"))));
    Run(3000);
    EXPECT_EQ(Count("completed lenses"), 0u);
    EXPECT_FALSE(m_Game->IsCompleted());
}

TEST_F(LensesTest, TheLastMatchingTurnSaysEndSoundOnceThenCompletes)
{
    Start(kPair, {"red", "green"});
    // Each lens has two slots: turning them in turn comes back to the built board, whose link matches.
    for (int turn = 0; turn < 4 && !m_Game->IsWinning(); ++turn)
    {
        (turn % 2 == 0 ? Lens("lens_a") : Lens("lens_b")).Press();
        // Lets the turn end before the loop asks about the win, since the links are tested again
        // only then.
        Run(1060);
    }
    ASSERT_TRUE(m_Game->IsWinning());
    Run(100);
    EXPECT_EQ(Count("completed lenses"), 1u);
    // Asks for the win a second time, directly, as a late turn would.
    m_Game->StartWin(Lens("lens_b"));
    Run(100);
    EXPECT_EQ(Count("completed lenses"), 0u) << "a turn after the win starts no second one";
}

// One row of the table below: the difficulty at the start, the one saved during play, and then
// what must hold after the save: cubes disabled, the hint's text id, and whether the lenses were
// made anew.
struct Change
{
    uint16_t from, to;
    bool cubesOff;
    int32_t hint;
    bool rebuilt;
};

class LensesDifficultyTest : public LensesTest, public ::testing::WithParamInterface<Change>
{
};

TEST_P(LensesDifficultyTest, ProfileSavesApplyTheDifficulty)
{
    const Change& c = GetParam();
    // Set without firing the event, so this is the difficulty the puzzle starts with and not a
    // change during play.
    game::CProfileManager::GetInstance().SetDifficulty(c.from);
    const boost::intrusive_ptr<game::CMinigameDescriptionWidget> description(new game::CMinigameDescriptionWidget());
    description->SetId(Name("minigame_description"));
    const boost::intrusive_ptr<lk::gui::CLabelWidget> label(new lk::gui::CLabelWidget());
    label->SetId(Name("minigame_description_text"));
    description->AddChild(label);
    Args args = kCubes;
    args.push_back({"say_hint", "71"});
    args.push_back({"say_easy_hint", "72"});
    // Has to be set before Start, where the window is made. The function refers to the local
    // description, so it may run only while this test does.
    m_PrepareWindow = [&description](lk::test::CFakeGameWindow& window) { window.AddChild(description); };
    Start(args);
    EXPECT_EQ(m_Game->GetSayHintId(), c.from == 1 ? 72 : 71);
    const CLenses::CLens* before = m_Game->FindLens("lens_a");
    Difficulty(c.to);
    EXPECT_EQ(m_Game->GetDifficulty(), c.from) << "applied on the next update";
    Frames(1);
    EXPECT_EQ(m_Game->GetDifficulty(), c.to);
    EXPECT_EQ(m_Game->FindCube("cube_big")->IsDisabled(), c.cubesOff);
    EXPECT_EQ(m_Game->GetSayHintId(), c.hint);
    // The label is written only when the difficulty changes; for 2 to 2 and 1 to 1 it stays empty
    // even though the hint's id is set.
    EXPECT_EQ(label->GetText(), c.from == c.to ? u"" : game::MakeStringRef(c.hint));
    // A new address for lens_a means a rebuilt board. The old pointer is only compared, since a
    // rebuild may have freed its lens.
    EXPECT_EQ(m_Game->FindLens("lens_a") != before, c.rebuilt);
}

// Only a change down to 1 rebuilds the board. Going up from 1 enables the cubes and changes the
// hint but leaves the lenses alone, and saving the same difficulty leaves the starting state.
INSTANTIATE_TEST_SUITE_P(Table, LensesDifficultyTest,
                         ::testing::Values(Change{2, 1, true, 72, true}, Change{3, 1, true, 72, true},
                                           Change{1, 2, false, 71, false}, Change{2, 3, false, 71, false},
                                           Change{2, 2, false, 71, false}, Change{1, 1, true, 72, false}));

TEST_F(LensesTest, EasyWithoutAnEasyHintSaysNothing)
{
    game::CProfileManager::GetInstance().SetDifficulty(1);
    Args args = kCubes;
    args.push_back({"say_hint", "71"});
    Start(args);
    // The ordinary hint 71 does not stand in for the missing easy one.
    EXPECT_EQ(m_Game->GetSayHintId(), 0);
    EXPECT_TRUE(m_Game->FindCube("cube_big")->IsDisabled());
    m_Game->FindCube("cube_big")->Press();
    EXPECT_EQ(m_Game->GetBusyAction(), nullptr) << "a disabled cube takes no presses";
}

TEST_F(LensesTest, TwoChangesBeforeAnUpdateApplyInOrder)
{
    Start(kCubes);
    const CLenses::CLens* before = m_Game->FindLens("lens_a");
    Difficulty(3); // differs from 2: deferred
    Difficulty(1); // differs from 2 too: deferred after it
    Frames(1);
    EXPECT_EQ(m_Game->GetDifficulty(), 1);
    EXPECT_NE(m_Game->FindLens("lens_a"), before) << "3, then 1 below 3: lowered to easy, rebuilt";
    EXPECT_TRUE(m_Game->FindCube("cube_big")->IsDisabled());

    // A save is compared with the difficulty in force and not with one still waiting. With 1 in
    // force, the 2 waits and the later 1 counts as no change, so the update ends at 2.
    before = m_Game->FindLens("lens_a");
    Difficulty(2); // deferred
    Difficulty(1); // equals the applied 1: nothing
    Frames(1);
    EXPECT_EQ(m_Game->GetDifficulty(), 2);
    EXPECT_EQ(m_Game->FindLens("lens_a"), before) << "raised: the board stays";
}

TEST_F(LensesTest, ARebuildRemovesTheOldRaysAndMarkersAndShufflesAtOnce)
{
    // One colour makes the link match before and after the rebuild. With more colours one board
    // could have a ray and the other none, and the count of objects would differ for that reason
    // alone.
    Start(kPair, {"red"});
    ASSERT_EQ(Lit(), 1u);
    const qe::CSceneObject* ray = m_Game->GetLinks()[0].m_Ray;
    const qe::CSceneObject* marker = Lens("lens_a").m_Slots[0]->GetObject();
    const size_t objects = Scene()->GetObjects().size();
    m_Game->m_RebuildEvent.Fire();
    Frames(2);
    // The old ray and marker are looked up by address only, as they may no longer exist.
    const auto& live = Scene()->GetObjects();
    EXPECT_TRUE(std::none_of(live.begin(), live.end(), [&](const auto& o) { return o.get() == ray; }));
    EXPECT_TRUE(std::none_of(live.begin(), live.end(), [&](const auto& o) { return o.get() == marker; }));
    EXPECT_EQ(Lit(), 1u) << "the new board was shuffled in the same firing and lit";
    EXPECT_EQ(Scene()->GetObjects().size(), objects);
}

TEST_F(LensesTest, ContentThePuzzleCannotPlayBuildsNoBoard)
{
    // In order: no lens names another, a lens names one that has no argument, a link is listed
    // from one side only, a lens names the same neighbour twice, and a cube holds an unknown lens
    // beside a good pair. Each refuses the whole board, so even the good pair leaves nothing
    // behind.
    for (const Args& bad : {Args{{"lens_a", "_x _y"}, {"lens_b", "_z _w"}}, Args{{"lens_a", "lens_q _x"}},
                            Args{{"lens_a", "lens_b _x"}, {"lens_b", "_y _z"}},
                            Args{{"lens_a", "lens_b lens_b"}, {"lens_b", "lens_a _x"}},
                            Args{{"lens_a", "lens_b"}, {"lens_b", "lens_a"}, {"cube_big", "lens_a lens_q"}}})
    {
        Start(bad);
        EXPECT_TRUE(m_Game->GetLinks().empty());
        EXPECT_TRUE(m_Game->GetLensMap().empty());
        EXPECT_TRUE(static_cast<lk::gui::CBaseWidget&>(*m_Game).GetChildren().empty());
        Close();
    }
}

TEST_F(LensesTest, BoardsOfArbitraryWordsNeverHang)
{
    // A fixed seed gives the same boards on every run. Taking the remainder directly keeps this
    // true across standard libraries, whose distributions may differ.
    std::mt19937 random(7);
    const std::vector<std::string> names = {"lens_a", "lens_b", "lens_c", "lens_d", "cube_big", "small_cube"};
    const std::vector<std::string> words = {"lens_a", "lens_b", "lens_c", "lens_d", "_1", "_2", "", "lens_q"};
    for (int board = 0; board < 24; ++board)
    {
        Args args;
        // From 0 to 6 arguments of 0 to 4 words each, names drawn with repeats, so empty values,
        // doubled arguments, lenses naming themselves and unknown lenses can all come up.
        const int count = static_cast<int>(random() % 7);
        for (int i = 0; i < count; ++i)
        {
            std::string value;
            for (int w = static_cast<int>(random() % 5); w > 0; --w)
                value += words[random() % words.size()] + " ";
            args.push_back({names[random() % names.size()], value});
        }
        game::SetMinigameSeed(static_cast<uint32_t>(board));
        Start(args);
        // Six rounds can queue more turns than the two seconds below play out at about a second
        // each, so Close can also meet a board with turns still waiting. Refused boards have an
        // empty map and get no presses.
        for (int press = 0; press < 6; ++press)
            for (const auto& [name, entry] : m_Game->GetLensMap())
                if (random() % 2 == 0)
                    entry.m_Lens->Press();
        if (CLenses::CCube* cube = m_Game->FindCube("cube_big"))
            cube->Press();
        Run(2000, 100);
        Close();
    }
}
} // namespace
