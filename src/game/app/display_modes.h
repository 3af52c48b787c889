#pragma once
// The game's window sizes: a short list that starts with the design size, the current entry, and the fullscreen
// and keep-aspect flags. Applying a mode gives the renderer the drawing size of the mode's aspect and asks for
// the screen mode; both go through a target, so the record works the same without a window.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/misc/int_vector.h"

namespace lk::fonts
{
class CFont;
}

namespace game
{
// Where an applied mode goes: the renderer's aspect settings and the application's screen mode.
class IScreenModeTarget
{
public:
    virtual ~IScreenModeTarget() = default;
    virtual void SetKeepAspect(bool keep) = 0;
    virtual void SetSourceSize(int32_t width, int32_t height) = 0;
    // A size of 0 x 0 stands for the desktop's; true when the change succeeded.
    virtual bool ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height) = 0;
};

class CDisplayModes
{
public:
    // The design size, then six sizes of common screens.
    explicit CDisplayModes(lk::misc::IntVector designSize);

    // Without a target, applying changes only the record.
    void SetTarget(IScreenModeTarget* target) { m_Target = target; }

    // A start size of 0 x 0 keeps the current entry.
    bool Init(bool fullscreen, bool keepAspect, lk::misc::IntVector startSize);
    // Makes the first equal entry current, else appends the size; then applies.
    bool SelectOrAdd(lk::misc::IntVector size);
    // Wrap around at both ends; then apply.
    bool Next();
    bool Previous();

    bool IsKeepAspect() const { return m_KeepAspect; }
    // An equal value changes nothing and applies nothing.
    void SetKeepAspect(bool keep);
    bool IsFullscreen() const { return m_Fullscreen; }
    void SetFullscreen(bool fullscreen);

    lk::misc::IntVector GetCurrentSize() const { return m_Modes[static_cast<size_t>(m_Current)]; }
    lk::misc::IntVector GetDesignSize() const { return m_Modes.front(); }
    // The drawing size of the current entry's aspect, clamped between 4:3 and 16:9, at the design height
    // grown from 768 to 1080.
    lk::misc::IntVector GetRenderSize() const;
    int32_t GetCurrentIndex() const { return m_Current; }
    const std::vector<lk::misc::IntVector>& GetModes() const { return m_Modes; }

    // Keeps no font when the fonts factory has none of that name.
    void SetFont(const char* name);
    lk::fonts::CFont* GetFont() const { return m_Font; }

    // The renderer's aspect settings, then the screen mode; the record keeps its state whatever the result.
    bool Apply();

private:
    std::vector<lk::misc::IntVector> m_Modes;
    int32_t m_Current = 0;
    bool m_KeepAspect = false;
    bool m_Fullscreen = false;
    lk::fonts::CFont* m_Font = nullptr;
    IScreenModeTarget* m_Target = nullptr;
};
} // namespace game
