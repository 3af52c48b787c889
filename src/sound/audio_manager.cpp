/*
 * Keeps the table of sounds now being played and controls them by handle, by asset name or by
 * group. Play looks the asset up in the sounds factory, makes an instance under a new handle and
 * starts it; Update then advances the instances and removes those that have stopped. Master
 * volume, group volumes and ducking by priority combine into one level per sound, and a change to
 * one of them has the affected sounds apply their gain again. The ducking counts have to match the
 * instances that were started, so a started sound leaves the table through Remove. CAudioManager
 * adds the audio output and periodic statistics, and the functions at the end hold the one
 * installed manager.
 */
#include "sound/audio_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/diag/log.h"
#include "core/io/safe_file.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "res/resource_manager.h"
#include "sound/openal/al_output.h"
#include "sound/sound_groups.h"
#include "sound/sound_type.h"
#include "sound/sounds_factory.h"

namespace lk::sound
{
namespace
{
CAudioManager* g_AudioManager = nullptr;

// The statistics are written once more than this many milliseconds have passed since the last
// ones.
constexpr uint32_t kStatisticsPeriodMs = 5000;

float Clamp(float value, float low, float high)
{
    // A value that is not a number passes through both comparisons unchanged; GetEffectiveLevel
    // later turns it into silence.
    return std::min(std::max(value, low), high);
}
} // namespace

// The pool is kept as a plain pointer and may be replaced later through SetPool, as CAudioManager
// does once its output is open.
CBaseAudioManager::CBaseAudioManager(IVoicePool* pool) : m_Clock(GetAudioClock()), m_Pool(pool) {}

CBaseAudioManager::~CBaseAudioManager()
{
    // Named with its class because a destructor does not reach a derived class's override; a
    // derived manager has to do its own stopping in its own destructor.
    CBaseAudioManager::StopAll(0.0f);
    m_Groups.clear();
    // The ducking counts are dropped along with the sounds, so the instances need not go through
    // Remove here.
    m_Ducking.clear();
    m_Sounds.clear();
}

// Gives null both for an unknown asset and while there is no sounds factory, so the asset
// operations fail quietly in either case.
CSoundType* CBaseAudioManager::FindType(const Name& name)
{
    lk::res::CSoundsFactory* factory = lk::res::CSoundsFactory::GetInstance();
    return factory ? factory->GetSoundType(name) : nullptr;
}

CSoundImpl* CBaseAudioManager::FindSound(uint32_t handle) const
{
    const auto it = m_Sounds.find(handle);
    return it == m_Sounds.end() ? nullptr : it->second.get();
}

// Over a copy of the handles: a step may remove nothing, but a caller's override may call back into the table.
template <class F> void CBaseAudioManager::ForEachInstance(F f)
{
    std::vector<uint32_t> handles;
    handles.reserve(m_Sounds.size());
    for (const auto& entry : m_Sounds)
        handles.push_back(entry.first);
    // Each handle is looked up again just before its call, so a sound removed by an earlier step
    // is skipped. Sounds added during the walk are not visited.
    for (uint32_t handle : handles)
        if (CSoundImpl* sound = FindSound(handle))
            f(handle, *sound);
}

void CBaseAudioManager::ApplyGainToAll()
{
    ForEachInstance([](uint32_t, CSoundImpl& sound) { sound.ApplyGain(); });
}

// Combines the sound's volume, ducking, group volume and master volume, all on a scale of 100.
// Ducking is a percentage added to the volume, so a negative one lowers it: volume 80 with ducking
// -50 gives 40, a group at 50 makes that 20, and a master at 100 leaves 20.
int32_t CBaseAudioManager::GetEffectiveLevel(const CSoundImpl& sound) const
{
    const float ducking = GetDuckingFor(sound.GetPriority());
    const float volume = sound.GetVolume();
    const float level = (volume + volume * ducking / 100.0f) * GetGroupVolume(GetSoundGroupName(sound.GetGroupId())) /
                        100.0f * m_MasterVolume / 100.0f;
    // Written so that a level that is not a number counts as silence.
    if (!(level > 0.0f))
        return 0;
    // Positive ducking can push the level past 100, hence the cap. The cast drops the fraction, so
    // a level below 1 becomes 0.
    return static_cast<int32_t>(std::min(level, 100.0f));
}

bool CBaseAudioManager::IsAvailable() const
{
    return m_Available;
}

uint32_t CBaseAudioManager::GetSoundCount() const
{
    return static_cast<uint32_t>(m_Sounds.size());
}

void CBaseAudioManager::SetMasterVolume(float volume)
{
    // Clamped before it is stored, so GetMasterVolume may return something other than what was
    // passed in. The sounds already playing have to apply their gain again to follow the change.
    m_MasterVolume = Clamp(volume, 0.0f, 100.0f);
    ApplyGainToAll();
}

float CBaseAudioManager::GetMasterVolume() const
{
    return m_MasterVolume;
}

void CBaseAudioManager::AddGroup(const Name& group)
{
    // A group that exists already keeps its volume; only a new one starts at 100.
    m_Groups.try_emplace(group, 100.0f);
}

// Tells whether the handle is in the table, so it also holds for a paused sound, and for a stopped
// one until Update removes it.
bool CBaseAudioManager::IsPlaying(uint32_t handle) const
{
    return FindSound(handle) != nullptr;
}

bool CBaseAudioManager::HasSoundAsset(const Name& name)
{
    return FindType(name) != nullptr;
}

// False for an unknown handle as well as for an instance that fails to start; Play discards the
// instance in both cases.
bool CBaseAudioManager::StartSound(uint32_t handle, float pan, float volume, int32_t priority, int32_t repeatCount,
                                   int32_t reserved)
{
    CSoundImpl* sound = FindSound(handle);
    return sound && sound->Start(pan, volume, priority, repeatCount, reserved);
}

// Returns 0 when nothing was started: an empty name, an unknown asset, a type that refuses to
// start now, or a failed start. A null group leaves the instance in the group it was constructed
// with.
uint32_t CBaseAudioManager::Play(const Name& name, const Name* group, float pan, float volume, int32_t priority,
                                 int32_t repeatCount, int32_t reserved)
{
    if (name.empty())
        return 0;
    CSoundType* type = FindType(name);
    if (!type || !type->CanStart())
        return 0;
    const uint32_t handle = NewHandle();
    auto sound = std::make_unique<CSoundImpl>(*this, *type);
    if (group)
        sound->SetGroupId(GetSoundGroupId(*group));
    // The instance has to be in the table before it is started, because StartSound finds it by its
    // handle.
    m_Sounds[handle] = std::move(sound);
    if (!StartSound(handle, pan, volume, priority, repeatCount, reserved))
    {
        // Erased directly and not through Remove: its priority has not been counted yet, and
        // Remove would take one off the count.
        m_Sounds.erase(handle);
        return 0;
    }
    // Started while the game is paused: it waits for as many resumes as there are pauses over its clock.
    int32_t depth = 0;
    // Adds up the pauses of the clock and of its ancestors: one pause on the clock and two on its
    // parent make three, so the new sound is paused three times.
    for (const lk::core::CTimeLine* line = m_Clock; line; line = line->m_Parent)
        depth += line->m_PauseCount;
    for (int32_t i = 0; i < depth; ++i)
        static_cast<void>(SetPaused(handle, true)); // the handle was just made
    // Counted only now that the start has succeeded. The priority is read back from the instance,
    // so that the one counted is the one Remove will later take off.
    OnPriorityStarted(m_Sounds[handle]->GetPriority());
    return handle;
}

uint32_t CBaseAudioManager::PlaySoundInGroup(const Name& name, const Name& group, float pan, float volume,
                                             int32_t priority, int32_t repeatCount, int32_t reserved)
{
    return Play(name, &group, pan, volume, priority, repeatCount, reserved);
}

uint32_t CBaseAudioManager::PlaySound(const Name& name, float pan, float volume, int32_t priority, int32_t repeatCount,
                                      int32_t reserved)
{
    return Play(name, nullptr, pan, volume, priority, repeatCount, reserved);
}

bool CBaseAudioManager::SetPaused(uint32_t handle, bool pause)
{
    return OnSound(handle, [pause](CSoundImpl& sound) { pause ? sound.Pause() : sound.Resume(); });
}

void CBaseAudioManager::SetGroupPaused(const Name& group, bool pause)
{
    ForEachInstance([&](uint32_t, CSoundImpl& sound) {
        // Sounds already in the wanted state are skipped, so pausing a group twice does not pause
        // its sounds a second time. SetAllPaused makes no such check and passes the call on to
        // each sound.
        if (sound.IsPaused() == pause || !(GetSoundGroupName(sound.GetGroupId()) == group))
            return;
        if (pause)
            sound.Pause();
        else
            sound.Resume();
    });
}

void CBaseAudioManager::SetAllPaused(bool pause)
{
    ForEachInstance([&](uint32_t handle, CSoundImpl&) { static_cast<void>(SetPaused(handle, pause)); });
}

bool CBaseAudioManager::IsPaused(uint32_t handle) const
{
    return FromSound(handle, false, [](const CSoundImpl& sound) { return sound.IsPaused(); });
}

// The result tells whether the asset is known, not whether one of its sounds was playing.
bool CBaseAudioManager::StopAsset(const Name& name, float fade)
{
    const CSoundType* type = FindType(name);
    if (!type)
        return false;
    ForEachInstance([&](uint32_t handle, CSoundImpl& sound) {
        if (&sound.GetType() == type)
            static_cast<void>(StopSound(handle, fade)); // a stopped one says so and is left
    });
    return true;
}

// Starts the stop but leaves the instance in the table; a later Update removes it once it reports
// itself stopped. A second call on a sound that has stopped returns false.
bool CBaseAudioManager::StopSound(uint32_t handle, float fade)
{
    CSoundImpl* sound = FindSound(handle);
    if (!sound || sound->IsStopped())
        return false;
    // The volume is sent towards zero over the same fade that StopWithFade is given, with no
    // delay, so both run together.
    sound->SetVolume(0.0f, fade, 0.0f);
    sound->StopWithFade(fade);
    return true;
}

void CBaseAudioManager::StopAll(float fade)
{
    ForEachInstance([&](uint32_t handle, CSoundImpl&) { static_cast<void>(StopSound(handle, fade)); });
}

void CBaseAudioManager::StopGroup(const Name& group, float fade)
{
    ForEachInstance([&](uint32_t, CSoundImpl& sound) {
        if (GetSoundGroupName(sound.GetGroupId()) == group)
            sound.StopWithFade(fade);
    });
}

// A handle operation on the instance: false for an unknown handle.
template <class F> bool CBaseAudioManager::OnSound(uint32_t handle, F f) const
{
    CSoundImpl* sound = FindSound(handle);
    if (sound)
        f(*sound);
    return sound != nullptr;
}

// An asset operation on the asset's defaults: false for an unknown asset.
template <class F> bool CBaseAudioManager::OnType(const Name& name, F f)
{
    CSoundType* type = FindType(name);
    if (type)
        f(*type);
    return type != nullptr;
}

// A handle getter: none for an unknown handle.
template <class T, class F> T CBaseAudioManager::FromSound(uint32_t handle, T none, F f) const
{
    const CSoundImpl* sound = FindSound(handle);
    return sound ? f(*sound) : none;
}

// An asset getter: none for an unknown asset.
template <class T, class F> T CBaseAudioManager::FromType(const Name& name, T none, F f)
{
    const CSoundType* type = FindType(name);
    return type ? f(*type) : none;
}

bool CBaseAudioManager::ChangeVolume(uint32_t handle, float delta, float fade, float delay)
{
    return OnSound(handle, [&](CSoundImpl& sound) { sound.ChangeVolume(delta, fade, delay); });
}

bool CBaseAudioManager::ChangeAssetVolume(const Name& name, float delta, float fade, float delay)
{
    return OnType(name, [&](CSoundType& type) { type.ChangeVolume(delta, fade, delay); });
}

bool CBaseAudioManager::SetVolume(uint32_t handle, float volume, float fade, float delay)
{
    return OnSound(handle, [&](CSoundImpl& sound) { sound.SetVolume(volume, fade, delay); });
}

bool CBaseAudioManager::SetAssetVolume(const Name& name, float volume, float fade, float delay)
{
    return OnType(name, [&](CSoundType& type) { type.SetVolume(volume, fade, delay); });
}

float CBaseAudioManager::GetVolume(uint32_t handle) const
{
    return FromSound(handle, 0.0f, [](const CSoundImpl& sound) { return sound.GetVolume(); });
}

float CBaseAudioManager::GetAssetVolumeByName(const Name& name)
{
    return FromType(name, 0.0f, [](const CSoundType& type) { return type.GetVolume(); });
}

float CBaseAudioManager::GetAssetVolume(uint32_t handle) const
{
    return FromSound(handle, 0.0f, [](const CSoundImpl& sound) { return sound.GetType().GetVolume(); });
}

void CBaseAudioManager::SetGroupVolume(const Name& group, float volume)
{
    const auto it = m_Groups.find(group);
    // An unknown group is added first and the call repeated; the second call finds it, so the
    // recursion ends after one step. Setting a volume therefore also creates the group.
    if (it == m_Groups.end())
    {
        AddGroup(group);
        SetGroupVolume(group, volume);
        return;
    }
    it->second = Clamp(volume, 0.0f, 100.0f);
    ApplyGainToAll();
}

float CBaseAudioManager::GetGroupVolume(const Name& group) const
{
    const auto it = m_Groups.find(group);
    // A group that was never added counts as full volume, so its sounds are not changed by it.
    return it == m_Groups.end() ? 100.0f : it->second;
}

bool CBaseAudioManager::SetPriority(uint32_t handle, int32_t priority)
{
    // Moves the sound's count from the old priority to the new one. The old priority must be
    // released before SetPriority overwrites it, otherwise the wrong count would go down and
    // ducking could stay on or end early.
    return OnSound(handle, [&](CSoundImpl& sound) {
        OnPriorityStopped(sound.GetPriority());
        sound.SetPriority(priority);
        OnPriorityStarted(sound.GetPriority());
    });
}

bool CBaseAudioManager::SetAssetPriority(const Name& name, int32_t priority)
{
    return OnType(name, [&](CSoundType& type) { type.SetPriority(priority); });
}

int32_t CBaseAudioManager::GetPriority(uint32_t handle) const
{
    return FromSound(handle, 0, [](const CSoundImpl& sound) { return sound.GetPriority(); });
}

int32_t CBaseAudioManager::GetAssetPriority(const Name& name)
{
    return FromType(name, 0, [](const CSoundType& type) { return type.GetPriority(); });
}

bool CBaseAudioManager::SetRepeatCount(uint32_t handle, int32_t count)
{
    return OnSound(handle, [&](CSoundImpl& sound) { sound.SetRepeatCount(count); });
}

bool CBaseAudioManager::SetAssetRepeatCount(const Name& name, int32_t count)
{
    return OnType(name, [&](CSoundType& type) { type.SetRepeatCount(count); });
}

int32_t CBaseAudioManager::GetRepeatCount(uint32_t handle) const
{
    return FromSound(handle, 0, [](const CSoundImpl& sound) -> int32_t { return sound.GetRepeatCount(); });
}

int32_t CBaseAudioManager::GetAssetRepeatCount(const Name& name)
{
    return FromType(name, 0, [](const CSoundType& type) -> int32_t { return type.GetRepeatCount(); });
}

bool CBaseAudioManager::SetPan(uint32_t handle, float pan, float fade, float delay)
{
    return OnSound(handle, [&](CSoundImpl& sound) { sound.SetPan(pan, fade, delay); });
}

bool CBaseAudioManager::SetAssetPan(const Name& name, float pan, float fade, float delay)
{
    return OnType(name, [&](CSoundType& type) { type.SetPan(pan, fade, delay); });
}

float CBaseAudioManager::GetPan(uint32_t handle) const
{
    return FromSound(handle, 0.0f, [](const CSoundImpl& sound) { return sound.GetPan(); });
}

float CBaseAudioManager::GetAssetPan(const Name& name)
{
    return FromType(name, 0.0f, [](const CSoundType& type) { return type.GetPan(); });
}

bool CBaseAudioManager::SetPitch(uint32_t handle, float value)
{
    return OnSound(handle, [&](CSoundImpl& sound) { sound.Refresh(value); });
}

bool CBaseAudioManager::SetAssetPitch(const Name& name, float value)
{
    return OnType(name, [&](CSoundType& type) { type.Refresh(value); });
}

float CBaseAudioManager::GetPitch(uint32_t handle) const
{
    return FromSound(handle, 0.0f, [](const CSoundImpl&) { return 1.0f; });
}

float CBaseAudioManager::GetAssetPitch(const Name& name)
{
    return FromType(name, 0.0f, [](const CSoundType&) { return 1.0f; });
}

// Sets how much sounds of this priority change the volume of those below it while at least one of
// them is in the table.
void CBaseAudioManager::SetPriorityDucking(int32_t priority, float ducking)
{
    const auto it = m_Ducking.find(priority);
    if (it == m_Ducking.end())
    {
        // No entry means no ducking, so storing a zero would change nothing.
        if (ducking == 0.0f)
            return;
        // The count can start at 0 because OnPriorityStarted makes an entry for each priority that
        // has had a sound; a missing entry means none is playing.
        m_Ducking[priority] = SDucking{0, ducking};
    }
    else if (it->second.ducking != ducking)
        it->second.ducking = ducking;
    else
        return;
    ApplyDucking(priority);
}

bool CBaseAudioManager::SetAssetConcurrentDelay(const Name& name, float ms)
{
    return OnType(name, [&](CSoundType& type) { type.SetConcurrentDelay(ms); });
}

double CBaseAudioManager::GetDuration(uint32_t handle) const
{
    return FromSound(handle, 0.0, [](const CSoundImpl& sound) { return sound.GetDuration(); });
}

double CBaseAudioManager::GetAssetDuration(const Name& name)
{
    return FromType(name, 0.0, [](const CSoundType& type) { return type.GetDuration(); });
}

// In seconds, while the duration is in milliseconds and is divided to match. A position past the
// end is wrapped into the current round: 5.5 s into a sound of 2000 ms gives 1.5. Without a voice
// the result is 0.
double CBaseAudioManager::GetPlayPosition(uint32_t handle) const
{
    const CSoundImpl* sound = FindSound(handle);
    if (!sound || !sound->GetVoice())
        return 0.0;
    const double position = sound->GetPlayPosition();
    const double duration = sound->GetDuration() / 1000.0;
    return duration > 0.0 && position > duration ? std::fmod(position, duration) : position;
}

bool CBaseAudioManager::SetPlayPosition(uint32_t handle, float seconds)
{
    // The result tells only whether the handle is known; a sound without a voice is left as it is.
    return OnSound(handle, [&](CSoundImpl& sound) {
        if (sound.GetVoice())
            sound.GetVoice()->Seek(seconds);
    });
}

float CBaseAudioManager::GetDuckingFor(int32_t priority) const
{
    float sum = 0.0f;
    // Starts strictly above the given priority, so sounds do not duck others of their own
    // priority. An entry adds its ducking once, however many sounds it counts: with -30 at
    // priority 5 for two sounds and -20 at priority 8 for none, a sound of priority 1 gets -30.
    for (auto it = m_Ducking.upper_bound(priority); it != m_Ducking.end(); ++it)
        if (it->second.count > 0)
            sum += it->second.ducking;
    return sum;
}

std::map<uint32_t, std::unique_ptr<CSoundImpl>>::iterator
CBaseAudioManager::Remove(std::map<uint32_t, std::unique_ptr<CSoundImpl>>::iterator it)
{
    // The instance goes first (its voice back to the pool), then its priority stops counting.
    const int32_t priority = it->second->GetPriority();
    // The priority was copied beforehand because erasing destroys the instance. The iterator that
    // erase returns lets callers go on with their loop.
    auto next = m_Sounds.erase(it);
    OnPriorityStopped(priority);
    return next;
}

void CBaseAudioManager::Update()
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();)
    {
        // Checked before the step, so a sound that stops during its own Update stays in the table
        // until the next pass.
        if (it->second->IsStopped())
        {
            it = Remove(it);
            continue;
        }
        it->second->Update();
        ++it;
    }
}

