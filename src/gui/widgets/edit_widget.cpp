/*
 * Holds an editable text with a caret, a selection, an undo history and optional scroll bars, and
 * draws the part of it in view. Once the widget is loaded, edits go through ReplaceText, which
 * records the change and keeps the line table in step with the text; ApplyText or SetText then
 * stores the recorded changes as one history entry, refreshes the scroll ranges, places the caret
 * and tells the parent. Caret positions and points are turned into each other by one shared text
 * layout, working in the widget's own coordinates with the scroll values taken off. A multi-line
 * text aligned to the top is laid out by lines, so long texts cost little; other texts are laid
 * out whole. The selection is kept as an ordered pair whose one end is the caret whenever it is
 * not empty, and MoveCaret relies on that to find the fixed end.
 */
#include "gui/widgets/edit_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <locale>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "core/system/clipboard.h"
#include "core/system/system_info.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts_factory.h"
#include "graphics/renderer.h"
#include "gui/cursor_manager.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::graphics::TextRect;
using lk::misc::FloatVector;
using lk::misc::IntVector;

// The parts carry fixed ids because a clone has no pointers to them at first: OnCloned finds them
// among its children by these names.
const lk::String<char, 88> kBackId("__lk_edit_widget_back");
const lk::String<char, 88> kCaretId("__lk_edit_widget_cursor");
const lk::String<char, 88> kHorizontalScrollId("__lk_edit_widget_horiz_scroll");
const lk::String<char, 88> kVerticalScrollId("__lk_edit_widget_vert_scroll");
constexpr int32_t kTextCursor = 102;
// Bits of the modifiers argument of the key and mouse handlers: Shift extends the selection,
// Control turns on the word-wise deletes and the shortcuts.
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;
constexpr float kScrollStep = 20.0f;

// Off until EnableClipboard is called. While it is off, Ctrl+C, Ctrl+X and Ctrl+V are reported as
// not handled, and Delete removes a selection without copying it first.
bool g_ClipboardEnabled = false;

// A static inside the function is built on first use, so a filter can be set even while other
// static objects are still being constructed. It stays empty until SetGlobalFilter is called.
CEditWidget::CharFilter& GlobalFilter()
{
    static CEditWidget::CharFilter filter;
    return filter;
}

// Measuring and hit tests share one layout; edit widgets live on the main thread only.
lk::graphics::CTextRender& Layout()
{
    static lk::graphics::CTextRender layout;
    return layout;
}

// The unsigned length suits the layout and line table calls, which take unsigned indices; Size
// below gives the same number signed.
uint32_t Length(const std::u16string& text)
{
    return static_cast<uint32_t>(text.size());
}

// Signed, so that caret arithmetic such as "one left of 0" gives -1 and can be clamped instead of
// wrapping to a huge index.
int32_t Size(const std::u16string& text)
{
    return static_cast<int32_t>(text.size());
}

// Word-wise deletion stops at punctuation: forward in the program's global locale, backward in the user's.
bool IsPunctuation(char16_t ch, const std::locale& locale)
{
    return std::ispunct(static_cast<wchar_t>(ch), locale);
}

} // namespace

// The insets come in the order left, right, top, bottom. Mouse moves and releases are added to the
// event mask because selecting by dragging needs both. The parts must exist before SizeToContent,
// which reads the background's size, and the caret is placed last because its place depends on the
// final box.
CEditWidget::CEditWidget(const lk::String<char, 88>& backImage, const lk::String<char, 88>& caretImage,
                         const std::u16string& text, lk::fonts::CFont* font, const float insets[4],
                         const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove | kEventMouseUp), m_Font(font), m_Text(text)
{
    std::copy(insets, insets + 4, m_TextInsets);
    m_Background = MakePartImage(backImage, kBackId);
    m_CaretImage = MakePartImage(caretImage, kCaretId);
    m_CaretImage->AddFlags(kHidden);
    AddChild(m_Background);
    AddChild(m_CaretImage);
    SizeToContent();
    SetCaretPos(0, false);
}

// Copies the text and its look, but not the filter, the selection, the history, the line table or
// the part pointers. A clone therefore starts with no undo steps, builds its lines when they are
// first needed and gets its parts in OnCloned.
CEditWidget::CEditWidget(const CEditWidget& source)
    : CWidget(source), m_Font(source.m_Font), m_Text(source.m_Text), m_Alignment(source.m_Alignment),
      m_VerticalFlag(source.m_VerticalFlag), m_MaxChars(source.m_MaxChars), m_TextColour(source.m_TextColour),
      m_SelectedTextColour(source.m_SelectedTextColour), m_SelectionColour(source.m_SelectionColour),
      m_Multiline(source.m_Multiline)
{
    std::copy(std::begin(source.m_TextInsets), std::end(source.m_TextInsets), m_TextInsets);
}

CEditWidget::~CEditWidget() = default;

// Looks the parts up among this widget's own children, so that the pointers lead to the clone's
// images and bars and not to the source's. A bar the source lacked stays null, which the rest of
// the code accepts as "no bar".
void CEditWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Background = FindChildAs<CImageWidget>(kBackId, false);
    m_CaretImage = FindChildAs<CImageWidget>(kCaretId, false);
    m_HorizontalScroll = FindChildAs<CScrollWidget>(kHorizontalScrollId, false);
    m_VerticalScroll = FindChildAs<CScrollWidget>(kVerticalScrollId, false);
    SetCaretPos(0, false);
}

// Process-wide settings.

void CEditWidget::SetGlobalFilter(CharFilter filter)
{
    // Setting an empty function takes the global filter away again, since Accepts tests whether
    // one is set before it calls it.
    GlobalFilter() = std::move(filter);
}

void CEditWidget::EnableClipboard(bool enable)
{
    g_ClipboardEnabled = enable;
}

bool CEditWidget::IsClipboardEnabled()
{
    return g_ClipboardEnabled;
}

// Letters and digits of the user's locale, the space and the newline pass; punctuation does not.
// Whether a newline really goes in is decided separately by the callers, which also test
// m_Multiline.
bool CEditWidget::DefaultFilter(char16_t ch)
{
    return ch == u' ' || ch == u'\n' || std::isalnum(static_cast<wchar_t>(ch), lk::core::GetUserLocale());
}

// The first filter that is set decides alone: the widget's own, then the global one, then the
// default. A character the widget's own filter refuses is not offered to the others.
bool CEditWidget::Accepts(char16_t ch) const
{
    if (m_Filter)
        return m_Filter(ch);
    if (const CharFilter& global = GlobalFilter())
        return global(ch);
    return DefaultFilter(ch);
}

// Geometry.

float CEditWidget::GetVerticalBarWidth() const
{
    return m_VerticalScroll ? m_VerticalScroll->GetSize().x : 0.0f;
}

float CEditWidget::GetHorizontalBarHeight() const
{
    return m_HorizontalScroll ? m_HorizontalScroll->GetSize().y : 0.0f;
}

