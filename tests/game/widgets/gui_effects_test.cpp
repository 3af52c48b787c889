// The game's widget effects on the "qe_actions" clock driven by hand: progress and its end, easing,
// reversing, persistence, and what an effect does to the drawing of its widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/time/time_system.h"
#include "game/widgets/easing.h"
#include "game/widgets/gui_effects.h"
#include "gui/effect_registry.h"
#include "gui/widgets/gui_draw_fixture.h"
#include "qe/actions/action.h"

using game::CActionEffect;
using game::CBaseGUIEffect;
using game::CWindowAppearEffect;
using game::GUIEffectPtr;
using lk::misc::Color;
using lk::misc::FloatVector;

namespace
{
// Moves the actions clock by hand, updates a widget's tree and then reads either the effect's own
// state or the vertices its widget draws. An effect counts from the clock's time when it is added
// to a widget, so a test adds it first, advances next and updates last. The clock is shared, which
// is why both fixtures reset the time system before and after a test. The drawing fixture finds
// the output of an effect by exact ARGB colour, so the expected values include the rounding down
// to whole bytes.
class GuiEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override { lk::core::ResetTimeSystem(); }
    void TearDown() override { lk::core::ResetTimeSystem(); }
    static void Advance(int32_t ms) { qe::actions::GetActionsClock()->Advance(ms); }
};

// Alpha 0 to 1 over the duration, nothing else moving.
GUIEffectPtr Fade(float duration, bool persistent = false)
{
    // The pairs are start and end of offset, pivot, scale and alpha; after the duration come the
    // start and end of the shade.
    return new CActionEffect({0, 0}, {0, 0}, {0, 0}, {0, 0}, 1.0f, 1.0f, 0.0f, 1.0f, duration, 0.0f, 0.0f, persistent);
}
} // namespace