lk::core::CTimeLine* CBaseAudioManager::GetClock() const
{
    return m_Clock;
}

// Searches the factory's map by address, in time that grows with the number of assets. The name
// returned is the map's own key, so it lasts no longer than its entry.
const CBaseAudioManager::Name* CBaseAudioManager::FindAssetName(const CSoundType* type) const
{
    const lk::res::CSoundsFactory* factory = lk::res::CSoundsFactory::GetInstance();
    if (!factory || !type)
        return nullptr;
    for (const auto& [name, held] : factory->GetSoundTypeMap())
        if (&held == type)
            return &name;
    return nullptr;
}

// Unlike StopAll, empties the table at once instead of leaving it to Update, so that no instance
// holds a voice or refers to a sound type afterwards.
void CBaseAudioManager::StopAllSounds()
{
    StopAll(0.0f);
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();)
        it = Remove(it);
}

// Afterwards no instance refers to this type. Types are compared by address, so the pointer must
// be the one held by the factory.
void CBaseAudioManager::StopSoundsOfType(const CSoundType* type)
{
    for (auto it = m_Sounds.begin(); it != m_Sounds.end();)
    {
        if (&it->second->GetType() != type)
        {
            ++it;
            continue;
        }
        static_cast<void>(StopSound(it->first, 0.0f)); // one stopped already is removed all the same
        it = Remove(it);
    }
}

