// Windows: modality and input capture, the window template, the background's size grid, dragging on the design
// screen, show and hide effects and sounds, and where a tool tip stands at the window's edge.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/effect_registry.h"
#include "gui/gui_renderer.h"
#include "gui/gui_test_widgets.h"
#include "gui/top_window.h"
#include "gui/window.h"
#include "sound/audio_manager.h"
#include "sound/recording_audio_manager.h"

using lk::gui::CWindow;
using lk::gui::WindowPtr;
using lk::misc::FloatVector;
using lk::misc::IntVector;
using lk::test::CImageSizes;
using lk::test::CRecordingWidget;
using lk::test::CRecordingWindow;
using lk::test::Journal;

namespace
{
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Sizes.Add("bg300", 300, 90);
        m_Sizes.Add("bg90", 30, 90);
        lk::graphics::CTexture::SetProvider(&m_Sizes);
        m_Renderer.SetSourceSize(1366, 768);
        lk::gui::SetGuiRenderer(&m_Renderer);
    }
    void TearDown() override
    {
        lk::gui::SetGuiRenderer(nullptr);
        lk::graphics::CTexture::SetProvider(nullptr);
    }

    // A window loaded from an element and the shared templates, both given as settings documents.
    static boost::intrusive_ptr<CWindow> Load(const char* element, const char* templates)
    {
        lk::core::CSettings elementDoc;
        lk::core::CSettings templatesDoc;
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        EXPECT_TRUE(elementDoc.LoadXmlString((header + element).c_str()));
        EXPECT_TRUE(templatesDoc.LoadXmlString((header + templates).c_str()));
        const lk::gui::TemplateLoadContext context{&templatesDoc.GetFirstGroup()};
        boost::intrusive_ptr<CWindow> window(new CWindow());
        window->LoadFromTemplate(elementDoc.GetFirstGroup(), &context);
        return window;
    }

    lk::test::CImageSizes m_Sizes;
    lk::graphics::CRenderer m_Renderer;
};

TEST_F(WindowFixture, TheBackgroundSizesTheWindowOnItsTileGrid)
{
    struct Case
    {
        const char* templates;
        float width, height;
        FloatVector expected;
    };
    const Case cases[] = {
        // Borders 200 wide: the middle 300 rounds up to 304; no vertical grid.
        {R"(<T><window_template id="w" background="bg300" tile_step_x="16"/></T>)", 500, 200, {504, 200}},
        // Borders 60 high: the middle 153 rounds up to 200; the width stays.
        {R"(<T><window_template id="w" background="bg90" tile_step_y="50"/></T>)", 500, 213, {500, 260}},
        // Multiples already: nothing changes.
        {R"(<T><window_template id="w" background="bg300" tile_step_x="16"/></T>)", 520, 77, {520, 77}},
        // No grid.
        {R"(<T><window_template id="w" background="bg300"/></T>)", 501, 203, {501, 203}},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<CWindow> window = Load(R"(<window window_template="w"/>)", c.templates);
        ASSERT_TRUE(window->GetBackground());
        window->SetSize(c.width, c.height);
        EXPECT_EQ(window->GetSize(), c.expected) << c.templates;
    }

    // Loaded from its template, the window takes the background's (gridded) size and the background stretches
    // with it as its child.
    boost::intrusive_ptr<CWindow> window =
        Load(R"(<window window_template="w" moveable="false"/>)",
             R"(<T><window_template id="w" background="bg300" tile_step_x="16" packages="a b"/></T>)");
    EXPECT_EQ(window->GetSize(), (FloatVector{312, 90})) << "the middle 100 rounds up to 112";
    EXPECT_EQ(window->GetBackground()->GetSize(), (FloatVector{312, 90}));
    EXPECT_EQ(window->FindChild("__lk_window_background", false), window->GetBackground());
    EXPECT_FALSE(window->IsMoveable());
    EXPECT_EQ(window->GetPackageNames(), (std::vector<lk::String<char, 88>>{"a", "b"}));

    // An unknown window template leaves every template key absent.
    boost::intrusive_ptr<CWindow> bare = Load(R"(<window window_template="nothing"/>)", "<T/>");
    EXPECT_EQ(bare->GetSize(), (FloatVector{0, 0}));
    EXPECT_TRUE(bare->GetOpenSound().empty());
}

