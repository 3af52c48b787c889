#pragma once
// Tests of the showcase: they run in its laid-out folder (the sample's game data with the showcase's package over
// it), as the program runs in its own, with the platform's services registered as its entry registers them.
#include <filesystem>

#include "game/app/game_folder_fixture.h"
#include "services/registration.h"

namespace lk::test
{
class ShowcaseFolderTest : public EngineFoldersTest
{
protected:
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        std::filesystem::current_path(LK_SHOWCASE_DIR);
        Reset();
        WriteWindowedSettings(m_Dir / "home");
        services::RegisterServices();
    }
    void TearDown() override
    {
        services::UnregisterServices();
        EngineFoldersTest::TearDown();
    }
};
} // namespace lk::test
