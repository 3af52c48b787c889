// The scene view: conversions through the camera, the miniscene rule for videos, no scene at all.
#include <algorithm>

#include "qe/scene_fixture.h"
#include "qe/scene_view.h"

namespace
{
using qe::LevelText;
using qe::test::SceneTest;

TEST_F(SceneTest, TheViewConvertsThroughTheCameraTruncatingTowardZero)
{
    qe::CSceneView view;
    EXPECT_EQ(view.ScreenToScene({10, -20}), (lk::misc::IntVector{10, -20})) << "the initial camera is the identity";
    EXPECT_EQ(view.SceneToScreenF({1.5f, -2.5f}), (lk::misc::FloatVector{1.5f, -2.5f}));
    // At scale 2 about (512, 384) a view point x is scene point (x + 512) / 2.
    view.GetCamera().m_Scale.m_X = view.GetCamera().m_Scale.m_Y = 2.0f;
    // The point lands at (-513 + 512) / 2 = -0.5 and (-383 + 384) / 2 = 0.5, one fraction on each
    // side of zero.
    EXPECT_EQ(view.ScreenToSceneF({-513.0f, -383.0f}), (lk::misc::FloatVector{-0.5f, 0.5f}));
    // The same point in integers: both halves are cut to 0. Rounding down would give -1 for x, so
    // the negative coordinate is what tells the two apart.
    EXPECT_EQ(view.ScreenToScene({-513, -383}), (lk::misc::IntVector{0, 0}));
    EXPECT_EQ(view.SceneToScreen({1, 2}), (lk::misc::IntVector{-510, -380}));
    EXPECT_EQ(view.GetViewMatrix(), lk::misc::Matrix3x3()) << "drawing follows the camera from the next update";
    // The scale was written straight into the fields, so the change flag is raised by hand before
    // the update that refreshes the matrix.
    view.GetCamera().m_Changed = true;
    view.Update();
    EXPECT_EQ(view.GetViewMatrix().m11, 2.0f);
}

TEST_F(SceneTest, AMinisceneKeepsTheMainScenesVideosAndLeavingItReleasesItsOwn)
{
    const std::string video = R"(<video id="v" ctype="probe_video" video_id="none" offset="5 5" size="4 4"/>)";
    ASSERT_TRUE(BuildLevel({{"main", R"(flags="1" size="200 100" work_area="10 20 30 40")", video},
                            {"mini", R"(flags="2" size="50 60")", video}}));
    qe::CSceneView view;
    EXPECT_FALSE(view.OnClick({5, 5}, LevelText())) << "no scene yet";
    view.SetScene(&Scene("main"));
    EXPECT_TRUE(Scene("main").IsOpen());
    EXPECT_EQ(view.GetCamera().m_ContentWidth, 200.0f);
    EXPECT_EQ(view.GetCamera().m_WorkAreaY, 20.0f);
    // Drops whatever opening the main scene recorded, so the check below sees only what the switch
    // to the miniscene causes.
    m_Events.clear();
    view.SetScene(&Scene("mini"));
    EXPECT_FALSE(Scene("main").IsOpen());
    EXPECT_TRUE(m_Events.empty()) << "the main scene keeps its videos";
    EXPECT_EQ(view.GetCamera().m_ContentHeight, 60.0f);
    view.SetScene(&Scene("main"));
    // Without this check an empty log would pass the next comparison as 0 == 0.
    ASSERT_FALSE(m_Events.empty());
    // A count equal to the size means no other event was recorded on the way back. Both scenes use
    // the id v, so the scene name in front tells their videos apart.
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "release mini/v"), std::ssize(m_Events));
    m_Events.clear();
    view.SetScene(nullptr);
    ASSERT_FALSE(m_Events.empty());
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "release main/v"), std::ssize(m_Events));
    EXPECT_FALSE(Scene("main").IsOpen());
    EXPECT_EQ(view.GetScene(), nullptr);
    EXPECT_FALSE(view.OnClick({5, 5}, LevelText()));
    EXPECT_FALSE(view.OnMouseMove({5, 5}, LevelText()));
}
TEST_F(SceneTest, TheViewDrawsItsSceneThroughItsMatrixInsideItsEffect)
{
    ASSERT_TRUE(BuildLevel({{"s", R"(flags="1" size="100 100")", Probe("a", 0, 0)}}));
    qe::CSceneView view;
    Frame([&](lk::graphics::CRenderer& r) { view.Render(r); });
    EXPECT_TRUE(m_Events.empty()) << "nothing without a scene";
    view.SetScene(&Scene("s"));
    view.SetRenderEffect(std::make_unique<qe::test::CProbeEffect>(&m_Events, "view"));
    view.GetCamera().m_Scale.m_X = 2.0f;
    view.GetCamera().m_Changed = true;
    view.Update();
    Frame([&](lk::graphics::CRenderer& r) {
        view.Render(r);
        EXPECT_EQ(r.GetStateStack().m_Transform.GetTop(), 0) << "the transform comes back";
    });
    // Comparing the whole list also fixes the order: the effect begins before the probe draws and
    // ends after it.
    EXPECT_EQ(m_Events, (qe::test::Events{"begin view", "draw a x2", "end view"}));
}

} // namespace
