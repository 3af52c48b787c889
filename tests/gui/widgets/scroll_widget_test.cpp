// The scroll bar: the element's numbers and their clamps, the thumb's geometry, dragging it, page presses on the
// track, the step buttons, the wheel, its sounds and clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gui/widget_input_fixture.h"
#include "gui/widgets/scroll_widget.h"

using lk::gui::CScrollWidget;

namespace
{
// Only "sb" has sounds. It names no direction and loads as a vertical bar; "flat" turns that off.
const char* const kTemplates = R"(<T>
    <scroll_template id="sb" back_image="sb_track" thumb_image="sb_thumb" top_image="sb_up" bottom_image="sb_down"
        sound_on_drag_and_drop="snd_drag" sound_on_button_press="snd_step" sound_on_set_value="snd_page"/>
    <scroll_template id="flat" vertical="false" back_image="sb_track" thumb_image="sb_thumb" top_image="sb_up"
        bottom_image="sb_down"/>
</T>)";

// The journal and the audio calls pile up over a whole test, across all bars it loads. Tests
// therefore take a count before an action and compare it with the count after.
class ScrollTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // Buttons are cut from strips of four looks: the thumb is 8 x 14, the step buttons 14 x 14.
        m_Sizes.Add("sb_track", 14, 14);
        m_Sizes.Add("sb_thumb", 32, 14);
        m_Sizes.Add("sb_up", 56, 14);
        m_Sizes.Add("sb_down", 56, 14);
    }
    // A bar at (100, 100) in the window, 214 long: a track of 186 between the step buttons.
    boost::intrusive_ptr<CScrollWidget> Load(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget({}, {}, {}, {}, true));
        m_Window->AddChild(bar);
        EXPECT_TRUE(bar->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        bar->SetPositionXY(100.0f, 100.0f);
        // One call serves both directions: a vertical bar takes the 214 and keeps its width of 14,
        // a horizontal one takes the 200 and keeps its height of 14.
        bar->SetSize(200.0f, 214.0f);
        return bar;
    }
    // Counts reports from any widget, whatever its id. Searching backwards from position 0 can
    // match only at the start, so this is a prefix test.
    size_t Changes() const
    {
        return static_cast<size_t>(std::count_if(m_Journal.begin(), m_Journal.end(), [](const std::string& entry) {
            return entry.rfind("event value_changed from", 0) == 0;
        }));
    }
    // The space after the name keeps a longer name with the same beginning from being counted.
    size_t Sounds(const std::string& name) const
    {
        return static_cast<size_t>(
            std::count_if(m_Audio->m_Calls.begin(), m_Audio->m_Calls.end(),
                          [&](const std::string& call) { return call.rfind("play " + name + " ", 0) == 0; }));
    }
};
} // namespace

