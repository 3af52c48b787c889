/*
 * Measures a text in its font and turns the result into a font scale that is kept as a factor in
 * the widget's transform. Text, alignment and mode changes end in Relayout, which either grows the
 * widget to the text or computes a scale from the room inside the insets. Measuring and drawing
 * both lay the text out in the box of GetTextRect, which is divided by the scale because the
 * transform multiplies it again. Loading stores all values first and fits once at the end.
 */
#include "gui/widgets/label_widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "graphics/fonts/font.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "res/strings_factory.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::graphics::TextRect;
using lk::misc::FloatVector;

namespace
{
// The lower limit keeps the stored scale above zero, which ApplyFontScale needs when it divides by
// the old scale.
constexpr float kMinFontScale = 0.1f;
constexpr float kMaxFontScale = 100.0f;
// The best-fill search measures the text at most this often per fit.
constexpr int kMaxFillSteps = 100;

// Labels measure outside drawing, so they share one layout of their own (main thread only).
lk::graphics::CTextRender& MeasuringLayout()
{
    static lk::graphics::CTextRender layout;
    return layout;
}

std::u16string ExpandReferences(const std::u16string& text)
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    // Without a strings factory the text is used with its references unexpanded.
    return strings ? strings->ExpandStringReferences(text) : text;
}

lk::misc::Matrix3x3 ScaleMatrix(float k)
{
    lk::misc::Matrix3x3 m;
    m.Set(k, 0.0f, 0.0f, 0.0f, k, 0.0f, 0.0f, 0.0f, 1.0f);
    return m;
}

// Toward zero, saturating: a reference scale of 0 (an empty template value) makes the box infinite.
int32_t TruncateToInt(float v)
{
    // The limit lies inside the int32_t range, so the cast is defined even for an infinite value.
    // NaN is tested first because clamping does not remove it.
    constexpr float kLimit = 1.0e9f;
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// The ratio of the room to the measure; a zero measure fits any number of times.
float FitRatio(float room, float measure)
{
    // An infinite ratio passes the comparisons in Relayout, and ApplyFontScale later cuts an
    // infinite scale to kMaxFontScale.
    return measure == 0.0f ? std::numeric_limits<float>::infinity() : room / measure;
}
} // namespace

CLabelWidget::CLabelWidget() : CLabelWidget(nullptr, std::u16string(), lk::String<char, 88>(), 0, 0) {}

