/*
 * Streams one decoded sound through one OpenAL source and a small set of reused buffers. Start
 * fills the queue from the decoder, Refill, called by the pool's thread, replaces the buffers that
 * have been played, and Stop empties the queue. m_State is the state asked for, m_NextBuffer is
 * negative while no queue is in use, and m_Position holds the seconds already taken off the queue.
 * SuspendForDeviceChange enters the voice lock and ResumeAfterDeviceChange leaves it, so the two
 * must be called as a pair on one thread.
 */
#include "sound/openal/al_source.h"

#include <AL/alext.h>
#include <cmath>

#include "core/diag/log.h"
#include "sound/openal/al_check.h"

namespace lk::sound
{
// The voice lock is recursive, so voice operations may call each other.
using CVoiceLock = CPoolLockGuard;

CAlSource::CAlSource()
{
    m_Lock.Init();
    m_Decoder = std::make_unique<COggVorbisStream>(kChunkSize);
    MakeAlObjects();
}

CAlSource::~CAlSource()
{
    {
        CVoiceLock lock(m_Lock);
        DeleteAlObjects();
        m_Decoder.reset();
    }
    m_Lock.Destroy();
}

void CAlSource::MakeAlObjects()
{
    // Without a current context m_HasAl stays false, and Start, Pause, Resume and Refill do
    // nothing until a device change brings one.
    if (!alcGetCurrentContext())
        return;
    alGenSources(1, &m_Source);
    // The two steps are checked separately, so that after a partial failure only what was made is
    // deleted.
    const bool sourceMade = LK_AL_CHECK();
    alGenBuffers(kBufferCount, m_Buffers);
    const bool buffersMade = LK_AL_CHECK();
    if (!sourceMade || !buffersMade)
    {
        if (sourceMade)
            alDeleteSources(1, &m_Source);
        if (buffersMade)
            alDeleteBuffers(kBufferCount, m_Buffers);
        (void)LK_AL_CHECK();
        m_Source = 0;
        return;
    }
    m_HasAl = true;
    // Sounds are mixed as they are, without spatial processing, where OpenAL Soft offers it.
    if (alIsExtensionPresent("AL_SOFT_direct_channels"))
    {
        alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        (void)LK_AL_CHECK();
    }
    alSourcef(m_Source, AL_GAIN, m_Gain);
    (void)LK_AL_CHECK();
}

void CAlSource::DeleteAlObjects()
{
    if (!m_HasAl)
        return;
    alSourceStop(m_Source);
    // A buffer still queued on a source cannot be deleted, so the queue is detached and the source
    // goes before the buffers.
    alSourcei(m_Source, AL_BUFFER, 0);
    alDeleteSources(1, &m_Source);
    (void)LK_AL_CHECK();
    alDeleteBuffers(kBufferCount, m_Buffers);
    (void)LK_AL_CHECK();
    m_Source = 0;
    m_NextBuffer = -1;
    m_HasAl = false;
}

ALenum CAlSource::GetFormat() const
{
    return m_Decoder->IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

size_t CAlSource::DecodeChunk()
{
    if (!m_Decoder->IsOpen() || (!m_Looping && m_Decoder->AtEnd()))
        return 0;
    size_t bytes = m_Decoder->Read(m_Chunk, kChunkSize);
    // An empty read ends one round of a looping sound, and the next chunk comes from its
    // beginning. It rewinds only once, so a sound that decodes to nothing returns 0 instead of
    // looping here forever.
    if (bytes == 0 && m_Looping && m_Decoder->Rewind())
        bytes = m_Decoder->Read(m_Chunk, kChunkSize);
    return bytes;
}

void CAlSource::Start()
{
    CVoiceLock lock(m_Lock);
    // A paused voice still has its buffers queued and goes on through Resume; filling them here
    // would touch buffers in use.
    if (!m_HasAl || m_State != kStopped)
        return;
    m_NextBuffer = 0;
    const ALenum format = GetFormat();
    int queued = 0;
    // Decoding begins where the decoder stands, which is how Seek starts at its new place. A short
    // sound fills fewer than kBufferCount buffers.
    for (; queued < kBufferCount; ++queued)
    {
        const size_t bytes = DecodeChunk();
        if (bytes == 0)
            break;
        alBufferData(m_Buffers[queued], format, m_Chunk, static_cast<ALsizei>(bytes), m_Decoder->GetRate());
        (void)LK_AL_CHECK();
        alSourceQueueBuffers(m_Source, 1, &m_Buffers[queued]);
        (void)LK_AL_CHECK();
    }
    if (queued == 0)
    {
        // Nothing was decoded: the voice stays stopped, and the negative index keeps Refill away.
        m_NextBuffer = -1;
        return;
    }
    alSourcePlay(m_Source);
    (void)LK_AL_CHECK();
    m_State = kPlaying;
}

void CAlSource::Pause()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl || m_State != kPlaying)
        return;
    alSourcePause(m_Source);
    (void)LK_AL_CHECK();
    m_State = kPaused;
}

