// The scene pieces page: its gems are drag pieces over the scene of its own quest view, and a gem dropped on its mark
// shows there while one dropped elsewhere goes home; the portrait's widget carries its picture as it glides.
#include <gtest/gtest.h>

#include "game/base/game_interfaces.h"
#include "game/scene/scene_object_drag_widget.h"
#include "gui/window.h"
#include "platform/pin_modules.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "showcase/showcase_page.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcasePiecesTest = lk::test::ShowcaseFolderTest;
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

// A press at the piece's object, a few moves to the scene point and the release there, in window points.
void Drag(game::CSceneObjectDragWidget& piece, FloatVector to)
{
    const auto local = [&piece](FloatVector p) {
        const FloatVector abs = piece.GetAbsolutePosition(false);
        return IntVector{static_cast<int32_t>(p.x - abs.x), static_cast<int32_t>(p.y - abs.y)};
    };
    const FloatVector from = piece.GetFirstObject()->GetPosition();
    ASSERT_TRUE(piece.OnMouseDown(local(from), 0, 0, CBaseWidget::kHitTestPass));
    for (int step = 1; step <= 8; ++step)
        piece.OnMouseMove(local({from.x + (to.x - from.x) * static_cast<float>(step) / 8.0f,
                                 from.y + (to.y - from.y) * static_cast<float>(step) / 8.0f}),
                          0, CBaseWidget::kHitTestPass);
    piece.OnMouseUp(local(to), 0, 0, CBaseWidget::kBroadcastPass);
}
} // namespace

TEST_F(ShowcasePiecesTest, AGemDroppedOnItsMarkShowsThereAndOneDroppedElsewhereGoesHome)
{
    lk::test::CShowcasePageSession session(16.0);
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Scene pieces", 2));
        const lk::gui::WindowPtr window = app.GetPage(app.FindPage(u"Scene pieces"))->GetWindow();
        ASSERT_NE(window, nullptr);
        const auto red = window->FindChildAs<game::CSceneObjectDragWidget>("piece_red", true);
        const auto blue = window->FindChildAs<game::CSceneObjectDragWidget>("piece_blue", true);
        ASSERT_TRUE(red && blue);
        qe::CScene* scene = red->GetScene();
        qe::CSceneObject* spot = scene->FindObject(qe::LevelText("spot_red"));
        ASSERT_TRUE(spot->HasFlag(qe::CSceneObject::kHidden));

        Drag(*red, spot->GetPosition());
        EXPECT_TRUE(red->IsHidden());
        EXPECT_FALSE(spot->HasFlag(qe::CSceneObject::kHidden));

        const FloatVector home = blue->GetFirstObject()->GetPosition();
        Drag(*blue, {900.0f, 500.0f});
        EXPECT_FALSE(blue->IsHidden());
        EXPECT_EQ(blue->GetFirstObject()->GetPosition(), home);
        EXPECT_TRUE(scene->FindObject(qe::LevelText("spot_blue"))->HasFlag(qe::CSceneObject::kHidden));

        // The portrait's widget glides: its picture goes with it.
        const FloatVector plate = scene->FindObject(qe::LevelText("plate"))->GetPosition();
        ASSERT_TRUE(app.DrawPage(u"Scene pieces", 10));
        EXPECT_GT(scene->FindObject(qe::LevelText("plate"))->GetPosition().x, plate.x);
        app.Shutdown();
    }
    EXPECT_EQ(game::GetGameWindowInterface(), nullptr);
}
