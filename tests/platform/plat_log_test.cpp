/*
 * Checks that a formatted log line reaches the installed sink, and that a second message under the
 * same once-key is dropped, leaving the count at two.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sys/plat_log.h"

namespace
{
std::string g_Last;
int g_Count = 0;
void Sink(int, const char* text)
{
    g_Last = text;
    ++g_Count;
}
} // namespace

TEST(PlatformLog, SinkAndOnce)
{
    lk::plat::SetLogSink(&Sink);
    g_Count = 0;
    lk::plat::Log(1, "value %d", 7);
    EXPECT_EQ(g_Last, "value 7");
    lk::plat::LogOnce("k", 1, "first");
    lk::plat::LogOnce("k", 1, "second");
    EXPECT_EQ(g_Count, 2);
    EXPECT_EQ(g_Last, "first");
    lk::plat::SetLogSink(nullptr);
}
