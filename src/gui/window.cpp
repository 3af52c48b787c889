/*
 * Runs a window as a widget that can hold one modal window, one focused widget and a floating tool
 * tip. Input enters through the CBaseWindow handlers: an open modal window takes it all, otherwise
 * keys go to the focused widget and then the children, pointer input to the children. Drawing and
 * updating treat the owner first and the modal window after it. CWindow adds a background that
 * sets its size, dragging, sounds and effects at show and hide, and a tip whose two parts are no
 * children, so it clones, places and draws them itself.
 */
#include "gui/window.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "gui/effect_registry.h"
#include "gui/gui_renderer.h"
#include "gui/layout_box.h"
#include "gui/size_grid.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

const lk::String<char, 88> kBackgroundId("__lk_window_background");

template <class T> boost::intrusive_ptr<T> CloneDetached(const boost::intrusive_ptr<T>& source)
{
    if (!source)
        return nullptr;
    const WidgetPtr copy = CloneWidgetTree(*source);
    return boost::intrusive_ptr<T>(dynamic_cast<T*>(copy.get()));
}

// -1 when the text names the first side, 1 the second, else 0.
int32_t ReadSide(const std::string& text, const char* first, const char* second)
{
    // Tested first, so the first side wins when the text names both. For "top right" the caller
    // gets 1 for left or right and -1 for top or bottom.
    if (text.find(first) != std::string::npos)
        return -1;
    return text.find(second) != std::string::npos ? 1 : 0;
}

} // namespace

CBaseWindow::CBaseWindow(const lk::String<char, 88>& id) : CWidget(id) {}

// A copy takes the widget state only: it starts without packages of its own, and the source's
// modal window and focus are not carried over.
CBaseWindow::CBaseWindow(const CBaseWindow& source) : CWidget(source), lk::res::CPackagesHolder() {}

CBaseWindow::~CBaseWindow()
{
    // The modal window goes before the packages, since its widgets may still use what they loaded.
    m_ModalWindow.reset();
    ReleasePackages();
}

void CBaseWindow::ShowModal(WindowPtr window)
{
    if (!window)
        return;
    // The old modal window is replaced whatever its OnHide answers.
    if (m_ModalWindow)
        static_cast<void>(m_ModalWindow->OnHide());
    m_ModalWindow = window;
    // The owner is set before OnShow, so that code run there already gets the right answer from
    // GetAbsolutePosition.
    window->m_Owner = this;
    window->OnShow();
}

void CBaseWindow::CloseModal()
{
    // An OnHide that answers false keeps the window modal; OnUpdate then asks again each frame
    // while it is closed.
    if (m_ModalWindow && m_ModalWindow->OnHide())
        m_ModalWindow.reset();
}

FloatVector CBaseWindow::GetAbsolutePosition(bool flag) const
{
    if (!flag)
        return {};
    // Modal windows chain through their owners: an owner at 100, 50 and a position of 20, 10 give
    // 120, 60. With false the sum stops at this window, which yields coordinates local to it.
    const FloatVector owner = m_Owner ? m_Owner->GetAbsolutePosition(true) : FloatVector{};
    const FloatVector own = GetPosition();
    return {owner.x + own.x, owner.y + own.y};
}

void CBaseWindow::SetFocus(CWidget* widget)
{
    if (widget == m_FocusedWidget)
        return;
    // Disabled or closed widgets get no focus call, yet the new one is still recorded; RouteKey
    // tests the flags again before it sends it keys.
    if (m_FocusedWidget && !(m_FocusedWidget->GetFlags() & (kDisabled | kClosed)))
        m_FocusedWidget->SetFocused(false);
    if (widget && !(widget->GetFlags() & (kDisabled | kClosed)))
        widget->SetFocused(true);
    m_FocusedWidget = widget;
}

