/*
 * Shows one main scene with a stack of miniscenes over it, and feeds the level behind them with
 * input and script events. OpenScene hands a miniscene to the miniscene widget; other scenes go
 * through a fade-out, the switch and a fade-in, with scene events sent along the way. Pointer
 * input is converted to the coordinates of the scene on top, tested by that scene's script, and
 * then becomes a click, a pan or a zoom. Events of widgets, slides and items, and changes of the
 * profile, are posted to the level's scripts. The child widgets are looked up in LoadFromTemplate,
 * so until then their pointers are null and the methods have to cope with that.
 */
#include "game/scene/quest_view.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "core/diag/log.h"
#include "core/misc/float_to_int.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "game/base/signal_hub.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/hog.h"
#include "game/scene/hog_active_object_widget.h"
#include "game/scene/hog_widget.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/scene_events.h"
#include "game/widgets/easing.h"
#include "game/widgets/effect_presets.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/widget_events.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
using lk::misc::FloatVector;
using lk::misc::IntVector;
using Text = lk::String<char, 88>;

// The view whose miniscene effects are registered.
CQuestView*& EffectOwner()
{
    static CQuestView* owner = nullptr;
    return owner;
}

// Views stand here in order of construction, since the constructor appends and the destructor
// erases. The last entry is therefore the newest view left, the one the destructor hands the
// minigame hooks to.
std::vector<CQuestView*>& LiveViews()
{
    static std::vector<CQuestView*> views;
    return views;
}

FloatVector ToFloat(IntVector point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// Pan and scale must both be at rest. MoveViewTo uses this to notice a glide that did not start,
// OnUpdate to notice one that has ended.
bool IsCameraIdle(const lk::misc::CViewController& camera)
{
    return camera.m_Pan.IsIdle() && camera.m_Scale.IsIdle();
}
} // namespace

CQuestView::CQuestView() : CLayoutWidget(Text(), 0, 0u)
{
    // The free mode: the only one in which the camera pans, zooms and glides.
    m_MainView.GetCamera().m_ScaleType = lk::misc::CViewController::SCALE_USER;
    LiveViews().push_back(this);
    // The newest view takes over as provider. The destructor withdraws only if it still holds that
    // place, so an older view going away does not unseat a newer one.
    SceneViewProxy::GetInstance().SetProvider(this);
    HookMinigames();
}

// The null test matters because a view without a level also returns null from GetLevel and would
// otherwise match. COpenSceneCommand::CheckShown compares the result with its stored view before
// it uses that view.
CQuestView* CQuestView::FindByLevel(const qe::CLevel* level)
{
    for (CQuestView* view : LiveViews())
    {
        if (level != nullptr && view->GetLevel() == level)
            return view;
    }
    return nullptr;
}

// Whatever can call back into the view or point into the level goes before the level does:
// connections, fades, hooks and children first, then the scenes being shown, and m_Level last.
CQuestView::~CQuestView()
{
    CSignalHub::GetInstance().DisconnectAll(this);
    StopFades();
    std::erase(LiveViews(), this);
    // This view has just left the list, so back() is another live view, or the list is empty and
    // null is passed.
    UnhookMinigames(LiveViews().empty() ? nullptr : LiveViews().back());
    ClearMinigames(nullptr, false);
    if (SceneViewProxy::GetInstance().GetProvider() == this)
        SceneViewProxy::GetInstance().SetProvider(nullptr);
    RemoveAllChildren(false);
    // The miniscene effects hold the view that registered them last.
    if (EffectOwner() == this)
    {
        // Both registered functions capture this view, so they must not outlive it. If another
        // view has registered since, the two names belong to that view and stay.
        GetNamedEffects().erase("miniscene_open");
        GetNamedEffects().erase("miniscene_close");
        EffectOwner() = nullptr;
    }
    // The views close their scenes before the level that owns them goes.
    if (m_Miniscenes)
    {
        // FinishClosing takes a scene off the stack without an effect, so the count falls with
        // each pass and no animation is left waiting on a dying view.
        while (m_Miniscenes->GetSceneCount() > 0)
            m_Miniscenes->FinishClosing(m_Miniscenes->GetTopScene());
        m_Miniscenes.reset();
    }
    m_MainView.SetScene(nullptr);
    m_Level.reset();
}

lk::gui::WidgetPtr CQuestView::Clone() const
{
    // A level belongs to one view: a copy starts empty.
    auto* copy = new CQuestView();
    // Only the size and the base scale are carried over. The copy has not run LoadFromTemplate, so
    // it has neither the child pointers nor the listeners that are set up there.
    copy->SetSize(GetSize().x, GetSize().y);
    copy->m_BaseScale = m_BaseScale;
    return copy;
}

