/*
 * Gathers area times count per asset and as a total, for two separate measures, in windows of 32
 * frame slots where slot 0 is still being filled. Record adds each value to both the total and the
 * asset's window, and Tick must move every window together so that the two stay comparable.
 * Averages and the report sum a window and scale it, without changing what was gathered. One
 * shared instance lives in g_Stat; callers get a raw pointer that is dead once
 * DestroyParticlesWorkloadStat has run.
 */
#include "anim/particles_workload_stat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"

namespace lk::misc::anim
{
namespace
{

constexpr const char* kChannel = "particle";
constexpr const char* kReportName = "lk_particles_workload_stat.txt";
// Has to stay 1 / kFrames. The divisor is fixed, so slots not yet filled count as zero frames: one
// frame of 320 and 31 empty ones average 10.
constexpr float kWindowScale = 0.03125f; // 1 / 32

std::unique_ptr<CParticlesWorkloadStat> g_Stat;

void Shift(CParticlesWorkloadStat::Frames& frames)
{
    // The ranges overlap, so the move runs from the back: slot 30 goes to 31 first and the oldest
    // value drops out. A forward move would smear slot 0 over the whole window.
    std::move_backward(frames.begin(), frames.end() - 1, frames.end());
    frames[0] = 0.0f;
}

float Sum(const CParticlesWorkloadStat::Frames& frames)
{
    float sum = 0.0f;
    for (float v : frames)
        sum += v;
    return sum;
}

template <class Series> void AppendSection(std::string& out, const char* header, const Series& series)
{
    // The rows point at the names inside the map's keys, which stay put while the series is only
    // read.
    std::vector<std::pair<const char*, float>> rows;
    rows.reserve(series.size());
    for (const auto& [name, frames] : series)
        rows.emplace_back(name.c_str(), Sum(frames) * kWindowScale);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    out += header;
    for (const auto& [name, average] : rows)
    {
        // Room for a name of 87 characters and the widest float.
        char line[192];
        const int n = std::snprintf(line, sizeof(line), "%30s - %.0f\n", name, static_cast<double>(average));
        // snprintf returns the length it wanted, which can exceed the buffer, so the append is
        // capped at the 191 characters really written.
        if (n > 0)
            out.append(line, std::min(static_cast<size_t>(n), sizeof(line) - 1));
    }
}

} // namespace

void CParticlesWorkloadStat::Record(Series& series, Series::value_type*& last, Frames& total, const Name& asset,
                                    float value)
{
    total[0] += value;
    // Keeping the entry's address works because std::map never moves its nodes on insertion and
    // nothing here erases one. An asset already present keeps its window; a new one starts with 32
    // zeros.
    if (last == nullptr || !(last->first == asset))
        last = &*series.try_emplace(asset, Frames{}).first;
    last->second[0] += value;
}

void CParticlesWorkloadStat::RecordFill(const Name& asset, float area, uint32_t count)
{
    Record(m_FillByAsset, m_LastFill, m_TotalFill, asset, area * static_cast<float>(count));
}

void CParticlesWorkloadStat::RecordSource(const Name& asset, float area, uint32_t count)
{
    Record(m_SourceByAsset, m_LastSource, m_TotalSource, asset, area * static_cast<float>(count));
}

void CParticlesWorkloadStat::Tick()
{
    // An asset that is no longer drawn keeps its entry and is still reported, with an average of 0
    // after 32 ticks.
    for (auto& entry : m_FillByAsset)
        Shift(entry.second);
    for (auto& entry : m_SourceByAsset)
        Shift(entry.second);
    Shift(m_TotalFill);
    Shift(m_TotalSource);
}

float CParticlesWorkloadStat::Average(const Frames& frames)
{
    return Sum(frames) * kWindowScale;
}

std::string CParticlesWorkloadStat::FormatReport() const
{
    std::string out;
    AppendSection(out, "==== Fillrate statistics ===\n", m_FillByAsset);
    AppendSection(out, "\n==== Source pixels usage statistics ===\n", m_SourceByAsset);
    return out;
}

bool CParticlesWorkloadStat::WriteReport() const
{
    const std::string folder = fs::GetFileManager()->GetTempFolder().GetNarrow();
    if (folder.empty())
    {
        LK_LOG(kChannel, 3, "No temporary folder for the particle workload report");
        return false;
    }
    // The name is appended as is, so the folder text must end with its own separator.
    const std::string path = folder + kReportName;
    // Created anew as a private file: an old report goes, and a link planted at the name is neither followed nor
    // truncated.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
    {
        LK_LOG(kChannel, 3, "Can not replace the particle workload report '%s' (errno %d)", path.c_str(), errno);
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        LK_LOG(kChannel, 3, "Can not create the particle workload report '%s' (errno %d)", path.c_str(), errno);
        return false;
    }
    const std::string text = FormatReport();
    size_t done = 0;
    // write may take only part of the text, so done marks where to go on. An interrupted call is
    // repeated; any other error or a zero result ends the loop with done short of the size, which
    // is reported below.
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Closed before the result is judged, so the descriptor is released after a failed write too,
    // and an error that shows up only on closing still counts as failure.
    const bool closed = close(fd) == 0;
    if (done != text.size() || !closed)
    {
        LK_LOG(kChannel, 3, "Can not write the particle workload report '%s'", path.c_str());
        return false;
    }
    LK_LOG(kChannel, 1, "Particle workload report written to '%s'", path.c_str());
    return true;
}

CParticlesWorkloadStat* GetParticlesWorkloadStat()
{
    if (!g_Stat)
        g_Stat = std::make_unique<CParticlesWorkloadStat>();
    return g_Stat.get();
}

void DestroyParticlesWorkloadStat()
{
    g_Stat.reset();
}

} // namespace lk::misc::anim
