// Check boxes: the layout of label, box and mark, toggling on mouse-down with "check_changed" and its sounds in
// order, the mark's fade, the grey state, the disabled look and the template's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/font_fixture.h"
#include "graphics/renderer.h"
#include "gui/widget_input_fixture.h"
#include "gui/widgets/checkbox_widget.h"

using lk::gui::CBaseWidget;
using lk::gui::CCheckboxWidget;
using lk::misc::FloatVector;

namespace
{
// Builds check boxes in two ways, from constructor arguments and from XML that names one of these
// templates, then reads layout, state and opacity back through their getters. Load hangs its box
// in m_Window, so pointer calls made on the window reach it; Made leaves its box without a parent
// until a test adds it. Events are checked as lines in m_Journal and sounds as lines in m_Audio,
// both in the order they happened, while fades are stepped with Frame. The picture sizes from
// SetUp are the numbers from which the expected coordinates are worked out.
const char* const kTemplates = R"(<T>
    <checkbox_template id="c" box_image="box" check_image="check" gray_box_image="gray_box"
                       gray_check_image="gray_check" indent="4" sound_on_check="snd_check"
                       sound_on_check_true="snd_true" sound_on_check_false="snd_false"/>
    <checkbox_template id="fade" box_image="box" check_image="check" check_time="300"/>
    <checkbox_template id="left" box_image="box" check_image="check" indent="5" text_loc="left"/>
    <checkbox_template id="upper" box_image="box" check_image="check" text_loc="Left"/>
</T>)";

class CheckboxTest : public lk::test::WidgetInputTest
{
protected:
    // The mark is half as wide as the box, which leaves (20 - 10) / 2 = 5 on each side when it is
    // centred. A failed ASSERT in SetUp keeps the test body from running, so Made is not called
    // with a font that did not load.
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        m_Sizes.Add("box", 20, 20);
        m_Sizes.Add("check", 10, 10);
        m_Sizes.Add("gray_box", 20, 20);
        m_Sizes.Add("gray_check", 10, 10);
        ASSERT_TRUE(m_Font.LoadMonospace());
    }

    // The raw pointer becomes an owning intrusive_ptr on return. The box is given the address of a
    // fixture member, which outlives the pointers a test body holds.
    boost::intrusive_ptr<CCheckboxWidget> Made(const std::u16string& text)
    {
        return new CCheckboxWidget(lk::graphics::CImage(lk::String<char, 88>("box")),
                                   lk::graphics::CImage(lk::String<char, 88>("check")), &m_Font.font, text, "made", 0,
                                   0);
    }
    // Loads the box before adding it to m_Window: the event raised by loading then finds no
    // parent, and m_Journal holds no check_changed that a click did not cause. A failed load is an
    // EXPECT because ASSERT needs a function returning void.
    boost::intrusive_ptr<CCheckboxWidget> Load(const std::string& element)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CCheckboxWidget> box(
            new CCheckboxWidget(lk::graphics::CImage(), lk::graphics::CImage(), nullptr, u"", "", 0, 0));
        EXPECT_TRUE(box->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        m_Window->AddChild(box);
        return box;
    }
    // One Click gives one toggle: the state changes in Down, and Up only completes the pair.
    void Click(lk::misc::IntVector p)
    {
        Down(p);
        Up(p);
    }

    lk::test::FontFixture m_Font;
};
} // namespace

