#pragma once
// Tests of the game program: they run in the sample game's folder, as the game runs in its own.
#include <filesystem>
#include <string>

#include "core/fs/engine_folders_fixture.h"

namespace lk::test
{
// A first start would go full screen, which the offscreen driver cannot show: the tests' player has chosen a window
// before, in the settings of the sample's saves folder under the user data base.
inline void WriteWindowedSettings(const std::string& home)
{
    const std::string saves = home + "/Lantern Works/Lantern Keep/saves";
    std::filesystem::create_directories(saves);
    WriteWholeFile(saves + "/settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<GameSettings installation_uid=\"test0000\" fullscreen=\"false\"/>");
}

class GameFolderTest : public EngineFoldersTest
{
protected:
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        std::filesystem::current_path(LK_SOURCE_DIR "/data/sample");
        Reset();
        WriteWindowedSettings(m_Dir / "home");
    }
};
} // namespace lk::test
