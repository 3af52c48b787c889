/*
 * Keeps a column of text labels, places them under a scroll offset and turns the mouse into hover
 * and selection. Changes to the lines or the size go through UpdateScrollRange, which shows or
 * hides the bar, and LayOutLines, which places the labels. The bar counts in lines: its
 * "value_changed" reaches OnEvent, which turns the value into the pixel offset m_Offset and lays
 * the lines out again. LineAt and Draw both work from those positions, so hits follow the
 * scrolling. m_Selected and m_Hovered are indexes into m_Lines, -1 for none, and UpdateColours
 * turns them into label colours.
 */
#include "gui/widgets/list_widget.h"

#include <algorithm>
#include <cmath>

#include "core/misc/ascii.h"
#include "core/misc/color_text.h"
#include "core/misc/text.h"
#include "graphics/fonts/font.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

// OnCloned finds the parts of a copied list by these ids, so they must stay the same in the
// constructor and in LoadFromTemplate.
const lk::String<char, 88> kScrollId("__lk_listwidget_scroll");
const lk::String<char, 88> kBackId("__lk_listwidget_back");

// Colour text of list templates; what is absent, empty or unreadable is transparent.
lk::misc::Color ReadColour(const CSettingsGroup& group, const char* key)
{
    lk::misc::Color color(0, 0, 0, 0);
    if (const CSettingsGroup::Value* value = group.FindValue(SettingsName(key)))
    {
        // The reset drops whatever the parser may have written before it failed.
        if (!lk::misc::ParseColor(value->text.str(), color))
            color = lk::misc::Color(0, 0, 0, 0);
    }
    return color;
}

void ApplyJustification(CLabelWidget& line, int32_t horizontal, int32_t vertical)
{
    line.SetJustification(horizontal, vertical);
}
} // namespace

CListWidget::CListWidget(const lk::String<char, 88>& backImage, const boost::intrusive_ptr<CScrollWidget>& scroll,
                         lk::fonts::CFont* font, const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove | kEventMouseUp), m_Scroll(scroll), m_Font(font)
{
    m_Back = MakePartImage(backImage, kBackId);
    m_Back->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    m_Back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    AddChild(m_Back);
    if (m_Scroll)
    {
        m_Scroll->SetId(kScrollId);
        m_Scroll->m_Anchors = kAnchorRight | kAnchorTop | kAnchorBottom;
        AddChild(m_Scroll);
    }
}

// m_Scroll and m_Back stay null here; OnCloned sets them once the children have been copied.
CListWidget::CListWidget(const CListWidget& source)
    : CWidget(source), m_Font(source.m_Font), m_StateColours(source.m_StateColours),
      m_VisibleLines(source.m_VisibleLines), m_HorizontalJustification(source.m_HorizontalJustification),
      m_VerticalJustification(source.m_VerticalJustification), m_Selected(source.m_Selected),
      m_Hovered(source.m_Hovered), m_Offset(source.m_Offset), m_SelectSound(source.m_SelectSound)
{
    std::copy(std::begin(source.m_LabelInsets), std::end(source.m_LabelInsets), std::begin(m_LabelInsets));
    m_Lines.reserve(source.m_Lines.size());
    // The temporary that Clone returns holds its reference until the end of the statement, by
    // which time the new element has taken its own.
    for (const boost::intrusive_ptr<CLabelWidget>& line : source.m_Lines)
        m_Lines.emplace_back(static_cast<CLabelWidget*>(line->Clone().get()));
}

CListWidget::~CListWidget() = default;

void CListWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Scroll = FindChildAs<CScrollWidget>(kScrollId, false);
    m_Back = FindChildAs<CImageWidget>(kBackId, false);
}