TEST_F(WindowFixture, DraggingKeepsTheWindowOnTheDesignScreen)
{
    Journal journal;
    boost::intrusive_ptr<CWindow> window(new CWindow());
    window->SetPositionXY(100, 100);
    window->SetSize(400, 300);
    boost::intrusive_ptr<CRecordingWidget> button(new CRecordingWidget(&journal, "button"));
    button->SetPositionXY(350, 0);
    button->SetSize(50, 50);
    button->m_Take = true;
    window->AddChild(button);

    // A mouse-down taken by a child starts no drag.
    EXPECT_TRUE(window->OnMouseDown({360, 10}, 1, 0, 0));
    window->OnMouseMove({0, 10}, 0, 0);
    EXPECT_EQ(window->GetPosition(), (FloatVector{100, 100}));
    window->OnMouseUp({0, 10}, 1, 0, 0);

    EXPECT_TRUE(window->OnMouseDown({10, 10}, 1, 0, 0));
    EXPECT_TRUE(window->OnMouseMove({-500, 30}, 0, 0));
    EXPECT_EQ(window->GetPosition(), (FloatVector{0, 120})) << "stops at the left edge";
    EXPECT_TRUE(window->OnMouseMove({5000, 5000}, 0, 0));
    EXPECT_EQ(window->GetPosition(), (FloatVector{966, 468})) << "and at the right and bottom edges";
    window->OnMouseUp({0, 0}, 1, 0, 0);

    // Wider than the screen: it may only move so far that it still covers it.
    window->SetPositionXY(0, 0);
    window->SetSize(1400, 300);
    EXPECT_TRUE(window->OnMouseDown({10, 10}, 1, 0, 0));
    window->OnMouseMove({-500, 10}, 0, 0);
    EXPECT_EQ(window->GetPosition().x, -34);
    window->OnMouseMove({5000, 10}, 0, 0);
    EXPECT_EQ(window->GetPosition().x, 0);
    window->OnMouseUp({0, 0}, 1, 0, 0);

    // Not moveable, or outside the window: no drag.
    window->SetMoveable(false);
    EXPECT_FALSE(window->OnMouseDown({10, 10}, 1, 0, 0));
}

TEST_F(WindowFixture, AModalWindowTakesAllInputOfItsOwner)
{
    Journal journal;
    boost::intrusive_ptr<CRecordingWindow> owner(new CRecordingWindow(&journal, "owner"));
    owner->SetSize(800, 600);
    boost::intrusive_ptr<CRecordingWidget> field(
        new CRecordingWidget(&journal, "field", 0, lk::gui::kEventKeyDown | lk::gui::kEventMouseDown));
    field->SetSize(800, 600);
    owner->AddChild(field);
    owner->SetFocus(field.get());
    EXPECT_TRUE(field->IsFocused());

    owner->OnKeyDown(65, 0, 0, 0);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "field key 0,0 p0 65,0") << "without a modal window the focused widget hears first";

    WindowPtr dialog(new CRecordingWindow(&journal, "dialog"));
    dialog->SetPositionXY(100, 50);
    boost::intrusive_ptr<CRecordingWidget> inside(new CRecordingWidget(&journal, "inside"));
    inside->SetSize(200, 200);
    dialog->SetSize(200, 200);
    dialog->AddChild(inside);
    journal.clear();
    owner->ShowModal(dialog);
    EXPECT_EQ(dialog->GetOwner(), owner.get());
    EXPECT_EQ(dialog->GetAbsolutePosition(true), (FloatVector{100, 50}));

    EXPECT_TRUE(owner->OnKeyDown(65, 0, 0, 0));
    EXPECT_TRUE(owner->OnMouseDown({110, 60}, 1, 0, 0));
    EXPECT_EQ(journal, (Journal{"show dialog", "inside down 10,10 p0 1,0"}))
        << "the owner's own widgets receive nothing; the point is in the dialog's space";

    // A second modal window replaces the first: OnHide once, released, the new one shown.
    journal.clear();
    WindowPtr second(new CRecordingWindow(&journal, "second"));
    lk::gui::CBaseWindow* first = dialog.get();
    dialog.reset();
    inside.reset();
    owner->ShowModal(second);
    EXPECT_EQ(journal, (Journal{"hide dialog", "~dialog", "~inside", "show second"}));
    EXPECT_NE(owner->GetModalWindow().get(), first);

    // Closed by its own flag: the owner's next update closes it.
    journal.clear();
    second->AddFlags(lk::gui::CBaseWidget::kClosed);
    second.reset();
    owner->OnUpdate();
    EXPECT_FALSE(owner->GetModalWindow());
    EXPECT_EQ(journal, (Journal{"update owner", "hide second", "~second"}));
}

