#pragma once
// A single-line or multi-line text input: a background image, a caret image, optional scroll bars, a caret and a
// selection moved with mouse and keys, clipboard shortcuts, word-wise deletion, an undo history, a character
// filter and a maximum length. The text is laid out, drawn and hit-tested with the renderer's text layout and a
// font; the parent hears "got_focus", "lost_focus" and "text_changed".
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/color.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/scroll_widget.h"

namespace lk::fonts
{
class CFont;
}

namespace lk::gui
{
class CEditWidget : public CWidget
{
public:
    using CharFilter = std::function<bool(char16_t)>;
    // Entries kept before the current text is appended.
    static constexpr size_t kHistoryLimit = 40;

    // Insets: left, right, top, bottom. The font is not owned.
    CEditWidget(const lk::String<char, 88>& backImage, const lk::String<char, 88>& caretImage,
                const std::u16string& text, lk::fonts::CFont* font, const float insets[4],
                const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0, uint32_t eventMask = 0);
    ~CEditWidget() override;

    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    bool OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    WidgetPtr Clone() const override { return new CEditWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    void SetFocused(bool focused) override;
    // Tells the parent "text_changed".
    virtual void OnTextChanged();
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // The text cut to the maximum length, recorded in the history, the caret at its end.
    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_Text; }
    // Both ends clamped and ordered; a caret at neither end moves to the end.
    void SetSelection(int32_t a, int32_t b);
    int32_t GetSelectionStart() const { return m_SelectionStart; }
    int32_t GetSelectionEnd() const { return m_SelectionEnd; }
    // Clamped to the text; with scrolling, the scroll bars bring the caret into view.
    void SetCaretPos(int32_t position, bool scroll);
    int32_t GetCaretPos() const { return m_CaretPos; }
    // The caret position nearest a point in the widget's space.
    int32_t PosFromPoint(lk::misc::IntVector point);
    // 0 for no limit.
    void SetMaxChars(int32_t count) { m_MaxChars = count; }
    int32_t GetMaxChars() const { return m_MaxChars; }
    // -1 left, 0 centre, 1 right; other values change nothing.
    void SetJustification(int32_t justification);
    // 0 text, 1 selected text, 2 selection.
    void SetColour(int32_t index, const lk::misc::Color& colour);
    const lk::misc::Color& GetColour(int32_t index) const;
    void SetFilter(CharFilter filter) { m_Filter = std::move(filter); }
    lk::fonts::CFont* GetFont() const { return m_Font; }
    bool IsMultiline() const { return m_Multiline; }
    size_t GetHistorySize() const { return m_History.size(); }
    size_t GetHistoryPosition() const { return m_HistoryPosition; }
    const boost::intrusive_ptr<CImageWidget>& GetCaretImage() const { return m_CaretImage; }
    const boost::intrusive_ptr<CScrollWidget>& GetHorizontalScroll() const { return m_HorizontalScroll; }
    const boost::intrusive_ptr<CScrollWidget>& GetVerticalScroll() const { return m_VerticalScroll; }

    // Process-wide: the filter of every widget without its own, and the switch of copy, cut and paste.
    static void SetGlobalFilter(CharFilter filter);
    static void EnableClipboard(bool enable);
    static bool IsClipboardEnabled();
    // Letters and digits of the user's locale, the space and the newline.
    static bool DefaultFilter(char16_t ch);

protected:
    // A copy without history or filter, the caret at 0; the children are found again in OnCloned.
    CEditWidget(const CEditWidget& source);

private:
    // The flags of every text call: the vertical flag and the alignment.
    uint32_t GetLayoutFlags() const { return m_VerticalFlag | m_Alignment; }
    // The text's box in the widget's space, moved by the scroll positions.
    lk::graphics::TextRect GetTextRect() const;
    float GetVerticalBarWidth() const;
    float GetHorizontalBarHeight() const;
    // The rectangle the caret is measured against; false without one (no font, empty text).
    bool GetReferenceRect(int32_t position, lk::graphics::TextRect& rect, bool& rightEdge);
    bool Accepts(char16_t ch) const;
    // The characters of a text that typing would let in, in order.
    std::u16string FilterPaste(const std::u16string& text) const;
    // Caret to the position; with shift the selection runs from the end opposite the old caret to it.
    void MoveCaret(int32_t position, bool extend);
    bool HasSelection() const { return m_SelectionStart < m_SelectionEnd; }
    // Removes the selected text; the caret goes to where it was.
    void DeleteSelection();
    void CopyToClipboard(const std::u16string& text) const;
    void Paste();
    void ApplyText();
    void PushHistory();
    void UpdateScrollRanges();
    void SizeToContent();
    void Report(const char* name);
    bool OnControlKey(int32_t key);
    void OnDeleteKey(bool control);
    void OnBackspaceKey(bool control);
    void OnVerticalKey(bool down, bool extend);

    std::deque<std::u16string> m_History;
    size_t m_HistoryPosition = 0;
    lk::fonts::CFont* m_Font = nullptr;
    std::u16string m_Text;
    uint32_t m_Alignment = lk::graphics::kTextLeft;
    uint32_t m_VerticalFlag = lk::graphics::kTextVCenter;
    // Left, right, top, bottom.
    float m_TextInsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_MaxChars = 0;
    lk::misc::Color m_TextColour{255, 255, 255, 255};
    lk::misc::Color m_SelectedTextColour{64, 64, 64, 255};
    lk::misc::Color m_SelectionColour{192, 192, 192, 255};
    boost::intrusive_ptr<CImageWidget> m_Background;
    boost::intrusive_ptr<CImageWidget> m_CaretImage;
    boost::intrusive_ptr<CScrollWidget> m_HorizontalScroll;
    boost::intrusive_ptr<CScrollWidget> m_VerticalScroll;
    bool m_Multiline = false;
    int32_t m_CaretPos = 0;
    int32_t m_SelectionStart = 0;
    int32_t m_SelectionEnd = 0;
    bool m_Dragging = false;
    CharFilter m_Filter;
};
} // namespace lk::gui
