#pragma once
// The minigame "lens_minigame": three rings about one centre, each carrying a lens that shows one of six pictures.
// The player turns a ring by 60 degrees with its rotate buttons and locks it with its select button when the
// picture under its lens is the target shown above; a wrong pick scrambles the rings again and moves the target on.
// All three locked play the stage's valve clip; three stages complete it. Every shuffle takes its timing from the
// gateway's animation. Buttons are named by their ring digit ("1" to "3"), a rotate button's second character "L"
// turning it back. A scene or block that lacks one of the named objects, or a template without "action_holder", is
// a content error: logged, the rings stay still and only a skip ends it; a button without a ring digit is logged
// and ignored.
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/base/events.h"
#include "game/scene/minigame.h"

namespace qe
{
class CClipObject;
class CImageObject;
class CSceneObject;
} // namespace qe

namespace game
{
class CUniversalButtonWidget;

class CLensMinigame : public CMinigame
{
public:
    static constexpr const char* kName = "lens_minigame";
    static constexpr int32_t kRingCount = 3;
    static constexpr int32_t kPictureCount = 6;
    static constexpr int32_t kStageCount = 3;
    static constexpr int32_t kStepDegrees = 60;
    static constexpr uint32_t kTurnDuration = 500;

    struct LensGroup
    {
        // Turned by every rotation: the six button pictures, then the lens.
        std::vector<qe::CSceneObject*> m_Parts;
        qe::CSceneObject* m_Circle = nullptr;
        qe::CSceneObject* m_Lens = nullptr;
        std::array<qe::CSceneObject*, kPictureCount> m_Icons{};
        qe::CImageObject* m_Highlight = nullptr;
        int32_t m_Current = 0;
        bool m_Active = false;
        // Turns under way (shuffles and the player's): a press waits until none runs.
        int32_t m_Turning = 0;
    };

    CLensMinigame(const Name& name, gamestate::ISavable* parentState);
    ~CLensMinigame() override;

    // The ring of a button id: its first character "1" to "3" gives 0 to 2; -1 for any other id.
    static int32_t RingOf(const Name& id);

    // The wiring both kinds of button share: disabled while their ring turns, enabled by its end when the ring is
    // active and by its activation.
    void BindGroupButton(CUniversalButtonWidget& button);
    void Shuffle(bool newPictures);
    void ActivateGroups();
    void AdvanceTarget();
    void FinishShuffle(int32_t ring, bool newPictures);
    // Direction -1 or +1; nothing for a ring that turns or is locked, or once the stages are over.
    void RotateGroup(int32_t ring, int32_t direction);
    void FinishRotation(int32_t ring, int32_t direction);
    void SelectGroup(int32_t ring);
    void CheckStageComplete();
    void NextStage();

    const LensGroup& GetGroup(int32_t ring) const { return m_Groups[static_cast<size_t>(ring)]; }
    const std::list<int32_t>& GetTargets() const { return m_Targets; }
    // The current target value, -1 without a board.
    int32_t GetTargetValue() const;
    int32_t GetStage() const { return m_Stage; }
    qe::CSceneObject* GetMainIcon(int32_t value) const { return m_MainIcons[static_cast<size_t>(value)]; }
    qe::CClipObject* GetValve(int32_t stage) const { return m_Valves[static_cast<size_t>(stage)]; }
    // False when the scene, the block or the template lacks something the board needs.
    bool IsPlayable() const { return m_Playable; }
    CEvents<>& GetEvents() { return m_Events; }

protected:
    void Setup() override;
    void RegisterLayoutTypes();

private:
    bool FindBoard();
    bool CheckButtons() const;
    lk::gui::WidgetPtr CreateButton(bool rotate);
    void WireButton(CUniversalButtonWidget& button, bool rotate);
    void OnButtonPressed(const CUniversalButtonWidget& button, bool rotate);
    qe::actions::CActionList* Holder() const;
    // Turns the ring's turning parts by the angle over the duration, its pictures along with them.
    void TurnRing(LensGroup& group, int32_t degrees, uint32_t duration);
    CEvents<>& RingEvent(const char* first, const char* second, int32_t ring);
    CEvents<>& RingEvent(const char* first, int32_t ring);

    lk::misc::FloatVector m_Center;
    std::array<qe::CSceneObject*, kPictureCount> m_MainIcons{};
    std::array<LensGroup, kRingCount> m_Groups{};
    std::array<qe::CClipObject*, kStageCount> m_Valves{};
    qe::CImageObject* m_Gateway = nullptr;
    std::list<int32_t> m_Targets;
    std::list<int32_t>::iterator m_Target = m_Targets.end();
    int32_t m_Stage = 0;
    CEvents<> m_Events;
    std::vector<CUniversalButtonWidget*> m_Buttons;
    bool m_Playable = false;
};

qe::CMinigameBase* CreateLensMinigame(const qe::LevelText& name);
void RegisterLensMinigameMinigame();
} // namespace game
