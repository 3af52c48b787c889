// The gun over two rings about (400, 300): ring 1 carries "east" (angle 0) and "west" (angle pi, so its extent
// spans the whole circle but the back), ring 2 carries "far" (angle 0) and "south" (pi / 2); three lamp sectors lie
// east, south and north. Signals light the dark buttons they overlap, clicks pass them on once, the outermost ring
// reports lamps to the scene script, the rings turn without end from their arguments and start again at angle 0,
// and content the gun cannot use is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/gun.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/scene_object.h"

namespace
{
using game::CGun;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Range = CGun::Range;

constexpr float kPi = 3.14159265f;

// An area given by two corner points instead of a centre and size. Seen from the centre of the
// rings its ends become two angles, so the same helper serves button extents and lamp sectors.
std::string Edge(const std::string& id, float x0, float y0, float x1, float y1)
{
    return "<area id=\"" + id + "\"><point offset=\"" + std::to_string(x0) + " " + std::to_string(y0) +
           "\"/><point offset=\"" + std::to_string(x1) + " " + std::to_string(y1) + "\"/></area>";
}

// The guid is made from the id alone, so an id may appear once in the whole scene, whatever its
// group. The flag written for a hidden image is the one Lit() reads back from the glows.
std::string Image(const std::string& id, float x, float y, const char* label, bool hidden = false)
{
    return "<image id=\"" + id + "\" guid=\"i_" + id + "\" image_id=\"pic\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"20 20\" color=\"-1\" label=\"" + label + "\"" +
           (hidden ? " object_flags=\"2\"" : "") + "/>";
}

// One stud: its ring, the ways it passes a signal on, and its place before any turning. Ring 1
// studs lie 50 from the centre and ring 2 studs 100.
struct ButtonSpec
{
    const char* id;
    const char* ring;
    const char* directions;
    float x;
    float y;
};

// The first entry matters by position: the faults of Broken that concern a button are applied to
// it alone.
const ButtonSpec kButtons[] = {{"east", "1", "forward", 450, 300},
                               {"west", "1", "forward backward", 350, 300},
                               {"far", "2", "forward", 500, 300},
                               {"south", "2", "backward forward", 400, 400}};

// One fault per case for the refusal test. That test fills the members by position, so a new
// member belongs at the end.
struct Broken
{
    bool noRings = false;
    bool noLamp3 = false;
    // Replaces the ring_id of the first button; the test passes "one", which is not a number.
    const char* ringId = nullptr;
    // Leaves out the first button's glow widget, while its glow image stays in the scene.
    bool noGlow = false;
    // Binds the first button's "area" child to its image instead of its two-point area.
    bool areaOnImage = false;
};

// A scene-object widget; outside a game window it keeps the place given, here 20 x 20 about the point.
std::string Bound(const char* id, const std::string& objects, bool hidden = false, float x = 0, float y = 0)
{
    return std::string("<scene_object id=\"") + id + "\" objects=\"" + objects +
           "\" abs_pos=\"true\" center=\"false\" use_alpha=\"false\" x=\"" + std::to_string(x - 10) + "\" y=\"" +
           std::to_string(y - 10) + "\" width=\"20\" height=\"20\"" + (hidden ? " hidden=\"true\"" : "") + "/>";
}

class GunTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterGunMinigame();
    }
    void TearDown() override
    {
        // The fixture object outlives TearDown, so without this reset the gun would still be held
        // after the kit is torn down.
        m_Gun.reset();
        PuzzleKit::TearDown();
    }
    // Builds template, scene and scripts, plays them and finds the gun among the minigames of the
    // view. litGlow names a button whose glow is visible from the start. The last two steps run a
    // frame and drop the events so far, so a test sees what it caused itself.
    void Start(const std::vector<std::pair<std::string, std::string>>& args = {}, const Broken& broken = {},
               const char* litGlow = nullptr)
    {
        std::string layout = R"(<layout_widget id="gun" width="800" height="600">)" +
                             std::string(R"(<center_button id="center" objects="hub" abs_pos="true" center="false" )"
                                         R"(use_alpha="false" x="390" y="290" width="20" height="20"/>)");
        std::string buttons = R"(<group id="buttons" guid="gb">)";
        std::string glows = R"(<group id="button_glows" guid="gg">)";
        std::string areas;
        for (const ButtonSpec& b : kButtons)
        {
            const std::string id = b.id;
            // Found by address, which works because the loop takes its entries by reference; a
            // copy would never match.
            const bool first = &b == &kButtons[0];
            const char* ring = (first && broken.ringId != nullptr) ? broken.ringId : b.ring;
            layout += "<button id=\"" + id + "\" ring_id=\"" + ring + "\" directions=\"" + b.directions +
                      "\" stretch=\"true\" abs_pos=\"true\" use_alpha=\"true\">";
            // The four looks share one hit area, so a click lands on the button whichever look is
            // showing.
            for (const char* look : {"state_normal", "state_over", "state_pressed", "state_disabled"})
                layout += Bound(look, "h_" + id, false, b.x, b.y);
            layout += Bound("area", (first && broken.areaOnImage) ? "buttons.b_" + id : "a_" + id);
            // The glow widget here and the glow image below must agree on being hidden, so both
            // use the same condition. The null test comes first because a std::string must not be
            // compared with a null pointer.
            if (!(first && broken.noGlow))
                layout += Bound("glow", "button_glows.g_" + id, litGlow == nullptr || id != litGlow);
            layout += "</button>";
            buttons += Image("b_" + id, b.x, b.y, b.ring);
            glows += Image("g_" + id, b.x, b.y, b.ring, litGlow == nullptr || id != litGlow);
            // The button's extent: a short edge across its radius.
            const float dx = b.x - 400.0f, dy = b.y - 300.0f;
            // (ux, uy) points from the centre to the button, and (uy, -ux) is square to it. East
            // gives (1, 0), so its edge runs from (450, 290) to (450, 310); west runs from (350,
            // 310) to (350, 290), whose angles of about 2.94 and -2.94 span nearly the full
            // circle. A button on the centre itself would divide by zero.
            const float r = std::hypot(dx, dy), ux = dx / r, uy = dy / r;
            areas += Area(("h_" + id).c_str(), b.x, b.y, 20) +
                     Edge("a_" + id, b.x + uy * 10, b.y - ux * 10, b.x - uy * 10, b.y + ux * 10);
        }
        Templates(layout + "</layout_widget>");
        std::string rings = broken.noRings ? ""
                                           : R"(<group id="rings" guid="gr">)" + Image("1", 400, 300, "") +
                                                 Image("2", 400, 300, "") + "</group>";
        // Seen from the centre, lamp 1 covers about -0.10 to 0.10, lamp 2 1.47 to 1.67 and lamp 3
        // -1.67 to -1.47. Y grows downwards, so south is positive.
        std::string lamps = R"(<group id="lamp_areas" guid="gl">)" + Edge("1", 600, 280, 600, 320) +
                            Edge("2", 420, 500, 380, 500) + (broken.noLamp3 ? "" : Edge("3", 380, 100, 420, 100)) +
                            "</group>";
        std::string marks;
        std::string scripts = Block("m1", "gun", args, "done");
        // For each lamp an event block waits for the gun to report that light, and an action block
        // fed by it hides the marker "lit_N". A hidden marker therefore means a lamp that was
        // reported.
        for (const char* n : {"1", "2", "3"})
        {
            const std::string lit = std::string("lit_") + n;
            marks += Area(lit.c_str(), 20, 20, 10);
            scripts += std::string("<external_event_block guid=\"e") + n + "\" id=\"ev" + n +
                       "\"><arguments><argument key=\"minigame\" value=\"gun\"/><argument key=\"light\" value=\"" + n +
                       "\"/></arguments></external_event_block><auto_action_block guid=\"x" + n + "\" id=\"on" + n +
                       "\"><unblock_inputs><input guid=\"e" + n + "\"/></unblock_inputs><commands><hide object=\"" +
                       lit + "\"/></commands></auto_action_block>";
        }
        // The button and glow groups were left open while the loop filled them and are closed
        // here.
        Play(rings + lamps + buttons + "</group>" + glows + "</group>" + areas + Area("hub", 400, 300, 20) + marks +
                 Clip("click_center_sound") + Clip("click_button_sound") + Area("done", 40, 560, 30),
             scripts);
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* gun = dynamic_cast<CGun*>(made.get()))
                m_Gun = gun;
        ASSERT_NE(m_Gun, nullptr);
        Frames(1);
        TakeEvents();
    }
    // The cast to a reference throws std::bad_cast when the child is of another type, so a wrong
    // template does not go unnoticed.
    CGun::CButton& Button(const char* id) const { return dynamic_cast<CGun::CButton&>(*m_Gun->FindChild(Name(id))); }
    // Besides answering, this checks that the glow object, the enabled state and m_Active agree,
    // so each call also tests that invariant.
    bool Lit(const char* id) const
    {
        const CGun::CButton& b = Button(id);
        const bool glowShown = !b.GetGlowObject()->HasFlag(qe::CSceneObject::kHidden);
        EXPECT_EQ(glowShown, b.m_Active) << id;
        EXPECT_EQ(!b.IsDisabled(), b.m_Active) << id;
        return b.m_Active;
    }
    // Index 0 is lamp 1. The markers are hidden by scripts, so let frames pass after a shot before
    // reading them.
    std::vector<bool> Lamps() const
    {
        std::vector<bool> lamps;
        for (const char* n : {"p/lit_1", "p/lit_2", "p/lit_3"})
            lamps.push_back(Object(n)->HasFlag(qe::CSceneObject::kHidden));
        return lamps;
    }
    float Angle(const char* path) const { return Object(path)->GetAngle(); }

    boost::intrusive_ptr<CGun> m_Gun;
};

