// Typing a player's name into the sample dialog's edit box through the shell's message path: SDL mouse, key and
// text events on the offscreen driver open the dialog, focus the box and type, delete, select and replace.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app/standalone_application_windows.h"
#include "graphics/renderer.h"
#include "gui/edit_widget.h"
#include "gui/widget_manager.h"
#include "main/sample_application.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sample_folder_fixture.h"

namespace
{
// Runs one step of its script each frame; a step that answers false is tried again the next frame. Quits after
// the last step, or after a frame limit.
class CScriptedApplication : public CSampleApplication
{
public:
    using Step = std::function<bool(CScriptedApplication&)>;
    // Filled by the test before Run(); the steps run in order and share nothing but the
    // application and what their lambdas capture.
    std::vector<Step> m_Script;
    // Index of the step to run next. It moves on only when a step answers true, so after the run
    // it tells how far the script got.
    size_t m_Next = 0;
    int m_Frames = 0;

    void OnUpdate() override
    {
        CSampleApplication::OnUpdate();
        // The end of the script is tested first, which keeps the index below in range and stops
        // the frame count. The limit is for the whole script, not for one step: frames 1 to 300
        // may run a step, the 301st quits.
        if (m_Next == m_Script.size() || ++m_Frames > 300)
        {
            GetShell()->RequestQuit();
            return;
        }
        if (m_Script[m_Next](*this))
            ++m_Next;
    }

    // The widget's centre in window pixels.
    SDL_Point WindowPoint(const lk::gui::CWidget& widget) const
    {
        // Maps design units to window pixels through the viewport. With a design width of 1000
        // shown 500 pixels wide from x = 20, a widget at 100 of width 40 has its centre at 20 +
        // 120 * 0.5 = 80.
        const lk::misc::FloatVector at = widget.GetAbsolutePosition(true);
        const lk::misc::FloatVector size = widget.GetSize();
        const lk::misc::FloatVector origin = m_WidgetManager->GetViewportOrigin();
        const lk::misc::FloatVector view = m_WidgetManager->GetViewportSize();
        const lk::misc::IntVector design = m_Renderer->GetSourceSize();
        const float sx = view.x / static_cast<float>(design.x);
        const float sy = view.y / static_cast<float>(design.y);
        return {static_cast<int>(origin.x + (at.x + size.x / 2.0f) * sx),
                static_cast<int>(origin.y + (at.y + size.y / 2.0f) * sy)};
    }
    void Click(SDL_Point point) const
    {
        // Press and release are only queued here, so a step can't see the effect of its own click;
        // a later step has to look for it.
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = m_Renderer->GetWindow()->GetId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = point.x;
            e.button.y = point.y;
            SDL_PushEvent(&e);
        }
    }
    void Key(SDL_Keycode key) const
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = m_Renderer->GetWindow()->GetId();
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    void Text(const char* utf8) const
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = m_Renderer->GetWindow()->GetId();
        // Copies at most the event's fixed buffer, terminator included; a longer text would be cut
        // here, before the box's own limit could act.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
    // Looks the box up afresh at each call and answers null while the main window, its modal
    // dialog or the box is missing, so steps can use it to wait for the dialog.
    boost::intrusive_ptr<lk::gui::CEditWidget> NameBox() const
    {
        const lk::gui::WindowPtr main = GetMainWindow();
        const lk::gui::WindowPtr dialog = main ? main->GetModalWindow() : nullptr;
        return dialog ? dialog->FindChildAs<lk::gui::CEditWidget>("player_name", true) : nullptr;
    }
};

using SampleEditTest = lk::test::SampleFolderTest;
} // namespace

TEST_F(SampleEditTest, ThePlayersNameIsTypedIntoTheDialog)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::vector<std::u16string> texts;
    {
        // The inner scope destroys the application and the box pointer before the resource manager
        // is destroyed below.
        CScriptedApplication app;
        using App = CScriptedApplication;
        // Reads the text one step after the input was queued. A missing box still adds an entry,
        // which keeps the list in step with the expected one.
        auto note = [&texts](App& a) {
            texts.push_back(a.NameBox() ? a.NameBox()->GetText() : u"(no box)");
            return true;
        };
        app.m_Script = {
            // A press on a panel of the overview page opens the dialog once its widgets are ready.
            [](App& a) {
                const lk::gui::WindowPtr main = a.GetMainWindow();
                const lk::gui::WidgetPtr panel = main ? main->FindChild("left", true) : nullptr;
                if (panel)
                    a.Click(a.WindowPoint(*panel));
                return panel != nullptr;
            },
            [](App& a) {
                if (const auto box = a.NameBox())
                {
                    a.Click(a.WindowPoint(*box));
                    return true;
                }
                return false;
            },
            [](App& a) {
                // The box is expected to drop the exclamation mark, leaving "Adx".
                a.Text("Adx");
                a.Text("!");
                return true;
            },
            note,
            [](App& a) {
                // Backspace takes the x, so "Ad" and the new text make "Ada Lovelace".
                a.Key(SDLK_BACKSPACE);
                a.Text("a Lovelace");
                return true;
            },
            note,
            // Control A selects the name; the next text replaces it.
            [](App& a) {
                // The key event carries no modifiers of its own. Control stays set in SDL's global
                // state until the next step, so that it still holds when the queued key is
                // handled.
                SDL_SetModState(KMOD_LCTRL);
                a.Key(SDLK_a);
                return true;
            },
            [](App& a) {
                // Control is released before typing. Left puts the caret before the last a of
                // "Ada", and the d goes in there: "Adda".
                SDL_SetModState(KMOD_NONE);
                a.Text("Ada");
                a.Key(SDLK_LEFT);
                a.Text("d");
                return true;
            },
            note,
            [](App& a) {
                // The caret still stands after "Add". With the final a kept, 16 - 4 = 12
                // characters fit, "ThisNameIsFa", giving "AddThisNameIsFaa".
                a.Key(SDLK_RETURN);
                a.Text("ThisNameIsFarTooLongForTheBox");
                return true;
            },
            note,
        };
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        app.Run();
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "the dialog did not open";
        const auto box = app.NameBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->IsFocused());
        EXPECT_EQ(box->GetMaxChars(), 16);
        EXPECT_NE(box->GetFont(), nullptr) << "the template's font";
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
    // The modifier state belongs to SDL, not to the application, and would stay set if the script
    // stopped right after Control was pressed.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Adx", u"Ada Lovelace", u"Adda", u"AddThisNameIsFaa"}));
}
