// libFuzzer target: the bytes read as a cut-scene table file. Nothing breaks; every skip time is a finite number and
// its delay an action's; reading the same file again over the table leaves it as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/settings/settings.h"
#include "fuzz/quiet_fuzz_target.h"
#include "game/frontend/cut_scene.h"
#include "qe/actions/action.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lk::core::CSettings settings;
    if (!settings.LoadXmlBuffer(data, size))
        return 0;
    game::CutSceneTable table;
    game::ReadCutSceneTable(settings, table);
    for (const auto& [id, info] : table)
    {
        lk::test::FuzzCheck(std::isfinite(info.m_SkipTime));
        lk::test::FuzzCheck(game::GetSkipDelay(info.m_SkipTime) <= qe::actions::kNoEnd);
    }
    game::CutSceneTable again = table;
    game::ReadCutSceneTable(settings, again);
    lk::test::FuzzCheck(again.size() == table.size());
    for (const auto& [id, info] : table)
    {
        const game::CutSceneInfo& other = again.at(id);
        lk::test::FuzzCheck(other.m_Video == info.m_Video && other.m_Subtitles == info.m_Subtitles &&
                            other.m_EnableSkip == info.m_EnableSkip && other.m_SkipFadeIn == info.m_SkipFadeIn &&
                            other.m_WithAlpha == info.m_WithAlpha && other.m_SkipTime == info.m_SkipTime);
    }
    return 0;
}
