// The showcase's motions page on the offscreen driver, on a time the test sets: halfway through their glides the
// pictures stand where their curves put them, the gold gem keeps its distance from the blue one, and the leaf has
// turned by its share of the quarter turn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/time/time_system.h"
#include "game/widgets/easing.h"
#include "gui/window.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_page.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcaseMotionsTest = lk::test::ShowcaseFolderTest;

class CSetTime : public lk::core::ITimeSource
{
public:
    double GetMs() override { return m_Ms; }
    double m_Ms = 1000.0;
};
} // namespace

TEST_F(ShowcaseMotionsTest, PicturesGlideOnTheirCurvesTheGemCirclesAndTheLeafTurns)
{
    auto owned = std::make_unique<CSetTime>();
    CSetTime* time = owned.get();
    lk::core::ResetTimeSystem(std::move(owned));
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        // The motions start when the page is first shown.
        ASSERT_TRUE(app.DrawPage(u"Motions", 1));
        const lk::gui::WindowPtr window = app.GetPage(app.FindPage(u"Motions"))->GetWindow();
        ASSERT_NE(window, nullptr);
        auto at = [&](const char* id) {
            const lk::gui::WidgetPtr widget = window->FindChild(lk::String<char, 88>(id), true);
            EXPECT_NE(widget, nullptr) << id;
            return widget ? widget->GetPosition() : lk::misc::FloatVector{};
        };

        // 800 of the glides' 1600 ms, of the circle's 4000 and of the turn's 1500: the frame's widgets update before
        // its time step, so the second frame shows it.
        time->m_Ms += 800.0;
        ASSERT_TRUE(app.DrawPage(u"Motions", 2));
        const struct
        {
            const char* id;
            float (*easing)(float, float);
        } glides[] = {{"glide_0", game::EaseQuadOut},
                      {"glide_1", game::EaseCubicInOut},
                      {"glide_2", game::EaseExpoOut},
                      {"glide_3", game::EaseSineInOut}};
        for (const auto& glide : glides)
            EXPECT_NEAR(at(glide.id).x, 40.0f + glide.easing(0.5f, 1600.0f) * 480.0f, 0.01f) << glide.id;

        // The gold gem's centre, 160 from the blue gem's, a fifth of the way round.
        const lk::misc::FloatVector gem = at("circle_gem");
        const lk::misc::FloatVector centre = at("circle_centre");
        const float dx = gem.x + 32.0f - (centre.x + 16.0f);
        const float dy = gem.y + 32.0f - (centre.y + 16.0f);
        EXPECT_NEAR(std::hypot(dx, dy), 160.0f, 0.01f);
        EXPECT_NEAR(std::atan2(dy, dx), 2.0f * std::numbers::pi_v<float> / 5.0f, 1e-3f);

        // The leaf stays in place and turns about its lower left corner: the corner keeps where it is.
        const lk::gui::WidgetPtr leaf = window->FindChild("leaf", true);
        ASSERT_NE(leaf, nullptr);
        const lk::misc::Matrix3x3& turn = leaf->GetTransform();
        EXPECT_NEAR(std::atan2(turn.m12, turn.m11), std::numbers::pi_v<float> / 2.0f * 800.0f / 1500.0f, 1e-4f);
        EXPECT_NEAR(0.0f * turn.m11 + 96.0f * turn.m21 + turn.m31, 0.0f, 1e-3f);
        EXPECT_NEAR(0.0f * turn.m12 + 96.0f * turn.m22 + turn.m32, 96.0f, 1e-3f);
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
    lk::core::ResetTimeSystem();
}
