// The drag box: its template, items, scrolling, and the drag, release and settle of its content on a hand clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "graphics/renderer.h"
#include "gui/widget_types.h"
#include "gui/widgets/drag_box_widget.h"

using lk::gui::CBaseWidget;
using lk::gui::CDragBoxWidget;
using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::misc::IntVector;

namespace
{
// An item that counts the mouse ups it gets.
class CItem : public CWidget
{
public:
    // The y given here counts only for a widget put in through AddToInnerBox. AddItem places the
    // item itself, after the content so far.
    CItem(float y, float h)
    {
        SetPositionXY(0.0f, y);
        SetSize(100.0f, h);
    }
    // Counts before the base class decides, so an up that the base does not handle is counted too.
    bool OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        ++ups;
        return CWidget::OnMouseUp(point, button, modifiers, pass);
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        ++draws;
        CWidget::Draw(renderer);
    }
    int ups = 0;
    int draws = 0;
};

// The clock holds the address of m_Now and the log writes into m_Dir, so both have to outlive what
// a test does with the box. Frames is the one place that moves the time on.
class DragBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::gui::RegisterEngineWidgetTypes();
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::core::GetTimeSystem()->Tick();
        // The log goes to a fresh file in the test's own folder, so that Log() finds the lines of
        // this test.
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true));
    }
    void TearDown() override
    {
        // The box goes first, while the hand clock is still in place. The clock goes next, because
        // it points at m_Now, which ends with the fixture.
        m_Box.reset();
        lk::core::ResetTimeSystem();
    }

    // The box from an element (and a templates group), then laid out 100 x `height`.
    boost::intrusive_ptr<CDragBoxWidget> Load(const std::string& element, const std::string& templates = "<t/>")
    {
        // Both documents are members and stay until the next Load, so the groups handed to the box
        // outlast this call. With the default templates the root is empty and the box has just its
        // element's keys to go by.
        m_Templates = std::make_unique<lk::core::CSettings>();
        const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        EXPECT_TRUE(m_Templates->LoadXmlString((prolog + templates).c_str()));
        m_Element = std::make_unique<lk::core::CSettings>();
        EXPECT_TRUE(m_Element->LoadXmlString((prolog + element).c_str()));
        boost::intrusive_ptr<CDragBoxWidget> box(new CDragBoxWidget());
        const lk::gui::TemplateLoadContext context{&m_Templates->GetFirstGroup()};
        // The result is dropped. The tests judge a load by the values the box holds afterwards.
        static_cast<void>(box->LoadFromTemplate(m_Element->GetFirstGroup(), &context));
        return box;
    }
    // A vertical box 100 x 300 of ten items 100 high, the content 1000 long.
    void MakeStrip(const std::string& keys)
    {
        // The keys are pasted in as further attributes of the element. With no gap, item i stands
        // at i * 100 and the view shows three of the ten, so the content offset runs from 0 down
        // to 300 - 1000 = -700.
        m_Box = Load("<drag_box_widget orient=\"vertical\" width=\"100\" height=\"300\" " + keys + "/>");
        for (int i = 0; i < 10; ++i)
            m_Box->AddItem(new CItem(0.0f, 100.0f), 0.0f);
    }
    // Phase 1 is the press, 2 a move and 3 the release. The x stays at 50, the middle of the box,
    // because only y matters to a vertical one.
    void Drag(int32_t y, int32_t phase) { m_Box->OnDragGesture({50, y}, 0.0f, phase, CBaseWidget::kHitTestPass); }
    // The time moves and is ticked before the tree is updated, so the box sees the new frame's
    // time. At the default step 300 frames are 4.8 seconds.
    void Frames(int count, int32_t ms = 16)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += ms;
            lk::core::GetTimeSystem()->Tick();
            m_Box->UpdateTree();
        }
    }
    // Press at 250, drag to 110 and hold until the content has followed, then let go.
    void DragUpAndRelease()
    {
        // The pointer travels 250 - 110 = 140 upward, which brings the content to about -140. The
        // content closes in on the pointer over many frames, so a release straight after the last
        // move would find it short of that. The release repeats y 110 and so leaves the last
        // direction upward, which the byway mode depends on.
        Drag(250, 1);
        Drag(200, 2);
        Drag(110, 2);
        Frames(300);
        Drag(110, 3);
    }
    std::string Log() const
    {
        // Lines still held in the log's buffer would be missing from the file without the flush.
        lk::diag::GetLog()->Flush();
        return lk::test::ReadWholeFile(m_Dir / "log.lklog");
    }

    double m_Now = 1000.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<lk::core::CSettings> m_Templates;
    std::unique_ptr<lk::core::CSettings> m_Element;
    boost::intrusive_ptr<CDragBoxWidget> m_Box;
};

