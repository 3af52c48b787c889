// The camera effects of the main scene ("Scene" groups of the application description): a pan or a zoom that holds
// for its duration and then glides back, the camera's clamp off meanwhile.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/diag/log.h"
#include "core/system/game_description.h"
#include "game/scene/quest_view.h"
#include "qe/actions/basic_actions.h"

namespace game
{
namespace
{
// A duration beyond this (ms) is a typing error, and would not fit the action's clock.
constexpr double kLongestEffect = 1.0e9;

const std::string* FindText(const lk::core::CSettingsGroup& group, const char* key)
{
    const lk::core::SettingsName name(key);
    return group.HasValue(name) ? &group.GetValue(name) : nullptr;
}

// "%f %f"; what does not read stays 0.
lk::misc::FloatVector ReadPair(const std::string& text)
{
    float pair[2] = {0.0f, 0.0f};
    const char* at = text.c_str();
    for (float& value : pair)
    {
        char* end = nullptr;
        const float read = std::strtof(at, &end);
        if (end == at)
            break;
        value = std::isfinite(read) ? read : 0.0f;
        at = end;
    }
    return {pair[0], pair[1]};
}

float ReadFloat(const std::string* text)
{
    const float value = text ? std::strtof(text->c_str(), nullptr) : 0.0f;
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

boost::intrusive_ptr<CAction<qe::actions::CDelayAction>> CQuestView::PlaySceneEffect(const lk::String<char, 88>& name)
{
    const lk::core::CSettingsGroup& group = lk::core::GetGameDescription()
                                                ->GetSettings()
                                                .GetGroup(lk::core::SettingsName("Scene"))
                                                .GetGroup(lk::core::SettingsName(name.c_str()));
    const double duration = std::trunc(static_cast<double>(ReadFloat(FindText(group, "duration"))));
    uint32_t ms = 0;
    if (duration > kLongestEffect)
        LK_LOG("game", 2, "scene effect '%s': duration %g is too long; 0 is taken", name.c_str(), duration);
    else if (duration > 0.0)
        ms = static_cast<uint32_t>(duration);
    boost::intrusive_ptr<CAction<qe::actions::CDelayAction>> action(
        new CAction<qe::actions::CDelayAction>(ms, nullptr, nullptr));

    lk::misc::CViewController& camera = m_MainView.GetCamera();
    std::function<void()> back;
    if (const std::string* offset = FindText(group, "offset"))
    {
        const lk::misc::FloatVector by = ReadPair(*offset);
        camera.m_Enabled = false;
        camera.PanBy({by.x, by.y}, false);
        back = [this, by] { m_MainView.GetCamera().PanBy({-by.x, -by.y}, false); };
    }
    else
    {
        const float scale = ReadFloat(FindText(group, "scale"));
        const float current = std::max(camera.m_Scale.m_X, camera.m_Scale.m_Y);
        const float smallest = std::max(camera.m_MinScaleX, camera.m_MinScaleY);
        const float factor = current > 0.0f ? scale / current * smallest : 0.0f;
        // Without a usable scale the zoom and its way back would divide by zero: the effect only waits.
        if (!(factor > 0.0f) || !std::isfinite(factor))
        {
            LK_LOG("game", 2, "scene effect '%s': no usable \"scale\"; the camera stays", name.c_str());
        }
        else
        {
            const std::string* centerText = FindText(group, "center");
            const lk::misc::FloatVector center = centerText ? ReadPair(*centerText) : lk::misc::FloatVector{0, 0};
            const auto toView = [this, center] {
                return m_MainView.GetCamera().GetTransform(false).Apply({center.x, center.y});
            };
            camera.m_Enabled = false;
            camera.ZoomAt(toView(), factor, false);
            back = [this, toView, factor] { m_MainView.GetCamera().ZoomAt(toView(), 1.0f / factor, false); };
        }
    }
    // The way back glides under the clamp again.
    if (back)
    {
        action->m_Completion = [this, back](CAction<qe::actions::CDelayAction>&) {
            back();
            m_MainView.GetCamera().m_Enabled = true;
        };
    }
    GetActions().Add(action.get(), nullptr, nullptr, true);
    return action;
}
} // namespace game
