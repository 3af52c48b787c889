// The scale widget (input mapped into its content, panning within bounds, a scale of 0), the skin widget (a skin
// event under its id), the version widget (the child of the build's platform version, else "default") and the zoom
// widget (zoom in and out with the button's press).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/system/game_description.h"
#include "game/base/game_functions.h"
#include "game/widgets/scale_widget.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "game/widgets/version_widget.h"
#include "game/widgets/widget_events.h"
#include "game/widgets/zoom_in_clip_widget.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
using Id = lk::String<char, 88>;

// Fixture shared by four unrelated widgets: Load builds one from template text and puts it under
// m_Window, and the journal of the base fixture shows which input and events got through.
// LoadScale adds a recording child, so the tests can see the coordinates a scale widget passes
// down.
class SmallWidgetsTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterUniversalButtonType();
    }
    // The game description and the platform version name are global and would carry over into the
    // next test, so both are dropped here.
    void TearDown() override
    {
        lk::core::DestroyGameDescription();
        game::ResetPlatformVersionName();
        WidgetInputTest::TearDown();
    }
    // The documents live only until this returns, so what a test does later works on the built
    // widget alone. A failed load is checked against loads, but the widget is still attached and
    // returned, which the tests of inert widgets depend on.
    template <class T> boost::intrusive_ptr<T> Load(const std::string& element, bool loads = true)
    {
        lk::test::TemplateDocs docs(element, "<T/>");
        boost::intrusive_ptr<T> widget(new T());
        EXPECT_EQ(widget->LoadFromTemplate(docs.Element(), &docs.context), loads) << element;
        m_Window->AddChild(widget);
        return widget;
    }
    // A scale widget of 200 x 100 at (0, 0) over a content child that takes what reaches it.
    boost::intrusive_ptr<game::CScaleWidget> LoadScale(const char* scale, bool loads = true)
    {
        auto widget =
            Load<game::CScaleWidget>(std::string(R"(<scale_widget width="200" height="100" )") + scale + "/>", loads);
        widget->SetSize(200, 100);
        boost::intrusive_ptr<lk::test::CRecordingWidget> content(
            new lk::test::CRecordingWidget(&m_Journal, "content", 0, lk::gui::kEventMouseMove));
        content->SetSize(400, 400);
        // While this is set the content reports input as taken. Tests clear it through m_Content
        // to let a drag fall through to the scale widget's own panning.
        content->m_Take = true;
        widget->AddChild(content);
        m_Content = content;
        return widget;
    }

    boost::intrusive_ptr<lk::test::CRecordingWidget> m_Content;
};
} // namespace

