#pragma once
// What the minigame benchmarks share: the quest view template of 1366 x 768 with its "minigame" container and
// miniscene states, and a play of a quest view over a benchmark game window.
#include <cstdio>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/settings/settings.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game_frames.h"

namespace lk::bench
{
inline std::string ViewXml()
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

struct Play
{
    CBenchGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
};

// A new quest view from the template over the play's window, which it becomes the game window of.
inline bool MakeView(Play& play, const lk::core::CSettings& settings, int width, int height)
{
    play.m_View = new game::CQuestView();
    if (!play.m_View->LoadFromTemplate(settings.GetFirstGroup(), nullptr))
        return false;
    play.m_View->SetSize(static_cast<float>(width), static_cast<float>(height));
    play.m_View->SetGameWindow(&play.m_Window);
    play.m_Window.m_View = play.m_View.get();
    game::SetGameWindowInterface(&play.m_Window);
    return true;
}

// Both paths in interleaved rounds, each total divided by count; prints both per-unit figures and their ratio
// against the goal, and answers the ratio.
template <class First, class Second>
double ComparePaths(int rounds, int count, const First& first, const Second& second, const char* firstLabel,
                    const char* secondLabel, const char* unit, const char* ratioLabel, double goal)
{
    double firstUs = 0.0;
    double secondUs = 0.0;
    InterleavedRounds(rounds, first, second, firstUs, secondUs);
    firstUs /= count;
    secondUs /= count;
    const double ratio = firstUs / secondUs;
    std::printf("%-38s %9.1f us per %s\n", firstLabel, firstUs, unit);
    std::printf("%-38s %9.1f us per %s\n", secondLabel, secondUs, unit);
    std::printf("%-38s %9.2fx (goal at most %.1fx): %s\n", ratioLabel, ratio, goal, ratio <= goal ? "met" : "MISSED");
    return ratio;
}
} // namespace lk::bench
