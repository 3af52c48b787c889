// The game as a player gets it: the built game folder laid out by scripts/layout-packed-game.sh (its packages
// packed by lkpack into one game.pack, its levels as lkqebindump's bindumps, no XML data beside them, the description
// in packed mode) and played from the intro through the main menu into scene_a and on to scene_b: every picture,
// clip, video and sound the scenes name comes from the pack, and the run logs no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/game_play.h"
#include "main/packed_layout.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/video_object.h"
#include "res/game_pack_manager.h"

namespace
{
namespace fs = std::filesystem;
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;

class PackedGameTest : public lk::test::GameProgramTest
{
protected:
    void SetUp() override
    {
        GameProgramTest::SetUp();
        lk::fs::CGamePackManager::DestroyInstance();
        ASSERT_NO_FATAL_FAILURE(lk::test::LayOutPackedGame(m_Dir.Path(), Folder()));
        fs::current_path(Folder());
        Reset();
    }
    void TearDown() override
    {
        lk::fs::CGamePackManager::DestroyInstance();
        GameProgramTest::TearDown();
    }
    fs::path Folder() const { return m_Dir / "packed-game"; }
};

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}
} // namespace

TEST_F(PackedGameTest, PlayReachesTheScenesWithEveryAssetFromThePack)
{
    bool videoPlays = false;
    {
        lk::test::PrepareAsTheEntry();
        CScriptedGame app;
        app.m_Script = lk::test::IntoPlay();
        const std::vector<Step> play = {
            [&](CScriptedGame& a) {
                qe::CScene* scene = Game()->GetQuestView()->GetCurrentScene();
                if (Game()->IsBusy())
                    return false;
                EXPECT_STREQ(scene->GetId().c_str(), "scene_a");
                const auto* video = dynamic_cast<const qe::CVideoObject*>(scene->FindObject(qe::LevelText("screen")));
                videoPlays = video && video->GetVideo();
                a.Click(ScenePoint(a, *Game()->GetQuestView(), 150.0f, 200.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                if (Game()->IsBusy())
                    return false;
                a.Click(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
                return true;
            },
            [&](CScriptedGame& a) {
                if (std::string(Game()->GetQuestView()->GetCurrentScene()->GetId().c_str()) != "scene_b" ||
                    Game()->IsBusy())
                    return false;
                a.Quit();
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    EXPECT_TRUE(videoPlays) << "scene_a's video comes from the videos' package in the pack";
    const std::string log = LogText();
    EXPECT_NE(log.find("SearchForBinPackages"), std::string::npos) << "the packed packages were not searched";
    EXPECT_NE(log.find("level 'demo' from the bindump"), std::string::npos) << "the level is not its bindump";
    // Every asset asked for is found, but for those the sample does not have (the cursors' "_acc" forms and the
    // template group of the minigames).
    std::string missing;
    const std::string notFound = "Can not find asset '";
    for (size_t at = log.find(notFound); at != std::string::npos; at = log.find(notFound, at + 1))
    {
        const size_t start = at + notFound.size();
        const std::string id = log.substr(start, log.find('\'', start) - start);
        if (id != "minigames" && !(id.size() > 4 && id.compare(id.size() - 4, 4, "_acc") == 0))
            missing += id + " ";
    }
    EXPECT_EQ(missing, "");
    EXPECT_EQ(log.find("it is not drawn"), std::string::npos) << "a scene names an asset that is not packed";
}
