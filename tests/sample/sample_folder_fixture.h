#pragma once
// Tests of the sample application: they run in the sample game's folder, as the game runs in its own.
#include <filesystem>

#include "core/fs/engine_folders_fixture.h"

namespace lk::test
{
class SampleFolderTest : public EngineFoldersTest
{
protected:
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        std::filesystem::current_path(LK_SOURCE_DIR "/data/sample");
        Reset();
    }
};
} // namespace lk::test
