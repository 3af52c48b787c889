// The cursor manager: which cursor a move leaves chosen, what the shell is asked to show, and the table's limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/cursor_manager.h"

using lk::gui::CCursorManager;

namespace
{
// Checks the shared cursor manager both by its state and by what it asks of the shell. The hooks
// turn each request into a short string in m_Calls, so a test sets cursor flags, calls Apply and
// compares the list. One manager instance serves the tests, so SetUp resets it before attaching
// the hooks. The hooks capture the fixture, so TearDown has to detach them before the fixture is
// destroyed.
class CursorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Manager().Reset();
        CCursorManager::ShellHooks hooks;
        hooks.showSystemCursor = [this](bool show) { m_Calls.push_back(show ? "show" : "hide"); };
        hooks.isActiveAndShown = [this]() { return m_Active; };
        hooks.setSystemCursor = [this](int32_t id, const lk::String<char16_t, 28>& name) {
            m_Calls.push_back("system " + std::to_string(id) + (name.empty() ? "" : " named"));
        };
        Manager().Attach(std::move(hooks));
    }
    void TearDown() override
    {
        Manager().Attach({});
        Manager().Reset();
    }
    static CCursorManager& Manager() { return CCursorManager::Instance(); }

    std::vector<std::string> m_Calls;
    bool m_Active = true;
};

TEST_F(CursorFixture, AMoveBringsThePointerBackUnlessTheHourglassOrAHeldObjectShows)
{
    struct Case
    {
        int32_t chosen;
        bool objectOnCursor;
        int32_t afterMove;
    };
    const Case cases[] = {
        {CCursorManager::kHand, false, CCursorManager::kPointer},
        {CCursorManager::kText, false, CCursorManager::kPointer},
        {CCursorManager::kHourglass, false, CCursorManager::kHourglass},
        {CCursorManager::kHand, true, CCursorManager::kHand},
    };
    for (const Case& c : cases)
    {
        // Set on every pass, because the manager is not reset between rows and would keep the flag
        // of the row before.
        Manager().SetObjectOnCursor(c.objectOnCursor);
        Manager().SetCursor(c.chosen);
        Manager().SetPosition({12, 34});
        EXPECT_EQ(Manager().GetCursor(), c.afterMove) << c.chosen << " " << c.objectOnCursor;
        EXPECT_EQ(Manager().GetPosition(), (lk::misc::IntVector{12, 34}));
    }
}

TEST_F(CursorFixture, TheSystemShowsTheChosenCursorAndFallsBackToNothingForUnknownIds)
{
    // Built in, in this order: pointer, hand, text, hourglass, with their system cursors.
    const int32_t systemIds[] = {32512, 32649, 32513, 32514};
    for (int32_t i = 0; i < 4; ++i)
    {
        const lk::gui::CursorDescription* description = Manager().FindCursor(100 + i);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->systemCursor, systemIds[i]);
    }
    EXPECT_EQ(Manager().FindCursor(104), nullptr);

    Manager().SetCursor(CCursorManager::kHand);
    Manager().Apply();
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"system 32649"}));

    // An id without a description, or a suspended manager, changes nothing.
    m_Calls.clear();
    // No description has the id 777, so this Apply has nothing to request. The next one has a
    // valid id, kText, so only the suspension can keep the list empty.
    Manager().SetCursor(777);
    Manager().Apply();
    Manager().SetCursor(CCursorManager::kText);
    Manager().SetSuspended(true);
    Manager().Apply();
    EXPECT_TRUE(m_Calls.empty());
    Manager().SetSuspended(false);

    // A held object hides the system cursor; the software cursor hides it too, only while the program is in front.
    Manager().SetObjectOnCursor(true);
    Manager().Apply();
    Manager().SetObjectOnCursor(false);
    Manager().SetSoftwareCursor(true);
    Manager().Apply();
    // Three Apply calls leave two records: with m_Active false the last one adds neither a hide
    // nor a system request.
    m_Active = false;
    Manager().Apply();
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"hide", "hide"}));
}

TEST_F(CursorFixture, TheGameAddsItsCursorsUpToTheTableSize)
{
    CCursorManager::CursorTable table;
    for (size_t i = 0; i < table.size(); ++i)
    {
        table[i].id = 200 + static_cast<int32_t>(i);
        table[i].systemCursorName = lk::String<char16_t, 28>(u"crosshair");
    }
    // The built-in ids 100 to 103 hold four of the 32 places, which leaves 28: 200 to 227 go in,
    // 228 to 231 are dropped.
    Manager().AddCursors(table);
    EXPECT_NE(Manager().FindCursor(100), nullptr) << "the built-in cursors stay first";
    EXPECT_NE(Manager().FindCursor(227), nullptr);
    EXPECT_EQ(Manager().FindCursor(228), nullptr) << "four places were taken: the last four do not fit";

    // The entry for 205 sets a name but no number, yet the request carries 32512 as well, the same
    // number as the built-in pointer's.
    Manager().SetCursor(205);
    Manager().Apply();
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"system 32512 named"}));

    // Replacing the table drops the built-in cursors.
    CCursorManager::CursorTable one;
    one[0].id = 300;
    Manager().ReplaceCursors(one);
    EXPECT_EQ(Manager().FindCursor(100), nullptr);
    EXPECT_NE(Manager().FindCursor(300), nullptr);
}
} // namespace