TEST_F(ScrollTest, TheElementsNumbersAndTheirClamps)
{
    struct Row
    {
        const char* element;
        float maximum;
        float page;
        float value;
    };
    // A maximum that is zero, negative or not a number becomes 1. The page is cut to the maximum,
    // then the value to maximum - page: page 2 of 10 turns 9 into 8, and page 30 becomes 10, which
    // leaves only 0.
    for (const Row& row : {
             Row{R"(<scroll_widget scroll_template="sb"/>)", 1.0f, 1.0f, 0.0f},
             Row{R"(<scroll_widget scroll_template="sb" max_value="0" value="3"/>)", 1.0f, 1.0f, 0.0f},
             Row{R"(<scroll_widget scroll_template="sb" max_value="-5"/>)", 1.0f, 1.0f, 0.0f},
             Row{R"(<scroll_widget scroll_template="sb" max_value="10" page_size="30" value="4"/>)", 10.0f, 10.0f,
                 0.0f},
             Row{R"(<scroll_widget scroll_template="sb" max_value="10" page_size="2" value="9"/>)", 10.0f, 2.0f, 8.0f},
             Row{R"(<scroll_widget scroll_template="sb" max_value="ten" page_size="x" value="y"/>)", 1.0f, 1.0f, 0.0f},
         })
    {
        const size_t before = Changes();
        auto bar = Load(row.element);
        EXPECT_EQ(Changes(), before + 1) << row.element << ": loading reports once";
        EXPECT_EQ(bar->GetMaxValue(), row.maximum) << row.element;
        EXPECT_EQ(bar->GetPageSize(), row.page) << row.element;
        EXPECT_EQ(bar->GetValue(), row.value) << row.element;
    }

    auto bar = Load(R"(<scroll_widget scroll_template="sb" max_value="10" page_size="2" value="4"/>)");
    EXPECT_EQ(bar->GetSize().x, 14.0f) << "a vertical bar keeps its width";
    // The thumb takes the page's share of the track, rounded up: 2 / 10 * 186 = 37.2 gives 38. Its
    // place is the value's share of the whole track, 14 + 0.4 * 186 = 88.4.
    EXPECT_EQ(bar->GetThumb()->GetSize().y, std::ceil(2.0f / 10.0f * 186.0f));
    EXPECT_FLOAT_EQ(bar->GetThumb()->GetPosition().y, 14.0f + 0.4f * 186.0f);
    EXPECT_EQ(bar->GetThumb()->GetPosition().x, 3.0f) << "centred across the bar";
    const size_t before = Changes();
    // 4 of 10 is 0.4 of the range, and 0.4 of 20 is 8.
    bar->SetMaxValue(20.0f);
    EXPECT_EQ(bar->GetValue(), 8.0f) << "the value keeps its relative place";
    EXPECT_EQ(Changes(), before) << "a new maximum tells nobody";

    auto flat = Load(R"(<scroll_widget scroll_template="flat" max_value="4"/>)");
    EXPECT_FALSE(flat->IsVertical());
    EXPECT_EQ(flat->GetSize().y, 14.0f) << "a horizontal bar keeps its height";
    EXPECT_EQ(flat->GetBottomButton()->GetPosition().x, 200.0f - 14.0f);
}

TEST_F(ScrollTest, DraggingTheThumb)
{
    auto bar = Load(R"(<scroll_widget scroll_template="sb" max_value="10" page_size="2"/>)");
    const float thumbLength = bar->GetThumb()->GetSize().y;
    // Grabbed 5 below its top, dragged 93 down and outside the bar.
    Down({100 + 7, 100 + 14 + 5});
    EXPECT_EQ(Sounds("snd_drag"), 1u);
    const size_t before = Changes();
    // The pointer is far to the right of the bar here; the drag goes on and only the distance
    // along the bar counts.
    Move({400, 100 + 14 + 5 + 93});
    // The thumb can travel 186 - 38 = 148, which stands for values 0 to 8, so 93 down gives about
    // 5.03. The 5 between the thumb's top and the grab point must not be added.
    EXPECT_FLOAT_EQ(bar->GetValue(), 93.0f * 8.0f / (186.0f - thumbLength));
    EXPECT_EQ(Changes(), before + 1) << "one move, one report";
    Move({400, 900});
    EXPECT_EQ(bar->GetValue(), 8.0f) << "clamped at maximum - page";
    // Even taken as a last move, this point lies past the end of the thumb's travel and gives 8.
    // The move after it would bring the value close to 0 if the drag were still on.
    Up({100 + 7, 100 + 200});
    Move({100 + 7, 100 + 20});
    EXPECT_EQ(bar->GetValue(), 8.0f) << "released: moves leave it";

    // A page covering the maximum fills the track: the thumb has no room and a drag moves nothing.
    auto full = Load(R"(<scroll_widget scroll_template="sb" max_value="10" page_size="30"/>)");
    EXPECT_EQ(full->GetThumb()->GetSize().y, 186.0f);
    Down({100 + 7, 100 + 50});
    const size_t still = Changes();
    // The thumb's travel is 186 - 186 = 0, so the formula used for a drag would divide by zero.
    // The value has to stay exactly 0, and the move must not report.
    Move({100 + 7, 100 + 150});
    EXPECT_EQ(full->GetValue(), 0.0f);
    EXPECT_EQ(Changes(), still);
}

