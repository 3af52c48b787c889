/*
 * Base of the minigames, each of which is at once a block of the scene script, a saved state and a
 * widget. Start reads the block's arguments and hands over to the derived game's Setup; loading,
 * attaching, completing, skipping and detaching are each announced on the minigame's own event and
 * then on the shared one under its id. Completion happens once and also finishes the block. The
 * rest serves derived games: typed arguments, templates with temporary widget types, and tests
 * against an optional working area.
 */
#include "game/scene/minigame.h"

#include <cstdlib>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "qe/actions/basic_actions.h"
#include "qe/area_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

// A subscriber may drop the last other reference: the firing keeps the minigame alive.
void FireNamed(Event<>& member, MinigameEvents& named, CMinigame& minigame)
{
    // The minigame must already be held by someone: with a count of 0, the end of this function
    // would delete it. So this must not be called from a constructor.
    const MinigamePtr self(&minigame);
    member.Fire();
    named.FireWithName(self, minigame.GetId());
}
} // namespace

// The name serves twice, as the id of the saved state under parentState and as the name of the
// widget.
CMinigame::CMinigame(const Name& name, gamestate::ISavable* parentState)
    : CSavableGameState(parentState, gamestate::Id(name.c_str())), CLayoutWidget(name, 0, 0u)
{
    // Stretched, it takes the size of whatever holds it.
    SetStretch(true);
}

CMinigame::~CMinigame()
{
    m_TemporaryWidgetTypes.clear();
}

// A plain minigame without rules of its own. Its state hangs under the game window's minigame
// states, or under nothing when no window runs.
qe::CMinigameBase* CMinigame::CreateEmpty(const qe::LevelText& name)
{
    const Name id(name.c_str());
    return new CMinigame(id, GetMinigameParentState(id));
}

// Of a repeated key the last value counts here, unlike in FindArgument, where the first does.
// Unknown keys are passed over and left to the derived game.
void CMinigame::Start()
{
    qe::CScene* scene = GetScene();
    const uint32_t count = GetArgumentCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const qe::LevelText key = GetArgumentKey(i);
        const qe::LevelText value = GetArgumentValue(i);
        if (key == qe::LevelText("hint_object"))
            m_HintObject = scene != nullptr ? scene->FindObject(value) : nullptr;
        else if (key == qe::LevelText("say_hint"))
            m_SayHintId = ParseInt(value.c_str());
        else if (key == qe::LevelText("name"))
            m_Name = Name(value.c_str());
        else if (key == qe::LevelText("say_string"))
            m_SayStringId = ParseInt(value.c_str());
        else if (key == qe::LevelText("prev_scene"))
            m_PrevScene =
                scene != nullptr && scene->GetLevel() != nullptr ? scene->GetLevel()->FindScene(value) : nullptr;
    }
    // Without a usable "hint_object" the hint falls to the scene's first object; it stays null
    // only when there is no scene or the scene is empty.
    if (m_HintObject == nullptr && scene != nullptr && !scene->GetObjects().empty())
        m_HintObject = scene->GetObjects().front().get();
    m_WorkingArea = nullptr;
    // The pointer is cleared on failure, since the working-area methods read null as "no area" and
    // must not see anything the search may have left in it.
    if (scene != nullptr && !scene->TryFindArea(qe::LevelText("working_area"), m_WorkingArea))
        m_WorkingArea = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        const qe::LevelText key = GetArgumentKey(i);
        if (key == qe::LevelText("music"))
            m_MusicId = Name(GetArgumentValue(i).c_str());
        else if (key == qe::LevelText("music_volume"))
            m_MusicVolume = std::strtof(GetArgumentValue(i).c_str(), nullptr);
    }
    // Last, so that the derived game finds the hint object, the working area and the music already
    // set.
    Setup();
}

qe::CSceneObject* CMinigame::GetHintObject(const qe::LevelText& /*heldItem*/)
{
    return m_HintObject;
}

