#include "sound/audio_manager.h"

#include <cmath>
#include <vector>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "res/files_factory.h"
#include "res/resource_manager.h"
#include "sound/openal/al_output.h"

namespace lk::sound
{
namespace
{
CAudioManager* g_AudioManager = nullptr;

int32_t NowMs()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    return time ? time->GetTime() : 0;
}
} // namespace

CBaseAudioManager::~CBaseAudioManager()
{
    CBaseAudioManager::StopAllSounds();
}

void CBaseAudioManager::SetAllPaused(bool pause)
{
    if (pause)
        ++m_PauseCount;
    else if (m_PauseCount > 0)
        --m_PauseCount;
    else
        return;
    for (const auto& entry : m_Sounds)
        static_cast<void>(SetPaused(entry.first, pause)); // every handle is known
}

void CBaseAudioManager::StopAllSounds()
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();)
        it = RemoveSound(it);
}

std::map<uint32_t, CBaseAudioManager::SoundInstance>::iterator
CBaseAudioManager::RemoveSound(std::map<uint32_t, SoundInstance>::iterator it)
{
    if (it->second.m_Voice && m_Pool)
        m_Pool->Release(it->second.m_Voice);
    return m_Sounds.erase(it);
}

ISoundSource* CBaseAudioManager::StartVoice(const lk::String<char, 88>& name, int32_t volume, int32_t repeatCount)
{
    lk::res::FileAsset file;
    if (lk::res::CFilesFactory::GetInstance()->GetFile(name, file) != lk::res::kOk || !file.data.data)
    {
        LK_LOG("sound", 2, "sound asset \"%s\" not found", name.c_str());
        return nullptr;
    }
    ISoundSource* voice = m_Pool->Acquire(file.data.data, file.data.size);
    if (!voice)
    {
        LK_LOG("sound", 2, "sound \"%s\" cannot start", name.c_str());
        return nullptr;
    }
    voice->SetLooping(repeatCount == -1);
    voice->SetGain(static_cast<float>(volume) / 100.0f);
    voice->Start();
    if (voice->IsStopped())
    {
        // Headers without a single decodable sample: nothing to play.
        LK_LOG("sound", 2, "sound \"%s\" has nothing to play", name.c_str());
        m_Pool->Release(voice);
        return nullptr;
    }
    return voice;
}

void CBaseAudioManager::StopSoundsOfType(CSoundType* /*type*/) {}

uint32_t CBaseAudioManager::PlaySound(const lk::String<char, 88>& name, int32_t /*pan*/, int32_t volume,
                                      int32_t /*priority*/, int32_t repeatCount, int32_t /*last*/)
{
    if (name.empty())
        return 0;
    SoundInstance sound;
    sound.m_Asset = name;
    if (volume != -2)
        sound.m_Volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    if (m_Pool && !(sound.m_Voice = StartVoice(name, sound.m_Volume, repeatCount)))
        return 0;
    // Handles are never reused within a run, so a stale handle can't reach a newer sound; 0 is skipped on wrap.
    uint32_t handle = m_NextHandle++;
    if (handle == 0)
        handle = m_NextHandle++;
    m_Sounds[handle] = sound;
    // A sound started while everything is paused waits for the matching resumes.
    for (int32_t i = 0; i < m_PauseCount; ++i)
        static_cast<void>(SetPaused(handle, true));
    return handle;
}

const CBaseAudioManager::SoundInstance* CBaseAudioManager::FindSound(uint32_t handle) const
{
    const auto it = m_Sounds.find(handle);
    return it == m_Sounds.end() ? nullptr : &it->second;
}

CBaseAudioManager::SoundInstance* CBaseAudioManager::FindSound(uint32_t handle)
{
    const auto it = m_Sounds.find(handle);
    return it == m_Sounds.end() ? nullptr : &it->second;
}

bool CBaseAudioManager::StopSound(uint32_t handle, float fadeSeconds)
{
    SoundInstance* sound = FindSound(handle);
    if (!sound || sound->m_Stopping)
        return false;
    if (!(fadeSeconds > 0.0f))
    {
        RemoveSound(m_Sounds.find(handle));
        return true;
    }
    sound->m_Stopping = true;
    sound->m_StopAt = NowMs() + static_cast<int32_t>(std::lround(std::fmin(fadeSeconds, 3600.0f) * 1000.0f));
    return true;
}

