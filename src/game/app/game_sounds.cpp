/*
 * Turns events of the HUD and of minigames into sounds, through a table of ids filled once in the
 * constructor. The subscriptions made there all end in Play, which looks the id up and passes the
 * asset to the audio manager. Two flags, switched when a minigame starts or closes, decide whether
 * a ready event is heard at all.
 */
#include "game/app/game_sounds.h"

#include "core/settings/settings.h"
#include "core/system/game_description.h"
#include "game/hud/hud_events.h"
#include "game/scene/minigame.h"
#include "sound/audio_manager.h"

namespace game
{
CGameSounds& CGameSounds::GetInstance()
{
    static CGameSounds instance(lk::core::GetGameDescription()->GetSettings());
    return instance;
}

CGameSounds::CGameSounds(const lk::core::CSettingsGroup& settings)
{
    if (const lk::core::CSettingsGroup* table = settings.FindGroup(lk::core::SettingsName("GameSounds"), true))
    {
        for (const lk::core::SettingsGroupPtr& child : table->GetChildren())
            m_Sounds[Id(child->GetValue(lk::core::SettingsName("id")).c_str())] =
                Id(child->GetValue(lk::core::SettingsName("sound")).c_str());
    }
    On(MinigameStartedEvent(), [this](const MinigamePtr& minigame) {
        // A null minigame counts as one without the skip, so the hint's sound stays armed.
        const bool skip = minigame && minigame->UsesMinigameHud();
        m_SkipReadyArmed = skip;
        m_HintReadyArmed = !skip;
    });
    On(MinigameClosedEvent(), [this](const MinigamePtr&) {
        m_SkipReadyArmed = false;
        m_HintReadyArmed = true;
    });
    On(HintReadyEvent(), [this] {
        if (m_HintReadyArmed)
            Play(Id("hint_ready"));
    });
    On(HintApplyEvent(), [this] { Play(Id("hint_apply")); });
    On(SkipReadyEvent(), [this] {
        if (m_SkipReadyArmed)
            Play(Id("skip_ready"));
    });
    On(SkipApplyEvent(), [this] { Play(Id("skip_apply")); });
    On(NoteAddEvent(), [this](const lk::String<char, 88>&) { Play(Id("notepad_add_note")); });
}

CGameSounds::~CGameSounds() = default;

uint32_t CGameSounds::Play(const Id& id)
{
    // Looked up with find, since operator[] would add an unknown id to the table that GetSounds
    // hands out.
    const auto found = m_Sounds.find(id);
    if (found == m_Sounds.end())
        return 0;
    return lk::sound::GetAudioManager()->PlaySound(found->second, -2.0f, -2.0f, -2, -2, -2);
}
} // namespace game