// Keys go to the modal window alone and count as taken even when it is disabled or ignores them,
// so nothing beneath reacts. Without one, the focused widget is asked first and the window's own
// handler runs in any case; either answer counts.
template <class Call> bool CBaseWindow::RouteKey(const Call& call)
{
    // The local handle keeps the modal window alive should its handler close it.
    if (const WindowPtr modal = m_ModalWindow)
    {
        if (!(modal->GetFlags() & (kDisabled | kClosed)))
            call(*modal, false);
        return true;
    }
    bool taken = false;
    if (m_FocusedWidget && !(m_FocusedWidget->GetFlags() & (kDisabled | kClosed)))
        taken = call(*m_FocusedWidget, false);
    return call(*this, true) || taken;
}

// Works like RouteKey without the focus step. The point is converted to the modal window's space,
// and that window's virtual handler routes on, so a modal window may have a modal window of its
// own.
template <class Call> bool CBaseWindow::RoutePointerInput(IntVector point, const Call& call)
{
    const WindowPtr modal = m_ModalWindow;
    if (!modal)
        return call(*this, point, true);
    if (!(modal->GetFlags() & (kDisabled | kClosed)))
        call(*modal, modal->ToLocalPoint(point), false);
    return true;
}

// `base` selects this window's own (children-routing) handler rather than the target's virtual one.
bool CBaseWindow::OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass)
{
    // The qualified call is needed: RouteKey passes this window itself with base set, and the
    // virtual call would come back here without end.
    return RouteKey([&](CBaseWidget& w, bool base) {
        return base ? CWidget::OnChar(ch, modifiers, raw, pass) : w.OnChar(ch, modifiers, raw, pass);
    });
}

bool CBaseWindow::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    return RouteKey([&](CBaseWidget& w, bool base) {
        return base ? CWidget::OnKeyDown(key, modifiers, raw, pass) : w.OnKeyDown(key, modifiers, raw, pass);
    });
}

bool CBaseWindow::OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    return RouteKey([&](CBaseWidget& w, bool base) {
        return base ? CWidget::OnKeyUp(key, modifiers, raw, pass) : w.OnKeyUp(key, modifiers, raw, pass);
    });
}

bool CBaseWindow::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnMouseMove(p, modifiers, pass) : w.OnMouseMove(p, modifiers, pass);
    });
}

bool CBaseWindow::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnMouseDown(p, button, modifiers, pass) : w.OnMouseDown(p, button, modifiers, pass);
    });
}

bool CBaseWindow::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnMouseUp(p, button, modifiers, pass) : w.OnMouseUp(p, button, modifiers, pass);
    });
}

bool CBaseWindow::OnDoubleClick(IntVector point, uint32_t modifiers, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnDoubleClick(p, modifiers, pass) : w.OnDoubleClick(p, modifiers, pass);
    });
}

bool CBaseWindow::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnMouseWheel(p, steps, modifiers, pass) : w.OnMouseWheel(p, steps, modifiers, pass);
    });
}

bool CBaseWindow::OnGestureBit200(IntVector point, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit200(p, pass) : w.OnGestureBit200(p, pass);
    });
}

bool CBaseWindow::OnGestureBit400(IntVector point, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit400(p, pass) : w.OnGestureBit400(p, pass);
    });
}

bool CBaseWindow::OnGestureBit800(IntVector point, int32_t value, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit800(p, value, pass) : w.OnGestureBit800(p, value, pass);
    });
}

bool CBaseWindow::OnGestureBit1000(IntVector point, int32_t value, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit1000(p, value, pass) : w.OnGestureBit1000(p, value, pass);
    });
}

bool CBaseWindow::OnGestureBit2000(IntVector point, float value, int32_t a, int32_t b, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit2000(p, value, a, b, pass) : w.OnGestureBit2000(p, value, a, b, pass);
    });
}

bool CBaseWindow::OnGestureBit4000(IntVector point, float value, int32_t a, int32_t b, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnGestureBit4000(p, value, a, b, pass) : w.OnGestureBit4000(p, value, a, b, pass);
    });
}

bool CBaseWindow::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    return RoutePointerInput(point, [&](CBaseWidget& w, IntVector p, bool base) {
        return base ? CWidget::OnDragGesture(p, speed, phase, pass) : w.OnDragGesture(p, speed, phase, pass);
    });
}

