// Buttons: the state strip cut by the state mask, the press state machine driven by synthetic input in both
// routing passes (press, move away, release; a parent that moves; double clicks; disabled buttons), the
// cross-fade at set times, the sounds, the alpha hit test and clones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gui/cursor_manager.h"
#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widgets/button_widget.h"

using lk::gui::CBaseWidget;
using lk::gui::CButtonWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
const char* const kTemplates = R"(<T>
    <button_template id="b" image="strip" image_fade_time="200" sound_on_press="snd_press" sound_on_over="snd_over"
                     sound_on_disabled_press="snd_denied" label_template="l"
                     color_normal="#255 0 0 0" color_over="#255 200 100 50"/>
    <button_template id="instant" image="strip" label_template="l" color_over="#255 200 100 50"/>
    <button_template id="alpha" image="dots" use_alpha="true"/>
    <label_template id="l"/>
</T>)";

class ButtonTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        m_Sizes.Add("strip", 400, 50);
        // Four 10 x 10 looks; the normal one is transparent in its left half.
        std::vector<uint32_t> dots(40 * 10, 0xFF808080u);
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                dots[y * 40 + x] = 0x00000000u;
        m_Sizes.AddPixels("dots", 40, 10, dots);
    }

    boost::intrusive_ptr<CButtonWidget> Load(const std::string& element, CBaseWidget* parent = nullptr)
    {
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CButtonWidget> button(new CButtonWidget(lk::graphics::CImage(), nullptr, "", 0, 0));
        EXPECT_TRUE(button->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        (parent ? parent : m_Window.get())->AddChild(button);
        return button;
    }
};
} // namespace