// With paddings of 2 and 2, a pixel height of 16 and label insets of 1 and 1 the pitch is 22.
// Placement, scroll offset and bar range all use this one value, so they agree.
float CListWidget::GetPitch() const
{
    if (!m_Font)
        return 0.0f;
    const int32_t lineHeight = m_Font->GetPaddingTop() + m_Font->GetPixHeight() + m_Font->GetPaddingBottom();
    return static_cast<float>(lineHeight) + m_LabelInsets[2] + m_LabelInsets[3];
}

bool CListWidget::IsScrollShown() const
{
    return m_Scroll && !m_Scroll->IsHidden();
}

void CListWidget::AddLine(const std::u16string& text)
{
    if (!m_Font)
        return;
    // The label expands string references.
    boost::intrusive_ptr<CLabelWidget> line(new CLabelWidget(m_Font, text, lk::String<char, 88>(), 0, 0));
    ApplyJustification(*line, m_HorizontalJustification, m_VerticalJustification);
    m_Lines.push_back(line);
    // UpdateScrollRange returns early without a bar, so the layout call after it is what places
    // the lines of such a list.
    UpdateScrollRange();
    LayOutLines();
}

void CListWidget::RemoveLine(int32_t index)
{
    if (index < 0 || index >= GetLineCount())
        return;
    const auto at = static_cast<size_t>(index);
    if (index == m_Hovered)
    {
        m_Lines[at]->SetColor(GetStateColour(kColorNormal));
        m_Hovered = -1;
    }
    m_Lines.erase(m_Lines.begin() + index);
    // A parent may drop the list while handling "line_selected"; this reference keeps the object
    // alive for the range and layout calls below.
    const WidgetPtr keep(this);
    if (index == m_Selected)
    {
        m_Selected = -1;
        UpdateColours();
        NotifyLineSelected();
    }
    else if (m_Selected > index)
    {
        --m_Selected;
        UpdateColours();
        NotifyLineSelected();
    }
    UpdateScrollRange();
    LayOutLines();
}

void CListWidget::Clear()
{
    if (m_Hovered >= 0 && m_Hovered < GetLineCount())
        m_Lines[static_cast<size_t>(m_Hovered)]->SetColor(GetStateColour(kColorNormal));
    m_Hovered = -1;
    m_Selected = -1;
    m_Lines.clear();
    UpdateScrollRange();
}

std::u16string CListWidget::GetLineText(int32_t index) const
{
    return index >= 0 && index < GetLineCount() ? m_Lines[static_cast<size_t>(index)]->GetText() : std::u16string();
}

void CListWidget::SetLineText(int32_t index, const std::u16string& text)
{
    if (index >= 0 && index < GetLineCount())
        m_Lines[static_cast<size_t>(index)]->SetText(text);
}

