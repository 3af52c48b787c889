#pragma once
// The minigame "hermits_game": figures (each a switch of the figure's id between the looks "normal" and "light")
// linked one after another, each link after the first drawing a ray, a clone of the scene's "ray", between the
// figure linked before and the new one. The chain equal to the block's "sequence", read forwards or backwards,
// completes it. Only the end of the chain can be clicked again, which unlinks it; the reset button clears the chain.
#include <vector>

#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CSwitchWidget;

class CHermitsGame : public CMinigame
{
public:
    static constexpr const char* kName = "hermits_game";
    using Button = CSceneObjectWidget<CUniversalButtonWidget>;

    CHermitsGame(const Name& name, gamestate::ISavable* parentState);
    ~CHermitsGame() override;

    void OnHermitPressed(Button& button);
    void Select(lk::gui::CBaseWidget* widget, const Name& id);
    void UpdateSelection();
    void Reset();
    void RefreshSwitch(CSwitchWidget& hermit);

    const std::vector<Name>& GetSequence() const { return m_Sequence; }
    const std::vector<Name>& GetEntered() const { return m_Entered; }
    const std::vector<qe::CSceneObject*>& GetRays() const { return m_Rays; }
    lk::gui::CBaseWidget* GetLastSelected() const { return m_LastSelected; }

    Event<> m_ResetEvent;

protected:
    void Setup() override;

private:
    void PlayClip(const char* id);
    void DrawRay(lk::gui::CBaseWidget& from, lk::gui::CBaseWidget& to);

    std::vector<Name> m_Sequence;
    std::vector<Name> m_Entered;
    std::vector<qe::CSceneObject*> m_Rays;
    // The "light" looks of the linked figures: children of their switches.
    std::vector<lk::gui::CBaseWidget*> m_Selected;
    lk::gui::CBaseWidget* m_LastSelected = nullptr;
    // After the reset event, so that its subscriptions end first.
    Listener m_Listener;
};

qe::CMinigameBase* CreateHermitsGameMinigame(const qe::LevelText& name);
void RegisterHermitsGameMinigame();
} // namespace game