TEST_F(GuiEffectsTest, ProgressFollowsTheClockAndTheEaseAndEndsOnce)
{
    struct Case
    {
        game::Easing easing;
        float at300;
    };
    // Without an ease half the time is half the progress. The quadratic row expects 0.75 - 1/600 =
    // 0.74833, and the tolerance of 1e-5 is fine enough to tell it from a plain 0.75.
    const Case cases[] = {{nullptr, 0.5f}, {game::EaseQuadOut, 0.75f - 1.0f / 600.0f}};
    for (const Case& c : cases)
    {
        const lk::gui::WidgetPtr widget(new lk::gui::CWidget());
        GUIEffectPtr effect = Fade(600.0f);
        effect->m_Easing = c.easing;
        int calls = 0;
        effect->m_FinishCallback = [&] { ++calls; };
        Advance(1000); // the start is the clock's time at attachment
        widget->AddEffect(effect);
        Advance(300);
        widget->UpdateTree();
        EXPECT_NEAR(effect->GetProgress(), c.at300, 1e-5f);
        EXPECT_NEAR(effect->Lerp(0.0f, 1.0f), c.at300, 1e-5f);
        // 599 of 600 ms: the callback must not come a millisecond early.
        Advance(299);
        widget->UpdateTree();
        EXPECT_EQ(calls, 0);
        Advance(1);
        widget->UpdateTree();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(effect->GetProgress(), 1.0f) << "the end is exactly 1 whatever the ease";
        EXPECT_TRUE(effect->IsFinished());
        // In the update that ends it the effect is still on the widget, so its last state can
        // still be drawn.
        ASSERT_EQ(widget->GetEffects().size(), 1u);
        Advance(100);
        widget->UpdateTree();
        EXPECT_TRUE(widget->GetEffects().empty()) << "a finished effect leaves at the next update";
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(GuiEffectsTest, PersistentEffectStaysAtItsEndAndZeroDurationEndsAtTheFirstUpdate)
{
    const lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    GUIEffectPtr appear(new CWindowAppearEffect());
    int calls = 0;
    appear->m_FinishCallback = [&] { ++calls; };
    widget->AddEffect(appear);
    // Four steps make 1200 ms, past the end, so updates after the end would show a second
    // callback.
    for (int i = 0; i < 4; ++i)
    {
        Advance(300);
        widget->UpdateTree();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(appear->IsDone());
    // Done but not finished is what keeps a persistent effect on its widget, as finished effects
    // are removed.
    EXPECT_FALSE(appear->IsFinished());
    ASSERT_EQ(widget->GetEffects().size(), 1u);
    EXPECT_EQ(appear->Lerp(appear->m_ShadeStart, appear->m_ShadeEnd), 0.7f);

    GUIEffectPtr instant = Fade(0.0f);
    widget->AddEffect(instant);
    // The clock has not moved since the effect was added, so this is zero elapsed of zero
    // duration; progress must still come out as 1.
    widget->UpdateTree();
    EXPECT_TRUE(instant->IsFinished());
    EXPECT_EQ(instant->GetProgress(), 1.0f);
}

TEST(GuiEffects, ReverseSwapsEveryPairAndTwiceGivesTheFirstValues)
{
    // Start and end differ in each pair, so a pair left unswapped shows up.
    CBaseGUIEffect effect({1, 2}, {3, 4}, {0.1f, 0.2f}, {0.3f, 0.4f}, 0.5f, 1.5f, 0.25f, 0.75f, 100.0f, 0.1f, 0.9f,
                          true);
    effect.AddRef(); // held as the widgets hold effects, so that the test's own object is not deleted
    CBaseGUIEffect& same = effect.Reverse();
    // Reverse changes the object itself and returns it; no reversed copy is made.
    EXPECT_EQ(&same, &effect);
    EXPECT_EQ(effect.m_OffsetStart, (FloatVector{3, 4}));
    EXPECT_EQ(effect.m_OffsetEnd, (FloatVector{1, 2}));
    EXPECT_EQ(effect.m_PivotStart, (FloatVector{0.3f, 0.4f}));
    EXPECT_EQ(effect.m_PivotEnd, (FloatVector{0.1f, 0.2f}));
    EXPECT_EQ(effect.m_ScaleStart, 1.5f);
    EXPECT_EQ(effect.m_ScaleEnd, 0.5f);
    EXPECT_EQ(effect.m_AlphaStart, 0.75f);
    EXPECT_EQ(effect.m_AlphaEnd, 0.25f);
    EXPECT_EQ(effect.m_ShadeStart, 0.9f);
    EXPECT_EQ(effect.m_ShadeEnd, 0.1f);
    // Duration and persistence have no direction and stay as they were.
    EXPECT_EQ(effect.m_Duration, 100.0f);
    EXPECT_TRUE(effect.m_Persistent);
    effect.Reverse();
    EXPECT_EQ(effect.m_OffsetStart, (FloatVector{1, 2}));
    EXPECT_EQ(effect.m_ShadeEnd, 0.9f);
}

namespace
{
// Adds the vertices a widget draws to the hand-driven clock. The time reset sits inside the base
// fixture's life: after its SetUp and before its TearDown.
class GuiEffectsDrawTest : public lk::test::WidgetDrawTest
{
protected:
    void SetUp() override
    {
        lk::test::WidgetDrawTest::SetUp();
        lk::core::ResetTimeSystem();
    }
    void TearDown() override
    {
        lk::core::ResetTimeSystem();
        lk::test::WidgetDrawTest::TearDown();
    }
    // The vertices of one frame of colour, ARGB.
    std::vector<lk::plat::gpu::Vertex> OfColour(lk::gui::CBaseWidget& widget, uint32_t argb)
    {
        std::vector<lk::plat::gpu::Vertex> out;
        // The match is exact: a colour one step off, 0x7E for 0x7F, is left out and makes the
        // comparisons fail.
        for (const auto& v : DrawnVertices(widget))
            if (v.diffuse == argb)
                out.push_back(v);
        return out;
    }
};
} // namespace

TEST_F(GuiEffectsDrawTest, AlphaScaleAndShadeApplyWhileTheWidgetDraws)
{
    // A white 100 x 60 box at (100, 100) on a 400 x 300 screen.
    const lk::gui::WidgetPtr box(new lk::test::CBoxWidget(100, 100, 100, 60, Color(255, 255, 255, 255)));
    GUIEffectPtr fade = Fade(600.0f);
    box->AddEffect(fade);
    qe::actions::GetActionsClock()->Advance(300);
    box->UpdateTree();
    // Equal counts mean that no vertex was drawn in another colour. 0.5 * 255 = 127.5 is cut to
    // 127, or 0x7F.
    EXPECT_EQ(OfColour(*box, 0x7FFFFFFFu).size(), DrawnVertices(*box).size()) << "half way: alpha 127";

    // The appear effect half way: half the size about the centre, the screen behind a third dark.
    GUIEffectPtr appear(new CWindowAppearEffect());
    appear->m_Duration = 1000.0f;
    box->ClearEffects();
    box->AddEffect(appear);
    qe::actions::GetActionsClock()->Advance(500);
    box->UpdateTree();
    // The 100 x 60 box shrinks to 50 x 30 about its centre (150, 130): 125 to 175 and 115 to 145,
    // each less the half pixel of the drawn vertices.
    EXPECT_EQ(BoundsOf(OfColour(*box, 0x7FFFFFFFu)), (Bounds{124.5f, 114.5f, 174.5f, 144.5f}));
    // Half of the 0.7 shade is 0.35, and 0.35 * 255 = 89.25 gives 0x59. The black covers the whole
    // screen and not only the box.
    EXPECT_EQ(BoundsOf(OfColour(*box, 0x59000000u)), (Bounds{-0.5f, -0.5f, 399.5f, 299.5f}));

    // After its end it stays: full size, full alpha, 70 percent black behind.
    qe::actions::GetActionsClock()->Advance(600);
    box->UpdateTree();
    EXPECT_EQ(BoundsOf(OfColour(*box, 0xFFFFFFFFu)), (Bounds{99.5f, 99.5f, 199.5f, 159.5f}));
    // 0.7 * 255 = 178.5 is cut to 178, or 0xB2.
    EXPECT_EQ(BoundsOf(OfColour(*box, 0xB2000000u)), (Bounds{-0.5f, -0.5f, 399.5f, 299.5f}));
}

TEST_F(GuiEffectsTest, AShakeKeepsItsFullVarianceForTheConstantTimeThenFadesToTheBaseAmplitude)
{
    // x: base 10, variance exactly 4; y: still.
    const float amplitude[4] = {10.0f, 10.0f, 0.0f, 0.0f};
    // Entries 0 and 1 belong to x, entries 2 and 3 to y.
    const float variance[4] = {4.0f, 4.0f, 0.0f, 0.0f};
    boost::intrusive_ptr<game::CShakeEffect> shake(
        new game::CShakeEffect(amplitude, variance, 50.0f, 0.0f, 200, 200, 300, 300));
    EXPECT_EQ(shake->GetConstantTime(), 200);
    // The constant 200 ms and the fade of 300 ms together make the duration.
    EXPECT_FLOAT_EQ(shake->m_Duration, 500.0f);
    // Base plus variance, 10 + 4, is where the amplitude starts.
    EXPECT_FLOAT_EQ(shake->GetAxis(0).amplitude, 14.0f);
    const lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    widget->AddEffect(shake);
    // 50 per second: 14 px of travel in 20 ms frames, so it bounces every second frame or so.
    int bounces = 0;
    float previous = 14.0f;
    for (int32_t elapsed = 20; elapsed <= 500; elapsed += 20)
    {
        // Read before the update, so that a change of sign within this frame counts as a bounce.
        const float direction = shake->GetAxis(0).direction;
        Advance(20);
        widget->UpdateTree();
        const game::CShakeEffect::Axis& x = shake->GetAxis(0);
        // The bound is the amplitude before this frame, as the amplitude may have shrunk since the
        // position was limited by it.
        EXPECT_LE(std::fabs(x.position), previous + 1e-4f) << elapsed;
        EXPECT_FLOAT_EQ(shake->GetAxis(1).position, 0.0f);
        if (x.direction != direction)
            ++bounces;
        if (elapsed <= 200)
            EXPECT_FLOAT_EQ(x.amplitude, 14.0f) << elapsed;
        else
            EXPECT_LE(x.amplitude, previous) << elapsed;
        EXPECT_GE(x.amplitude, 10.0f - 1e-4f);
        previous = x.amplitude;
    }
    EXPECT_GE(bounces, 10);
    // 12 is the base of 10 plus half the variance of 4.
    EXPECT_LT(previous, 12.0f) << "the variance has faded out";
    EXPECT_TRUE(shake->IsDone());
}

TEST_F(GuiEffectsTest, AShakeWithoutFadeTimeDropsItsVarianceAtOnce)
{
    const float amplitude[4] = {10.0f, 10.0f, 6.0f, 6.0f};
    const float variance[4] = {4.0f, 4.0f, 2.0f, 2.0f};
    boost::intrusive_ptr<game::CShakeEffect> shake(
        new game::CShakeEffect(amplitude, variance, 50.0f, 50.0f, 100, 100, 0, 0));
    const lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    widget->AddEffect(shake);
    Advance(80);
    widget->UpdateTree();
    // One long frame past the constant time: both axes bounce with no fade span left.
    Advance(60);
    widget->UpdateTree();
    for (int i = 0; i < 2; ++i)
    {
        // With a fade time of 0, a share of the fade taken by plain division would not be finite.
        EXPECT_TRUE(std::isfinite(shake->GetAxis(i).position)) << i;
        // The base values sit at the even entries: x goes from 14 to 10, y from 8 to 6.
        EXPECT_FLOAT_EQ(shake->GetAxis(i).amplitude, amplitude[2 * i]) << i;
    }
}

TEST_F(GuiEffectsDrawTest, ActionEffectSquaresTheColourChannelsAndScalesTheAlpha)
{
    struct Case
    {
        // The widget's own colour, which meets a white box. A channel of 128 comes out as 128 *
        // 128 / 255 = 64, or 0x40, and 16 as 1. Alpha is only scaled: 200 * 127 / 255 = 99.6 gives
        // 0x63.
        Color widget;
        uint32_t drawn; // ARGB
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, 0x7FFFFFFFu},
        {{128, 128, 128, 255}, 0x7F404040u},
        {{255, 0, 16, 200}, 0x63FF0001u},
    };
    for (const Case& c : cases)
    {
        lk::core::ResetTimeSystem();
        const lk::gui::WidgetPtr box(new lk::test::CBoxWidget(100, 100, 100, 60, Color(255, 255, 255, 255)));
        box->SetColor(c.widget);
        box->AddEffect(Fade(600.0f));
        qe::actions::GetActionsClock()->Advance(300);
        box->UpdateTree();
        const auto vertices = DrawnVertices(*box);
        // Without this an empty drawing would pass as zero equal to zero, and vertices[0] would
        // not exist for the message.
        ASSERT_FALSE(vertices.empty());
        EXPECT_EQ(OfColour(*box, c.drawn).size(), vertices.size()) << std::hex << c.drawn << " " << vertices[0].diffuse;
    }
}

TEST_F(GuiEffectsDrawTest, WindowFadeBlackensTheScreenOverTheWidgetAndReversedClearsIt)
{
    const lk::gui::WidgetPtr box(new lk::test::CBoxWidget(100, 100, 100, 60, Color(255, 255, 255, 255)));
    GUIEffectPtr fade(new game::CWindowFadeEffect());
    box->AddEffect(fade);
    qe::actions::GetActionsClock()->Advance(300);
    box->UpdateTree();
    std::vector<lk::plat::gpu::Vertex> drawn = DrawnVertices(*box);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().diffuse, 0x7F000000u) << "the black comes after the widget";
    EXPECT_EQ(BoundsOf(OfColour(*box, 0x7F000000u)), (Bounds{99.5f, 99.5f, 399.5f, 299.5f}))
        << "the design area's size from the widget's corner, cut at the screen";

    // Reversed: black at the start, clear at the end, and gone once finished.
    box->ClearEffects();
    fade = new game::CWindowFadeEffect();
    fade->Reverse();
    box->AddEffect(fade);
    // Updated without moving the clock, to see the very start: full black.
    box->UpdateTree();
    EXPECT_FALSE(OfColour(*box, 0xFF000000u).empty());
    // 450 of 600 ms leave a quarter of the black: 0.25 * 255 = 63.75 gives 0x3F.
    qe::actions::GetActionsClock()->Advance(450);
    box->UpdateTree();
    EXPECT_FALSE(OfColour(*box, 0x3F000000u).empty());
    qe::actions::GetActionsClock()->Advance(150);
    // Two updates on purpose: the first ends the effect, the second removes it.
    box->UpdateTree();
    box->UpdateTree();
    EXPECT_TRUE(box->GetEffects().empty());
    drawn = DrawnVertices(*box);
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](const auto& v) { return v.diffuse == 0xFFFFFFFFu; }));
}

