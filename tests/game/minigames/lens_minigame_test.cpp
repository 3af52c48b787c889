// The lens minigame over three rings of square areas about (400, 300) with a fixed seed: set-up shows one picture
// per ring and the first target; the first shuffle runs before the buttons wire; turns step the picture under the
// lens (six return, -1 from 0 gives 5) and lock their ring's buttons while they run; a wrong pick, on the last
// active ring too, frees every ring and moves the target on at half the gateway's animation, wrapping round its
// cycle; the stages end on their valves, two targets leave, and the third valve completes; a board the scene lacks
// is inert but skippable, a button without a ring digit is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/lens_minigame.h"
#include "game/minigames/puzzle_kit.h"
#include "game/widgets/universal_button_widget.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/scene_object.h"

namespace
{
using game::CLensMinigame;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

// The board's centre. Start passes the same numbers as text in the arguments "X" and "Y", and Ring
// measures the lenses up from here, so the constants and those two strings must be changed
// together.
constexpr float kCx = 400.0f;
constexpr float kCy = 300.0f;

// Pastes extra in as it stands, so it must be well-formed attribute text.
std::string Image(const std::string& id, float x, float y, const char* extra = "")
{
    return "<image id=\"" + id + "\" guid=\"i_" + id + "\" image_id=\"pic\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"20 20\" color=\"-1\" " + extra + "/>";
}

// Ring n: its circle, its lens at the top, its six pictures under the lens, its six button pictures.
std::string Ring(int n, bool withButtons = true)
{
    // The lenses stand 60 apart above the centre: y = 240 for ring 1, 180 for ring 2 and 120 for
    // ring 3.
    const std::string s = std::to_string(n);
    const float top = kCy - 60.0f * static_cast<float>(n);
    std::string xml = PuzzleKit::Area(("circle" + s).c_str(), kCx, kCy, 40.0f * static_cast<float>(n)) +
                      PuzzleKit::Area(("lens" + s).c_str(), kCx, top, 20.0f);
    xml += "<group id=\"icons_" + s + "\" guid=\"gi" + s + "\">";
    // The six pictures lie on one another, so only their hidden flags tell which one a player
    // sees. Their ids 1 to 6 repeat in each ring and are told apart by the ring's group.
    for (int k = 1; k <= 6; ++k)
        xml += PuzzleKit::Area(std::to_string(k).c_str(), kCx, top, 16.0f);
    xml += "</group>";
    if (!withButtons)
        return xml;
    // Without this group the minigame finds the board not playable, which is what Start(false) is
    // for.
    xml += "<group id=\"buttons_" + s + "\" guid=\"gb" + s + "\">";
    for (const char* part : {"normal_l", "overed_l", "normal_r", "overed_r", "normal_c"})
        xml += PuzzleKit::Area(part, kCx - 30.0f, top, 10.0f);
    xml += Image("overed_c", kCx + 30.0f, top, "object_flags=\"2\"") + "</group>";
    return xml;
}

// With 30 by 30 buttons, columns 40 apart from x = 10 and rows 40 apart from y = 40 leave a gap of
// 10, so no two buttons overlap.
std::string Button(const char* type, const std::string& id, int x, int y)
{
    return std::string("<") + type + " id=\"" + id + "\" abs_pos=\"true\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"30\" height=\"30\"/>";
}

class LensMinigameTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        // The registration and the template have to be in place before Start plays the block,
        // since the block names the kind "lens_minigame".
        game::RegisterLensMinigameMinigame();
        std::string layout = R"(<layout_widget id="lens_minigame" stretch="true">)"
                             R"(<layout_widget id="action_holder" abs_pos="true" x="0" y="0" width="0" height="0"/>)";
        for (int n = 1; n <= 3; ++n)
        {
            // The ids count rings from 1: "2L" and "2R" turn the second ring and "2" selects it.
            // The helpers below take rings from 0 and add one.
            const std::string s = std::to_string(n);
            layout += Button("rotate_button", s + "L", 10, 40 * n) + Button("rotate_button", s + "R", 50, 40 * n) +
                      Button("select_button", s, 90, 40 * n);
        }
        // No ring digit: logged and left alone.
        layout += Button("rotate_button", "xL", 130, 40) + "</layout_widget>";
        Templates(layout);
    }
    void TearDown() override
    {
        // The fixture's own reference goes first, so that it does not keep the minigame alive past
        // the kit's window and scene.
        m_Lens.reset();
        PuzzleKit::TearDown();
    }
    // Lays out the scene, names its objects in the arguments and plays the block. With wholeBoard
    // false only ring 2 loses its button pictures. It runs no frame itself, so a test sees the
    // first shuffle still under way and has to run a frame before it can turn a ring.
    void Start(bool wholeBoard = true)
    {
        std::string objects;
        for (int k = 1; k <= 6; ++k)
            objects += Area(("target" + std::to_string(k)).c_str(), 700.0f, 50.0f, 30.0f);
        for (int n = 1; n <= 3; ++n)
            objects += Ring(n, wholeBoard || n != 2);
        objects += Clip("vavle1") + Clip("vavle2") + Clip("vavle3") + Clip("shuffle_sound") + Clip("select_sound") +
                   Image("gate", 700.0f, 500.0f) + Area("door", 700, 550, 20);
        std::vector<std::pair<std::string, std::string>> args = {{"X", "400"}, {"Y", "300"}, {"gateway", "gate"}};
        for (int k = 1; k <= 6; ++k)
            args.emplace_back("main_icon" + std::to_string(k), "target" + std::to_string(k));
        for (int n = 1; n <= 3; ++n)
        {
            const std::string s = std::to_string(n);
            args.emplace_back("circle" + s, "circle" + s);
            args.emplace_back("lens" + s, "lens" + s);
            // The spelling "vavle" serves as argument name and as clip name alike; the argument's
            // value has to match the clip's id letter for letter.
            args.emplace_back("vavle" + s, "vavle" + s);
        }
        Play(objects, Block("m1", "lens_minigame", args, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* lens = dynamic_cast<CLensMinigame*>(made.get()))
                m_Lens = lens;
        ASSERT_NE(m_Lens, nullptr);
    }
    // The gateway's animation from now on: frames of 100 ms.
    void GatewayFrames(int frames)
    {
        // Emptied first, so that a second call replaces the sequence instead of adding to it. The
        // total below must stay the sum of the frames: 4 frames of 100 ms make 400 ms.
        m_Frames.m_Sequence.clear();
        for (int i = 0; i < frames; ++i)
            m_Frames.m_Sequence.push_back({static_cast<uint16_t>(i % 2), 100});
        m_Frames.m_TotalTime = static_cast<uint32_t>(100 * frames);
        m_Frames.m_Owned = false;
        // The texture is given pointers to the surface and the frames, and the scene's object a
        // bare pointer to the texture, so they are members of the fixture and not locals here. The
        // cast below relies on "gate" having been laid out by Image and not by Area.
        m_GateTexture = std::make_unique<lk::graphics::CTexture>(&m_Surface, &m_Frames, &m_Frames);
        ASSERT_TRUE(static_cast<qe::CImageObject*>(Object("p/gate"))->SetImage(m_GateTexture.get()));
    }
    CLensMinigame& L() { return *m_Lens; }
    int Completions()
    {
        // Takes the events away, so a second call counts only what was fired since the first.
        const std::vector<std::string> events = TakeEvents();
        return static_cast<int>(std::count(events.begin(), events.end(), "completed lens_minigame"));
    }
    const CLensMinigame::LensGroup& G(int ring) { return L().GetGroup(ring); }
    game::CUniversalButtonWidget& B(const std::string& id)
    {
        auto* button = dynamic_cast<game::CUniversalButtonWidget*>(L().FindChild(Name(id.c_str())));
        EXPECT_NE(button, nullptr) << id;
        return *button;
    }
    bool Shown(qe::CSceneObject* object) const { return !object->HasFlag(qe::CSceneObject::kHidden); }
    // The rings' pictures shown, as their values; -1 for none.
    int ShownPicture(int ring)
    {
        // Two or more shown pictures give 99, which equals no value from 0 to 5: with pictures 2
        // and 4 shown, the result goes from -1 to 2 to 99.
        int shown = -1;
        for (int k = 0; k < 6; ++k)
            if (Shown(G(ring).m_Icons[static_cast<size_t>(k)]))
                shown = shown == -1 ? k : 99;
        return shown;
    }
    void Turn(int ring, bool left)
    {
        // Ring 1 to the left presses "2L". A true result says only that the button took the press,
        // not that the ring turned. The 520 ms are enough for a turn to end, so the ring rests on
        // return.
        ASSERT_TRUE(Press(L(), (std::to_string(ring + 1) + (left ? "L" : "R")).c_str()));
        Run(520);
    }
    // Turned until the lens shows the target, then selected.
    void Lock(int ring)
    {
        // A right turn adds one modulo six, so at most five turns reach the target: from 4 to a
        // target of 1 the lens shows 5, 0, 1. The ring must be active and at rest, or the turns do
        // nothing.
        for (int i = 0; i < 6 && G(ring).m_Current != L().GetTargetValue(); ++i)
            Turn(ring, false);
        ASSERT_EQ(G(ring).m_Current, L().GetTargetValue());
        ASSERT_TRUE(Press(L(), std::to_string(ring + 1).c_str()));
    }
    void WrongPick(int ring)
    {
        // One step away from the target is enough to make the pick wrong. No time passes after the
        // press, so the caller can look at the state it leaves at once.
        if (G(ring).m_Current == L().GetTargetValue())
            Turn(ring, false);
        ASSERT_TRUE(Press(L(), std::to_string(ring + 1).c_str()));
    }

    boost::intrusive_ptr<CLensMinigame> m_Lens;
    // Members are destroyed in reverse order, so the texture, declared last, goes before the
    // surface and frames it was given.
    lk::graphics::CSurface m_Surface{4, 4, 0, 1};
    lk::graphics::AnimationDescription m_Frames;
    std::unique_ptr<lk::graphics::CTexture> m_GateTexture;
};

