/*
 * Plays, stops and collects widget sounds by asset name, where an empty name means no sound and is
 * skipped.
 */
#include "gui/widget_sounds.h"

#include "sound/audio_manager.h"

namespace lk::gui
{
void PlayWidgetSound(const lk::String<char, 88>& name)
{
    if (name.empty())
        return;
    // -2 keeps the asset's own setting; the handle is not needed.
    static_cast<void>(lk::sound::GetAudioManager()->PlaySound(name, -2, -2, -2, -2, -2));
}

void StopWidgetSound(const lk::String<char, 88>& name)
{
    if (name.empty())
        return;
    lk::sound::GetAudioManager()->StopAsset(name, 0);
}

// Adds to what outIds already holds and keeps duplicates. The pointers in names must not be null.
void AppendSoundNames(std::vector<lk::String<char, 88>>& outIds,
                      std::initializer_list<const lk::String<char, 88>*> names)
{
    for (const lk::String<char, 88>* name : names)
    {
        if (!name->empty())
            outIds.push_back(*name);
    }
}
} // namespace lk::gui
