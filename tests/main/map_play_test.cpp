// The chapters and the map played in the game program by SDL events: the finale reached, its hall stores chapter 2
// and activates the map; the map button opens the map window, the hall's node shows the player there, and a room's
// preview pressed twice travels into the room and closes the map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "game/app/game_window.h"
#include "game/frontend/map_widgets.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/base_game_window.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"

namespace
{
using lk::test::CScriptedGame;
using Step = CScriptedGame::Step;
using Id = lk::String<char, 88>;
using lk::test::gallery::Game;
using lk::test::gallery::Map;
using lk::test::gallery::Preview;
using lk::test::gallery::Showing;
using lk::test::gallery::Wait;

class MapPlayTest : public lk::test::GameProgramTest
{
};

// Each step is tried again until it returns true, so a false return means "not yet". The locals
// captured by reference carry what the steps saw out to the checks after Play.
TEST_F(MapPlayTest, TheGalleryStoresChapterTwoAndTheMapTravelsIntoARoom)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_FrameLimit = 3000;
    app.m_Script = lk::test::IntoPlay();
    std::string demoChapter;
    std::string galleryChapter;
    bool hiddenInTheDemo = false;
    std::string hallLook;
    // This step has no readiness test and uses Game() directly, so it must come right after
    // IntoPlay. The chapter and button are read before CompleteLevel, while the demo level is
    // still current.
    app.m_Script.push_back([&](CScriptedGame&) {
        demoChapter = lk::test::ChapterFile();
        const lk::gui::WidgetPtr button = Game()->FindChild(Id("map_button"), false);
        hiddenInTheDemo = button && button->IsHidden() && button->IsDisabled();
        Game()->CompleteLevel();
        return true;
    });
    // Game() is tested first because the window may be absent while the levels change.
    app.m_Script.push_back(
        [](CScriptedGame&) { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); });
    app.m_Script.push_back(lk::test::SkipCutScene());
    app.m_Script.push_back([&](CScriptedGame& a) {
        if (!Showing("hall"))
            return false;
        // Read again on each try, so the value kept is from the try that clicks the button.
        galleryChapter = lk::test::ChapterFile();
        const lk::gui::WidgetPtr button = Game()->FindChild(Id("map_button"), false);
        auto* widget = dynamic_cast<lk::gui::CWidget*>(button.get());
        if (!widget || widget->IsHidden() || widget->IsDisabled())
            return false;
        a.Click(a.WindowPoint(*widget));
        return true;
    });
    app.m_Script.push_back([&](CScriptedGame& a) {
        if (!Map() || !Preview("gallery_clock"))
            return false;
        // The hall's preview has the hall's id too.
        hallLook = "no node";
        // A lookup by id alone could return the preview, so the children are walked and the cast
        // keeps only map nodes. "no node" stays if none matches or the node shows no child.
        for (const lk::gui::WidgetPtr& child : Map()->FindChild(Id("map"), true)->GetChildren())
        {
            const auto* node = dynamic_cast<const game::CMapNodeWidget*>(child.get());
            if (node && node->GetId() == Id("hall") && node->GetShownChild())
                hallLook = node->GetShownChild()->GetId().c_str();
        }
        a.Click(a.WindowPoint(*Preview("gallery_clock")));
        return true;
    });
    // The first press needs some frames to take effect before the second one is tried.
    app.m_Script.push_back(Wait(10));
    app.m_Script.push_back([](CScriptedGame& a) {
        if (!Preview("gallery_clock") ||
            !Preview("gallery_clock")->IsPreviewShown())
            return false;
        a.Click(a.WindowPoint(*Preview("gallery_clock")));
        return true;
    });
    app.m_Script.push_back([](CScriptedGame& a) {
        // The room showing with no modal window left proves both the travel and the map's closing.
        if (!Showing("gallery_clock") || Game()->GetModalWindow())
            return false;
        a.Quit();
        return true;
    });
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    // The closing quote is part of the match, so a current of "10" would not pass for "1".
    EXPECT_NE(demoChapter.find("<State current=\"1\" />"), std::string::npos) << demoChapter;
    EXPECT_TRUE(hiddenInTheDemo) << "the demo level does not activate the map";
    EXPECT_NE(galleryChapter.find("<State current=\"2\" />"), std::string::npos) << galleryChapter;
    // rfind from position 0 tests the prefix only: "available_current" with any suffix passes, "no
    // node" gives npos and fails.
    EXPECT_EQ(hallLook.rfind("available_current", 0), 0u) << hallLook;
}
} // namespace