// The box moves with the scroll values but keeps its size. With a left inset of 4 and a horizontal
// scroll of 30 it starts at x = -26; in a widget 200 wide, with insets of 4 on both sides and a
// vertical bar of 16, it is 176 wide. Code that wants a place relative to the visible text area
// must subtract the inset, not the box's x.
TextRect CEditWidget::GetTextRect() const
{
    const FloatVector size = GetSize();
    const float left = m_TextInsets[0];
    const float right = m_TextInsets[1];
    const float top = m_TextInsets[2];
    const float bottom = m_TextInsets[3];
    const float scrollX = m_HorizontalScroll ? m_HorizontalScroll->GetValue() : 0.0f;
    const float scrollY = m_VerticalScroll ? m_VerticalScroll->GetValue() : 0.0f;
    return {static_cast<int32_t>(left - scrollX), static_cast<int32_t>(top - scrollY),
            static_cast<int32_t>(size.x - left - right - GetVerticalBarWidth()),
            static_cast<int32_t>(size.y - top - bottom - GetHorizontalBarHeight())};
}

// The widget's present size takes part in the maximum, so this can grow the widget but never
// shrink it. That makes it fit to be called again once the scroll bars exist. The height asks for
// one line of text, however many lines there are.
void CEditWidget::SizeToContent()
{
    const FloatVector own = GetSize();
    const FloatVector back = m_Background ? GetPartImageSize(*m_Background) : FloatVector{};
    // The widest line: the lines of a multi-line text stand one below the other, not in a row.
    float textWidth = 0.0f;
    // For "ab\ncd" start goes 0, 3, 6 and the loop ends after two lines. On the last line find
    // gives npos, which the minimum turns into the text's length; an empty text still makes one
    // pass, with an empty string.
    for (size_t start = 0; m_Font && start <= m_Text.size();)
    {
        const size_t end = std::min(m_Text.find(u'\n', start), m_Text.size());
        textWidth = std::max(textWidth, static_cast<float>(m_Font->GetStringWidth(m_Text.substr(start, end - start))));
        start = end + 1;
    }
    const float textHeight = m_Font ? static_cast<float>(m_Font->GetPixHeight()) : 0.0f;
    // The bars take their room from the text's: without it the widest line would run under the vertical bar.
    const float width =
        std::max({own.x, back.x, textWidth + m_TextInsets[0] + m_TextInsets[1] + GetVerticalBarWidth()});
    const float height =
        std::max({own.y, back.y, textHeight + m_TextInsets[2] + m_TextInsets[3] + GetHorizontalBarHeight()});
    SetSize(width, height);
    if (m_Background)
    {
        // The background is anchored on all four sides so that it keeps filling the widget when
        // the size changes later.
        m_Background->SetSize(width, height);
        m_Background->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    }
}

// Laying out single lines works only if a line's height in the text does not depend on the lines
// after it, hence the top alignment. The advance from line to line must be positive because
// GetLinesBetween divides by it. The callers of Lines test this first, which also guarantees the
// font.
bool CEditWidget::UsesLines() const
{
    return m_Font && m_Multiline && m_VerticalFlag == lk::graphics::kTextTop &&
           m_Font->GetLineSpacing() + m_Font->GetPixHeight() > 0;
}

// The returned function holds this widget's pointer, so it must not outlive the widget; Reset and
// Update use it at once. A line the layout refuses counts as 0 wide.
CEditLines::Measure CEditWidget::LineMeasure()
{
    return [this](const char16_t* text, uint32_t count) {
        IntVector size;
        return Layout().CalcTextSize(m_Font, text, TextRect{}, GetLayoutFlags(), count, size) ? size.x : 0;
    };
}

// Builds the table when it is first asked for and hands out the member itself, so the reference
// shows later edits too. There must be a font, since it is read without a test.
const CEditLines& CEditWidget::Lines()
{
    // The widths are measured at the font's scale: another scale measures them again.
    const std::pair<float, float> scale{m_Font->GetScaleX(), m_Font->GetScaleY()};
    if (!m_Lines.IsBuilt() || scale != m_LinesScale)
    {
        m_Lines.Reset(m_Text, LineMeasure());
        m_LinesScale = scale;
    }
    return m_Lines;
}

// Gives the text range of the lines that may touch the strip from top to bottom, measured from the
// text's origin, and returns the first line's index for SetFirstLine. With a scale of 1, a pixel
// height of 18, a spacing of 2 and no padding, the advance is 20 and the height 18. Of ten lines,
// the strip 100 to 150 gives first = floor(82 / 20) - 1 = 3 and after = floor(7.5) + 1 = 8.
uint32_t CEditWidget::GetLinesBetween(float top, float bottom, uint32_t& start, uint32_t& end)
{
    // One line more on each side covers the rounding of a scaled font and glyphs that reach beyond their line.
    const CEditLines& lines = Lines();
    // A scale of zero or below is replaced by 1 because the strip is divided by it.
    const float scale = m_Font->GetScaleY() > 0.0f ? m_Font->GetScaleY() : 1.0f;
    const auto advance = static_cast<float>(m_Font->GetLineSpacing() + m_Font->GetPixHeight());
    const auto height =
        static_cast<float>(m_Font->GetPaddingTop() + m_Font->GetPixHeight() + m_Font->GetPaddingBottom());
    // The table holds at least one line once it is built, so the subtraction cannot wrap, and the
    // clamps below get a valid range.
    const auto last = static_cast<float>(lines.GetCount() - 1);
    const auto first =
        static_cast<uint32_t>(std::clamp(std::floor((top / scale - height) / advance) - 1.0f, 0.0f, last));
    const auto after = static_cast<uint32_t>(std::clamp(std::floor(bottom / scale / advance) + 1.0f, 0.0f, last));
    start = lines.GetStart(first);
    end = lines.GetEnd(after, Length(m_Text));
    return first;
}

// Accepts the text's length as an index too, for the caret after a final newline; larger indices
// are outside its contract.
bool CEditWidget::GetCharRect(uint32_t index, TextRect& rect)
{
    const TextRect box = GetTextRect();
    const uint32_t flags = GetLayoutFlags();
    if (!UsesLines())
    {
        if (index < Length(m_Text))
            return Layout().GetCharPos(m_Font, m_Text.c_str(), box, flags, Length(m_Text), index, rect);
        // There is no character at the text's length, so a copy with one more newline is laid out
        // and that newline is measured.
        const std::u16string extended = m_Text + u'\n';
        return Layout().GetCharPos(m_Font, extended.c_str(), box, flags, Length(extended), index, rect);
    }
    // Only the character's line is laid out, standing where it stands in the whole text.
    const CEditLines& lines = Lines();
    // LineOf gives the last line for the text's length, and there end equals the index. The
    // callers ask for that index only after a final newline, when the last line is empty, so a
    // lone newline laid out on that line has the right place.
    const uint32_t line = lines.LineOf(index);
    const uint32_t start = lines.GetStart(line);
    const uint32_t end = lines.GetEnd(line, Length(m_Text));
    Layout().SetFirstLine(line);
    if (index >= end)
        return Layout().GetCharPos(m_Font, u"\n", box, flags, 1, 0, rect);
    return Layout().GetCharPos(m_Font, m_Text.c_str() + start, box, flags, end - start, index - start, rect);
}

