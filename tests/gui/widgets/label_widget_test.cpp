// Labels: automatic font scaling against the rectangle, the template's keys (justification, scale, auto-scale
// modes), clones and adaptive wrapping, measured with a small monospace font.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "graphics/font_fixture.h"
#include "gui/gui_test_widgets.h"
#include "gui/widgets/label_widget.h"

using lk::gui::CLabelWidget;
using lk::misc::FloatVector;

namespace
{
class LabelTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Font.LoadMonospace()); }

    boost::intrusive_ptr<CLabelWidget> Make(const std::u16string& text)
    {
        return new CLabelWidget(&m_Font.font, text, "label", 0, 0);
    }

    lk::test::FontFixture m_Font;
};

boost::intrusive_ptr<CLabelWidget> Load(const std::string& element, const std::string& templates)
{
    lk::test::TemplateDocs docs(element, templates);
    boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget());
    EXPECT_TRUE(label->LoadFromTemplate(docs.Element(), &docs.context)) << element;
    return label;
}
} // namespace

TEST_F(LabelTest, AutoScalingFitsTheTextToTheInnerArea)
{
    // The text's own measure at scale 1; the inner areas below are multiples of it.
    const FloatVector m = Make(u"aaaaaaaaaa")->MeasureText(1.0f);
    ASSERT_EQ(m.x, 100.0f);
    ASSERT_GT(m.y, 0.0f);
    struct Case
    {
        float kx, ky;
        int32_t mode;
        float expected;
    };
    const Case cases[] = {
        // Both ratios at least 1: full takes the larger; minor keeps the reference; major grows.
        {2.0f, 1.5f, CLabelWidget::kAutoScaleFull, 2.0f},
        {2.0f, 1.5f, CLabelWidget::kAutoScaleMinor, 1.0f},
        {2.0f, 1.5f, CLabelWidget::kAutoScaleMajor, 2.0f},
        // One ratio below 1: the smaller; major never goes below the reference.
        {0.5f, 1.5f, CLabelWidget::kAutoScaleFull, 0.5f},
        {0.5f, 1.5f, CLabelWidget::kAutoScaleMinor, 0.5f},
        {0.5f, 1.5f, CLabelWidget::kAutoScaleMajor, 1.0f},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<CLabelWidget> label = Make(u"aaaaaaaaaa");
        const float insets[4] = {3.0f, 5.0f, 2.0f, 4.0f};
        label->SetInsets(insets);
        label->SetSize(m.x * c.kx + 8.0f, m.y * c.ky + 6.0f);
        label->SetAutoScaleMode(c.mode);
        EXPECT_FLOAT_EQ(label->GetFontScale(), c.expected) << c.kx << " " << c.ky << " mode " << c.mode;
        EXPECT_FLOAT_EQ(label->GetTransform().m11, c.expected) << "the scale is the widget's transform";
        EXPECT_FLOAT_EQ(label->GetTransform().m22, c.expected);
    }

    // An empty text fits infinitely often: full ends at the upper clamp, minor at the reference.
    boost::intrusive_ptr<CLabelWidget> empty = Make(u"");
    empty->SetSize(50, 20);
    empty->SetAutoScaleMode(CLabelWidget::kAutoScaleFull);
    EXPECT_FLOAT_EQ(empty->GetFontScale(), 100.0f);
    empty->SetAutoScaleMode(CLabelWidget::kAutoScaleMinor);
    EXPECT_FLOAT_EQ(empty->GetFontScale(), 1.0f);
    EXPECT_FLOAT_EQ(empty->GetTransform().m11, 1.0f) << "the old scale is undone, not multiplied";
    empty->SetAutoScaleMode(7);
    EXPECT_EQ(empty->GetAutoScaleMode(), CLabelWidget::kAutoScaleMinor) << "modes above 3 are ignored";

    // Without room at a fit the label gives up scaling for good and grows to its text.
    boost::intrusive_ptr<CLabelWidget> flat = Make(u"aaaaaaaaaa");
    flat->SetSize(0, 30);
    flat->SetAutoScaleMode(CLabelWidget::kAutoScaleFull);
    EXPECT_EQ(flat->GetAutoScaleMode(), CLabelWidget::kAutoScaleNone);
    EXPECT_EQ(flat->GetSize(), (FloatVector{m.x, 30.0f}));
    EXPECT_FLOAT_EQ(flat->GetFontScale(), 1.0f);

    // A later resize keeps the scale until the next trigger.
    boost::intrusive_ptr<CLabelWidget> kept = Make(u"aaaaaaaaaa");
    kept->SetSize(200, m.y * 1.5f);
    kept->SetAutoScaleMode(CLabelWidget::kAutoScaleFull);
    EXPECT_FLOAT_EQ(kept->GetFontScale(), 2.0f);
    kept->SetSize(400, m.y * 3.0f);
    EXPECT_FLOAT_EQ(kept->GetFontScale(), 2.0f);
    kept->SetText(u"aaaaaaaaaa");
    EXPECT_FLOAT_EQ(kept->GetFontScale(), 4.0f);
}

