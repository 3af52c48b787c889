#pragma once
// The music of the current level's scenes, from "properties/scene_music.xml": when a scene or miniscene opens whose
// music differs from the one playing, the old music fades out over 500 ms while the new one starts looping.
// Closing a miniscene does not switch back. Music started while the window "cutscene_window" is on screen starts
// paused. The game window owns one and loads it for each level it starts or restores.
#include <cstdint>
#include <map>

#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace qe
{
class CLevel;
class CScene;
} // namespace qe

namespace game
{
class CSceneMusic : public Listener
{
public:
    using Id = lk::String<char, 88>;

    CSceneMusic();
    CSceneMusic(const CSceneMusic&) = delete;
    CSceneMusic& operator=(const CSceneMusic&) = delete;

    // Reads the level's table (the group "level" of its id, found depth first): its "default_music_id" and one
    // child per scene with "id" and "music_id". A level not in the file is reported (level 1) and leaves the
    // default and the current scene as they were. Changes no sound.
    void Load(const qe::CLevel* level, qe::CScene* scene);
    // Switches to the scene's music unless it has none or it is the one playing.
    void OnSceneOpened(qe::CScene* scene);

    // The scene's own music, else the level's default.
    Id GetMusicOf(const qe::CScene* scene) const;
    const Id& GetCurrentMusicId() const { return m_CurrentMusicId; }
    const Id& GetDefaultMusicId() const { return m_DefaultMusicId; }
    uint32_t GetMusicHandle() const { return m_MusicHandle; }
    qe::CScene* GetCurrentScene() const { return m_CurrentScene; }

private:
    std::map<Id, Id> m_SceneMusic;
    Id m_DefaultMusicId;
    Id m_CurrentMusicId;
    uint32_t m_MusicHandle = 0;
    qe::CScene* m_CurrentScene = nullptr;
    float m_FadeOutTime = 500.0f;
    bool m_CutsceneShown = false;
};
} // namespace game