TEST_F(LensMinigameTest, SetupShowsOnePicturePerRingAndTheFirstTargetAndTheFirstShuffleComesBeforeTheWiring)
{
    Start();
    ASSERT_TRUE(L().IsPlayable());
    // Sorted, the targets must be exactly 0 to 5, none missing and none twice; their own order is
    // the cycle, whose front comes first.
    std::vector<int32_t> targets(L().GetTargets().begin(), L().GetTargets().end());
    std::vector<int32_t> sorted = targets;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(L().GetTargetValue(), targets.front());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Shown(L().GetMainIcon(k)), k == targets.front()) << k;
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_FALSE(L().GetValve(n)->IsPlaying()) << "rests on its first frame";
        EXPECT_EQ(G(n).m_Parts.size(), 7u);
        EXPECT_EQ(G(n).m_Parts.back(), G(n).m_Lens);
        EXPECT_TRUE(G(n).m_Active);
        // The shuffle started the ring turning before the buttons listened: they never heard it.
        EXPECT_EQ(G(n).m_Turning, 1) << n;
        EXPECT_FALSE(B(std::to_string(n + 1) + "L").IsDisabled());
    }
    // A press on a ring still turning does nothing, though its button is enabled.
    const int32_t before = G(0).m_Current;
    ASSERT_TRUE(Press(L(), "1R"));
    // One frame ends the opening shuffle. The other tests run it right after Start for the same
    // reason: until then a ring ignores its presses.
    Frames(1);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_EQ(G(n).m_Turning, 0);
        EXPECT_EQ(ShownPicture(n), G(n).m_Current) << "only the picture under the lens";
    }
    EXPECT_EQ(G(0).m_Current, before);
    // The wired buttons now follow their ring.
    const FloatVector lensAt = G(0).m_Lens->GetPosition();
    const FloatVector circleAt = G(0).m_Circle->GetPosition();
    ASSERT_TRUE(Press(L(), "1R"));
    EXPECT_TRUE(B("1L").IsDisabled());
    EXPECT_TRUE(B("1").IsDisabled());
    EXPECT_FALSE(B("2L").IsDisabled());
    EXPECT_EQ(ShownPicture(0), -1) << "none during a turn";
    Run(520);
    EXPECT_FALSE(B("1L").IsDisabled());
    EXPECT_EQ(G(0).m_Current, (before + 1) % 6);
    EXPECT_EQ(ShownPicture(0), G(0).m_Current);
    const FloatVector lensNow = G(0).m_Lens->GetPosition();
    const float pi = std::acos(-1.0f);
    // The remainder brings the difference back between -180 and 180 degrees, because atan2 jumps
    // there: from 150 to -150 degrees the plain difference is -300, and the remainder gives the
    // true 60.
    const float turned = std::remainder(
        std::atan2(lensNow.y - kCy, lensNow.x - kCx) - std::atan2(lensAt.y - kCy, lensAt.x - kCx), 2.0f * pi);
    EXPECT_NEAR(turned, pi / 3.0f, 1e-3f) << "60 degrees about the centre";
    EXPECT_EQ(G(0).m_Circle->GetPosition(), circleAt) << "the circle turns only with a shuffle";
}

