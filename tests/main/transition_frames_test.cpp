// What a player sees on the way into play and over the credits, frame by frame on the offscreen driver: no frame
// through which another window shows. From the press of Play, every frame is the main menu as it stood or the game
// window's picture, whole and opaque (dimmed alike everywhere at most); the credits over the main menu hide what
// lies under their panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/widgets/gui_effects.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "main/game_play.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::MainAs;
using Step = CScriptedGame::Step;

// The picture on a grid of 16 x 16 design units.
constexpr int32_t kCell = 16;
using Cells = std::vector<uint32_t>;

int Channel(uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (8 * c)) & 0xFF);
}

// Keeps the picture of every frame it draws while recording.
class CFilmedGame : public CScriptedGame
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CScriptedGame::OnRender(renderer);
        if (!m_Recording)
            return;
        std::vector<uint32_t> shot;
        int32_t width = 0;
        int32_t height = 0;
        if (!renderer.TakeScreenshot(shot, width, height))
            return;
        const lk::misc::IntVector design = renderer.GetSourceSize();
        const float whole[4] = {0, 0, static_cast<float>(design.x), static_cast<float>(design.y)};
        m_Frames.push_back(lk::test::DesignCells(shot, width, height, renderer.GetAspectViewport(), design, whole,
                                                 design.x / kCell, design.y / kCell));
        m_Width = design.x / kCell;
        m_Height = design.y / kCell;
    }
    bool m_Recording = false;
    std::vector<Cells> m_Frames;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The cells that stay alike over the frames (the videos and clips move).
std::vector<bool> StillCells(const std::vector<Cells>& frames, int tolerance)
{
    std::vector<bool> still(frames.front().size(), true);
    for (const Cells& frame : frames)
        for (size_t i = 0; i < frame.size(); ++i)
            for (int c = 0; c < 3; ++c)
                still[i] = still[i] && std::abs(Channel(frame[i], c) - Channel(frames.front()[i], c)) <= tolerance;
    return still;
}

// The share of the still cells where the frame is not the picture dimmed by one factor: 0 for the picture itself
// or a fade of it from black, more where another picture shows through or the picture is smaller.
double OffShare(const Cells& frame, const Cells& picture, const std::vector<bool>& still)
{
    double lit = 0.0;
    double full = 0.0;
    for (size_t i = 0; i < frame.size(); ++i)
        for (int c = 0; still[i] && c < 3; ++c)
        {
            lit += Channel(frame[i], c);
            full += Channel(picture[i], c);
        }
    const double k = full > 0.0 ? std::min(1.0, lit / full) : 1.0;
    size_t off = 0;
    size_t counted = 0;
    for (size_t i = 0; i < frame.size(); ++i)
    {
        if (!still[i])
            continue;
        ++counted;
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && std::abs(Channel(frame[i], c) - k * Channel(picture[i], c)) <= 12.0;
        off += near ? 0u : 1u;
    }
    return counted ? static_cast<double>(off) / static_cast<double>(counted) : 1.0;
}

bool Same(const Cells& a, const Cells& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(Channel(a[i], c) - Channel(b[i], c)) > 12)
                return false;
    return true;
}

// For a look at the frames: LK_WRITE_FRAMES=<folder> writes each as a BMP there.
void WriteFrames(const CFilmedGame& app, const char* name)
{
    const char* folder = std::getenv("LK_WRITE_FRAMES");
    for (size_t i = 0; folder && i < app.m_Frames.size(); ++i)
        lk::test::WriteBmp(std::string(folder) + "/" + name + std::to_string(i) + ".bmp", app.m_Frames[i], app.m_Width,
                           app.m_Height);
}

using TransitionFramesTest = lk::test::GameProgramTest;
} // namespace

