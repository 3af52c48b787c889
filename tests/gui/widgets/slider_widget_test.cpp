// The slider: its template, the value from the pointer between the insets, presses on the thumb and the track,
// drags that leave it, and clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widgets/slider_widget.h"

using lk::gui::CSliderWidget;

namespace
{
const char* const kTemplates = R"(<T>
    <slider_template id="s" slider_image="track" thumb_image="thumb" sound="snd_slide">
        <insets left="10" right="10"/>
    </slider_template>
    <slider_template id="wide" slider_image="track" thumb_image="wide_thumb"><insets left="10" right="10"/></slider_template>
</T>)";

class SliderTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        m_Sizes.Add("track", 200, 20);
        m_Sizes.Add("thumb", 20, 30);
        m_Sizes.Add("wide_thumb", 190, 30);
    }
    boost::intrusive_ptr<CSliderWidget> Load(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CSliderWidget> slider(new CSliderWidget());
        m_Window->AddChild(slider);
        EXPECT_TRUE(slider->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        return slider;
    }
    // Loading reports before the common keys give the slider its id: every "value_changed" counts.
    size_t Changes() const
    {
        return static_cast<size_t>(std::count_if(m_Journal.begin(), m_Journal.end(), [](const std::string& entry) {
            return entry.rfind("event value_changed from", 0) == 0;
        }));
    }
    size_t Sounds() const
    {
        return static_cast<size_t>(
            std::count_if(m_Audio->m_Calls.begin(), m_Audio->m_Calls.end(),
                          [](const std::string& call) { return call.rfind("play snd_slide ", 0) == 0; }));
    }
};
} // namespace

TEST_F(SliderTest, ValueFromThePointerBetweenTheInsets)
{
    auto slider = Load(R"(<slider_widget id="volume" slider_template="s" value="0.25"/>)");
    EXPECT_EQ(Changes(), 1u) << "loading reports once";
    EXPECT_EQ(slider->GetSize().x, 200.0f);
    EXPECT_EQ(slider->GetSize().y, 30.0f) << "the thumb is taller than the track";
    EXPECT_EQ(slider->GetThumb()->GetPosition().x, 10.0f + 160.0f * 0.25f);
    struct Row
    {
        float x;
        float value;
        float thumb;
    };
    for (const Row& row : {Row{100.0f, 0.5f, 90.0f}, Row{-50.0f, 0.0f, 10.0f}, Row{500.0f, 1.0f, 170.0f}})
    {
        slider->SetValueFromPointer(row.x);
        EXPECT_FLOAT_EQ(slider->GetValue(), row.value) << row.x;
        EXPECT_FLOAT_EQ(slider->GetThumb()->GetPosition().x, row.thumb) << row.x;
    }
    EXPECT_EQ(Changes(), 4u) << "every pointer value reports, changed or not";
    slider->SetValue(1.7f, false);
    EXPECT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(Changes(), 4u);

    // A thumb wider than the free width (range -10): the position over the negative range, clamped.
    auto wide = Load(R"(<slider_widget id="w" slider_template="wide"/>)");
    for (const Row& row : {Row{100.0f, 0.5f, 5.0f}, Row{0.0f, 1.0f, 0.0f}, Row{200.0f, 0.0f, 10.0f}})
    {
        wide->SetValueFromPointer(row.x);
        EXPECT_FLOAT_EQ(wide->GetValue(), row.value) << row.x;
        EXPECT_FLOAT_EQ(wide->GetThumb()->GetPosition().x, row.thumb) << row.x;
    }
}

TEST_F(SliderTest, PressesAndDrags)
{
    auto slider = Load(R"(<slider_widget id="volume" slider_template="s"/>)");
    slider->SetPositionXY(100.0f, 100.0f);
    // A press on the track jumps once; moving without letting go does not drag.
    Down({100 + 100, 110});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_FALSE(slider->IsDragging());
    Move({100 + 150, 110});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    Up({100 + 150, 110});
    EXPECT_EQ(Sounds(), 1u);

    // A press on the thumb drags it, also outside the slider, until the release.
    const size_t before = Changes();
    Down({100 + 95, 110});
    EXPECT_TRUE(slider->IsDragging());
    Move({100 + 30, 400});
    EXPECT_FLOAT_EQ(slider->GetValue(), (30.0f - 20.0f) / 160.0f);
    EXPECT_EQ(Changes(), before + 1) << "one move, one report";
    Up({100 + 500, 400});
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(Sounds(), 3u);
    // A press beside the track is not the slider's.
    Down({100 + 100, 100 + 29});
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}

TEST_F(SliderTest, CloneFindsItsParts)
{
    auto slider = Load(R"(<slider_widget id="volume" slider_template="s" value="0.5"/>)");
    const lk::gui::WidgetPtr copy = lk::gui::CloneWidgetTree(*slider);
    auto* clone = dynamic_cast<CSliderWidget*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetValue(), 0.5f);
    ASSERT_NE(clone->GetThumb(), nullptr);
    EXPECT_NE(clone->GetThumb(), slider->GetThumb());
    EXPECT_EQ(clone->GetThumb()->GetPosition().x, 90.0f);
    std::vector<lk::String<char, 88>> ids;
    ASSERT_EQ(clone->CollectDependencies(ids, lk::String<char, 88>()), lk::res::kOk);
    EXPECT_NE(std::find(ids.begin(), ids.end(), lk::String<char, 88>("snd_slide")), ids.end());
}