TEST_F(DragBoxTest, TemplateBuildsThePlainInnerBoxAndReadsItsKeys)
{
    auto box = Load("<drag_box_widget id=\"strip\" orient=\"vertical\" width=\"100\" height=\"301\" x=\"7\" "
                    "threshold=\"oops\" stick_mode=\"sideways\" debug_draw=\"True\" drag_box_template=\"t1\">"
                    "<test_item_a/><test_item_b/></drag_box_widget>",
                    "<templates><drag_box_template id=\"t1\" stick_mode=\"byway\" kp=\"0.5\" threshold=\"4\"/>"
                    "</templates>");
    // The box's one child is the inner box, which holds the items. The element's x of 7 moves the
    // outer box and leaves the inner one at 0.
    ASSERT_EQ(box->GetChildren().size(), 1u);
    const CBaseWidget* inner = box->GetInnerBox();
    EXPECT_STREQ(inner->GetId().c_str(), "box");
    EXPECT_EQ(inner->GetPosition(false).x, 0.0f);
    EXPECT_EQ(box->GetPosition(false).x, 7.0f);
    EXPECT_EQ(box->GetItems().size(), 0u) << "unregistered item types make no widgets";
    // The height is odd on purpose: 301 / 2 is 150.5, cut to 150.
    EXPECT_EQ(box->GetAnchorLimit(), 150u) << "half the view length";
    // The two kinds of unreadable value differ. An unknown mode replaces the template's byway by
    // none, while an unreadable threshold keeps the template's 4.
    EXPECT_EQ(box->GetStickMode(), CDragBoxWidget::kStickNone) << "an unknown mode is none";
    EXPECT_EQ(box->GetThreshold(), 4u) << "a value that is no number leaves the template's";
    EXPECT_NE(Log().find("\"threshold\" is not a number: 'oops'"), std::string::npos);
    EXPECT_FLOAT_EQ(box->GetPidParams().kp, 0.5f);
    EXPECT_FALSE(box->GetDebugDraw()) << "only \"true\" is true";
    EXPECT_NE(box->GetFlags() & CBaseWidget::kClip, 0u);

    // The template's mode stays when the element does not name one; items come from the element.
    lk::gui::GetWidgetCreators()["test_item"] = [] { return WidgetPtr(new CWidget()); };
    box = Load("<drag_box_widget orient=\"horizontal\" width=\"200\" height=\"50\" drag_box_template=\"t1\">"
               "<test_item width=\"10\" height=\"10\"/><test_item/></drag_box_widget>",
               "<templates><drag_box_template id=\"t1\" stick_mode=\"upleft\"/></templates>");
    // The table of creators is shared by the whole process, so the entry is taken out again as
    // soon as the load is done.
    lk::gui::GetWidgetCreators().erase("test_item");
    EXPECT_EQ(box->GetStickMode(), CDragBoxWidget::kStickUpLeft);
    EXPECT_TRUE(box->IsHorizontal());
    EXPECT_EQ(box->GetItems().size(), 2u);
    // A horizontal box takes half its width, 200 / 2, not half its height, which would be 25.
    EXPECT_EQ(box->GetAnchorLimit(), 100u);
}

