/*
 * Runs a push button whose look is four image widgets cut from one picture and cross-faded in
 * pairs. Mouse handlers ask m_Press what a move, press or release means, then pick the pair with
 * ShowStates or turn the fade by the sign of m_FadeTimer's speed; OnUpdate turns the timer into
 * alpha and label colour. Positive speed heads for the first image of the pair, negative for the
 * second. The pictures must be cut before ShowStates, which unhides them, and a disabled button
 * makes both shown indices equal, which stops the fade.
 */
#include "gui/widgets/button_widget.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "core/misc/text.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/surface.h"
#include "gui/cursor_manager.h"
#include "gui/size_grid.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
bool g_NoHover = false;

const lk::String<char, 88> kLabelId("__lk_button_widget_label");
const lk::String<char, 88> kStateIds[4] = {"__lk_button_widget_state_normal", "__lk_button_widget_state_over",
                                           "__lk_button_widget_state_pressed", "__lk_button_widget_state_disabled"};
// Letters, ids, label colours and state images share one index, so their order has to match the
// State values.
constexpr char kStateLetters[4] = {'n', 'o', 'p', 'd'};
constexpr uint32_t kButtonEvents = kEventMouseMove | kEventMouseUp | kEventGesture800 | kEventDragGesture;

lk::misc::Color WithAlpha(lk::misc::Color color, int32_t alpha)
{
    color.a = static_cast<uint16_t>(alpha);
    return color;
}
} // namespace

void CButtonWidget::SetNoHoverMode(bool on)
{
    g_NoHover = on;
}

bool CButtonWidget::IsNoHoverMode()
{
    return g_NoHover;
}

CButtonWidget::CButtonWidget(const lk::graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label,
                             const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kButtonEvents), m_Label(label)
{
    FloatVector size = m_Label ? m_Label->GetSize() : FloatVector{};
    if (SetStatesImage(image))
    {
        const IntVector initial = image.GetTextureSize();
        // The default mask names four states, so a 256 by 32 image asks for at least 64 by 32. A
        // larger label wins on its own axis.
        size.x = std::max(size.x, static_cast<float>(initial.x / 4));
        size.y = std::max(size.y, static_cast<float>(initial.y));
    }
    if (m_Label)
        AddChild(m_Label);
    SetSize(size.x, size.y);
    ShowStates(kNormal, kOver);
    m_FadeTimer->m_Speed = 1.0f;
}

// m_Press, the timer, the label and the state images are left at their defaults; OnCloned fills
// the last two once the children exist. The callbacks are copied, so whatever they captured is
// shared by both buttons.
CButtonWidget::CButtonWidget(const CButtonWidget& source)
    : CWidget(source), m_FadeTime(source.m_FadeTime), m_PressSound(source.m_PressSound),
      m_OverSound(source.m_OverSound), m_DisabledPressSound(source.m_DisabledPressSound),
      m_StateMask(source.m_StateMask), m_TileStepX(source.m_TileStepX), m_TileStepY(source.m_TileStepY),
      m_UseAlpha(source.m_UseAlpha), m_UseTiling(source.m_UseTiling), m_PressedCallback(source.m_PressedCallback),
      m_OverCallback(source.m_OverCallback), m_LostOverCallback(source.m_LostOverCallback)
{
    std::copy(std::begin(source.m_LabelColors), std::end(source.m_LabelColors), std::begin(m_LabelColors));
}

CButtonWidget::~CButtonWidget() = default;

void CButtonWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Label = FindChildAs<CLabelWidget>(kLabelId, false);
    for (int i = 0; i < 4; ++i)
        m_StateImages[i] = FindChildAs<CImageWidget>(kStateIds[i], false);
    ShowStates(kNormal, kOver);
    m_FadeTimer->m_Speed = 1.0f;
}