// Chooses the character the caret leans on: the one before it, at its right edge, or the one after
// it, at its left edge, at the start of the text or of a line. In "ab\ncd" position 2 uses the
// right edge of "b", while position 3 follows the newline and uses the left edge of "c". Returns
// false without a font or text, and the rectangle must not be used then. The position must lie
// between 0 and the text's length.
bool CEditWidget::GetReferenceRect(int32_t position, TextRect& rect, bool& rightEdge)
{
    if (!m_Font || m_Text.empty())
        return false;
    rightEdge = false;
    if (position > 0 && m_Text[static_cast<size_t>(position - 1)] != u'\n')
    {
        rightEdge = true;
        return GetCharRect(static_cast<uint32_t>(position - 1), rect);
    }
    // After a final newline the caret stands where one more newline would.
    return GetCharRect(static_cast<uint32_t>(position), rect);
}

// Clamps the position, so callers may pass one step beyond either end, and places the caret image.
// The selection is left as it is; callers that move the caret must set it themselves. With scroll
// the bars are moved first until the caret's character is in view.
void CEditWidget::SetCaretPos(int32_t position, bool scroll)
{
    // Stored before anything can fail or return, and before the bars move: their "value_changed"
    // event leads back here through OnEvent, which reads the new position.
    m_CaretPos = std::clamp(position, 0, Size(m_Text));
    if (!m_CaretImage)
        return;
    if (!m_Font)
    {
        m_CaretImage->SetPositionXY(0.0f, 0.0f);
        return;
    }
    const FloatVector caret = m_CaretImage->GetSize();
    TextRect rect;
    bool rightEdge = false;
    if (m_Text.empty())
    {
        // An empty text has no character to measure, so a space stands in for one and gives the
        // caret its line position.
        if (!Layout().GetCharPos(m_Font, u" ", GetTextRect(), GetLayoutFlags(), 1, 0, rect))
            return;
    }
    else
    {
        if (!GetReferenceRect(m_CaretPos, rect, rightEdge))
            return;
        if (scroll)
        {
            const TextRect visible = GetTextRect();
            // The start is relative to the visible text area, so a negative one lies before it.
            // With the bar at 50, a start of -10 sets it to 40; a start of 95 with a length of 10
            // in a room of 100 adds 5. The start of the text sets both bars to 0.
            auto bringIntoView = [this](CScrollWidget* bar, float start, float length, float room) {
                if (!bar)
                    return;
                if (m_CaretPos == 0)
                    bar->SetValue(0.0f);
                else if (start < 0.0f)
                    bar->SetValue(bar->GetValue() + start);
                else if (start + length > room)
                    bar->SetValue(bar->GetValue() + start + length - room);
            };
            bringIntoView(m_HorizontalScroll.get(), static_cast<float>(rect.x) - m_TextInsets[0],
                          static_cast<float>(rect.width), static_cast<float>(visible.width));
            bringIntoView(m_VerticalScroll.get(), static_cast<float>(rect.y) - m_TextInsets[2],
                          static_cast<float>(rect.height), static_cast<float>(visible.height));
            // The bars may have moved, and the text box with them, so the rectangle taken before
            // is out of date.
            if (!GetReferenceRect(m_CaretPos, rect, rightEdge))
                return;
        }
    }
    // The image is centred on the character's edge and on its middle height, hence half its size
    // is taken off both ways.
    const float edge = static_cast<float>(rightEdge ? rect.x + rect.width : rect.x);
    const float middle = static_cast<float>(rect.y) + static_cast<float>(rect.height) / 2.0f;
    m_CaretImage->SetPositionXY(edge - caret.x / 2.0f, middle - caret.y / 2.0f);
}

// Turns a point in the widget into a caret position: before the hit character for its left half,
// after it for its right half. Without a font, in an empty text or when the hit test finds
// nothing, the result is 0.
int32_t CEditWidget::PosFromPoint(IntVector point)
{
    if (!m_Font)
        return 0;
    const TextRect rect = GetTextRect();
    const float scrollX = m_HorizontalScroll ? m_HorizontalScroll->GetValue() : 0.0f;
    const float scrollY = m_VerticalScroll ? m_VerticalScroll->GetValue() : 0.0f;
    // The point relative to the text's origin, which the layout takes without the box's place.
    const IntVector local{static_cast<int32_t>(static_cast<float>(point.x) + scrollX - m_TextInsets[0]),
                          static_cast<int32_t>(static_cast<float>(point.y) + scrollY - m_TextInsets[2])};
    int32_t index = -1;
    bool leftHalf = false;
    bool upperHalf = false;
    uint32_t start = 0;
    uint32_t end = Length(m_Text);
    uint32_t first = 0;
    // Only the lines whose height holds the point can be hit.
    if (UsesLines())
        first = GetLinesBetween(static_cast<float>(local.y), static_cast<float>(local.y), start, end);
    // An empty range leaves nothing to hit, so the layout is not asked.
    if (end == start)
        return 0;
    Layout().SetFirstLine(first);
    if (!Layout().HitTest(m_Font, m_Text.c_str() + start, {0, 0, rect.width, rect.height}, GetLayoutFlags(),
                          end - start, local, false, index, leftHalf, upperHalf) ||
        index < 0)
        return 0;
    // The hit test counted from the first laid-out line; this turns its index into one of the
    // whole text. If the range starts at 120 and character 5 was hit, the index is 125.
    index += static_cast<int32_t>(start);
    // The caret stays in front of a newline whichever half was hit. One step further would put it
    // at the start of the next line, away from the pointer.
    if (m_Multiline && m_Text[static_cast<size_t>(index)] == u'\n')
        return index;
    return leftHalf ? index : index + 1;
}

// Must run after a change of the text and before the caret is scrolled into view, because the bars
// can follow the caret only within their ranges. If the layout refuses the text, the ranges stay
// as they were.
void CEditWidget::UpdateScrollRanges()
{
    if (!m_Font || (!m_HorizontalScroll && !m_VerticalScroll))
        return;
    const TextRect box = GetTextRect();
    IntVector size;
    if (UsesLines())
    {
        // The widest line's width, and the height down to the last laid-out line (an empty line after a final
        // newline is not laid out).
        const CEditLines& lines = Lines();
        // A text that ends in a newline has an empty last line, which is left out here. For an
        // empty text the count drops to 0 and nothing is laid out.
        uint32_t count = lines.GetCount();
        if (lines.GetStart(count - 1) == Length(m_Text))
            --count;
        if (count > 0)
        {
            const uint32_t start = lines.GetStart(count - 1);
            Layout().SetFirstLine(count - 1);
            if (!Layout().CalcTextSize(m_Font, m_Text.c_str() + start, box, GetLayoutFlags(),
                                       lines.GetEnd(count - 1, Length(m_Text)) - start, size))
                return;
            // The call above measured the last line alone; its width gives way to that of the
            // widest line, which may stand anywhere in the text.
            size.x = lines.GetWidest();
        }
    }
    else if (!Layout().CalcTextSize(m_Font, m_Text.c_str(), box, GetLayoutFlags(), Length(m_Text), size))
        return;
    auto range = [](CScrollWidget* bar, int32_t total, int32_t visible) {
        if (!bar)
            return;
        // The value is read before the limits change and set again after them, so that the view
        // stays at its old place as far as the bar allows.
        const float previous = bar->GetValue();
        bar->SetMaxValue(static_cast<float>(total));
        bar->SetPageSize(static_cast<float>(visible));
        bar->SetValue(previous);
    };
    range(m_HorizontalScroll.get(), size.x, box.width);
    range(m_VerticalScroll.get(), size.y, box.height);
}