TEST_F(DragBoxTest, ItemsLineUpAndCloseTheirGaps)
{
    m_Box = Load("<drag_box_widget orient=\"vertical\" width=\"100\" height=\"300\"/>");
    WidgetPtr items[3];
    for (WidgetPtr& item : items)
    {
        item = new CItem(0.0f, 50.0f);
        m_Box->AddItem(item, 10.0f);
    }
    EXPECT_EQ(items[1]->GetPosition(false).y, 60.0f);
    EXPECT_EQ(items[2]->GetPosition(false).y, 120.0f);
    // Three items of 50 and the two gaps between them: 3 * 50 + 2 * 10 = 170. The gap is not
    // counted before the first item.
    EXPECT_EQ(m_Box->GetContentLength(), 170.0f);
    EXPECT_EQ(m_Box->GetItemAt(0), items[0]);
    EXPECT_EQ(m_Box->GetItemAt(2), items[2]);
    EXPECT_EQ(m_Box->GetItemAt(3), nullptr);
    EXPECT_EQ(m_Box->GetItemIndex(*items[2]), 2);

    m_Box->RemoveItem(items[2]);
    EXPECT_EQ(m_Box->GetContentLength(), 170.0f) << "the last item leaves the length";
    m_Box->RemoveItem(items[1]);
    // The item takes its 50 and one gap of 10 out of the length: 170 - 60 = 110.
    EXPECT_EQ(m_Box->GetContentLength(), 110.0f);
    EXPECT_EQ(items[2]->GetPosition(false).y, 60.0f);

    // Two items at one coordinate take one index.
    m_Box = Load("<drag_box_widget orient=\"vertical\" width=\"100\" height=\"300\"/>");
    m_Box->AddItem(new CItem(0.0f, 50.0f), 0.0f);
    WidgetPtr twin(new CItem(0.0f, 20.0f));
    // The twin keeps its own y of 0 and does not lengthen the content, so the next AddItem still
    // places its item at 50, not at 70.
    m_Box->AddToInnerBox(twin);
    m_Box->AddItem(new CItem(0.0f, 50.0f), 0.0f);
    EXPECT_EQ(m_Box->GetItemAt(1)->GetPosition(false).y, 50.0f);
    EXPECT_EQ(m_Box->GetItemAt(2), nullptr);
}

TEST_F(DragBoxTest, ScrollingKeepsTheContentInsideTheView)
{
    MakeStrip("");
    // The offset is the content's position in the view, so scrolling forward makes it negative and
    // a positive one would leave a hole before the first item. With true the new offset can be
    // read at once, without a frame in between.
    m_Box->ScrollTo(25.0f, true);
    EXPECT_EQ(m_Box->GetContentOffset(), 0.0f);
    m_Box->ScrollToPrevious(true);
    EXPECT_EQ(m_Box->GetContentOffset(), 0.0f) << "the first item is at the edge already";
    m_Box->ScrollTo(-1000.0f, true);
    EXPECT_EQ(m_Box->GetContentOffset(), -700.0f) << "the content end meets the view end";
    EXPECT_FALSE(m_Box->CanScroll(true));
    EXPECT_TRUE(m_Box->CanScroll(false));
    m_Box->ScrollToIndex(3, true);
    EXPECT_EQ(m_Box->GetContentOffset(), -300.0f);
    m_Box->ScrollToNext(true);
    EXPECT_EQ(m_Box->GetContentOffset(), -400.0f);

    // Removing the first item glides back to the start and tells the callback once.
    int settled = 0;
    m_Box->SetSettleCallback([&settled] { ++settled; });
    // Nine items are left and the view stood at -400, so the way back to 0 takes frames and passes
    // through the settling state.
    m_Box->RemoveItemAt(0);
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kSettling);
    Frames(400);
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kIdle);
    EXPECT_EQ(m_Box->GetContentOffset(), 0.0f);
    EXPECT_EQ(settled, 1);
}

TEST_F(DragBoxTest, AShortPressIsAClickForTheItem)
{
    MakeStrip("");
    auto* first = static_cast<CItem*>(m_Box->GetItemAt(0).get());
    // The pointer moves 5, which is within the threshold the box has by default, so the press
    // stays pending however many frames pass. The release of the gesture comes before the mouse
    // up, and the up at y 55 reaches the first item, which covers 0 to 100.
    Drag(50, 1);
    Drag(55, 2);
    Frames(10);
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kPending);
    Drag(55, 3);
    static_cast<void>(m_Box->OnMouseUp({50, 55}, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kIdle);
    EXPECT_EQ(m_Box->GetContentOffset(), 0.0f);
    EXPECT_EQ(first->ups, 1);
}

