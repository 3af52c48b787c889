// The tool tip of the sample's quit button played through the shell's message path: the pointer rests on the
// button (which still shows its hover look), the window shows the tip below the pointer, inside the window,
// with its nine-part background behind it; moving away hides it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/reference_picture.h"
#include "gui/widgets/button_widget.h"
#include "gui/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"

namespace
{
using lk::test::CScriptedApplication;

boost::intrusive_ptr<lk::gui::CButtonWidget> QuitButton(const CScriptedApplication& app)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    return main ? main->FindChildAs<lk::gui::CButtonWidget>("quit_button", true) : nullptr;
}

lk::gui::CWindow* PageWindow(const CScriptedApplication& app)
{
    return dynamic_cast<lk::gui::CWindow*>(app.GetMainWindow().get());
}

using ShowcaseToolTipTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseToolTipTest, RestingOnTheQuitButtonShowsItsTipAndLeavingHidesIt)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    bool shown = false;
    bool inside = false;
    bool hovered = false;
    bool hidden = false;
    {
        CScriptedApplication app;
        using App = CScriptedApplication;
        app.m_Script = {
            [](App& a) {
                const auto button = QuitButton(a);
                if (!button || a.m_WidgetManager->GetViewportSize().x <= 0.0f)
                    return false;
                a.Move(a.WindowPoint(*button));
                return true;
            },
            // Tried every frame until the rest has lasted long enough.
            [&](App& a) {
                const auto& tip = PageWindow(a)->GetToolTip();
                if (!tip || tip->IsHidden())
                    return false;
                shown = tip->GetText() == u"Ends the showcase";
                const lk::misc::FloatVector at = tip->GetPosition();
                const lk::misc::FloatVector size = tip->GetSize();
                const lk::misc::FloatVector window = PageWindow(a)->GetSize();
                inside = size.x > 0 && at.x >= 0 && at.y >= 0 && at.x + size.x <= window.x && at.y + size.y <= window.y;
                hovered = QuitButton(a)->GetState() == lk::gui::CButtonWidget::kOver;
                return true;
            },
            // A frame later the tip has been drawn: LK_TOOL_TIP_SHOT names a picture to look at it in.
            [](App& a) {
                if (const char* shot = std::getenv("LK_TOOL_TIP_SHOT"))
                {
                    std::vector<uint32_t> pixels;
                    int32_t w = 0;
                    int32_t h = 0;
                    if (a.m_Renderer->TakeScreenshot(pixels, w, h))
                        lk::test::WriteBmp(shot, pixels, w, h);
                }
                a.Move({2, 2});
                return true;
            },
            [&](App& a) {
                hidden = PageWindow(a)->GetToolTip()->IsHidden();
                return true;
            },
        };
        ASSERT_TRUE(app.PlayOnPage(u"Widgets"));
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "no tip within the frame limit";
    }
    lk::res::CResourceManager::DestroyInstance();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(hovered) << "the tip's helper does not take the button's hover";
    EXPECT_TRUE(hidden);
}
