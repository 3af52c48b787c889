// The view widget: its content box and camera keys, pinch zoom and drag pan in the hit-tested pass, and clones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "gui/layout_box.h"
#include "gui/widget_types.h"
#include "gui/widgets/view_widget.h"

using lk::gui::CBaseWidget;
using lk::gui::CViewWidget;
using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::misc::CViewController;
using lk::misc::IntVector;

namespace
{
// A child that takes every drag.
class CDragTaker : public CWidget
{
public:
    // Larger than the 2048 x 1536 content it is put into, so a drag over the content lands on it.
    CDragTaker() { SetSize(4000.0f, 4000.0f); }
    bool OnDragGesture(IntVector, float, int32_t, int) override { return true; }
};

class ViewWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::gui::RegisterEngineWidgetTypes();
        // The clock reads m_Now through the pointer. A test moves time by changing m_Now and then
        // calling Tick.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
    }
    void TearDown() override
    {
        // The view goes first, then the clock, which must not outlive the fixture that holds
        // m_Now.
        m_View.reset();
        lk::core::ResetTimeSystem();
    }
    boost::intrusive_ptr<CViewWidget> Load(const std::string& attributes)
    {
        // Held by the fixture so that the parsed document outlives this call.
        m_Element = std::make_unique<lk::core::CSettings>();
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<view_widget width=\"400\" "
                                "height=\"300\" " +
                                attributes + "/>";
        EXPECT_TRUE(m_Element->LoadXmlString(xml.c_str()));
        boost::intrusive_ptr<CViewWidget> view(new CViewWidget());
        EXPECT_TRUE(view->LoadFromTemplate(m_Element->GetFirstGroup(), nullptr));
        return view;
    }
    void Pinch(float scale, int32_t phase)
    {
        // The pinch stays at the middle of the 400 x 300 view. Phase 1 begins a gesture and 2
        // continues it; scale counts from the beginning of the gesture, not from the last step.
        m_View->OnGestureBit2000({200, 150}, scale, 0, phase, CBaseWidget::kHitTestPass);
    }
    void Drag(IntVector point, int32_t phase) { m_View->OnDragGesture(point, 0.0f, phase, CBaseWidget::kHitTestPass); }

    double m_Now = 1000.0;
    std::unique_ptr<lk::core::CSettings> m_Element;
    boost::intrusive_ptr<CViewWidget> m_View;
};

TEST_F(ViewWidgetTest, TemplateKeysAndTheContentBox)
{
    // Several values are broken on purpose: min_scale lacks its second number, work_area its
    // fourth, scale_type is unknown and max_scale is no number.
    m_View = Load("x=\"30\" y=\"40\" anchor=\"right\" content_size=\"2048 1536\" min_scale=\"0.5\" "
                  "scale_type=\"zoom\" work_area=\"1 2 3\" max_scale=\"oops\"");
    const WidgetPtr& content = m_View->GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_STREQ(content->GetId().c_str(), CViewWidget::kContentId);
    EXPECT_EQ(content->GetSize().x, 2048.0f);
    EXPECT_EQ(content->GetSize().y, 1536.0f);
    // x, y and the anchor apply to the view itself; its content box starts at its origin.
    EXPECT_EQ(content->GetPosition(false).x, 0.0f);
    EXPECT_EQ(content->GetPosition(false).y, 0.0f);
    EXPECT_EQ(m_View->GetPosition(false).x, 30.0f);
    const CViewController& camera = m_View->GetCamera();
    EXPECT_EQ(camera.m_MinScaleX, 0.5f);
    EXPECT_EQ(camera.m_MinScaleY, 0.0f) << "a missing second number reads as 0";
    EXPECT_EQ(camera.m_ScaleType, CViewController::SCALE_USER) << "an unknown scale type changes nothing";
    // The fourth number of work_area is absent and reads as 0, like the second of min_scale.
    EXPECT_EQ(camera.m_WorkAreaHeight, 0.0f);
    EXPECT_EQ(camera.m_MaxScaleX, 1.0f) << "a value that is no number stays";
    EXPECT_EQ(camera.m_ViewportWidth, 400.0f);
}

