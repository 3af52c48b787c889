#pragma once
// The game as a player gets it, laid out from the build's game folder as `make run PACKED=1` lays it out: its
// packages packed by lkpack into one game.pack, its levels as lkqebindump's bindumps, the description in packed mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lk::test
{
inline void RunQuietly(const std::string& command)
{
    const std::string quiet = command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(quiet.c_str()), 0) << command;
}

// Lays the packed game out into `folder`, building its pieces under `scratch`/build.
inline void LayOutPackedGame(const std::filesystem::path& scratch, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path build = scratch / "build";
    fs::create_directories(build);
    fs::copy(LK_GAME_DIR, build / "game", fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(RunQuietly(std::string("'") + LK_PACK_TOOL + "' '" + (build / "game").string() + "' '" +
                                       (build / "packed-sample/packages").string() + "'"));
    ASSERT_NO_FATAL_FAILURE(RunQuietly(
        "LKGAMEPACK='" + std::string(LK_GAMEPACK_TOOL) + "' LKQEBINDUMP='" + LK_QEBINDUMP_TOOL + "' bash '" +
        LK_SOURCE_DIR + "/scripts/layout-packed-game.sh' '" + build.string() + "' '" + folder.string() + "'"));
    ASSERT_TRUE(fs::exists(folder / "game.pack"));
    ASSERT_FALSE(fs::exists(folder / "assets")) << "nothing loose beside the pack";
}
} // namespace lk::test