void CMinigame::Skip()
{
    // A second completion would finish the block again and repeat the sound and the events.
    if (m_Completed)
        return;
    // A skip is also a completion: the block finishes and "completed" is announced before
    // "skiped".
    Complete();
    FireNamed(m_OnSkipped, MinigameSkipedEvent(), *this);
}

bool CMinigame::OnClick(const FloatVector& /*scenePoint*/)
{
    return false;
}

// No scene, or a scene without flag bit 2, passes at any size. With the bit set the size must be
// exactly 1024 by 768; 1024 by 767 fails.
bool CMinigame::IsSceneFitting() const
{
    const qe::CScene* scene = GetScene();
    if (scene == nullptr || (scene->GetFlags() & 2u) == 0)
        return true;
    return scene->GetSize() == IntVector{1024, 768};
}

bool CMinigame::AreBlockConditionsMet() const
{
    return AreConditionsMet();
}

void CMinigame::Complete()
{
    if (m_Completed)
        return;
    // Set before anything is fired, so that a subscriber calling Complete or Skip from within the
    // announcements returns at once.
    m_Completed = true;
    PlayGameSound(Name("minigame_completed"));
    NotifyFinished();
    FireNamed(m_OnCompleted, MinigameCompletedEvent(), *this);
}

void CMinigame::End()
{
    // The saved state is ended first, so that subscribers of "loaded" meet it finished.
    CSavableGameState::End();
    FireNamed(m_OnLoaded, MinigameLoadedEvent(), *this);
}

// Meant for the next ApplyTemplate only, which drops the registered types when it is done; a
// second template needs them registered again.
void CMinigame::RegisterLocalWidgetType(const Name& type, lk::gui::WidgetCreator creator)
{
    m_LocalTypes.Register(type.c_str(), std::move(creator));
    m_TemporaryWidgetTypes.push_back(type);
}

void CMinigame::DropTemporaryWidgetTypes()
{
    m_LocalTypes.Restore();
    m_TemporaryWidgetTypes.clear();
}

// The first match wins. The value is left untouched when the key is absent, so this is the call
// that tells an absent argument from an empty one.
bool CMinigame::FindArgument(const Name& name, qe::LevelText& value) const
{
    const uint32_t count = GetArgumentCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (GetArgumentKey(i) == qe::LevelText(name.c_str()))
        {
            value = GetArgumentValue(i);
            return true;
        }
    }
    return false;
}

CMinigame::Name CMinigame::GetArgument(const Name& name) const
{
    qe::LevelText value;
    return FindArgument(name, value) ? Name(value.c_str()) : Name();
}

int32_t CMinigame::GetArgumentInt(const Name& name) const
{
    return ParseInt(GetArgument(name).c_str());
}

template <> float CMinigame::GetArgument<float>(const Name& name) const
{
    // An absent argument, or one that does not begin with a number, gives 0.
    return std::strtof(GetArgument(name).c_str(), nullptr);
}

namespace
{
// An empty value names nothing: the scene is not asked, so it logs nothing.
template <class T, class Find>
T* FindArgumentObject(const CMinigame& minigame, const CMinigame::Name& name, const Find& find)
{
    // The three lookups below differ only in the find they pass, so the handling of an empty value
    // and of a missing scene is kept here once.
    const CMinigame::Name value = minigame.GetArgument(name);
    qe::CScene* scene = minigame.GetScene();
    return value.empty() || scene == nullptr ? nullptr : find(*scene, qe::LevelText(value.c_str()));
}
} // namespace

template <> qe::CSceneObject* CMinigame::GetArgument<qe::CSceneObject*>(const Name& name) const
{
    return FindArgumentObject<qe::CSceneObject>(
        *this, name, [](qe::CScene& scene, const qe::LevelText& id) { return scene.FindObject(id); });
}

template <> qe::CClipObject* CMinigame::GetArgument<qe::CClipObject*>(const Name& name) const
{
    return FindArgumentObject<qe::CClipObject>(
        *this, name, [](qe::CScene& scene, const qe::LevelText& id) { return scene.FindClip(id); });
}

