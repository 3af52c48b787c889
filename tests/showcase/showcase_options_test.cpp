// The showcase's options page played through the shell's message path (the volumes follow the sliders, a double
// click on the sound table plays a sound and shows its duration, the tabs turn to the combo box that chooses the
// strings' language and to the list of pages that turns to the one chosen), and a copy of its combo box, with the
// page's font, driven in both routing passes under a recording window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/profile/profile_manager.h"
#include "graphics/reference_picture.h"
#include "gui/gui_test_widgets.h"
#include "gui/layout_box.h"
#include "gui/widgets/combobox_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/list_widget.h"
#include "gui/widgets/slider_widget.h"
#include "gui/widgets/tab_widget.h"
#include "gui/widgets/table_widget.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"
#include "sound/audio_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using lk::gui::CBaseWidget;
using lk::gui::CComboBoxWidget;
using lk::gui::CListWidget;
using lk::gui::CSliderWidget;
using lk::gui::CTableWidget;
using lk::gui::CTabWidget;
using lk::test::CScriptedApplication;
using App = CScriptedApplication;

// Gives null while there is no main window yet. The first step of a script tests the result to
// know whether the page has come; later steps dereference it unchecked, so they rely on that first
// step having waited.
template <class T> boost::intrusive_ptr<T> Find(const App& app, const char* id)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    return main ? main->FindChildAs<T>(lk::String<char, 88>(id), true) : nullptr;
}

// The point of a list's line, a third into it, in window pixels.
SDL_Point LinePoint(const App& app, const CListWidget& list, int32_t line)
{
    const float y = list.GetLine(line)->GetPosition().y + list.GetPitch() / 2.0f;
    return app.WindowPoint(list, {0.3f, y / list.GetSize().y});
}

// A click on the tab's button.
void ClickTab(const App& app, int32_t tab)
{
    app.Click(app.WindowPoint(*Find<CTabWidget>(app, "options_tabs")->GetTabButton(tab)));
}

// The result is in percent, 0 to 100, while the sliders give 0 to 1; the test scales by 100 before
// it compares the two.
float GroupVolume(const char* group)
{
    return lk::sound::GetAudioManager()->GetGroupVolume(lk::String<char, 88>(group));
}

class ShowcaseOptionsTest : public lk::test::ShowcaseFolderTest
{
protected:
    void SetUp() override
    {
        // The fixture's own folder set-up comes before the managers are created, and TearDown runs
        // the other way round: the resource manager goes before the base class tears down.
        ShowcaseFolderTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CResourceManager::DestroyInstance();
        ShowcaseFolderTest::TearDown();
    }
};
} // namespace

