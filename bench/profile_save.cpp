// 200 saves of a player profile (capture, checksum, text, atomic write, backup) beside 200 plain writes and fsyncs
// of the same bytes, in one run, in the same folder. Prints milliseconds per save of both and their ratio. Goal:
// at most 2x.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "disk_timing.h"
#include "core/misc/text.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/save_paths.h"

namespace
{
constexpr int kSaves = 200;

} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_profile_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::u16string path = game::CProfileManager::ProfilePath(lk::Utf8ToWide(folder.string()), "a1b2c3d4");
    const std::string plain = (folder / "plain.prf").string();

    game::CProfile profile(u"Анна", "a1b2c3d4");
    profile.SetPlayerId(game::Text88("player-1"));
    profile.SetInstallationUid(game::Text88("k9k9k9k9"));
    const std::string text = profile.PrepareSave(path).m_Text;

    // Interleaved, so that both see the same load of the disk; medians, so that a stall of another program's
    // writes does not decide the figure.
    const auto plainWrite = [&] { return lk::bench::WritePlainSynced(plain, text); };
    std::vector<double> saves;
    std::vector<double> plains;
    for (int i = 0; i < kSaves; ++i)
    {
        profile.SetCurrentChapter(i % 10);
        const auto save = [&] { return profile.Save(path); };
        const bool ok =
            i % 2 ? lk::bench::Timed(save, saves) && lk::bench::Timed(plainWrite, plains) : lk::bench::Timed(plainWrite, plains) && lk::bench::Timed(save, saves);
        if (!ok)
            return 1;
    }
    const double saveMs = lk::bench::Median(saves);
    const double plainMs = lk::bench::Median(plains);
    std::filesystem::remove_all(folder);
    std::printf("profile_save: %d saves of %zu bytes; profile save %.3f ms vs plain write+fsync %.3f ms per save "
                "(medians; %.2fx, goal 2x)\n",
                kSaves, text.size(), saveMs, plainMs, saveMs / plainMs);
    return 0;
}
