/*
 * Carries a game window from its template through showing and closing, with the modal windows and
 * music that go with it. ApplyTemplate loads the keys, OnShow centres the window, swaps the music
 * and starts the appear effect, Close starts the closing effect, and OnHide drains the modal
 * windows, stops the music and reveals the owner. The owner is hidden in the handler of the shown
 * event, and m_HidesOwner records from then on whether this window has to reveal it. The buttons
 * lead back to the start: a press builds a window, applies its template and hands it to the
 * ShowModal of the window around the button.
 */
#include "game/widgets/base_game_window.h"

#include "core/diag/log.h"
#include "core/misc/virtual_keys.h"
#include "core/system/game_description.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/widgets/universal_button_widget.h"
#include "graphics/fonts_factory.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/gui_renderer.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/clip_button_widget.h"
#include "sound/audio_manager.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::gui::WindowPtr;
using lk::misc::FloatVector;

namespace
{
// The size the game's layouts are drawn at: the renderer's, or the design size before there is one.
FloatVector GetScreenSourceSize()
{
    lk::misc::IntVector size = lk::gui::GetGuiSourceSize();
    // One side of zero or less discards both, so the result never mixes a renderer side with a
    // design side.
    if (size.x <= 0 || size.y <= 0)
        size = kDesignSize;
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}
} // namespace

CBaseGameWindow::CBaseGameWindow() = default;

CBaseGameWindow::CBaseGameWindow(const lk::String<char, 88>& templateName)
{
    // Virtual calls made from here end in this class: a derived window's own ApplyTemplate,
    // LoadFromTemplate or OnTemplateApplied does not run for a template given to this constructor.
    static_cast<void>(ApplyTemplate(templateName));
}

CBaseGameWindow::~CBaseGameWindow()
{
    // Lets the waiting windows go while all members of this window still exist.
    m_WindowQueue.clear();
    m_TrackedWidget.reset();
}

bool CBaseGameWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    // Without a factory the call fails in the same way as with an unknown name: it is logged and
    // false is returned.
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    // The factory's ApplyTemplate would hold the window for the call, and a window in its constructor has no holder
    // yet: the last release would delete it.
    const bool applied = factory && factory->LoadWidgetTemplate(templateName, this);
    if (applied)
        OnTemplateApplied();
    else
        LK_LOG("game", 2, "game window: there is no window template '%s'", templateName.c_str());
    // The tracked widget may belong to the children of an earlier application, so the reference is
    // dropped whether or not the template was found.
    m_TrackedWidget.reset();
    return applied;
}

void CBaseGameWindow::OnTemplateApplied()
{
    CLayout::OnTemplateApplied();
    m_TrackedWidget.reset();
}

bool CBaseGameWindow::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                       const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayout::LoadFromTemplate(node, context);
    lk::gui::ReadFlag(node, "fullscreen", m_Fullscreen);
    // An empty id switches off all the music handling in OnShow and OnHide, including the pausing
    // of the owner's music.
    m_MusicId = lk::gui::ReadName(node, "music");
    if (m_Stretch)
    {
        const FloatVector size = GetScreenSourceSize();
        if (const auto& box = GetLayoutBox())
        {
            // The minimum goes to the layout box first, then box and window both take the same
            // size, so the layout fills exactly the area the window claims.
            box->SetMinSize(size.x, size.y);
            box->Resize(size.x, size.y);
        }
        SetSize(size.x, size.y);
    }
    return ok;
}

void CBaseGameWindow::Center()
{
    // The layout must run first, because the centring below reads the size it produces.
    UpdateLayoutEx(true);
    const lk::gui::CBaseWindow* owner = GetOwner();
    if (!owner)
        return;
    const FloatVector own = GetSize();
    const FloatVector outer = owner->GetSize();
    // Half the difference on each axis: a 400 by 300 window in a 1024 by 768 owner lands at (312,
    // 234). A window larger than its owner gets a negative position and overhangs equally on both
    // sides.
    SetPositionXY((outer.x - own.x) / 2.0f, (outer.y - own.y) / 2.0f);
}

void CBaseGameWindow::ShowModal(WindowPtr window)
{
    if (!window)
        return;
    if (const WindowPtr modal = GetModalWindow())
    {
        // The newcomer joins the back of the queue even when the shown window is already closed,
        // which keeps the order of arrival: with A closed, B waiting and C arriving, CloseModal
        // shows B, and C goes on waiting.
        m_WindowQueue.push_back(std::move(window));
        // Closed but not let go yet: its place is free now.
        if (modal->IsClosed())
            CloseModal();
        return;
    }
    CLayout::ShowModal(std::move(window));
}