TEST_F(LabelTest, TheTextBoxShrinksWithTheScaleAndSaturates)
{
    boost::intrusive_ptr<CLabelWidget> label = Make(u"aa");
    label->SetSize(200, 100);
    const float insets[4] = {4.0f, 6.0f, 2.0f, 8.0f};
    label->SetInsets(insets);
    const lk::graphics::TextRect half = label->GetTextRect(2.0f);
    EXPECT_EQ((std::array<int32_t, 4>{half.x, half.y, half.width, half.height}),
              (std::array<int32_t, 4>{4, 2, 90, 40}));
    // A reference scale of 0 (an empty template value) gives an unbounded box, not an undefined one.
    const lk::graphics::TextRect unbounded = label->GetTextRect(0.0f);
    EXPECT_GT(unbounded.width, 1000000);
    EXPECT_GT(unbounded.height, 1000000);
    EXPECT_EQ(label->MeasureText(0.0f).x, 20.0f) << "the text still measures on one line";
}

TEST_F(LabelTest, TheBestFillSearchStaysBoundedAndKeepsTheTextInside)
{
    // A wrapped text whose plain fit leaves room: the search walks toward 1 and keeps a scale whose text area
    // still fits the inner area.
    boost::intrusive_ptr<CLabelWidget> label = Make(u"aaaa aaaa aaaa aaaa");
    label->SetMultiLine(true);
    label->SetAdvanced(true);
    label->SetSize(60, 90);
    label->SetAutoScaleMode(CLabelWidget::kAutoScaleFull);
    const float s = label->GetFontScale();
    const FloatVector m = label->MeasureText(s);
    EXPECT_LE(m.x * s * m.y * s, 60.0f * 90.0f);
    EXPECT_GE(s, 0.1f);

    // A fit a hair away from 1 searches in the smallest steps and still ends near it.
    boost::intrusive_ptr<CLabelWidget> close = Make(u"aaaa aaaa");
    close->SetMultiLine(true);
    close->SetAdvanced(true);
    const FloatVector natural = close->MeasureText(1.0f);
    close->SetSize(natural.x * 1.00002f, natural.y * 1.00002f);
    close->SetAutoScaleMode(CLabelWidget::kAutoScaleFull);
    EXPECT_NEAR(close->GetFontScale(), 1.0f, 0.001f);
}

TEST_F(LabelTest, AdaptiveWrappingAppliesOnlyToTextsWithABlank)
{
    boost::intrusive_ptr<CLabelWidget> label = Make(u"aaaaaaaa");
    label->SetMultiLine(true);
    label->SetAdaptive(true);
    label->SetSize(50, 100);
    EXPECT_FALSE(label->IsMultiLineLayout());
    const FloatVector single = label->MeasureText(1.0f);
    EXPECT_EQ(single.x, 80.0f) << "measured on one line, past the box";

    EXPECT_TRUE(label->SetTextRaw(u"aaaa aaaa"));
    EXPECT_TRUE(label->IsMultiLineLayout());
    const FloatVector wrapped = label->MeasureText(1.0f);
    EXPECT_EQ(wrapped.x, 50.0f) << "a wrapped text measures the box's width";
    EXPECT_GT(wrapped.y, single.y) << "and the height of its lines";

    // A clone carries the text and everything that fitting uses.
    label->SetJustification(1, 1);
    label->SetAutoScaleMode(CLabelWidget::kAutoScaleMajor);
    const boost::intrusive_ptr<CLabelWidget> clone(static_cast<CLabelWidget*>(label->Clone().get()));
    EXPECT_EQ(clone->GetText(), u"aaaa aaaa");
    EXPECT_EQ(clone->GetTextFlags(), label->GetTextFlags());
    EXPECT_EQ(clone->GetFontScale(), label->GetFontScale());
    EXPECT_EQ(clone->GetReferenceScale(), label->GetReferenceScale());
    EXPECT_EQ(clone->GetAutoScaleMode(), CLabelWidget::kAutoScaleMajor);
    EXPECT_TRUE(clone->IsMultiLineLayout());
    EXPECT_EQ(clone->GetTransform(), label->GetTransform());
}