TEST_F(LensMinigameTest, TurnsWrapRoundTheSixPictures)
{
    Start();
    Frames(1);
    for (int i = 0; i < 6 && G(1).m_Current != 0; ++i)
        Turn(1, false);
    ASSERT_EQ(G(1).m_Current, 0);
    Turn(1, true);
    EXPECT_EQ(G(1).m_Current, 5) << "-1 from 0";
    // Both rows expect 5: six left turns start from 5 and return to it, and the six right turns
    // then start from there.
    const std::pair<bool, int> ways[] = {{true, 5}, {false, 5}};
    for (const auto& [left, start] : ways)
    {
        for (int i = 0; i < 6; ++i)
            Turn(1, left);
        EXPECT_EQ(G(1).m_Current, start) << (left ? "six left" : "six right");
    }
}

TEST_F(LensMinigameTest, AWrongPickOnTheLastActiveRingFreesEveryRingAndMovesTheTargetAtHalfTheGateway)
{
    Start();
    Frames(1);
    // With rings 0 and 1 locked, ring 2 is the last active one, so the pick below would end the
    // stage if it were right.
    Lock(0);
    Lock(1);
    EXPECT_FALSE(G(0).m_Active);
    EXPECT_TRUE(Shown(G(0).m_Highlight));
    EXPECT_TRUE(B("1L").IsDisabled() && B("1R").IsDisabled() && B("1").IsDisabled()) << "locked";
    // A press on a locked ring does nothing.
    L().RotateGroup(0, 1);
    // The call went past the disabled buttons, so it is the ring's own lock that refused the turn.
    EXPECT_EQ(G(0).m_Turning, 0);

    GatewayFrames(4);
    const int32_t target = L().GetTargetValue();
    const std::vector<int32_t> cycle(L().GetTargets().begin(), L().GetTargets().end());
    const auto at = static_cast<size_t>(std::find(cycle.begin(), cycle.end(), target) - cycle.begin());
    // The target expected after a number of wrong picks: in a cycle of six, from index 4, three
    // steps lead to index 1.
    const auto after = [&](size_t steps) { return cycle[(at + steps) % cycle.size()]; };
    WrongPick(2);
    EXPECT_EQ(L().GetStage(), 0);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_TRUE(G(n).m_Active) << n;
        EXPECT_FALSE(Shown(G(n).m_Highlight)) << n;
        EXPECT_TRUE(B(std::to_string(n + 1)).IsDisabled()) << "turning";
    }
    // The waits add up to 180, 240 and 440 ms: before the half of the gateway's 400 ms, after that
    // half, and after the whole, when the buttons are free again.
    Run(180);
    EXPECT_EQ(L().GetTargetValue(), target) << "not before half of 400 ms";
    Run(60);
    EXPECT_EQ(L().GetTargetValue(), after(1));
    EXPECT_TRUE(Shown(L().GetMainIcon(after(1))));
    EXPECT_FALSE(Shown(L().GetMainIcon(target)));
    Run(200);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_FALSE(B(std::to_string(n + 1)).IsDisabled()) << n;
        EXPECT_EQ(ShownPicture(n), G(n).m_Current) << "the pictures kept";
    }
    // Round the cycle: after the last target the first comes again.
    for (size_t i = 2; i <= cycle.size(); ++i)
    {
        // The first wrong pick made one step, so i runs from 2 to 6 and after(6) is the target the
        // test began with. The 420 ms outlast the gateway's 400, so the rings rest before the next
        // pick.
        WrongPick(0);
        Run(420);
        EXPECT_EQ(L().GetTargetValue(), after(i)) << i;
    }
    EXPECT_EQ(L().GetTargets().size(), 6u);
    EXPECT_FALSE(L().IsCompleted());
}

