#pragma once
// The stock horizontal slider: a track image and a thumb image, a value in [0, 1] that places the thumb along
// the track between the widget's left and right insets, and "value_changed" to the parent whenever the user (or,
// on request, code) sets it. It sees moves and releases anywhere, so a drag goes on outside it.
#include <cstdint>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"

namespace lk::gui
{
class CSliderWidget : public CWidget
{
public:
    CSliderWidget(const lk::String<char, 88>& trackImage = lk::String<char, 88>(),
                  const lk::String<char, 88>& thumbImage = lk::String<char, 88>(),
                  const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0, uint32_t eventMask = 0);
    ~CSliderWidget() override;

    // Clamped into [0, 1]; the thumb follows; "value_changed" only when notify is set.
    void SetValue(float value, bool notify);
    float GetValue() const { return m_Value; }
    bool IsDragging() const { return m_Dragging; }
    // The pointer holds the thumb's centre: the value it gives, thumb placed, "value_changed" raised (always).
    void SetValueFromPointer(float x);
    virtual void NotifyValueChanged();

    // The slider keeps its preferred height.
    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The element's "slider_template" names the template of the images, the sound and the insets.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override { return new CSliderWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    const boost::intrusive_ptr<CImageWidget>& GetThumb() const { return m_Thumb; }
    const boost::intrusive_ptr<CImageWidget>& GetTrack() const { return m_Track; }

protected:
    // The value and the sound; the parts are found among the copied children.
    CSliderWidget(const CSliderWidget& source);

private:
    void BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage);
    float GetRange() const;
    void PlaceThumb();

    float m_Value = 0.0f;
    boost::intrusive_ptr<CImageWidget> m_Thumb;
    boost::intrusive_ptr<CImageWidget> m_Track;
    bool m_Dragging = false;
    lk::String<char, 88> m_Sound;
};
} // namespace lk::gui