TEST_F(SmallWidgetsTest, TheScaleWidgetMapsInputIntoItsContentAndPansWithinBounds)
{
    const auto scale = LoadScale(R"(x_scale="2" y_scale="2")");
    EXPECT_EQ(scale->GetScale(), (FloatVector{2, 2}));
    EXPECT_EQ(scale->GetBaseSize(), (FloatVector{200, 100}));
    scale->SetOffset(-10, 0);
    // The point is divided by the scale and the offset then subtracted, so the offset counts in
    // content units: 40 / 2 + 10 = 30 and 40 / 2 - 0 = 20.
    EXPECT_EQ(scale->ToContentPoint({40, 40}), (IntVector{30, 20}));
    EXPECT_TRUE(scale->OnMouseDown({40, 40}, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(m_Journal.back(), "content down 30,20 p0 0,0");
    // The broadcast pass of a move is mapped too.
    m_Window->OnMouseMove({41, 40}, 0, CBaseWidget::kBroadcastPass);
    EXPECT_EQ(m_Journal.back(), "content move 30,20 p1 0");

    // Drags the content does not take pan by the distance over the scale, never past 0 nor below
    // (size - scale * base size) / 2.
    m_Content->m_Take = false;
    scale->SetOffset(-40, 0);
    struct Step
    {
        IntVector point;
        int32_t phase;
        FloatVector offset;
    };
    // Phase 1 only sets the starting point, phase 2 pans by the distance from the point before.
    // From 100 to 150 is 50 / 2 = 25, so -40 becomes -15; the next 25 would give 10 and stop at 0.
    // The lower bounds are (200 - 400) / 2 = -100 and (100 - 200) / 2 = -50. Panning goes on from
    // the bounded offset: back from x 200 to 0 gives 0 - 100 = -100.
    const Step steps[] = {
        {{100, 50}, 1, {-40, 0}}, {{150, 50}, 2, {-15, 0}},       {{200, 50}, 2, {0, 0}},
        {{0, 0}, 2, {-100, -25}}, {{-100, -100}, 2, {-100, -50}}, {{-100, -100}, 3, {-100, -50}},
    };
    for (const Step& s : steps)
    {
        EXPECT_TRUE(scale->OnDragGesture(s.point, 0.0f, s.phase, CBaseWidget::kHitTestPass));
        EXPECT_EQ(scale->GetOffset(), s.offset) << s.point.x << "," << s.point.y;
    }
    // A drag the content takes does not pan.
    m_Content->m_Take = true;
    // The offset sits at its lower bounds and this point lies right of and below the last one, so
    // a pan would show.
    EXPECT_TRUE(scale->OnDragGesture({0, 0}, 0.0f, 2, CBaseWidget::kHitTestPass));
    EXPECT_EQ(scale->GetOffset(), (FloatVector{-100, -50}));
}

TEST_F(SmallWidgetsTest, AScaleOf0IsATemplateErrorAndLeavesTheWidgetInert)
{
    // The second set leaves y_scale out, which is refused just like a written 0.
    for (const char* keys : {R"(x_scale="0" y_scale="2")", R"(x_scale="2")"})
    {
        const auto scale = LoadScale(keys, false);
        EXPECT_TRUE(scale->IsInert()) << keys;
        m_Journal.clear();
        // The content would take this press if it got it, so false together with an empty journal
        // means the content was not asked.
        EXPECT_FALSE(scale->OnMouseDown({40, 40}, 0, 0, CBaseWidget::kHitTestPass));
        EXPECT_FALSE(scale->OnDragGesture({40, 40}, 0.0f, 2, CBaseWidget::kHitTestPass));
        // Without a usable scale the point comes back as (0, 0) and nothing is divided by 0.
        EXPECT_EQ(scale->ToContentPoint({40, 40}), (IntVector{0, 0}));
        EXPECT_TRUE(m_Journal.empty()) << keys;
    }
}

TEST_F(SmallWidgetsTest, ASkinEventUnderItsIdShowsTheSkinAndTellsTheChange)
{
    // The text starts with the bracket that closes the opening tag, so each widget can put its own
    // id in front.
    const char* const skins = R"(><box_widget id="A"/><box_widget id="B"/></skin_widget>)";
    const auto skin = Load<game::CSkinWidget>(std::string(R"(<skin_widget id="hint_skin")") + skins);
    const auto other = Load<game::CSkinWidget>(std::string(R"(<skin_widget id="other_skin")") + skins);
    std::vector<std::pair<std::string, std::string>> changes;
    game::Listener listener;
    // The new skin comes first and the one it replaces second, hence the pair B, A below.
    listener.On(skin->SkinChanged, [&](const lk::String<char, 88>& now, const lk::String<char, 88>& before) {
        changes.emplace_back(now.c_str(), before.c_str());
    });
    EXPECT_EQ(skin->GetShownChild()->GetId(), Id("A"));
    game::SkinEvent().Get("hint_skin").Fire("C");
    EXPECT_TRUE(changes.empty()) << "a skin it does not have";
    game::SkinEvent().Get("hint_skin").Fire("B");
    EXPECT_EQ(skin->GetShownChild()->GetId(), Id("B"));
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, std::string>>{{"B", "A"}}));
    // This widget has a skin B as well, so it would have switched had the event reached it.
    EXPECT_EQ(other->GetShownChild()->GetId(), Id("A")) << "another id";
}