CLabelWidget::CLabelWidget(lk::fonts::CFont* font, const std::u16string& text, const lk::String<char, 88>& id,
                           int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Font(font)
{
    SetText(text);
}

void CLabelWidget::SetText(const std::u16string& text)
{
    static_cast<void>(SetTextRaw(ExpandReferences(text)));
    Relayout();
}

bool CLabelWidget::SetTextRaw(const std::u16string& text)
{
    m_Text = text;
    // Kept in step with m_Text for IsMultiLineLayout, so new text must be stored through this
    // method. Only the space character counts, not tabs or line breaks.
    m_HasBlank = m_Text.find(u' ') != std::u16string::npos;
    return m_HasBlank;
}

void CLabelWidget::SetJustification(int32_t horizontal, int32_t vertical)
{
    // Starting from 0 drops the old alignment. Underline and word wrap are not stored here; Draw
    // adds them from their own members.
    m_TextFlags = 0;
    if (horizontal == -1)
        m_TextFlags |= lk::graphics::kTextLeft;
    else if (horizontal == 0)
        m_TextFlags |= lk::graphics::kTextCenter;
    else if (horizontal == 1)
        m_TextFlags |= lk::graphics::kTextRight;
    if (vertical == -1)
        m_TextFlags |= lk::graphics::kTextTop;
    else if (vertical == 0)
        m_TextFlags |= lk::graphics::kTextVCenter;
    else if (vertical == 1)
        m_TextFlags |= lk::graphics::kTextBottom;
    Relayout();
}

void CLabelWidget::SetAutoScaleMode(int32_t mode)
{
    if (mode < kAutoScaleNone || mode > kAutoScaleMajor)
        return;
    m_AutoScaleMode = mode;
    // Relayout may set the mode straight back to kAutoScaleNone when the insets leave no room.
    Relayout();
}

void CLabelWidget::SetFontScale(float scale)
{
    // Switched off first, or the next Relayout would replace the given scale with a fitted one.
    m_AutoScaleMode = kAutoScaleNone;
    ApplyFontScale(scale);
}

void CLabelWidget::ApplyFontScale(float scale)
{
    const float s = std::clamp(scale, kMinFontScale, kMaxFontScale);
    // Dividing by the old scale takes it out of the transform before the new one goes in: from 2
    // to 3 the factors are 1/2 and 3. This works only while m_FontScale equals the factor in the
    // transform, so the two must change together.
    SetTransform(GetTransform() * ScaleMatrix(1.0f / m_FontScale) * ScaleMatrix(s));
    m_FontScale = s;
}

void CLabelWidget::FitToText(bool exact)
{
    const FloatVector preferred = GetPreferredSize();
    if (exact)
    {
        SetSize(preferred.x, preferred.y);
        return;
    }
    const FloatVector size = GetSize();
    // A label of 100 x 20 whose text prefers 80 x 30 becomes 100 x 30.
    SetSize(std::max(size.x, preferred.x), std::max(size.y, preferred.y));
}

FloatVector CLabelWidget::GetInnerSize() const
{
    float insets[4];
    GetInsets(insets);
    const FloatVector size = GetSize();
    // Unscaled, and zero or negative when the insets use up the size; Relayout checks for that.
    return {size.x - (insets[0] + insets[1]), size.y - (insets[2] + insets[3])};
}

TextRect CLabelWidget::GetTextRect(float scale) const
{
    float insets[4];
    GetInsets(insets);
    const FloatVector size = GetSize();
    // Only the size is divided by the scale, and the insets come off afterwards: 200 wide at scale
    // 2 with insets of 10 on each side gives 200 / 2 - 10 - 10 = 80.
    return {TruncateToInt(insets[0]), TruncateToInt(insets[2]), TruncateToInt(size.x / scale - insets[1] - insets[0]),
            TruncateToInt(size.y / scale - insets[3] - insets[2])};
}

FloatVector CLabelWidget::MeasureText(float scale) const
{
    if (!m_Font)
        return {};
    const TextRect box = GetTextRect(scale);
    lk::graphics::CTextRender& layout = MeasuringLayout();
    if (IsMultiLineLayout())
    {
        // The height of wrapped text is the lower edge of its last character, so y = 40 and height
        // 20 measure 60. The width is reported as the whole box width. If the layout refuses, the
        // height is 0.
        TextRect last;
        if (!layout.GetCharPos(m_Font, m_Text.c_str(), box, m_TextFlags | lk::graphics::kTextWordWrap, 0,
                               static_cast<uint32_t>(m_Text.size() - 1), last))
            last = TextRect();
        return {static_cast<float>(box.width), static_cast<float>(last.y + last.height)};
    }
    lk::misc::IntVector size;
    if (!layout.CalcTextSize(m_Font, m_Text.c_str(), box, m_TextFlags, 0, size))
        return {};
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

FloatVector CLabelWidget::GetPreferredSize() const
{
    float insets[4];
    GetInsets(insets);
    const FloatVector m = MeasureText(m_FontScale);
    // The measure is in layout units, so it is scaled before the insets are added: 50 x 20 at
    // scale 2 with insets of 5 gives 110 x 50.
    return {m.x * m_FontScale + insets[0] + insets[1], m.y * m_FontScale + insets[2] + insets[3]};
}

void CLabelWidget::Relayout()
{
    const FloatVector inner = GetInnerSize();
    const float aw = inner.x;
    const float ah = inner.y;
    if (aw <= 0.0f || ah <= 0.0f)
    {
        // Without room to fit into, the label stops fitting for good and shows its text as it is.
        m_AutoScaleMode = kAutoScaleNone;
        FitToText(false);
        return;
    }
    if (m_AutoScaleMode == kAutoScaleNone)
    {
        FitToText(false);
        ApplyFontScale(m_FontScale);
        return;
    }
    // The measure does not include the scale, so the ratios below are font scales themselves, not
    // corrections to the current one.
    const FloatVector m = MeasureText(m_ReferenceScale);
    const float kx = FitRatio(aw, m.x);
    const float ky = FitRatio(ah, m.y);
    // If either direction is too tight the smaller ratio wins: room of 200 x 50 for a text of 400
    // x 50 gives 0.5 and 1, so c = 0.5. Otherwise the larger ratio is taken, which is also where
    // the search below ends.
    float c = kx >= 1.0f && ky >= 1.0f ? std::max(kx, ky) : std::min(kx, ky);

    if (m_Advanced && IsMultiLineLayout() && std::fabs(1.0f - c) >= 0.00001f)
    {
        // Wrapping changes with the scale, so one ratio is not exact for wrapped text. The search
        // walks from near the smaller of 1 and c toward the larger in hundredths of the distance:
        // c = 3 gives steps of 0.02, from 1.02 up to 3.
        const auto step = static_cast<float>(std::fabs((1.0 - static_cast<double>(c)) / 100.0));
        const float area = aw * ah;
        const FloatVector fit = MeasureText(c);
        float best = area - (fit.x * c) * (fit.y * c);
        // Above 1 the text at c may overrun the area; the overrun is turned into a positive gap
        // that smaller scales can beat. A best that is still negative cannot be beaten, as the
        // loop accepts no negative v, so c then stays.
        if (c > 1.0f)
            best = -best;
        if (best < 0.0f)
            LK_LOG("lk", 1, "best_dsqr =%f", static_cast<double>(best));
        float s = std::min(c + step, 1.0f + step);
        const float end = std::max(1.0f, c);
        // A hundred steps reach the end; the count also bounds the walk against rounding.
        for (int i = 0; i < kMaxFillSteps && end > s; ++i)
        {
            const FloatVector measure = MeasureText(s);
            // The area left over at this scale: 10000 with a measure of 60 x 50 at 1.5 leaves
            // 10000 - 90 * 75 = 3250. Below zero the text covers more than the room and the walk
            // stops.
            const float v = area - (s * measure.x) * (measure.y * s);
            if (v < 0.0f)
                break;
            if (v < best)
            {
                best = v;
                c = s;
            }
            s += step;
        }
    }

    // Applied after the search, so the reference scale has the last word. With reference 1, a c of
    // 1.5 becomes 1 in minor mode and stays in major mode; 0.7 stays in minor and becomes 1 in
    // major.
    if (m_AutoScaleMode == kAutoScaleMinor)
        c = std::min(c, m_ReferenceScale);
    else if (m_AutoScaleMode == kAutoScaleMajor)
        c = std::max(c, m_ReferenceScale);
    ApplyFontScale(c);
}

void CLabelWidget::ReadAutoScale(const CSettingsGroup& group)
{
    const std::string& mode = group.GetValue(SettingsName("auto_scale"));
    static const struct
    {
        const char* name;
        int32_t mode;
        bool advanced;
    } kModes[] = {{"full", kAutoScaleFull, false},           {"major", kAutoScaleMajor, false},
                  {"minor", kAutoScaleMinor, false},         {"advanced-full", kAutoScaleFull, true},
                  {"advanced-major", kAutoScaleMajor, true}, {"advanced-minor", kAutoScaleMinor, true}};
    // A missing or unknown word therefore means no automatic scaling, not the earlier mode.
    m_AutoScaleMode = kAutoScaleNone;
    m_Advanced = false;
    for (const auto& entry : kModes)
        if (mode == entry.name)
        {
            m_AutoScaleMode = entry.mode;
            m_Advanced = entry.advanced;
        }
    static_cast<void>(ReadFlag(group, "adaptive_multi_string_flag", m_Adaptive));
    // Unlike the mode, an earlier reference scale is kept when the group has none.
    if (group.HasValue(SettingsName("label_font_reference_scale")))
        m_ReferenceScale = ReadDecimal(group, "label_font_reference_scale");
}

bool CLabelWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "label_template", context);
    m_Font = ReadFont(t, "font");
    static_cast<void>(ReadFlag(t, "label_underline", m_Underline));
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    const std::string& text = node.GetValue(SettingsName("text"));
    // Stored raw because size, insets and scale are not settled yet; the Relayout at the end does
    // the fitting.
    static_cast<void>(SetTextRaw(strings ? strings->ExpandStringReferencesAnsi(text) : lk::AnsiToWide(text)));
    static_cast<void>(ReadFlag(node, "multi_string_flag", m_MultiLine));

    if (const CSettingsGroup::Value* value = node.FindValue(SettingsName("justification")))
    {
        const std::string& j = value->text.str();
        auto has = [&j](const char* word) { return j.find(word) != std::string::npos; };
        // Words are searched anywhere in the value. "center" serves whichever direction has no
        // word of its own: alone it centres both ways, "left center" is left and vertically
        // centred, "top center" is top and horizontally centred.
        m_TextFlags = 0;
        if (has("left"))
            m_TextFlags |= lk::graphics::kTextLeft;
        else if (has("right"))
            m_TextFlags |= lk::graphics::kTextRight;
        else if (has("center"))
            m_TextFlags |= lk::graphics::kTextCenter;
        if (has("top"))
            m_TextFlags |= lk::graphics::kTextTop;
        else if (has("bottom"))
            m_TextFlags |= lk::graphics::kTextBottom;
        else if (has("center"))
            m_TextFlags |= lk::graphics::kTextVCenter;
    }

    bool ok = true;
    if (const CSettingsGroup::Value* color = t.FindValue(SettingsName("color")))
    {
        lk::misc::Color parsed;
        if (lk::misc::ParseColor(color->text.str(), parsed))
            SetColor(parsed);
        else
        {
            LK_LOG("gui", 3, "label template '%s': \"color\" is not a colour: '%s'",
                   t.GetValue(SettingsName("id")).c_str(), color->text.c_str());
            ok = false;
        }
    }
    // The base call stands on the left of && so that it runs even after a bad colour.
    ok = CWidget::LoadFromTemplate(node, context) && ok;

    // The node comes second, so its scale overrides the template's.
    for (const CSettingsGroup* group : {&t, &node})
    {
        // A malformed value reads as 0 (and is logged), which leaves the scale alone.
        const float scale = ReadDecimal(*group, "label_font_scale");
        if (scale > 0.001f)
        {
            m_AutoScaleMode = kAutoScaleNone;
            ApplyFontScale(scale);
        }
    }
    if (context && context->templates)
        ReadAutoScale(*context->templates);
    // Read last: the node's mode replaces the one just read, while a reference scale from the
    // templates stays unless the node has its own.
    ReadAutoScale(node);
    Relayout();
    return ok;
}