TEST_F(GuiEffectsDrawTest, ShadeDarkensOnlyItsWidgetUnderItsDrawingAndStays)
{
    const lk::gui::WidgetPtr root(new lk::test::CBoxWidget(0, 0, 400, 300, Color(0, 0, 255, 255)));
    // Half transparent, so that its own vertices, 0x80FFFFFF, can be told from the shade and from
    // the other boxes.
    const lk::gui::WidgetPtr shaded(new lk::test::CBoxWidget(100, 100, 100, 60, Color(255, 255, 255, 128)));
    const lk::gui::WidgetPtr beside(new lk::test::CBoxWidget(250, 100, 50, 50, Color(0, 255, 0, 255)));
    root->AddChild(shaded);
    root->AddChild(beside);
    shaded->AddEffect(new game::CShadeEffect(0.5f));
    qe::actions::GetActionsClock()->Advance(100000);
    root->UpdateTree();
    ASSERT_EQ(shaded->GetEffects().size(), 1u) << "a shade never ends by itself";
    const std::vector<lk::plat::gpu::Vertex> drawn = DrawnVertices(*root);
    const std::vector<lk::plat::gpu::Vertex> black = OfColour(*root, 0x7F000000u);
    // Only the shaded box's area, neither its parent nor its neighbour.
    EXPECT_EQ(BoundsOf(black), (Bounds{99.5f, 99.5f, 199.5f, 159.5f}));
    // Gives an iterator into the one vector drawn, so comparing two results compares the order of
    // drawing.
    const auto first = [&drawn](uint32_t argb) {
        return std::find_if(drawn.begin(), drawn.end(), [argb](const auto& v) { return v.diffuse == argb; });
    };
    EXPECT_LT(first(0x7F000000u), first(0x80FFFFFFu)) << "the shade lies under the widget's own drawing";
}

TEST(NamedEffects, TheGameRegistryIsTheEngineMapAndTheLastRegistrationWins)
{
    // The same object and not an equal copy, so a name registered through either side is seen by
    // both.
    EXPECT_EQ(&game::GetNamedEffects(), &lk::gui::GetEffectCreators());
    EXPECT_EQ(game::CreateNamedEffect("never_registered"), nullptr);
    game::RegisterNamedEffect("twice", [] { return lk::gui::EffectPtr(new game::CShadeEffect(0.1f)); });
    // The pointer returned by Fade lives until the full return expression is done, so the new
    // EffectPtr takes its reference before the temporary lets go.
    game::RegisterNamedEffect("twice", [] { return lk::gui::EffectPtr(Fade(10.0f).get()); });
    const lk::gui::EffectPtr made = game::CreateNamedEffect("twice");
    EXPECT_NE(dynamic_cast<CActionEffect*>(made.get()), nullptr);
    EXPECT_NE(lk::gui::CreateEffect("twice"), nullptr) << "windows find it under the same name";
    // The map outlives this test, so the name is taken out again.
    game::GetNamedEffects().erase("twice");
}
