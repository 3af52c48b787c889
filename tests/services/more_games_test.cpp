// The more-games buttons: without a started cross-promotion tool that offers more games (always, on this platform)
// a button closes itself at its template load and is gone after its window's next update, its neighbours
// untouched; with one it stays and a press fires ("more_games", "shown") with its id, which the tool hears.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/game_window_fixture.h"
#include "game/base/events.h"
#include "game/frontend/frontend_events.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/layout.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_button_widget.h"
#include "services/more_games.h"
#include "services/registration.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace
{
using game::CBaseGameWindow;
using lk::gui::CBaseWidget;

// A cross-promotion tool that starts, and offers more games when told to.
class CSpyCrossPromotion : public services::CChartBoost
{
public:
    // The answer true is what lets Initialize succeed, so that the tool counts as started whatever
    // element it is given.
    bool Init(const pugi::xml_node& /*node*/) override { return true; }
    bool IsMoreAppsEnabled() override { return m_Offers; }
    void ShowMoreApps(const char* location) override { m_Shown.push_back(location); }

    // Read at every question, so a test can set it after the tool has started.
    bool m_Offers = true;
    std::vector<std::string> m_Shown;
};

// Registers the services before any window is built from the templates, since that registration is
// what makes the two more-games widget types known. The window holds one button of each type
// between two ordinary ones, which serve as the untouched neighbours. TearDown undoes the steps in
// reverse order.
class MoreGamesTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        services::RegisterServices();
        LoadTemplates(R"(<window id="menu" width="800" height="600">
                <layout_button_widget id="play" width="200" height="60"/>
                <more_games_button id="more" width="200" height="60"/>
                <more_games_clip_button id="clip_more" width="200" height="60"/>
                <layout_button_widget id="quit" width="200" height="60"/>
            </window>)");
    }
    void TearDown() override
    {
        services::UnregisterServices();
        GameWindowTest::TearDown();
    }
    // A started tool in the registry, before any button loads.
    CSpyCrossPromotion* InstallTool(bool offers)
    {
        auto tool = std::make_unique<CSpyCrossPromotion>();
        // An empty node is enough, as the spy's Init ignores it.
        EXPECT_TRUE(tool->Initialize(pugi::xml_node()));
        tool->m_Offers = offers;
        // Taken before the move, which empties the unique_ptr. The registry owns the tool from
        // then on, so the pointer is good only until the tool is replaced or the services are
        // unregistered.
        CSpyCrossPromotion* raw = tool.get();
        services::GetServiceRegistry()->Register<services::CChartBoost>(std::move(tool));
        return raw;
    }
    // Null when the window holds no such child, which is how the tests see that a button has gone.
    static lk::gui::WidgetPtr Child(const CBaseWidget& window, const char* id)
    {
        return window.FindChild(lk::String<char, 88>(id), true);
    }
};
} // namespace

TEST_F(MoreGamesTest, WithoutAToolThatOffersMoreGamesTheButtonsLeaveTheirWindowAtTheFirstUpdate)
{
    // The order matters: a tool installed for one case stays in the registry for those after it,
    // so the case that relies on the platform's own tool comes first.
    const struct
    {
        const char* m_Case;
        bool m_Tool;
        bool m_Offers;
    } cases[] = {{"the platform's tool", false, false}, {"a started tool offering none", true, false}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Case);
        if (each.m_Tool)
            InstallTool(each.m_Offers);
        // Made after the tool is in place, because the buttons decide at their template load
        // whether to close.
        const boost::intrusive_ptr<CBaseGameWindow> menu(new CBaseGameWindow("menu"));
        for (const char* id : {"more", "clip_more"})
        {
            const lk::gui::WidgetPtr button = Child(*menu, id);
            ASSERT_NE(button, nullptr) << id;
            // Closed already, yet still found in the window: the removal is left to the update
            // below.
            EXPECT_TRUE(button->IsClosed()) << id;
        }
        menu->UpdateTree();
        EXPECT_EQ(Child(*menu, "more"), nullptr);
        EXPECT_EQ(Child(*menu, "clip_more"), nullptr);
        for (const char* id : {"play", "quit"})
        {
            const lk::gui::WidgetPtr other = Child(*menu, id);
            ASSERT_NE(other, nullptr) << id;
            // The mask tests three flags at once, so a neighbour that was closed, hidden or
            // disabled fails here.
            EXPECT_EQ(other->GetFlags() & (CBaseWidget::kClosed | CBaseWidget::kHidden | CBaseWidget::kDisabled), 0u)
                << id;
        }
    }
}

TEST_F(MoreGamesTest, WithAToolThatOffersMoreGamesAPressShowsThemAtTheButtonsId)
{
    CSpyCrossPromotion* tool = InstallTool(true);
    const boost::intrusive_ptr<CBaseGameWindow> menu(new CBaseGameWindow("menu"));
    // A button that had closed itself would be gone after the first of these updates, and the
    // lookups below would find null.
    Frames(*menu, 2);
    auto more = menu->FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>("more"), true);
    auto clip = menu->FindChildAs<lk::gui::CClipButtonWidget>(lk::String<char, 88>("clip_more"), true);
    ASSERT_NE(more, nullptr);
    ASSERT_NE(clip, nullptr);
    more->OnPressed();
    clip->OnPressed();
    // A copy fires with its own id.
    const lk::gui::WidgetPtr copy = more->Clone();
    // The id is changed after the cloning, so the press must read the button's current id and not
    // one remembered from "more".
    copy->SetId(lk::String<char, 88>("copied_more"));
    // The cast to a reference throws if the clone is not a button, instead of giving null.
    dynamic_cast<lk::gui::CButtonWidget&>(*copy).OnPressed();
    EXPECT_EQ(tool->m_Shown, (std::vector<std::string>{"more", "clip_more", "copied_more"}));
}

TEST_F(MoreGamesTest, TheShownEventReachesTheToolWithItsTextWhateverItIs)
{
    // The tool offers nothing, which matters to the buttons only: an event fired directly still
    // reaches it.
    CSpyCrossPromotion* tool = InstallTool(false);
    // The percent signs would be altered if the text were ever used as a format, and the 300
    // characters would be cut by a short fixed buffer.
    const std::vector<std::string> texts = {"", "main_menu", "50% off: %s %n", std::string(300, 'x')};
    for (const std::string& text : texts)
        game::kMoreGamesShownPath.Get().Fire(text);
    EXPECT_EQ(tool->m_Shown, texts);
    // Registered again, the hook is there once.
    services::RegisterServices();
    // The new spy starts with an empty list, and the old pointer must not be used any more. A
    // second subscription would show as "again" twice.
    tool = InstallTool(false);
    game::kMoreGamesShownPath.Get().Fire("again");
    EXPECT_EQ(tool->m_Shown, (std::vector<std::string>{"again"}));
}

TEST_F(MoreGamesTest, TheServicesRegisterBothTypes)
{
    const lk::gui::WidgetPtr layout = lk::gui::CreateWidget(lk::String<char, 88>("more_games_button"));
    const lk::gui::WidgetPtr clip = lk::gui::CreateWidget(lk::String<char, 88>("more_games_clip_button"));
    // The casts name the exact instantiations, so a type name registered with the wrong base
    // widget fails even though a widget is made.
    EXPECT_NE(dynamic_cast<more::CButton<game::CLayoutButtonWidget>*>(layout.get()), nullptr);
    EXPECT_NE(dynamic_cast<more::CButton<game::CLayout<lk::gui::CClipButtonWidget>>*>(clip.get()), nullptr);
}