void CBaseGameWindow::CloseModal()
{
    CLayout::CloseModal();
    if (m_WindowQueue.empty())
        return;
    // Taken out of the queue before it is shown, so a ShowModal or CloseModal made during the
    // showing finds the queue without it. The base class's ShowModal is called because this
    // class's own would queue the window again if a modal window were still there.
    WindowPtr next = std::move(m_WindowQueue.front());
    m_WindowQueue.pop_front();
    CLayout::ShowModal(std::move(next));
}

CBaseGameWindow* CBaseGameWindow::FindOwnerWithMusic() const
{
    // The walk starts at the owner, so a window never finds itself, and it ends at the first owner
    // that is not a game window, even if game windows stand above that one. Silent game windows on
    // the way are passed over.
    for (auto* owner = dynamic_cast<CBaseGameWindow*>(GetOwner()); owner;
         owner = dynamic_cast<CBaseGameWindow*>(owner->GetOwner()))
    {
        if (owner->m_MusicHandle != 0)
            return owner;
    }
    return nullptr;
}

void CBaseGameWindow::OnShow()
{
    CLayout::OnShow();
    Center();
    if (!m_MusicId.empty())
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        // The nearest music up the chain is paused, not stopped, so OnHide can resume it through
        // the same handle.
        if (CBaseGameWindow* owner = FindOwnerWithMusic())
            static_cast<void>(audio->SetPaused(owner->m_MusicHandle, true));
        m_MusicHandle = audio->PlaySound(m_MusicId, -2.0f, 100.0f, -2, -1, -2);
    }
    // Subscribed before Show below, so the event cannot come before its handler.
    On(WidgetEvents::Shown().Get(GetId()), [this](const WidgetRef& widget) {
        // Another window of the same id is not this one.
        if (widget.get() != this)
            return;
        lk::gui::CBaseWindow* owner = GetOwner();
        // The flag turns from a wish into a record: it stays true only if this window is the one
        // that hides the owner. An owner that was already hidden leaves it false, so RevealOwner
        // will not uncover it. A Close before this event has cleared the flag already, and a late
        // event then hides nothing.
        m_HidesOwner = m_HidesOwner && m_Fullscreen && owner && !owner->IsHidden();
        if (m_HidesOwner)
            owner->AddFlags(CBaseWidget::kHidden);
    });
    CLayout::Show(CreateDefaultShowEffect());
    // The main window: the widget manager neither updates nor draws a disabled main window, so a transition that
    // disabled it would never end, and the window would never be seen.
    if (!GetOwner())
        SetFlags(GetFlags() & ~CBaseWidget::kDisabled);
}

bool CBaseGameWindow::OnHide()
{
    // CloseModal brings up the next queued window, so the loop closes them one by one: one shown
    // and two queued take three passes. Each pass with a queue shortens it, which is why the loop
    // ends even when a window refuses to go.
    while (const WindowPtr modal = GetModalWindow())
    {
        const bool queued = !m_WindowQueue.empty();
        CloseModal();
        // A modal window that refuses to go, with nothing queued behind it, stays.
        if (!queued && GetModalWindow() == modal)
            break;
    }
    static_cast<void>(CLayout::OnHide());
    if (!m_MusicId.empty())
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        if (CBaseGameWindow* owner = FindOwnerWithMusic())
            static_cast<void>(audio->SetPaused(owner->m_MusicHandle, false));
        static_cast<void>(audio->StopSound(m_MusicHandle, 0.0f));
        // Zero takes this window out of FindOwnerWithMusic, so no window above it tries to pause
        // or resume a sound that has been stopped.
        m_MusicHandle = 0;
    }
    RevealOwner();
    return true;
}

void CBaseGameWindow::RevealOwner()
{
    lk::gui::CBaseWindow* owner = GetOwner();
    if (!m_HidesOwner || !owner)
        return;
    // Cleared before the owner is touched, so the call from OnHide does nothing after the one from
    // Close.
    m_HidesOwner = false;
    owner->SetFlags(owner->GetFlags() & ~CBaseWidget::kHidden);
}

