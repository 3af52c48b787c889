/*
 * Keeps one looping track matched to the scene on screen. Load fills a map from scene id to music
 * id plus a level default; scene events then call OnSceneOpened, which looks up the id, fades out
 * the old sound and starts the new one, keeping its handle for the next change. The cutscene
 * window's listeners only maintain a flag, read when a track starts.
 */
#include "game/app/scene_music.h"

#include <string>

#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/settings/settings.h"
#include "game/scene/scene_events.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_view.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
constexpr const char* kFile = "properties/scene_music.xml";
const CSceneMusic::Id kCutsceneWindow("cutscene_window");
} // namespace

CSceneMusic::CSceneMusic()
{
    On(detail::Any{MinisceneOpenedEvent(), SceneOpenedEvent()},
       [this](const qe::CSceneView& view) { OnSceneOpened(view.GetScene()); });
    On(WidgetEvents::Shown().Get(kCutsceneWindow), [this](const WidgetRef&) { m_CutsceneShown = true; });
    On(WidgetEvents::Closed().Get(kCutsceneWindow), [this](const WidgetRef&) { m_CutsceneShown = false; });
}

void CSceneMusic::Load(const qe::CLevel* level, qe::CScene* scene)
{
    // Cleared before the file is read, so a failed load leaves no scene entries of the previous
    // level behind; every scene then gets the default.
    m_SceneMusic.clear();
    lk::core::CSettings settings;
    if (!settings.LoadXml(std::string(kFile)))
        return;
    const std::string levelId = level ? level->GetId().c_str() : "";
    const lk::core::CSettingsGroup* entry =
        level
            ? settings.FindGroupWithValue(lk::core::SettingsName("level"), lk::core::SettingsName("id"), levelId, true)
            : nullptr;
    if (!entry)
    {
        lk::diag::ShowMessage(1, "Scene music", "Can't find level '%s' in scene_music.xml", levelId.c_str());
        return;
    }
    m_DefaultMusicId = Id(entry->GetValue(lk::core::SettingsName("default_music_id")).c_str());
    // A scene id listed twice keeps the music of its last entry.
    for (const lk::core::SettingsGroupPtr& child : entry->GetChildren())
        m_SceneMusic[Id(child->GetValue(lk::core::SettingsName("id")).c_str())] =
            Id(child->GetValue(lk::core::SettingsName("music_id")).c_str());
    m_CurrentScene = scene;
}

CSceneMusic::Id CSceneMusic::GetMusicOf(const qe::CScene* scene) const
{
    if (scene)
    {
        const auto found = m_SceneMusic.find(Id(scene->GetId().c_str()));
        if (found != m_SceneMusic.end())
            return found->second;
    }
    return m_DefaultMusicId;
}

void CSceneMusic::OnSceneOpened(qe::CScene* scene)
{
    m_CurrentScene = scene;
    const Id music = GetMusicOf(scene);
    // The music is compared, not the scene: two scenes sharing a track pass without a restart. An
    // empty id stops nothing, so the old track plays on.
    if (music.empty() || music == m_CurrentMusicId)
        return;
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    // The handle is 0 until the first track starts, so there is nothing to fade yet.
    if (m_MusicHandle != 0)
        static_cast<void>(audio->StopSound(m_MusicHandle, m_FadeOutTime));
    m_CurrentMusicId = music;
    m_MusicHandle = audio->PlaySound(m_CurrentMusicId, -2.0f, 100.0f, -2, -1, -2);
    LK_LOG("game", 1, "scene music: '%s' for scene '%s' (sound %u)", m_CurrentMusicId.c_str(),
           scene ? scene->GetId().c_str() : "", m_MusicHandle);
    if (m_CutsceneShown)
        static_cast<void>(audio->SetPaused(m_MusicHandle, true));
}
} // namespace game
