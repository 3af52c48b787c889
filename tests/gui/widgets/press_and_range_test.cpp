// The press logic and the value model that the stock widgets share.
#include <gtest/gtest.h>

#include "gui/widgets/press_tracker.h"
#include "gui/widgets/value_range.h"

namespace
{
using lk::gui::CPressTracker;
using lk::misc::FloatVector;

TEST(PressTracker, StatesEnterAndLeave)
{
    struct Row
    {
        int32_t state;
        bool enters;
        bool leaves;
        bool leavesPressedToo;
    };
    const Row rows[] = {
        {CPressTracker::kNormal, true, false, false},
        {CPressTracker::kOver, false, true, true},
        {CPressTracker::kPressed, false, false, true},
        {CPressTracker::kDisabledState, false, false, false},
        {4, false, false, false}, // a widget with no look yet
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.state);
        const CPressTracker press(row.state);
        EXPECT_EQ(press.Enters(), row.enters);
        EXPECT_EQ(press.Leaves(false), row.leaves);
        EXPECT_EQ(press.Leaves(true), row.leavesPressedToo);
    }
}

TEST(PressTracker, APressCompletesOnlyInsideAndStill)
{
    CPressTracker press;
    EXPECT_FALSE(press.Completes(true, {10.0f, 20.0f})); // never pressed
    press.Press({10.0f, 20.0f});
    EXPECT_EQ(press.GetState(), CPressTracker::kPressed);
    EXPECT_TRUE(press.Completes(true, {10.0f, 20.0f}));
    EXPECT_FALSE(press.Completes(false, {10.0f, 20.0f}));
    EXPECT_FALSE(press.Completes(true, {10.0f, 20.5f})); // the widget moved under the pointer
    press.Remember({10.0f, 20.5f});
    EXPECT_TRUE(press.Completes(true, {10.0f, 20.5f}));
    press.SetState(CPressTracker::kOver);
    EXPECT_FALSE(press.Completes(true, {10.0f, 20.5f}));
}

TEST(ValueRange, ValueStaysWithinRangeLessPage)
{
    lk::gui::CValueRange range(0.0f, 100.0f, 10.0f);
    struct Row
    {
        float set;
        float expected;
    };
    for (const Row& row : {Row{50.0f, 50.0f}, Row{95.0f, 90.0f}, Row{-3.0f, 0.0f}})
    {
        range.SetValue(row.set);
        EXPECT_FLOAT_EQ(range.GetValue(), row.expected) << row.set;
    }
    range.SetValue(45.0f);
    range.SetMaximum(200.0f); // keeps its relative place
    EXPECT_FLOAT_EQ(range.GetValue(), 90.0f);
    EXPECT_FLOAT_EQ(range.GetFraction(), 0.45f);
    range.SetPage(500.0f); // cut to the range; a page covering it pins the value to the minimum
    EXPECT_FLOAT_EQ(range.GetPage(), 200.0f);
    range.SetValue(30.0f);
    EXPECT_FLOAT_EQ(range.GetValue(), 0.0f);

    lk::gui::CValueRange slider(-1.0f, 1.0f, 0.0f);
    slider.SetValue(1.0f);
    EXPECT_FLOAT_EQ(slider.GetFraction(), 1.0f);
    slider.SetMaximum(-5.0f); // an empty range
    EXPECT_FLOAT_EQ(slider.GetValue(), -1.0f);
    EXPECT_FLOAT_EQ(slider.GetFraction(), 0.0f);
}
} // namespace