template <> qe::CImageObject* CMinigame::GetArgument<qe::CImageObject*>(const Name& name) const
{
    return FindArgumentObject<qe::CImageObject>(
        *this, name, [](qe::CScene& scene, const qe::LevelText& id) { return scene.FindImage(id); });
}

bool CMinigame::ApplyTemplate(const Name& templateId)
{
    // Its destructor runs on each way out, an exception included, so the local widget types never
    // outlast the load, even a failed one.
    struct Dropper
    {
        CMinigame& m_Minigame;
        ~Dropper() { m_Minigame.DropTemporaryWidgetTypes(); }
    } dropper{*this};
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    const bool applied = factory != nullptr && factory->LoadWidgetTemplate(templateId, this);
    if (!applied)
        LK_LOG("game", 2, "minigame '%s': there is no template '%s'", GetId().c_str(), templateId.c_str());
    return applied;
}

void CMinigame::SetParent(lk::gui::CBaseWidget* parent)
{
    CLayoutWidget::SetParent(parent);
    // Announced at each attachment, not once in a lifetime: a minigame taken off and put back
    // announces it again. The base class goes first, so subscribers find the widget already in its
    // tree.
    FireNamed(m_OnStarted, MinigameStartedEvent(), *this);
}

void CMinigame::ClearParent()
{
    CLayoutWidget::ClearParent();
    FireNamed(m_OnClosed, MinigameClosedEvent(), *this);
}

void CMinigame::OnUpdate()
{
    CLayoutWidget::OnUpdate();
    // Only frames in which the minigame is updated count, so time spent without updates adds
    // nothing.
    m_PlayTime += lk::core::GetTimeSystem()->m_FrameDelta;
}

// All four corners must hit the area. An object centred at (100, 50) with size 40 by 20 is tested
// at x 80 and 120, y 40 and 60. Without an area nothing is inside, whereas ClampToWorkingArea then
// leaves the object free.
bool CMinigame::IsInWorkingArea(qe::CSceneObject& object) const
{
    if (m_WorkingArea == nullptr)
        return false;
    const FloatVector centre = object.GetPosition();
    const FloatVector half{object.GetSize().x / 2.0f, object.GetSize().y / 2.0f};
    const float left = centre.x - half.x, right = centre.x + half.x;
    const float top = centre.y - half.y, bottom = centre.y + half.y;
    for (const FloatVector corner :
         {FloatVector{left, top}, FloatVector{left, bottom}, FloatVector{right, top}, FloatVector{right, bottom}})
    {
        // The cast cuts off the fraction, so 80.7 is tested as 80.
        if (!m_WorkingArea->HitTest(IntVector{static_cast<int32_t>(corner.x), static_cast<int32_t>(corner.y)}))
            return false;
    }
    return true;
}

bool CMinigame::IsPointInWorkingArea(const IntVector& scenePoint) const
{
    return m_WorkingArea != nullptr && m_WorkingArea->HitTest(scenePoint);
}

// Works on the area's centre and size as a rectangle, not on its hit test.
void CMinigame::ClampToWorkingArea(qe::CSceneObject& object) const
{
    if (m_WorkingArea == nullptr)
        return;
    const FloatVector areaCentre = m_WorkingArea->GetPosition();
    const FloatVector areaSize = m_WorkingArea->GetSize();
    const FloatVector size = object.GetSize();
    FloatVector position = object.GetPosition();
    // With an area from 100 to 500 and a half size of 20, 490 becomes 480 and 110 becomes 120. The
    // far edge is tested first and only one correction is made, so an object larger than the area
    // lines up with the far edge and hangs over the near one.
    const auto clamp = [](float& at, float half, float areaNear, float areaFar) {
        if (at + half > areaFar)
            at = areaFar - half;
        else if (at - half < areaNear)
            at = areaNear + half;
    };
    clamp(position.x, size.x / 2.0f, areaCentre.x - areaSize.x / 2.0f, areaCentre.x + areaSize.x / 2.0f);
    clamp(position.y, size.y / 2.0f, areaCentre.y - areaSize.y / 2.0f, areaCentre.y + areaSize.y / 2.0f);
    object.SetPosition(position.x, position.y);
}