bool CButtonWidget::SetStatesImage(const lk::graphics::CImage& image)
{
    lk::graphics::CTexture* texture = image.GetTexture();
    if (!texture)
        return false;
    float width = static_cast<float>(lk::graphics::GetTextureWidth(*texture));
    float height = static_cast<float>(lk::graphics::GetTextureHeight(*texture));
    if (const lk::graphics::CSurface* surface = texture->GetSurface())
    {
        width = static_cast<float>(surface->GetWidth());
        height = static_cast<float>(surface->GetHeight());
    }
    float region[4];
    texture->GetFrameUVRect(0, region);
    // The UV rectangle is left, top, right, bottom as fractions of the picture, so 0.25 to 0.75 of
    // a 512 wide surface gives a 256 pixel strip starting at 128.
    const float fw = (region[2] - region[0]) * width;
    const float fh = (region[3] - region[1]) * height;
    const std::string_view mask(m_StateMask.c_str());
    int32_t n = 0;
    for (const char letter : kStateLetters)
        n += mask.find(letter) != std::string_view::npos ? 1 : 0;
    if (n == 0)
    {
        // A mask naming no state would give no frame width: the whole image is the one look of every state.
        LK_LOG("gui", 2, "button '%s': state mask '%s' names no state; the whole image is used", GetId().c_str(),
               m_StateMask.c_str());
        n = 1;
    }
    // Truncation drops leftover pixels at the right: 130 pixels over four states give frames of
    // 32, and 2 stay unused.
    const auto frameWidth = static_cast<int32_t>(fw / static_cast<float>(n));
    const auto x0 = static_cast<int32_t>(width * region[0]);
    const auto y0 = static_cast<int32_t>(region[1] * height);
    const uint32_t flags = lk::graphics::CImage::kFlagSnap | (m_UseTiling ? lk::graphics::CImage::kFlagNinePart : 0);

    const FloatVector size = GetSize();
    int32_t cursor = x0;
    for (int i = 0; i < 4; ++i)
    {
        // A state the mask leaves out falls back to the first frame. With "nop" and a 192 pixel
        // strip at 0, normal, over and pressed start at 0, 64 and 128, and disabled at 0. Frames
        // are taken in the order of kStateLetters, whatever the order in the mask.
        int32_t frameX = x0;
        if (mask.find(kStateLetters[i]) != std::string_view::npos)
        {
            frameX = cursor;
            cursor += frameWidth;
        }
        if (m_StateImages[i])
            RemoveChild(m_StateImages[i]);
        boost::intrusive_ptr<CImageWidget> state = MakePartImage(image, kStateIds[i]);
        state->SetSize(size.x, size.y);
        state->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
        state->GetImage().SetSourceRect(frameX, y0, frameWidth, static_cast<int32_t>(fh));
        state->GetImage().m_Flags = flags;
        // Hidden until ShowStates or SetDisabled picks the look, so a caller has to follow with
        // one of them.
        state->AddFlags(kHidden);
        m_StateImages[i] = state;
    }
    // The replaced images leave at once, so that their ids name the new ones only.
    PurgeClosedChildren();
    for (int i = 3; i >= 0; --i)
        AddChild(m_StateImages[i]);
    return true;
}

// Chooses the pair for the fade without resetting the timer's position, so a fade under way
// carries on from its current point. A caller that wants to end at a has to set a positive speed
// afterwards.
void CButtonWidget::ShowStates(int32_t a, int32_t b)
{
    m_ShownA = a;
    m_ShownB = b;
    m_FadeTimer->m_Speed = -1.0f;
    for (int i = 0; i < 4; ++i)
    {
        const boost::intrusive_ptr<CImageWidget>& image = m_StateImages[i];
        if (!image)
            continue;
        // An earlier fade may have left this image at alpha 0, and OnUpdate only corrects the pair
        // on show.
        image->SetColor(WithAlpha(image->GetColor(), 255));
        const bool shown = i == a || i == b;
        SetPartHidden(*image, !shown);
    }
    if (m_Label)
        m_Label->SetColor(m_LabelColors[a]);
}

