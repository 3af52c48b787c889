/*
 * Turns what the application does to its shell and cursor into journal strings, and passes window
 * messages the other way, into the application. Some entries also name the services still alive at
 * that moment, so comparing strings checks the order of a shutdown. Both classes write to one
 * journal, which keeps their calls in sequence.
 */
#include "app_fakes.h"

#include "graphics/renderer.h"

#include "res/resource_manager.h"
#include "sound/audio_manager.h"

namespace lk::test
{
void CFakeShell::DestroyMainWindow()
{
    // What is still up when the window goes tells the order of the shutdown.
    std::string entry = "DestroyMainWindow";
    if (lk::sound::HasAudioManager())
        entry += " audio";
    if (lk::res::CResourceManager::GetInstance())
        entry += " resources";
    Note(entry);
}

bool CFakeShell::SetWindowMode(bool fullscreen, bool colour32, int32_t width, int32_t height)
{
    Note("SetWindowMode(" + std::to_string(fullscreen) + "," + std::to_string(colour32) + "," + std::to_string(width) +
         "x" + std::to_string(height) + ")");
    // Only a windowed mode changes the client size, and it does so even when the call is set to
    // report failure.
    if (!fullscreen)
    {
        m_ClientWidth = width;
        m_ClientHeight = height;
    }
    return m_WindowModeResult;
}

void CFakeShell::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    m_Message = lk::core::MessageRecord{};
    m_Message.message = message;
    m_Message.wParam = wParam;
    m_Message.lParam = lParam;
    // Neither a handled message (0) nor default processing (77) leaves -1, so a test can see that
    // a result was written.
    m_Message.result = -1;
    lk::core::GetApplication()->OnWindowMessage();
}

CTestApplication::CTestApplication(std::vector<std::string>* journal, uint8_t live)
    : CApplication(lk::String<char, 88>(""), live), m_Journal(journal)
{
    // The null backend is selected before the first screen mode, so that no real graphics device
    // is asked for.
    m_Renderer->GetDevice().UseNullBackend(true);
    if (!m_Renderer->SetScreenMode(false, true, 1366, 768))
        m_Journal->push_back("SetScreenMode failed");
}

void CTestApplication::ClipCursor(const lk::core::Rect* rect)
{
    if (!rect)
    {
        std::string entry = "ClipCursor(none)";
        if (lk::sound::HasAudioManager())
            entry += " audio";
        m_Journal->push_back(entry);
        return;
    }
    m_Journal->push_back("ClipCursor(" + std::to_string(rect->x) + "," + std::to_string(rect->y) + "," +
                         std::to_string(rect->width) + "x" + std::to_string(rect->height) + ")");
}
} // namespace lk::test