int32_t CListWidget::FindLine(const std::u16string& text) const
{
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        if (m_Lines[i]->GetText() == text)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// A negative index passes the check and matches no line, which clears the selection.
void CListWidget::SetSelected(int32_t index, bool notify)
{
    if (index >= GetLineCount())
        return;
    m_Selected = index;
    UpdateColours();
    if (notify)
        NotifyLineSelected();
}

// The lines do not move here: m_Offset changes in OnEvent, when the bar reports its new value.
void CListWidget::SetScrollPosition(int32_t lines)
{
    if (m_Scroll && !m_Scroll->IsDisabled())
        m_Scroll->SetValue(static_cast<float>(lines));
}

int32_t CListWidget::GetScrollPosition() const
{
    return m_Scroll && !m_Scroll->IsDisabled() ? static_cast<int32_t>(m_Scroll->GetValue()) : 0;
}

float CListWidget::GetScrollBarWidth() const
{
    return m_Scroll ? m_Scroll->GetSize().x : 0.0f;
}

void CListWidget::SetJustification(int32_t horizontal, int32_t vertical)
{
    m_HorizontalJustification = horizontal;
    m_VerticalJustification = vertical;
    for (const boost::intrusive_ptr<CLabelWidget>& line : m_Lines)
        ApplyJustification(*line, horizontal, vertical);
}

// The labels take a changed text colour at the next UpdateColours, while Draw reads the selection
// bar's colour each time.
void CListWidget::SetStateColour(int32_t state, const lk::misc::Color& color)
{
    m_StateColours[state] = color;
}

lk::misc::Color CListWidget::GetStateColour(int32_t state) const
{
    const auto found = m_StateColours.find(state);
    return found != m_StateColours.end() ? found->second : lk::misc::Color(255, 255, 255, 255);
}

// This affects the result of GetPreferredSize; the current size stays as it is.
void CListWidget::SetListHeight(int32_t lines)
{
    m_VisibleLines = lines < 1 ? 5 : lines;
}

// Five lines at a pitch of 22 with top and bottom insets of 4 need 4 + 4 + 110 = 118.
float CListWidget::GetHeightForLines(int32_t lines) const
{
    if (!m_Font)
        return 0.0f;
    float insets[4];
    GetInsets(insets);
    return insets[2] + insets[3] + GetPitch() * static_cast<float>(lines);
}

void CListWidget::NotifyLineSelected()
{
    NotifyParent("line_selected");
}

// Corners run from top left through top right and bottom right to bottom left, so callers can use
// 0 and 2 as opposite corners. A list of 200 by 100 with insets of 4 and a shown bar 16 wide gives
// x from 4 to 180 and y from 4 to 96.
void CListWidget::GetContentQuad(FloatVector quad[4]) const
{
    float insets[4];
    GetInsets(insets);
    const FloatVector size = GetSize();
    const float right = size.x - insets[1] - (IsScrollShown() ? m_Scroll->GetPreferredSize().x : 0.0f);
    const float bottom = size.y - insets[3];
    quad[0] = {insets[0], insets[2]};
    quad[1] = {right, insets[2]};
    quad[2] = {right, bottom};
    quad[3] = {insets[0], bottom};
}

void CListWidget::LayOutLines()
{
    if (!m_Font)
        return;
    float insets[4];
    GetInsets(insets);
    // A label starts at x 0 and spans the whole background, so the list's side insets are added to
    // its text insets. The list's top inset goes into the label's position instead.
    const float textInsets[4] = {insets[0] + m_LabelInsets[0], insets[1] + m_LabelInsets[1], m_LabelInsets[2],
                                 m_LabelInsets[3]};
    const float pitch = GetPitch();
    // UpdateScrollRange narrows the background by the bar's width, so lines as wide as the
    // background end where the bar begins.
    const float width = m_Back ? m_Back->GetSize().x : GetSize().x;
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        CLabelWidget& line = *m_Lines[i];
        line.SetInsets(textInsets);
        line.SetSize(width, pitch);
        line.SetPositionXY(0.0f, static_cast<float>(i) * pitch + insets[2] - m_Offset);
    }
    // Lines wholly outside the content area are not drawn.
    FloatVector content[4];
    GetContentQuad(content);
    SetDrawnArea(content[0], {content[2].x - content[0].x, content[2].y - content[0].y});
}

void CListWidget::UpdateScrollRange()
{
    if (!m_Scroll || !m_Font)
        return;
    // When not even one line fits, an empty list can reach the branch below that shows the bar,
    // which resets neither the offset nor the value, so both are cleared first.
    if (m_Lines.empty())
    {
        m_Offset = 0.0f;
        m_Scroll->SetValue(0.0f);
        m_Scroll->SetMaxValue(0.0f);
    }
    float insets[4];
    GetInsets(insets);
    const FloatVector size = GetSize();
    const float pitch = GetPitch();
    // The number of lines the area holds, fractions included: (118 - 8) / 22 = 5. A zero pitch
    // gives 0 instead of a division by zero.
    const float fit = pitch > 0.0f ? (size.y - insets[2] - insets[3]) / pitch : 0.0f;
    // The comparison is strict: with room for 5 lines, 4 lines hide the bar and 5 lines show it.
    if (fit > static_cast<float>(m_Lines.size()))
    {
        SetPartActive(*m_Scroll, false);
        if (m_Back)
            m_Back->SetSize(size.x, m_Back->GetSize().y);
        m_Offset = 0.0f;
        m_Scroll->SetValue(0.0f);
        m_Scroll->SetMaxValue(0.0f);
    }
    else
    {
        // The background must have its new width before LayOutLines runs, since the labels take
        // their width from it.
        if (m_Back)
            m_Back->SetSize(size.x - m_Scroll->GetSize().x, m_Back->GetSize().y);
        SetPartActive(*m_Scroll, true);
        // Range and page are both in lines: 20 lines with room for 5.4 give a maximum of 20 and a
        // page of 5.
        m_Scroll->SetMaxValue(static_cast<float>(m_Lines.size()));
        m_Scroll->SetPageSize(std::floor(fit));
    }
    LayOutLines();
}

