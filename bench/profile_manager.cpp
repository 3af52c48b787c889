// The profile manager with ten profiles, their backups and "settings.xml" in one folder: Load (list, read, check
// and select) beside reading the same files bare, and SaveAll (ten profiles with their backups, then the settings)
// beside ten plain writes and fsyncs of the same bytes. Runs interleaved in one process; prints the medians and
// their ratios. Goal: each at most 2x.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "disk_timing.h"
#include "core/misc/text.h"
#include "game/profile/profile_manager.h"

namespace
{
constexpr int kRuns = 40;


bool ReadBare(const std::string& path, std::string& into)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[4096];
    into.clear();
    for (ssize_t n; (n = ::read(fd, buffer, sizeof(buffer))) > 0;)
        into.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return true;
}

} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_profile_manager";
    std::filesystem::remove_all(folder);
    const std::u16string saves = lk::Utf8ToWide((folder / "saves").string());
    {
        game::CProfileManager& manager = game::CProfileManager::CreateInstance(saves);
        manager.Load();
        for (int i = 0; i < game::CProfileManager::kMaxProfiles; ++i)
            manager.CreateProfile(u"Player " + lk::Utf8ToWide(std::to_string(i)));
        manager.SelectProfile(manager.GetProfiles().back());
        if (!manager.SaveSettings())
            return 1;
    }
    // What Load reads: the profile files and the settings.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "saves"))
    {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".prf") || name == "settings.xml")
            files.push_back(entry.path().string());
    }
    std::vector<std::string> texts(files.size());
    const auto readBare = [&] {
        for (size_t i = 0; i < files.size(); ++i)
            if (!ReadBare(files[i], texts[i]))
                return false;
        return true;
    };
    // Load starts over on each call: the list is emptied and read again.
    game::CProfileManager& loader = game::CProfileManager::CreateInstance(saves);
    const auto load = [&] {
        loader.Load();
        return loader.GetProfileCount() == game::CProfileManager::kMaxProfiles && loader.GetCurrentProfile();
    };
    std::vector<double> loads;
    std::vector<double> reads;
    for (int i = 0; i < kRuns; ++i)
    {
        const bool ok =
            i % 2 ? lk::bench::Timed(load, loads) && lk::bench::Timed(readBare, reads) : lk::bench::Timed(readBare, reads) && lk::bench::Timed(load, loads);
        if (!ok)
            return 1;
    }

    // The plain writes put the same bytes in files of their own beside the profiles.
    game::CProfileManager& manager = game::CProfileManager::CreateInstance(saves);
    manager.Load();
    std::vector<std::string> profileTexts;
    size_t bytes = 0;
    for (const std::string& file : files)
        if (file.ends_with(".prf"))
        {
            profileTexts.emplace_back();
            ReadBare(file, profileTexts.back());
            bytes += profileTexts.back().size();
        }
    const auto writeBare = [&] {
        for (size_t i = 0; i < profileTexts.size(); ++i)
            if (!lk::bench::WritePlainSynced((folder / ("plain" + std::to_string(i))).string(), profileTexts[i]))
                return false;
        return true;
    };
    // Every profile changes before each save, so that each one is written.
    int32_t chapter = 0;
    const auto saveAll = [&] {
        ++chapter;
        for (const game::CProfileManager::ProfilePtr& profile : manager.GetProfiles())
            profile->SetCurrentChapter(chapter);
        manager.SaveAllNow();
        return true;
    };
    std::vector<double> savesAll;
    std::vector<double> writes;
    for (int i = 0; i < kRuns; ++i)
    {
        const bool ok = i % 2 ? lk::bench::Timed(saveAll, savesAll) && lk::bench::Timed(writeBare, writes)
                              : lk::bench::Timed(writeBare, writes) && lk::bench::Timed(saveAll, savesAll);
        if (!ok)
            return 1;
    }
    game::CProfileManager::DestroyInstance();
    std::filesystem::remove_all(folder);

    const double loadMs = lk::bench::Median(loads);
    const double readMs = lk::bench::Median(reads);
    const double saveMs = lk::bench::Median(savesAll);
    const double writeMs = lk::bench::Median(writes);
    std::printf("profile_manager: Load of 10 profiles and settings.xml %.3f ms vs reading the %zu files bare %.3f ms "
                "(medians of %d; %.2fx, goal 2x)\n",
                loadMs, files.size(), readMs, kRuns, loadMs / readMs);
    std::printf("profile_manager: SaveAll of 10 profiles (%zu bytes) with backups and settings.xml %.3f ms vs 10 plain "
                "writes+fsync %.3f ms (medians of %d; %.2fx, goal 2x)\n",
                bytes, saveMs, writeMs, kRuns, saveMs / writeMs);
    return 0;
}