class CCountingEffect : public lk::gui::CEffect
{
public:
    static inline int s_Made = 0;
    CCountingEffect() { ++s_Made; }
};

TEST_F(WindowFixture, TheShowEffectRunsOnceAndTheOpenSoundOnEveryShow)
{
    lk::test::TempDir dir;
    ASSERT_TRUE(lk::diag::GetLog()->Reopen(dir / "log.lklog", true));
    lk::gui::GetEffectCreators()["fade_in"] = [] { return lk::gui::EffectPtr(new CCountingEffect()); };
    CCountingEffect::s_Made = 0;
    boost::intrusive_ptr<CWindow> window =
        Load(R"(<window window_template="w"/>)",
             R"(<T><window_template id="w" show_effect="fade_in" hide_effect="hide_not_registered"
                                   open_sound="snd_open" close_sound="snd_close"/></T>)");
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();

    window->OnShow();
    window->OnShow();
    EXPECT_EQ(CCountingEffect::s_Made, 1);
    EXPECT_EQ(window->GetEffects().size(), 1u);
    ASSERT_EQ(audio->m_Calls.size(), 2u);
    EXPECT_EQ(audio->m_Calls[0].rfind("play snd_open ", 0), 0u);
    EXPECT_EQ(audio->m_Calls[1].rfind("play snd_open ", 0), 0u);

    EXPECT_TRUE(window->OnHide());
    ASSERT_GE(audio->m_Calls.size(), 3u);
    EXPECT_EQ(audio->m_Calls[2].rfind("play snd_close ", 0), 0u);
    EXPECT_EQ(window->GetHideEffect().ToStdString(), "hide_not_registered") << "kept and looked up at the next hide";
    EXPECT_TRUE(window->OnHide());
    EXPECT_EQ(window->GetEffects().size(), 1u) << "no hide effect: the window goes on without one";
    EXPECT_EQ(lk::gui::CreateEffect("hide_not_registered"), nullptr);
    lk::diag::GetLog()->Flush();
    const std::string log = lk::test::ReadWholeFile(dir / "log.lklog");
    const std::string line = "no effect is registered as 'hide_not_registered'";
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
    lk::diag::DestroyLog();
    lk::gui::GetEffectCreators().erase("fade_in");
    lk::sound::DestroyAudioManager();
}