void CButtonWidget::OnUpdate()
{
    CWidget::OnUpdate();
    const int32_t a = m_ShownA;
    const int32_t b = m_ShownB;
    if (a == b || !m_StateImages[a] || !m_StateImages[b])
        return;
    int32_t alpha = 0;
    lk::misc::Color label;
    // Without a fade time the direction alone picks the image, and the division below by zero is
    // avoided.
    if (m_FadeTime == 0.0f)
    {
        const bool backward = m_FadeTimer->m_Speed < 0.0f;
        alpha = backward ? 0 : 255;
        label = m_LabelColors[backward ? b : a];
    }
    else
    {
        const auto limit = static_cast<int32_t>(m_FadeTime);
        // The timer runs past both ends, so it is clamped back; otherwise a reversed fade would
        // first have to use up the excess.
        m_FadeTimer->m_Time = std::clamp(m_FadeTimer->m_Time, 0, limit);
        const float e = static_cast<float>(m_FadeTimer->m_Time) / m_FadeTime;
        alpha = static_cast<int32_t>(e * 255.0f);
        // Weighs a by e and b by the rest. At time 50 of 200, e is 0.25, alpha is 63, and a
        // channel of 255 in a and 100 in b gives 138.
        auto mix = [e](uint16_t from, uint16_t to) {
            const auto v = static_cast<int32_t>(static_cast<float>(from) +
                                                (static_cast<float>(to) - static_cast<float>(from)) * (1.0f - e));
            return static_cast<uint16_t>(std::clamp(v, 0, 255));
        };
        const lk::misc::Color& ca = m_LabelColors[a];
        const lk::misc::Color& cb = m_LabelColors[b];
        label = lk::misc::Color(mix(ca.r, cb.r), mix(ca.g, cb.g), mix(ca.b, cb.b), mix(ca.a, cb.a));
    }
    m_StateImages[a]->SetColor(WithAlpha(m_StateImages[a]->GetColor(), alpha));
    // b stays opaque under the fading a, so the background does not show through halfway, and
    // drops to 0 only when a has full alpha.
    m_StateImages[b]->SetColor(WithAlpha(m_StateImages[b]->GetColor(), alpha == 255 ? 0 : 255));
    if (m_Label)
        m_Label->SetColor(label);
}

bool CButtonWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseMove(point, modifiers, pass));
    const bool hit = HitTest(point);
    if (g_NoHover)
        return hit;
    if (m_Press.GetState() == kDisabledState)
        return pass != kBroadcastPass || hit;
    if (pass == kBroadcastPass && !hit)
    {
        if (m_Press.Leaves(false))
        {
            // Holds a reference because the callback or the parent may drop the last one, and
            // m_Press is still used afterwards.
            const WidgetPtr keep(this);
            if (m_LostOverCallback)
                m_LostOverCallback();
            NotifyParent("lost_over");
            m_Press.SetState(kNormal);
        }
        // Turns the fade towards the first image of the pair, which is normal for a hovered
        // button.
        m_FadeTimer->m_Speed = 1.0f;
        return false;
    }
    CCursorManager::Instance().SetCursor(CCursorManager::kHand);
    m_FadeTimer->m_Speed = -1.0f;
    if (m_Press.Enters())
    {
        const WidgetPtr keep(this);
        PlayWidgetSound(m_OverSound);
        m_Press.SetState(kOver);
        if (m_OverCallback)
            m_OverCallback();
        NotifyParent("overed");
    }
    return true;
}

bool CButtonWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseDown(point, button, modifiers, pass));
    if (m_Press.GetState() == kDisabledState)
        return pass == kHitTestPass || HitTest(point);
    if (pass == kBroadcastPass)
        return HitTest(point);
    // The position is handed over so that the release can tell whether the button moved in
    // between, for example by scrolling.
    m_Press.Press(GetAbsolutePosition(true));
    ShowStates(kOver, kPressed);
    return true;
}

bool CButtonWidget::OnDoubleClick(IntVector point, uint32_t modifiers, int pass)
{
    return OnMouseDown(point, 0, modifiers, pass);
}

bool CButtonWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseUp(point, button, modifiers, pass));
    const bool inside = HitTest(point);
    if (m_Press.GetState() == kDisabledState)
    {
        // Once per click: the up reaches the button in both passes.
        if (inside && pass == kHitTestPass)
            PlayWidgetSound(m_DisabledPressSound);
        return pass != kBroadcastPass || inside;
    }
    const bool wasPressed = m_Press.GetState() == kPressed;
    // Read before SetState below, which ends the press.
    const bool completes = m_Press.Completes(inside, GetAbsolutePosition(true));
    if (g_NoHover)
    {
        // With the fade running towards the second image, this goes from pressed back to normal
        // and leaves over out.
        if (wasPressed)
            ShowStates(kPressed, kNormal);
        m_Press.SetState(kNormal);
    }
    else
    {
        // Heads for the over image even after a release outside; the next broadcast move off the
        // button turns the fade to normal.
        if (wasPressed)
            ShowStates(kNormal, kOver);
        m_Press.SetState(inside ? kOver : kNormal);
    }
    // Comes last because a handler may disable or close the button: the new state is already set,
    // and no member is read after the call.
    if (completes)
        OnPressed();
    return pass == kHitTestPass;
}