void CListWidget::UpdateColours()
{
    const lk::misc::Color normal = GetStateColour(kColorNormal);
    const lk::misc::Color selected = GetStateColour(kColorSelected);
    const lk::misc::Color over = GetStateColour(kColorOver);
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        const auto index = static_cast<int32_t>(i);
        // Hover wins over selection, so the selected line shows the hover colour while the pointer
        // is on it.
        m_Lines[i]->SetColor(index == m_Hovered ? over : index == m_Selected ? selected : normal);
    }
}

int32_t CListWidget::LineAt(IntVector point) const
{
    const FloatVector at{static_cast<float>(point.x), static_cast<float>(point.y)};
    FloatVector content[4];
    GetContentQuad(content);
    // Lines scrolled partly out keep their full rectangle, so points above or below the content
    // area are refused before the lines are tested.
    if (at.y < content[0].y || at.y >= content[2].y)
        return -1;
    float insets[4];
    GetInsets(insets);
    // The rectangle as drawn: the selection bar stands the left inset to the right of the line.
    const FloatVector shifted{at.x - insets[0], at.y};
    for (size_t i = 0; i < m_Lines.size(); ++i)
    {
        if (IsInsidePart(*m_Lines[i], shifted))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CListWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // UpdateScrollRange lays out again after resizing the background; this first call serves lists
    // without a bar, where it returns early.
    LayOutLines();
    UpdateScrollRange();
}

// The width follows the widest line, but the height follows m_VisibleLines and not the line count.
// The bar's width is counted even while it is hidden, and the background picture sets a lower
// bound on both sides.
FloatVector CListWidget::GetPreferredSize() const
{
    float insets[4];
    GetInsets(insets);
    const FloatVector back = m_Back ? GetPartImageSize(*m_Back) : FloatVector{};
    const FloatVector scroll = m_Scroll ? m_Scroll->GetPreferredSize() : FloatVector{};
    float widest = 0.0f;
    for (const boost::intrusive_ptr<CLabelWidget>& line : m_Lines)
        widest = std::max(widest, line->GetPreferredSize().x);
    const float width = std::max(widest + scroll.x + insets[0] + insets[1], back.x);
    float height = std::max(back.y, scroll.y);
    if (m_Font)
        height = std::max(height, static_cast<float>(m_VisibleLines) * GetPitch() + insets[2] + insets[3]);
    return {width, height};
}

void CListWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    if (sender && sender == m_Scroll.get() && lk::misc::EqualsNoCase(name, "value_changed"))
    {
        // A value of 3 at a pitch of 22 scrolls by 66 pixels. The lower bound of 0 keeps the first
        // line from sliding below the top inset.
        m_Offset = std::max(0.0f, GetPitch() * m_Scroll->GetValue());
        LayOutLines();
    }
}

bool CListWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    const bool taken = CWidget::OnMouseMove(point, modifiers, pass);
    // This runs whatever the pass, so a pointer that is off the lines gives -1 and clears the
    // hover.
    m_Hovered = LineAt(point);
    UpdateColours();
    return pass == kHitTestPass || taken;
}