void CBaseWindow::Draw(lk::graphics::CRenderer& renderer)
{
    // Hiding the owner does not hide its modal window, which is still drawn below.
    if (!IsHidden())
        CWidget::Draw(renderer);
    // The modal window is drawn outside the owner's render effect: ended here, it is not ended again after the
    // owner's drawing.
    if (lk::graphics::CRenderPipelineControl* effect = GetRenderEffect())
        effect->End(renderer);
    if (const WindowPtr modal = m_ModalWindow)
        modal->RenderTree(renderer);
}

void CBaseWindow::OnUpdate()
{
    CWidget::OnUpdate();
    if (m_ModalWindow && m_ModalWindow->IsClosed())
        CloseModal();
    if (const WindowPtr modal = m_ModalWindow)
        modal->UpdateTree();
}

CWindow::CWindow(const lk::String<char, 88>& id) : CBaseWindow(id) {}

CWindow::CWindow(const lk::String<char, 88>& backgroundImage, const lk::String<char, 88>& id) : CBaseWindow(id)
{
    m_Background = new CImageWidget(backgroundImage, kBackgroundId);
    const FloatVector size = m_Background->GetSize();
    SetSize(size.x, size.y);
    AttachBackground();
}

// The background is a child and comes with the cloned children, so OnCloned finds it by id. The
// tip and its back are not, so they are cloned here. A drag in progress is not carried over.
CWindow::CWindow(const CWindow& source)
    : CBaseWindow(source), m_Moveable(source.m_Moveable), m_ShowEffect(source.m_ShowEffect),
      m_HideEffect(source.m_HideEffect), m_OpenSound(source.m_OpenSound), m_CloseSound(source.m_CloseSound),
      m_TileStepX(source.m_TileStepX), m_TileStepY(source.m_TileStepY)
{
    std::copy(std::begin(source.m_ToolTipInsets), std::end(source.m_ToolTipInsets), m_ToolTipInsets);
    m_ToolTipBackground = CloneDetached(source.m_ToolTipBackground);
    m_ToolTip = CloneDetached(source.m_ToolTip);
}

CWindow::~CWindow() = default;

void CWindow::OnCloned(const CBaseWidget& source)
{
    CBaseWindow::OnCloned(source);
    m_Background = FindChildAs<CImageWidget>(kBackgroundId, false);
}

void CWindow::SetSize(float width, float height)
{
    CBaseWindow::SetSize(width, height);
    FloatVector gridded;
    // Calls itself again with the snapped size. SnapToSizeGrid must answer false for a size
    // already on the grid, or this would not end.
    if (m_Background &&
        SnapToSizeGrid(width, height, m_Background->GetImage().GetTextureSize(), m_TileStepX, m_TileStepY, gridded))
        SetSize(gridded.x, gridded.y);
}

FloatVector CWindow::GetPreferredSize() const
{
    if (!m_Background)
        return {};
    const IntVector size = m_Background->GetImage().GetTextureSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

bool CWindow::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Children and a modal window come first; only a press they leave can start a drag.
    if (CBaseWindow::OnMouseDown(point, button, modifiers, pass))
        return true;
    if (pass != kHitTestPass)
        return false;
    const FloatVector size = GetSize();
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    // The grab point is kept in window space. A press outside also clears a drag left over from
    // before.
    m_Dragging = m_Moveable && x >= 0.0f && x < size.x && y >= 0.0f && y < size.y;
    m_DragStart = {x, y};
    return m_Dragging;
}

