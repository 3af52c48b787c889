#pragma once
// The story dialogues of "properties/story_dialogues.xml": under "dialogues", one group per dialogue keyed by its
// "id", each with "lines", one group per line in order. A line names its speaker ("actor": "player" or an actor of
// the dialogue widget), its talking time ("delay", ms) and its text ("string_id"); a missing actor or delay is the
// previous line's ("player" and 10000 ms at a dialogue's start). A second dialogue of an id adds its lines to it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/settings/settings.h"

namespace game
{
struct DialogueLine
{
    lk::String<char, 88> m_Actor;
    int32_t m_Delay = 0;
    int32_t m_StringId = 0;
};

using StoryDialogues = std::map<std::string, std::vector<DialogueLine>>;

inline constexpr const char* kStoryDialoguesFile = "properties/story_dialogues.xml";
inline constexpr const char* kPlayerActor = "player";
inline constexpr int32_t kFirstLineDelay = 10000;

// Adds the dialogues of the root's "dialogues" group to the table. A "delay" or "string_id" that is no whole number
// is a data error: logged, and its line left out.
void ReadStoryDialogues(const lk::core::CSettingsGroup& root, StoryDialogues& table);
// Loads the file into the application description and builds the table from it, once; later calls do nothing.
void LoadStoryDialogues();
// The table, built on first use.
const StoryDialogues& GetStoryDialogues();
// Empties the table; the next use builds it again (tests).
void ResetStoryDialogues();
} // namespace game
