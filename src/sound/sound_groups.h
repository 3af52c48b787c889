#pragma once
// Sound groups: each sound carries a small integer group id; the audio manager keeps volumes by group name. Ids 0
// to 3 are built in ("other", "sound", "music", "voice"); further groups come from
// "properties/custom_sound_groups.xml" (root "CustomSoundGroups", elements "sound_group" with "id", the name, and
// "numeric_id", the id as decimal text). The file is read on the first lookup.
#include <cstdint>

#include "core/misc/fixed_string.h"

namespace lk::sound
{
inline constexpr const char16_t* kCustomSoundGroupsFile = u"properties/custom_sound_groups.xml";

// "other" (logged) for an id no group has.
lk::String<char, 88> GetSoundGroupName(uint8_t id);
// 0 (logged) for a name no group has.
uint8_t GetSoundGroupId(const lk::String<char, 88>& name);
// Drops the custom groups and reads the file again; a missing or unreadable file leaves none. A "numeric_id" that
// is not a decimal integer of 0 to 255 is logged and its group left out.
void LoadCustomSoundGroups();
// Forgets the custom groups, so that the next lookup reads the file again (tests change working folders).
void ResetCustomSoundGroups();
} // namespace lk::sound