void CBaseAudioManager::OnPriorityStarted(int32_t priority)
{
    const auto it = m_Ducking.find(priority);
    if (it == m_Ducking.end())
    {
        // The first sound of a priority makes the entry without ducking, so no gain changes;
        // SetPriorityDucking may fill it in later.
        m_Ducking[priority] = SDucking{1, 0.0f};
        return;
    }
    // Only the step from none to one switches the ducking on. Further sounds of the same priority
    // raise the count but leave the gains alone.
    if (++it->second.count == 1 && it->second.ducking != 0.0f)
        ApplyDucking(priority);
}

void CBaseAudioManager::OnPriorityStopped(int32_t priority)
{
    const auto it = m_Ducking.find(priority);
    if (it == m_Ducking.end())
        return;
    // The counterpart of OnPriorityStarted: the ducking ends with the last sound of the priority,
    // and the sounds below it apply their gain again.
    if (--it->second.count == 0 && it->second.ducking != 0.0f)
        ApplyDucking(priority);
}

void CBaseAudioManager::ApplyDucking(int32_t priority)
{
    ForEachInstance([priority](uint32_t, CSoundImpl& sound) {
        // The same strict comparison as in GetDuckingFor, seen from the other side: only sounds
        // below this priority can have changed.
        if (sound.GetPriority() < priority)
            sound.ApplyGain();
    });
}

