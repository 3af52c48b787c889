#pragma once
// What the game benchmarks share: a game window that is never busy, timing drawn frames, and a quest view over a
// level on it.
#include <memory>
#include <string>
#include <utility>

#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "graphics/renderer.h"
#include "qe/level.h"

namespace lk::bench
{
// The game window the game's widgets ask for: never busy, no active object, the quest view given.
class CBenchGameWindow : public game::IGameWindow
{
public:
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return false; }
    game::CActiveObject* GetActiveObject() const override { return nullptr; }
    game::CQuestView* GetQuestView() const override { return m_View; }
    game::CQuestView* m_View = nullptr;
};

// The main thread's CPU microseconds summed over `frames` frames numbered from `first`, each a time tick and then
// draw(frame) between the renderer's begin and end; -1 when a frame cannot be drawn.
template <class Draw> double DrawnFramesUs(lk::graphics::CRenderer& renderer, int first, int frames, const Draw& draw)
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    double total = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double start = ThreadCpuUs();
        time->Tick();
        if (!renderer.BeginFrame())
            return -1.0;
        draw(first + i);
        if (!renderer.EndFrame())
            return -1.0;
        total += ThreadCpuUs() - start;
    }
    return total;
}

// A quest view of the design size with its "minigame" container and the miniscene widget's states.
inline std::string QuestViewXml()
{
    const std::string size = "width=\"1366\" height=\"768\"";
    std::string states;
    for (const char* state : {"no_gui", "frame", "fullscreen"})
        states += std::string("<layout_widget id=\"") + state + "\" abs_pos=\"true\" " + size +
                  "><switch_widget id=\"scene\"><layout_widget id=\"empty\"/></switch_widget>"
                  "<layout_widget id=\"minigame\"/></layout_widget>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget id=\"quest_view\" " + size +
           "><layout_widget id=\"minigame\" abs_pos=\"true\" " + size +
           " fade_in=\"0\" fade_out=\"0\"/><miniscene_widget id=\"miniscenes\" abs_pos=\"true\" " + size +
           " hidden=\"true\"><switch_widget id=\"states\" abs_pos=\"true\" " + size + ">" + states +
           "</switch_widget></miniscene_widget></quest_view_widget>";
}
// A quest view on a game window of its own.
struct MinigameRoom
{
    CBenchGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
};

// A new quest view from the template, of the size, over the room's window, which becomes the game's window.
inline bool MakeView(MinigameRoom& room, const lk::core::CSettings& viewTemplate, int width, int height)
{
    room.m_View = new game::CQuestView();
    if (!room.m_View->LoadFromTemplate(viewTemplate.GetFirstGroup(), nullptr))
        return false;
    room.m_View->SetSize(static_cast<float>(width), static_cast<float>(height));
    room.m_View->SetGameWindow(&room.m_Window);
    room.m_Window.m_View = room.m_View.get();
    // Before the level: its minigames reach the view through the game window they find.
    game::SetGameWindowInterface(&room.m_Window);
    return true;
}

// A new view showing the level that load() gives, loaded once the view stands (its minigames are made as the level's
// scripts start, and the view hosts those made after it); false when either is missing.
template <class Load>
bool StartView(MinigameRoom& room, const lk::core::CSettings& settings, int width, int height, const Load& load)
{
    if (!MakeView(room, settings, width, height))
        return false;
    std::unique_ptr<qe::CLevel> level = load();
    if (!level)
        return false;
    room.m_View->SetLevel(std::move(level));
    return true;
}
} // namespace lk::bench
