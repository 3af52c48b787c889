// The quest view's minigames: tracked from the factory's hook, moved into the container "minigame" whenever their
// scene is the current scene, taken off one frame after their scene closes or they complete.
#include <algorithm>

#include "core/diag/log.h"
#include "game/scene/hog.h"
#include "game/scene/hog_widget.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/widget_utils.h"
#include "qe/actions/basic_actions.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using Text = lk::String<char, 88>;

CQuestView*& HookOwner()
{
    static CQuestView* owner = nullptr;
    return owner;
}

void OnCreatedHook(const qe::LevelText& name, qe::CMinigameBase* minigame, void* context)
{
    if (context != nullptr)
        static_cast<CQuestView*>(context)->OnMinigameCreated(name, minigame);
}

bool Contains(const lk::gui::CBaseWidget& root, const lk::gui::CBaseWidget* widget)
{
    for (const lk::gui::WidgetPtr& child : root.GetChildren())
    {
        if (child.get() == widget || Contains(*child, widget))
            return true;
    }
    return false;
}

// "completed" / "level", fired by the game window with the level.
CEvents<qe::CLevel*>& LevelCompleted()
{
    return EventPath<qe::CLevel*>{"completed", "level"}.Get();
}
} // namespace

void CQuestView::HookMinigames()
{
    HookOwner() = this;
    qe::scripts::GetMinigameFactory()->SetCreatedCallback(&OnCreatedHook, this);
    On(MinigameCompletedEvent(), [this](const MinigamePtr& minigame) { ForgetMinigame(minigame.get()); });
    On(LevelCompleted(), [this](qe::CLevel*) { ClearMinigames(nullptr, false); });
}

void CQuestView::UnhookMinigames(CQuestView* successor)
{
    m_HostToken.reset();
    // The hook must never call a view that is gone; the view made before takes it back.
    if (HookOwner() != this)
        return;
    HookOwner() = successor;
    qe::scripts::GetMinigameFactory()->SetCreatedCallback(successor ? &OnCreatedHook : nullptr, successor);
}

void CQuestView::OnMinigameCreated(const qe::LevelText& name, qe::CMinigameBase* created)
{
    const MinigamePtr minigame(dynamic_cast<CMinigame*>(created));
    if (!minigame)
    {
        LK_LOG("game", 2, "minigame '%s' is no game minigame: the quest view does not host it", name.c_str());
        return;
    }
    if (name == qe::LevelText("hog"))
    {
        m_PendingHogs.push_back(minigame);
        AttachPendingHogs(m_MainView.GetScene());
        return;
    }
    m_Minigames.push_back(minigame);
    AttachMinigame(minigame);
    const qe::CScene* scene = minigame->GetScene();
    if (scene == nullptr)
        return;
    const Text sceneId(scene->GetId().c_str());
    CMinigame* self = minigame.get();
    // Held by the minigame: they end with it.
    self->On(
        detail::Any(MinisceneClosedEvent(), MinisceneOpeningEvent().Get(sceneId), SceneOpeningEvent().Get(sceneId)),
        [this, self](const qe::CSceneView&) { AttachMinigame(MinigamePtr(self)); });
    self->On(detail::Any(self->m_OnCompleted, MinisceneClosedEvent().Get(sceneId), SceneClosedEvent().Get(sceneId)),
             [this, self](auto&&...) { DetachMinigame(*self); });
}

void CQuestView::AttachPendingHogs(qe::CScene* scene)
{
    if (scene == nullptr || m_HogWidget == nullptr)
        return;
    // The widget may end a turn, and the list lose a game, while it is given one.
    const std::vector<MinigamePtr> pending = m_PendingHogs;
    for (const MinigamePtr& minigame : pending)
    {
        if (minigame->GetScene() != scene)
            continue;
        if (auto* hog = dynamic_cast<CHog*>(minigame.get()))
            m_HogWidget->SetHog(hog);
    }
}

void CQuestView::ForgetPendingHog(const CMinigame* hog)
{
    std::erase_if(m_PendingHogs, [hog](const MinigamePtr& entry) { return entry.get() == hog; });
}