// The result covers the base class's load and the reading of "base_scale". A missing child does
// not make it false: its pointer stays null and the feature behind it is skipped.
bool CQuestView::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // Present and empty is 0; a value that is no number is logged and 1.0 stays.
    if (node.HasValue(lk::core::SettingsName("base_scale")))
        ok = lk::gui::ReadNumberKey(node, "base_scale", m_BaseScale, GetId().c_str()) && ok;

    // The frozen state lasts from the HOG reward or the in-game menu starting to show until the reward is hidden or
    // the menu closed.
    const auto freeze = [this](const WidgetRef&) { SetFrozen(true); };
    const auto thaw = [this](const WidgetRef&) { SetFrozen(false); };
    On(WidgetEvents::Showing().Get(Text("hog_reward")), freeze);
    On(WidgetEvents::Showing().Get(Text("ingame_menu")), freeze);
    On(WidgetEvents::Hidden().Get(Text("hog_reward")), thaw);
    On(WidgetEvents::Closed().Get(Text("ingame_menu")), thaw);
    On(WidgetEvents::Shown().Get(Text("cutscene_window")), [this](const WidgetRef&) {
        if (m_MainView.GetScene())
            m_MainView.GetCamera().ApplyScaleType(true);
    });

    // Hidden and cleared by any drop from the cursor and by every scene opening.
    const auto clearHighlight = [this] {
        // The pointer is read when the event arrives, not when the listener is connected; the
        // child itself is looked up only further down in this function.
        if (!m_ActiveObject)
            return;
        m_ActiveObject->AddFlags(kHidden);
        m_ActiveObject->SetObject(nullptr);
    };
    CSignalHub& hub = CSignalHub::GetInstance();
    hub.m_ItemTakenToCursor.Connect(this, [this](qe::CSceneObject& object) { ShowActiveObject(&object); });
    hub.GetSceneScrolledSignal().Connect(this, [this](qe::CSceneView& view) { RepositionActiveObject(view); });
    On(SceneOpeningEvent(), [clearHighlight](const qe::CSceneView&) { clearHighlight(); });
    On(kSceneObjectDeselectedPath.Get(), [clearHighlight](qe::CSceneObject*) { clearHighlight(); });

    On(WidgetEvents::Shown(), [this](WidgetRef widget) { PostWidgetShown(std::move(widget)); });
    On(WidgetEvents::Hidden(), [this](WidgetRef widget) { PostWidgetHidden(std::move(widget)); });
    On(WidgetEvents::Closed(), [this](WidgetRef widget) { PostWidgetClosed(std::move(widget)); });
    On(WidgetEvents::Pressed(), [this](WidgetRef widget) { PostWidgetPressed(std::move(widget)); });
    On(kProfileModifiedPath.Get(), [this](CProfile*) { PostStepsSkipped(); });
    On(kSceneObjectSelectedPath.Get(), [this](qe::CSceneObject* object) { PostItemSelected(object); });
    On(kSceneObjectDeselectedPath.Get(), [this](qe::CSceneObject* object) { PostItemDeselected(object); });
    On(SlideShownEvent(), [this](CSlideWidget* slide) { PostSlideShown(slide); });
    On(SlideHiddenEvent(), [this](CSlideWidget* slide) { PostSlideHidden(slide); });
    On(SceneObjectTakenEvent(), [this](qe::CSceneObject* object) { PostHogItemTaken(object); });

    m_Miniscenes = FindChildAs<CMinisceneWidget>(Text("miniscenes"), true);
    // This is a plain pointer taken out of a counted one, so it holds the widget only as long as
    // something else, such as the tree, keeps it alive.
    m_HogWidget = FindChildAs<CHogWidget>(Text("hog"), true).get();
    if (m_HogWidget)
    {
        const FloatVector size = GetSize();
        m_HogWidget->SetSize(size.x, size.y);
    }
    m_ActiveObject = FindChildAs<CHogActiveObjectWidget>(Text("active_object"), true);
    RegisterMinisceneEffects();
    if (m_ActiveObject)
        m_ActiveObject->AddFlags(kHidden);

    lk::misc::CViewController& camera = m_MainView.GetCamera();
    // These limits apply until a scene is shown, when FitMainCamera replaces them. With a base
    // scale of 1.0 and an extra zoom of 0.5, the camera could go from 1.0 to 1.5.
    camera.m_MinScaleX = camera.m_MinScaleY = m_BaseScale;
    camera.m_MaxScaleX = camera.m_MaxScaleY = m_BaseScale + m_ExtraZoom;
    return ok;
}

// Builds the effect that grows the miniscene out of the spot it was entered through. The geometry
// is taken at the moment of the call, so the miniscene must already be on the stack, or still be
// on it when closing.
GUIEffectPtr CQuestView::CreateMinisceneOpenEffect()
{
    // Without the "Actions" preset there is no effect: the miniscene opens and closes at once.
    const lk::core::CSettingsGroup* presets =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("Actions"));
    if (!presets || !presets->FindGroup(lk::core::SettingsName("miniscene_open")))
        return nullptr;
    GUIEffectPtr effect = CreateActionEffectPreset(Text("miniscene_open"));
    if (!effect)
        return nullptr;
    FloatVector entry{0.0f, 0.0f};
    // The main view's camera does the conversion, not the current view's, because the exit that
    // OpenScene passes on is an object of the main scene. With an empty stack the entry stays at
    // the view's origin.
    if (HasOpenMiniscene())
        entry = m_MainView.SceneToScreenF(m_Miniscenes->GetSceneWidgets().back()->m_EntryPoint);
    const FloatVector at = m_Miniscenes ? m_Miniscenes->GetBasePosition() : FloatVector{0.0f, 0.0f};
    const FloatVector size = m_Miniscenes ? m_Miniscenes->GetSize() : FloatVector{0.0f, 0.0f};
    const FloatVector own = GetSize();
    // The offset runs from the middle of the miniscene widget to the entry point. For a widget at
    // (112, 84) of size 800 x 600 the middle is (512, 384), so an entry at (200, 300) gives (-312,
    // -84).
    effect->m_OffsetStart = {entry.x - (at.x + size.x / 2.0f), entry.y - (at.y + size.y / 2.0f)};
    // The pivot is the entry as a fraction of the view: (200, 300) in a view of 1024 x 768 gives
    // about (0.20, 0.39). A view without a size keeps the effect's own pivot, which avoids a
    // division by zero.
    if (own.x > 0.0f && own.y > 0.0f)
        effect->m_PivotEnd = {entry.x / own.x, entry.y / own.y};
    effect->m_Easing = EaseQuadOut;
    return effect;
}