void CAlSource::Resume()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl || m_State != kPaused)
        return;
    alSourcePlay(m_Source);
    (void)LK_AL_CHECK();
    m_State = kPlaying;
}

void CAlSource::Stop()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl)
        return;
    m_State = kStopped;
    alSourceStop(m_Source);
    (void)LK_AL_CHECK();
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    (void)LK_AL_CHECK();
    if (processed > 0 && m_NextBuffer >= 0)
    {
        // A stopped source has played all of its queue; the names come back oldest first.
        ALuint taken[kBufferCount];
        alSourceUnqueueBuffers(m_Source, processed < kBufferCount ? processed : kBufferCount, taken);
        (void)LK_AL_CHECK();
    }
    m_NextBuffer = -1;
    m_Position = 0.0;
}

void CAlSource::Update()
{
    if (m_Looping)
        return;
    CVoiceLock lock(m_Lock);
    // The decoder reaches its end while decoded audio is still queued, so the source must have
    // stopped as well. A source that stopped because refilling came late is not at the end; it
    // stays kPlaying, and Refill starts it again.
    if (!m_HasAl || m_State != kPlaying || !m_Decoder->AtEnd())
        return;
    ALint state = AL_PLAYING;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    (void)LK_AL_CHECK();
    if (state == AL_STOPPED)
        m_State = kStopped;
}

void CAlSource::SetGain(float gain)
{
    CVoiceLock lock(m_Lock);
    // Kept even without OpenAL objects, because MakeAlObjects applies it to the next source.
    m_Gain = gain;
    if (!m_HasAl)
        return;
    alSourcef(m_Source, AL_GAIN, gain);
    (void)LK_AL_CHECK();
}

double CAlSource::GetPosition()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl)
        return m_Position;
    ALfloat offset = 0.0f;
    // The offset counts from the start of the buffers still queued, so the time of those already
    // removed is added: 0.25 s into the queue after 3.0 s removed gives 3.25 s.
    alGetSourcef(m_Source, AL_SEC_OFFSET, &offset);
    if (!LK_AL_CHECK())
        offset = 0.0f;
    return static_cast<double>(offset) + m_Position;
}

void CAlSource::Seek(double seconds)
{
    CVoiceLock lock(m_Lock);
    // Stop discards the audio queued from the old place and brings the state to kStopped, without
    // which Start would return at once.
    Stop();
    if (m_Decoder->Seek(seconds))
    {
        // The new queue's offset starts at 0, so the target becomes the base. The voice plays
        // after a seek even if it was paused; a caller that wants it paused has to pause it again.
        m_Position = seconds;
        Start();
        return;
    }
    // A seek that is refused, such as one to 0, or that fails plays the sound from its beginning.
    m_Position = 0.0;
    if (m_Decoder->Rewind())
        Start();
}

double CAlSource::GetDuration()
{
    CVoiceLock lock(m_Lock);
    return m_Decoder->GetDuration();
}

bool CAlSource::IsBusy()
{
    CVoiceLock lock(m_Lock);
    return m_Decoder && m_Decoder->IsOpen();
}

bool CAlSource::Open(const uint8_t* data, size_t size)
{
    CVoiceLock lock(m_Lock);
    m_Decoder->Close();
    m_Position = 0.0;
    m_Looping = false;
    return m_Decoder->Open(data, size);
}

