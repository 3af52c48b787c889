/*
 * Runs movies through a platform player and keeps a sound in step with each one. Every object
 * enters a shared list on construction and leaves it on destruction, which lets PauseAll reach
 * them all, and all share one registered sound system. The state moves from stopped to playing to
 * paused and back; Open stops the old movie, loads the new one and starts it. Update has to be
 * called regularly, because it is what notices that a movie has ended.
 */
#include "graphics/flash.h"

#include <algorithm>
#include <cctype>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/fs/path.h"
#include "core/misc/text.h"

namespace lk::graphics
{
namespace
{
// Every live movie, in creation order.
std::vector<CFlash*>& Movies()
{
    // Built on first use, so it exists even for a movie constructed during static initialization.
    static std::vector<CFlash*> movies;
    return movies;
}

// Not owned: nothing here deletes it, so it must outlive its use by the movies.
IMovieSound* g_Sound = nullptr;

// The integer at the start of the text, 0 for empty or non-numeric text.
int32_t ToInteger(const std::string& text)
{
    // Skips blanks, takes one optional sign, then digits up to the first other character: "
    // -12abc" gives -12.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // The loop stops once the value passes INT32_MAX, so the 64-bit value cannot overflow; the
    // clamp then brings "99999999999" down to 2147483647.
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value <= INT32_MAX; ++i)
        value = value * 10 + (text[i] - '0');
    value = std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}

// The largest movie frame kept in memory, per side.
constexpr int32_t kMaxMovieSide = 8192;
} // namespace

uint32_t CFlashSink::Invoke(int32_t id, const std::string&, const std::string&)
{
    switch (id)
    {
    case kCommand:
    case kProgress:
    case kReadyStateChange:
        return 0;
    default:
        return kMemberNotFound;
    }
}

CFlash::CFlash(const std::u16string& moviePath, int32_t width, int32_t height, const char* soundName)
{
    // Listed even when no player can be made or the movie does not open.
    Movies().push_back(this);
    m_Flash = lk::plat::CreateMoviePlayer(&m_Sink);
    if (m_Flash)
    {
        m_Flash->SetWindowMode("Transparent");
        m_Flash->SetScaleMode(2);
    }
    // A movie that cannot open stays an empty one; Open has logged why.
    static_cast<void>(Open(moviePath, width, height, soundName));
}

CFlash::~CFlash()
{
    // The sound belongs to the movie and does not outlive it.
    Stop();
    // The player was given the address of m_Sink, so it goes while the sink still exists.
    m_Flash.reset();
    auto& movies = Movies();
    movies.erase(std::remove(movies.begin(), movies.end(), this), movies.end());
}

bool CFlash::Open(const std::u16string& moviePath, int32_t width, int32_t height, const char* soundName)
{
    if (!m_Flash || moviePath.empty())
        return false;
    // Movies come from the game's own folder only: no absolute paths, no way out, no URLs.
    if (!lk::fs::CheckSafeRelativeName(moviePath, "graphics"))
        return false;
    // A colon would introduce a scheme such as "http:" or a drive letter.
    if (moviePath.find(u':') != std::u16string::npos)
    {
        LK_LOG("graphics", 3, "Flash: movie path with a scheme refused: %s", lk::WideToUtf8(moviePath).c_str());
        return false;
    }
    const lk::fs::CPath path = lk::fs::CPath::Combine(lk::fs::GetFileManager()->GetWorkingFolder(), moviePath);
    // Needed before Play below, which acts only on a stopped movie. The checks above come first,
    // so a refused path leaves the current movie running; a failed load leaves it stopped.
    Stop();
    if (!m_Flash->LoadMovie(path.GetNarrow()))
        return false;
    m_Width = width;
    m_Height = height;
    m_SoundName.Assign(soundName);
    Play();
    // A size that is not positive or exceeds the limit leaves the buffer empty, and GetFramePixels
    // then draws nothing. 640 x 480 takes 1,228,800 bytes.
    m_FramePixels.clear();
    if (width > 0 && height > 0 && width <= kMaxMovieSide && height <= kMaxMovieSide)
        m_FramePixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    m_Flash->SetRects(width, height);
    return true;
}