// The names are shared by all views, so the view that loaded its template last provides the
// effects. Functions are registered rather than finished effects, so each opening or closing gets
// a new one built from the current positions.
void CQuestView::RegisterMinisceneEffects()
{
    EffectOwner() = this;
    RegisterNamedEffect(Text("miniscene_open"), [this] { return lk::gui::EffectPtr(CreateMinisceneOpenEffect()); });
    RegisterNamedEffect(Text("miniscene_close"), [this]() -> lk::gui::EffectPtr {
        GUIEffectPtr effect = CreateMinisceneOpenEffect();
        if (!effect)
            return nullptr;
        // Closing is the opening effect run backwards, so the miniscene shrinks to the point it
        // grew from. It gets an easing of its own in place of the opening one.
        effect->m_Easing = EaseQuadIn;
        effect->Reverse();
        return effect;
    });
}

// The flags are set or masked out on top of the widget's other flags, which stay as they are. The
// fade widget is looked up from the main window, so it is treated separately from this view.
void CQuestView::SetFrozen(bool frozen)
{
    const auto apply = [frozen](lk::gui::CBaseWidget& widget) {
        widget.SetFlags(frozen ? widget.GetFlags() | kFrozenFlags : widget.GetFlags() & ~kFrozenFlags);
    };
    if (lk::gui::CBaseWidget* fade = GetSceneFadeWidget())
        apply(*fade);
    apply(*this);
}

// Takes ownership of the level, null meaning none. The assignment to m_Level destroys the old
// level, so the miniscenes and the main view have to drop its scenes before that. Passing the
// level already held changes nothing.
void CQuestView::SetLevel(std::unique_ptr<qe::CLevel> level)
{
    if (level.get() == m_Level.get())
        return;
    // Views still showing scenes of the old level let them go first.
    const auto ofOld = [this](const qe::CScene* scene) { return scene && scene->GetLevel() == m_Level.get(); };
    while (m_Miniscenes && m_Miniscenes->GetSceneCount() > 0 && ofOld(m_Miniscenes->GetTopScene()))
        m_Miniscenes->FinishClosing(m_Miniscenes->GetTopScene());
    if (m_Level && ofOld(m_MainView.GetScene()))
        m_MainView.SetScene(nullptr);
    ClearMinigames(level.get(), true);
    m_Level = std::move(level);
    // This must follow the assignment, because events are posted to whatever level m_Level holds
    // at that moment.
    PostStepsSkipped();
    // The new level's scripts learn at once whether the inventory panel is out.
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app ? app->GetMainWindow() : nullptr;
    const lk::gui::WidgetPtr inventory = main ? main->FindChild(Text("inventory"), true) : nullptr;
    if (const auto* slide = dynamic_cast<const CSlideWidget*>(inventory.get()))
    {
        // A panel in some other state, for instance on its way in or out, posts nothing here. The
        // slide listeners connected in LoadFromTemplate report its later changes.
        if (slide->GetState() == CSlideWidget::kShown)
            PostSlideEvent("shown", "inventory");
        else if (slide->GetState() == CSlideWidget::kHidden)
            PostSlideEvent("hidden", "inventory");
    }
}

// False means only that the opening was refused for nesting too deep. A null scene, or a miniscene
// in a view without a miniscene widget, gives true although nothing opens.
bool CQuestView::OpenScene(qe::CScene* scene, bool atOnce)
{
    if (!scene)
        return true;
    // Scripts whose scene events open each other's scenes would nest without end.
    if (m_OpenDepth >= kMaxOpenDepth)
    {
        LK_LOG("game", 1,
               "open scene '%s': openings nest %d deep, the scene events' scripts open scenes in a ring; this one "
               "is refused",
               scene->GetId().c_str(), m_OpenDepth);
        return false;
    }
    ++m_OpenDepth;
    // Counted before any scene event goes out, so an opening nested inside this one raises the
    // count again. If COpenSceneCommand read 7 beforehand, 8 is its own opening and 9 means that a
    // script has opened another scene meanwhile.
    ++m_Openings;
    // The destructor lowers the depth on whichever path the function returns. A missed decrement
    // would add up until OpenScene refused everything.
    struct DepthGuard
    {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_OpenDepth};
    if (scene->HasFlag(qe::kSceneMiniscene))
    {
        if (!m_Miniscenes)
        {
            LK_LOG("game", 2, "open scene '%s': the view has no \"miniscenes\" to open the miniscene in",
                   scene->GetId().c_str());
            return true;
        }
        // The exit the player clicked in the main scene, when the hit analysis names one.
        qe::CSceneObject* exit = nullptr;
        // This reads the result of the last hit test on the main scene. If that recorded no
        // object, exit stays null and the miniscene opens without an entry object.
        if (qe::CScene* main = m_MainView.GetScene())
            main->GetHitResult(exit);
        m_Miniscenes->OpenMiniscene(scene, atOnce, exit);
        return true;
    }
    // The miniscenes lay over the main scene that is left.
    CloseAllMiniscenes(atOnce, false);
    ChangeMainScene(scene, atOnce);
    return true;
}

// Unlike OpenScene with a null scene, an unknown id or a view without a level gives false here.
bool CQuestView::OpenSceneByName(const qe::LevelText& id, bool atOnce)
{
    qe::CScene* scene = m_Level ? m_Level->FindScene(id) : nullptr;
    return scene != nullptr && OpenScene(scene, atOnce);
}

