#pragma once
// A developer aid: how much screen area the particle systems cover and how much texture area they use, per
// particle asset, averaged over the last 32 frames, with a plain-text report. The particle system feeds it
// while the description's "debug" value is 2 or more; the frame begin moves its window every frame.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/misc/fixed_string.h"

namespace lk::misc::anim
{

class CParticlesWorkloadStat
{
public:
    static constexpr size_t kFrames = 32;
    using Frames = std::array<float, kFrames>; // index 0 the current frame, i the frame i frames ago
    using Name = String<char, 88>;

    // Adds area x count to the current frame of the total and of the asset.
    void RecordFill(const Name& asset, float area, uint32_t count);
    void RecordSource(const Name& asset, float area, uint32_t count);
    // Every series moves one frame towards the old end; the current frame starts at 0.
    void Tick();

    // The mean per frame of the totals over the window.
    float GetAverageFill() const { return Average(m_TotalFill); }
    float GetAverageSource() const { return Average(m_TotalSource); }

    // The report's text: both sections, assets by average, smallest first.
    std::string FormatReport() const;
    // Writes the report to "lk_particles_workload_stat.txt" in the temporary folder, created anew and private to
    // the user (a link in its place is not followed). It is not opened in an editor: the path is logged. False
    // when the file cannot be created or written.
    [[nodiscard]] bool WriteReport() const;

private:
    using Series = std::map<Name, Frames>;

    static float Average(const Frames& frames);
    static void Record(Series& series, Series::value_type*& last, Frames& total, const Name& asset, float value);

    Frames m_TotalFill{};
    Frames m_TotalSource{};
    Series m_FillByAsset;
    Series m_SourceByAsset;
    // The entries used last: consecutive records of one asset skip the search.
    Series::value_type* m_LastFill = nullptr;
    Series::value_type* m_LastSource = nullptr;
};

// The process-wide statistics, created on first use.
CParticlesWorkloadStat* GetParticlesWorkloadStat();
void DestroyParticlesWorkloadStat();

} // namespace lk::misc::anim