bool CWindow::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    // During a drag the moves stay here, so children see none until OnMouseUp.
    if (!m_Dragging)
        return CBaseWindow::OnMouseMove(point, modifiers, pass);
    const IntVector screen = GetGuiSourceSize();
    const FloatVector absolute = GetAbsolutePosition(true);
    const FloatVector size = GetSize();
    const float rangeX = static_cast<float>(screen.x) - size.x;
    const float rangeY = static_cast<float>(screen.y) - size.y;
    // Keeps the grabbed point under the pointer: a window at 100 grabbed at 20, with the pointer
    // now at 50, goes to 130. On a 1024 wide screen a 300 wide window stays within 0 to 724, and a
    // 1200 wide one within -176 to 0, still covering the screen. The min and max keep the bounds
    // in order, as std::clamp requires.
    const float newX = std::clamp(absolute.x + static_cast<float>(point.x) - m_DragStart.x, std::min(0.0f, rangeX),
                                  std::max(0.0f, rangeX));
    const float newY = std::clamp(absolute.y + static_cast<float>(point.y) - m_DragStart.y, std::min(0.0f, rangeY),
                                  std::max(0.0f, rangeY));
    const FloatVector position = GetPosition();
    // The position is relative to the owner, so only the absolute shift is added to it.
    SetPositionXY(position.x + (newX - absolute.x), position.y + (newY - absolute.y));
    return true;
}

bool CWindow::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Cleared before routing, so the drag ends even when a child takes the release.
    m_Dragging = false;
    return CBaseWindow::OnMouseUp(point, button, modifiers, pass);
}

bool CWindow::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "window_template", context);

    const std::string packages = t.GetValue(SettingsName("packages")) + " " + node.GetValue(SettingsName("packages"));
    // Packages come before the parts below are made, so that the images those name can be found.
    if (ParsePackageList(packages) || !ArePackagesLoaded())
        LoadPackages(true);

    m_OpenSound = ReadName(t, "open_sound");
    m_CloseSound = ReadName(t, "close_sound");
    m_ShowEffect = ReadName(t, "show_effect");
    m_HideEffect = ReadName(t, "hide_effect");
    if (t.HasValue(SettingsName("tile_step_x")))
        m_TileStepX = ReadInt(t, "tile_step_x");
    if (t.HasValue(SettingsName("tile_step_y")))
        m_TileStepY = ReadInt(t, "tile_step_y");

    const CSettingsGroup& insetsGroup = t.GetGroup(SettingsName("insets"));
    const float insets[4] = {
        static_cast<float>(ReadInt(insetsGroup, "left")), static_cast<float>(ReadInt(insetsGroup, "right")),
        static_cast<float>(ReadInt(insetsGroup, "top")), static_cast<float>(ReadInt(insetsGroup, "bottom"))};
    SetInsets(insets);

    // Read from the element, not the template; any text but "true" turns dragging off, and no key
    // leaves it as it was.
    if (node.HasValue(SettingsName("moveable")))
        m_Moveable = node.GetValue(SettingsName("moveable")) == "true";

    if (m_Background)
        RemoveChild(m_Background);
    m_Background = new CImageWidget(ReadName(t, "background"), kBackgroundId);
    m_Background->SetTemplateIdFlag(false);

    // Without a label template no tip is made here, and ShowToolTip does nothing while there is
    // none.
    if (!t.GetValue(SettingsName("label_template")).empty())
        LoadToolTip(t, context);

    const FloatVector size = m_Background->GetSize();
    SetSize(size.x, size.y);
    const FloatVector gridded = GetSize();
    // SetSize may have snapped the window to the grid; the background is not a child yet, so it is
    // given the result by hand.
    m_Background->SetSize(gridded.x, gridded.y);
    AttachBackground();

    return CBaseWindow::LoadFromTemplate(node, context);
}