void CButtonWidget::OnPressed()
{
    // The callback or the parent may close the button's window.
    const WidgetPtr keep(this);
    StopWidgetSound(m_OverSound);
    PlayWidgetSound(m_PressSound);
    if (m_PressedCallback)
        m_PressedCallback();
    NotifyParent("pressed");
}

void CButtonWidget::SetDisabled(bool disabled)
{
    const int32_t target = disabled ? kDisabledState : kNormal;
    if (m_Press.GetState() == target)
        return;
    m_Press.SetState(target);
    if (!disabled)
    {
        ShowStates(kNormal, kOver);
        m_FadeTimer->m_Speed = 1.0f;
        return;
    }
    // Stops OnUpdate, which would otherwise go on setting alpha and the label colour for the old
    // pair.
    m_ShownA = m_ShownB;
    for (int i = 0; i < 4; ++i)
        if (const boost::intrusive_ptr<CImageWidget>& image = m_StateImages[i])
            SetPartHidden(*image, i != kDisabledState);
    if (m_Label)
        m_Label->SetColor(m_LabelColors[kDisabledState]);
}

bool CButtonWidget::HitTest(IntVector point) const
{
    if (!CWidget::HitTest(point))
        return false;
    if (!m_UseAlpha)
        return true;
    // Without a normal look there is no picture to test: the rectangle counts.
    const boost::intrusive_ptr<CImageWidget>& normal = m_StateImages[kNormal];
    lk::graphics::CTexture* texture = normal ? normal->GetImage().GetTexture() : nullptr;
    if (!texture)
        return true;
    // The current frame of the normal picture decides in each state, so hovering or pressing does
    // not change the clickable shape.
    const lk::core::CTimer* timer = normal->GetImage().GetTimer();
    const int32_t frame = texture->GetFrameAtTime(timer ? static_cast<uint32_t>(timer->m_Time) : 0);
    return lk::graphics::IsTexelOpaque(*texture, static_cast<uint32_t>(point.x), static_cast<uint32_t>(point.y), frame);
}

void CButtonWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    const boost::intrusive_ptr<CImageWidget>& normal = m_StateImages[kNormal];
    FloatVector gridded;
    // Calls itself with the snapped size, so the recursion ends only if SnapToSizeGrid returns
    // false for a size it produced. Before the images are cut there is no grid and the size
    // stands.
    if (normal && SnapToSizeGrid(width, height, normal->GetImage().GetTextureSize(), m_TileStepX, m_TileStepY, gridded))
        SetSize(gridded.x, gridded.y);
}

FloatVector CButtonWidget::GetPreferredSize() const
{
    FloatVector size = m_Label ? m_Label->GetPreferredSize() : FloatVector{};
    if (const boost::intrusive_ptr<CImageWidget>& normal = m_StateImages[kNormal])
    {
        const IntVector texture = normal->GetImage().GetTextureSize();
        // An empty mask shows the whole image, as SetStatesImage cuts it.
        const size_t frames = std::max<size_t>(m_StateMask.size(), 1);
        // One frame or the label, whichever is larger on each axis: a 192 by 40 texture with mask
        // "nop" and an 80 by 20 label give 80 by 40.
        size.x = std::max(size.x, static_cast<float>(texture.x) / static_cast<float>(frames));
        size.y = std::max(size.y, static_cast<float>(texture.y));
    }
    return size;
}

void CButtonWidget::SetLabelText(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
}

std::u16string CButtonWidget::GetLabelText() const
{
    return m_Label ? m_Label->GetText() : std::u16string();
}

// An index outside 0 to 3 is ignored. The label takes the colour when ShowStates, OnUpdate or
// SetDisabled next sets it, not at once.
void CButtonWidget::SetStateColor(int32_t state, const lk::misc::Color& color)
{
    if (state >= 0 && state < 4)
        m_LabelColors[state] = color;
}