TEST_F(WindowFixture, AToolTipAtTheEdgeIsPushedInsideTheWindow)
{
    boost::intrusive_ptr<CWindow> window(new CWindow());
    window->SetSize(400, 300);
    const int32_t none[4] = {0, 0, 0, 0};
    const int32_t insets[4] = {5, 5, 4, 4}; // left, right, top, bottom
    struct Case
    {
        float box[4];
        const int32_t* insets;
        bool background;
        FloatVector expected;
    };
    const Case cases[] = {
        {{350, 100, 100, 20}, none, false, {300, 100}},  // right edge: ends at the window's right edge
        {{-40, 100, 100, 20}, none, false, {0, 100}},    // left edge
        {{100, 290, 100, 20}, none, false, {100, 280}},  // bottom edge
        {{100, 100, 100, 20}, none, false, {100, 100}},  // inside: unchanged
        {{350, 100, 100, 20}, insets, true, {305, 100}}, // the shrunk box ends at the edge
        {{-40, -10, 100, 20}, insets, true, {-5, -4}},   // the background may stand outside by its insets
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->PlaceToolTip(c.box, c.insets, c.background), c.expected) << c.box[0] << "," << c.box[1];
}

// A window template with a tool tip: its label, a background standing 5 units outside it left and right and 4
// above and below, and its colours.
const char* const kToolTipTemplates = R"(<T>
    <window_template id="w" background="bg300" label_template="tip" tool_tip_background="bg90"
                     label_justification="right bottom" tool_tip_color="#255 10 20 30" tool_tip_bkcolor="#128 1 2 3">
        <tool_tip_background_insets left="-5" right="-5" top="-4.7" bottom="-4"/>
    </window_template>
    <label_template id="tip"/></T>)";

TEST_F(WindowFixture, TheTemplateBuildsAHiddenToolTipThatCopiesCarry)
{
    boost::intrusive_ptr<CWindow> window = Load(R"(<window window_template="w"/>)", kToolTipTemplates);
    ASSERT_TRUE(window->GetToolTip());
    ASSERT_TRUE(window->GetToolTipBackground());
    EXPECT_TRUE(window->GetToolTip()->IsHidden());
    EXPECT_EQ(window->GetToolTip()->GetColor(), (lk::misc::Color{10, 20, 30, 255}));
    EXPECT_TRUE(window->GetToolTipBackground()->GetImage().m_Flags & lk::graphics::CImage::kFlagNinePart);
    // Neither part is a child: the window draws them above everything.
    EXPECT_EQ(window->GetChildren().size(), 1u);

    const WindowPtr copy = window->CloneWindow();
    auto* copied = dynamic_cast<CWindow*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->GetToolTip());
    ASSERT_TRUE(copied->GetToolTipBackground());
    EXPECT_NE(copied->GetToolTip(), window->GetToolTip());
    EXPECT_NE(copied->GetToolTipBackground(), window->GetToolTipBackground());
    // The copy keeps the insets: its background follows its own label the same way.
    copied->ShowToolTip({100, 50}, u"");
    copied->UpdateTree();
    EXPECT_EQ(copied->GetToolTipBackground()->GetPosition(), (FloatVector{95, 46}));

    // Without a label template there is no tool tip, whatever else the template names.
    boost::intrusive_ptr<CWindow> plain =
        Load(R"(<window window_template="w"/>)", R"(<T><window_template id="w" tool_tip_background="bg90"/></T>)");
    EXPECT_FALSE(plain->GetToolTip());
    EXPECT_FALSE(plain->GetToolTipBackground());
    plain->ShowToolTip({10, 10}, u"nothing");
}