void CBaseAudioManager::StopAsset(const lk::String<char, 88>& name, float fadeSeconds)
{
    std::vector<uint32_t> handles;
    for (const auto& [handle, sound] : m_Sounds)
        if (sound.m_Asset == name && !sound.m_Stopping)
            handles.push_back(handle);
    for (uint32_t handle : handles)
        static_cast<void>(StopSound(handle, fadeSeconds)); // each is known and not stopping
}

bool CBaseAudioManager::SetPaused(uint32_t handle, bool pause)
{
    SoundInstance* sound = FindSound(handle);
    if (!sound)
        return false;
    if (pause && ++sound->m_Pauses == 1 && sound->m_Voice)
        sound->m_Voice->Pause();
    else if (!pause && sound->m_Pauses > 0 && --sound->m_Pauses == 0 && sound->m_Voice)
        sound->m_Voice->Resume();
    return true;
}

bool CBaseAudioManager::IsPaused(uint32_t handle) const
{
    const SoundInstance* sound = FindSound(handle);
    return sound && sound->m_Pauses > 0;
}

bool CBaseAudioManager::SetVolume(uint32_t handle, int32_t volume, float /*fadeSeconds*/, float /*delaySeconds*/)
{
    SoundInstance* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->m_Volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    if (sound->m_Voice)
        sound->m_Voice->SetGain(static_cast<float>(sound->m_Volume) / 100.0f);
    return true;
}

int32_t CBaseAudioManager::GetVolume(uint32_t handle) const
{
    const SoundInstance* sound = FindSound(handle);
    return sound ? sound->m_Volume : 0;
}

int32_t CBaseAudioManager::GetAssetVolume(uint32_t handle) const
{
    return FindSound(handle) ? 100 : 0;
}

int32_t CBaseAudioManager::GetAssetRepeatCount(const lk::String<char, 88>& /*name*/) const
{
    return 0;
}

int32_t CBaseAudioManager::GetAssetDuration(const lk::String<char, 88>& /*name*/) const
{
    return -1;
}

int32_t CBaseAudioManager::GetDuration(uint32_t handle) const
{
    const SoundInstance* sound = FindSound(handle);
    if (sound && sound->m_Voice)
        return static_cast<int32_t>(std::lround(sound->m_Voice->GetDuration() * 1000.0));
    return sound ? GetAssetDuration(sound->m_Asset) : -1;
}

bool CBaseAudioManager::SetPlayPosition(uint32_t handle, float seconds)
{
    SoundInstance* sound = FindSound(handle);
    if (!sound)
        return false;
    sound->m_Position = seconds > 0.0f ? seconds : 0.0f;
    if (sound->m_Voice)
        sound->m_Voice->Seek(sound->m_Position);
    return true;
}

bool CBaseAudioManager::IsPlaying(uint32_t handle) const
{
    return FindSound(handle) != nullptr;
}

void CBaseAudioManager::DropStoppedSounds()
{
    const int32_t now = NowMs();
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();)
    {
        SoundInstance& sound = it->second;
        if (sound.m_Voice)
            sound.m_Voice->Update();
        const bool ended = sound.m_Voice && sound.m_Voice->IsStopped();
        it = ended || (sound.m_Stopping && now - sound.m_StopAt >= 0) ? RemoveSound(it) : std::next(it);
    }
}

CAudioManager::CAudioManager()
{
    // The output exists once per process. A manager made while another holds it (one about to replace the other)
    // does not take it over, so that the first one's end cannot close it under the second.
    if (GetAlSourcePool())
    {
        LK_LOG("sound", 2, "the audio output is already open: this audio manager plays nothing");
        return;
    }
    m_OwnsOutput = true;
    m_Available = OpenAudioDevice(true);
    SetPool(GetAlSourcePool());
}

CAudioManager::CAudioManager(IVoicePool* pool) : CBaseAudioManager(pool) {}

CAudioManager::~CAudioManager()
{
    StopAllSounds();
    if (m_OwnsOutput)
        CloseAudioDevice(true);
}

void CAudioManager::Update()
{
    DropStoppedSounds();
}

void InstallAudioManager(std::unique_ptr<CAudioManager> manager)
{
    DestroyAudioManager();
    g_AudioManager = manager.release();
    if (g_AudioManager)
        // Releasing all resources silences every sound first, while the audio manager exists.
        lk::res::SetStopAllSoundsHandler([] { g_AudioManager->StopAllSounds(); });
}

CAudioManager* GetAudioManager()
{
    if (!g_AudioManager)
        InstallAudioManager(std::make_unique<CAudioManager>());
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