// Text, selection and history.

void CEditWidget::ReplaceText(int32_t at, int32_t count, std::u16string_view with)
{
    // The range must lie inside the text: at and count come from clamped positions. The caret and
    // the selection are not adjusted here, so each caller sets them afterwards.
    const auto start = static_cast<size_t>(at);
    const auto removed = static_cast<size_t>(count);
    if (removed == 0 && with.empty())
        return;
    // Recorded before the text changes, since the removed characters are read from it. While
    // ApplyEdits replays an entry nothing is recorded; otherwise an undo would become a new change
    // of its own.
    if (!m_Replaying)
        m_Pending.push_back(Edit{static_cast<uint32_t>(at), m_Text.substr(start, removed), std::u16string(with)});
    m_Text.replace(start, removed, with.data(), with.size());
    // A table that is not built needs no care: Lines will build it from the text as it then is.
    if (!m_Lines.IsBuilt())
        return;
    // The update measures just the lines the change touched, and that is right only if the other
    // widths were taken at the same font scale. Otherwise the table is dropped. It needs the text
    // as it is after the change, so it comes after the replacement.
    if (m_Font && std::pair<float, float>{m_Font->GetScaleX(), m_Font->GetScaleY()} == m_LinesScale)
        m_Lines.Update(m_Text, static_cast<uint32_t>(at), static_cast<uint32_t>(count),
                       static_cast<uint32_t>(with.size()), LineMeasure());
    else
        m_Lines.Clear();
}

void CEditWidget::SetText(const std::u16string& text)
{
    // An equal text makes no edit, yet the caret still goes to the end and the parent still hears
    // "text_changed".
    if (text != m_Text)
        ReplaceText(0, Size(m_Text), text);
    // With a maximum of 5, "abcdefg" loses the 2 characters from index 5 on. The cut is a second
    // edit but lands in the same history entry, so one undo takes back both.
    if (m_MaxChars > 0 && Size(m_Text) > m_MaxChars)
        ReplaceText(m_MaxChars, Size(m_Text) - m_MaxChars, {});
    m_SelectionStart = m_SelectionEnd = Size(m_Text);
    PushHistory();
    // The ranges first, so that the caret can be scrolled to a line the text has just grown.
    UpdateScrollRanges();
    SetCaretPos(Size(m_Text), true);
    OnTextChanged();
}

// The common end of the edits made by keys, pastes, undo and redo. Callers change the text and set
// caret and selection first; this cuts the text to the maximum, stores the history entry, updates
// the bars, places the caret and reports the change, in that order.
void CEditWidget::ApplyText()
{
    if (m_MaxChars > 0 && Size(m_Text) > m_MaxChars)
        ReplaceText(m_MaxChars, Size(m_Text) - m_MaxChars, {});
    // An older or shorter text must not leave the selection beyond its end.
    m_SelectionEnd = std::clamp(m_SelectionEnd, 0, Size(m_Text));
    // The end is clamped first because it is the upper limit for the start.
    m_SelectionStart = std::clamp(m_SelectionStart, 0, m_SelectionEnd);
    PushHistory();
    UpdateScrollRanges();
    SetCaretPos(m_CaretPos, true);
    OnTextChanged();
}

namespace
{
// The same sum is added when an entry is stored and taken off when it goes, so m_HistoryBytes
// stays exact only while both sides use this function. An edit with 3 characters removed and 5
// inserted counts 16 bytes of text plus the record itself.
template <class Group> size_t GroupBytes(const Group& group)
{
    size_t bytes = 0;
    for (const auto& edit : group)
        bytes += sizeof(edit) + (edit.removed.size() + edit.inserted.size()) * sizeof(char16_t);
    return bytes;
}

// No change at all: nothing, or a text removed and put back where it was (a paste over an equal selection).
template <class Group> bool ChangesNothing(const Group& group)
{
    // Pasting "b" over the selected "b" of "abc" records the removal of "b" at 1 and the insertion
    // of "b" at 1, which together match this test.
    return group.empty() || (group.size() == 2 && group[0].inserted.empty() && group[1].removed.empty() &&
                             group[0].at == group[1].at && group[0].removed == group[1].inserted);
}
} // namespace

// Turns the edits recorded since the last call into one entry that is undone and redone as a
// whole. Replaying records nothing, so the call that follows an undo or redo finds no changes and
// returns early; this is what keeps the entries ahead of the position available for redo.
void CEditWidget::PushHistory()
{
    EditGroup changes;
    changes.swap(m_Pending);
    if (!m_History.empty() && ChangesNothing(changes))
        return;
    // A new change ends the line of redo steps. With 5 entries and the position at 3, entries 3
    // and 4 go, the new one takes index 3 and the position becomes 4.
    while (m_History.size() > m_HistoryPosition)
    {
        m_HistoryBytes -= GroupBytes(m_History.back());
        m_History.pop_back();
    }
    if (m_History.size() > kHistoryLimit)
        DropOldestHistoryEntry();
    // The first entry is the text as it stands: the changes that led to it are not kept.
    if (m_History.empty())
        changes.clear();
    m_HistoryBytes += GroupBytes(changes);
    m_History.push_back(std::move(changes));
    // The newest entry is kept whatever its size, but if it ends up as the oldest too, its changes
    // are cleared. A single change above the byte limit therefore becomes the new starting point
    // and cannot be undone.
    while (m_HistoryBytes > kHistoryByteLimit && m_History.size() > 1)
        DropOldestHistoryEntry();
    m_HistoryPosition = m_History.size();
}

// Relies on the oldest entry holding no changes: popping it frees no counted bytes, and the entry
// that takes its place is emptied to keep the rule.
void CEditWidget::DropOldestHistoryEntry()
{
    m_History.pop_front();
    // The position counts entries from the front, so it moves back with them.
    if (m_HistoryPosition > 0)
        --m_HistoryPosition;
    if (m_History.empty())
        return;
    // The next entry becomes the oldest: the changes that led to it are no longer needed.
    m_HistoryBytes -= GroupBytes(m_History.front());
    m_History.front().clear();
}

// Also forgets edits recorded but not yet stored, which would otherwise slip into the next entry.
// The next PushHistory then stores a fresh starting point.
void CEditWidget::ClearHistory()
{
    m_History.clear();
    m_Pending.clear();
    m_HistoryPosition = 0;
    m_HistoryBytes = 0;
}

