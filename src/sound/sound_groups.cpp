/*
 * Translates between sound group names and ids, looking first at the built-in table and then at a
 * list read from an XML file. Both lookups go through EnsureLoaded, which fills the shared list
 * once; loading again replaces it and a reset empties it. As the built-in table comes first, a
 * custom group cannot take over a built-in name or id. Among custom groups with the same name or
 * id, the first in the file wins.
 */
#include "sound/sound_groups.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/settings/settings.h"
#include "core/system/engine_constants.h"

namespace lk::sound
{
namespace
{
struct SCustomGroup
{
    lk::String<char, 88> name;
    // As written in the file: ids are matched by their decimal text.
    std::string numericText;
    uint8_t id = 0;
};

struct SCustomGroups
{
    bool loaded = false;
    std::vector<SCustomGroup> groups;
};

// A function-local static is made on first use, so a lookup during the start-up of other static
// objects still finds a constructed list.
SCustomGroups& Groups()
{
    static SCustomGroups groups;
    return groups;
}

void EnsureLoaded()
{
    if (!Groups().loaded)
        LoadCustomSoundGroups();
}

// A whole decimal integer of 0 to 255; an empty text is 0.
std::optional<uint8_t> ParseNumericId(const std::string& text)
{
    if (text.empty())
        return 0;
    int value = -1;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit, so "12a" is refused because ptr
    // falls short of the end. "300" parses whole and is refused by the range check.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > 255)
        return std::nullopt;
    return static_cast<uint8_t>(value);
}
} // namespace

void LoadCustomSoundGroups()
{
    SCustomGroups& state = Groups();
    // Set before the early returns below, so a missing or unreadable file counts as loaded and is
    // not looked for again on every lookup.
    state.loaded = true;
    state.groups.clear();
    // Through the file sources, so the file may come from a game pack. Most games have none: no error then.
    if (!lk::fs::GetFileAccess()->Exists(lk::fs::CPath(kCustomSoundGroupsFile)))
        return;
    lk::core::CSettings settings;
    if (!settings.LoadXml(std::u16string(kCustomSoundGroupsFile)))
        return;
    const lk::core::CSettingsGroup* root = settings.FindGroup("CustomSoundGroups");
    if (!root)
        return;
    for (const lk::core::SettingsGroupPtr& child : root->GetChildren())
    {
        if (!(child->GetName() == lk::core::SettingsName("sound_group")))
            continue;
        const std::string& name = child->GetValue("id");
        const std::string& numeric = child->GetValue("numeric_id");
        const std::optional<uint8_t> id = ParseNumericId(numeric);
        if (!id)
        {
            LK_LOG("sound", 3, "Sound group '%s' has a numeric_id '%s' that is not a whole number of 0 to 255; skipped",
                   name.c_str(), numeric.c_str());
            // Only this group is dropped; the ones after it are still read.
            continue;
        }
        state.groups.push_back({lk::String<char, 88>(name), numeric, *id});
    }
}

void ResetCustomSoundGroups()
{
    // A fresh state also has loaded set to false, which is what makes the next lookup read the
    // file.
    Groups() = SCustomGroups();
}

lk::String<char, 88> GetSoundGroupName(uint8_t id)
{
    EnsureLoaded();
    // Built-in ids are the indexes of the table: with its four names, 2 gives "music", while 7
    // goes on to the custom groups and is compared as the text "7".
    if (id < lk::core::kSoundGroupNames.size())
        return lk::core::kSoundGroupNames[id];
    const std::string text = std::to_string(id);
    for (const SCustomGroup& group : Groups().groups)
        if (group.numericText == text)
            return group.name;
    LK_LOG("sound", 3, "Can not find specified sound group num '%d'", static_cast<int>(id));
    return lk::core::kSoundGroupNames[0];
}

uint8_t GetSoundGroupId(const lk::String<char, 88>& name)
{
    EnsureLoaded();
    for (size_t i = 0; i < lk::core::kSoundGroupNames.size(); ++i)
        if (name == lk::core::kSoundGroupNames[i])
            return static_cast<uint8_t>(i);
    for (const SCustomGroup& group : Groups().groups)
        if (group.name == name)
            return group.id;
    LK_LOG("sound", 3, "Can not find specified sound group '%s'", name.c_str());
    return 0;
}
} // namespace lk::sound
