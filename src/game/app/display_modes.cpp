/*
 * Keeps the chosen window size and screen flags, and pushes them to the target whenever one
 * changes. Selecting, stepping and the two setters update the record first and then go through
 * Apply, which reads everything from the record. The list only grows and its first entry remains
 * the design size, which GetRenderSize relies on.
 */
#include "game/app/display_modes.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"
#include "graphics/fonts_factory.h"

namespace game
{
namespace
{
// The single-precision values of 4/3 and 16/9: the clamp bounds as the game has always computed them.
constexpr double kNarrowest = static_cast<double>(4.0f / 3.0f);
// As floats the bounds lie slightly above the exact ratios. With a design height of 768, a 1024 x
// 768 mode is lifted to the lower bound, the width rounds up to 1025, and the result is 1441
// rather than 1440.
constexpr double kWidest = static_cast<double>(16.0f / 9.0f);
// Layouts are drawn for 1080 lines where the design has 768.
constexpr double kRenderScale = 1.40625;
} // namespace

CDisplayModes::CDisplayModes(lk::misc::IntVector designSize)
    : m_Modes{designSize, {1280, 800}, {1024, 768}, {800, 480}, {960, 640}, {1136, 640}, {1920, 1080}}
{
}

bool CDisplayModes::Init(bool fullscreen, bool keepAspect, lk::misc::IntVector startSize)
{
    m_Fullscreen = fullscreen;
    m_KeepAspect = keepAspect;
    // Both flags are stored before this point because either path applies them.
    if (startSize.x != 0 || startSize.y != 0)
    {
        // SelectOrAdd applies the mode itself.
        return SelectOrAdd(startSize);
    }
    return Apply();
}

bool CDisplayModes::SelectOrAdd(lk::misc::IntVector size)
{
    const auto found = std::find(m_Modes.begin(), m_Modes.end(), size);
    if (found != m_Modes.end())
    {
        m_Current = static_cast<int32_t>(found - m_Modes.begin());
    }
    else
    {
        // The constructor lists seven sizes, so the first new one gets index 6 + 1 = 7.
        m_Modes.push_back(size);
        m_Current = static_cast<int32_t>(m_Modes.size()) - 1;
    }
    return Apply();
}

bool CDisplayModes::Next()
{
    m_Current = m_Current + 1 >= static_cast<int32_t>(m_Modes.size()) ? 0 : m_Current + 1;
    return Apply();
}

bool CDisplayModes::Previous()
{
    m_Current = m_Current <= 0 ? static_cast<int32_t>(m_Modes.size()) - 1 : m_Current - 1;
    return Apply();
}

void CDisplayModes::SetKeepAspect(bool keep)
{
    if (keep == m_KeepAspect)
        return;
    m_KeepAspect = keep;
    static_cast<void>(Apply());
}

void CDisplayModes::SetFullscreen(bool fullscreen)
{
    if (fullscreen == m_Fullscreen)
        return;
    m_Fullscreen = fullscreen;
    static_cast<void>(Apply());
}

lk::misc::IntVector CDisplayModes::GetRenderSize() const
{
    const lk::misc::IntVector current = GetCurrentSize();
    // A zero height would divide by zero.
    const double ratio =
        std::clamp(static_cast<double>(current.x) / static_cast<double>(std::max(1, current.y)), kNarrowest, kWidest);
    const double designHeight = static_cast<double>(GetDesignSize().y);
    // The width is rounded up before scaling and cut off after it: 1920 x 1080 at design height
    // 768 gives 1365.33, then 1366, then 1920.94, so 1920.
    const auto width = static_cast<int32_t>(std::ceil(designHeight * ratio) * kRenderScale);
    const auto height = static_cast<int32_t>(static_cast<float>(GetDesignSize().y) * static_cast<float>(kRenderScale));
    return {width, height};
}

void CDisplayModes::SetFont(const char* name)
{
    lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
    m_Font = fonts != nullptr ? fonts->FindFont(name) : nullptr;
    if (m_Font == nullptr)
        LK_LOG("game", 2, "font '%s' not found", name);
}

bool CDisplayModes::Apply()
{
    // False here means only that nothing was applied; the record has already changed.
    if (m_Target == nullptr)
        return false;
    m_Target->SetKeepAspect(m_KeepAspect);
    const lk::misc::IntVector render = GetRenderSize();
    m_Target->SetSourceSize(render.x, render.y);
    // Fullscreen asks for the desktop's size, yet the source size set above still follows the
    // current entry.
    if (m_Fullscreen)
        return m_Target->ChangeScreenMode(true, false, 0, 0);
    const lk::misc::IntVector size = GetCurrentSize();
    return m_Target->ChangeScreenMode(false, false, size.x, size.y);
}
} // namespace game