void CQuestView::CloseMinisceneByName(const qe::LevelText& id, bool atOnce)
{
    if (m_Level)
        CloseScene(m_Level->FindScene(id), atOnce);
}

// The miniscene flag decides the route. For a scene without it the main view is emptied, whichever
// scene it is showing at the time.
void CQuestView::CloseScene(qe::CScene* scene, bool atOnce)
{
    if (!scene)
        return;
    if (scene->HasFlag(qe::kSceneMiniscene))
    {
        if (m_Miniscenes)
            m_Miniscenes->CloseMiniscene(scene, atOnce);
        return;
    }
    ChangeMainScene(nullptr, atOnce);
}

// Closes one layer only: the top miniscene if there is one, otherwise the main scene.
void CQuestView::CloseCurrentScene(bool atOnce)
{
    if (HasOpenMiniscene())
        CloseScene(m_Miniscenes->GetTopScene(), atOnce);
    else if (m_MainView.GetScene())
        ChangeMainScene(nullptr, atOnce);
}

bool CQuestView::HasOpenMiniscene() const
{
    return m_Miniscenes && m_Miniscenes->GetSceneCount() > 0;
}

bool CQuestView::IsMinisceneAnimating() const
{
    return m_Miniscenes && !m_Miniscenes->GetEffects().empty();
}

void CQuestView::CloseAllMiniscenes(bool atOnce, bool withSound)
{
    // The number of passes is fixed beforehand, because a scene closing with an effect stays on
    // the stack until the effect ends. With two open, the first pass removes the top one and the
    // second may only start the last one's effect; waiting for an empty stack would loop forever.
    for (size_t n = m_Miniscenes ? m_Miniscenes->GetSceneCount() : 0; n > 0; --n)
    {
        if (qe::CScene* top = m_Miniscenes->GetTopScene())
            CloseScene(top, atOnce);
    }
    if (withSound)
        lk::sound::GetAudioManager()->PlaySound(lk::String<char, 88>("gui_window_open_close"), -2.0f, -2.0f, -2, -2, 0);
}

qe::CScene* CQuestView::GetCurrentScene() const
{
    return HasOpenMiniscene() ? m_Miniscenes->GetTopScene() : m_MainView.GetScene();
}

void CQuestView::StopFades()
{
    if (!m_FadeOut && !m_FadeIn)
        return;
    if (m_FadeOut)
        m_FadeOut->Stop();
    if (m_FadeIn)
        m_FadeIn->Stop();
    m_FadeOut.reset();
    m_FadeIn.reset();
    // A fade cut short must not leave its dark screen behind, whatever comes next.
    if (lk::gui::CBaseWidget* fade = GetSceneFadeWidget())
        fade->ClearEffects();
}

// Starts the change from the current main scene to another, or to none when scene is null. With no
// current scene there is nothing to fade out, so the closing and closed events are skipped too.
void CQuestView::ChangeMainScene(qe::CScene* scene, bool immediate)
{
    // A change requested during a fade replaces the one under way. Without this the older action
    // could still finish and switch to its own scene.
    StopFades();
    const SceneChange change{scene, immediate};
    qe::CScene* old = m_MainView.GetScene();
    if (!old)
    {
        SwitchMainScene(change);
        return;
    }
    FireSceneEvent(SceneClosingEvent(), m_MainView);
    qe::CSceneObject* exit = nullptr;
    const int32_t kind = old->GetHitResult(exit);
    // The pair (-1, -1) means that no exit was clicked. Draw tests for x >= 0 and then leaves out
    // the zoom toward the exit.
    m_EntryPoint = kind == qe::CScene::kHitExit && exit ? exit->GetPosition() : FloatVector{-1.0f, -1.0f};
    if (immediate)
    {
        OnFadeOutFinished(change);
        return;
    }
    // The change is captured by value, since the action ends long after this function has
    // returned. m_FadeOut stays set in the meantime, which is how Draw and GetFadeProgress know
    // that the scene is fading out.
    m_FadeOut = new FadeAction(500u, nullptr, [this, change](FadeAction&) { OnFadeOutFinished(change); });
    GetActions().Add(m_FadeOut.get(), nullptr, nullptr, true);
    if (lk::gui::CBaseWidget* fade = GetSceneFadeWidget())
    {
        GUIEffectPtr effect(new CWindowFadeEffect());
        effect->m_Duration = 500.0f;
        // Keeps the screen dark once the effect has run its length, until OnFadeOutFinished clears
        // it. Otherwise the old scene could flash up if the effect ended before the action did.
        effect->m_Persistent = true;
        fade->AddEffect(effect);
    }
}

void CQuestView::OnFadeOutFinished(const SceneChange& change)
{
    m_FadeOut.reset();
    // Immediate too: an earlier fade's dark screen goes with every end of a fade-out.
    if (lk::gui::CBaseWidget* fade = GetSceneFadeWidget())
        fade->ClearEffects();
    // Sent while the main view still holds the old scene, so listeners can ask the view which
    // scene has closed. The switch has to come afterwards.
    FireSceneEvent(SceneClosedEvent(), m_MainView);
    SwitchMainScene(change);
}