TEST_F(GunTest, TheCentreLightsRingOneAndALitButtonPassesTheSignalOnOnce)
{
    Start();
    ASSERT_TRUE(m_Gun->IsPlayable());
    for (const char* id : {"east", "west", "far", "south"})
        EXPECT_FALSE(Lit(id)) << id;
    EXPECT_TRUE(Press(*m_Gun, "center"));
    EXPECT_TRUE(Lit("east"));
    EXPECT_TRUE(Lit("west")) << "whatever its angle";
    EXPECT_FALSE(Lit("far"));

    // A dark button does nothing; east passes outward over its own angle: far lights, south does not.
    Button("far").OnPressed();
    EXPECT_FALSE(Lit("far"));
    EXPECT_TRUE(ClickWidget(*Button("east").FindChild(Name("state_normal"), false)));
    EXPECT_FALSE(Lit("east")) << "dark once clicked";
    EXPECT_TRUE(Lit("far"));
    // East covers about -0.20 to 0.20. Far, at -0.10 to 0.10, lies within that; south begins at
    // 1.47.
    EXPECT_FALSE(Lit("south"));
    const std::vector<bool> none{false, false, false};
    // East's signal went to ring 2, which has buttons of its own, so no lamp hears it.
    EXPECT_EQ(Lamps(), none);
    Button("east").OnPressed();
    EXPECT_FALSE(Lit("east"));

    // Far is on the outermost ring: its signal reaches the lamps, and the east one lights.
    Button("far").OnPressed();
    Frames(2);
    EXPECT_EQ(Lamps(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(Lit("far"));
    EXPECT_TRUE(TakeEvents().empty()) << "the gun never completes itself";
}

TEST_F(GunTest, SignalsGoOutwardThenInwardAndRingZeroHasNoListener)
{
    Start({}, {}, "south");
    std::vector<std::pair<int32_t, Range>> signals;
    // Declared after the vector its handler writes to, so it is destroyed before it.
    game::Listener listener;
    listener.On(m_Gun->m_RingSignal, [&](int32_t ring, const Range& range) { signals.emplace_back(ring, range); });
    ASSERT_TRUE(Lit("south")) << "lit at the start: its glow shows";
    Button("south").OnPressed();
    ASSERT_EQ(signals.size(), 2u);
    // South lists "backward forward", yet the outward signal comes first, so the order in the
    // template does not decide. Ring 3, one beyond the outermost, is where the lamps listen.
    EXPECT_EQ(signals[0].first, 3);
    EXPECT_EQ(signals[1].first, 2 - 1);
    EXPECT_EQ(signals[0].second, signals[1].second);
    // South's edge runs from (410, 400) to (390, 400), which gives about 1.471 and 1.670 as seen
    // from the centre.
    EXPECT_NEAR(signals[0].second.first, std::atan2(100.0f, 10.0f), 1e-4f);
    EXPECT_NEAR(signals[0].second.second, std::atan2(100.0f, -10.0f), 1e-4f);
    EXPECT_TRUE(Lit("west")) << "west's extent spans the south";
    EXPECT_FALSE(Lit("east"));
    Frames(2);
    // Lamp 2 is twice as far out and twice as wide as south, so both cover the same angles.
    EXPECT_EQ(Lamps(), (std::vector<bool>{false, true, false}));

    // West signals ring 2, then ring 0, where nothing listens.
    signals.clear();
    Button("west").OnPressed();
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[1].first, 0);
    EXPECT_FALSE(Lit("east"));
}

TEST_F(GunTest, RangesAreNotWrappedAcrossPi)
{
    Start();
    CGun::CButton& east = Button("east");
    // East's edge reaches 10 to either side at distance 50, about 0.197 radians.
    const float half = std::atan2(10.0f, 50.0f);
    EXPECT_NEAR(east.m_AngleMin, -half, 1e-4f);
    EXPECT_NEAR(east.m_AngleMax, half, 1e-4f);
    // Turned to just short of pi, the range crosses it: low stays within [-pi, pi], high goes past.
    east.GetGlowObject()->SetAngle(kPi - 0.1f);
    const Range crossing = east.GetCurrentRange();
    // The low end is about 2.844 and the high end 3.239. The high end is left past pi so that the
    // range keeps low below high.
    EXPECT_NEAR(crossing.first, kPi - 0.1f - half, 1e-4f);
    EXPECT_GT(crossing.second, kPi);
    // Turned by three full turns and more, the angle is brought back first.
    east.GetGlowObject()->SetAngle(6.0f * kPi + 0.5f);
    EXPECT_NEAR(east.GetCurrentRange().first, 0.5f - half, 1e-3f);
    east.GetGlowObject()->SetAngle(-kPi + 0.05f);
    // The low end would be about -3.289; adding a full turn gives 2.994.
    EXPECT_NEAR(east.GetCurrentRange().first, kPi + 0.05f - half, 1e-3f) << "low below -pi goes round";

    struct Overlap
    {
        Range a;
        Range b;
        bool overlaps;
    };
    // Ranges that touch at 0.2 count as overlapping. The last pair would meet if a turn were added
    // to the second range (3.18 to 3.28), but plain numbers are compared, so it does not.
    for (const Overlap& o : {Overlap{{-0.2f, 0.2f}, {0.1f, 0.5f}, true}, Overlap{{-0.2f, 0.2f}, {-1.0f, 1.0f}, true},
                             Overlap{{-0.2f, 0.2f}, {0.2f, 0.3f}, true}, Overlap{{-0.2f, 0.2f}, {0.21f, 0.3f}, false},
                             Overlap{{3.0f, 3.3f}, {-3.1f, -3.0f}, false}})
    {
        EXPECT_EQ(game::RangesOverlap(o.a, o.b), o.overlaps) << o.a.first << " " << o.b.first;
        EXPECT_EQ(game::RangesOverlap(o.b, o.a), o.overlaps);
    }
}

TEST_F(GunTest, RingsTurnWithoutEndAndARestartTurnsThemBackToZero)
{
    Start({{"time_2", "900"}, {"rotation_2", "-1"}});
    // The buttons and glows of ring 2 turn with it about the centre.
    const auto expectOnRing = [this](const char* path, FloatVector home) {
        const float a = Angle("p/rings.2");
        EXPECT_NEAR(Angle(path), a, 1e-3f) << path;
        const FloatVector at = Object(path)->GetPosition();
        EXPECT_NEAR(at.x, 400.0f + (home.x - 400.0f) * std::cos(a) - (home.y - 300.0f) * std::sin(a), 0.5f) << path;
        EXPECT_NEAR(at.y, 300.0f + (home.x - 400.0f) * std::sin(a) + (home.y - 300.0f) * std::cos(a), 0.5f) << path;
    };
    Run(100);
    // 100 of 900 ms is a ninth of a turn, about -0.698 radians. The tolerance of 0.2 allows for
    // some 29 ms of frame time.
    EXPECT_NEAR(Angle("p/rings.2"), -2.0f * kPi * 100.0f / 900.0f, 0.2f) << "negative: a turn every 900 ms";
    EXPECT_NEAR(Angle("p/rings.1"), 0.0f, 1e-4f) << "no arguments: ring 1 stays";
    expectOnRing("p/buttons.b_far", {500.0f, 300.0f});
    expectOnRing("p/button_glows.g_south", {400.0f, 400.0f});
    // Two turns on, a third of the way round again.
    Run(1800);
    // std::remainder takes out whole turns, so the check holds whether the angle keeps growing or
    // is wrapped.
    EXPECT_NEAR(std::remainder(Angle("p/rings.2") + 2.0f * kPi * 100.0f / 900.0f, 2.0f * kPi), 0.0f, 0.2f);
    expectOnRing("p/buttons.b_far", {500.0f, 300.0f});

    // A second start (the room entered again) turns every ring, stud and glow back to angle 0 at once.
    Frames(7);
    // The ring must be visibly turned first, or the checks for zero below would prove nothing.
    ASSERT_GT(std::fabs(Angle("p/rings.2")), 0.1f);
    game::MinigameStartedEvent().Get(m_Gun->GetId()).Fire(m_Gun);
    // No frame runs between the event and these checks, so the turn back has to happen inside the
    // start handler.
    EXPECT_NEAR(Angle("p/rings.2"), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle("p/button_glows.g_south"), 0.0f, 1e-4f);
    EXPECT_NEAR(Object("p/buttons.b_far")->GetPosition().x, 500.0f, 0.05f);
    EXPECT_NEAR(Object("p/buttons.b_far")->GetPosition().y, 300.0f, 0.05f);
}

TEST_F(GunTest, ContentItCannotUseIsRefusedAndOnlyASkipEndsIt)
{
    for (const Broken& broken : {Broken{true}, Broken{false, true}, Broken{false, false, "one"},
                                 Broken{false, false, nullptr, true}, Broken{false, false, nullptr, false, true}})
    {
        // The framework has already called SetUp once, so each case tears down first. The last
        // case leaves a fixture that is set up, for the framework's own TearDown.
        TearDown();
        SetUp();
        // Ring 1 is told to turn, so its standing still shows the refusal: 200 of 900 ms would
        // otherwise bring it to about 1.4 radians.
        Start({{"time_1", "900"}, {"rotation_1", "1"}}, broken);
        EXPECT_FALSE(m_Gun->IsPlayable());
        m_Gun->OnCenterPressed();
        Run(200);
        // Without the rings group there is no ring object whose angle could be read.
        if (!broken.noRings)
        {
            EXPECT_NEAR(Angle("p/rings.1"), 0.0f, 1e-4f) << "nothing turns";
        }
        m_Gun->Skip();
        EXPECT_TRUE(m_Gun->IsCompleted());
    }
}
} // namespace
