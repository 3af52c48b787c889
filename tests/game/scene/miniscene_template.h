#pragma once
// The quest view's child "miniscenes" as the game lays it out: the three states, each showing the top miniscene in
// its switch "scene" (a placeholder first) under a "minigame" layout.
#include <string>

#include "game/scene/miniscene_widget.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"

namespace lk::test
{
inline std::string MinisceneWidgetXml(int width, int height, const std::string& attributes = "")
{
    const std::string size = "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
    std::string states;
    for (const char* state : {"no_gui", "frame", "fullscreen"})
        states += std::string("<layout_widget id=\"") + state + "\" abs_pos=\"true\" " + size +
                  "><switch_widget id=\"scene\"><layout_widget id=\"empty\"/></switch_widget>"
                  "<layout_widget id=\"minigame\"/></layout_widget>";
    return "<miniscene_widget id=\"miniscenes\" abs_pos=\"true\" " + size + " hidden=\"true\" " + attributes +
           "><switch_widget id=\"states\" abs_pos=\"true\" " + size + ">" + states +
           "</switch_widget></miniscene_widget>";
}

// The widget types the template names.
inline void RegisterMinisceneTemplateTypes()
{
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMinisceneWidgetType();
}
} // namespace lk::test