void CWindow::LoadToolTip(const CSettingsGroup& t, const TemplateLoadContext* context)
{
    m_ToolTip = new CLabelWidget();
    // The label reads its keys from the window's own template. Malformed values are only logged
    // and do not make the window's load fail.
    if (!m_ToolTip->LoadFromTemplate(t, context))
        LK_LOG("gui", 2, "window template '%s': the tool tip's label template has malformed values",
               t.GetValue(SettingsName("id")).c_str());
    m_ToolTip->SetJustification(0, -1);
    // Replaces all flags, whatever the template set; the tip stays hidden until ShowToolTip.
    m_ToolTip->SetFlags(kHidden);
    const float noInsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_ToolTip->SetInsets(noInsets);
    m_ToolTip->SetOutline(false);

    if (const lk::String<char, 88> image = ReadName(t, "tool_tip_background"); !image.empty())
    {
        m_ToolTipBackground = new CImageWidget(image, lk::String<char, 88>());
        m_ToolTipBackground->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart;
    }
    // Insets, justification and line mode are read only with a background; a plain tip keeps the
    // settings above.
    if (m_ToolTipBackground)
    {
        const CSettingsGroup& insets = t.GetGroup(SettingsName("tool_tip_background_insets"));
        const char* const keys[4] = {"left", "right", "top", "bottom"};
        // The order left, right, top, bottom is the one OnUpdate and PlaceToolTip index by.
        for (int i = 0; i < 4; ++i)
            m_ToolTipInsets[i] = static_cast<int32_t>(ReadDecimal(insets, keys[i]));
        const std::string& justification = t.GetValue(SettingsName("label_justification"));
        m_ToolTip->SetJustification(ReadSide(justification, "left", "right"), ReadSide(justification, "top", "bottom"));
        bool multiLine = false;
        ReadFlag(t, "multi_string_flag", multiLine);
        m_ToolTip->SetMultiLine(multiLine);
        if (multiLine)
            m_ToolTip->SetSize(static_cast<float>(ReadInt(t, "label_width")), 0.0f);
    }

    const auto readColor = [&t](const char* key, lk::misc::Color& color) {
        const std::string& text = t.GetValue(SettingsName(key));
        // An absent colour passes silently, a malformed one is logged; in both cases the label
        // keeps the colour it has.
        if (text.empty())
            return false;
        if (lk::misc::ParseColor(text, color))
            return true;
        LK_LOG("gui", 3, "window template '%s': \"%s\" is not a colour: '%s'", t.GetValue(SettingsName("id")).c_str(),
               key, text.c_str());
        return false;
    };
    lk::misc::Color color;
    if (readColor("tool_tip_color", color))
        m_ToolTip->SetColor(color);
    if (readColor("tool_tip_bkcolor", color))
        m_ToolTip->SetBackgroundColor(color);
}

void CWindow::AttachBackground()
{
    m_Background->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    m_Background->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    AddChild(m_Background);
}

bool CWindow::Prefetch()
{
    // Both are ready before they are first shown; their own answers do not hold the window back.
    if (m_ToolTipBackground)
        static_cast<void>(m_ToolTipBackground->Prefetch());
    if (m_ToolTip)
        static_cast<void>(m_ToolTip->Prefetch());
    return true;
}

void CWindow::Draw(lk::graphics::CRenderer& renderer)
{
    // The base has drawn the modal window too by now, so the tip lies over both. The tip's back
    // follows the label's hidden flag and is drawn first, beneath the text.
    CBaseWindow::Draw(renderer);
    if (!m_ToolTip || m_ToolTip->IsHidden())
        return;
    if (m_ToolTipBackground)
        m_ToolTipBackground->RenderTree(renderer);
    m_ToolTip->RenderTree(renderer);
}

void CWindow::OnUpdate()
{
    if (m_ToolTipBackground && m_ToolTip)
    {
        // The back is fitted each frame to the label's bounding box, which also holds for a turned
        // label. Negative insets widen it: a 60 by 20 label at 100, 50 with insets of -8 left and
        // right and -4 top and bottom gets a back at 92, 46 of 76 by 28.
        FloatVector quad[4];
        m_ToolTip->GetParentQuad(quad);
        FloatVector low = quad[0];
        FloatVector high = quad[0];
        for (const FloatVector& corner : quad)
        {
            low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
            high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
        }
        const int32_t* insets = m_ToolTipInsets; // left, right, top, bottom
        m_ToolTipBackground->SetPositionXY(std::trunc(static_cast<float>(insets[0]) + low.x),
                                           std::trunc(static_cast<float>(insets[2]) + low.y));
        m_ToolTipBackground->SetSize(std::trunc(high.x - low.x - static_cast<float>(insets[0] + insets[1])),
                                     std::trunc(high.y - low.y - static_cast<float>(insets[2] + insets[3])));
    }
    CBaseWindow::OnUpdate();
}