void CFlash::Play()
{
    // A paused movie is left to Resume, so Play cannot cut through nested pauses.
    if (!m_Flash || m_State != STATE_STOPPED)
        return;
    m_PauseCount = 0;
    m_Flash->Play();
    if (g_Sound != nullptr)
    {
        m_SoundHandle = g_Sound->PlaySound(m_SoundName.c_str());
        // The sound's own volume is remembered before muting, so ApplyVolume can bring it back.
        m_Volume = g_Sound->GetVolume(m_SoundHandle);
        g_Sound->SetVolume(m_SoundHandle, m_Muted ? 0.0f : m_Volume);
    }
    m_State = STATE_PLAYING;
}

void CFlash::Pause()
{
    if (!m_Flash)
        return;
    // Counted even when already paused: after two pauses the first resume leaves 1 and returns,
    // the second reaches 0 and plays.
    ++m_PauseCount;
    if (m_State != STATE_PLAYING)
        return;
    m_Flash->StopPlay();
    if (g_Sound != nullptr)
        g_Sound->SetPaused(m_SoundHandle, true);
    m_State = STATE_PAUSED;
}

void CFlash::Resume()
{
    if (!m_Flash)
        return;
    if (--m_PauseCount >= 1)
        return;
    // A resume without a pause would leave -1; back at 0, the next pause again needs just one
    // resume.
    m_PauseCount = 0;
    if (m_State != STATE_PAUSED)
        return;
    m_Flash->Play();
    if (g_Sound != nullptr)
        g_Sound->SetPaused(m_SoundHandle, false);
    m_State = STATE_PLAYING;
}

void CFlash::Stop()
{
    if (!m_Flash || m_State == STATE_STOPPED)
        return;
    // Rewound so that the next Play begins at the first frame. A paused movie is stopped the same
    // way.
    m_Flash->GotoFrame(0);
    m_Flash->StopPlay();
    if (g_Sound != nullptr)
        g_Sound->StopSound(m_SoundHandle);
    m_State = STATE_STOPPED;
}

void CFlash::Update()
{
    // The state says playing but the player does not: the movie has run out. Pause changes the
    // state, so a paused movie is not taken for a finished one.
    if (m_Flash && m_State == STATE_PLAYING && !m_Flash->IsPlaying())
        Stop();
}

const std::vector<uint8_t>& CFlash::GetFramePixels(bool redraw)
{
    // The buffer was sized by Open for exactly this width, height and row length of width * 4
    // bytes.
    if (redraw && m_Flash && !m_FramePixels.empty())
        m_Flash->Draw(m_FramePixels.data(), m_Width, m_Height, m_Width * 4);
    return m_FramePixels;
}

void CFlash::GetSize(int32_t* width, int32_t* height) const
{
    *width = m_Width;
    *height = m_Height;
}

void CFlash::SetMuted(bool muted)
{
    m_Muted = muted;
    ApplyVolume();
}

void CFlash::ApplyVolume()
{
    // A handle of -1 means no sound was started. Muting sends 0 and leaves m_Volume as it was.
    if (g_Sound != nullptr && m_SoundHandle != -1)
        g_Sound->SetVolume(m_SoundHandle, m_Muted ? 0.0f : m_Volume);
}

void CFlash::SetVariable(const std::string& name, const std::string& value)
{
    if (m_Flash)
        m_Flash->SetVariable(name, value);
}

std::string CFlash::GetVariable(const std::string& name)
{
    return m_Flash ? m_Flash->GetVariable(name) : std::string();
}

int32_t CFlash::GetTotalFrames()
{
    return m_Flash ? m_Flash->GetTotalFrames() : -1;
}

int32_t CFlash::GetCurrentFrame()
{
    return m_Flash ? m_Flash->GetCurrentFrame() : -1;
}

void CFlash::SetQuality(int32_t quality)
{
    static const char* const kQualities[] = {"Low", "Medium", "High"};
    // Other values are ignored and the quality stays as it is.
    if (m_Flash && quality >= 0 && quality < 3)
        m_Flash->SetQuality(kQualities[quality]);
}

void CFlash::PauseAll(bool pause)
{
    // The list must not change during the loop: creating or destroying a movie from within these
    // calls would invalidate the iteration.
    for (CFlash* movie : Movies())
    {
        if (pause)
            movie->Pause();
        else
            movie->Resume();
        // An unset or non-numeric variable reads as 0, so a first pause writes "1". The sum is
        // 64-bit because INT32_MAX + 1 does not fit in 32.
        const int64_t count = static_cast<int64_t>(ToInteger(movie->GetVariable("pause_count"))) + (pause ? 1 : -1);
        movie->SetVariable("pause_count", std::to_string(count));
    }
}

void CFlash::SetSound(IMovieSound* sound)
{
    g_Sound = sound;
}
} // namespace lk::graphics