int32_t CBaseGameWindow::Close()
{
    if (m_Closed || m_CloseLocked)
        return 0;
    // Done before the closing effect starts, so a full-screen window disappears over its visible
    // owner and not over an empty screen.
    RevealOwner();
    CLayout::Close(CreateDefaultCloseEffect());
    m_Closed = true;
    return 1;
}

GUIEffectPtr CBaseGameWindow::CreateDefaultShowEffect()
{
    GUIEffectPtr effect(new CWindowAppearEffect());
    effect->m_Duration = static_cast<float>(m_FadeIn);
    effect->m_Easing = EaseQuintOut;
    if (m_Fullscreen)
    {
        // A full-screen window appears at its full scale and without shade, since it leaves
        // nothing around it to darken.
        effect->m_ScaleStart = 1.0f;
        effect->m_ShadeEnd = 0.0f;
    }
    return effect;
}

GUIEffectPtr CBaseGameWindow::CreateDefaultCloseEffect()
{
    // Built from the virtual show effect, so a derived window that changes only its show effect
    // closes with the reverse of it. Duration and easing are replaced afterwards, as those of the
    // show effect belong to the fade in.
    GUIEffectPtr effect = CreateDefaultShowEffect();
    effect->m_Duration = static_cast<float>(m_FadeOut);
    effect->Reverse();
    effect->m_Easing = EaseQuintIn;
    return effect;
}

bool CBaseGameWindow::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    const WindowPtr modal = GetModalWindow();
    // The innermost modal window gets the key first. A modal game window answers true to Escape,
    // so one press closes the top window and not the whole stack.
    if (modal && modal->OnKeyDown(key, modifiers, raw, pass))
        return true;
    if (IsDebugOn())
    {
        bool result = false;
        if (OnDeveloperKey(key, result))
            return result;
    }
    if (key == lk::core::kKeyEscape || key == lk::core::kKeyBack)
    {
        // The key is used up even when Close returns 0, so Escape on a locked or closing window
        // does not travel further.
        static_cast<void>(Close());
        return true;
    }
    // The engine's window would hand the key to the modal window a second time; its answer with one is true.
    if (modal)
        return true;
    return CLayout::OnKeyDown(key, modifiers, raw, pass);
}

bool CBaseGameWindow::OnDeveloperKey(int32_t key, bool& result)
{
    IGameApplication* app = GetGameApplicationInterface();
    switch (key)
    {
    case developer_keys::kC:
        // C and X change only the tracked widget and return false, so the key still goes through
        // the rest of OnKeyDown. After C the next Z starts again at the window's first child.
        m_TrackedWidget.reset();
        return false;
    case developer_keys::kX:
        if (m_TrackedWidget && !m_TrackedWidget->GetChildren().empty())
            m_TrackedWidget = m_TrackedWidget->GetChildren().front();
        return false;
    case developer_keys::kZ:
        TrackNext();
        break;
    case developer_keys::kE:
    case developer_keys::kW:
        // E passes true and W false. The reload that follows lets the window's layout take up the
        // new mode.
        if (app)
            static_cast<void>(app->StepDisplayMode(key == developer_keys::kE));
        ReloadOwnTemplate();
        break;
    case developer_keys::kG:
        if (app)
            app->ReloadProperties();
        ReloadOwnTemplate();
        break;
    case developer_keys::kR:
        if (app)
            app->ToggleKeepAspect();
        break;
    default:
        return false;
    }
    result = true;
    return true;
}

void CBaseGameWindow::TrackNext()
{
    if (!m_TrackedWidget)
    {
        if (!GetChildren().empty())
            m_TrackedWidget = GetChildren().front();
        return;
    }
    // A tracked widget that has been taken out of its parent is still held here but has no
    // siblings, so it stays the tracked one.
    const CBaseWidget* parent = m_TrackedWidget->GetParent();
    if (!parent)
        return;
    const std::vector<lk::gui::WidgetPtr>& siblings = parent->GetChildren();
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == m_TrackedWidget)
        {
            // The remainder wraps the last sibling round to the first: of three, index 2 gives 3 %
            // 3 = 0.
            m_TrackedWidget = siblings[(i + 1) % siblings.size()];
            return;
        }
    }
}

void CBaseGameWindow::ReloadOwnTemplate()
{
    // A window made without a template has none to take again: it keeps what it has.
    if (GetId().empty())
        return;
    // Applied over the children of the last application, the template would add its widgets a second time.
    SetFocus(nullptr);
    RemoveAllChildren(false);
    PurgeClosedChildren();
    // The id serves as the template name here. ApplyTemplate also drops the tracked widget, which
    // was one of the removed children or stood below them.
    static_cast<void>(ApplyTemplate(GetId()));
    Center();
}