TEST_F(LensMinigameTest, StagesEndOnTheirValvesTwoTargetsLeaveAndTheThirdCompletes)
{
    Start();
    Frames(1);
    GatewayFrames(2);
    TakeEvents();
    for (int stage = 0; stage < 3; ++stage)
    {
        const int32_t target = L().GetTargetValue();
        Lock(0);
        Lock(1);
        EXPECT_FALSE(L().GetValve(stage)->IsPlaying());
        Lock(2);
        for (int n = 0; n < 3; ++n)
        {
            // Valves of ended stages go on playing: in stage 1 valves 0 and 1 play and valve 2
            // still rests.
            EXPECT_EQ(L().GetValve(n)->IsPlaying(), n <= stage) << "stage " << stage << " valve " << n;
            EXPECT_TRUE(B(std::to_string(n + 1) + "R").IsDisabled());
        }
        EXPECT_FALSE(L().IsCompleted()) << "the valve's length first";
        Run(40);
        if (stage == 2)
            break;
        EXPECT_EQ(L().GetStage(), stage + 1);
        EXPECT_TRUE(G(0).m_Active) << "the next stage shuffles";
        Run(240);
        const std::list<int32_t>& left = L().GetTargets();
        // Five targets are left after stage 0 and four after stage 1. The 240 ms before this
        // outlast the gateway's 200, so the next Lock finds its rings at rest.
        EXPECT_EQ(left.size(), static_cast<size_t>(5 - stage));
        EXPECT_EQ(std::find(left.begin(), left.end(), target), left.end()) << "the ended stage's target leaves";
    }
    EXPECT_TRUE(L().IsCompleted());
    EXPECT_EQ(L().GetStage(), 3);
    EXPECT_EQ(L().GetTargets().size(), 4u) << "at most two leave";
    EXPECT_EQ(Completions(), 1);
    // Presses after the third stage do nothing.
    const int32_t current = G(0).m_Current;
    L().RotateGroup(0, 1);
    L().SelectGroup(0);
    Run(600);
    EXPECT_EQ(G(0).m_Current, current);
    EXPECT_EQ(Completions(), 0);
}

