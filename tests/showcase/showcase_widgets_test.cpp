// The showcase's widgets page played through the shell's message path: SDL mouse events on the offscreen driver
// become window messages, the widget manager routes them, and the page's buttons switch the strings' language,
// open the modal dialog (closed again by its own panel) and quit the game; the overview page's button fades its music.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/standalone_application_windows.h"
#include "core/fs/engine_folders_fixture.h"
#include "graphics/renderer.h"
#include "gui/widgets/label_widget.h"
#include "gui/window.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "sound/recording_audio_manager.h"

namespace
{
// Clicks its way through the page, one step per frame once the step's widget is there.
class CClickingApplication : public CShowcaseApplication
{
public:
    std::u16string m_TitleBefore;
    std::u16string m_TitleAfter;
    std::string m_LanguageBefore;
    std::string m_LanguageAfter;
    bool m_DialogShown = false;
    bool m_DialogClosed = false;
    int m_Frames = 0;
    // Clicks only once the widgets page is shown.
    bool m_Armed = false;

    // The first frame of the page, and the first that shows the dialog, read back, with where the dialog, its
    // panel and a button of the page stand.
    std::vector<uint32_t> m_PageShot;
    std::vector<uint32_t> m_DialogShot;
    int32_t m_ShotWidth = 0;
    int32_t m_ShotHeight = 0;
    lk::graphics::ViewportRect m_View;
    lk::misc::IntVector m_Design;
    lk::misc::FloatVector m_DialogAt;
    lk::misc::FloatVector m_DialogSize;
    lk::misc::FloatVector m_OkAt;
    lk::misc::FloatVector m_OkSize;
    lk::misc::FloatVector m_ButtonAt;
    lk::misc::FloatVector m_ButtonSize;

    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CShowcaseApplication::OnRender(renderer);
        const lk::gui::WindowPtr main = GetMainWindow();
        const lk::gui::WindowPtr top = GetTopWindow();
        if (!m_Armed || !main)
            return;
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
        if (m_PageShot.empty())
        {
            EXPECT_TRUE(renderer.TakeScreenshot(m_PageShot, m_ShotWidth, m_ShotHeight));
            const lk::gui::WidgetPtr button = main->FindChild("language_button", true);
            ASSERT_TRUE(button);
            m_ButtonAt = button->GetAbsolutePosition(true);
            m_ButtonSize = button->GetSize();
        }
        // Once it has grown in (it takes no input before).
        const bool grown = top && top != main && !top->IsDisabled();
        const lk::gui::WidgetPtr ok = grown ? top->FindChild("dialog_ok", true) : nullptr;
        if (!ok || !m_DialogShot.empty())
            return;
        EXPECT_TRUE(renderer.TakeScreenshot(m_DialogShot, m_ShotWidth, m_ShotHeight));
        m_DialogAt = top->GetAbsolutePosition(true);
        m_DialogSize = top->GetSize();
        m_OkAt = ok->GetAbsolutePosition(true);
        m_OkSize = ok->GetSize();
    }

    // The colour of a frame's pixel at a design point.
    uint32_t Pixel(const std::vector<uint32_t>& shot, float x, float y) const
    {
        const auto px = static_cast<int32_t>(m_View.x + x * m_View.width / static_cast<float>(m_Design.x));
        const auto py = static_cast<int32_t>(m_View.y + y * m_View.height / static_cast<float>(m_Design.y));
        if (px < 0 || py < 0 || px >= m_ShotWidth || py >= m_ShotHeight ||
            shot.size() != static_cast<size_t>(m_ShotWidth) * static_cast<size_t>(m_ShotHeight))
            return 0;
        return shot[static_cast<size_t>(py * m_ShotWidth + px)];
    }

