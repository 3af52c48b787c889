// The timed clip widget: its durations from the clip and the template, the clip shown at the fraction of the span
// played, the ends of spans (not cycled: counting goes on from -1; cycled: told as stopped and started over),
// changes of the visual duration that keep the fraction, pause, stop, and a widget without a clip.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "anim/clip_test_fixture.h"
#include "game/widgets/timed_clip_widget.h"
#include "gui/widget_input_fixture.h"

using game::CTimedClipWidget;

namespace
{
using Timed = boost::intrusive_ptr<CTimedClipWidget>;
using Calls = std::vector<std::pair<CTimedClipWidget*, bool>>;

// Each finish callback of a widget loaded here lands in m_Calls as a pair of sender and flag, so a
// test can compare the whole history at once, order and repeats included.
class TimedClipTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // A dot that moves 100 units in its second.
        ASSERT_TRUE(lk::test::AddClipAsset("mover", R"(<?xml version="1.0"?><Clip w="30" h="40">
            <image id="dot" vis="true"><kp t="0" p="0 0" itpl="true" c="-1"/>
            <kp t="1000" p="100 0" c="-1"/></image></Clip>)"));
    }
    void TearDown() override
    {
        // Goes before the base teardown and drops the clip assets, so the next SetUp can add
        // "mover" anew.
        lk::res::CClipsFactory::DestroyInstance();
        WidgetInputTest::TearDown();
    }

    // The widget comes back loaded but not started. It joins the window so that frames reach it,
    // and its finish callback writes to the fixture's m_Calls.
    Timed Load(const std::string& keys)
    {
        lk::test::TemplateDocs docs("<timed_clip_widget id=\"t\" " + keys + "/>", "<T/>");
        Timed widget(new CTimedClipWidget());
        static_cast<void>(widget->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(widget);
        widget->SetFinishCallback(
            [this](CTimedClipWidget* sender, bool stopped) { m_Calls.emplace_back(sender, stopped); });
        return widget;
    }
    // Frames of 100 ms.
    void Run(int32_t ms)
    {
        // Whole frames only: Run(250) would play three frames, 300 ms in all.
        for (int32_t done = 0; done < ms; done += 100)
            Frame(100);
    }
    // The dot covers 100 units in 1000 ms at an even pace, so its x is the clip time divided by
    // ten.
    static float DotX(const CTimedClipWidget& widget) { return widget.GetClip().FindObject("dot")->GetPosition().x; }

    Calls m_Calls;
};
} // namespace

TEST_F(TimedClipTest, DurationsComeFromTheClipAndTheTemplate)
{
    struct Case
    {
        const char* keys;
        uint32_t clip;
        uint32_t visual;
        bool cycled;
    };
    // Without visual_duration the visual span equals the clip's own 1000. An empty clip_duration
    // reads as 0, not as the clip's length. "true" turns cycling on while "yes" leaves it off.
    // "soon" is not a number and leaves the span without an end.
    const Case cases[] = {
        {R"(clip="mover")", 1000, 1000, false},
        {R"(clip="mover" clip_duration="" visual_duration="30000" cycled="true")", 0, 30000, true},
        {R"(clip="mover" cycled="yes")", 1000, 1000, false},
        // No clip: both spans never end.
        {"", CTimedClipWidget::kNoDuration, CTimedClipWidget::kNoDuration, false},
        {R"(visual_duration="soon")", CTimedClipWidget::kNoDuration, CTimedClipWidget::kNoDuration, false},
    };
    for (const Case& c : cases)
    {
        const Timed widget = Load(c.keys);
        EXPECT_EQ(widget->GetClipDuration(), c.clip) << c.keys;
        EXPECT_EQ(widget->GetVisualDuration(), c.visual) << c.keys;
        EXPECT_EQ(widget->IsCycled(), c.cycled) << c.keys;
        // -1 stands for not started: loading alone does not begin the count.
        EXPECT_EQ(widget->GetElapsed(), -1) << c.keys;
    }
}

