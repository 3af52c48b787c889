// The game started as the program entry starts it, in each language of its string tables and in live and
// packed mode: the window's title is the expansion of the description's "$id" title in that language, from the
// game's own strings; in live mode the main package's strings asset serves the player's language, Russian from
// the resource profile "ru" that the language chooses. Without its own strings the game starts all the same, on
// the packages' tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/application.h"
#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "gui/widgets/label_widget.h"
#include "main/game_play.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

TEST(GameProgram, WindowTitleInEachLanguage)
{
    const struct
    {
        const char* language;
        const char* live;
        const char* title;
        std::u16string packageText; // string 2, which only the main package has
        bool ownStrings = true;     // the game folder has its string tables ("!langs")
    } cases[] = {
        {"en", "true", "Lantern Keep", u"The lantern is lit."},
        {"de", "true", "Laternenburg", u"Die Laterne brennt."},
        {"de", "false", "Laternenburg", u"! string 2 is not found !"},
        {"en", "false", "Lantern Keep", u"! string 2 is not found !"},
        {"ru", "true", "Фонарная крепость", u"Фонарь горит."},
        {"ru", "false", "Фонарная крепость", u"! string 2 is not found !"},
        {"de", "true", "Laternenburg", u"Die Laterne brennt.", false},
    };
    for (const auto& c : cases)
    {
        lk::test::TempDir dir;
        lk::test::EnvOverride env;
        env.Set("XDG_DATA_HOME", dir / "data");
        env.Set("XDG_RUNTIME_DIR", dir / "run");
        // The player's language chooses the package's table; the description's the game's own strings.
        env.Set("LANGUAGE", c.language);
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        std::filesystem::copy(LK_SOURCE_DIR "/data/sample", dir / "game", std::filesystem::copy_options::recursive);
        if (!c.ownStrings)
            std::filesystem::remove_all(dir / "game/!langs");
        std::string description = lk::test::ReadWholeFile(dir / "game/game.xml");
        description = std::regex_replace(description, std::regex("language=\"[^\"]*\""),
                                         std::string("language=\"") + c.language + "\"");
        description =
            std::regex_replace(description, std::regex("live=\"[^\"]*\""), std::string("live=\"") + c.live + "\"");
        lk::test::WriteWholeFile(dir / "game/game.xml", description);

        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        const lk::fs::CPath previous = files->GetWorkingFolder();
        ASSERT_TRUE(files->SetWorkingFolder(lk::fs::CPath::FromNarrow(dir / "game")));
        lk::core::DestroyGameDescription();
        EXPECT_EQ(game::CreateStringsProxy() != nullptr, c.ownStrings) << c.language;
        lk::test::PrepareAsTheEntry();
        {
            game::CGameApplication app;
            EXPECT_EQ(lk::core::GetGameDescription()->GetWindowTitle(), u"$1");
            ASSERT_TRUE(app.Init()) << c.language;
            EXPECT_STREQ(lk::res::CResourceManager::GetInstance()->GetProfile().c_str(),
                         std::string(c.language) == "ru" ? "ru" : "cp");
            lk::test::PinLoadedModules();
            const lk::plat::CWindow* window = app.m_Renderer->GetWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetTitle(), c.title) << c.language << " live " << c.live;
            // The game's first window names the game too, in its large font; packed, this folder has no packages,
            // so no template for it.
            {
                // Not held past the shutdown: the window's pictures go with the graphics.
                const lk::gui::WindowPtr intro = app.m_WidgetManager->GetPendingRoot();
                const auto name = intro ? intro->FindChildAs<lk::gui::CLabelWidget>("intro_title", true) : nullptr;
                if (std::string(c.live) == "true")
                {
                    ASSERT_NE(name, nullptr) << c.language;
                    EXPECT_EQ(lk::WideToUtf8(name->GetText()), c.title) << c.language;
                    EXPECT_NE(name->GetFont(), nullptr) << c.language;
                }
            }
            EXPECT_EQ(lk::res::CStringsFactory::GetInstance()->ExpandStringReferences(u"$2"), c.packageText)
                << c.language << " live " << c.live;
            app.Shutdown();
        }
        lk::res::CResourceManager::DestroyInstance();
        files->SetWorkingFolder(previous);
        lk::core::DestroyGameDescription();
    }
}
