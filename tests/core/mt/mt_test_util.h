#pragma once
// Bounded waits for thread tests: a broken primitive fails the test instead of hanging it.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace lk::test
{

// Polls the condition until it holds or the time runs out.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace lk::test

namespace lk::test
{

// Runs a blocking call on a helper thread; false when it has not returned in time (the helper is then left
// behind, and the test fails).
inline bool ReturnsInTime(std::function<void()> call, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread helper([call = std::move(call), done] {
        call();
        *done = true;
    });
    if (!WaitUntil([&] { return done->load(); }, limit))
    {
        helper.detach();
        return false;
    }
    helper.join();
    return true;
}

} // namespace lk::test
