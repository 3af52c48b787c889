// The showcase's text input page as a player sees it, on the offscreen driver: the name box starts empty with its
// prompt beside it, the instruction line stays over the window's width, and the notes box shows its widest line
// whole, beside its scroll bar rather than under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "game/profile/profile.h"
#include "graphics/fonts/font.h"
#include "graphics/renderer.h"
#include "gui/widgets/edit_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/scroll_widget.h"
#include "gui/window.h"
#include "platform/pin_modules.h"
#include "platform/window/keys.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_page.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
using ShowcaseTextInputTest = lk::test::ShowcaseFolderTest;

// Where a glyph covers its pixel: the sample's light ink (250, 240, 215), or the labels' (235, 235, 235).
bool IsInk(uint32_t c, uint32_t ink)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((ink >> shift) & 0xFF)) > 6)
            return false;
    return true;
}
constexpr uint32_t kLineInk = 0xFAF0D7u;
constexpr uint32_t kLabelInk = 0xEBEBEBu;

// The window columns, in design units, of the ink inside a design rectangle.
struct InkSpan
{
    float left = 1e9f;
    float right = -1e9f;
    size_t pixels = 0;
};

InkSpan FindInk(const lk::test::CShotsApplication& app, const lk::misc::IntVector& design, uint32_t ink, float x0,
                float y0, float x1, float y1)
{
    const float scale = app.m_View.width / static_cast<float>(design.x);
    InkSpan span;
    const auto px0 = std::max(0, static_cast<int32_t>(app.m_View.x + x0 * scale));
    const auto px1 = std::min(app.m_Width, static_cast<int32_t>(app.m_View.x + x1 * scale));
    const auto py0 = std::max(0, static_cast<int32_t>(app.m_View.y + y0 * scale));
    const auto py1 = std::min(app.m_Height, static_cast<int32_t>(app.m_View.y + y1 * scale));
    for (int32_t y = py0; y < py1; ++y)
        for (int32_t x = px0; x < px1; ++x)
            if (IsInk(app.m_Shots.back()[static_cast<size_t>(y * app.m_Width + x)], ink))
            {
                const float at = (static_cast<float>(x) - app.m_View.x) / scale;
                span.left = std::min(span.left, at);
                span.right = std::max(span.right, at + 1.0f / scale);
                ++span.pixels;
            }
    return span;
}
} // namespace

TEST_F(ShowcaseTextInputTest, ThePromptStandsBesideAnEmptyBoxAndTheLinesStayInSight)
{
    const lk::test::CShowcasePageSession session(200.0);
    {
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Text input", 2));
        ASSERT_FALSE(app.m_Shots.empty());
        const lk::misc::IntVector design = app.m_Renderer->GetSourceSize();
        const lk::gui::WindowPtr window = app.GetMainWindow();
        ASSERT_TRUE(window);
        const lk::misc::FloatVector at = window->GetAbsolutePosition(true);
        const lk::misc::FloatVector size = window->GetSize();

        // Typing into the name box starts a name, not a sentence after the prompt.
        const auto name = window->FindChildAs<lk::gui::CEditWidget>("line_edit", true);
        const auto prompt = window->FindChildAs<lk::gui::CLabelWidget>("name_prompt", true);
        ASSERT_TRUE(name && prompt);
        EXPECT_TRUE(name->GetText().empty());
        EXPECT_EQ(prompt->GetText(), u"Type a name");
        const lk::misc::FloatVector promptAt = prompt->GetAbsolutePosition(true);
        const lk::misc::FloatVector nameAt = name->GetAbsolutePosition(true);
        EXPECT_LE(promptAt.x + prompt->GetSize().x, nameAt.x) << "the prompt stands left of the box";
        const float promptMiddle = promptAt.y + prompt->GetSize().y / 2.0f;
        EXPECT_TRUE(promptMiddle > nameAt.y && promptMiddle < nameAt.y + name->GetSize().y) << "on its line";
        const InkSpan promptInk = FindInk(app, design, kLabelInk, promptAt.x, promptAt.y,
                                          promptAt.x + prompt->GetSize().x, promptAt.y + prompt->GetSize().y);
        EXPECT_GT(promptInk.pixels, 50u) << "the prompt is drawn";
        EXPECT_EQ(FindInk(app, design, kLineInk, nameAt.x, nameAt.y, nameAt.x + name->GetSize().x,
                          nameAt.y + name->GetSize().y)
                      .pixels,
                  0u)
            << "the box is empty";

        // The instruction above the window keeps to the window's width, on the screen.
        const InkSpan instruction = FindInk(app, design, kLineInk, 0.0f, 0.0f, static_cast<float>(design.x), at.y);
        EXPECT_GT(instruction.pixels, 200u);
        // (a glyph's ink may stand a little beyond its advance)
        EXPECT_GE(instruction.left, at.x - 4.0f);
        EXPECT_LE(instruction.right, at.x + size.x + 4.0f);

        // The notes' widest line is seen whole: its ink is as wide as the line, not cut at the scroll bar.
        const auto notes = window->FindChildAs<lk::gui::CEditWidget>("notes_edit", true);
        ASSERT_TRUE(notes && notes->GetVerticalScroll() && notes->GetFont());
        const lk::misc::FloatVector notesAt = notes->GetAbsolutePosition(true);
        const std::u16string& text = notes->GetText();
        float widest = 0.0f;
        for (size_t start = 0; start <= text.size();)
        {
            const size_t end = std::min(text.find(u'\n', start), text.size());
            widest =
                std::max(widest, static_cast<float>(notes->GetFont()->GetStringWidth(text.substr(start, end - start))));
            start = end + 1;
        }
        const float bar = notes->GetVerticalScroll()->GetAbsolutePosition(true).x;
        const InkSpan lines = FindInk(app, design, kLineInk, notesAt.x, notesAt.y, bar, notesAt.y + notes->GetSize().y);
        // (the last glyph's advance reaches a little beyond its ink; the bar is 14 wide)
        EXPECT_GT(lines.right - lines.left, widest - 8.0f)
            << "ink from " << lines.left << " to " << lines.right << ", the line " << widest;
        EXPECT_LE(lines.right, bar);
        app.Shutdown();
    }
}