TEST_F(LensMinigameTest, ABoardTheSceneLacksStaysStillButCanBeSkippedAndAButtonWithoutARingIsIgnored)
{
    Start(false);
    EXPECT_FALSE(L().IsPlayable());
    Frames(2);
    EXPECT_EQ(G(0).m_Turning, 0) << "no shuffle";
    const int32_t current = G(0).m_Current;
    ASSERT_TRUE(Press(L(), "1R"));
    Run(600);
    EXPECT_EQ(G(0).m_Current, current);
    // Drops what set-up fired, so that the list below holds the skip's events alone, in their
    // order.
    TakeEvents();
    L().Skip();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed lens_minigame", "skiped lens_minigame"}));
}

TEST_F(LensMinigameTest, AButtonWithoutARingDigitIsNeverWired)
{
    Start();
    // Ids count from 1 and there are three rings, so "3" gives 2, while "4L" is refused like an id
    // with no digit.
    EXPECT_EQ(CLensMinigame::RingOf(Name("xL")), -1);
    EXPECT_EQ(CLensMinigame::RingOf(Name("3")), 2);
    EXPECT_EQ(CLensMinigame::RingOf(Name("4L")), -1);
    Frames(1);
    ASSERT_TRUE(Press(L(), "1R"));
    EXPECT_TRUE(B("1R").IsDisabled());
    EXPECT_FALSE(B("xL").IsDisabled()) << "it hears no ring";
    ASSERT_TRUE(Press(L(), "xL"));
    Run(520);
    EXPECT_EQ(G(0).m_Turning, 0);
    EXPECT_EQ(G(1).m_Turning, 0);
}
} // namespace