bool CLabelWidget::Prefetch()
{
    // Called for its effect ahead of drawing; the surface itself is not needed here.
    if (m_Font)
        static_cast<void>(m_Font->GetSurface());
    return true;
}

void CLabelWidget::Draw(lk::graphics::CRenderer& renderer)
{
    if (m_Font)
    {
        const TextRect box = GetTextRect();
        uint32_t flags = m_TextFlags;
        if (m_Underline)
            flags |= lk::graphics::kTextUnderline;
        if (IsMultiLineLayout())
            flags |= lk::graphics::kTextWordWrap;
        const lk::misc::Color none(0, 0, 0, 0);
        // A refused layout is logged by the text layout; the children are drawn all the same.
        static_cast<void>(renderer.DrawTextRaw(m_Font, m_Text.c_str(), box, flags, 0,
                                               lk::misc::Color(255, 255, 255, 255), m_BackgroundColor, none, none, -1,
                                               -1));
        if (m_Outline)
        {
            const auto x = static_cast<float>(box.x);
            const auto y = static_cast<float>(box.y);
            const auto w = static_cast<float>(box.width);
            const auto h = static_cast<float>(box.height);
            // The first corner is repeated so that four lines close the rectangle.
            const FloatVector corners[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
            for (int i = 0; i < 4; ++i)
                renderer.DrawLine(corners[i], corners[i + 1], GetColor());
        }
    }
    CWidget::Draw(renderer);
}

lk::res::Result CLabelWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>& name)
{
    if (m_Font)
    {
        // The font's own name goes in before the font's dependencies; a nameless font adds only
        // the latter.
        if (!m_Font->GetName().empty())
            outIds.push_back(m_Font->GetName());
        if (m_Font->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