TEST_F(ScrollTest, PagesStepsAndTheWheel)
{
    auto bar = Load(R"(<scroll_widget scroll_template="sb" max_value="10" page_size="2" button_value="3"/>)");
    // At 5 the thumb's top is at 14 + 0.5 * 186 = 107. The thumb is 8 wide and centred, covering 3
    // to 11 across, so a press at 1 reaches the track.
    bar->SetValue(5.0f);
    // Beside the narrow thumb, level with its top (14 + 93): a page forward.
    Down({100 + 1, 100 + 107});
    Up({100 + 1, 100 + 107});
    EXPECT_EQ(bar->GetValue(), 7.0f);
    // The one sound belongs to the press: neither loading nor the SetValue call above played it.
    EXPECT_EQ(Sounds("snd_page"), 1u);
    // Above the thumb: a page back, twice.
    for (int i = 0; i < 2; ++i)
    {
        Down({100 + 7, 100 + 20});
        Up({100 + 7, 100 + 20});
    }
    // Two pages of 2 back from 7.
    EXPECT_EQ(bar->GetValue(), 3.0f);
    bar->SetValue(0.0f);

    // Step buttons: a click moves by the step; at the end it still sounds and reports.
    struct Row
    {
        int32_t y;
        float value;
    };
    // 207 lies on the bottom button (200 to 214) and 7 on the top one. With a step of 3 the third
    // click would reach 9 and is cut to 8; the fourth changes nothing but must still count.
    for (const Row& row :
         {Row{100 + 207, 3.0f}, Row{100 + 207, 6.0f}, Row{100 + 207, 8.0f}, Row{100 + 207, 8.0f}, Row{100 + 7, 5.0f}})
    {
        const size_t changes = Changes();
        const size_t sounds = Sounds("snd_step");
        Down({100 + 7, row.y});
        Up({100 + 7, row.y});
        EXPECT_EQ(bar->GetValue(), row.value) << row.y;
        EXPECT_EQ(Changes(), changes + 1) << row.y;
        EXPECT_EQ(Sounds("snd_step"), sounds + 1) << row.y;
    }
    // A press on a step button let go elsewhere steps nothing.
    Down({100 + 7, 100 + 207});
    Up({300, 300});
    EXPECT_EQ(bar->GetValue(), 5.0f);

    // The wheel: a step up moves toward 0, by the wheel factor; at 0 it stays and still reports.
    bar->m_WheelFactor = 2.0f;
    // Sent through the window, so the point is in window coordinates. One step down adds the
    // factor 2 and not the button step of 3: 5 becomes 7.
    m_Window->OnMouseWheel({100 + 7, 100 + 50}, -1, 0, lk::gui::CBaseWidget::kHitTestPass);
    EXPECT_EQ(bar->GetValue(), 7.0f);
    bar->SetValue(0.0f);
    const size_t changes = Changes();
    // Called on the bar itself, so the point is relative to the bar. It returns true although the
    // value cannot go lower.
    EXPECT_TRUE(bar->OnMouseWheel({7, 50}, 1, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_EQ(bar->GetValue(), 0.0f);
    EXPECT_EQ(Changes(), changes + 1);
}

TEST_F(ScrollTest, ClonesKeepTheirPartsNumbersAndSounds)
{
    auto bar = Load(R"(<scroll_widget id="bar" scroll_template="sb" max_value="10" page_size="2" value="4"/>)");
    // The temporary pointer from Clone lives until the end of this statement, so the new one takes
    // its reference before the widget could be freed.
    boost::intrusive_ptr<CScrollWidget> copy(static_cast<CScrollWidget*>(bar->Clone().get()));
    for (const lk::gui::WidgetPtr& child : bar->GetChildren())
        copy->AddChild(child->Clone());
    // The children must be in place first: the parts checked next are the copy's own, not the
    // source's.
    copy->OnCloned(*bar);
    ASSERT_TRUE(copy->GetThumb() && copy->GetTopButton() && copy->GetBottomButton() && copy->GetTrack());
    EXPECT_NE(copy->GetThumb(), bar->GetThumb());
    EXPECT_EQ(copy->GetValue(), 4.0f);
    copy->SetValue(8.0f);
    // The copy moves its own thumb with the source's maximum and track length: 14 + 0.8 * 186 =
    // 162.8.
    EXPECT_FLOAT_EQ(copy->GetThumb()->GetPosition().y, 14.0f + 0.8f * 186.0f);
    std::vector<lk::String<char, 88>> ids;
    ASSERT_EQ(copy->CollectDependencies(ids, "bar"), lk::res::kOk);
    // The copy never loaded a template, so it can name the track picture and the three sounds only
    // if cloning carried them over.
    for (const char* name : {"sb_track", "snd_drag", "snd_step", "snd_page"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), lk::String<char, 88>(name)), ids.end()) << name;
}