// Puts the new scene into the main view and starts the fade-in. A null scene just empties the
// view, with no opening or opened event.
void CQuestView::SwitchMainScene(const SceneChange& change)
{
    qe::CScene* scene = change.scene;
    if (!scene)
    {
        m_MainView.SetScene(nullptr);
        ClearMinigames(nullptr, false);
        return;
    }
    // Neither actions nor sounds run on while the scene loads, so nothing jumps by the load time.
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    // Each pause is paired with a resume right after SetScene, before the early return below. A
    // return placed between them would leave time and sound standing still.
    if (audio)
        audio->SetAllPaused(true);
    if (time)
        time->PauseAll(true);
    m_MainView.SetScene(scene);
    if (time)
        time->PauseAll(false);
    if (audio)
        audio->SetAllPaused(false);
    // Loading it ran its scene events, whose scripts may have opened another scene since: that one is announced.
    if (m_MainView.GetScene() != scene)
        return;
    // The camera is fitted and the view updated before the opening event goes out, so its
    // listeners already find the new scene at its final scale and position.
    FitMainCamera(*scene);
    m_MainView.Update();
    AttachPendingHogs(scene);
    FireSceneEvent(SceneOpeningEvent(), m_MainView);
    if (change.immediate)
    {
        OnFadeInFinished();
        return;
    }
    m_FadeIn = new FadeAction(1000u, nullptr, [this](FadeAction&) { OnFadeInFinished(); });
    GetActions().Add(m_FadeIn.get(), nullptr, nullptr, true);
    if (lk::gui::CBaseWidget* fade = GetSceneFadeWidget())
    {
        GUIEffectPtr effect(new CWindowFadeEffect());
        effect->m_Duration = 1000.0f;
        // The same effect as in the fade-out, played backwards from dark to clear. It is not made
        // persistent, since nothing dark has to remain afterwards.
        effect->Reverse();
        fade->AddEffect(effect);
    }
}

void CQuestView::OnFadeInFinished()
{
    // Cleared before the event is sent, so a listener that asks for the fade progress or opens
    // another scene finds no fade running.
    m_FadeIn.reset();
    FireSceneEvent(SceneOpenedEvent(), m_MainView);
}

// A value of -1 means that no fade is running. During a change the progress is first that of the
// fade-out and then starts over with the fade-in.
float CQuestView::GetFadeProgress() const
{
    if (m_FadeOut)
        return m_FadeOut->GetValue();
    if (m_FadeIn)
        return m_FadeIn->GetValue();
    return -1.0f;
}

// Scales the scene so that it covers the whole view, and restarts the camera from there. Called
// for a new main scene and again when the view's size changes.
void CQuestView::FitMainCamera(qe::CScene& scene)
{
    const auto size = scene.GetSize();
    const FloatVector view = GetSize();
    float fit = m_BaseScale;
    // The largest ratio wins, so no side is left uncovered. A scene of 1024 x 768 in a view of
    // 1366 x 768 gives about 1.33 and 1.0, so with a base scale of 1.0 the fit is 1.33 and the
    // height overlaps. A scene without a size keeps the base scale.
    if (size.x > 0 && size.y > 0)
        fit = std::max({m_BaseScale, view.x / static_cast<float>(size.x), view.y / static_cast<float>(size.y)});
    lk::misc::CViewController& camera = m_MainView.GetCamera();
    camera.m_MinScaleX = camera.m_MinScaleY = fit;
    camera.m_MaxScaleX = camera.m_MaxScaleY = fit + m_ExtraZoom;
    // A scene wider than the screen starts around its work area (a scene without one at its middle); the camera
    // stays free for the player's pans and zooms.
    const int32_t* area = scene.GetWorkArea();
    // ApplyScaleType works by the type set in the camera, so the work-area type is lent to it for
    // this one call. If it were not put back, the camera would lose the free mode that pans and
    // zooms need.
    const int32_t freeType = camera.m_ScaleType;
    if (area[2] > 0 && area[3] > 0)
        camera.m_ScaleType = lk::misc::CViewController::SCALE_WORK_AREA;
    camera.ApplyScaleType(true);
    camera.m_ScaleType = freeType;
    // A glide toward a point of the scene left behind ends with it.
    m_CameraMoving = false;
    m_LastDragPoint = {-1, -1};
}

// The main scene is checked first, so its own view is returned even under an open miniscene. With
// no miniscene open, any scene gets the main view.
qe::CSceneView& CQuestView::GetSceneView(const qe::CScene* scene)
{
    if (scene != m_MainView.GetScene() && HasOpenMiniscene())
        return m_Miniscenes->GetSceneView(scene);
    return m_MainView;
}

qe::CSceneView& CQuestView::GetCurrentView()
{
    if (m_MainView.GetScene() && HasOpenMiniscene())
        return m_Miniscenes->GetSceneView(nullptr);
    return m_MainView;
}

FloatVector CQuestView::GetViewScale()
{
    const lk::misc::CViewController& camera = GetCurrentView().GetCamera();
    return {camera.m_Scale.m_X, camera.m_Scale.m_Y};
}

FloatVector CQuestView::SceneToScreenF(const FloatVector& point)
{
    const FloatVector p = GetCurrentView().SceneToScreenF(point);
    const FloatVector o = TopSceneOffset();
    return {p.x + o.x, p.y + o.y};
}

// The inverse of SceneToScreenF, so the offset comes off before the view converts the point. With
// the top miniscene lying at (100, 50), the point (300, 250) reaches its view as (200, 200).
FloatVector CQuestView::ScreenToSceneF(const FloatVector& point)
{
    const FloatVector o = TopSceneOffset();
    return GetCurrentView().ScreenToSceneF({point.x - o.x, point.y - o.y});
}

IntVector CQuestView::ScreenToScene(IntVector point)
{
    return lk::misc::TruncateToInt(ScreenToSceneF(ToFloat(point)));
}

FloatVector CQuestView::SceneToScreen(IntVector point)
{
    return SceneToScreenF(ToFloat(point));
}

