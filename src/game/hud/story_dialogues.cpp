/*
 * Turns settings groups into one table of dialogue lines shared by the whole program.
 * GetStoryDialogues passes through LoadStoryDialogues on each call, but the file is read just on
 * the first one after the start or a reset. ReadStoryDialogues works on its arguments alone, so it
 * can fill a table from any settings root.
 */
#include "game/hud/story_dialogues.h"

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/system/game_description.h"

namespace game
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

namespace
{
// The flag sits beside the data so that a single assignment resets both.
struct Table
{
    StoryDialogues dialogues;
    bool loaded = false;
};

Table& TheTable()
{
    static Table table;
    return table;
}

// An absent key keeps the value, an empty one is 0; false for text that is no whole number.
bool ReadWhole(const CSettingsGroup& line, const char* key, int32_t& value)
{
    const CSettingsGroup::Value* found = line.FindValue(SettingsName(key));
    if (!found)
        return true;
    const std::string& text = found->text.str();
    if (text.empty())
    {
        value = 0;
        return true;
    }
    return lk::misc::ParseDecimal(text, value);
}
} // namespace

void ReadStoryDialogues(const CSettingsGroup& root, StoryDialogues& table)
{
    const CSettingsGroup* dialogues = root.FindGroup(SettingsName("dialogues"), false);
    if (!dialogues)
        return;
    for (const lk::core::SettingsGroupPtr& dialogue : dialogues->GetChildren())
    {
        const std::string id = dialogue->GetValue(SettingsName("id"));
        // The entry is created here, so a dialogue without usable lines is still present, with an
        // empty list.
        std::vector<DialogueLine>& lines = table[id];
        // Speaker and delay carry over from line to line, but start afresh for each group, even
        // when it adds to an id already in the table.
        lk::String<char, 88> actor(kPlayerActor);
        int32_t delay = kFirstLineDelay;
        size_t number = 0;
        for (const lk::core::SettingsGroupPtr& line : dialogue->GetGroup(SettingsName("lines")).GetChildren())
        {
            ++number;
            // Parsed into a copy, so a rejected line doesn't alter the carried delay: with delays
            // "5000", "x" and none, the third line gets 5000. The rejected line's actor isn't
            // carried either, as it is read after the check.
            int32_t lineDelay = delay;
            int32_t stringId = 0;
            if (!ReadWhole(*line, "delay", lineDelay) || !ReadWhole(*line, "string_id", stringId))
            {
                LK_LOG("game", 3,
                       "story dialogues: line %zu of '%.40s' has a \"delay\" or \"string_id\" that is no "
                       "whole number ('%.40s', '%.40s'); the line is left out",
                       number, id.c_str(), line->GetValue(SettingsName("delay")).c_str(),
                       line->GetValue(SettingsName("string_id")).c_str());
                continue;
            }
            if (const CSettingsGroup::Value* named = line->FindValue(SettingsName("actor")))
                actor = lk::String<char, 88>(named->text.str());
            delay = lineDelay;
            lines.push_back(DialogueLine{actor, delay, stringId});
        }
    }
}

void LoadStoryDialogues()
{
    Table& table = TheTable();
    if (table.loaded)
        return;
    // Set before the read, so a file that can't be read is tried and logged once, not on every
    // call.
    table.loaded = true;
    lk::core::CGameDescription* description = lk::core::GetGameDescription();
    if (!description->LoadAdditionalXml(lk::fs::CPath(lk::AnsiToWide(kStoryDialoguesFile))))
        LK_LOG("game", 2, "story dialogues: '%s' can not be read", kStoryDialoguesFile);
    ReadStoryDialogues(description->GetSettings(), table.dialogues);
}

const StoryDialogues& GetStoryDialogues()
{
    LoadStoryDialogues();
    return TheTable().dialogues;
}

void ResetStoryDialogues()
{
    // A reference obtained earlier from GetStoryDialogues stays valid but now sees an empty table;
    // pointers to its lines do not survive.
    TheTable() = Table{};
}
} // namespace game