TEST_F(SmallWidgetsTest, TheVersionWidgetShowsTheChildOfThePlatformVersion)
{
    struct Case
    {
        const char* settings;
        const char* children;
        const char* shown;
    };
    // A child matches when its id contains the version name, as "logo_steam" contains "steam". A
    // key set to "false" does not count, so the second case is still "steam", finds no match and
    // falls back to "default". In the third, the widget's own order of keys decides, not the order
    // of the attributes. The last has neither a match nor a "default", so loading fails.
    const Case cases[] = {
        {R"(steam="true")", R"(<box_widget id="default"/><box_widget id="logo_steam"/>)", "logo_steam"},
        {R"(demo="false" steam="true")", R"(<box_widget id="default"/><box_widget id="logo_demo"/>)", "default"},
        // The first key of the table wins.
        {R"(steam="true" collectors_edition="true")",
         R"(<box_widget id="steam"/><box_widget id="collectors_edition"/>)", "collectors_edition"},
        // No version: every id contains the empty name, the smallest is shown.
        {"", R"(<box_widget id="b"/><box_widget id="a"/>)", "a"},
        {R"(steam="true")", R"(<box_widget id="x"/>)", nullptr},
    };
    for (const Case& c : cases)
    {
        lk::core::DestroyGameDescription();
        const std::string xml = std::string("<?xml version=\"1.0\"?><settings ") + c.settings + "/>";
        ASSERT_TRUE(lk::core::GetGameDescription()->LoadXmlBuffer(xml.data(), xml.size()));
        // The name found for the case before is kept, so without this reset the new settings would
        // have no effect.
        game::ResetPlatformVersionName();
        const auto version = Load<game::CVersionWidget>(
            std::string(R"(<version_widget id="v">)") + c.children + "</version_widget>", c.shown != nullptr);
        if (!c.shown)
        {
            EXPECT_TRUE(version->IsHidden() && version->IsDisabled()) << c.children;
            continue;
        }
        ASSERT_TRUE(version->GetShownChild()) << c.children;
        EXPECT_EQ(version->GetShownChild()->GetId(), Id(c.shown)) << c.settings;
    }
}

TEST_F(SmallWidgetsTest, TheZoomWidgetZoomsInAndOutWithItsButton)
{
    const auto zoom = Load<game::CZoomInClipWidget>(R"(<zoom_in_clip_widget id="z" width="300" height="200">
        <clip_widget id="zoomin" width="300" height="200" abs_pos="true"/>
        <clip_widget id="zoomout" width="300" height="200" abs_pos="true"/>
        <box_widget id="other" abs_pos="true"/>
        <universal_button id="button" x="20" y="30" width="40" height="20" abs_pos="true"/>
    </zoom_in_clip_widget>)");
    // Any layer other than 100 will do: zooming in raises the widget to 100, and zooming out has
    // to bring this value back.
    zoom->SetLayer(5);
    const lk::gui::WidgetPtr button = zoom->FindChild("button", true);
    const lk::gui::WidgetPtr in = zoom->FindChild("zoomin", true);
    const lk::gui::WidgetPtr out = zoom->FindChild("zoomout", true);
    const uint32_t off = CBaseWidget::kHidden | CBaseWidget::kDisabled;
    EXPECT_EQ(in->GetFlags() & off, off);
    EXPECT_EQ(out->GetFlags() & off, off);
    // Taken before the first press, since zooming in overwrites both and zooming out must restore
    // them.
    const FloatVector at = button->GetPosition();
    const FloatVector size = button->GetSize();

    // Other children's events stop here, the button's other events too.
    zoom->OnEvent("pressed", zoom->FindChild("other", true).get());
    zoom->OnEvent("overed", button.get());
    EXPECT_FALSE(zoom->IsZoomed());
    EXPECT_EQ(Count("event pressed from other"), 0u);
    EXPECT_EQ(Count("event overed from button"), 0u);

    zoom->OnEvent("pressed", button.get());
    EXPECT_TRUE(zoom->IsZoomed());
    EXPECT_EQ(zoom->GetLayer(), 100);
    // Zoomed in, the button is stretched over the whole clip, from its corner and in its size, so
    // a press anywhere on the picture zooms out again.
    EXPECT_EQ(button->GetPosition(), (FloatVector{0, 0}));
    EXPECT_EQ(button->GetSize(), in->GetSize());
    EXPECT_EQ(in->GetFlags() & off, 0u);
    EXPECT_EQ(Count("event pressed from button"), 0u);

    zoom->OnEvent("pressed", button.get());
    EXPECT_FALSE(zoom->IsZoomed());
    EXPECT_EQ(zoom->GetLayer(), 5);
    EXPECT_EQ(button->GetPosition(), at);
    EXPECT_EQ(button->GetSize(), size);
    EXPECT_EQ(in->GetFlags() & off, off);
    // After zooming out the two clips have changed roles: "zoomin" is hidden and disabled again,
    // while "zoomout" is now on.
    EXPECT_EQ(out->GetFlags() & off, 0u);

    // Without its clips the widget is inert.
    const auto broken = Load<game::CZoomInClipWidget>(
        R"(<zoom_in_clip_widget><box_widget id="button"/><clip_widget id="zoomin"/></zoom_in_clip_widget>)", false);
    // Only "zoomout" is missing here, and that is enough: loading fails and the press of an
    // existing button changes nothing.
    broken->OnEvent("pressed", broken->FindChild("button", true).get());
    EXPECT_FALSE(broken->IsZoomed());
}