bool CListWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // The base class goes first; a press taken there does not change the selection.
    if (CWidget::OnMouseDown(point, button, modifiers, pass))
        return true;
    if (pass != kHitTestPass)
        return false;
    // Beside the lines, level with the scroll bar.
    if (IsScrollShown() && m_Back && static_cast<float>(point.x) >= m_Back->GetSize().x)
        return false;
    const int32_t line = LineAt(point);
    // A press on the empty space below the lines is still taken but leaves the selection alone.
    // Pressing the line already selected plays the sound and notifies the parent again.
    if (line >= 0)
    {
        const WidgetPtr keep(this);
        PlayWidgetSound(m_SelectSound);
        m_Selected = line;
        UpdateColours();
        NotifyLineSelected();
    }
    return true;
}

bool CListWidget::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers, int pass)
{
    if (CWidget::OnMouseWheel(point, steps, modifiers, pass))
        return true;
    if (!m_Scroll)
        return false;
    // The bar expects the point in its own coordinates. Its answer is dropped: a list that has a
    // bar takes the wheel even when the bar does not move.
    static_cast<void>(m_Scroll->OnMouseWheel(m_Scroll->ToLocalPoint(point), steps, modifiers, pass));
    return true;
}

// The template t gives the look, and node gives the lines, the height and the selection. The order
// matters: AddLine needs the font, the preferred size needs the lines, insets and parts, and the
// selection needs the line count.
bool CListWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "list_template", context);
    m_SelectSound = ReadName(t, "sound_on_select");
    float insets[4];
    ReadTemplateInsets(t, insets);
    SetInsets(insets);
    ReadTemplateInsets(t, m_LabelInsets, "label_insets");
    static const char* const kColourKeys[4] = {"color_text_normal", "color_text_selected", "color_text_over",
                                               "color_selection"};
    // The keys stand in the order of StateColor. All four states get a value here, so a missing
    // key gives transparent and not the white of an unset state.
    for (int32_t state = 0; state < 4; ++state)
        m_StateColours[state] = ReadColour(t, kColourKeys[state]);
    m_Font = ReadFont(t, "font");
    SetListHeight(ReadInt(node, "list_height"));

    bool ok = true;
    boost::intrusive_ptr<CScrollWidget> scroll;
    if (!ReadName(t, "scroll_template").empty())
    {
        // The bar finds its own template through the list template's "scroll_template".
        scroll = new CScrollWidget({}, {}, {}, {}, true, kScrollId);
        scroll->SetTemplateIdFlag(false);
        ok = scroll->LoadFromTemplate(t, context) && ok;
        SetPartActive(*scroll, false);
        // The bar's value counts lines, so a step of 1 is one line.
        scroll->m_WheelFactor = 1.0f;
        if (m_Font)
            scroll->m_Step = 1.0f;
    }
    ReplacePart(*this, m_Scroll, scroll);
    // The part is made even when no background is named; the code below uses m_Back without a null
    // check.
    ReplacePart(*this, m_Back, MakePartImage(ReadName(t, "background"), kBackId));

    m_Lines.clear();
    m_Selected = -1;
    m_Hovered = -1;
    m_Offset = 0.0f;
    AddStringLines(*this, node);

    const FloatVector preferred = GetPreferredSize();
    // The base version only sets the size; layout waits for UpdateScrollRange below, when the
    // background and the bar have their places.
    CWidget::SetSize(preferred.x, preferred.y);
    const FloatVector size = GetSize();
    m_Back->SetSize(size.x - GetScrollBarWidth(), size.y);
    m_Back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    m_Back->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    AddChild(m_Back);
    if (m_Scroll)
    {
        m_Scroll->SetValue(0.0f);
        m_Scroll->m_Anchors = kAnchorRight | kAnchorTop | kAnchorBottom;
        m_Scroll->SetPositionXY(m_Back->GetSize().x, 0.0f);
        m_Scroll->SetSize(m_Scroll->GetSize().x, size.y);
        AddChild(m_Scroll);
    }
    UpdateScrollRange();

    // Each axis looks for its own words first and falls back to "center": "top center" gives
    // horizontal 0 and vertical -1, and "center" alone gives 0 for both. An axis with no matching
    // word keeps its value.
    const std::string& justification = t.GetValue(SettingsName("justification"));
    int32_t horizontal = m_HorizontalJustification;
    int32_t vertical = m_VerticalJustification;
    if (justification.find("left") != std::string::npos)
        horizontal = -1;
    else if (justification.find("right") != std::string::npos)
        horizontal = 1;
    else if (justification.find("center") != std::string::npos)
        horizontal = 0;
    if (justification.find("top") != std::string::npos)
        vertical = -1;
    else if (justification.find("bottom") != std::string::npos)
        vertical = 1;
    else if (justification.find("center") != std::string::npos)
        vertical = 0;
    // Lines already added keep the justification they were made with.
    m_HorizontalJustification = horizontal;
    m_VerticalJustification = vertical;

    const int32_t selected = ReadInt(node, "selected");
    // A negative index clears the selection and still notifies the parent; one past the last line
    // is skipped without an event.
    if (selected < GetLineCount())
        SetSelected(selected, true);
    // The base load stands on the left of the operator, so it runs even when the bar's template
    // failed to load.
    return CWidget::LoadFromTemplate(node, context) && ok;
}