uint32_t CBaseAudioManager::NewHandle()
{
    // Handles count up, so a removed sound's handle is not given out again at once, and one kept
    // too long finds nothing instead of another sound.
    return ++m_HandleCounter;
}

// ---------------------------------------------------------------------------------------------------------------
// CAudioManager

CAudioManager::CAudioManager()
{
    // The output exists once per process. A manager made while another holds it does not take it over, so that
    // the first one's end cannot close it under the second.
    if (GetAlSourcePool())
    {
        LK_LOG("sound", 2, "the audio output is already open: this audio manager plays nothing");
        return;
    }
    // Remembers that this manager opened the output, so that its destructor closes it. The pool is
    // fetched after the opening.
    m_OwnsOutput = true;
    SetAvailable(OpenAudioDevice(true));
    SetPool(GetAlSourcePool());
}

// Plays through a pool supplied by the caller and opens no device. The pool has to outlive the
// manager, whose destructor still hands voices back to it.
CAudioManager::CAudioManager(IVoicePool* pool) : CBaseAudioManager(pool) {}

CAudioManager::~CAudioManager()
{
    // The instances have to go before the device is closed, because they return their voices to
    // the pool. A manager that did not open the output leaves it open.
    StopAllSounds();
    if (m_OwnsOutput)
    {
        SetPool(nullptr);
        CloseAudioDevice(true);
    }
}

