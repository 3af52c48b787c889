// The game end to end on the offscreen driver: the first frames of its first window (the intro) drawn with a fixed
// game time at the render size of the design mode, read back through the renderer's screenshot and compared with
// the checked-in reference picture. After an intended change of the picture, LK_WRITE_REFERENCE=1 writes the
// reference anew.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/app/design_mode.h"
#include "game/frontend/intro_window.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "main/game_play.h"
#include "platform/pin_modules.h"
#include "qe/actions/action.h"

namespace
{
class CFixedTime : public lk::core::ITimeSource
{
public:
    double GetMs() override { return 1500.0; }
};

// Takes the screenshot of the frame it draws, before the frame is presented.
class CShotApplication : public lk::test::CDesignMode<game::CGameApplication>
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CGameApplication::OnRender(renderer);
        static_cast<void>(m_Shot.Take(renderer));
    }
    lk::test::CFrameShot m_Shot;
};

// The picture on a grid of 8 x 8 design units.
constexpr int32_t kCell = 8;

using GameFrameTest = lk::test::GameProgramTest;
} // namespace

TEST_F(GameFrameTest, TheIntrosFirstFramesMatchTheReferencePicture)
{
    lk::core::ResetTimeSystem(std::make_unique<CFixedTime>());
    lk::test::PrepareAsTheEntry();
    lk::test::CFrameShot shot;
    {
        CShotApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        // The clock stands still here: windows that grow in are moved to the end of their effect by hand.
        qe::actions::GetActionsClock()->Advance(600);
        for (int frame = 0; frame < 3; ++frame)
        {
            app.Update();
            app.Render();
        }
        const lk::gui::WindowPtr intro = app.GetMainWindow();
        auto* introWindow = dynamic_cast<game::CIntroWindow*>(intro.get());
        ASSERT_NE(introWindow, nullptr) << "the game starts on it";
        // The game window's appear effect runs its course under the splash.
        qe::actions::GetActionsClock()->Advance(1000);
        app.Update();
        // The splash pressed away, its template is what the intro draws until the next update hands over.
        for (int press = 0; press < 10 && introWindow->GetBranch() && !introWindow->GetBranch()->IsDone(); ++press)
        {
            introWindow->GetBranch()->OnMouseDown({0, 0}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
            introWindow->GetBranch()->OnMouseUp({0, 0}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
        }
        ASSERT_TRUE(introWindow->GetBranch() && introWindow->GetBranch()->IsDone());
        app.Render();
        // Its template is laid out over the drawing area: the lantern stands in the middle.
        const auto logo = intro ? intro->FindChildAs<lk::gui::CWidget>("intro_logo", true) : nullptr;
        ASSERT_NE(logo, nullptr);
        EXPECT_NEAR(logo->GetAbsolutePosition(true).x + logo->GetSize().x / 2.0f, 960.0f, 1.0f);
        ASSERT_TRUE(app.m_Shot.m_Taken);
        shot = app.m_Shot;
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    ASSERT_EQ(shot.m_Design.x, 1920);
    ASSERT_EQ(shot.m_Design.y, 1080);
    ASSERT_GT(shot.m_View.width, 0.0f);
    const std::string reference = std::string(LK_TEST_DATA_DIR) + "/main/game_intro_frame.bmp";
    size_t blocks = 0;
    const lk::test::PictureDifference diff = lk::test::CompareCellsWithReference(shot, kCell, reference, 12, blocks);
    ASSERT_TRUE(diff.loaded) << reference;
    // Edges may differ by a block's worth of rounding; the picture as a whole may not.
    EXPECT_LT(diff.offChannels, blocks / 200) << "worst difference " << diff.worst;
}