TEST_F(CheckboxTest, LabelBoxAndMarkSideBySide)
{
    // A label 80 wide left of a 20 x 20 box, 5 apart: the box at 85, the check box 105 x 20.
    boost::intrusive_ptr<CCheckboxWidget> box = Made(u"aaaaaaaa");
    // Eight letters at 10 each make the label 80 wide. The box starts at 80 + 5 = 85, the mark at
    // 85 + 5 = 90, and the total is 85 + 20 = 105.
    box->SetTextLocation(CCheckboxWidget::kTextLeft);
    box->SetIndent(5);
    EXPECT_EQ(box->GetLabel()->GetPosition(), (FloatVector{0, 0}));
    EXPECT_EQ(box->GetLabel()->GetSize(), (FloatVector{80, 20}));
    EXPECT_EQ(box->GetBox()->GetPosition(), (FloatVector{85, 0}));
    EXPECT_EQ(box->GetCheck()->GetPosition(), (FloatVector{90, 5})) << "the mark centred on the box";
    EXPECT_EQ(box->GetSize(), (FloatVector{105, 20}));
    // The preferred size leaves the indent out: 80 + 20 = 100, against an actual width of 105.
    EXPECT_EQ(box->GetPreferredSize(), (FloatVector{100, 20}));

    box->SetTextLocation(CCheckboxWidget::kTextRight);
    // The order is mirrored: the box moves to 0 and the label starts after box and indent, at 20 +
    // 5 = 25.
    EXPECT_EQ(box->GetBox()->GetPosition(), (FloatVector{0, 0}));
    EXPECT_EQ(box->GetCheck()->GetPosition(), (FloatVector{5, 5}));
    EXPECT_EQ(box->GetLabel()->GetPosition(), (FloatVector{25, 0}));
    box->SetTextLocation(2);
    EXPECT_EQ(box->GetLabel()->GetPosition(), (FloatVector{25, 0})) << "unknown locations are ignored";

    // From templates; a location in other letter case is no match.
    EXPECT_EQ(Load(R"(<checkbox_widget checkbox_template="left"/>)")->GetBox()->GetPosition(), (FloatVector{5, 0}));
    boost::intrusive_ptr<CCheckboxWidget> upper = Load(R"(<checkbox_widget checkbox_template="upper"/>)");
    EXPECT_EQ(upper->GetBox()->GetPosition(), (FloatVector{0, 0}));
    EXPECT_EQ(upper->GetSize(), (FloatVector{20, 20}));
}

TEST_F(CheckboxTest, AClickTogglesOnMouseDownWithItsSoundsInOrder)
{
    boost::intrusive_ptr<CCheckboxWidget> box = Load(R"(<checkbox_widget id="cb" checkbox_template="c" x="10"/>)");
    EXPECT_EQ(box->m_Checked, CCheckboxWidget::kUnchecked) << "an absent \"checked\" unchecks";
    EXPECT_TRUE(m_Journal.empty()) << "the event raised while loading reaches no parent";
    // The two routing passes are sent by hand to see which one toggles. The state has already
    // changed after the hit-test pass, and the broadcast pass must not toggle it back or raise a
    // second event.
    m_Window->OnMouseDown({15, 5}, 0, 0, CBaseWidget::kHitTestPass);
    EXPECT_EQ(box->m_Checked, CCheckboxWidget::kChecked) << "toggled on the way down";
    m_Window->OnMouseDown({15, 5}, 0, 0, CBaseWidget::kBroadcastPass);
    EXPECT_EQ(Count("event check_changed from cb"), 1);
    // The general sound comes first, then the one for the new state. The number after the arrow
    // counts plays, so it continues with 3 and 4 on the next click.
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play snd_check -> 1", "play snd_true -> 2"}));
    Click({15, 5});
    EXPECT_EQ(box->m_Checked, CCheckboxWidget::kUnchecked);
    EXPECT_EQ(Count("event check_changed from cb"), 2);
    // Fatal on purpose: the next two lines index entries 2 and 3, which would be out of range in a
    // shorter list.
    ASSERT_EQ(m_Audio->m_Calls.size(), 4u);
    EXPECT_EQ(m_Audio->m_Calls[2], "play snd_check -> 3");
    EXPECT_EQ(m_Audio->m_Calls[3], "play snd_false -> 4");

    // Hover events come and go with the pointer, whatever the state.
    m_Window->OnMouseMove({15, 5}, 0, CBaseWidget::kBroadcastPass);
    // The box begins at x = 10 and its picture is 20 wide, so 300 is well outside and the hover
    // ends.
    m_Window->OnMouseMove({300, 300}, 0, CBaseWidget::kBroadcastPass);
    EXPECT_EQ(Count("event overed from cb"), 1);
    EXPECT_EQ(Count("event lost_over from cb"), 1);

    // Loaded checked: checked, with the mark shown at full opacity.
    boost::intrusive_ptr<CCheckboxWidget> on = Load(R"(<checkbox_widget checkbox_template="c" checked="true"/>)");
    EXPECT_EQ(on->m_Checked, CCheckboxWidget::kChecked);
    EXPECT_FALSE(on->GetCheck()->IsHidden());
    EXPECT_EQ(on->GetCheck()->GetColor().a, 255);
}