void CWindow::ShowToolTip(FloatVector point, const std::u16string& text)
{
    if (!m_ToolTip)
        return;
    m_ToolTip->SetText(text);
    m_ToolTip->SetFlags(0);
    // The fit must come between the text and GetSize, or the box below would have the old text's
    // size.
    m_ToolTip->FitToText(true);
    const FloatVector size = m_ToolTip->GetSize();
    const float box[4] = {point.x - size.x * 0.5f, point.y, size.x, size.y};
    const FloatVector placed = PlaceToolTip(box, m_ToolTipInsets, m_ToolTipBackground != nullptr);
    m_ToolTip->SetPositionXY(placed.x, placed.y);
}

void CWindow::HideToolTip()
{
    if (m_ToolTip)
        m_ToolTip->SetFlags(kHidden);
}

void CWindow::ShowModal(WindowPtr window)
{
    // The window may be held by nobody else: keep it alive while it is shown.
    const WindowPtr keep = window;
    CBaseWindow::ShowModal(std::move(window));
}

void CWindow::CloseModal()
{
    CBaseWindow::CloseModal();
}

void CWindow::OnShow()
{
    PlayWidgetSound(m_OpenSound);
    // The name is cleared even when no effect was made, while the sound plays at each show.
    if (!m_ShowEffect.empty())
    {
        if (const EffectPtr effect = CreateEffect(m_ShowEffect.c_str()))
            AddEffect(effect);
        // The show effect runs on the first show only.
        m_ShowEffect = lk::String<char, 88>();
    }
}

bool CWindow::OnHide()
{
    PlayWidgetSound(m_CloseSound);
    if (!m_HideEffect.empty())
    {
        // An unregistered hide effect is kept and looked up again at the next hide.
        if (const EffectPtr effect = CreateEffect(m_HideEffect.c_str()))
        {
            AddEffect(effect);
            m_HideEffect = lk::String<char, 88>();
        }
    }
    return true;
}

lk::res::Result CWindow::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name)
{
    // The tip's parts are no children, so the base's walk at the end would miss them. A failure
    // leaves what was already added in outIds.
    for (CBaseWidget* part :
         {static_cast<CBaseWidget*>(m_Background.get()), static_cast<CBaseWidget*>(m_ToolTipBackground.get()),
          static_cast<CBaseWidget*>(m_ToolTip.get())})
    {
        if (part && part->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    if (!m_OpenSound.empty())
        outIds.push_back(m_OpenSound);
    if (!m_CloseSound.empty())
        outIds.push_back(m_CloseSound);
    return CBaseWindow::CollectDependencies(outIds, name);
}

// Pushes the box back inside the window. With a background the rectangle tested is the back's, and
// the insets are taken off again at the end, so the result is the label's corner either way. In an
// 800 wide window a label at 770, 60 wide with side insets of -8, has a back from 762 to 838; the
// back moves to 724 and the label to 732.
FloatVector CWindow::PlaceToolTip(const float box[4], const int32_t insets[4], bool withBackground) const
{
    // insets: left, right, top, bottom.
    float bx = box[0];
    float by = box[1];
    float bw = box[2];
    float bh = box[3];
    if (withBackground)
    {
        bx += static_cast<float>(insets[0]);
        by += static_cast<float>(insets[2]);
        bw -= static_cast<float>(insets[0] + insets[1]);
        bh -= static_cast<float>(insets[2] + insets[3]);
    }
    const FloatVector size = GetSize();
    if (bx < 0.0f)
        bx = 0.0f;
    else if (bx + bw > size.x)
        bx = size.x - bw;
    if (by < 0.0f)
        by = 0.0f;
    else if (by + bh > size.y)
        by = size.y - bh;
    if (withBackground)
        return {bx - static_cast<float>(insets[0]), by - static_cast<float>(insets[2])};
    return {bx, by};
}
} // namespace lk::gui