// Lines are added in the order of the children, which fixes the indexes that "selected" refers to.
// Children with other names are skipped and equal texts are kept.
void AddStringLines(CListWidget& list, const CSettingsGroup& node)
{
    const CSettingsGroup* strings = node.FindGroup(SettingsName("strings"));
    if (!strings)
        return;
    for (const auto& child : strings->GetChildren())
    {
        if (child->GetName() == SettingsName("string"))
            list.AddLine(lk::AnsiToWide(child->GetValue(SettingsName("text"))));
    }
}

bool CListWidget::Prefetch()
{
    if (m_Font)
        static_cast<void>(m_Font->GetSurface());
    return true;
}

void CListWidget::Draw(lk::graphics::CRenderer& renderer)
{
    CWidget::Draw(renderer);
    FloatVector content[4];
    GetContentQuad(content);
    renderer.PushState();
    // The clip cuts lines that are partly scrolled out at the content edge; the state pushed
    // before it is restored at the end, so the clip does not outlast this call.
    renderer.ClipToQuad(content);
    if (m_Selected >= 0 && m_Selected < GetLineCount())
    {
        float insets[4];
        GetInsets(insets);
        FloatVector bar[4];
        m_Lines[static_cast<size_t>(m_Selected)]->GetParentQuad(bar);
        // LineAt subtracts this same left inset, so the bar and the area that reacts to the mouse
        // must change together.
        for (FloatVector& corner : bar)
            corner.x += insets[0];
        renderer.FillQuad(bar, GetStateColour(kColorSelection));
    }
    for (const boost::intrusive_ptr<CLabelWidget>& line : m_Lines)
    {
        if (!IsOutsideDrawnArea(*line))
            line->RenderTree(renderer);
    }
    renderer.PopState();
}

// The first failure ends the walk, and names gathered by then stay in outIds. The lines are
// visited here because they are not children of the list.
lk::res::Result CListWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                 const lk::String<char, 88>& name)
{
    if (m_Scroll && m_Scroll->CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    if (m_Back && m_Back->CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    if (m_Font)
    {
        if (!m_Font->GetName().empty())
            outIds.push_back(m_Font->GetName());
        if (m_Font->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    for (const boost::intrusive_ptr<CLabelWidget>& line : m_Lines)
    {
        if (line->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    AppendSoundNames(outIds, {&m_SelectSound});
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