void CAlSource::Release()
{
    CVoiceLock lock(m_Lock);
    if (!m_Decoder->IsOpen())
        return;
    Stop();
    m_Decoder->Close();
    // Stop returns early without OpenAL objects, so position and state are reset here as well.
    m_Position = 0.0;
    m_State = kStopped;
}

int32_t CAlSource::CountQueuedBuffers()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl)
        return 0;
    ALint queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    (void)LK_AL_CHECK();
    return queued;
}

void CAlSource::Refill()
{
    CVoiceLock lock(m_Lock);
    if (!m_HasAl || !m_Decoder->IsOpen() || m_NextBuffer < 0)
        return;
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    (void)LK_AL_CHECK();
    if (processed <= 0)
        return;
    const ALenum format = GetFormat();
    const int32_t rate = m_Decoder->GetRate();
    // At 44100 Hz in stereo this is 44100 * 2 * 2 = 176400 bytes a second, so a played buffer of
    // 35280 bytes moves m_Position on by 0.2 s.
    const double bytesPerSecond = static_cast<double>(rate) * (m_Decoder->IsStereo() ? 2.0 : 1.0) * 2.0;
    bool queuedAgain = false;
    for (ALint i = 0; i < processed; ++i)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        if (!LK_AL_CHECK())
            break;
        // Read before the buffer is filled again: chunks can differ in length, and the position
        // must advance by the one just played.
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        (void)LK_AL_CHECK();
        m_Position += static_cast<double>(size) / bytesPerSecond;
        m_NextBuffer = (m_NextBuffer + 1) % kBufferCount;
        const size_t bytes = DecodeChunk();
        // At the end of a sound that does not loop, the buffer simply stays off the queue. The
        // others play out, and Update then notices the stop.
        if (bytes > 0)
        {
            alBufferData(buffer, format, m_Chunk, static_cast<ALsizei>(bytes), rate);
            (void)LK_AL_CHECK();
            alSourceQueueBuffers(m_Source, 1, &buffer);
            (void)LK_AL_CHECK();
            queuedAgain = true;
        }
        else if (m_Looping)
        {
            // A looping sound that cannot start over ends here.
            m_State = kStopped;
            break;
        }
    }
    // Only a voice that is meant to play and got new data may be started below; a paused one is
    // refilled but stays silent.
    if (!queuedAgain || m_State != kPlaying)
        return;
    // A source that ran dry while the thread was late has stopped: start it again.
    ALint state = AL_PLAYING;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED)
        alSourcePlay(m_Source);
}

void CAlSource::SuspendForDeviceChange(int64_t nowMs)
{
    // Entered without a guard because the lock must stay held after the return, also on the early
    // one below.
    m_Lock.Enter();
    m_Restore = false;
    if (!m_HasAl)
        return;
    if (m_State != kStopped)
    {
        m_Restore = true;
        m_RestorePaused = m_State == kPaused;
        // Taken before Stop, which sets m_Position to zero and empties the queue.
        m_SavedPosition = GetPosition();
        m_SavedTime = nowMs;
        Stop();
    }
    // A stopped voice loses its objects too, since the context they belong to is about to go.
    DeleteAlObjects();
}

void CAlSource::ResumeAfterDeviceChange(int64_t nowMs)
{
    MakeAlObjects();
    if (m_HasAl && m_Restore && m_Decoder->IsOpen())
    {
        // A paused voice did not move on while the device changed, and stays paused.
        double position = m_SavedPosition;
        if (!m_RestorePaused)
            position += static_cast<double>(nowMs - m_SavedTime) / 1000.0;
        const double duration = m_Decoder->GetDuration();
        // The time that passed may run over the loop's end: 23.5 s in a sound of 10 s becomes 3.5
        // s.
        if (m_Looping && duration > 0.0)
            position = std::fmod(position, duration);
        // A sound that would have ended meanwhile does not start again from its beginning.
        if (m_Looping || duration <= 0.0 || position < duration)
        {
            Seek(position);
            if (m_RestorePaused)
                Pause();
        }
    }
    m_Restore = false;
    // Matches the Enter in SuspendForDeviceChange. Every path must get here, or the voice stays
    // locked for other threads.
    m_Lock.Leave();
}
} // namespace lk::sound
