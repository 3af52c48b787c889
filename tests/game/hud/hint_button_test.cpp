// The hint button on a clock moved by hand: a costly hint's cycle at difficulty 2 with "ready" once, the recharge
// held by the in-game menu and rescaled by a new difficulty, the saved record and its restore (a state outside the
// five and a fraction outside 0 to 1 start afresh), a new skin in the middle of a recharge, ends that move
// nothing, and "set_hint_state".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/hud/hint_fixture.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/hud_events.h"
#include "game/hud/hud_state.h"
#include "game/widgets/widget_events.h"

namespace
{
using game::CHintButton;
using Id = lk::String<char, 88>;

class HintButtonTest : public lk::test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        lk::test::RegisterHintWidgetTypes();
        m_Listener.On(game::HintReadyEvent(), [this] { ++m_Ready; });
    }
    void TearDown() override
    {
        m_Buttons.clear();
        InventoryTest::TearDown();
    }
    boost::intrusive_ptr<CHintButton> Make()
    {
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(lk::test::HintButtonXml(), "<T/>"));
        boost::intrusive_ptr<CHintButton> button(new CHintButton());
        EXPECT_TRUE(button->LoadFromTemplate(m_Docs.back()->Element(), &m_Docs.back()->context));
        m_Root->AddChild(button);
        button->SetRechargeTime(2);
        m_Buttons.push_back(button);
        return button;
    }
    static void Applied(bool costly)
    {
        game::CHintTargetFinder finder(nullptr, nullptr, Id(), {}, false);
        finder.m_CostsRecharge = costly;
        game::kHintAppliedPath.Get().Fire(finder);
    }
    // The name of the state child the button shows.
    static std::string Shown(const CHintButton& button)
    {
        const auto skin = button.FindChildAs<game::CSkinWidget>(Id("hint_skin"), true);
        const auto* states = dynamic_cast<const game::CSwitchWidget*>(skin->GetShownChild());
        return states && states->GetShownChild() ? states->GetShownChild()->GetId().c_str() : "";
    }
    static bool AreaEnabled(const CHintButton& button)
    {
        return !button.FindChild(Id("hint_area"), true)->IsDisabled();
    }
    // Frames of 100 ms until the button is in the state; the time they took.
    int32_t RunUntil(const CHintButton& button, int32_t state, int32_t limit = 200000)
    {
        int32_t ms = 0;
        while (button.GetState() != state && ms < limit)
        {
            Frame(100);
            ms += 100;
        }
        return ms;
    }

    game::Listener m_Listener;
    int m_Ready = 0;
    std::vector<boost::intrusive_ptr<CHintButton>> m_Buttons;
};
} // namespace

TEST_F(HintButtonTest, ACostlyHintRechargesByDifficultyAndTellsReadyOnce)
{
    const auto button = Make();
    EXPECT_EQ(button->GetSkin(), Id("default_skin"));
    EXPECT_EQ(Shown(*button), "hint_normal");
    EXPECT_TRUE(AreaEnabled(*button));
    Applied(true);
    EXPECT_EQ(Shown(*button), "hint_paid_apply");
    EXPECT_FALSE(AreaEnabled(*button));
    EXPECT_NEAR(RunUntil(*button, CHintButton::kRefreshing), 2000, 100);
    EXPECT_EQ(Shown(*button), "hint_normal_refreshing");
    EXPECT_FALSE(AreaEnabled(*button));
    EXPECT_NEAR(RunUntil(*button, CHintButton::kFinish), 60000, 200);
    EXPECT_EQ(m_Ready, 1) << "as the finish starts";
    EXPECT_TRUE(AreaEnabled(*button));
    EXPECT_EQ(Shown(*button), "hint_normal_finish");
    EXPECT_NEAR(RunUntil(*button, CHintButton::kNormal), 1000, 200);
    EXPECT_EQ(m_Ready, 1);
    EXPECT_FLOAT_EQ(button->GetRefreshProgress(), 1.0f);

    // A free hint goes back to normal after its clip, without a recharge.
    Applied(false);
    EXPECT_EQ(button->GetState(), CHintButton::kFreeApply);
    EXPECT_NEAR(RunUntil(*button, CHintButton::kNormal), 2000, 200);
    EXPECT_EQ(m_Ready, 1);
}

TEST_F(HintButtonTest, TheMenuHoldsTheRechargeAndANewDifficultyRescalesWhatIsLeft)
{
    const struct
    {
        const char* what;
        bool menu;
        int32_t newDifficulty;
        int32_t expected;
    } cases[] = {
        {"menu open 10 s", true, 0, 70000},
        {"difficulty 3 at 25 %", false, 3, 15000 + 67500},
        {"difficulty 1 at 25 %", false, 1, 15000 + 22500},
    };
    for (const auto& c : cases)
    {
        const auto button = Make();
        Applied(true);
        RunUntil(*button, CHintButton::kRefreshing);
        for (int i = 0; i < 150; ++i)
            Frame(100);
        int32_t ms = 15000;
        if (c.menu)
        {
            boost::intrusive_ptr<lk::gui::CBaseWidget> menu(new lk::gui::CWidget(Id("ingame_menu")));
            game::WidgetEvents::Showing().Get(game::EventName("ingame_menu")).Fire(menu);
            for (int i = 0; i < 100; ++i)
                Frame(100);
            ms += 10000;
            game::WidgetEvents::Closed().Get(game::EventName("ingame_menu")).Fire(menu);
        }
        else
        {
            EXPECT_NEAR(button->GetRefreshProgress(), 0.25f, 0.01f) << c.what;
            button->SetRechargeTime(c.newDifficulty);
        }
        ms += RunUntil(*button, CHintButton::kFinish);
        EXPECT_NEAR(ms, c.expected, 300) << c.what;
    }
}

