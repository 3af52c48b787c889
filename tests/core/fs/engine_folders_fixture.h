#pragma once
// A test that runs the engine's singletons on folders of its own: a private temporary folder (the start-up log
// goes there), the user data base "home", a working folder "work" it changes into, and a log re-targeted to
// "log.lklog". The description, file sources, file manager and log are made anew for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/system/game_description.h"
#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"

namespace lk::test
{
inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++count;
    return count;
}

class EngineFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        m_Env.Set("XDG_DATA_HOME", m_Dir / "home");
        m_Env.Unset("LK_COMMON_DATA_DIR");
        std::filesystem::create_directories(m_Dir / "work");
        m_OldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_Dir / "work");
        Reset();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_OldCwd);
        Reset();
    }
    // Drops every singleton; the next use makes it again from the environment of then.
    void Reset()
    {
        lk::core::DestroyGameDescription();
        lk::fs::DestroyFileAccess();
        lk::fs::DestroyFileManager();
        lk::diag::DestroyLog();
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
    }
    std::string LogText()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }

    TempDir m_Dir;
    EnvOverride m_Env;
    std::filesystem::path m_OldCwd;
};
} // namespace lk::test