TEST_F(ViewWidgetTest, PinchZoomsByTheRatioAndDragPansByThePointer)
{
    // The limit has to be raised, as the default of 1 would hold the scale still.
    m_View = Load("content_size=\"2048 1536\" max_scale=\"3 3\"");
    CViewController& camera = m_View->GetCamera();
    Pinch(1.0f, 1);
    Pinch(1.1f, 2);
    EXPECT_FLOAT_EQ(camera.m_Scale.m_X, 1.1f);
    // The step multiplies the scale by 1.2 / 1.1, giving 1.2. Multiplying by the gesture's full
    // value each time would give 1.32.
    Pinch(1.2f, 2);
    EXPECT_FLOAT_EQ(camera.m_Scale.m_X, 1.2f);
    Pinch(2.4f, 2);
    EXPECT_FLOAT_EQ(camera.m_Scale.m_X, 2.4f);

    // A new view, so the scale starts from 1 again.
    m_View = Load("content_size=\"2048 1536\" max_scale=\"3 3\"");
    CViewController& second = m_View->GetCamera();
    Pinch(1.0f, 1);
    Pinch(2.0f, 2);
    // Zooming may move the pan as well, so the drag is measured from here.
    const float x = second.m_Pan.m_X;
    Drag({100, 100}, 1);
    Drag({110, 100}, 2);
    // The pan is in content units: 10 pixels / 2 = 5, and it falls as the pointer goes right, so
    // the content follows the pointer.
    EXPECT_FLOAT_EQ(second.m_Pan.m_X, x - 5.0f) << "10 pixels right at scale 2";
    m_Now += 16;
    // The gestures change the camera; the content's transform is read after a tick and an update.
    lk::core::GetTimeSystem()->Tick();
    m_View->UpdateTree();
    EXPECT_FLOAT_EQ(m_View->GetContent()->GetTransform().m11, 2.0f);

    // Broadcasts do nothing; a child that takes the drag keeps the view still.
    EXPECT_FALSE(m_View->OnDragGesture({300, 100}, 0.0f, 2, CBaseWidget::kBroadcastPass));
    m_View->GetContent()->AddChild(new CDragTaker());
    // From 110 to 150 the view would pan by another 40 / 2 = 20 if the child had not taken the
    // drag.
    Drag({150, 100}, 2);
    EXPECT_FLOAT_EQ(second.m_Pan.m_X, x - 5.0f);

    // With the default scale limits of 1 the pinch changes nothing.
    m_View = Load("content_size=\"2048 1536\"");
    Pinch(1.0f, 1);
    Pinch(1.5f, 2);
    EXPECT_FLOAT_EQ(m_View->GetCamera().m_Scale.m_X, 1.0f);
}

TEST_F(ViewWidgetTest, CloneFindsItsContent)
{
    m_View = Load("content_size=\"800 600\"");
    // Added after loading, so a copy made from the template alone would lack it.
    m_View->GetContent()->AddChild(new CWidget(lk::String<char, 88>("pin")));
    const WidgetPtr copy = lk::gui::CloneWidgetTree(*m_View);
    auto* view = dynamic_cast<CViewWidget*>(copy.get());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetContent(), nullptr);
    // The copy must hold its own box; sharing it would let one view's camera move the other's
    // content.
    EXPECT_NE(view->GetContent(), m_View->GetContent());
    EXPECT_NE(view->GetContent()->FindChild(lk::String<char, 88>("pin"), false), nullptr);
    // The camera's settings are carried over along with the widgets.
    EXPECT_EQ(view->GetCamera().m_ContentWidth, 800.0f);
}
} // namespace
