#pragma once
// A two-state check box with a third, grey state set from code: a box image, a check mark drawn over it, grey
// variants of both (shown while the check box is disabled or grey) and a label on the left or the right. A
// mouse-down toggles it, plays its sounds and raises "check_changed"; the mark can fade in and out.
#include <cstdint>
#include <string>

#include "graphics/image.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/widget_timer.h"

namespace lk::gui
{
class CCheckboxWidget : public CWidget
{
public:
    enum CheckState : int32_t
    {
        kUnchecked = 0,
        kChecked = 1,
        kGray = 2,
    };
    enum TextLocation : int32_t
    {
        kTextLeft = 0,
        kTextRight = 1,
    };

    CCheckboxWidget(const lk::graphics::CImage& boxImage, const lk::graphics::CImage& checkImage,
                    lk::fonts::CFont* font, const std::u16string& text, const lk::String<char, 88>& id, int32_t layer,
                    uint32_t eventMask);

    lk::misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CCheckboxWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    // Raises "check_changed" on the parent.
    virtual void OnCheckChanged();
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    void SetChecked(bool checked, bool notify);
    void SetGray();
    void SetText(const std::u16string& text);
    // Locations other than left (0) and right (1) are ignored.
    void SetTextLocation(int32_t location);
    void SetIndent(float indent);
    // Milliseconds of the mark's fade; 0 shows and hides it at once.
    void SetCheckTime(float time);

    const boost::intrusive_ptr<CImageWidget>& GetBox() const { return m_Box; }
    const boost::intrusive_ptr<CImageWidget>& GetCheck() const { return m_Check; }
    const boost::intrusive_ptr<CImageWidget>& GetGrayBox() const { return m_GrayBox; }
    const boost::intrusive_ptr<CImageWidget>& GetGrayCheck() const { return m_GrayCheck; }
    const boost::intrusive_ptr<CLabelWidget>& GetLabel() const { return m_Label; }

    // 0 unchecked, 1 checked, 2 grey; read directly by owners.
    int32_t m_Checked = kUnchecked;

protected:
    CCheckboxWidget(const CCheckboxWidget& source);

private:
    // Places label, box and mark side by side and sizes the check box around them.
    void Relayout();

    int32_t m_Hover = 0;
    boost::intrusive_ptr<CImageWidget> m_Box;
    boost::intrusive_ptr<CImageWidget> m_Check;
    boost::intrusive_ptr<CImageWidget> m_GrayBox;
    boost::intrusive_ptr<CImageWidget> m_GrayCheck;
    boost::intrusive_ptr<CLabelWidget> m_Label;
    int32_t m_TextLocation = kTextRight;
    float m_Indent = 0.0f;
    lk::String<char, 88> m_CheckSound;
    lk::String<char, 88> m_CheckedSound;
    lk::String<char, 88> m_UncheckedSound;
    CWidgetTimer m_CheckTimer;
    // The timer runs exactly while there is a fade to drive.
    bool m_TimerRunning = false;
    int32_t m_CheckTime = 0;
};
} // namespace lk::gui