    void OnUpdate() override
    {
        CShowcaseApplication::OnUpdate();
        if (!m_Armed)
            return;
        // A page that never gets there must not keep the test waiting.
        if (++m_Frames > 600)
        {
            GetShell()->RequestQuit();
            return;
        }
        const lk::gui::WindowPtr main = GetMainWindow();
        const lk::gui::WindowPtr top = GetTopWindow();
        lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
        switch (m_Step)
        {
        case 0:
            m_TitleBefore = Title(main);
            m_LanguageBefore = strings->GetLanguage().c_str();
            Click(main->FindChild("language_button", true));
            break;
        case 1:
            m_TitleAfter = Title(main);
            m_LanguageAfter = strings->GetLanguage().c_str();
            Click(main->FindChild("dialog_button", true));
            break;
        case 2:
            // The dialog is made step by step, then grows in: wait for it.
            if (top == main || top->IsDisabled())
                return;
            m_DialogShown = true;
            Click(top->FindChild("dialog_ok", true));
            break;
        case 3:
            if (top != main)
                return;
            m_DialogClosed = true;
            Click(main->FindChild("quit_button", true));
            break;
        default:
            return;
        }
        ++m_Step;
    }

private:
    static std::u16string Title(const lk::gui::WindowPtr& window)
    {
        auto label = window->FindChildAs<lk::gui::CLabelWidget>("widgets_title", true);
        return label ? label->GetText() : u"(no title)";
    }
    // A left click at the middle of the widget, as SDL reports it for the game's window.
    void Click(const lk::gui::WidgetPtr& widget)
    {
        ASSERT_TRUE(widget);
        const lk::misc::FloatVector at = widget->GetAbsolutePosition(true);
        const lk::misc::FloatVector size = widget->GetSize();
        const lk::graphics::ViewportRect view = m_Renderer->GetAspectViewport();
        const lk::misc::IntVector design = m_Renderer->GetSourceSize();
        const auto x =
            static_cast<int32_t>(view.x + (at.x + size.x * 0.5f) * view.width / static_cast<float>(design.x));
        const auto y =
            static_cast<int32_t>(view.y + (at.y + size.y * 0.5f) * view.height / static_cast<float>(design.y));
        const uint32_t windowId = m_Renderer->GetWindow()->GetId();
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = windowId;
        motion.motion.x = x;
        motion.motion.y = y;
        SDL_PushEvent(&motion);
        for (const uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        {
            SDL_Event button{};
            button.type = type;
            button.button.windowID = windowId;
            button.button.button = SDL_BUTTON_LEFT;
            button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            button.button.clicks = 1;
            button.button.x = x;
            button.button.y = y;
            SDL_PushEvent(&button);
        }
    }

    int m_Step = 0;
};

using ShowcaseWidgetsTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseWidgetsTest, ButtonsSwitchTheLanguageOpenTheDialogAndQuit)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    // What the showcase asks of the audio manager, in order (kept until the application's shutdown).
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    {
        CClickingApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        // The page whose window is the widgets window.
        const lk::String<char, 88> widgets("widgets_window");
        auto shown = [&app, &widgets] { return app.GetMainWindow() && app.GetMainWindow()->GetId() == widgets; };
        for (size_t page = 0; page < app.GetPageCount() && !shown(); ++page)
        {
            app.ShowPage(page);
            app.Update();
        }
        ASSERT_TRUE(shown());
        app.m_Armed = true;
        app.Run();
        EXPECT_LT(app.m_Frames, 600) << "the quit button ends the game";
        EXPECT_NE(app.m_LanguageAfter, app.m_LanguageBefore);
        EXPECT_NE(app.m_TitleAfter, app.m_TitleBefore) << "the title follows the language";
        EXPECT_TRUE(app.m_TitleAfter == u"Bedienelemente" || app.m_TitleBefore == u"Bedienelemente");
        EXPECT_TRUE(app.m_DialogShown);
        EXPECT_TRUE(app.m_DialogClosed);
        // The player sees the dialog: whole on the screen, its panel drawn in its colour (190 grey, or white under
        // the pointer, times 120 180 230) and its frame's picture around it.
        ASSERT_FALSE(app.m_DialogShot.empty());
        EXPECT_GE(app.m_DialogAt.x, 0.0f);
        EXPECT_GE(app.m_DialogAt.y, 0.0f);
        EXPECT_LE(app.m_DialogAt.x + app.m_DialogSize.x, static_cast<float>(app.m_Design.x));
        EXPECT_LE(app.m_DialogAt.y + app.m_DialogSize.y, static_cast<float>(app.m_Design.y));
        const uint32_t panel =
            app.Pixel(app.m_DialogShot, app.m_OkAt.x + app.m_OkSize.x / 2.0f, app.m_OkAt.y + app.m_OkSize.y / 2.0f);
        const bool calm = panel == 0xFF5986ABu;
        const bool lit = panel == 0xFF78B4E6u;
        EXPECT_TRUE(calm || lit) << std::hex << panel;
        const uint32_t frame =
            app.Pixel(app.m_DialogShot, app.m_DialogAt.x + 2.0f, app.m_DialogAt.y + app.m_DialogSize.y / 2.0f);
        const uint32_t behind =
            app.Pixel(app.m_DialogShot, app.m_DialogAt.x - 2.0f, app.m_DialogAt.y + app.m_DialogSize.y / 2.0f);
        EXPECT_NE(frame, behind) << "the frame stands out from the page behind it";
        // Before the dialog, the language button's caption (white on blue, inside the button's frame) has its line
        // in the middle of the button: its capitals start 7 units above the middle (4 rows into the font's 22-row
        // line), whatever its descenders do below.
        float top = 1e9f;
        float bottom = -1e9f;
        const float step = static_cast<float>(app.m_Design.y) / app.m_View.height;
        for (float y = app.m_ButtonAt.y + 6.0f; y < app.m_ButtonAt.y + app.m_ButtonSize.y - 6.0f; y += step)
            for (float x = app.m_ButtonAt.x + 10.0f; x < app.m_ButtonAt.x + app.m_ButtonSize.x - 10.0f; x += step)
            {
                const uint32_t c = app.Pixel(app.m_PageShot, x, y);
                if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + step);
                }
            }
        ASSERT_LT(top, bottom) << "no caption drawn";
        EXPECT_NEAR(app.m_ButtonAt.y + app.m_ButtonSize.y / 2.0f - top, 7.0f, 2.0f)
            << "caption ink from " << top << " to " << bottom << " in a button from " << app.m_ButtonAt.y << " to "
            << app.m_ButtonAt.y + app.m_ButtonSize.y;
        // The overview page's music loops until its page goes; each button clicks; the dialog opens with a chime.
        auto played = [audio](const std::string& asset) {
            size_t count = 0;
            for (const std::string& call : audio->m_Calls)
                count += call.rfind("play " + asset + " ", 0) == 0 ? 1u : 0u;
            return count;
        };
        EXPECT_EQ(played("music_loop"), 1u);
        EXPECT_EQ(played("click"), 3u) << "language, dialog and quit";
        EXPECT_EQ(played("chime"), 1u);
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
}