TEST_F(CheckboxTest, TheMarkFadesAndAGreyBoxChecksAtFullOpacity)
{
    boost::intrusive_ptr<CCheckboxWidget> box = Load(R"(<checkbox_widget id="cb" checkbox_template="fade"/>)");
    // Reads the opacity afresh on each call, so it can be used between frames.
    const auto alpha = [&] { return box->GetCheck()->GetColor().a; };
    Frame(16);
    EXPECT_EQ(alpha(), 0);
    box->SetChecked(true, false);
    Frame(150);
    // Half of the 300 ms fade has passed: 255 * 150 / 300 = 127.5, cut to 127.
    EXPECT_EQ(alpha(), 127);
    Frame(200);
    // 150 + 200 = 350 ms overshoots the fade, and the opacity has to stop at 255 instead of
    // running past it.
    EXPECT_EQ(alpha(), 255);
    box->SetChecked(false, false);
    Frame(150);
    // Fading out takes the same time as fading in, so the halfway value is again 127.
    EXPECT_EQ(alpha(), 127);
    Frame(200);
    EXPECT_EQ(alpha(), 0);

    box->SetGray();
    EXPECT_EQ(box->m_Checked, CCheckboxWidget::kGray);
    EXPECT_TRUE(box->GetCheck()->IsHidden());
    Click({5, 5});
    EXPECT_EQ(box->m_Checked, CCheckboxWidget::kChecked);
    // No time passes in this frame. A mark that faded in from nothing would still be at 0 here,
    // although the template sets a 300 ms fade.
    Frame(0);
    EXPECT_EQ(alpha(), 255) << "from grey the mark starts fully shown";
}

TEST_F(CheckboxTest, ACheckBoxMadeInCodeShowsItsMark)
{
    boost::intrusive_ptr<CCheckboxWidget> box = Made(u"aaaa");
    EXPECT_EQ(box->GetCheck()->GetColor().a, 0);
    box->SetChecked(true, false);
    EXPECT_FALSE(box->GetCheck()->IsHidden());
    EXPECT_EQ(box->GetCheck()->GetColor().a, 255) << "without a fade the mark is shown at once, fully";
    box->SetChecked(false, false);
    // Without a fade time unchecking hides the mark at once too, with no frame in between.
    EXPECT_TRUE(box->GetCheck()->IsHidden());

    // With a fade time set in code the mark fades as a loaded one does.
    m_Window->AddChild(box);
    box->SetCheckTime(100);
    box->SetChecked(true, false);
    // 50 of 100 ms gives 127, cut down from 127.5.
    Frame(50);
    EXPECT_EQ(box->GetCheck()->GetColor().a, 127);
}

TEST_F(CheckboxTest, ADisabledCheckBoxShowsItsGreyParts)
{
    lk::graphics::CRenderer renderer;
    boost::intrusive_ptr<CCheckboxWidget> box = Load(R"(<checkbox_widget checkbox_template="c"/>)");
    box->AddFlags(CBaseWidget::kDisabled);
    // The parts are looked at after RenderTree, once the disabled flag has been set. The same
    // order is kept below after the state changes.
    box->RenderTree(renderer);
    EXPECT_FALSE(box->GetGrayBox()->IsHidden());
    EXPECT_TRUE(box->GetBox()->IsHidden());
    box->SetChecked(true, false);
    box->RenderTree(renderer);
    EXPECT_FALSE(box->GetGrayCheck()->IsHidden()) << "the grey mark, drawn above the normal one";

    // Without grey pictures the look stays as it is.
    boost::intrusive_ptr<CCheckboxWidget> plain = Load(R"(<checkbox_widget checkbox_template="fade"/>)");
    // The "fade" template names no grey pictures. GetGrayBox still returns a widget, which stays
    // hidden while the normal box remains visible.
    plain->AddFlags(CBaseWidget::kDisabled);
    plain->RenderTree(renderer);
    EXPECT_FALSE(plain->GetBox()->IsHidden());
    EXPECT_TRUE(plain->GetGrayBox()->IsHidden());
}
