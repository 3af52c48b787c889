#pragma once
// The stock scroll bar: a track between two step buttons and a thumb button, a value kept in
// [0, maximum - page size], and "value_changed" told to the parent whenever the user or a caller moves it. The
// thumb is dragged, a press on the track moves one page toward the pointer, the step buttons move by the step and
// the wheel by the wheel factor. It sees moves and releases anywhere, so a drag of the thumb goes on outside it.
#include <cstdint>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/value_range.h"

namespace lk::gui
{
class CScrollWidget : public CWidget
{
public:
    CScrollWidget(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                  const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage, bool vertical,
                  const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0, uint32_t eventMask = 0);
    ~CScrollWidget() override;

    // Clamps into [0, maximum - page size], moves the thumb and tells the parent.
    void SetValue(float value);
    // At least 1; the value keeps its relative place, the page size is cut to it. Nothing is told.
    void SetMaxValue(float maximum);
    // In [1, maximum]. Nothing is told.
    void SetPageSize(float pageSize);
    float GetValue() const { return m_Range.GetValue(); }
    float GetMaxValue() const { return m_Range.GetMaximum(); }
    float GetPageSize() const { return m_Range.GetPage(); }
    bool IsVertical() const { return m_Vertical; }
    virtual void NotifyValueChanged();

    // A bar keeps its thickness once it has one.
    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass) override;
    // The element's "scroll_template" names the scroll template of the parts' images, the sounds and the
    // orientation; the element gives the numbers.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override { return new CScrollWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    const boost::intrusive_ptr<CButtonWidget>& GetThumb() const { return m_Thumb; }
    const boost::intrusive_ptr<CButtonWidget>& GetTopButton() const { return m_Top; }
    const boost::intrusive_ptr<CButtonWidget>& GetBottomButton() const { return m_Bottom; }
    const boost::intrusive_ptr<CImageWidget>& GetTrack() const { return m_Track; }

    // Read and written directly by the embedding widgets.
    float m_Step = 1.0f;
    float m_WheelFactor = 1.0f;

protected:
    // The numbers, the orientation and the sounds; the parts are found among the copied children.
    CScrollWidget(const CScrollWidget& source);

private:
    void BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                    const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage);
    void LayOutParts();
    void UpdateThumb();
    float GetTrackLength() const;
    float GetTrackStart() const;
    float Along(lk::misc::FloatVector v) const { return m_Vertical ? v.y : v.x; }

    boost::intrusive_ptr<CButtonWidget> m_Thumb;
    boost::intrusive_ptr<CButtonWidget> m_Top;
    boost::intrusive_ptr<CButtonWidget> m_Bottom;
    boost::intrusive_ptr<CImageWidget> m_Track;
    float m_DragOffset = 0.0f;
    CValueRange m_Range{0.0f, 1.0f, 1.0f};
    bool m_Vertical = true;
    lk::String<char, 88> m_DragSound;
    lk::String<char, 88> m_ButtonSound;
    lk::String<char, 88> m_PageSound;
};
} // namespace lk::gui
