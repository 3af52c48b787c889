#pragma once
// The stock single-selection list of text lines: one label per line in the list's font, per-state text colours
// (normal, selected, under the pointer) and a selection bar behind the selected line, scrolled through an
// optional embedded vertical scroll bar; "line_selected" goes to the parent. The lines are not children: the
// list places and draws them itself, skipping the ones outside its content area.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/color.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/scroll_widget.h"

namespace lk::fonts
{
class CFont;
}

namespace lk::gui
{
class CListWidget : public CWidget
{
public:
    enum StateColor : int32_t
    {
        kColorNormal = 0,
        kColorSelected = 1,
        kColorOver = 2,
        kColorSelection = 3,
    };

    // The font is not owned: the fonts factory keeps it alive.
    CListWidget(const lk::String<char, 88>& backImage = lk::String<char, 88>(),
                const boost::intrusive_ptr<CScrollWidget>& scroll = nullptr, lk::fonts::CFont* font = nullptr,
                const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0, uint32_t eventMask = 0);
    ~CListWidget() override;

    // Without a font no line is added.
    void AddLine(const std::u16string& text);
    // Indexes past the end do nothing.
    void RemoveLine(int32_t index);
    // Drops every line; the selection goes without an event.
    void Clear();
    int32_t GetLineCount() const { return static_cast<int32_t>(m_Lines.size()); }
    // Empty for an index out of range.
    std::u16string GetLineText(int32_t index) const;
    void SetLineText(int32_t index, const std::u16string& text);
    // The first line with exactly this text, -1 when none.
    int32_t FindLine(const std::u16string& text) const;
    // Any index below the line count, -1 (none) included; the rest do nothing.
    void SetSelected(int32_t index, bool notify);
    int32_t GetSelected() const { return m_Selected; }
    int32_t GetHovered() const { return m_Hovered; }
    // In whole lines; nothing (or 0) without an enabled scroll bar.
    void SetScrollPosition(int32_t lines);
    int32_t GetScrollPosition() const;
    float GetScrollBarWidth() const;
    void SetJustification(int32_t horizontal, int32_t vertical);
    void SetStateColour(int32_t state, const lk::misc::Color& color);
    // White for a state never set.
    lk::misc::Color GetStateColour(int32_t state) const;
    // The lines the preferred height shows; below 1 gives 5.
    void SetListHeight(int32_t lines);
    float GetHeightForLines(int32_t lines) const;
    // The font's line height and the label insets' top and bottom; 0 without a font.
    float GetPitch() const;
    float GetOffset() const { return m_Offset; }
    lk::fonts::CFont* GetFont() const { return m_Font; }
    const boost::intrusive_ptr<CScrollWidget>& GetScrollBar() const { return m_Scroll; }
    const boost::intrusive_ptr<CImageWidget>& GetBack() const { return m_Back; }
    const boost::intrusive_ptr<CLabelWidget>& GetLine(int32_t index) const
    {
        return m_Lines[static_cast<size_t>(index)];
    }
    virtual void NotifyLineSelected();

    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass) override;
    // The element's "list_template" names the template of the font, colours, insets, background and scroll bar;
    // the element gives "list_height", its "strings" and "selected".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    WidgetPtr Clone() const override { return new CListWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

protected:
    // Shares the font and copies the lines, colours, numbers and sound; the back and the scroll bar are found
    // among the copied children.
    CListWidget(const CListWidget& source);

private:
    bool IsScrollShown() const;
    void LayOutLines();
    void UpdateScrollRange();
    void UpdateColours();
    // The line whose drawn rectangle (the selection bar's) holds the point, within the content area; -1 for none.
    int32_t LineAt(lk::misc::IntVector point) const;
    void GetContentQuad(lk::misc::FloatVector quad[4]) const;

    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    boost::intrusive_ptr<CImageWidget> m_Back;
    lk::fonts::CFont* m_Font = nullptr;
    std::vector<boost::intrusive_ptr<CLabelWidget>> m_Lines;
    std::map<int32_t, lk::misc::Color> m_StateColours;
    int32_t m_VisibleLines = 5;
    int32_t m_HorizontalJustification = 0;
    int32_t m_VerticalJustification = 0;
    int32_t m_Selected = -1;
    int32_t m_Hovered = -1;
    float m_Offset = 0.0f;
    lk::String<char, 88> m_SelectSound;
    // Left, right, top, bottom, as the widget's own insets.
    float m_LabelInsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Adds a line for the "text" of every child named "string" of the element's group "strings" (UTF-8 text).
void AddStringLines(CListWidget& list, const lk::core::CSettingsGroup& node);
} // namespace lk::gui