namespace
{
// The profile files of the user data folder's saves folder, by name.
std::vector<std::filesystem::path> ProfileFiles(const std::string& home)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "saves" &&
            entry.path().filename() != "settings.xml")
            files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

void Type(lk::gui::CEditWidget& edit, const std::u16string& text)
{
    edit.SetFocus(&edit);
    for (const char16_t c : text)
        static_cast<void>(edit.OnChar(c, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
}
} // namespace

// The name box refuses what a player name may not hold while the notes take any text; Enter renames the current
// player (the first start's default one), saved with its backup through the profile manager, and the page shows it
// read back, also after a restart, which renames that same profile.
TEST_F(ShowcaseTextInputTest, EnterInTheNameBoxRenamesTheCurrentPlayerAndARestartShowsIt)
{
    const std::string home = m_Dir / "home";
    std::filesystem::path uidFile;
    for (const char* name : {"Ann a_7", "Bob"})
    {
        SCOPED_TRACE(name);
        const lk::test::CShowcasePageSession session(200.0);
        lk::test::CShotsApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_TRUE(app.DrawPage(u"Text input", 1));
        const lk::gui::WindowPtr window = app.GetMainWindow();
        ASSERT_TRUE(window);
        const auto edit = window->FindChildAs<lk::gui::CEditWidget>("line_edit", true);
        const auto notes = window->FindChildAs<lk::gui::CEditWidget>("notes_edit", true);
        ASSERT_TRUE(edit && notes);
        const std::u16string notesBefore = notes->GetText();
        Type(*notes, u" a, b_c");
        EXPECT_EQ(notes->GetText().size(), notesBefore.size() + 7) << "the notes keep a filter of their own";

        // The current player is shown under the window from the start.
        const lk::misc::FloatVector at = window->GetAbsolutePosition(true);
        const float below = at.y + window->GetSize().y;
        EXPECT_GT(FindInk(app, app.m_Design, kLineInk, at.x, below, at.x + window->GetSize().x, below + 80.0f).pixels,
                  0u);

        Type(*edit, lk::Utf8ToWide(name));
        EXPECT_EQ(edit->GetText(), std::string(name) == "Bob" ? u"Bob" : u"Anna7");
        CShowcasePage* page = app.GetPage(app.FindPage(u"Text input"));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->OnKeyDown(lk::plat::VK_RETURN));
        edit->SetFocus(nullptr);
        EXPECT_FALSE(page->OnKeyDown(lk::plat::VK_RETURN)) << "Enter elsewhere is the widgets'";
        app.Update();
        app.Render();
        EXPECT_GT(FindInk(app, app.m_Design, kLineInk, at.x, below, at.x + window->GetSize().x, below + 80.0f).pixels,
                  0u);
        app.Shutdown();

        const std::vector<std::filesystem::path> files = ProfileFiles(home);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[1], files[0].string() + ".bp");
        if (uidFile.empty())
            uidFile = files[0];
        EXPECT_EQ(files[0], uidFile) << "the same player, renamed";
        game::CProfile saved;
        std::string path;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.path().filename() == files[0])
                path = entry.path().string();
        ASSERT_TRUE(saved.Load(lk::Utf8ToWide(path)));
        EXPECT_EQ(saved.GetName(), game::CProfile::NameText(std::string(name) == "Bob" ? u"Bob" : u"Anna7"));
    }
}