TEST(LabelTemplate, JustificationScaleAndAutoScaleKeys)
{
    struct Case
    {
        const char* element;
        uint32_t flags;
    };
    const Case justifications[] = {
        {R"(<label_widget justification="center"/>)", 0x40 | 0x200},
        {R"(<label_widget justification="right bottom"/>)", 0x80 | 0x400},
        {R"(<label_widget justification="center left"/>)", 0x20 | 0x200},
        {R"(<label_widget justification="left top"/>)", 0x20 | 0x100},
        {R"(<label_widget justification="middle"/>)", 0},
        {R"(<label_widget/>)", 0},
    };
    for (const Case& c : justifications)
        EXPECT_EQ(Load(c.element, "<T/>")->GetTextFlags(), c.flags) << c.element;

    struct ScaleCase
    {
        const char* element;
        const char* templates;
        float scale;
        int32_t mode;
    };
    const char* const kTemplate = R"(<T><label_template id="l" label_font_scale="0.5" auto_scale="full"/></T>)";
    const ScaleCase scales[] = {
        {R"(<label_widget label_font_scale="0.001"/>)", "<T/>", 1.0f, CLabelWidget::kAutoScaleNone},
        {R"(<label_widget label_font_scale="0.5"/>)", "<T/>", 0.5f, CLabelWidget::kAutoScaleNone},
        // Not a decimal number: the scale stays.
        {R"(<label_widget label_font_scale="0.5x"/>)", "<T/>", 1.0f, CLabelWidget::kAutoScaleNone},
        {R"(<label_widget label_font_scale="inf"/>)", "<T/>", 1.0f, CLabelWidget::kAutoScaleNone},
        // The template's scale applies; its "auto_scale" is not read there.
        {R"(<label_widget label_template="l"/>)", kTemplate, 0.5f, CLabelWidget::kAutoScaleNone},
        // The element's "auto_scale" fits again after the scale (no font: the text measures nothing).
        {R"(<label_widget label_font_scale="0.5" auto_scale="minor" width="40" height="20"/>)", "<T/>", 1.0f,
         CLabelWidget::kAutoScaleMinor},
        {R"(<label_widget auto_scale="advanced-major" label_font_reference_scale="2" width="40" height="20"/>)", "<T/>",
         100.0f, CLabelWidget::kAutoScaleMajor},
        // The group the templates are found in may give the keys, but the element's own "auto_scale" decides.
        {R"(<label_widget width="40" height="20"/>)", R"(<T auto_scale="full"/>)", 1.0f, CLabelWidget::kAutoScaleNone},
        {R"(<label_widget auto_scale="Full" width="40" height="20"/>)", "<T/>", 1.0f, CLabelWidget::kAutoScaleNone},
    };
    for (const ScaleCase& c : scales)
    {
        boost::intrusive_ptr<CLabelWidget> label = Load(c.element, c.templates);
        EXPECT_FLOAT_EQ(label->GetFontScale(), c.scale) << c.element;
        EXPECT_EQ(label->GetAutoScaleMode(), c.mode) << c.element;
    }

    boost::intrusive_ptr<CLabelWidget> label =
        Load(R"(<label_widget label_template="l" text="caf&#233; au lait" multi_string_flag="true"
                              adaptive_multi_string_flag="true"/>)",
             R"(<T><label_template id="l" color="#255 10 20 30" label_underline="true"/></T>)");
    EXPECT_EQ(label->GetText(), u"caf\u00e9 au lait") << "template texts are UTF-8";
    EXPECT_TRUE(label->IsMultiLine());
    EXPECT_TRUE(label->IsAdaptive());
    EXPECT_EQ(label->GetColor(), (lk::misc::Color{10, 20, 30, 255}));
    EXPECT_EQ(label->GetFont(), nullptr) << "no fonts factory: no font";
}
