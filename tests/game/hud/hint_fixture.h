#pragma once
// The hint button and marker over the inventory tests' root: a button with two skins of five state clips each
// (the "gold" skin's free clip is cycled), and a marker with its clip and skin; the widget types they need.
#include <string>

#include "game/hud/hint_button.h"
#include "game/hud/hint_widget.h"
#include "game/hud/inventory_fixture.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/universal_button_widget.h"

namespace lk::test
{
// The clips of one skin: normal is cycled, the apply clips last 2 s, the finish 1 s.
inline std::string HintSkinXml(const std::string& id, bool cycledFree = false)
{
    return "<switch_widget id=\"" + id + R"(" width="60" height="60">
        <timed_clip_widget id="hint_normal" visual_duration="1000" cycled="true"/>
        <timed_clip_widget id="hint_free_apply" visual_duration="2000" cycled=")" +
           (cycledFree ? "true" : "false") + R"("/>
        <timed_clip_widget id="hint_paid_apply" visual_duration="2000"/>
        <layout_widget id="hint_normal_refreshing"><timed_clip_widget id="hint_normal_refreshing" visual_duration="5000"/></layout_widget>
        <timed_clip_widget id="hint_normal_finish" visual_duration="1000"/>
    </switch_widget>)";
}

inline std::string HintButtonXml()
{
    return R"(<hint_button id="hint_button" abs_pos="true" x="900" y="0" width="60" height="60">
        <universal_button id="hint_area" abs_pos="true" width="60" height="60"/>
        <skin_widget id="hint_skin" width="60" height="60">)" +
           HintSkinXml("default_skin") + HintSkinXml("gold", true) + "</skin_widget></hint_button>";
}

// The marker's clip lasts 3 s in either skin.
inline std::string HintMarkerXml(const char* type, const char* id)
{
    std::string skins;
    for (const char* skin : {"default_skin", "gold"})
        skins +=
            std::string("<layout_widget id=\"") + skin +
            R"(" width="40" height="40"><timed_clip_widget id="hint_clip" visual_duration="3000"/></layout_widget>)";
    return std::string("<") + type + " id=\"" + id +
           R"(" abs_pos="true" width="40" height="40" fade_in="0" fade_out="0">
        <skin_widget id="hint_skin" width="40" height="40">)" +
           skins + "</skin_widget></" + type + ">";
}

inline void RegisterHintWidgetTypes()
{
    game::RegisterUniversalButtonType();
    game::RegisterSwitchWidgetType();
    game::RegisterSkinWidgetType();
    game::RegisterTimedClipWidgetType();
    game::RegisterHintButtonType();
    game::RegisterHintWidgetType();
}
} // namespace lk::test
