/*
 * Shows a movie inside a widget by copying the player's pixels into a texture. OnUpdate drives the
 * player, while each Draw fetches the current pixels, uploads them and draws the texture over
 * whatever the base widget drew. The texture is kept between draws and rebuilt when the player's
 * reported size changes.
 */
#include "gui/widgets/flash_widget.h"

#include "core/diag/log.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::gui
{
CFlashWidget::CFlashWidget(const std::u16string& moviePath, uint32_t width, uint32_t height,
                           const lk::String<char, 88>& soundName, const lk::String<char, 88>& id, int32_t layer,
                           uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Player(std::u16string(), 0, 0, "")
{
    CFlashWidget::LoadMovie(moviePath, width, height, soundName);
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::LoadMovie(const std::u16string& moviePath, uint32_t width, uint32_t height,
                             const lk::String<char, 88>& soundName)
{
    // An empty path may fail to open without a log line, since the constructor accepts a widget
    // with no movie yet.
    if (!m_Player.Open(moviePath, static_cast<int32_t>(width), static_cast<int32_t>(height), soundName.c_str()) &&
        !moviePath.empty())
        LK_LOG("gui", 2, "Flash widget '%s': the movie cannot be opened; nothing is drawn", GetId().c_str());
    // Set even when opening failed, so the widget keeps its requested size in the layout.
    SetSize(static_cast<float>(width), static_cast<float>(height));
}

bool CFlashWidget::UploadFrame()
{
    const std::vector<uint8_t>& pixels = m_Player.GetFramePixels(true);
    int32_t width = 0;
    int32_t height = 0;
    m_Player.GetSize(&width, &height);
    // Four bytes per pixel: a 320 by 200 frame needs at least 256000 bytes. Widening before
    // multiplying keeps the product out of 32-bit int arithmetic.
    if (pixels.empty() || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    if (!m_Frame || m_Frame->GetWidth() != width || m_Frame->GetHeight() != height)
    {
        // Dropped before the new surface is requested, so a failure leaves no texture of the old
        // size and the next draw tries again.
        m_Frame.reset();
        lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance();
        lk::graphics::CSurface* surface =
            factory ? factory->CreateSurface(static_cast<uint16_t>(width), static_cast<uint16_t>(height), false, 1)
                    : nullptr;
        if (!surface)
            return false;
        m_Frame =
            std::make_unique<lk::graphics::CTexture>(surface,
                                                     lk::res::CGraphicsFactory::CreateImageDescForSurface(
                                                         surface, 0, 0, surface->GetWidth(), surface->GetHeight()),
                                                     nullptr);
    }
    return m_Frame->GetSurface()->UpdatePixels(reinterpret_cast<const uint32_t*>(pixels.data()));
}

void CFlashWidget::Draw(lk::graphics::CRenderer& renderer)
{
    CWidget::Draw(renderer);
    if (!UploadFrame())
        return;
    // The widget's current size, which may differ from the movie's after a later resize.
    const lk::misc::FloatVector size = GetSize();
    const float rect[4] = {0.0f, 0.0f, size.x, size.y};
    renderer.DrawImageRect(m_Frame.get(), rect, 0, lk::misc::Color(255, 255, 255, 255));
}

void CFlashWidget::OnUpdate()
{
    CWidget::OnUpdate();
    m_Player.Update();
}
} // namespace lk::gui