void CAudioManager::Update()
{
    CBaseAudioManager::Update();
    // The statistics are written only at a debug level above 2.
    if (lk::core::GetGameDescription()->GetDebug() > 2)
        DumpStatistics();
}

std::string MakeStatisticsName(uint32_t index)
{
    // A, ..., Z, AA, AB, ...: the letters count on past Z instead of running into other characters.
    std::string letters;
    // Widened to 64 bits so that adding one to the largest index does not wrap to zero and leave
    // the name without letters.
    uint64_t n = static_cast<uint64_t>(index) + 1;
    while (n > 0)
    {
        // Taking one off in each round makes the letters count from 1 to 26 without a zero digit.
        // Index 27 starts as 28: 27 % 26 gives B, 27 / 26 leaves 1, and the next round gives A, so
        // the name ends in AB.
        --n;
        letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return "sound_stat_" + letters;
}

void CAudioManager::DumpStatistics()
{
    const uint32_t now = lk::diag::GetTickCount();
    // The first call only starts the timer, so the first file comes a full period later.
    if (!m_StatsStarted)
    {
        m_StatsStarted = true;
        m_StatsTime = now;
        return;
    }
    // The unsigned difference stays right when the tick counter wraps past its largest value
    // between two calls.
    if (now - m_StatsTime <= kStatisticsPeriodMs)
        return;
    m_StatsTime = now;
    // The counter moves on with each attempt, so each dump gets its own name within a run, and a
    // failed one leaves a gap.
    const std::string name = MakeStatisticsName(m_StatsCount++);

    std::string text;
    if (const lk::res::CSoundsFactory* factory = lk::res::CSoundsFactory::GetInstance())
    {
        for (const auto& [asset, type] : factory->GetSoundTypeMap())
        {
            int count = 0;
            // Walks all the sounds for each asset and compares types by address; assets without a
            // sound in the table get no line.
            for (const auto& entry : GetSounds())
                count += &entry.second->GetType() == &type ? 1 : 0;
            if (count == 0)
                continue;
            char line[160];
            std::snprintf(line, sizeof(line), "%20s %i\n", asset.c_str(), count);
            text += line;
        }
    }

    // Beside the log, in the user's own folder. Written whole and renamed over the name: a link planted there is
    // replaced, never followed.
    const std::string logPath = lk::diag::GetLog()->GetPath();
    const size_t slash = logPath.rfind('/');
    // Without a slash there is no folder to take from the log's path, so nothing is written.
    if (slash == std::string::npos)
        return;
    const std::string path = logPath.substr(0, slash + 1) + name;
    lk::misc::CSafeFileWriter file;
    // Kept in a flag so that the file's mode can be set between opening and writing, before it
    // holds any text.
    const bool opened = file.Open(path);
    // Private whatever the file it replaces was.
    if (opened)
        static_cast<void>(fchmod(file.GetFd(), 0600));
    if (!opened || !file.Write(text.data(), text.size()) || !file.Commit())
        LK_LOG("sound", 2, "the sound statistics '%s' cannot be written (errno %d)", path.c_str(), file.GetError());
}

// ---------------------------------------------------------------------------------------------------------------

void InstallAudioManager(std::unique_ptr<CAudioManager> manager)
{
    // The previous manager goes first, so two are never installed together. Passing null leaves
    // none installed and the handler unset.
    DestroyAudioManager();
    g_AudioManager = manager.release();
    if (g_AudioManager)
        // Releasing all resources silences every sound first, while the audio manager exists.
        lk::res::SetStopAllSoundsHandler([] { g_AudioManager->StopAllSounds(); });
}

// Makes the manager on first use, and again if it is called after DestroyAudioManager. Code that
// must not bring one to life asks HasAudioManager instead.
CAudioManager* GetAudioManager()
{
    if (!g_AudioManager)
        InstallAudioManager(std::make_unique<CAudioManager>());
    return g_AudioManager;
}

void DestroyAudioManager()
{
    // The handler uses the global pointer without checking it, so it has to be removed before the
    // pointer is cleared.
    lk::res::SetStopAllSoundsHandler(nullptr);
    // Gone for everyone before it goes: the factory asks whether a manager exists while types are released.
    CAudioManager* manager = g_AudioManager;
    g_AudioManager = nullptr;
    delete manager;
}

bool HasAudioManager()
{
    return g_AudioManager != nullptr;
}
} // namespace lk::sound
