// The clip button of the showcase's widgets page played through the shell's message path: SDL mouse events on the
// offscreen driver hover it (its over look plays), press it (its pressed look) and release it on it ("pressed"),
// then move away (its normal look again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/clip_button_widget.h"
#include "gui/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"

namespace
{
using lk::gui::CClipButtonWidget;
using lk::test::CScriptedApplication;

boost::intrusive_ptr<CClipButtonWidget> ClipButton(const CScriptedApplication& app)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    return main ? main->FindChildAs<CClipButtonWidget>("clip_button", true) : nullptr;
}

using ShowcaseClipButtonTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseClipButtonTest, HoverPressAndLeaveShowTheirLooks)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::vector<std::string> seen;
    int presses = 0;
    {
        CScriptedApplication app;
        using App = CScriptedApplication;
        // The look on show, by its clip's name.
        auto note = [&seen](App& a) {
            const auto button = ClipButton(a);
            const lk::gui::CClipWidget* look = button ? button->GetStateWidget() : nullptr;
            seen.push_back(look && !look->IsHidden() ? look->GetClip().GetName().c_str() : "(none)");
            return true;
        };
        app.m_Script = {
            [&presses](App& a) {
                const auto button = ClipButton(a);
                // The viewport is known from the first frame drawn on.
                if (!button || a.m_WidgetManager->GetViewportSize().x <= 0.0f)
                    return false;
                button->SetPressedCallback([&presses] { ++presses; });
                a.Move(a.WindowPoint(*button));
                return true;
            },
            note,
            [](App& a) {
                SDL_Event e{};
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.windowID = a.m_Renderer->GetWindow()->GetId();
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = SDL_PRESSED;
                e.button.clicks = 1;
                const SDL_Point at = a.WindowPoint(*ClipButton(a));
                e.button.x = at.x;
                e.button.y = at.y;
                SDL_PushEvent(&e);
                return true;
            },
            note,
            [](App& a) {
                a.Click(a.WindowPoint(*ClipButton(a)));
                return true;
            },
            note,
            [](App& a) {
                a.Move({2, 2});
                return true;
            },
            note,
        };
        ASSERT_TRUE(app.PlayOnPage(u"Widgets"));
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "the page has no clip button";
    }
    lk::res::CResourceManager::DestroyInstance();
    EXPECT_EQ(seen, (std::vector<std::string>{"clip_button_over", "clip_button_pressed", "clip_button_over",
                                              "clip_button_normal"}));
    EXPECT_EQ(presses, 1);
}
