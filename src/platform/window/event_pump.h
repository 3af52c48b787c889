#pragma once
// Turns SDL's events into window message records (see messages.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"

union SDL_Event;

namespace lk::plat
{
class CMessageTranslator
{
public:
    // The window that messages without one (quit, display changes) are addressed to.
    void SetDefaultWindow(WindowHandle window) { m_DefaultWindow = window; }
    WindowHandle GetDefaultWindow() const { return m_DefaultWindow; }

    // Appends the messages of one event (none for events the engine has no message for), each with the modifiers
    // held at that event.
    void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

    // Button and modifier bits (MK_*) as the next mouse message would carry them.
    uintptr_t GetMouseKeyState() const;

private:
    WindowHandle ResolveWindow(uint32_t windowId) const;
    void TranslateEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateButton(const SDL_Event& event, std::vector<WindowMessage>& out);

    WindowHandle m_DefaultWindow = nullptr;
    uintptr_t m_Buttons = 0;
    uint16_t m_KeyMods = 0;
    bool m_ModsKnown = false;
};

// Takes every event pending now and appends its messages.
void PumpMessages(CMessageTranslator& translator, std::vector<WindowMessage>& out);

// UTF-16 of the UTF-8 text SDL hands over (malformed input becomes U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
} // namespace lk::plat