TEST_F(WindowFixture, TheToolTipBackgroundFollowsTheLabelAndStaysInsideTheWindow)
{
    // The window is 300 x 90 (its background); the label is empty, so its box is the background's insets.
    boost::intrusive_ptr<CWindow> window = Load(R"(<window window_template="w"/>)", kToolTipTemplates);
    const auto& label = window->GetToolTip();
    const auto& background = window->GetToolTipBackground();
    struct Case
    {
        FloatVector point;
        FloatVector label;
        FloatVector background;
    };
    const Case cases[] = {
        {{100, 50}, {100, 50}, {95, 46}},  // inside: centred on the point, its top at the point
        {{298, 50}, {295, 50}, {290, 46}}, // right edge: the background ends at the window's edge
        {{2, 88}, {5, 86}, {0, 82}},       // left and bottom edges
    };
    for (const Case& c : cases)
    {
        window->ShowToolTip(c.point, u"");
        EXPECT_FALSE(label->IsHidden());
        EXPECT_EQ(label->GetPosition(), c.label) << c.point.x;
        window->UpdateTree();
        EXPECT_EQ(background->GetPosition(), c.background) << c.point.x;
        EXPECT_EQ(background->GetSize(), (FloatVector{10, 8})) << c.point.x;
    }
    // The label moves later: the background follows on the next update.
    label->SetPositionXY(20, 30);
    window->UpdateTree();
    EXPECT_EQ(background->GetPosition(), (FloatVector{15, 26}));
    window->HideToolTip();
    EXPECT_EQ(label->GetFlags(), lk::gui::CBaseWidget::kHidden);
}

TEST_F(WindowFixture, AToolTipShowsAfterTheRestBelowThePointerAndHidesWhenThePointerLeaves)
{
    double now = 1000;
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&now));
    // The first tick takes up the clock's start-up offset: later ticks advance by the clock.
    lk::core::GetTimeSystem()->Tick();
    boost::intrusive_ptr<CWindow> window = Load(R"(<window window_template="w"/>)", kToolTipTemplates);
    window->SetSize(300, 200);
    lk::gui::SetTopWindowSource([&window] { return WindowPtr(window); });
    // A 40 x 20 widget at (50, 10) holding the tool tip.
    lk::gui::WidgetPtr owner(new lk::gui::CWidget("owner"));
    owner->SetPositionXY(50, 10);
    owner->SetSize(40, 20);
    owner->SetToolTipText(u"tip");
    window->AddChild(owner);
    // Another widget with a tip: its helper sees every move over the first one as a move outside itself.
    lk::gui::WidgetPtr other(new lk::gui::CWidget("other"));
    other->SetPositionXY(150, 10);
    other->SetSize(40, 20);
    other->SetToolTipText(u"other tip");
    window->AddChild(other);
    const auto& label = window->GetToolTip();
    auto advance = [&](double ms) {
        now += ms;
        lk::core::GetTimeSystem()->Tick();
        window->UpdateTree();
    };

    EXPECT_FALSE(window->OnMouseMove({60, 15}, 0, CWindow::kHitTestPass)) << "the helper never takes a move";
    advance(300);
    EXPECT_FALSE(window->OnMouseMove({70, 18}, 0, CWindow::kHitTestPass)) << "moving on does not restart the wait";
    advance(200);
    EXPECT_TRUE(label->IsHidden()) << "500 ms is not yet a rest";
    advance(1);
    ASSERT_FALSE(label->IsHidden());
    EXPECT_EQ(label->GetText(), u"tip");
    // 30 units below the pointer's last place; the label is empty, so it stands at the point itself.
    EXPECT_EQ(label->GetPosition(), (FloatVector{70, 48}));

    // A move inside neither hides nor moves it, though the other helper sees it outside; a move outside both
    // (the broadcast every helper sees) hides it.
    window->OnMouseMove({62, 12}, 0, CWindow::kBroadcastPass);
    advance(600);
    EXPECT_FALSE(label->IsHidden());
    EXPECT_EQ(label->GetPosition(), (FloatVector{70, 48}));
    window->OnMouseMove({200, 150}, 0, CWindow::kBroadcastPass);
    EXPECT_TRUE(label->IsHidden());

    // Coming back starts a new wait; a window below a modal window shows no tip.
    boost::intrusive_ptr<CWindow> modal(new CWindow());
    window->ShowModal(modal);
    lk::gui::SetTopWindowSource([&modal] { return WindowPtr(modal); });
    owner->OnMouseMove({5, 5}, 0, CWindow::kHitTestPass);
    advance(600);
    EXPECT_TRUE(label->IsHidden());

    lk::gui::SetTopWindowSource(nullptr);
    lk::core::ResetTimeSystem();
}
} // namespace
