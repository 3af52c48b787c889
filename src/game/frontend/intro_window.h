#pragma once
// The game's first main window: the splash of every picture under "branches", each fading in, holding and fading
// out on black; a press skips the picture on screen. When the last has gone the main menu follows.
#include <cstdint>
#include <list>
#include <memory>

#include "game/widgets/base_game_window.h"
#include "graphics/graphics_factory.h"
#include "graphics/texture.h"
#include "gui/widgets/image_widget.h"
#include "qe/actions/action.h"

namespace game
{
// A picture decoded at run time with the handle that draws it.
struct BranchTexture
{
    std::shared_ptr<lk::res::CGraphicsFactory::Picture> m_Picture;
    std::unique_ptr<lk::graphics::ImageDescription> m_Desc;
    std::unique_ptr<lk::graphics::CTexture> m_Texture;
};

// The file decoded by the imagelib into a run-time texture; null when it does not decode.
std::shared_ptr<BranchTexture> DecodeImage(const lk::fs::CPath& path);

class CBranch : public lk::gui::CWidget
{
public:
    static constexpr const char* kFolder = "branches";

    struct Slide
    {
        int32_t m_Delay = 0;
        int32_t m_FadeTime = 0;
        std::shared_ptr<BranchTexture> m_Texture;
    };

    CBranch();
    ~CBranch() override;

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;

    void LoadSlides();
    void ShowCurrent();
    void PopAndShowNext();
    // Done once the last picture is over and the press that ended it has been released: the release must not
    // reach the window shown next.
    bool IsDone() const { return m_Done && !m_PressHeld; }

    const std::list<Slide>& GetSlides() const { return m_Slides; }
    lk::gui::CImageWidget* GetImage() const { return m_Image.get(); }

private:
    static void OnSequenceDone(void* context, qe::actions::CAction* action);

    std::list<Slide> m_Slides;
    boost::intrusive_ptr<lk::gui::CImageWidget> m_Image;
    bool m_Done = false;
    bool m_PressHeld = false;
    qe::actions::CActionList m_Actions;
    qe::actions::ActionPtr m_CurrentAction;
    // The start of the next sequence on its clock; 0 is now.
    uint32_t m_NextStart = 0;
};

class CIntroWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateId = "intro_window";

    CIntroWindow();

    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    // Hands over to the main menu once the branch is done; follows the drawing area when the display mode changes.
    void OnUpdate() override;
    // Escape closes game windows through it: nothing on the intro.
    int32_t Close() override { return 0; }

    CBranch* GetBranch() const { return m_Branch; }

private:
    // Covers the drawing area of the current display mode, the branch with it.
    void Fit();

    bool m_Laid = false;
    // The drawing area the window was last fitted to.
    lk::misc::FloatVector m_Area;
    // A child of the window; null once removed.
    CBranch* m_Branch = nullptr;
};
} // namespace game