// Walks an entry over the text: forward in the recorded order, backward in reverse with removed
// and inserted text exchanged. Typing "x" over the "b" of "abc" recorded a removal and an
// insertion at 1; the undo takes "x" out first and then puts "b" back.
bool CEditWidget::ApplyEdits(const EditGroup& group, bool forward)
{
    m_Replaying = true;
    bool fits = true;
    for (size_t i = 0; i < group.size() && fits; ++i)
    {
        const Edit& edit = forward ? group[i] : group[group.size() - 1 - i];
        const std::u16string& now = forward ? edit.removed : edit.inserted;
        const std::u16string& then = forward ? edit.inserted : edit.removed;
        // The text must hold exactly what the edit expects to replace. The position is tested
        // first because compare throws when it lies beyond the end.
        fits = edit.at <= m_Text.size() && m_Text.compare(edit.at, now.size(), now) == 0;
        if (fits)
            ReplaceText(static_cast<int32_t>(edit.at), static_cast<int32_t>(now.size()), then);
    }
    m_Replaying = false;
    if (!fits)
    {
        // Only a text changed behind the history's back gets here: it cannot be walked any more.
        LK_LOG("gui", 2, "edit widget '%s': the undo history does not match the text and is dropped", GetId().c_str());
        // The group passed in lives in the history, so it is gone after this call and must not be
        // read again.
        ClearHistory();
    }
    return fits;
}

// Takes the two ends in either order and clamps both. The caret has to stand at one of them,
// because MoveCaret takes the opposite end as the fixed one; if it stands elsewhere it goes to the
// end.
void CEditWidget::SetSelection(int32_t a, int32_t b)
{
    a = std::clamp(a, 0, Size(m_Text));
    b = std::clamp(b, 0, Size(m_Text));
    m_SelectionStart = std::min(a, b);
    m_SelectionEnd = std::max(a, b);
    if (m_CaretPos != m_SelectionStart && m_CaretPos != m_SelectionEnd)
        SetCaretPos(m_SelectionEnd, true);
}

void CEditWidget::SetJustification(int32_t justification)
{
    switch (justification)
    {
    case -1:
        m_Alignment = lk::graphics::kTextLeft;
        break;
    case 0:
        m_Alignment = lk::graphics::kTextCenter;
        break;
    case 1:
        m_Alignment = lk::graphics::kTextRight;
        break;
    default:
        return;
    }
    // Another alignment moves the characters but not the caret image, so the caret is placed again
    // at the same position.
    SetCaretPos(m_CaretPos, false);
}

// Index 0 is the text, 1 the selected text and 2 the selection behind it. Other indices are
// ignored here, while GetColour answers them with the text colour.
void CEditWidget::SetColour(int32_t index, const lk::misc::Color& colour)
{
    if (index == 0)
        m_TextColour = colour;
    else if (index == 1)
        m_SelectedTextColour = colour;
    else if (index == 2)
        m_SelectionColour = colour;
}

const lk::misc::Color& CEditWidget::GetColour(int32_t index) const
{
    return index == 1 ? m_SelectedTextColour : index == 2 ? m_SelectionColour : m_TextColour;
}

// Moves the caret and either stretches the selection to it or collapses it there. The anchor is
// the end the caret is not on. From position 2, extending to 4 selects 2 to 4; extending on to 1
// keeps the anchor 2 and selects 1 to 2.
void CEditWidget::MoveCaret(int32_t position, bool extend)
{
    const int32_t old = m_CaretPos;
    if (!HasSelection())
        m_SelectionStart = m_SelectionEnd = old;
    const int32_t anchor = old == m_SelectionStart ? m_SelectionEnd : m_SelectionStart;
    // Comes before the two lines below because they need the clamped position, not the one asked
    // for.
    SetCaretPos(position, true);
    m_SelectionStart = extend ? std::min(anchor, m_CaretPos) : m_CaretPos;
    m_SelectionEnd = extend ? std::max(anchor, m_CaretPos) : m_CaretPos;
}

// Sets the caret position without moving its image or storing history, so callers must finish with
// ApplyText. Without a selection it does nothing and leaves the caret alone.
void CEditWidget::DeleteSelection()
{
    if (!HasSelection())
        return;
    ReplaceText(m_SelectionStart, m_SelectionEnd - m_SelectionStart, {});
    m_CaretPos = m_SelectionEnd = m_SelectionStart;
}

void CEditWidget::CopyToClipboard(const std::u16string& text) const
{
    // A clipboard that refuses the text has said why in the log; the edit goes on.
    static_cast<void>(lk::core::SetClipboardText(text));
}

// Drops unwanted characters one by one instead of refusing the whole text: under the default
// filter "a-b" becomes "ab". Without a font nothing is accepted.
std::u16string CEditWidget::FilterPaste(const std::u16string& text) const
{
    std::u16string accepted;
    for (const char16_t ch : text)
    {
        lk::fonts::GlyphRef glyph;
        if (Accepts(ch) && (ch != u'\n' || m_Multiline) && m_Font && m_Font->GetGlyph(glyph, ch))
            accepted.push_back(ch);
    }
    return accepted;
}

void CEditWidget::Paste()
{
    std::u16string pasted;
    if (!lk::core::GetClipboardText(pasted))
        return;
    // Pasted text is outside input: it passes the filter, the line rule and the font as typed text does, and only
    // as much of it goes in as the maximum leaves room for.
    pasted = FilterPaste(pasted);
    if (m_MaxChars > 0)
    {
        // The selection will be replaced, so its characters count as free room. With a maximum of
        // 10, a text of 8 and 3 of them selected, 5 characters fit. A text already over the
        // maximum gives a negative room, which the clamp turns into 0.
        const int32_t room = m_MaxChars - (Size(m_Text) - (m_SelectionEnd - m_SelectionStart));
        pasted.resize(static_cast<size_t>(std::clamp(room, 0, Size(pasted))));
    }
    // Leaves before the selection is deleted, so a paste with nothing acceptable in it changes
    // nothing.
    if (pasted.empty())
        return;
    DeleteSelection();
    ReplaceText(m_CaretPos, 0, pasted);
    m_CaretPos += Size(pasted);
    m_SelectionStart = m_SelectionEnd = m_CaretPos;
    ApplyText();
}

// Input.

bool CEditWidget::OnChar(char16_t ch, uint32_t /*modifiers*/, intptr_t /*raw*/, int /*pass*/)
{
    if (!Accepts(ch) || (ch == u'\n' && !m_Multiline) || !m_Font)
        return false;
    // A character the font has no glyph for is refused, since it could be neither drawn nor
    // measured.
    lk::fonts::GlyphRef glyph;
    if (!m_Font->GetGlyph(glyph, ch))
        return false;
    // Checked before the selection goes, so that a refused character changes nothing.
    if (m_MaxChars > 0 && Size(m_Text) - (m_SelectionEnd - m_SelectionStart) >= m_MaxChars)
        return false;
    DeleteSelection();
    ReplaceText(m_CaretPos, 0, std::u16string_view(&ch, 1));
    // The caret steps past the new character and the selection collapses onto it before ApplyText
    // stores and shows the result.
    m_SelectionStart = m_SelectionEnd = ++m_CaretPos;
    ApplyText();
    return true;
}