FloatVector CQuestView::TopSceneOffset() const
{
    if (!HasOpenMiniscene())
        return {0.0f, 0.0f};
    // In the view's own coordinates: where the top scene widget lies in the tree, less where the view lies.
    const FloatVector top = m_Miniscenes->GetSceneWidgets().back()->GetAbsolutePosition(false);
    const FloatVector own = GetAbsolutePosition(false);
    return {top.x - own.x, top.y - own.y};
}

void CQuestView::MoveViewTo(const FloatVector& scenePoint)
{
    if (HasOpenMiniscene())
        return;
    lk::misc::CViewController& camera = m_MainView.GetCamera();
    // While this is set, drags and zooms are swallowed and OnUpdate sends the scrolled signal for
    // the overlays. It is cleared by the camera's arrival, by OnUpdate once the camera rests, or
    // by FitMainCamera.
    m_CameraMoving = true;
    camera.CenterOn({scenePoint.x, scenePoint.y}, false);
    camera.m_CallbackOnce = true;
    camera.m_RestCallback = [this] { m_CameraMoving = false; };
    // A camera that does not move (locked, or not free) never arrives: drags must not wait for it.
    if (IsCameraIdle(camera))
    {
        camera.m_RestCallback = nullptr;
        m_CameraMoving = false;
    }
}

int32_t CQuestView::Close()
{
    // Out of a hidden-object scene the way back is its game's previous scene.
    const CHog* hog = m_HogWidget ? m_HogWidget->GetHog() : nullptr;
    // The game's scene must also be the current one. With a miniscene open over it, the else
    // branch closes that miniscene first.
    if (hog && hog->GetScene() && hog->GetScene() == GetCurrentScene())
        OpenScene(hog->GetPrevScene(), false);
    else
        CloseCurrentScene(false);
    return 1;
}

void CQuestView::RefreshHogTaken()
{
    if (CHog* hog = m_HogWidget ? m_HogWidget->GetHog() : nullptr)
        hog->FireTakenForAll();
}

void CQuestView::SetSize(float width, float height)
{
    const FloatVector before = GetSize();
    CLayoutWidget::SetSize(width, height);
    // The size is read back rather than taken from the arguments, so the camera gets the size that
    // is actually in effect.
    const FloatVector size = GetSize();
    lk::misc::CViewController& camera = m_MainView.GetCamera();
    camera.m_ViewportWidth = size.x;
    camera.m_ViewportHeight = size.y;
    camera.m_Changed = true;
    // Another display mode: the scene is fitted to the new shape.
    if (before.x != size.x || before.y != size.y)
    {
        if (qe::CScene* scene = m_MainView.GetScene())
        {
            FitMainCamera(*scene);
            m_MainView.Update();
        }
    }
}

CActiveObject* CQuestView::GetActiveObject() const
{
    return m_GameWindow ? m_GameWindow->GetActiveObject() : nullptr;
}

Text CQuestView::GetHeldName() const
{
    const CActiveObject* held = GetActiveObject();
    return held ? held->GetSelectedName() : Text();
}

void CQuestView::ShowActiveObject(qe::CSceneObject* object)
{
    if (!m_ActiveObject)
        return;
    m_ActiveObject->SetObject(object);
    const qe::CScene* scene = object ? object->GetScene() : nullptr;
    // The highlight is placed before its hidden flag is removed, so it does not appear for a
    // moment at its previous position.
    RepositionActiveObject(GetSceneView(scene));
    m_ActiveObject->SetFlags(m_ActiveObject->GetFlags() & ~kHidden);
}

void CQuestView::RepositionActiveObject(qe::CSceneView& view)
{
    if (!m_ActiveObject || !m_ActiveObject->GetObject())
        return;
    m_ActiveObject->Reposition(view);
    if (!HasOpenMiniscene())
        return;
    // Reposition works in the coordinates of the scene view, while the highlight lies in this
    // view, so the place of the miniscene has to be added. Reposition must come first each time,
    // or the offset would add up from call to call.
    const FloatVector at = m_ActiveObject->GetBasePosition();
    const FloatVector offset = TopSceneOffset();
    m_ActiveObject->SetBasePosition({at.x + offset.x, at.y + offset.y});
}

void CQuestView::FireSceneScrolled(qe::CSceneView& view)
{
    CSignalHub& hub = CSignalHub::GetInstance();
    CSignalHub::FireSignal<qe::CSceneView&>(hub.GetSceneScrolledSignal(), view);
}

bool CQuestView::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    if (IsInputGuarded())
        return true;
    // Kept for AnalysePointer, which repeats the hit test at this point without a new mouse move.
    m_Pointer = point;
    bool reacts = false;
    if (qe::CScene* scene = GetCurrentScene())
    {
        // The script answers for its cheat overlay; what it reacts to is the kind its analysis recorded.
        qe::CSceneObject* hit = nullptr;
        // The order is essential: HitTestScript records the hit that GetHitResult then reads.
        // Swapped, the answer would belong to the previous pointer position.
        reacts = scene->HitTestScript(ScreenToScene(point), qe::LevelText(GetHeldName().c_str())) ||
                 scene->GetHitResult(hit) != qe::CScene::kHitNothing;
    }
    // The cursor follows what the analysis found, also when the move goes no further.
    if (m_GameWindow && pass == kHitTestPass)
        m_GameWindow->UpdateCursor();
    if (reacts)
        return true;
    return CLayoutWidget::OnMouseMove(point, modifiers, pass);
}

bool CQuestView::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (IsInputGuarded())
        return true;
    if (IsGameBusy())
        return false;
    // Records the hit kind that the release reads.
    if (qe::CScene* scene = GetCurrentScene())
        static_cast<void>(scene->HitTestScript(ScreenToScene(point), qe::LevelText(GetHeldName().c_str())));
    // The children see the press, but their answer does not matter: the view claims it either way.
    static_cast<void>(CLayoutWidget::OnMouseDown(point, button, modifiers, pass));
    return true;
}

