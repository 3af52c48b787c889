#pragma once
// The base of every minigame: at once a node of the saved minigame states (its values live under its registered
// name), the quest engine's handle through which its block starts it and learns that it is finished, and the layout
// widget shown over its scene while it is played. Its registered name is its widget id and its saved-state id; the
// named events of the channel "minigame" are fired with the minigame to the general subscribers, then to those of
// that name, each after the member event of the same meaning.
#include <cstdint>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "game/base/events.h"
#include "game/widgets/layout.h"
#include "gamestate/savable.h"
#include "gui/widget_types.h"
#include "qe/minigame_base.h"

namespace qe
{
class CAreaObject;
class CClipObject;
class CImageObject;
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CMinigame : public gamestate::CSavableGameState, public qe::CMinigameBase, public CLayoutWidget
{
public:
    using Name = lk::String<char, 88>;
    static constexpr int32_t kDefaultSayStringId = 725;

    // The parent state may be null: the minigame then keeps no saved values.
    CMinigame(const Name& name, gamestate::ISavable* parentState);
    ~CMinigame() override;

    // The widget's names win where both sides have one; the saved-state side is reached through its interface.
    using CLayoutWidget::AddChild;
    using CLayoutWidget::GetId;
    using CLayoutWidget::RemoveChild;
    using CLayoutWidget::SetId;

    // A plain minigame with no puzzle of its own, open until something completes it.
    static qe::CMinigameBase* CreateEmpty(const qe::LevelText& name);

    // Reads the block's arguments, then Setup.
    void Start() override;
    qe::CSceneObject* GetHintObject(const qe::LevelText& heldItem) override;
    // Complete, then "skiped"; nothing once completed.
    void Skip() override;

    // A click in scene coordinates; whether it was used.
    virtual bool OnClick(const lk::misc::FloatVector& scenePoint);
    // A main scene always fits; a miniscene only at 1024 x 768.
    virtual bool IsSceneFitting() const;
    virtual bool AreBlockConditionsMet() const;
    virtual bool UsesMinigameHud() const { return true; }
    // Marks it completed, plays "minigame_completed", finishes the block, then "completed"; nothing once completed.
    virtual void Complete();

    // The saved values loaded: "loaded" after the node's own end of loading.
    void End() override;

    // Loads the widget template of that id into the minigame, then takes out of the widget types, whatever
    // happened, the temporary types Setup registered for it.
    bool ApplyTemplate(const Name& templateId);
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void ClearParent() override;
    void OnUpdate() override;

    bool IsCompleted() const { return m_Completed; }
    int32_t GetSayHintId() const { return m_SayHintId; }
    // A puzzle whose hint line follows its state overwrites the one read from "say_hint".
    void SetSayHintId(int32_t id) { m_SayHintId = id; }
    int32_t GetSayStringId() const { return m_SayStringId; }
    // The "name" argument, not the registered name.
    Name GetName() const { return m_Name; }
    int32_t GetPlayTime() const { return m_PlayTime; }
    qe::CScene* GetPrevScene() const { return m_PrevScene; }
    const Name& GetMusicId() const { return m_MusicId; }
    float GetMusicVolume() const { return m_MusicVolume; }
    lk::misc::IntVector GetOffset() const { return m_Offset; }
    int32_t GetCount() const { return m_Count; }
    qe::CAreaObject* GetWorkingArea() const { return m_WorkingArea; }

    bool IsInWorkingArea(qe::CSceneObject& object) const;
    bool IsPointInWorkingArea(const lk::misc::IntVector& scenePoint) const;
    void ClampToWorkingArea(qe::CSceneObject& object) const;

    // The value of the block's first argument of that name: empty, 0, 0.0 or null when it is absent or empty; an
    // object of another kind answers the scene's placeholder (logged by the scene).
    Name GetArgument(const Name& name) const;
    int32_t GetArgumentInt(const Name& name) const;
    // T is float, qe::CSceneObject*, qe::CClipObject* or qe::CImageObject*.
    template <class T> T GetArgument(const Name& name) const;

    // A widget type for the minigame's own template: it shadows a creator of that name until the template is
    // applied, and the shadowed creator comes back then.
    void RegisterLocalWidgetType(const Name& type, lk::gui::WidgetCreator creator);

    // Below the minigame's widget, at any depth; null when absent.
    lk::gui::CBaseWidget* FindChild(const Name& name) const;
    qe::CSceneObject* FindChildSceneObject(const Name& name) const;

    Event<> m_OnStarted;
    Event<> m_OnLoaded;
    Event<> m_OnClosed;
    Event<> m_OnCompleted;
    Event<> m_OnSkipped;

protected:
    // The concrete minigame builds itself here.
    virtual void Setup() {}
    const std::vector<Name>& GetTemporaryWidgetTypes() const { return m_TemporaryWidgetTypes; }

private:
    void DropTemporaryWidgetTypes();
    // The value of the first argument of the name; false when absent.
    bool FindArgument(const Name& name, qe::LevelText& value) const;

    std::vector<Name> m_TemporaryWidgetTypes;
    lk::gui::CScopedWidgetTypes m_LocalTypes;
    int32_t m_SayHintId = 0;
    qe::CSceneObject* m_HintObject = nullptr;
    qe::CScene* m_PrevScene = nullptr;
    Name m_MusicId;
    Name m_Name;
    float m_MusicVolume = 1.0f;
    bool m_Completed = false;
    lk::misc::IntVector m_Offset{-50, -50};
    int32_t m_Unused = -1;
    int32_t m_PlayTime = 0;
    int32_t m_SayStringId = kDefaultSayStringId;
    qe::CAreaObject* m_WorkingArea = nullptr;
    int32_t m_Count = 10;
};

template <> float CMinigame::GetArgument<float>(const Name& name) const;
template <> qe::CSceneObject* CMinigame::GetArgument<qe::CSceneObject*>(const Name& name) const;
template <> qe::CClipObject* CMinigame::GetArgument<qe::CClipObject*>(const Name& name) const;
template <> qe::CImageObject* CMinigame::GetArgument<qe::CImageObject*>(const Name& name) const;

using MinigamePtr = boost::intrusive_ptr<CMinigame>;
using MinigameEvents = CEvents<MinigamePtr>;

MinigameEvents& MinigameEventsRoot();
// "loaded" / "minigame", "started" / "minigame" and so on
MinigameEvents& MinigameLoadedEvent();
MinigameEvents& MinigameStartedEvent();
MinigameEvents& MinigameCompletedEvent();
MinigameEvents& MinigameSkipedEvent();
MinigameEvents& MinigameClosedEvent();

// The child of the name at any depth below the parent (null for none).
lk::gui::CBaseWidget* FindChildWidget(const lk::gui::CBaseWidget* parent, const CMinigame::Name& name);
// The scene object bound to that child when it is a scene-object widget; null otherwise.
qe::CSceneObject* FindChildSceneObject(const lk::gui::CBaseWidget* parent, const CMinigame::Name& name);

// The minigame states of the game window, or null (logged) when no game window runs: what creators pass as the
// parent state.
gamestate::ISavable* GetMinigameParentState(const CMinigame::Name& name);

// "emty_minigame" (so spelled) creates a plain minigame.
void RegisterEmptyMinigame();
// Every attachment of "lens_minigame" posts ("minigame", "lens") to its level after 10 s attached.
void RegisterLensReminder();
void StartLensReminder(const MinigamePtr& minigame);
void PostLensReminder(const MinigamePtr& minigame);
} // namespace game