// Deletes the selection or, without one, the character after the caret, with Control on to the end
// of the word. With the clipboard enabled a deleted selection is copied first; Backspace does not
// do that.
void CEditWidget::OnDeleteKey(bool control)
{
    if (HasSelection())
    {
        if (g_ClipboardEnabled)
            CopyToClipboard(m_Text.substr(static_cast<size_t>(m_SelectionStart),
                                          static_cast<size_t>(m_SelectionEnd - m_SelectionStart)));
        DeleteSelection();
        ApplyText();
        return;
    }
    if (m_CaretPos >= Size(m_Text))
        return;
    // The first character goes whatever it is; the Control loop then stops before the next space
    // or punctuation mark. In "one two" with the caret at 3, end runs from 4 to 7 and " two" is
    // removed.
    int32_t end = m_CaretPos + 1;
    if (control)
    {
        const std::locale global;
        while (end < Size(m_Text) && m_Text[static_cast<size_t>(end)] != u' ' &&
               !IsPunctuation(m_Text[static_cast<size_t>(end)], global))
            ++end;
    }
    ReplaceText(m_CaretPos, end - m_CaretPos, {});
    m_SelectionStart = m_SelectionEnd = m_CaretPos;
    ApplyText();
}

void CEditWidget::OnBackspaceKey(bool control)
{
    if (HasSelection())
    {
        DeleteSelection();
        ApplyText();
        return;
    }
    if (m_CaretPos == 0)
        return;
    // Here the character the Control loop stops at is deleted too. In "one two" with the caret at
    // 7, start goes from 6 down to the space at 3, and " two" is removed; straight after a space
    // just that space goes.
    int32_t start = m_CaretPos - 1;
    if (control)
    {
        const std::locale& user = lk::core::GetUserLocale();
        while (start > 0 && m_Text[static_cast<size_t>(start)] != u' ' &&
               !IsPunctuation(m_Text[static_cast<size_t>(start)], user))
            --start;
    }
    ReplaceText(start, m_CaretPos - start, {});
    m_CaretPos = m_SelectionStart = m_SelectionEnd = start;
    ApplyText();
}

// Finds the neighbouring line by geometry: it aims at the middle height of the line above or
// below, under the middle of the character the caret leans on, and lets PosFromPoint choose the
// position. With a pixel height of 16, a spacing of 4 and a character at y = 40, up aims at 28 and
// down at 68. An empty text has no such character, so nothing happens.
void CEditWidget::OnVerticalKey(bool down, bool extend)
{
    TextRect rect;
    bool rightEdge = false;
    if (!GetReferenceRect(m_CaretPos, rect, rightEdge))
        return;
    const int32_t pixHeight = m_Font->GetPixHeight();
    const int32_t spacing = m_Font->GetLineSpacing();
    const int32_t middle = rect.x + rect.width / 2;
    if (!down)
    {
        MoveCaret(PosFromPoint({middle, rect.y - pixHeight / 2 - spacing}), extend);
        return;
    }
    TextRect last;
    // The text cannot be empty here, since GetReferenceRect has succeeded, so the subtraction does
    // not wrap.
    if (!GetCharRect(Length(m_Text) - 1, last))
        return;
    // On the last line (or below it, after a final newline) the caret goes to the end.
    if (rect.y >= last.y)
        MoveCaret(Size(m_Text), extend);
    else
        MoveCaret(PosFromPoint({middle, rect.y + pixHeight + pixHeight / 2 + spacing}), extend);
}

bool CEditWidget::OnControlKey(int32_t key)
{
    if (g_ClipboardEnabled && (key == 'C' || key == 'X'))
    {
        // Without a selection, copy and cut work on the whole text.
        CopyToClipboard(HasSelection() ? m_Text.substr(static_cast<size_t>(m_SelectionStart),
                                                       static_cast<size_t>(m_SelectionEnd - m_SelectionStart))
                                       : m_Text);
        if (key == 'X')
        {
            if (HasSelection())
                DeleteSelection();
            else
                ReplaceText(0, Size(m_Text), {});
            // Cutting the whole text leaves the caret position beyond the new end; the minimum
            // brings it back to 0. After a cut selection the caret is already right.
            m_SelectionStart = m_SelectionEnd = m_CaretPos = std::min(m_CaretPos, Size(m_Text));
            ApplyText();
        }
        return true;
    }
    if (g_ClipboardEnabled && key == 'V')
    {
        Paste();
        return true;
    }
    switch (key)
    {
    case 'A':
        if (!m_Text.empty())
        {
            // The selection is set directly and the caret goes to its end, so a following Shift
            // move keeps 0 as the fixed end.
            m_SelectionStart = 0;
            m_SelectionEnd = Size(m_Text);
            SetCaretPos(Size(m_Text), true);
        }
        return true;
    case 'Z':
        // The position counts the entries in effect, so the one to undo lies just before it. Entry
        // 0 is the starting text and holds no changes, hence the test for more than 1: with 3
        // entries, entries 2 and 1 can be undone and then the position rests at 1.
        if (m_HistoryPosition > 1 && ApplyEdits(m_History[m_HistoryPosition - 1], false))
        {
            // Moved before ApplyText, so that a change stored there would cut off the entries from
            // the new position on. Normally it finds nothing to store and the undone entry remains
            // for redo.
            --m_HistoryPosition;
            ApplyText();
        }
        return true;
    case 'Y':
        // The entry at the position is the next one not in effect; a position equal to the count
        // means there is nothing to redo.
        if (m_HistoryPosition < m_History.size() && ApplyEdits(m_History[m_HistoryPosition], true))
        {
            ++m_HistoryPosition;
            ApplyText();
        }
        return true;
    default:
        return false;
    }
}

bool CEditWidget::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    using namespace lk::core;
    const bool shift = (modifiers & kShift) != 0;
    const bool control = (modifiers & kControl) != 0;
    const int32_t length = Size(m_Text);
    switch (key)
    {
    case kKeyLeft:
        MoveCaret(m_CaretPos - 1, shift);
        return true;
    case kKeyRight:
        MoveCaret(m_CaretPos + 1, shift);
        return true;
    case kKeyUp:
    case kKeyDown:
        OnVerticalKey(key == kKeyDown, shift);
        return true;
    case kKeyHome: {
        if (m_Text.empty())
            return false;
        // The search starts at the character before the caret, so a caret already at a line's
        // start finds the newline right before it and stays. In "ab\ncd" both 5 and 3 lead to 3.
        // Position 0 is handled apart because 0 - 1 would become a huge index.
        const size_t newline =
            m_CaretPos > 0 ? m_Text.rfind(u'\n', static_cast<size_t>(m_CaretPos - 1)) : std::u16string::npos;
        MoveCaret(newline == std::u16string::npos ? 0 : static_cast<int32_t>(newline) + 1, shift);
        return true;
    }
    case kKeyEnd: {
        if (m_Text.empty())
            return false;
        // Searching from the caret itself means that a caret already in front of the line's
        // newline does not move.
        const size_t newline = m_Text.find(u'\n', static_cast<size_t>(m_CaretPos));
        MoveCaret(newline == std::u16string::npos ? length : static_cast<int32_t>(newline), shift);
        return true;
    }
    case kKeyPageUp:
        MoveCaret(0, shift);
        return true;
    case kKeyPageDown:
        MoveCaret(length, shift);
        return true;
    case kKeyDelete:
        OnDeleteKey(control);
        return true;
    case kKeyBackspace:
        OnBackspaceKey(control);
        return true;
    case kKeyReturn:
        if (m_Multiline)
            static_cast<void>(OnChar(u'\n', modifiers, raw, pass));
        else
            SetFocus(this);
        return true;
    default:
        // Shortcuts count only with Control held; other keys are reported as not handled.
        return control && OnControlKey(key);
    }
}

