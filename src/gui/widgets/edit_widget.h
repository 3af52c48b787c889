#pragma once
// A single-line or multi-line text input: a background image, a caret image, optional scroll bars, a caret and a
// selection moved with mouse and keys, clipboard shortcuts, word-wise deletion, an undo history, a character
// filter and a maximum length. The text is laid out, drawn and hit-tested with the renderer's text layout and a
// font; the parent hears "got_focus", "lost_focus" and "text_changed".
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/color.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/widgets/edit_lines.h"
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
    // The history also keeps no more than this many bytes of changed text (each entry holds the change that led
    // to it, not a copy of the text); the oldest entries go first, the current one always stays.
    static constexpr size_t kHistoryByteLimit = size_t{1} << 20;
    // A multi-line widget whose element gives no "max_chars" holds at most this many characters: a paste is cut
    // to it, and typing stops there.
    static constexpr int32_t kDefaultMultilineMaxChars = 32768;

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
    size_t GetHistoryBytes() const { return m_HistoryBytes; }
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
    // One change of the text: `removed` at `at` replaced by `inserted`.
    struct Edit
    {
        uint32_t at = 0;
        std::u16string removed;
        std::u16string inserted;
    };
    using EditGroup = std::vector<Edit>;

    // Every change of the text goes through here: it is recorded for the history and the lines are kept up to
    // date, so no step needs to look at the whole text again.
    void ReplaceText(int32_t at, int32_t count, std::u16string_view with);
    // Redoes (forward) or undoes a history entry's changes; false (history dropped) when they do not fit the text.
    bool ApplyEdits(const EditGroup& group, bool forward);
    void DropOldestHistoryEntry();
    void ClearHistory();
    // Multi-line, top-aligned text with a font: laid out line by line from the kept lines.
    bool UsesLines() const;
    // The kept lines, built on first use.
    const CEditLines& Lines();
    CEditLines::Measure LineMeasure();
    // The run of lines, from start to end in the text, that a band of the text's height (from the text's top,
    // in widget pixels) reaches; returns the number of its first line.
    uint32_t GetLinesBetween(float top, float bottom, uint32_t& start, uint32_t& end);
    // The rectangle of the character at index (the text's length: a newline after it) in the text box.
    bool GetCharRect(uint32_t index, lk::graphics::TextRect& rect);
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

    // Entry 0 is the oldest text kept; each later entry holds the changes from the entry before to it.
    std::deque<EditGroup> m_History;
    size_t m_HistoryPosition = 0;
    size_t m_HistoryBytes = 0;
    // Changes since the last history entry.
    EditGroup m_Pending;
    bool m_Replaying = false;
    CEditLines m_Lines;
    std::pair<float, float> m_LinesScale{1.0f, 1.0f};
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