TEST_F(DragBoxTest, ReleaseSnapsByStickMode)
{
    struct Row
    {
        const char* keys;
        float rest; // where the content comes to rest; NAN: where the pointer left it
    };
    // At -140 the view's edge cuts item 1, which covers 100 to 200. Upleft brings item 2 to the
    // edge, a way of 60, and downright brings back item 1, a way of 40. Both are within the
    // default limit of half the view, 150, but 60 is more than the 30 of the last row.
    const Row rows[] = {
        {"stick_mode=\"upleft\"", -200.0f},    // the first item starting inside the view to the edge
        {"stick_mode=\"downright\"", -100.0f}, // the item cut by the edge to the edge
        {"stick_mode=\"byway\"", -200.0f},     // the last move went up: as upleft
        {"stick_mode=\"none\"", NAN},
        {"stick_mode=\"upleft\" anchor_limit=\"30\"", NAN}, // the snap is farther than allowed
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keys);
        MakeStrip(row.keys);
        DragUpAndRelease();
        const float released = m_Box->GetContentOffset();
        EXPECT_NEAR(released, -140.0f, 2.0f) << "the content followed the pointer";
        Frames(400);
        EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kIdle);
        // NAN equals nothing, itself included, so the marker has to be asked for with isnan.
        if (std::isnan(row.rest))
            EXPECT_NEAR(m_Box->GetContentOffset(), -140.0f, 0.5f);
        else
            EXPECT_NEAR(m_Box->GetContentOffset(), row.rest, 0.01f);
    }

    // Content shorter than the view always goes back to its start.
    m_Box = Load("<drag_box_widget orient=\"vertical\" width=\"100\" height=\"300\" stick_mode=\"none\"/>");
    m_Box->AddItem(new CItem(0.0f, 100.0f), 0.0f);
    DragUpAndRelease();
    Frames(400);
    EXPECT_NEAR(m_Box->GetContentOffset(), 0.0f, 0.01f);
}

TEST_F(DragBoxTest, AStalledFrameCountsAsOneHundredMilliseconds)
{
    // Each call builds a new box, so no speed or error from the call before gets into the single
    // frame that is measured.
    const auto stepOf = [this](int32_t ms) {
        MakeStrip("");
        Drag(250, 1);
        Drag(110, 2);
        Frames(1, ms);
        return m_Box->GetContentOffset();
    };
    const float hundred = stepOf(100);
    // Without this check two boxes that had not moved at all would pass the comparison below.
    EXPECT_LT(hundred, 0.0f);
    EXPECT_EQ(stepOf(250), hundred);
}

TEST_F(DragBoxTest, LeavingTheBoxOrPressingASettlingBox)
{
    MakeStrip("stick_mode=\"upleft\"");
    Drag(250, 1);
    Drag(110, 2);
    Frames(300);
    // A broadcast outside the box is a release, button held or not.
    m_Box->OnDragGesture({50, 400}, 0.0f, 2, CBaseWidget::kBroadcastPass);
    // y 400 lies below the box, which is 300 high. The phase is still that of a move, yet the box
    // lets go and starts for its snap.
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kSettling);
    Frames(3);
    // A press catches the settling content: it stands still until let go.
    Drag(150, 1);
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kCaught);
    const float caught = m_Box->GetContentOffset();
    // The three frames before the press are too few to reach -200, so the content is caught on its
    // way. It has to stay exactly there, as the comparison has no tolerance.
    Frames(20);
    EXPECT_EQ(m_Box->GetContentOffset(), caught);
    // A mouse up alone, without a release gesture, frees the caught content, and upleft again
    // finds item 2, at 200.
    static_cast<void>(m_Box->OnMouseUp({50, 150}, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(m_Box->GetState(), CDragBoxWidget::kSettling);
    Frames(400);
    EXPECT_NEAR(m_Box->GetContentOffset(), -200.0f, 0.01f);
}

TEST_F(DragBoxTest, OnlyItemsInViewAreDrawn)
{
    MakeStrip("");
    m_Box->ScrollTo(-250.0f, true);
    lk::graphics::CRenderer renderer;
    m_Box->RenderTree(renderer);
    std::vector<int> drawn;
    // Every item has a coordinate of its own, so the index is the order in which they were added.
    // Items 2 and 5 are half in view and are drawn too.
    for (uint32_t i = 0; i < 10; ++i)
        drawn.push_back(static_cast<CItem*>(m_Box->GetItemAt(i).get())->draws);
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 1, 1, 1, 1, 0, 0, 0, 0})) << "items 2 to 5 cover 250 to 550";
}

TEST_F(DragBoxTest, CloneKeepsSettingsNotTheDrag)
{
    MakeStrip("stick_mode=\"downright\" threshold=\"3\" scale=\"2\"");
    // The press puts the original into a drag, so an idle copy shows that the gesture was left
    // behind.
    Drag(250, 1);
    const WidgetPtr copy = m_Box->Clone();
    auto* box = static_cast<CDragBoxWidget*>(copy.get());
    EXPECT_EQ(box->GetState(), CDragBoxWidget::kIdle);
    EXPECT_EQ(box->GetStickMode(), CDragBoxWidget::kStickDownRight);
    EXPECT_EQ(box->GetThreshold(), 3u);
    EXPECT_EQ(box->GetScale(), 2.0f);
}
} // namespace