TEST_F(ButtonTest, TheStateMaskCutsTheStrip)
{
    struct Case
    {
        const char* mask;
        int16_t x[4];
        int16_t width;
        float preferredWidth;
    };
    const Case cases[] = {
        {"nopd", {0, 100, 200, 300}, 100, 100},
        {"np", {0, 0, 200, 0}, 200, 200},
        {"pn", {0, 0, 200, 0}, 200, 200}, // frames follow the state order, not the mask's
        // Masks naming no state: the whole image is every look, and nothing divides by zero.
        {"x", {0, 0, 0, 0}, 400, 400},
        {"", {0, 0, 0, 0}, 400, 400},
    };
    for (const Case& c : cases)
    {
        const std::string templates =
            std::string(R"(<T><button_template id="m" image="strip" states_mask=")") + c.mask + R"("/></T>)";
        lk::test::TemplateDocs docs(R"(<button_widget button_template="m"/>)", templates);
        boost::intrusive_ptr<CButtonWidget> button(new CButtonWidget(lk::graphics::CImage(), nullptr, "", 0, 0));
        EXPECT_TRUE(button->LoadFromTemplate(docs.Element(), &docs.context));
        for (int32_t state = 0; state < 4; ++state)
        {
            ASSERT_TRUE(button->GetStateImage(state)) << c.mask;
            const lk::graphics::PixelRect& frame = button->GetStateImage(state)->GetImage().GetSourceRect();
            EXPECT_EQ(frame.x, c.x[state]) << "mask '" << c.mask << "' state " << state;
            EXPECT_EQ(frame.width, c.width) << "mask '" << c.mask << "' state " << state;
            EXPECT_EQ(frame.height, 50);
            EXPECT_TRUE(button->GetStateImage(state)->IsDisabled()) << "state looks take no input";
        }
        EXPECT_EQ(button->GetPreferredSize(), (FloatVector{c.preferredWidth, 50})) << c.mask;
        EXPECT_EQ(button->GetSize(), (FloatVector{c.preferredWidth, 50})) << c.mask;
    }

    // Made in code, the button is at least a quarter of its image whatever the mask.
    boost::intrusive_ptr<CButtonWidget> made(
        new CButtonWidget(lk::graphics::CImage(lk::String<char, 88>("strip")), nullptr, "made", 0, 0));
    EXPECT_EQ(made->GetSize(), (FloatVector{100, 50}));
    EXPECT_EQ(made->m_EventMask & 0x8848u, 0x8848u);
    boost::intrusive_ptr<CButtonWidget> bare(new CButtonWidget(lk::graphics::CImage(), nullptr, "bare", 0, 0));
    EXPECT_FALSE(bare->GetStateImage(0)) << "no texture: no looks";
    EXPECT_EQ(bare->GetSize(), (FloatVector{}));
}

TEST_F(ButtonTest, APressNeedsDownAndUpOnAnUnmovedButton)
{
    boost::intrusive_ptr<CButtonWidget> button = Load(R"(<button_widget id="ok" button_template="b" x="50" y="40"/>)");
    ASSERT_EQ(button->GetSize(), (FloatVector{100, 50}));
    lk::gui::CCursorManager::Instance().SetCursor(lk::gui::CCursorManager::kPointer);

    // Over, down, up inside: one press.
    Move({60, 50});
    EXPECT_EQ(button->GetState(), CButtonWidget::kOver);
    EXPECT_EQ(Count("event overed from ok"), 1u);
    EXPECT_EQ(lk::gui::CCursorManager::Instance().GetCursor(), lk::gui::CCursorManager::kHand);
    Down({60, 50});
    EXPECT_EQ(button->GetState(), CButtonWidget::kPressed);
    Up({60, 50});
    EXPECT_EQ(Count("event pressed from ok"), 1u);
    EXPECT_EQ(button->GetState(), CButtonWidget::kOver);
    ASSERT_GE(m_Audio->m_Calls.size(), 3u);
    EXPECT_EQ(m_Audio->m_Calls.front().rfind("play snd_over ", 0), 0u);
    EXPECT_EQ(m_Audio->m_Calls[1], "stop_asset snd_over 0") << "the over sound stops at once on a press";
    EXPECT_EQ(m_Audio->m_Calls.back().rfind("play snd_press ", 0), 0u);

    // Down, away, up outside: no press, back to normal without "lost_over" from the pressed state.
    Down({60, 50});
    Move({400, 400});
    EXPECT_EQ(button->GetState(), CButtonWidget::kPressed);
    Up({400, 400});
    EXPECT_EQ(button->GetState(), CButtonWidget::kNormal);
    EXPECT_EQ(Count("event pressed from ok"), 1u);
    EXPECT_EQ(Count("event lost_over from ok"), 0u);

    // Over, then away: "lost_over".
    Move({60, 50});
    Move({400, 400});
    EXPECT_EQ(Count("event lost_over from ok"), 1u);
    EXPECT_EQ(button->GetState(), CButtonWidget::kNormal);

    // A double click acts as a second mouse-down: the up after it presses once.
    Down({60, 50});
    Up({60, 50});
    DoubleClick({60, 50});
    Up({60, 50});
    EXPECT_EQ(Count("event pressed from ok"), 3u);

    // A button whose parent scrolls by one unit between down and up is not pressed.
    boost::intrusive_ptr<lk::gui::CWidget> list(new lk::gui::CWidget("list"));
    list->SetSize(300, 300);
    list->SetPositionXY(300, 0);
    m_Window->AddChild(list);
    boost::intrusive_ptr<CButtonWidget> item =
        Load(R"(<button_widget id="item" button_template="b" x="0" y="100"/>)", list.get());
    Down({310, 110});
    list->SetPositionXY(300, 1);
    Up({310, 110});
    EXPECT_EQ(Count("event pressed from item"), 0u);
    EXPECT_EQ(item->GetState(), CButtonWidget::kOver);
}

TEST_F(ButtonTest, DisabledButtons)
{
    // Disabled in code: the disabled look only, a click plays the disabled-press sound and raises nothing.
    boost::intrusive_ptr<CButtonWidget> button = Load(R"(<button_widget id="ok" button_template="b" x="50" y="40"/>)");
    button->SetDisabled(true);
    EXPECT_FALSE(button->GetStateImage(CButtonWidget::kDisabledState)->IsHidden());
    for (int32_t state = 0; state < 3; ++state)
        EXPECT_TRUE(button->GetStateImage(state)->IsHidden());
    m_Audio->m_Calls.clear();
    Move({60, 50});
    Down({60, 50});
    Up({60, 50});
    EXPECT_EQ(button->GetState(), CButtonWidget::kDisabledState);
    EXPECT_EQ(Count("event pressed from ok"), 0u);
    EXPECT_EQ(Count("event overed from ok"), 0u);
    ASSERT_EQ(m_Audio->m_Calls.size(), 1u) << "once, though the up reaches the button in both passes";
    EXPECT_EQ(m_Audio->m_Calls[0].rfind("play snd_denied ", 0), 0u);
    button->SetDisabled(false);
    EXPECT_EQ(button->GetState(), CButtonWidget::kNormal);
    EXPECT_FALSE(button->GetStateImage(CButtonWidget::kNormal)->IsHidden());

    // "disable_button" shows the disabled look and still takes clicks; "disabled" takes no input at all.
    boost::intrusive_ptr<CButtonWidget> shown =
        Load(R"(<button_widget id="shown" button_template="b" x="50" y="200" disable_button="true"/>)");
    boost::intrusive_ptr<CButtonWidget> dead =
        Load(R"(<button_widget id="dead" button_template="b" x="50" y="300" disabled="true"/>)");
    EXPECT_EQ(shown->GetState(), CButtonWidget::kDisabledState);
    EXPECT_FALSE(shown->IsDisabled());
    EXPECT_EQ(dead->GetState(), CButtonWidget::kDisabledState);
    EXPECT_TRUE(dead->IsDisabled());
    m_Audio->m_Calls.clear();
    Down({60, 210});
    Up({60, 210});
    Down({60, 310});
    Up({60, 310});
    ASSERT_EQ(m_Audio->m_Calls.size(), 1u);
    EXPECT_EQ(m_Audio->m_Calls[0].rfind("play snd_denied ", 0), 0u);
}

TEST_F(ButtonTest, HoverCrossFadesAtSetTimes)
{
    boost::intrusive_ptr<CButtonWidget> button = Load(R"(<button_widget id="ok" button_template="b" x="50" y="40"/>)");
    const auto alpha = [&](int32_t state) { return button->GetStateImage(state)->GetColor().a; };
    Frame(250);
    EXPECT_EQ(alpha(CButtonWidget::kNormal), 255);
    EXPECT_EQ(alpha(CButtonWidget::kOver), 0);
    EXPECT_EQ(button->GetLabel()->GetColor(), (lk::misc::Color{0, 0, 0, 255}));

    // Hovering runs the timer down from 200: half way the normal look is half transparent over the over look
    // and the label's colour half way between the two.
    Move({60, 50});
    Frame(100);
    EXPECT_EQ(alpha(CButtonWidget::kNormal), 127);
    EXPECT_EQ(alpha(CButtonWidget::kOver), 255);
    EXPECT_EQ(button->GetLabel()->GetColor(), (lk::misc::Color{100, 50, 25, 255}));
    Frame(150);
    EXPECT_EQ(alpha(CButtonWidget::kNormal), 0);
    EXPECT_EQ(button->GetLabel()->GetColor(), (lk::misc::Color{200, 100, 50, 255}));
    // Leaving runs it back up.
    Move({400, 400});
    Frame(50);
    EXPECT_EQ(alpha(CButtonWidget::kNormal), 63);
    Frame(500);
    EXPECT_EQ(alpha(CButtonWidget::kNormal), 255);
    EXPECT_EQ(alpha(CButtonWidget::kOver), 0);

    // Without a fade time the looks switch at once.
    boost::intrusive_ptr<CButtonWidget> instant =
        Load(R"(<button_widget id="instant" button_template="instant" x="50" y="200"/>)");
    Frame(16);
    EXPECT_EQ(instant->GetStateImage(CButtonWidget::kNormal)->GetColor().a, 255);
    Move({60, 210});
    Frame(16);
    EXPECT_EQ(instant->GetStateImage(CButtonWidget::kNormal)->GetColor().a, 0);
    EXPECT_EQ(instant->GetStateImage(CButtonWidget::kOver)->GetColor().a, 255);
    EXPECT_EQ(instant->GetLabel()->GetColor(), (lk::misc::Color{200, 100, 50, 255}));
    Move({400, 400});
    Frame(16);
    EXPECT_EQ(instant->GetStateImage(CButtonWidget::kNormal)->GetColor().a, 255);
}

TEST_F(ButtonTest, AnAlphaButtonIsMissedOnItsTransparentPixels)
{
    boost::intrusive_ptr<lk::test::CRecordingWidget> under(
        new lk::test::CRecordingWidget(&m_Journal, "under", 0, lk::gui::kEventMouseDown));
    under->SetSize(800, 600);
    under->m_Take = true;
    m_Window->AddChild(under);
    boost::intrusive_ptr<CButtonWidget> button = Load(R"(<button_widget id="dots" button_template="alpha"/>)");
    ASSERT_EQ(button->GetSize(), (FloatVector{10, 10}));
    EXPECT_FALSE(button->HitTest({2, 5}));
    EXPECT_TRUE(button->HitTest({7, 5}));
    Down({2, 5});
    Up({2, 5});
    EXPECT_EQ(Count("event pressed from dots"), 0u);
    EXPECT_EQ(m_Journal.front().rfind("under down 2,5 p0", 0), 0u) << "the press reaches what lies under it";
    Down({7, 5});
    Up({7, 5});
    EXPECT_EQ(Count("event pressed from dots"), 1u);
}

TEST_F(ButtonTest, AClonePressesWithItsOwnLooksAndLabel)
{
    boost::intrusive_ptr<CButtonWidget> button = Load(R"(<button_widget id="ok" button_template="b" text="OK"/>)");
    int presses = 0;
    button->SetPressedCallback([&presses] { ++presses; });
    lk::gui::WidgetPtr copy = button->Clone();
    button->GetLayoutBox()->CloneTree(copy.get(), copy.get());
    copy->OnCloned(*button);
    boost::intrusive_ptr<CButtonWidget> clone(static_cast<CButtonWidget*>(copy.get()));
    ASSERT_TRUE(clone->GetLabel());
    EXPECT_NE(clone->GetLabel(), button->GetLabel());
    EXPECT_EQ(clone->GetLabelText(), u"OK");
    for (int32_t state = 0; state < 4; ++state)
    {
        ASSERT_TRUE(clone->GetStateImage(state));
        EXPECT_EQ(clone->GetStateImage(state)->GetParent(), clone.get());
    }
    EXPECT_EQ(clone->GetStateImage(CButtonWidget::kOver)->GetImage().GetSourceRect().x, 100);
    m_Window->AddChild(clone);
    Down({10, 10});
    Up({10, 10});
    EXPECT_EQ(presses, 1) << "the callback is copied";
}
