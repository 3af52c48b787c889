#pragma once
// The stock scroll bar, so far as much of it as the widgets that embed one use: the value kept in
// [0, maximum - page size], the track, thumb and two step parts built from a scroll template and laid out along
// the bar, the thumb following the value, and "value_changed" told to the parent. It does not take input yet: the
// thumb is not dragged, the parts are images rather than buttons and no sounds play.
#include <cstdint>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "gui/base_widget.h"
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
    // The element's "scroll_template" names the scroll template that gives the parts' images.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override { return new CScrollWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;

    // Read and written directly by the embedding widgets.
    float m_Step = 1.0f;
    float m_WheelFactor = 1.0f;

protected:
    CScrollWidget(const CScrollWidget& source);

private:
    void BuildParts(const lk::String<char, 88>& trackImage, const lk::String<char, 88>& thumbImage,
                    const lk::String<char, 88>& topImage, const lk::String<char, 88>& bottomImage);
    void LayOutParts();
    void UpdateThumb();
    float GetTrackLength() const;

    boost::intrusive_ptr<CImageWidget> m_Thumb;
    boost::intrusive_ptr<CImageWidget> m_Top;
    boost::intrusive_ptr<CImageWidget> m_Bottom;
    boost::intrusive_ptr<CImageWidget> m_Track;
    CValueRange m_Range{0.0f, 1.0f, 1.0f};
    bool m_Vertical = true;
};
} // namespace lk::gui
