// The generic game widget types: their registrations, the layout button's two announcements of a press, the layout
// image's drawing options and a layout clip turned by its "angle".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_types.h"
#include "gui/widgets/half_red_clip.h"
#include "platform/window/window.h"

using lk::gui::WidgetPtr;

namespace
{
// Wraps one element in an XML declaration and parses it. A text that does not parse is noted as a
// failed expectation, but the settings are still returned, so the calling test runs on. The caller
// holds the result while it loads a widget from the first group.
std::unique_ptr<lk::core::CSettings> Template(const std::string& element)
{
    auto settings = std::make_unique<lk::core::CSettings>();
    EXPECT_TRUE(settings->LoadXmlString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element).c_str()));
    return settings;
}

// Notes the named widget events its children send up.
class CEventParent : public lk::gui::CWidget
{
public:
    explicit CEventParent(lk::test::Journal* journal) : m_Journal(journal) {}
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        // For the event "pressed" from the button "ok" this gives "pressed to the parent from ok".
        m_Journal->push_back(name + " to the parent from " + sender->GetId().c_str());
    }

private:
    // Borrowed, so the journal must outlive the parent; the test declares it first and so it is
    // destroyed last.
    lk::test::Journal* m_Journal;
};
} // namespace

TEST(LayoutWidgetTypes, EachNameMakesItsClass)
{
    game::RegisterLayoutWidgetType();
    game::RegisterLayoutButtonWidgetType();
    game::RegisterLayoutImageWidgetType();
    game::RegisterLayoutClipWidgetType();
    game::RegisterListboxWidgetType();
    const auto make = [](const char* name) { return lk::gui::CreateWidget(lk::String<char, 88>(name)); };
    // The widget lives until the end of the statement, long enough for the cast. The cast gives
    // null both for a missing widget and for one of another class, so one check covers both.
    EXPECT_NE(dynamic_cast<game::CLayoutWidget*>(make("layout_widget").get()), nullptr);
    EXPECT_NE(dynamic_cast<game::CLayoutButtonWidget*>(make("layout_button_widget").get()), nullptr);
    EXPECT_NE(dynamic_cast<game::CLayoutImageWidget*>(make("layout_image_widget").get()), nullptr);
    EXPECT_NE(dynamic_cast<game::CLayout<lk::gui::CClipWidget>*>(make("layout_clip_widget").get()), nullptr);
    EXPECT_NE(dynamic_cast<game::CListBoxWidget*>(make("listbox_widget").get()), nullptr);
}

TEST(LayoutWidgetTypes, ButtonPressGoesToTheParentsFirstThenToThePressedSubscribersOfItsId)
{
    lk::test::Journal journal;
    const WidgetPtr parent(new CEventParent(&journal));
    const boost::intrusive_ptr<game::CLayoutButtonWidget> ok(new game::CLayoutButtonWidget());
    const boost::intrusive_ptr<game::CLayoutButtonWidget> other(new game::CLayoutButtonWidget());
    ok->SetId("ok");
    other->SetId("other");
    parent->AddChild(ok);
    parent->AddChild(other);
    // Only "ok" gets a callback and a subscription under its id, so the press of "other" shows
    // what happens without them.
    ok->SetPressedCallback([&journal] { journal.push_back("callback"); });

    game::Listener listener;
    listener.On(game::WidgetEvents::Pressed(), [&journal](const game::WidgetRef& widget) {
        journal.push_back(std::string("pressed from ") + widget->GetId().c_str());
    });
    listener.On(game::WidgetEvents::Pressed().Get("ok"),
                [&journal](const game::WidgetRef&) { journal.push_back("pressed under ok"); });

    ok->OnPressed();
    other->OnPressed();
    // The order counts as well as the content: the button's own callback, the parent, the
    // subscribers to all presses, then those of the id. "ok" leaves four entries and "other" two.
    EXPECT_EQ(journal,
              (lk::test::Journal{"callback", "pressed to the parent from ok", "pressed from ok", "pressed under ok",
                                 "pressed to the parent from other", "pressed from other"}));
}

TEST(LayoutWidgetTypes, ImageSnapsAndTilesOnlyForUseTilingTrue)
{
    // The value is compared with its case: "True" counts like "false" or a missing key. Bit 1 is
    // set in each case, bit 0 only for "true", which gives 3 against 2.
    const std::pair<const char*, uint32_t> cases[] = {
        {"use_tiling=\"true\"", 3u}, {"use_tiling=\"false\"", 2u}, {"use_tiling=\"True\"", 2u}, {"", 2u}};
    for (const auto& [attribute, flags] : cases)
    {
        const auto settings = Template(std::string("<layout_image_widget id=\"frame\" ") + attribute + "/>");
        const boost::intrusive_ptr<game::CLayoutImageWidget> image(new game::CLayoutImageWidget());
        // A flag set beforehand must be gone after the load: the options are assigned, not added,
        // or the result would be 0x12 instead of 2.
        image->GetImage().m_Flags = 0x10u;
        static_cast<void>(image->LoadFromTemplate(settings->GetFirstGroup(), nullptr));
        EXPECT_EQ(image->GetImage().m_Flags, flags) << attribute;
    }
}

// Unturned, the clip would cover (60, 40) to (100, 60) with red on the left, so grey at (62, 45)
// shows that it left that place. Grey at (72, 52) and (88, 68) rules out a turn the other way,
// which would put red at the bottom.
TEST(LayoutWidgetTypesPixels, ClipAtAngle90IsTurnedAQuarterClockwiseAboutItsCentre)
{
    constexpr uint32_t kRed = lk::test::kHalfClipRed;
    constexpr uint32_t kGrey = 0xFF404040u;
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CImageSizes pictures;
        lk::test::CGLRenderer gl;
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        // A 40 x 20 clip, red on its left half.
        lk::graphics::CTexture::SetProvider(&pictures);
        ASSERT_TRUE(lk::test::AddHalfRedClip(pictures, "look", 40, 20));
        {
            // The inner scope releases the widgets and the settings before the clip factory and
            // the texture provider are taken down below.
            game::RegisterLayoutClipWidgetType();
            const auto settings = Template(R"(<layout_clip_widget id="turned" clip="look" x="60" y="40" angle="90"/>)");
            const WidgetPtr root(new lk::test::CBoxWidget(0, 0, 200, 100, {64, 64, 64, 255}));
            const WidgetPtr clip = lk::gui::CreateWidget(lk::String<char, 88>("layout_clip_widget"));
            ASSERT_TRUE(clip->LoadFromTemplate(settings->GetFirstGroup(), nullptr));
            root->AddChild(clip);
            // Centre (80, 50): the 40 x 20 clip turned stands 20 wide and 40 high, from (70, 30) to (90, 70); its
            // left half (red) turns to the top. Design (x, y) is window (x, y + 25).
            lk::test::ExpectTreePixels(gl, *root,
                                       {{72, 32, kRed},
                                        {88, 48, kRed},
                                        {72, 52, kGrey},
                                        {88, 68, kGrey},
                                        {66, 40, kGrey},
                                        {94, 40, kGrey},
                                        {80, 28, kGrey},
                                        {62, 45, kGrey}},
                                       25);
        }
        // The provider is a local object, so it is unset while it still exists; the renderer is
        // also still alive here.
        lk::res::CClipsFactory::DestroyInstance();
        lk::graphics::CTexture::SetProvider(nullptr);
    }
}