lk::gui::CBaseWidget* CMinigame::FindChild(const Name& name) const
{
    return FindChildWidget(this, name);
}

qe::CSceneObject* CMinigame::FindChildSceneObject(const Name& name) const
{
    // The namespace is needed: the member of the same name hides the free function.
    return game::FindChildSceneObject(this, name);
}

MinigameEvents& MinigameEventsRoot()
{
    return EventRegistry<MinigamePtr>();
}

MinigameEvents& MinigameLoadedEvent()
{
    // The path is looked up at the first call only, and this holds for the four events below as
    // well. The strings are the key by which others reach the same event, so they must stay letter
    // for letter.
    static MinigameEvents& event = EventPath<MinigamePtr>{"loaded", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameStartedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"started", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameCompletedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"completed", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameSkipedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"skiped", "minigame"}.Get();
    return event;
}

MinigameEvents& MinigameClosedEvent()
{
    static MinigameEvents& event = EventPath<MinigamePtr>{"closed", "minigame"}.Get();
    return event;
}

lk::gui::CBaseWidget* FindChildWidget(const lk::gui::CBaseWidget* parent, const CMinigame::Name& name)
{
    // The tree holds the child: the plain pointer stays good while it is in the tree.
    return parent != nullptr ? parent->FindChild(name, true).get() : nullptr;
}

qe::CSceneObject* FindChildSceneObject(const lk::gui::CBaseWidget* parent, const CMinigame::Name& name)
{
    // A scene-object widget of any widget class answers with the first object it carries.
    const auto* binding = dynamic_cast<const CSceneObjectBinding*>(FindChildWidget(parent, name));
    // The cast gives null for a missing parent, a missing child and a child that carries no scene
    // object, so one test covers all three.
    return binding != nullptr ? binding->GetFirstObject() : nullptr;
}

// Null is an allowed result: the minigame is still made and played, but is saved under no parent.
gamestate::ISavable* GetMinigameParentState(const CMinigame::Name& name)
{
    IGameWindow* window = GetGameWindowInterface();
    gamestate::ISavable* states = window != nullptr ? window->GetMinigameStates() : nullptr;
    if (states == nullptr)
        LK_LOG("game", 2, "minigame '%s': no game window runs, its values are not saved", name.c_str());
    return states;
}

void RegisterEmptyMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText("emty_minigame"), &CMinigame::CreateEmpty);
}

void StartLensReminder(const MinigamePtr& minigame)
{
    if (!minigame)
        return;
    // The action belongs to the minigame's own list, so it holds a plain pointer: a counted one
    // would make a cycle that keeps the minigame alive. A counted pointer is made only when the
    // delay has run out.
    CMinigame* target = minigame.get();
    // On the minigame's own list: it runs only while attached, and the detachment drops it.
    target->GetActions().Add(new CAction<qe::actions::CDelayAction>(
        10000u, nullptr, [target](CAction<qe::actions::CDelayAction>&) { PostLensReminder(MinigamePtr(target)); }));
}

// Runs after a delay, so the scene and its level are asked for again here; when either is gone,
// nothing is posted.
void PostLensReminder(const MinigamePtr& minigame)
{
    qe::CScene* scene = minigame ? minigame->GetScene() : nullptr;
    if (scene == nullptr || scene->GetLevel() == nullptr)
        return;
    scene->GetLevel()->PostScriptEvent({{qe::LevelText("minigame"), qe::LevelText("lens")}});
}

void RegisterLensReminder()
{
    // The event first, so that the listener, made after it, goes before it at exit.
    static MinigameEvents& started = MinigameStartedEvent().Get(Name("lens_minigame"));
    static Listener reminder;
    // A second call must not subscribe again, or each start of the minigame would post the
    // reminder twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    reminder.On(started, &StartLensReminder);
}
} // namespace game