TEST_F(ShowcaseWidgetsTest, TheOverviewButtonFadesTheMusicOutAndBack)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    {
        CClickingApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        app.ShowPage(app.FindPage(u"Overview"));
        app.Update();
        const lk::gui::WindowPtr main = app.GetMainWindow();
        ASSERT_TRUE(main);
        const lk::gui::WidgetPtr button = main->FindChild("music_fade", true);
        ASSERT_TRUE(button);
        uint32_t music = 0;
        for (const std::string& call : audio->m_Calls)
            if (call.rfind("play music_loop -> ", 0) == 0)
                music = static_cast<uint32_t>(std::stoul(call.substr(19)));
        ASSERT_NE(music, 0u);
        EXPECT_FLOAT_EQ(audio->GetVolume(music), 70.0f) << "the asset's volume";

        main->OnEvent("pressed", button.get());
        EXPECT_EQ(audio->m_Calls.back(), "volume " + std::to_string(music) + " 0");
        // Half way out, then back where it was.
        float lowest = 70.0f;
        for (int i = 0; i < 60; ++i)
        {
            SDL_Delay(50);
            app.Update();
            lowest = std::min(lowest, audio->GetVolume(music));
            if (lowest < 70.0f && audio->GetVolume(music) >= 70.0f)
                break;
        }
        EXPECT_LT(lowest, 30.0f);
        EXPECT_FLOAT_EQ(audio->GetVolume(music), 70.0f);
        EXPECT_TRUE(audio->IsPlaying(music));
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
}