bool CQuestView::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (IsInputGuarded())
        return true;
    // The release that ends a drag or a zoom gesture is no click.
    if (m_DragConsumedClick)
    {
        // Each flag swallows exactly one release and is cleared by it, so the next real click gets
        // through.
        m_DragConsumedClick = false;
        return true;
    }
    if (m_GestureConsumedClick)
    {
        m_GestureConsumedClick = false;
        return true;
    }
    if (IsGameBusy() || pass != kHitTestPass)
        return false;
    const Text held = GetHeldName();
    const qe::LevelText heldItem(held.c_str());
    qe::CScene* scene = GetCurrentScene();
    // The scene has the first say, with the held item's name or an empty text. Only a click it
    // does not use goes on to the base class or to the handling of the held item.
    if (scene && scene->OnClick(ScreenToScene(point), heldItem))
        return true;
    if (held.empty())
        return CLayoutWidget::OnMouseUp(point, button, modifiers, kHitTestPass);
    CActiveObject* active = GetActiveObject();
    qe::CSceneObject* hit = nullptr;
    const int32_t kind = scene ? scene->GetHitResult(hit) : qe::CScene::kHitNothing;
    // The item was tried on something that takes an item, whether the right one or another, and
    // this is announced. Elsewhere the click just puts the item down, which the code below does in
    // both cases.
    if (kind == qe::CScene::kHitNeedsOtherItem || kind == qe::CScene::kHitMatchesItem)
    {
        if (qe::CSceneObject* object = active ? active->GetSelected() : nullptr)
            CSignalHub::FireSignal<qe::CSceneObject&>(CSignalHub::GetInstance().m_HeldItemUsed, *object);
    }
    if (active)
        active->Deselect();
    return true;
}

bool CQuestView::OnDoubleClick(IntVector point, uint32_t modifiers, int pass)
{
    if (IsInputGuarded())
        return true;
    if (IsGameBusy())
        return false;
    return lk::gui::CWidget::OnDoubleClick(point, modifiers, pass);
}

bool CQuestView::OnGestureBit400(IntVector point, int pass)
{
    if (IsInputGuarded())
        return true;
    if (IsGameBusy())
        return false;
    if (lk::gui::CWidget::OnGestureBit400(point, pass))
        return true;
    return pass == kHitTestPass && IsClickable();
}

bool CQuestView::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    if (IsInputGuarded() || m_CameraMoving)
        return true;
    if (lk::gui::CWidget::OnDragGesture(point, speed, phase, pass))
        return true;
    // Only the main scene can be panned, so with a miniscene open the gesture is claimed without
    // moving anything.
    if ((pass == kHitTestPass && IsClickable()) || HasOpenMiniscene())
        return true;
    switch (phase)
    {
    case 1:
        m_LastDragPoint = point;
        return true;
    case 2: {
        // A move without a recorded start, for example after FitMainCamera reset the point in the
        // middle of a drag, only sets a new start. Panning from (-1, -1) would make the scene
        // jump.
        if (m_LastDragPoint.x < 0 || m_LastDragPoint.y < 0)
        {
            m_LastDragPoint = point;
            return false;
        }
        lk::misc::CViewController& camera = m_MainView.GetCamera();
        const FloatVector before{camera.m_Pan.m_X, camera.m_Pan.m_Y};
        // The scene follows the pointer.
        camera.PanBy({static_cast<float>(m_LastDragPoint.x - point.x), static_cast<float>(m_LastDragPoint.y - point.y)},
                     true);
        // A camera held at its limit does not move, and then no scrolled signal is sent. The drag
        // still swallows the release that ends it.
        if (camera.m_Pan.m_X != before.x || camera.m_Pan.m_Y != before.y)
            FireSceneScrolled(m_MainView);
        m_LastDragPoint = point;
        m_DragConsumedClick = true;
        return true;
    }
    case 3:
    case 0:
        m_LastDragPoint = {-1, -1};
        return true;
    default:
        return true;
    }
}

bool CQuestView::OnGestureBit2000(IntVector point, float factor, int32_t phase, int32_t count, int pass)
{
    if (IsInputGuarded() || m_CameraMoving || HasOpenMiniscene())
        return true;
    if (lk::gui::CWidget::OnGestureBit2000(point, factor, phase, count, pass))
        return true;
    if (pass == kHitTestPass && IsClickable())
        return true;
    m_MainView.GetCamera().ZoomAt({static_cast<float>(point.x), static_cast<float>(point.y)}, factor, true);
    FireSceneScrolled(m_MainView);
    // One release per finger follows.
    if (phase == 2)
    {
        // Two flags for two fingers: the first release clears the drag flag and the second the
        // gesture flag in OnMouseUp, so neither counts as a click.
        m_DragConsumedClick = true;
        m_GestureConsumedClick = true;
    }
    return true;
}

// Repeats the hit test at the last known pointer position, for when the scene or the held item
// changed under a resting mouse. The caller can then read the result from the returned scene,
// which is null when none is open.
qe::CScene* CQuestView::AnalysePointer()
{
    qe::CScene* scene = GetCurrentScene();
    if (!scene)
        return nullptr;
    static_cast<void>(scene->HitTestScript(ScreenToScene(m_Pointer), qe::LevelText(GetHeldName().c_str())));
    return scene;
}

