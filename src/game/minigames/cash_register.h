#pragma once
// The minigame "cash_register": a jointed figure of scene pictures (children of the group "dude_parts"), two legs,
// two arms and a head, each limb posed by its own row of buttons. A press swings the limb to that pose one degree a
// frame on the shorter arc, the outer picture (foot or hand) carried along by the inner one (hip or shoulder) and
// turning about its own joint; the figure is solved when every limb rests in its required pose. The layout holds one
// container per limb, id "0" to "4", whose "button" children are named by pose ("1" to "4", the head "1" to "3"); the
// one laid out disabled marks the pose the limb snaps to when the minigame starts. A missing picture, a container id
// outside 0 to 4 or a pose outside its limb's is a content error: logged, the figure stays still and only a skip
// ends it. The figure moves by frames, not by time.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/scene/minigame.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CUniversalButtonWidget;

class CCashRegister : public CMinigame
{
public:
    static constexpr const char* kName = "cash_register";
    // What m_ReachedPosition holds while a limb moves.
    static constexpr int32_t kMoving = 5;
    static constexpr int32_t kLimbCount = 5;

    class BodyPart
    {
    public:
        virtual ~BodyPart() = default;
        // One frame of motion toward the target pose.
        virtual void Step();
        // Jumps to the pose without motion.
        virtual void SnapTo(int32_t position);
        // Turns the picture about the pivot to the angle (degrees).
        virtual void SetAngle(float degrees);

        // How many poses its buttons reach: 4, the head 3.
        int32_t m_PoseCount = 4;
        int32_t m_RequiredPosition = 0;
        int32_t m_TargetPosition = 0;
        int32_t m_ReachedPosition = 0;
        float m_Angle = 0.0f;
        std::array<float, 4> m_Angles{};
        lk::misc::FloatVector m_Origin;
        lk::misc::FloatVector m_Pivot;
        qe::CSceneObject* m_Object = nullptr;
    };

    class JointBodyPart : public BodyPart
    {
    public:
        void Step() override;
        void SnapTo(int32_t position) override;
        // Turns the first picture and carries the second one along with the joint; its own angle stays.
        void SetAngle(float degrees) override;

        std::array<float, 4> m_JointAngles{};
        float m_JointAngle = 0.0f;
        lk::misc::FloatVector m_JointOrigin;
        lk::misc::FloatVector m_JointPivot;
        lk::misc::FloatVector m_JointPivotOrigin;
        qe::CSceneObject* m_JointObject = nullptr;

    private:
        void PlaceJointObject();
    };

    // One limb of the figure as the art lays it out: scene points, pose angles in degrees, pose numbers.
    struct Limb
    {
        const char* m_First;
        lk::misc::FloatVector m_Pivot;
        // Null for a simple part.
        const char* m_Second;
        lk::misc::FloatVector m_Joint;
        std::array<float, 4> m_Angles;
        std::array<float, 4> m_JointAngles;
        int32_t m_Required;
        int32_t m_Initial;
        int32_t m_PoseCount;
    };
    static const std::array<Limb, kLimbCount> kFigure;

    CCashRegister(const Name& name, gamestate::ISavable* parentState);
    ~CCashRegister() override;

    void OnUpdate() override;

    void BuildFigure();
    void BindButton(CUniversalButtonWidget& button);
    void OnButtonPressed(int32_t limb, CUniversalButtonWidget& button, int32_t position);
    // The button shows the chosen pose: its row enabled, itself disabled.
    static void SelectButton(CUniversalButtonWidget& button);

    const std::vector<std::unique_ptr<BodyPart>>& GetParts() const { return m_Parts; }
    // False when the content was refused.
    bool IsPlayable() const { return m_Playable; }

protected:
    void Setup() override;

private:
    lk::gui::WidgetPtr CreateButton();
    bool CheckContent() const;

    std::vector<std::unique_ptr<BodyPart>> m_Parts;
    std::vector<CUniversalButtonWidget*> m_Buttons;
    bool m_Playable = false;
};

// One frame's step of the angle toward the target (degrees): one degree along the shorter arc, straight toward it
// when they lie exactly 180 apart.
float StepAngleToward(float angle, float target);

qe::CMinigameBase* CreateCashRegister(const qe::LevelText& name);
void RegisterCashRegisterMinigame();
} // namespace game