void CQuestView::AttachMinigame(const MinigamePtr& minigame)
{
    // A completed minigame is on its way out and never comes back.
    if (!minigame || !m_HostToken || minigame->IsCompleted() || minigame->GetScene() == nullptr ||
        minigame->GetScene() != GetCurrentScene())
        return;
    lk::gui::CBaseWidget* container = FindMinigameWidget();
    if (container == nullptr)
        return;
    MoveWidget(minigame, container);
    UpdateLayoutEx(true);
    if (auto* layout = dynamic_cast<CLayoutWidget*>(container))
    {
        if (layout->IsHidden() || !layout->GetEffects().empty())
        {
            GUIEffectPtr effect = layout->CreateDefaultShowEffect();
            if (effect && !layout->IsHidden())
                effect->m_Duration = 0.0f;
            layout->Show(effect);
        }
    }
    const std::weak_ptr<int> host = m_HostToken;
    minigame->Once(MinigameClosedEvent().Get(minigame->GetId()), [this, container, host](const MinigamePtr&) {
        // The container may have gone with the tree that held it.
        if (host.expired() || !Contains(*this, container))
            return;
        for (const lk::gui::WidgetPtr& child : container->GetChildren())
        {
            if (dynamic_cast<const CMinigame*>(child.get()) != nullptr && !child->IsClosed())
                return;
        }
        if (auto* layout = dynamic_cast<CLayoutWidget*>(container))
        {
            GUIEffectPtr effect = layout->CreateDefaultCloseEffect();
            if (effect && layout->IsHidden())
                effect->m_Duration = 0.0f;
            layout->Hide(effect);
        }
        else
            container->AddFlags(kHidden);
    });
}

void CQuestView::DetachMinigame(CMinigame& minigame)
{
    minigame.AddFlags(kClosed);
    // The event that asked for it may still be on its way along the tree: the parent lets go at the next update.
    const WidgetRef parent(minigame.GetParent());
    GetActions().Add(new CAction<qe::actions::CDelayAction>(qe::actions::kFinishAtOnce, nullptr,
                                                            [parent](CAction<qe::actions::CDelayAction>&) {
                                                                if (parent)
                                                                    parent->PurgeClosedChildren();
                                                            }));
}

void CQuestView::ForgetMinigame(const CMinigame* minigame)
{
    const auto found = std::find_if(m_Minigames.begin(), m_Minigames.end(),
                                    [minigame](const MinigamePtr& entry) { return entry.get() == minigame; });
    if (found != m_Minigames.end())
        m_Minigames.erase(found);
}

void CQuestView::ClearMinigames(const qe::CLevel* keep, bool detach)
{
    const auto drop = [keep, detach, this](std::vector<MinigamePtr>& list) {
        std::vector<MinigamePtr> kept;
        for (MinigamePtr& minigame : list)
        {
            const qe::CScene* scene = minigame->GetScene();
            if (keep != nullptr && scene != nullptr && scene->GetLevel() == keep)
                kept.push_back(std::move(minigame));
            else if (detach && minigame->GetParent() != nullptr)
                DetachMinigame(*minigame);
        }
        list = std::move(kept);
    };
    drop(m_Minigames);
    drop(m_PendingHogs);
}

bool CQuestView::HasMinigameOnScene(const qe::CScene* scene) const
{
    return std::any_of(m_Minigames.begin(), m_Minigames.end(), [scene](const MinigamePtr& minigame) {
        return minigame->AreBlockConditionsMet() && minigame->GetScene() == scene;
    });
}

void CQuestView::SkipShownMinigames()
{
    lk::gui::CBaseWidget* container = FindMinigameWidget();
    if (container == nullptr)
        return;
    // A skip may change the container's children.
    const std::vector<lk::gui::WidgetPtr> children = container->GetChildren();
    for (const lk::gui::WidgetPtr& child : children)
    {
        if (auto* minigame = dynamic_cast<CMinigame*>(child.get()))
            minigame->Skip();
    }
}

lk::gui::CBaseWidget* CQuestView::FindMinigameWidget() const
{
    const Text id("minigame");
    // The tree holds what the search finds.
    if (HasOpenMiniscene())
        return m_Miniscenes->FindChild(id, true).get();
    return FindChild(id, true).get();
}
} // namespace game