void CBaseGameWindow::Draw(lk::graphics::CRenderer& renderer)
{
    CLayout::Draw(renderer);
    if (!m_TrackedWidget || GetModalWindow() || !IsDebugOn())
        return;
    const FloatVector at = m_TrackedWidget->GetAbsolutePosition(true);
    const FloatVector origin = GetAbsolutePosition(true);
    const FloatVector size = m_TrackedWidget->GetSize();
    // Drawing is relative to this window, so its own origin is subtracted: a widget at (300, 200)
    // in a window at (100, 50) is outlined at (200, 150). The last two values are a size, while
    // the quad below needs four corners, taken in order around the rectangle.
    const float rect[4] = {at.x - origin.x, at.y - origin.y, size.x, size.y};
    renderer.DrawRectFrame(rect, lk::misc::Color(255, 0, 0, 255));
    const FloatVector quad[4] = {{rect[0], rect[1]},
                                 {rect[0] + size.x, rect[1]},
                                 {rect[0] + size.x, rect[1] + size.y},
                                 {rect[0], rect[1] + size.y}};
    renderer.FillQuad(quad, lk::misc::Color(255, 0, 0, 100));
    if (!m_DebugFontLooked)
    {
        // Set before the lookup, so the font is searched for once even if that finds nothing. The
        // id text first appears on the following draw.
        m_DebugFontLooked = true;
        if (lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance())
            m_DebugFont = fonts->FindFont("font_14");
        return;
    }
    // Widens the id one char at a time without decoding it, which is right for ASCII ids.
    const std::u16string id(m_TrackedWidget->GetId().c_str(),
                            m_TrackedWidget->GetId().c_str() + m_TrackedWidget->GetId().size());
    renderer.DrawStringAt(m_DebugFont, id, rect[0], rect[1], -1, -1, lk::misc::Color(255, 255, 255, 255),
                          lk::misc::Color(0, 0, 0, 0));
}

template <class T>
bool CBaseGameWindow::CButton<T>::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                                   const lk::gui::TemplateLoadContext* context)
{
    const bool ok = T::LoadFromTemplate(node, context);
    m_WindowId = lk::gui::ReadName(node, "window_id");
    // Armed again after T has loaded, so the callback that opens the window is the last one set.
    Arm();
    return ok;
}

template <class T> bool CBaseGameWindow::CButton<T>::OpenWindow()
{
    lk::gui::CBaseWindow* owner = FindParentWindow(this);
    if (!owner)
        return false;
    // Held by a counted pointer before the template is applied, so a failed template deletes the
    // window on return.
    boost::intrusive_ptr<CBaseGameWindow> window(new CBaseGameWindow());
    // The template names no window: logged by the window, nothing opens.
    if (!window->ApplyTemplate(m_WindowId))
        return false;
    // In a game window that already shows a modal one, the new window may only be queued here; the
    // result is true all the same.
    owner->ShowModal(window);
    return true;
}

// The member templates are defined in this source file, so a button over another class needs its
// own line here or its LoadFromTemplate and OpenWindow will not link.
template class CBaseGameWindow::CButton<lk::gui::CButtonWidget>;
template class CBaseGameWindow::CButton<lk::gui::CClipButtonWidget>;
template class CBaseGameWindow::CButton<CUniversalButtonWidget>;

void RegisterGameWindowTypes()
{
    // Has to run before a template using one of these type names is loaded. Assigning through the
    // index replaces a creator already registered under the name.
    lk::gui::WidgetCreators& creators = lk::gui::GetWidgetCreators();
    creators["open_window_button"] = [] {
        return lk::gui::WidgetPtr(new CBaseGameWindow::CButton<lk::gui::CButtonWidget>(lk::graphics::CImage(), nullptr,
                                                                                       lk::String<char, 88>(), 0, 0u));
    };
    creators["open_window_clip_button"] = [] {
        return lk::gui::WidgetPtr(new CBaseGameWindow::CButton<lk::gui::CClipButtonWidget>());
    };
    creators["open_window_universal_button"] = [] {
        return lk::gui::WidgetPtr(new CBaseGameWindow::CButton<CUniversalButtonWidget>());
    };
}
} // namespace game
