// Typing a player's name into the showcase dialog's edit box through the shell's message path: SDL mouse, key and
// text events on the offscreen driver open the dialog, focus the box and type, delete, select and replace.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app/standalone_application_windows.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "gui/widgets/edit_widget.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"

namespace
{
using lk::test::CScriptedApplication;

boost::intrusive_ptr<lk::gui::CEditWidget> NameBox(const CScriptedApplication& app)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    const lk::gui::WindowPtr dialog = main ? main->GetModalWindow() : nullptr;
    return dialog ? dialog->FindChildAs<lk::gui::CEditWidget>("player_name", true) : nullptr;
}

using ShowcaseEditTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseEditTest, ThePlayersNameIsTypedIntoTheDialog)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::vector<std::u16string> texts;
    {
        CScriptedApplication app;
        using App = CScriptedApplication;
        auto note = [&texts](App& a) {
            texts.push_back(NameBox(a) ? NameBox(a)->GetText() : u"(no box)");
            return true;
        };
        app.m_Script = {
            // A press on a panel of the overview page opens the dialog once its widgets are ready and the page's
            // window has grown in.
            [](App& a) {
                const lk::gui::WindowPtr main = a.GetMainWindow();
                const lk::gui::WidgetPtr panel = main && !main->IsDisabled() ? main->FindChild("left", true) : nullptr;
                if (panel)
                    a.Click(a.WindowPoint(*panel));
                return panel != nullptr;
            },
            // The dialog takes input once it has grown in.
            [](App& a) {
                const auto box = NameBox(a);
                if (box && !a.GetMainWindow()->GetModalWindow()->IsDisabled())
                {
                    a.Click(a.WindowPoint(*box));
                    return true;
                }
                return false;
            },
            [](App& a) {
                a.Text("Adx");
                a.Text("!");
                return true;
            },
            note,
            [](App& a) {
                a.Key(SDLK_BACKSPACE);
                // The game's filter of names keeps letters of any alphabet (that the font has), digits and hyphens.
                a.Text("a Lovelace-Ü");
                return true;
            },
            note,
            // Control A selects the name; the next text replaces it.
            [](App& a) {
                SDL_SetModState(KMOD_LCTRL);
                a.Key(SDLK_a);
                return true;
            },
            [](App& a) {
                SDL_SetModState(KMOD_NONE);
                a.Text("Ada");
                a.Key(SDLK_LEFT);
                a.Text("d");
                return true;
            },
            note,
            [](App& a) {
                a.Key(SDLK_RETURN);
                a.Text("ThisNameIsFarTooLongForTheBox");
                return true;
            },
            note,
        };
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        app.ShowPage(app.FindPage(u"Overview"));
        app.Run();
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "the dialog did not open";
        const auto box = NameBox(app);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->IsFocused());
        EXPECT_EQ(box->GetMaxChars(), 16);
        EXPECT_NE(box->GetFont(), nullptr) << "the template's font";
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Adx", u"AdaLovelace-Ü", u"Adda", u"AddThisNameIsFaa"}));
}
