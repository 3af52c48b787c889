#pragma once
// A widget that shows a Flash movie: each frame the movie is drawn into a texture of the movie's size, which
// the widget stretches over its rectangle above its children. Without a movie player nothing is drawn.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/flash.h"
#include "gui/base_widget.h"

namespace lk::graphics
{
class CTexture;
}

namespace lk::gui
{
class CFlashWidget : public CWidget
{
public:
    CFlashWidget(const std::u16string& moviePath = std::u16string(), uint32_t width = 0, uint32_t height = 0,
                 const lk::String<char, 88>& soundName = lk::String<char, 88>(),
                 const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0, uint32_t eventMask = 0);
    ~CFlashWidget() override;

    // Opens the movie (relative to the game folder) at that size with its sound asset and sizes the widget to
    // it. A movie that cannot be opened leaves the widget drawing nothing new.
    virtual void LoadMovie(const std::u16string& moviePath, uint32_t width, uint32_t height,
                           const lk::String<char, 88>& soundName);

    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    // A Flash widget is never copied.
    WidgetPtr Clone() const override { return nullptr; }

    lk::graphics::CFlash& GetPlayer() { return m_Player; }
    const lk::graphics::CFlash& GetPlayer() const { return m_Player; }
    lk::graphics::CTexture* GetFrameTexture() const { return m_Frame.get(); }

private:
    // The frame's texture, made again when the movie's size changes; false when there is none.
    bool UploadFrame();

    lk::graphics::CFlash m_Player;
    std::unique_ptr<lk::graphics::CTexture> m_Frame;
};
} // namespace lk::gui