void CButtonWidget::SetUseTiling(bool tiling)
{
    m_UseTiling = tiling;
    // Has to be the same flags as in SetStatesImage, or cutting the picture again would change the
    // look.
    const uint32_t flags = lk::graphics::CImage::kFlagSnap | (tiling ? lk::graphics::CImage::kFlagNinePart : 0);
    for (const boost::intrusive_ptr<CImageWidget>& image : m_StateImages)
        if (image)
            image->GetImage().m_Flags = flags;
}

bool CButtonWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "button_template", context);
    // The node is read after the template so that its own flag wins. Tiling and the state mask
    // both come before SetStatesImage, which writes the one into the images it makes and cuts the
    // frames by the other.
    static_cast<void>(ReadFlag(t, "use_tiling", m_UseTiling));
    static_cast<void>(ReadFlag(node, "use_tiling", m_UseTiling));
    if (t.HasValue(SettingsName("tile_step_x")))
        m_TileStepX = ReadInt(t, "tile_step_x");
    if (t.HasValue(SettingsName("tile_step_y")))
        m_TileStepY = ReadInt(t, "tile_step_y");
    if (t.HasValue(SettingsName("image_fade_time")))
        m_FadeTime = ReadDecimal(t, "image_fade_time");
    m_PressSound = ReadName(t, "sound_on_press");
    m_OverSound = ReadName(t, "sound_on_over");
    m_DisabledPressSound = ReadName(t, "sound_on_disabled_press");
    if (t.HasValue(SettingsName("states_mask")))
        m_StateMask = lk::String<char, 24>(t.GetValue(SettingsName("states_mask")));
    // A template without a usable image is no error here: the result is dropped and the button
    // keeps the state images it had, if any.
    static_cast<void>(SetStatesImage(lk::graphics::CImage(ReadName(t, "image"))));

    bool ok = true;
    if (!t.GetValue(SettingsName("label_template")).empty())
    {
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(nullptr, std::u16string(), kLabelId, 0, 0));
        label->SetTemplateIdFlag(false);
        ok = label->LoadFromTemplate(t, context) && ok;
        label->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
        label->SetText(lk::Utf8ToWide(node.GetValue(SettingsName("text"))));
        label->FitToText(true);
        ReplacePart(*this, m_Label, label);
    }
    // Measured only now, because both the cut images and the fitted label count; the label is then
    // stretched over the whole button.
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    if (m_Label)
    {
        const FloatVector size = GetSize();
        m_Label->SetSize(size.x, size.y);
        AddChild(m_Label);
    }
    static const char* const kColorKeys[4] = {"color_normal", "color_over", "color_pressed", "color_disabled"};
    for (int i = 0; i < 4; ++i)
    {
        const CSettingsGroup::Value* value = t.FindValue(SettingsName(kColorKeys[i]));
        if (value && !lk::misc::ParseColor(value->text.str(), m_LabelColors[i]))
        {
            LK_LOG("gui", 3, "button template '%s': \"%s\" is not a colour: '%s'",
                   t.GetValue(SettingsName("id")).c_str(), kColorKeys[i], value->text.c_str());
            ok = false;
        }
    }
    // Follows the colours, since it paints the label with the normal one, and precedes
    // SetDisabled, whose look it would otherwise overwrite.
    ShowStates(kNormal, kOver);
    m_FadeTimer->m_Speed = 1.0f;
    bool disabled = false;
    if (!ReadFlag(node, "disabled", disabled))
        static_cast<void>(ReadFlag(node, "disable_button", disabled));
    SetDisabled(disabled);
    static_cast<void>(ReadFlag(t, "use_alpha", m_UseAlpha));
    static_cast<void>(ReadFlag(node, "use_alpha", m_UseAlpha));
    // The base call stands first in the && so that it runs even when ok is already false.
    return CWidget::LoadFromTemplate(node, context) && ok;
}

lk::res::Result CButtonWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                   const lk::String<char, 88>& name)
{
    if (CollectPartDependencies<CImageWidget>(m_StateImages, m_Label.get(),
                                              {&m_PressSound, &m_OverSound, &m_DisabledPressSound}, outIds,
                                              name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
