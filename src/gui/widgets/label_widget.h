#pragma once
// A widget showing one localized text in one font. The label can scale its font (through its own transform) so
// that the text fits its rectangle: freely, only below or only above a reference scale, optionally searching for
// the scale at which wrapped text fills the rectangle best. It is also the text part of buttons, check boxes and
// tool tips. It takes no input.
#include <cstdint>
#include <string>

#include "core/misc/color.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"

namespace lk::fonts
{
class CFont;
}

namespace lk::gui
{
class CLabelWidget : public CWidget
{
public:
    enum AutoScaleMode : int32_t
    {
        kAutoScaleNone = 0,
        kAutoScaleFull = 1,
        kAutoScaleMinor = 2,
        kAutoScaleMajor = 3,
    };

    CLabelWidget();
    // The font is not owned: the fonts factory keeps it alive.
    CLabelWidget(lk::fonts::CFont* font, const std::u16string& text, const lk::String<char, 88>& id, int32_t layer,
                 uint32_t eventMask);

    lk::misc::FloatVector GetPreferredSize() const override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    WidgetPtr Clone() const override { return new CLabelWidget(*this); }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // Expands string references ("$12"), stores the text and fits it again.
    void SetText(const std::u16string& text);
    // Stores the text as given, without fitting; returns whether it contains a blank.
    bool SetTextRaw(const std::u16string& text);
    const std::u16string& GetText() const { return m_Text; }
    // Horizontal -1 left, 0 centre, 1 right; vertical -1 top, 0 centre, 1 bottom; other values add no alignment.
    void SetJustification(int32_t horizontal, int32_t vertical);
    uint32_t GetTextFlags() const { return m_TextFlags; }
    // Modes above 3 are ignored.
    void SetAutoScaleMode(int32_t mode);
    int32_t GetAutoScaleMode() const { return m_AutoScaleMode; }
    // Switches automatic scaling off.
    void SetFontScale(float scale);
    float GetFontScale() const { return m_FontScale; }
    float GetReferenceScale() const { return m_ReferenceScale; }
    lk::fonts::CFont* GetFont() const { return m_Font; }

    void SetMultiLine(bool multiLine) { m_MultiLine = multiLine; }
    bool IsMultiLine() const { return m_MultiLine; }
    void SetAdvanced(bool advanced) { m_Advanced = advanced; }
    bool IsAdvanced() const { return m_Advanced; }
    void SetAdaptive(bool adaptive) { m_Adaptive = adaptive; }
    bool IsAdaptive() const { return m_Adaptive; }
    void SetUnderline(bool underline) { m_Underline = underline; }
    void SetOutline(bool outline) { m_Outline = outline; }
    void SetBackgroundColor(const lk::misc::Color& color) { m_BackgroundColor = color; }
    // Wrapped over several lines: multi-line, and when adaptive, only a text with a blank.
    bool IsMultiLineLayout() const { return m_MultiLine && (!m_Adaptive || m_HasBlank); }

    // Exact: the preferred size; otherwise each side grows to it, never shrinks.
    void FitToText(bool exact);
    lk::misc::FloatVector GetInnerSize() const;
    // The box the text is laid out in, in the label's scaled space.
    lk::graphics::TextRect GetTextRect(float scale) const;
    lk::graphics::TextRect GetTextRect() const { return GetTextRect(m_FontScale); }
    lk::misc::FloatVector MeasureText(float scale) const;
    lk::misc::FloatVector MeasureText() const { return MeasureText(m_FontScale); }

protected:
    CLabelWidget(const CLabelWidget& source) = default;
    // Fits the font scale to the rectangle by the auto-scale mode.
    void Relayout();
    // Replaces the scale in the transform, keeping the rest of it; clamped to 0.1 ... 100.
    void ApplyFontScale(float scale);

private:
    void ReadAutoScale(const lk::core::CSettingsGroup& group);

    std::u16string m_Text;
    lk::fonts::CFont* m_Font = nullptr;
    lk::misc::Color m_BackgroundColor{0, 0, 0, 0};
    uint32_t m_TextFlags = 0;
    float m_FontScale = 1.0f;
    float m_ReferenceScale = 1.0f;
    bool m_MultiLine = false;
    bool m_Outline = false;
    bool m_Underline = false;
    int32_t m_AutoScaleMode = kAutoScaleNone;
    bool m_Advanced = false;
    bool m_Adaptive = false;
    bool m_HasBlank = false;
};
} // namespace lk::gui