TEST_F(TimedClipTest, AClipThatIsNotCycledEndsEverySpanUntilItsOwnerActs)
{
    const Timed widget = Load(R"(clip="mover" visual_duration="30000" clip_duration="1000")");
    widget->Restart();
    Run(15000);
    EXPECT_EQ(widget->GetElapsed(), 15000);
    EXPECT_FLOAT_EQ(widget->GetProgress(), 0.5f);
    // Half of the span shows clip time 499 rather than 500, hence 49.9 and not 50.
    EXPECT_NEAR(DotX(*widget), 49.9f, 0.01f) << "clip time 499";
    EXPECT_TRUE(m_Calls.empty());
    Run(15000);
    EXPECT_EQ(m_Calls, (Calls{{widget.get(), false}}));
    EXPECT_EQ(widget->GetElapsed(), -1);
    // Nobody intervenes: the count goes on from -1 and the end comes again a span later.
    Run(29900);
    // 29900 counted from -1 gives 29899, still short of 30000.
    EXPECT_EQ(m_Calls.size(), 1u);
    // Both frames are needed: the first reaches 29999, one short of the end, and the second passes
    // it.
    Run(200);
    EXPECT_EQ(m_Calls, (Calls{{widget.get(), false}, {widget.get(), false}}));
}

TEST_F(TimedClipTest, ACycledClipIsToldStoppedAndStartsOverAtEverySpan)
{
    const Timed widget = Load(R"(clip="mover" visual_duration="30000" cycled="true")");
    widget->Restart();
    Run(30000);
    EXPECT_EQ(m_Calls, (Calls{{widget.get(), true}}));
    // A cycled clip goes on from 0, not from -1, so the next span again takes exactly 30000 ms.
    EXPECT_EQ(widget->GetElapsed(), 0);
    EXPECT_FLOAT_EQ(DotX(*widget), 0.0f);
    Run(30000);
    EXPECT_EQ(m_Calls, (Calls{{widget.get(), true}, {widget.get(), true}}));
}

TEST_F(TimedClipTest, TheVisualDurationChangesKeepTheFractionDone)
{
    const Timed widget = Load(R"(clip="mover" visual_duration="30000")");
    widget->Restart();
    Run(15000);
    // 15000 of 30000 is a half, so the count becomes 30000 of 60000.
    widget->SetVisualDuration(60000);
    EXPECT_EQ(widget->GetElapsed(), 30000);
    // 30000 + 29900 = 59900, one frame before the new end.
    Run(29900);
    EXPECT_TRUE(m_Calls.empty());
    Run(100);
    EXPECT_EQ(m_Calls.size(), 1u);

    // At 0 and at -1 only the duration changes.
    for (const int32_t elapsed : {0, -1})
    {
        const Timed fresh = Load(R"(clip="mover" visual_duration="30000")");
        if (elapsed == 0)
            fresh->Restart();
        fresh->SetVisualDuration(60000);
        EXPECT_EQ(fresh->GetElapsed(), elapsed);
        EXPECT_EQ(fresh->GetVisualDuration(), 60000u);
    }
    // A quarter of 60000. The span that ended above left the count at -1, and setting the progress
    // gives it a place in the span again.
    widget->SetProgress(0.25f);
    EXPECT_EQ(widget->GetElapsed(), 15000);
}

TEST_F(TimedClipTest, PauseHoldsCountAndClipAndStopTellsStopped)
{
    const Timed widget = Load(R"(clip="mover" visual_duration="10000")");
    widget->Restart();
    Run(5000);
    const float x = DotX(*widget);
    widget->Pause();
    Run(3000);
    EXPECT_EQ(widget->GetElapsed(), 5000);
    EXPECT_FLOAT_EQ(DotX(*widget), x);
    widget->Resume();
    // The 3000 ms spent paused are not made up: 5000 + 1000 = 6000, which shows clip time 599.
    Run(1000);
    EXPECT_EQ(widget->GetElapsed(), 6000);
    EXPECT_NEAR(DotX(*widget), 59.9f, 0.01f);

    widget->Stop();
    // Stop calls back at once, without waiting for a frame, and with the same flag as the end of a
    // cycled span.
    EXPECT_EQ(m_Calls, (Calls{{widget.get(), true}}));
    EXPECT_EQ(widget->GetElapsed(), -1);
    widget->FireFinishCallback(false);
    EXPECT_EQ(m_Calls.back(), std::make_pair(widget.get(), false));
}

TEST_F(TimedClipTest, WithoutAClipTheSpanNeverEnds)
{
    const Timed widget = Load("");
    widget->Restart();
    Run(100000);
    EXPECT_TRUE(m_Calls.empty());
    // Fractions of the largest span stay in the int range.
    widget->SetProgress(0.9f);
    // 0.9 of this span is more than an int32_t can hold, so the count is held at the type's
    // maximum.
    EXPECT_EQ(widget->GetElapsed(), 2147483647);
    Run(100);
    // One more frame must not add its 100 ms to the maximum, which would overflow the signed
    // count.
    EXPECT_EQ(widget->GetElapsed(), 2147483647);
}
