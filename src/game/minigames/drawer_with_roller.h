#pragma once
// The minigame "drawer_with_roller": a combination lock of rollers, each showing one of its states (its children
// "0", "1", ... bound to clips). A click turns a roller to its next state, wrapping after the last, and plays that
// state's clip; the roller ignores clicks until the clip ends. When a clip ends with the states of all rollers
// spelling the block's "sequence" word for word (roller id i against word i, compared as text), the drawer opens.
// A roller whose id is not the decimal index of a sequence word is refused at load, logged, and ignores clicks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/universal_button_widget.h"

namespace game
{
class CDrawerWithRoller : public CMinigame
{
public:
    static constexpr const char* kName = "drawer_with_roller";
    using Roller = CSceneObjectWidget<CUniversalButtonWidget>;

    // What each roller's press callback holds, one copy per roller.
    struct RollerState
    {
        bool m_Busy = false;
        uint32_t m_Value = 0;
        CDrawerWithRoller* m_Owner = nullptr;
        std::vector<std::string> m_Sequence;
        Roller* m_Widget = nullptr;
        // Its id names no entry: clicks are ignored.
        bool m_Refused = false;
    };

    CDrawerWithRoller(const Name& name, gamestate::ISavable* parentState);
    ~CDrawerWithRoller() override;

    void OnRollerPressed(const std::shared_ptr<RollerState>& state);
    void OnRollerClipDone(RollerState& state);
    static bool IsSequenceEntered(const std::vector<std::string>& entered, const std::vector<std::string>& sequence);

    const std::vector<std::string>& GetEntered() const { return m_Entered; }

protected:
    void Setup() override;

private:
    lk::gui::WidgetPtr CreateSceneObject(qe::CScene* scene);
    lk::gui::WidgetPtr CreateRoller(qe::CScene* scene, const RollerState& prototype);
    void OnSceneObjectStarted(const CSceneObjectBinding& widget, bool hidden);
    // The roller's entry index, or -1 when its id is none below the number of sequence words.
    int32_t EntryOf(const Roller& roller) const;

    std::vector<std::string> m_Entered;
    std::vector<std::shared_ptr<RollerState>> m_Rollers;
};

qe::CMinigameBase* CreateDrawerWithRollerMinigame(const qe::LevelText& name);
void RegisterDrawerWithRollerMinigame();
} // namespace game