bool CEditWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // A press a part takes (a scroll bar) does not move the caret.
    if (CWidget::OnMouseDown(point, button, modifiers, pass))
        return true;
    if (pass != kHitTestPass)
        return false;
    if (!IsFocused())
        SetFocus(this);
    m_Dragging = true;
    // A plain press collapses the selection at the pointed position, which becomes the fixed end
    // for the drag that follows. With Shift the old fixed end is kept and the selection stretches
    // to the pointer.
    MoveCaret(PosFromPoint(point), (modifiers & kShift) != 0);
    return true;
}

bool CEditWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    const bool taken = CWidget::OnMouseMove(point, modifiers, pass);
    if (pass == kHitTestPass)
        CCursorManager::Instance().SetCursor(kTextCursor);
    // Not tied to the hit-test pass as the cursor is, so that the selection can follow the pointer
    // in other passes during a drag.
    if (m_Dragging)
        MoveCaret(PosFromPoint(point), true);
    return taken;
}

bool CEditWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_Dragging = false;
    return CWidget::OnMouseUp(point, button, modifiers, pass);
}

// Losing the focus hides the caret, ends a drag and collapses the selection, but the caret
// position stays for the next time. The parent is told last, when the widget's state is complete.
void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    if (m_CaretImage)
        SetPartHidden(*m_CaretImage, !focused);
    if (!focused)
    {
        m_Dragging = false;
        m_SelectionStart = m_SelectionEnd = m_CaretPos;
    }
    Report(focused ? "got_focus" : "lost_focus");
}

void CEditWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    // When a bar moves the text, the caret image has to move along. It is placed without
    // scrolling, because bringing the caret into view would undo the scrolling just made.
    if (name == "value_changed" && sender && (sender == m_HorizontalScroll.get() || sender == m_VerticalScroll.get()))
        SetCaretPos(m_CaretPos, false);
}

void CEditWidget::OnTextChanged()
{
    Report("text_changed");
}

void CEditWidget::Report(const char* name)
{
    if (GetParent())
        GetParent()->OnEvent(name, this);
}

// Loading, drawing, assets.

bool CEditWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // The node holds what belongs to this one widget (text, maximum, lines, bars), the named edit
    // template its look. Problems that set ok to false do not stop the load, so the widget ends up
    // usable with what could be read.
    bool ok = CWidget::LoadFromTemplate(node, context);
    const std::string& templateId = node.GetValue(SettingsName("edit_template"));
    const CSettingsGroup& t =
        context && context->templates
            ? context->templates->GetGroupWithValue(SettingsName("edit_template"), SettingsName("id"), templateId)
            : CSettingsGroup::GetEmptyGroup();
    // A failed lookup is recognised by the address of the shared empty group. It is logged, and
    // the load goes on with a template that holds no keys.
    if (!templateId.empty() && &t == &CSettingsGroup::GetEmptyGroup())
        LK_LOG("gui", 2, "edit widget '%s': no edit template '%s'", GetId().c_str(), templateId.c_str());

    if (const CSettingsGroup::Value* text = node.FindValue(SettingsName("text")))
        m_Text = lk::Utf8ToWide(text->text.str());
    if (const CSettingsGroup::Value* maxChars = node.FindValue(SettingsName("max_chars")))
    {
        int32_t count = 0;
        // Zero and negative numbers mean no maximum, since the limit is tested with "greater than
        // 0". Text that is not a number keeps the limit there was and makes the load report a
        // failure.
        if (lk::core::ParseSettingsValue(maxChars->text.str(), count))
            m_MaxChars = std::max(count, 0);
        else
        {
            LK_LOG("gui", 3, "edit widget '%s': \"max_chars\" is not a number: '%s'", GetId().c_str(),
                   maxChars->text.c_str());
            ok = false;
        }
    }
    m_Multiline = node.GetValue(SettingsName("multiline")) == "true";
    // The default limit applies only if the key is absent: an explicit "0" leaves a multi-line
    // text without a maximum.
    if (m_Multiline && !node.FindValue(SettingsName("max_chars")))
        m_MaxChars = kDefaultMultilineMaxChars;

    if (const CSettingsGroup::Value* font = t.FindValue(SettingsName("font")))
    {
        lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
        // An unknown font is logged but does not fail the load. Without a font the widget draws
        // nothing and accepts no characters.
        m_Font = fonts ? fonts->FindFont(lk::String<char, 88>(font->text.str())) : nullptr;
        if (!m_Font)
            LK_LOG("gui", 3, "edit template '%s': no font '%s'", templateId.c_str(), font->text.c_str());
    }
    const std::string& justification = t.GetValue(SettingsName("justification"));
    if (justification == "left")
        m_Alignment = lk::graphics::kTextLeft;
    else if (justification == "center")
        m_Alignment = lk::graphics::kTextCenter;
    else if (justification == "right")
        m_Alignment = lk::graphics::kTextRight;
    const std::pair<const char*, lk::misc::Color*> colours[] = {{"color_text", &m_TextColour},
                                                                {"color_selected_text", &m_SelectedTextColour},
                                                                {"color_selection", &m_SelectionColour}};
    for (const auto& [key, colour] : colours)
    {
        const std::string& text = t.GetValue(SettingsName(key));
        if (!lk::misc::ParseColor(text, *colour))
        {
            LK_LOG("gui", 3, "edit template '%s': \"%s\" is not a colour: '%s'", templateId.c_str(), key, text.c_str());
            *colour = lk::misc::Color(0, 0, 0, 0);
            ok = false;
        }
    }
    const CSettingsGroup& insets = t.GetGroup(SettingsName("insets"));
    // The order must match m_TextInsets, which is read by index as left, right, top, bottom. An
    // inset that is absent keeps its value.
    const char* const insetKeys[4] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
    {
        if (const CSettingsGroup::Value* value = insets.FindValue(SettingsName(insetKeys[i])))
        {
            float inset = 0.0f;
            if (lk::core::ParseSettingsValue(value->text.str(), inset))
                m_TextInsets[i] = inset;
            else
            {
                LK_LOG("gui", 3, "edit template '%s': inset \"%s\" is not a number: '%s'", templateId.c_str(),
                       insetKeys[i], value->text.c_str());
                ok = false;
            }
        }
    }
    // Multi-line text hangs from the top, which UsesLines requires; a single line is centred in
    // the height.
    m_VerticalFlag = m_Multiline ? lk::graphics::kTextTop : lk::graphics::kTextVCenter;
    if (m_MaxChars > 0 && Size(m_Text) > m_MaxChars)
        m_Text.resize(static_cast<size_t>(m_MaxChars));
    m_SelectionStart = m_SelectionEnd = 0;
    // A loaded text starts afresh: the history's changes and the lines belong to the text before.
    ClearHistory();
    m_Lines.Clear();

    // A widget can be loaded again, so the parts of an earlier load go first. Parts are looked up
    // by id when the widget is cloned, and two children with the same id would make that
    // ambiguous.
    for (const WidgetPtr& part :
         {WidgetPtr(m_CaretImage), WidgetPtr(m_Background), WidgetPtr(m_HorizontalScroll), WidgetPtr(m_VerticalScroll)})
    {
        if (part)
            RemoveChild(part);
    }
    PurgeClosedChildren();
    // Both pointers are emptied so that the first SizeToContent reserves no room for old bars, and
    // so that a bar the new node does not ask for is really gone.
    m_HorizontalScroll.reset();
    m_VerticalScroll.reset();
    m_Background = MakePartImage(lk::String<char, 88>(t.GetValue(SettingsName("back_image"))), kBackId);
    m_CaretImage = MakePartImage(lk::String<char, 88>(t.GetValue(SettingsName("cursor_image"))), kCaretId);
    // A widget loaded again while it has the focus keeps its caret visible; SetFocused would not
    // be called to show it.
    if (!IsFocused())
        m_CaretImage->AddFlags(kHidden);
    AddChild(m_Background);
    AddChild(m_CaretImage);
    SizeToContent();

    const bool vertical[2] = {false, true};
    for (const bool isVertical : vertical)
    {
        const char* flagKey = isVertical ? "vert_scroll" : "horz_scroll";
        if (node.GetValue(SettingsName(flagKey)) != "true")
            continue;
        boost::intrusive_ptr<CScrollWidget> bar(
            new CScrollWidget({}, {}, {}, {}, isVertical, isVertical ? kVerticalScrollId : kHorizontalScrollId));
        bar->SetTemplateIdFlag(false);
        // The scroll bar finds its template through its element's "scroll_template".
        CSettingsGroup element(isVertical ? "vertical_scroll" : "horizontal_scroll");
        // The element's name doubles as the key in the edit template: the value of
        // "vertical_scroll" there becomes the bar's "scroll_template".
        element.AddValueText("scroll_template", t.GetValue(SettingsName(element.GetName().c_str())).c_str());
        // The load stands before "&& ok" so that it runs even after an earlier failure.
        ok = bar->LoadFromTemplate(element, context) && ok;
        bar->m_Step = kScrollStep;
        bar->m_Anchors =
            isVertical ? kAnchorRight | kAnchorTop | kAnchorBottom : kAnchorLeft | kAnchorRight | kAnchorBottom;
        (isVertical ? m_VerticalScroll : m_HorizontalScroll) = bar;
        AddChild(bar);
        bar->SetValue(0.0f);
    }
    // Done a second time because the bars take room from the text and their thickness is known
    // only now. The size is read after this.
    if (m_HorizontalScroll || m_VerticalScroll)
        SizeToContent();
    const FloatVector size = GetSize();
    if (m_HorizontalScroll)
    {
        const float height = m_HorizontalScroll->GetSize().y;
        // Each bar is shortened by the other's thickness, so they do not overlap in the corner. In
        // a widget of 200 by 100 with bars of 16, the horizontal one stands at (0, 84) and is 184
        // wide, the vertical one at (184, 0) and 84 high.
        m_HorizontalScroll->SetPositionXY(0.0f, size.y - height);
        m_HorizontalScroll->SetSize(size.x - GetVerticalBarWidth(), height);
    }
    if (m_VerticalScroll)
    {
        const float width = m_VerticalScroll->GetSize().x;
        m_VerticalScroll->SetPositionXY(size.x - width, 0.0f);
        m_VerticalScroll->SetSize(width, size.y - GetHorizontalBarHeight());
    }
    UpdateScrollRanges();
    SetCaretPos(Size(m_Text), true);
    return ok;
}

