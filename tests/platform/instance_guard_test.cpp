#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/instance_guard.h"

using lk::plat::CInstanceGuard;

namespace
{
class InstanceGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lk-guard-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_Dir + "'").c_str()); }
    // Runs body in a child process and returns its exit code.
    template <class F> int InChild(F body)
    {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string m_Dir;
};
} // namespace

TEST_F(InstanceGuardTest, SecondProcessIsRefusedAndNotifiesTheFirst)
{
    CInstanceGuard first;
    ASSERT_TRUE(first.Acquire(m_Dir, "Lantern Keep"));
    EXPECT_FALSE(first.PollNotify());
    struct stat st;
    ASSERT_EQ(stat((m_Dir + "/Lantern KeepMutexLK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((m_Dir + "/NotifyLantern Keep").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    const int code = InChild([&] {
        CInstanceGuard second;
        if (second.Acquire(m_Dir, "Lantern Keep") || second.IsBroken())
            return 1;
        return second.NotifyFirst() ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(first.PollNotify());
    EXPECT_FALSE(first.PollNotify()); // taken once

    // Another product is independent.
    CInstanceGuard other;
    EXPECT_TRUE(other.Acquire(m_Dir, "Other"));
    first.Release();
    EXPECT_NE(stat((m_Dir + "/NotifyLantern Keep").c_str(), &st), 0);
}

TEST_F(InstanceGuardTest, DeadInstanceLeavesNothingThatBlocks)
{
    // The child takes the lock and dies without releasing anything (socket file left behind).
    const int code = InChild([&] {
        CInstanceGuard guard;
        if (!guard.Acquire(m_Dir, "Game"))
            return 1;
        _exit(0);
    });
    ASSERT_EQ(code, 0);
    struct stat st;
    ASSERT_EQ(stat((m_Dir + "/NotifyGame").c_str(), &st), 0);

    CInstanceGuard first;
    ASSERT_TRUE(first.Acquire(m_Dir, "Game"));
    // The stale socket was replaced: a later start reaches this instance.
    CInstanceGuard second;
    EXPECT_FALSE(second.Acquire(m_Dir, "Game"));
    EXPECT_FALSE(second.IsBroken());
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_TRUE(first.PollNotify());
}

TEST_F(InstanceGuardTest, UnusableFolderAndOddProductNames)
{
    CInstanceGuard guard;
    EXPECT_FALSE(guard.Acquire(m_Dir + "/missing", "Game"));
    EXPECT_TRUE(guard.IsBroken());
    EXPECT_FALSE(guard.Acquire("", "Game"));
    EXPECT_TRUE(guard.IsBroken());
    // A name with a slash stays one file in the folder.
    EXPECT_TRUE(guard.Acquire(m_Dir, "../AC/DC"));
    EXPECT_EQ(guard.GetLockPath(), m_Dir + "/.._AC_DCMutexLK");
    EXPECT_EQ(lk::plat::ToInstanceName(".."), "_");
    // Something other than a regular file at the lock's name makes the check unusable, and nothing blocks.
    ASSERT_EQ(mkfifo((m_Dir + "/FifoMutexLK").c_str(), 0600), 0);
    EXPECT_FALSE(guard.Acquire(m_Dir, "Fifo"));
    EXPECT_TRUE(guard.IsBroken());
}

// A name too long for a file or socket name must not switch the check off.
TEST_F(InstanceGuardTest, LongProductNamesStillGuardAndNotify)
{
    const std::string product(300, 'k');
    CInstanceGuard first;
    ASSERT_TRUE(first.Acquire(m_Dir, product));
    const std::string lockName = first.GetLockPath().substr(m_Dir.size() + 1);
    EXPECT_LE(lockName.size(), 80u);
    EXPECT_EQ(lockName.compare(0, 10, std::string(10, 'k')), 0);
    struct stat st;
    ASSERT_EQ(stat(first.GetSocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    CInstanceGuard second;
    EXPECT_FALSE(second.Acquire(m_Dir, product));
    EXPECT_FALSE(second.IsBroken());
    EXPECT_TRUE(second.NotifyFirst());
    EXPECT_TRUE(first.PollNotify());

    // Names that differ only past the kept prefix are different products.
    CInstanceGuard other;
    EXPECT_TRUE(other.Acquire(m_Dir, product + "2"));
    EXPECT_NE(other.GetLockPath(), first.GetLockPath());
    // Multi-byte characters are not cut in the middle.
    std::string accented = "k";
    for (int i = 0; i < 100; ++i)
        accented += "\xC3\xA9";
    const std::string name = lk::plat::ToInstanceName(accented);
    ASSERT_LE(name.size(), 64u);
    EXPECT_EQ(name[name.rfind('-') - 1], '\xA9');
}

TEST(InstanceGuardPeer, OnlyTheSameUserIsHeard)
{
    EXPECT_TRUE(lk::plat::IsNotifyPeerAllowed(1000, 1000));
    EXPECT_FALSE(lk::plat::IsNotifyPeerAllowed(0, 1000));
    EXPECT_FALSE(lk::plat::IsNotifyPeerAllowed(1001, 1000));
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    uint32_t uid = 12345;
    EXPECT_TRUE(lk::plat::GetSocketPeerUid(fds[0], uid));
    EXPECT_EQ(uid, static_cast<uint32_t>(geteuid()));
    close(fds[0]);
    close(fds[1]);
}

TEST_F(InstanceGuardTest, NotifyingAnInstanceThatStoppedListeningDoesNotBlock)
{
    CInstanceGuard first;
    ASSERT_TRUE(first.Acquire(m_Dir, "Busy"));
    // Nobody accepts: the pending connections fill the queue; later notifications fail instead of waiting.
    int sent = 0;
    for (int i = 0; i < 64; ++i)
    {
        CInstanceGuard other;
        EXPECT_FALSE(other.Acquire(m_Dir, "Busy"));
        sent += other.NotifyFirst() ? 1 : 0;
    }
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 64);
    EXPECT_TRUE(first.PollNotify());
}