void CQuestView::OnUpdate()
{
    if (m_Level)
        m_Level->Update();
    m_MainView.Update();
    if (m_CameraMoving)
    {
        // Overlays follow the camera; a glide cut short (the scene changed under it) never tells its arrival.
        if (IsCameraIdle(m_MainView.GetCamera()))
            m_CameraMoving = false;
        else
            FireSceneScrolled(GetCurrentView());
    }
    CLayoutWidget::OnUpdate();
}

void CQuestView::Draw(lk::graphics::CRenderer& renderer)
{
    if (!m_GameWindow)
        return;
    // The scene grows toward the exit clicked while it fades out.
    const bool zoom = m_FadeOut && m_EntryPoint.x >= 0.0f;
    // The zoom moves with the fade's progress and needs a recorded exit. With a fade zoom of 0.5
    // and a progress of 0.4, the scale is 1.2.
    if (zoom)
    {
        const FloatVector p = SceneToScreenF(m_EntryPoint);
        const float s = 1.0f + m_FadeZoom * m_FadeOut->GetValue();
        renderer.PushTransform();
        // Moving the exit to the origin, scaling and moving it back leaves the exit in place. With
        // the exit at (200, 100) and a scale of 1.5, the point (300, 100) lands at (350, 100).
        renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeTranslation(-p.x, -p.y) *
                                   lk::misc::Matrix3x3::MakeScale(s, s) *
                                   lk::misc::Matrix3x3::MakeTranslation(p.x, p.y));
    }
    // A miniscene of its own screen hides the main scene.
    if (!m_Miniscenes || m_Miniscenes->GetMode() != CMinisceneWidget::kModeNoGui)
        m_MainView.Render(renderer);
    // Undone before the children are drawn, so that miniscenes and other overlays do not grow
    // along with the main scene.
    if (zoom)
        renderer.PopTransform();
    CLayoutWidget::Draw(renderer);
}

// Without a level the event is dropped; it is not kept for a level set later.
void CQuestView::Post(const qe::scripts::ScriptEvent& event)
{
    if (m_Level)
        m_Level->PostScriptEvent(event);
}

void CQuestView::PostObjectEvent(const char* event, qe::CSceneObject* object)
{
    if (!m_Level || !object)
        return;
    Post({{qe::LevelText("event"), qe::LevelText(event)}, {qe::LevelText("item"), object->GetPath()}});
}

void CQuestView::PostItemSelected(qe::CSceneObject* object)
{
    PostObjectEvent("selected", object);
}

void CQuestView::PostItemDeselected(qe::CSceneObject* object)
{
    PostObjectEvent("deselected", object);
}

void CQuestView::PostHogItemTaken(qe::CSceneObject* object)
{
    if (!m_Level || !object)
        return;
    Post({{qe::LevelText("event"), qe::LevelText("taken")},
          {qe::LevelText("type"), qe::LevelText("hog")},
          {qe::LevelText("item"), object->GetPath()}});
}

void CQuestView::PostWidgetEvent(const char* event, const WidgetRef& widget)
{
    if (!m_Level || !widget)
        return;
    Post({{qe::LevelText("event"), qe::LevelText(event)},
          {qe::LevelText("widget"), qe::LevelText(widget->GetId().c_str())}});
}

void CQuestView::PostWidgetShown(WidgetRef widget)
{
    PostWidgetEvent("shown", widget);
}

void CQuestView::PostWidgetHidden(WidgetRef widget)
{
    PostWidgetEvent("hidden", widget);
}

void CQuestView::PostWidgetClosed(WidgetRef widget)
{
    PostWidgetEvent("closed", widget);
}

void CQuestView::PostWidgetPressed(WidgetRef widget)
{
    PostWidgetEvent("pressed", widget);
}

// The "type" entry lets scripts tell these from the "shown" and "hidden" events that
// PostWidgetEvent sends. SetLevel also calls this with a fixed id to report the inventory panel's
// state.
void CQuestView::PostSlideEvent(const char* event, const char* id)
{
    if (!m_Level)
        return;
    Post({{qe::LevelText("event"), qe::LevelText(event)},
          {qe::LevelText("type"), qe::LevelText("slide")},
          {qe::LevelText("widget"), qe::LevelText(id)}});
}

void CQuestView::PostSlideShown(CSlideWidget* slide)
{
    if (slide)
        PostSlideEvent("shown", slide->GetId().c_str());
}

void CQuestView::PostSlideHidden(CSlideWidget* slide)
{
    if (slide)
        PostSlideEvent("hidden", slide->GetId().c_str());
}

// Runs for each newly set level and on each change of a profile. Without a current profile, with
// difficulty 1 or without a level, nothing is posted.
void CQuestView::PostStepsSkipped()
{
    const CProfileManager::ProfilePtr profile = CProfileManager::GetInstance().GetCurrentProfile();
    if (!profile || profile->GetOptions().m_Difficulty == 1 || !m_Level)
        return;
    Post({{qe::LevelText("event"), qe::LevelText("skiped")}, {qe::LevelText("step"), qe::LevelText("all")}});
}

// Looked up anew on each call and null while there is no main window or no such child, so callers
// test the result before using it.
lk::gui::CBaseWidget* GetSceneFadeWidget()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app ? app->GetMainWindow() : nullptr;
    // The tree holds the widget: the pointer stays good while the window lives.
    return main ? main->FindChild(Text("scene_fade"), true).get() : nullptr;
}

lk::gui::WidgetPtr CreateQuestView()
{
    return lk::gui::WidgetPtr(new CQuestView());
}

void RegisterQuestViewWidgetType()
{
    lk::gui::GetWidgetCreators()["quest_view_widget"] = CreateQuestView;
}
} // namespace game