// The steps only gather what they see in these locals, and most of the checks follow once the
// application is gone. The locals start at values the checks refuse, such as -1 for a volume, so a
// step that never ran shows up as a failure.
TEST_F(ShowcaseOptionsTest, VolumesLanguageAndPagesFollowThePlayer)
{
    float soundValue = -1.0f;
    float soundVolume = -1.0f;
    float musicValue = -1.0f;
    float musicVolume = -1.0f;
    int32_t playerSound = -1;
    bool opened = false;
    std::string language;
    std::u16string shown;
    bool closed = false;
    // Starts unequal to widgets below, so that the closing comparison of the two cannot pass
    // unless the last step has filled them in.
    size_t page = 0;
    size_t widgets = 1;
    int32_t soundRow = -1;
    std::u16string duration;
    int32_t tabBeforeLanguage = -1;
    {
        App app;
        // A step that returns false is tried again later, and one that returns true hands over to
        // the next. Input sent in one step is handled by the application before the next step
        // looks, which is why acting and reading the outcome sit in separate steps.
        app.m_Script = {
            [](App& a) {
                const auto slider = Find<CSliderWidget>(a, "sound_slider");
                // The viewport must have a size as well as the slider being there, because the
                // click below is worked out from the widget's place in the window.
                if (!slider || a.m_WidgetManager->GetViewportSize().x <= 0.0f)
                    return false;
                // A quarter along the slider and half way down it, so its value should come out
                // near 0.25; the music slider is clicked in its middle for 0.5.
                a.Click(a.WindowPoint(*slider, {0.25f, 0.5f}));
                a.Click(a.WindowPoint(*Find<CSliderWidget>(a, "music_slider"), {0.5f, 0.5f}));
                return true;
            },
            [&](App& a) {
                soundValue = Find<CSliderWidget>(a, "sound_slider")->GetValue();
                musicValue = Find<CSliderWidget>(a, "music_slider")->GetValue();
                soundVolume = GroupVolume("sound");
                musicVolume = GroupVolume("music");
                playerSound = game::CProfileManager::GetInstance().GetSoundVolume();
                // The sound table's second body row: the chime.
                a.DoubleClick(a.WindowPoint(*Find<CTableWidget>(a, "sounds_table")->GetCellWidget(2, 0)));
                return true;
            },
            [&](App& a) {
                // Rows count from the header at 0, so the second body row, the one double-clicked,
                // is row 2.
                soundRow = Find<CTableWidget>(a, "sounds_table")->GetSelectedRow();
                duration = Find<lk::gui::CLabelWidget>(a, "duration_chime")->GetText();
                // Read before the click on the next line, so it tells which tab the page opened
                // with.
                tabBeforeLanguage = Find<CTabWidget>(a, "options_tabs")->GetSelectedTab();
                ClickTab(a, 1);
                return true;
            },
            [&](App& a) {
                const auto combo = Find<CComboBoxWidget>(a, "language_combo");
                a.Click(a.WindowPoint(*combo->GetButton()));
                return true;
            },
            [&](App& a) {
                const auto combo = Find<CComboBoxWidget>(a, "language_combo");
                opened = combo->IsListOpen();
                // Only hovers over the first line, so the next step's picture shows the open list
                // with the pointer on it; nothing is chosen yet.
                a.Move(LinePoint(a, *combo->GetList(), 0));
                return true;
            },
            // A frame later the open list has been drawn: LK_OPTIONS_SHOT names a picture to look at it in.
            [&](App& a) {
                // Without the variable getenv gives null and no picture is taken. The script goes
                // on the same way whether or not the screenshot succeeds.
                if (const char* shot = std::getenv("LK_OPTIONS_SHOT"))
                {
                    std::vector<uint32_t> pixels;
                    int32_t w = 0;
                    int32_t h = 0;
                    if (a.m_Renderer->TakeScreenshot(pixels, w, h))
                        lk::test::WriteBmp(shot, pixels, w, h);
                }
                a.Click(LinePoint(a, *Find<CComboBoxWidget>(a, "language_combo")->GetList(), 1));
                return true;
            },
            [&](App& a) {
                const auto combo = Find<CComboBoxWidget>(a, "language_combo");
                // Copied into a std::string because the check runs after the application has been
                // destroyed.
                language = lk::res::CStringsFactory::GetInstance()->GetLanguage().c_str();
                shown = combo->GetText();
                // Every language of the sample's strings is offered.
                EXPECT_EQ(combo->GetList()->FindLine(u"Russian"), 2);
                closed = !combo->IsListOpen();
                ClickTab(a, 2);
                return true;
            },
            [&](App& a) {
                const auto pages = Find<CListWidget>(a, "pages_list");
                // The line is looked up by its text, so the test does not depend on where the
                // Widgets page stands in the list.
                a.Click(LinePoint(a, *pages, pages->FindLine(u"Widgets")));
                return true;
            },
            [&](App& a) {
                // The page turned to is compared with the index the application itself gives for
                // the name, not with a fixed number.
                page = a.GetPageIndex();
                widgets = a.FindPage(u"Widgets");
                return true;
            },
        };
        ASSERT_TRUE(app.PlayOnPage(u"Options"));
        // The two are equal only when the script ran to its end; a first step that kept returning
        // false leaves m_Next at 0.
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "the page's widgets never came";
    }
    // The click aims at 0.25, and the margin of 0.1 either way leaves room for the slider's own
    // geometry, since its ends need not map exactly to 0 and 1.
    EXPECT_GT(soundValue, 0.15f);
    EXPECT_LT(soundValue, 0.35f);
    // The current player's volumes, in whole percent.
    EXPECT_FLOAT_EQ(soundVolume, std::round(soundValue * 100.0f));
    // The exact value is not needed: the volume is checked against whatever the slider reported,
    // so 0.503 must give a volume of 50.
    EXPECT_NEAR(musicValue, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(musicVolume, std::round(musicValue * 100.0f));
    // The cast loses nothing, as the volume has just been checked to be a whole number.
    EXPECT_EQ(playerSound, static_cast<int32_t>(soundVolume));
    EXPECT_EQ(tabBeforeLanguage, 0) << "the page opens on its sound tab";
    EXPECT_EQ(soundRow, 2);
    // Checks the form and not the figure: "1.60 s" is four characters of number, a space and the
    // unit, six in all.
    EXPECT_EQ(duration.size(), 6u) << "\"1.60 s\" or the like once the chime has played";
    EXPECT_EQ(duration.substr(duration.size() - 2), u" s");
    EXPECT_TRUE(opened);
    EXPECT_EQ(language, "de");
    EXPECT_EQ(shown, u"Deutsch");
    EXPECT_TRUE(closed);
    EXPECT_EQ(page, widgets);
}

// Input is handed straight to a window of the test's own instead of going through SDL, so the
// whole exchange fits in a single script step and each call's effect can be checked right after
// it.
TEST_F(ShowcaseOptionsTest, TheComboBoxOpensPicksClosesAndScrolls)
{
    // Declared outside the application's block because the recording window writes to it through a
    // pointer and must not outlive it.
    lk::test::Journal journal;
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    // The combo box's open and select sounds are the click; its drop button and list have none of their own.
    auto clicks = [audio] {
        // A search for the last match starting at position 0 can only match at the front, so this
        // is a "starts with" test. The count covers all calls so far; the checks below compare it
        // with an earlier reading.
        return std::count_if(audio->m_Calls.begin(), audio->m_Calls.end(),
                             [](const std::string& call) { return call.rfind("play click ", 0) == 0; });
    };
    {
        App app;
        app.m_Script = {[&](App& a) {
            const auto original = Find<CComboBoxWidget>(a, "language_combo");
            if (!original)
                return false;
            boost::intrusive_ptr<lk::test::CRecordingWindow> window(new lk::test::CRecordingWindow(&journal, "w"));
            window->SetSize(800.0f, 600.0f);
            // The cast gives null if the clone is not a combo box. The new pointer takes its own
            // reference before the temporary returned by CloneWidgetTree is released at the end of
            // the statement, so the clone stays alive.
            boost::intrusive_ptr<CComboBoxWidget> combo(
                dynamic_cast<CComboBoxWidget*>(lk::gui::CloneWidgetTree(*original).get()));
            EXPECT_TRUE(combo);
            // Ends the script by returning true: the failure is already recorded, and false would
            // only have the step tried again.
            if (!combo)
                return true;
            window->AddChild(combo);
            combo->SetPositionXY(100.0f, 100.0f);
            // Every input goes through the window twice, the hit-test pass before the broadcast
            // pass. A single pass would leave half of the routing untested.
            auto both = [&](auto call) {
                call(CBaseWidget::kHitTestPass);
                call(CBaseWidget::kBroadcastPass);
            };
            auto down = [&](lk::misc::IntVector p) { both([&](int pass) { window->OnMouseDown(p, 0, 0, pass); }); };
            auto up = [&](lk::misc::IntVector p) { both([&](int pass) { window->OnMouseUp(p, 0, 0, pass); }); };
            // Works only for direct parts of the combo box: their positions are relative to it,
            // and the 100s add its own place in the window. A part at (10, 4) of size 20 by 20
            // gives (120, 114).
            auto centre = [&](const lk::gui::CWidget& part) {
                const lk::misc::FloatVector at = part.GetPosition();
                const lk::misc::FloatVector size = part.GetSize();
                return lk::misc::IntVector{100 + static_cast<int32_t>(at.x + size.x / 2.0f),
                                           100 + static_cast<int32_t>(at.y + size.y / 2.0f)};
            };
            // Adds up the combo box's place, the list's place in it, the line's place in the list
            // and half a line. The list's position has to be read when the line is wanted, hence a
            // lambda and not a stored point.
            auto line = [&](int32_t index) {
                const CListWidget& list = *combo->GetList();
                const float y = list.GetPosition().y + list.GetLine(index)->GetPosition().y + list.GetPitch() / 2.0f;
                return lk::misc::IntVector{100 + 40, 100 + static_cast<int32_t>(y)};
            };
            EXPECT_FALSE(combo->IsListOpen());
            EXPECT_EQ(combo->GetText(), u"English");

            // The button opens the list, silently, and closes it again.
            const auto before = clicks();
            down(centre(*combo->GetButton()));
            up(centre(*combo->GetButton()));
            EXPECT_TRUE(combo->IsListOpen());
            // Only the latest entry is looked at, so other events may have come before it.
            EXPECT_EQ(journal.back(), "event list_showed from language_combo");
            down(centre(*combo->GetButton()));
            up(centre(*combo->GetButton()));
            EXPECT_FALSE(combo->IsListOpen());
            EXPECT_EQ(clicks(), before);

            // The label opens it with the open sound; picking a line plays the select sound and tells first from
            // the list, then, closed, from the combo box.
            down(centre(*combo->GetLabel()));
            // Checked before any release: the press alone opens the list.
            EXPECT_TRUE(combo->IsListOpen());
            EXPECT_EQ(clicks(), before + 1);
            // Emptied so that the comparison below covers just the events of the pick, in their
            // exact order.
            journal.clear();
            down(line(1));
            up(line(1));
            EXPECT_EQ(journal, (lk::test::Journal{"event line_selected from __lk_combobo_widgetx_list",
                                                  "event line_selected from language_combo"}));
            EXPECT_FALSE(combo->IsListOpen());
            EXPECT_EQ(combo->GetText(), u"Deutsch");
            // One sound for opening by the label and one for the choice, two more than at the
            // start.
            EXPECT_EQ(clicks(), before + 2);

            // A press on the open list below its last line keeps it open; a press elsewhere closes it without a
            // word or a sound.
            down(centre(*combo->GetLabel()));
            up(centre(*combo->GetLabel()));
            // Three pixels above the combo box's lower edge, with its height read while the list
            // is open. A height of 150 would give y = 247.
            const lk::misc::IntVector below{140, 100 + static_cast<int32_t>(combo->GetSize().y) - 3};
            down(below);
            EXPECT_TRUE(combo->IsListOpen());
            journal.clear();
            const auto open = clicks();
            // Inside the 800 by 600 window but away from the combo box, so the window still gets
            // the press.
            down({700, 500});
            EXPECT_FALSE(combo->IsListOpen());
            EXPECT_TRUE(journal.empty());
            EXPECT_EQ(clicks(), open);

            // With more lines than it shows, a wheel step over the open list reaches it in both passes.
            for (const char16_t* text : {u"Three", u"Four", u"Five", u"Six"})
                combo->AddLine(text);
            down(centre(*combo->GetLabel()));
            const auto bar = combo->GetList()->GetScrollBar();
            EXPECT_TRUE(bar && !bar->IsHidden());
            both([&](int pass) { window->OnMouseWheel(line(0), -1, 0, pass); });
            EXPECT_EQ(combo->GetList()->GetScrollPosition(), 2);

            // Past the end: with notify nothing changes; without, the list closes and shows the current line.
            combo->SetSelected(9, true);
            // Together with the line before, this shows that the refused call also leaves the list
            // open, which lets the next call show the closing.
            EXPECT_TRUE(combo->IsListOpen());
            combo->SetSelected(9, false);
            EXPECT_FALSE(combo->IsListOpen());
            EXPECT_EQ(combo->GetText(), u"Deutsch");
            combo->Clear();
            EXPECT_EQ(combo->GetText(), u"");
            EXPECT_EQ(combo->GetLineCount(), 0);
            window.reset();
            return true;
        }};
        ASSERT_TRUE(app.PlayOnPage(u"Options"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
}

// The element and its templates are given as text here, so the numbers checked below can be traced
// to the attributes.
TEST_F(ShowcaseOptionsTest, AListLoadsItsLinesFontAndScrollBarFromItsTemplate)
{
    lk::test::Journal journal;
    {
        App app;
        app.m_Script = {[&](App& a) {
            // The page's own list is not used further; its presence is the sign that the page has
            // been built before the templates below ask for the sample's font.
            if (!Find<CListWidget>(a, "pages_list"))
                return false;
            lk::test::TemplateDocs docs(
                R"(<list_widget id="l" list_template="t" list_height="4">
                       <strings><string text="Schlüssel"/><string text="two"/><string text="three"/></strings>
                   </list_widget>)",
                R"(<T><scroll_template id="s"/>
                   <list_template id="t" font="sample_font" scroll_template="s" justification="right bottom"
                                  color_text_normal="#255 1 2 3"><label_insets top="4" bottom="2"/></list_template></T>)");
            boost::intrusive_ptr<lk::test::CRecordingWindow> window(new lk::test::CRecordingWindow(&journal, "w"));
            boost::intrusive_ptr<CListWidget> list(new CListWidget());
            // Added before loading, so that the event sent during the load has a parent to reach
            // and lands in the journal.
            window->AddChild(list);
            EXPECT_TRUE(list->LoadFromTemplate(docs.Element(), &docs.context));
            // No "selected": the first line is chosen while loading, before the list has its id.
            EXPECT_EQ(std::count(journal.begin(), journal.end(), "event line_selected from "), 1);
            EXPECT_EQ(list->GetSelected(), 0);
            EXPECT_EQ(list->GetLineText(0), u"Schl\u00FCssel") << "UTF-8 text";
            // The insets add 4 above and 2 below to the 22 of the line itself, making 28.
            EXPECT_EQ(list->GetPitch(), 22.0f + 6.0f);
            // The height follows list_height, not the three lines present: 4 times 28 is 112.
            EXPECT_EQ(list->GetSize().y, 4.0f * 28.0f) << "four lines' worth";
            EXPECT_TRUE(list->GetScrollBar() && list->GetScrollBar()->IsHidden()) << "three lines fit";
            // The template writes the alpha first, "#255 1 2 3", while the constructor takes it
            // last.
            EXPECT_EQ(list->GetStateColour(CListWidget::kColorNormal), lk::misc::Color(1, 2, 3, 255));
            // The template gives no colour for this state, and it comes out as all zeros.
            EXPECT_EQ(list->GetStateColour(CListWidget::kColorOver), lk::misc::Color(0, 0, 0, 0));
            // The justification reaches the lines added after loading only.
            list->AddLine(u"four");
            list->AddLine(u"five");
            EXPECT_NE(list->GetLine(4)->GetTextFlags(), list->GetLine(0)->GetTextFlags());
            EXPECT_FALSE(list->GetScrollBar()->IsHidden()) << "five lines do not";
            // The page size is counted in lines, the four that are visible, not in pixels.
            EXPECT_EQ(list->GetScrollBar()->GetPageSize(), 4.0f);
            window.reset();
            return true;
        }};
        ASSERT_TRUE(app.PlayOnPage(u"Options"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
}

TEST_F(ShowcaseOptionsTest, TabButtonsTakeTheirCaptionsWidthsAndOverlap)
{
    lk::test::Journal journal;
    {
        App app;
        app.m_Script = {[&](App& a) {
            // Waits for the page's own tabs merely to know that the page is there; the test then
            // builds a separate tab widget.
            if (!Find<CTabWidget>(a, "options_tabs"))
                return false;
            // Buttons without a picture are as wide as their captions in the sample's font.
            lk::test::TemplateDocs docs(
                R"(<tab_widget id="tw" tab_template="t"><tabs><tab caption="A"/><tab caption="Language"/>
                       <tab caption="Pages and more"/></tabs></tab_widget>)",
                R"(<T><label_template id="l" font="sample_font"/><button_template id="b" label_template="l"/>
                   <tab_template id="t" button_template="b" tab_offset_left="10" tab_space="6"/></T>)");
            boost::intrusive_ptr<lk::test::CRecordingWindow> window(new lk::test::CRecordingWindow(&journal, "w"));
            boost::intrusive_ptr<CTabWidget> tabs(new CTabWidget());
            window->AddChild(tabs);
            EXPECT_TRUE(tabs->LoadFromTemplate(docs.Element(), &docs.context));
            // Starts at tab_offset_left. The loop then moves on by each button's width less the
            // tab_space of 6, so neighbours overlap: a first button 30 wide would put the second
            // at 10 + 30 - 6 = 34.
            float x = 10.0f;
            for (int32_t i = 0; i < 3; ++i)
            {
                const auto button = tabs->GetTabButton(i);
                EXPECT_EQ(button->GetPosition().x, x) << i;
                // The first button has layer -1; the others count down from left to right, 4 for
                // the second and 3 for the third.
                EXPECT_EQ(button->GetLayer(), i == 0 ? -1 : 5 - i) << i;
                x += button->GetSize().x - 6.0f;
            }
            // The captions were chosen to grow in length, so widths taken from them must grow too;
            // equal widths would mean the captions were ignored.
            EXPECT_LT(tabs->GetTabButton(0)->GetSize().x, tabs->GetTabButton(1)->GetSize().x);
            EXPECT_LT(tabs->GetTabButton(1)->GetSize().x, tabs->GetTabButton(2)->GetSize().x);
            window.reset();
            return true;
        }};
        ASSERT_TRUE(app.PlayOnPage(u"Options"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
}