TEST_F(TransitionFramesTest, PlayShowsTheMenuThenTheWholeOpaqueGameWindow)
{
    lk::test::PrepareAsTheEntry();
    CFilmedGame app;
    app.m_Script = lk::test::IntoPlay();
    // Filmed from the frame of the press of Play, on the menu as it stands.
    const Step press = app.m_Script[1];
    app.m_Script[1] = [&](CScriptedGame& a) {
        if (!lk::test::Standing(a.GetMainWindow().get()))
            return false;
        app.m_Recording = true;
        return press(a);
    };
    // The scene's own story after the intro (its dialogue over a shade, its title) is not part of the change.
    const Step skip = app.m_Script[3];
    app.m_Script[3] = [&app, skip](CScriptedGame& a) mutable {
        if (game::CGameWindow* game = MainAs<game::CGameWindow>(a))
        {
            const lk::String<char, 88> dialogue("dialogue");
            const lk::gui::WidgetPtr shade = game->FindChild(dialogue, true);
            const bool story = (shade && !shade->IsHidden()) ||
                               game->FindChild(lk::String<char, 88>("chapter_title"), false) != nullptr;
            app.m_Recording = !story;
        }
        return skip(a);
    };
    // Then the game window's own frames, until its videos have moved on.
    int standing = 0;
    app.m_Script.push_back([&](CScriptedGame&) { return ++standing == 12; });
    ASSERT_TRUE(app.Play());
    ASSERT_EQ(app.m_Next, app.m_Script.size());
    WriteFrames(app, "play");
    ASSERT_GT(app.m_Frames.size(), 14u);
    const Cells menu = app.m_Frames.front();
    const std::vector<Cells> last(app.m_Frames.end() - 10, app.m_Frames.end());
    const Cells& game = last.back();
    const std::vector<bool> still = StillCells(last, 12);
    ASSERT_GT(std::count(still.begin(), still.end(), true), static_cast<long>(still.size() / 2));
    bool left = false;
    for (size_t i = 0; i < app.m_Frames.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Cells& frame = app.m_Frames[i];
        // The menu stays as it stood until the game window is drawn; once gone it does not come back.
        if (!left && Same(frame, menu))
            continue;
        left = true;
        EXPECT_LT(OffShare(frame, game, still), 0.02) << "another window shows through, or the picture is not whole";
    }
}

TEST_F(TransitionFramesTest, TheCreditsHideTheMenuUnderTheirPanel)
{
    lk::test::PrepareAsTheEntry();
    CFilmedGame app;
    lk::gui::WindowPtr credits;
    game::CMainMenuWindow* menu = nullptr;
    std::vector<Cells> over;
    lk::misc::FloatVector at;
    lk::misc::FloatVector size;
    // Cells inside the panel, its rim aside, that differ between two frames.
    const auto panelDiffer = [&](const Cells& a, const Cells& b) {
        const auto cell = [](float v) { return static_cast<int32_t>(v) / kCell; };
        size_t differ = 0;
        for (int32_t y = cell(at.y) + 1; y < cell(at.y + size.y) - 1; ++y)
            for (int32_t x = cell(at.x) + 1; x < cell(at.x + size.x) - 1; ++x)
            {
                const size_t i = static_cast<size_t>(y * app.m_Width + x);
                for (int c = 0; c < 3; ++c)
                    differ += std::abs(Channel(a[i], c) - Channel(b[i], c)) > 3 ? 1u : 0u;
            }
        return differ;
    };
    // The panel's own button fades between its looks (150 ms) when it appears: compared once that is over and the
    // panel stands still.
    std::chrono::steady_clock::time_point shown;
    const auto settled = [&] {
        const size_t n = app.m_Frames.size();
        return std::chrono::steady_clock::now() - shown > std::chrono::milliseconds(400) && n >= 2 &&
               panelDiffer(app.m_Frames[n - 1], app.m_Frames[n - 2]) == 0;
    };
    app.m_Script = {
        lk::test::SkipSplash(),
        [&](CScriptedGame& a) {
            menu = MainAs<game::CMainMenuWindow>(a);
            if (!lk::test::Standing(menu))
                return false;
            // As the last level's end shows them: at once, when the menu has been shown.
            credits = game::MakeCreditsWindow();
            menu->ShowModal(credits);
            auto* layout = static_cast<game::CBaseGameWindow*>(credits.get());
            game::GUIEffectPtr effect = layout->CreateDefaultShowEffect();
            effect->m_Duration = 0.0f;
            layout->Show(effect);
            app.m_Recording = true;
            shown = std::chrono::steady_clock::now();
            return true;
        },
        // Then the same credits over a menu without its widgets.
        [&](CScriptedGame&) {
            at = credits->GetAbsolutePosition(true);
            size = credits->GetSize();
            if (!settled())
                return false;
            over = app.m_Frames;
            app.m_Frames.clear();
            for (const lk::gui::WidgetPtr& child : menu->GetChildren())
                if (child.get() != credits.get())
                    child->AddFlags(lk::gui::CBaseWidget::kHidden);
            shown = std::chrono::steady_clock::now();
            return true;
        },
        [&](CScriptedGame&) { return settled(); },
    };
    ASSERT_TRUE(app.Play());
    ASSERT_EQ(app.m_Next, app.m_Script.size());
    WriteFrames(app, "credits");
    ASSERT_FALSE(over.empty());
    // Inside the panel (its rim aside) both pictures are alike: nothing of the menu shows through.
    const Cells& a = over.back();
    const Cells& b = app.m_Frames.back();
    const size_t differ = panelDiffer(a, b);
    EXPECT_EQ(differ, 0u) << "the menu shows through the credits' panel";
    EXPECT_FALSE(Same(a, b)) << "the menu around the panel is seen, dimmed";
}
