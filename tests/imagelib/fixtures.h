#pragma once
// The image library's tests: the encoders' pictures and a test base that captures the log.
#include <gtest/gtest.h>

#include <string>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "imagelib/encoders.h"

namespace lk::test
{
// Captures the log in a private folder.
class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::diag::DestroyLog();
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
    }
    void TearDown() override { lk::diag::DestroyLog(); }
    std::string LogText()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }
    bool Logged(const std::string& line) { return LogText().find(line) != std::string::npos; }

    TempDir m_Dir;
    EnvOverride m_Env;
};
} // namespace lk::test
