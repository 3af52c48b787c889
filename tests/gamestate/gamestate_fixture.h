#pragma once
// Saved-state tests: the log in a private file the test reads, files in a private folder.
#include <gtest/gtest.h>

#include <string>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/misc/text.h"

namespace lk::test
{
class GameStateTest : public ::testing::Test
{
protected:
    // Every level is written: an earlier test in the same program may have raised the log's threshold.
    void SetUp() override
    {
        lk::diag::GetLog()->SetMinLevel(0);
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true));
    }
    std::string Log() const
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }
    std::u16string Path(const std::string& name) const { return lk::Utf8ToWide(m_Dir / name); }
    void WriteText(const std::string& name, const std::string& text) const { WriteWholeFile(m_Dir / name, text); }

    TempDir m_Dir;
};
} // namespace lk::test