bool CEditWidget::Prefetch()
{
    // Asking for the device texture loads it.
    if (m_Font)
        static_cast<void>(m_Font->GetSurface());
    return true;
}

// Clips twice: to the whole widget for the background and the other parts, then to the area inside
// the insets and bars, so that scrolled text does not run over them. The selection shows only
// while the widget has the focus.
void CEditWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (!m_Font)
        return;
    const FloatVector size = GetSize();
    const FloatVector whole[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    renderer.ClipToQuad(whole);
    CWidget::Draw(renderer);
    const float left = m_TextInsets[0];
    const float top = m_TextInsets[2];
    const float right = size.x - m_TextInsets[1] - GetVerticalBarWidth();
    const float bottom = size.y - m_TextInsets[3] - GetHorizontalBarHeight();
    const FloatVector inner[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    renderer.ClipToQuad(inner);
    const lk::misc::Color none(0, 0, 0, 0);
    const bool selection = IsFocused() && HasSelection();
    const TextRect box = GetTextRect();
    uint32_t start = 0;
    uint32_t end = Length(m_Text);
    uint32_t first = 0;
    // Only the lines in view are laid out and drawn.
    const float viewTop = m_TextInsets[2] - static_cast<float>(box.y);
    // The top of the view equals the vertical scroll value: with an inset of 4 and a scroll of 30
    // the box stands at y = -26, and 4 + 26 gives 30.
    if (UsesLines())
        first = GetLinesBetween(viewTop, viewTop + static_cast<float>(box.height), start, end);
    if (end == start)
        return;
    renderer.GetTextRender().SetFirstLine(first);
    // The renderer gets a text that begins at the first line in view, so selection indices are
    // counted from there, the last one inclusive. A selection from 10 to 15 with a start of 8
    // becomes 2 to 6; -1 for both means no selection.
    const int32_t offset = static_cast<int32_t>(start);
    // A layout the text renderer refuses is logged there; the frame goes on.
    static_cast<void>(
        renderer.DrawTextRaw(m_Font, m_Text.c_str() + start, box, GetLayoutFlags(), end - start, m_TextColour, none,
                             selection ? m_SelectedTextColour : none, selection ? m_SelectionColour : none,
                             selection ? m_SelectionStart - offset : -1, selection ? m_SelectionEnd - 1 - offset : -1));
}

// Gathers the names the widget needs from the font, the parts and the base class. The first
// failure ends the walk, and names added before it remain in the list.
lk::res::Result CEditWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                 const lk::String<char, 88>& name)
{
    if (m_Font)
    {
        outIds.push_back(m_Font->GetName());
        if (m_Font->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    for (CBaseWidget* part :
         {static_cast<CBaseWidget*>(m_Background.get()), static_cast<CBaseWidget*>(m_CaretImage.get()),
          static_cast<CBaseWidget*>(m_HorizontalScroll.get()), static_cast<CBaseWidget*>(m_VerticalScroll.get())})
    {
        if (part && part->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