TEST_F(HintButtonTest, TheSavedRecordRestoresTheRechargeAndNothingElse)
{
    const auto button = Make();
    Applied(true);
    RunUntil(*button, CHintButton::kRefreshing);
    for (int i = 0; i < 240; ++i)
        Frame(100);
    game::CHintButtonState saved;
    button->SaveState(saved);
    EXPECT_EQ(saved.m_State.Get(), 3);
    EXPECT_NEAR(saved.m_Time.Get(), 0.4f, 0.01f);
    EXPECT_EQ(saved.m_Skin.Get(), Id("default_skin"));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int32_t state;
        float time;
        int32_t restored;
        float progress;
    } cases[] = {
        {3, 0.4f, 3, 0.4f},                    // the recharge resumes where it stood
        {2, 0.0f, 3, 0.0f},                    // a costly hint shown: the recharge from its start
        {1, 0.5f, 0, -2},                      // a shown hint is not shown again
        {4, 0.5f, 0, -2},   {7, 0.5f, 0, -2},  // no such state
        {-1, 0.5f, 0, -2},  {3, nan, 3, 0.0f}, // no number
        {3, 1.5f, 3, 0.0f},                    // outside 0 to 1
    };
    for (const auto& c : cases)
    {
        const auto fresh = Make();
        game::CHintButtonState record;
        record.m_State = c.state;
        record.m_Time = c.time;
        record.m_Skin = Id("gold");
        EXPECT_TRUE(fresh->RestoreState(record));
        EXPECT_EQ(fresh->GetState(), c.restored) << c.state;
        EXPECT_EQ(Shown(*fresh), CHintButton::GetStateNames()[static_cast<size_t>(c.restored)].c_str()) << c.state;
        EXPECT_EQ(fresh->GetSkin(), Id("gold"));
        EXPECT_EQ(AreaEnabled(*fresh), c.restored == 0) << c.state;
        if (c.progress > -2)
        {
            EXPECT_NEAR(fresh->GetRefreshProgress(), c.progress, 0.001f) << c.state;
        }
    }
    EXPECT_EQ(m_Ready, 0) << "no ready on a restore";

    // Saved while the costly hint is still shown: the fraction the last recharge left is not carried.
    Applied(true);
    game::CHintButtonState paid;
    button->SaveState(paid);
    EXPECT_EQ(paid.m_State.Get(), 2);
    EXPECT_EQ(paid.m_Time.Get(), 0.0f);
}

TEST_F(HintButtonTest, ANewSkinCarriesTheRechargeAndOnlyNaturalEndsMoveTheButton)
{
    const auto button = Make();
    Applied(true);
    RunUntil(*button, CHintButton::kRefreshing);
    for (int i = 0; i < 300; ++i)
        Frame(100);
    button->SetSkin(Id("gold"), true);
    EXPECT_EQ(button->GetSkin(), Id("gold"));
    EXPECT_EQ(button->GetState(), CHintButton::kRefreshing);
    EXPECT_EQ(Shown(*button), "hint_normal_refreshing");
    EXPECT_NEAR(button->GetRefreshProgress(), 0.5f, 0.01f);
    EXPECT_EQ(button->GetStateClip(CHintButton::kRefreshing)->GetVisualDuration(), 60000u)
        << "the recharge time holds in the new skin";
    EXPECT_NEAR(RunUntil(*button, CHintButton::kFinish), 30000, 200);
    EXPECT_EQ(m_Ready, 1);
    RunUntil(*button, CHintButton::kNormal);

    // A skin the widget lacks is stored all the same, and the look stays.
    button->SetSkin(Id("missing"), true);
    EXPECT_EQ(button->GetSkin(), Id("missing"));
    EXPECT_EQ(Shown(*button), "hint_normal");

    // Forced ends, and the spans of a cycled clip (gold's free clip), change nothing.
    Applied(true);
    button->GetStateClip(CHintButton::kPaidApply)->Stop();
    EXPECT_EQ(button->GetState(), CHintButton::kPaidApply);
    button->GetStateClip(CHintButton::kPaidApply)->Finish();
    EXPECT_EQ(button->GetState(), CHintButton::kPaidApply);
    RunUntil(*button, CHintButton::kNormal);
    Applied(false);
    for (int i = 0; i < 100; ++i)
        Frame(100);
    EXPECT_EQ(button->GetState(), CHintButton::kFreeApply) << "five spans of a cycled clip";
}
