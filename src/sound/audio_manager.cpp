#include "sound/audio_manager.h"

#include "res/resource_manager.h"

namespace lk::sound
{
namespace
{
CAudioManager* g_AudioManager = nullptr;
}

void CBaseAudioManager::SetAllPaused(bool pause)
{
    if (pause)
        ++m_PauseCount;
    else if (m_PauseCount > 0)
        --m_PauseCount;
}

void CBaseAudioManager::StopAllSounds() {}

void CBaseAudioManager::StopSoundsOfType(CSoundType* /*type*/) {}

void CBaseAudioManager::PlaySound(const lk::String<char, 88>& name, int32_t /*pan*/, int32_t /*volume*/,
                                  int32_t /*priority*/, int32_t /*repeatCount*/, int32_t /*last*/)
{
    if (name.empty())
        return;
    ++m_PlayRequests;
    m_LastPlayRequest = name.c_str();
}

void CAudioManager::Update() {}

CAudioManager* GetAudioManager()
{
    if (!g_AudioManager)
    {
        g_AudioManager = new CAudioManager();
        // Releasing all resources silences every sound first, while the audio manager exists.
        lk::res::SetStopAllSoundsHandler([] { g_AudioManager->StopAllSounds(); });
    }
    return g_AudioManager;
}

void DestroyAudioManager()
{
    lk::res::SetStopAllSoundsHandler(nullptr);
    delete g_AudioManager;
    g_AudioManager = nullptr;
}

bool HasAudioManager()
{
    return g_AudioManager != nullptr;
}
} // namespace lk::sound
