/*
 * Turns button presses into frame-by-frame limb motion and watches for the solving pose. Setup
 * reads the pictures into m_Parts in the order of kFigure, lets the template make the buttons,
 * then checks both, because a row's id indexes m_Parts and kFigure alike. At the start each button
 * is bound, and a disabled one snaps its limb into place. From then on a press only writes
 * m_TargetPosition, while OnUpdate moves the limbs and compares m_ReachedPosition with
 * m_RequiredPosition. Refused content leaves m_Playable false, which keeps both paths away from
 * null pictures.
 */
#include "game/minigames/cash_register.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/universal_button_widget.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
using lk::misc::FloatVector;

namespace
{
const float kPi = static_cast<float>(std::acos(-1.0));

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

// Plain rotation of the point about the centre: (10, 0) about (0, 0) by 90 degrees comes out at
// about (0, 10).
FloatVector Turned(const FloatVector& point, const FloatVector& centre, float degrees)
{
    const float r = Radians(degrees);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return {centre.x + dx * std::cos(r) - dy * std::sin(r), centre.y + dx * std::sin(r) + dy * std::cos(r)};
}

// A turn about an outside pivot has two halves: the caller passes the position already carried
// round, and the picture itself turns here by the same angle.
void Place(qe::CSceneObject* object, const FloatVector& at, float degrees)
{
    object->SetPosition(at.x, at.y);
    object->SetAngle(Radians(degrees));
}

// The whole text as a decimal number; false for anything else.
bool ParseDecimal(const char* text, int32_t& value)
{
    const char* end = text + std::strlen(text);
    // Leading spaces, a plus sign and trailing text are all refused. A failure can still have
    // written value: "2x" stores 2 and returns false.
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end && at != text;
}
} // namespace

// The art's figure: pivots and joint points in scene units, pose angles in degrees; the head's fourth angle is
// reached by no button.
const std::array<CCashRegister::Limb, CCashRegister::kLimbCount> CCashRegister::kFigure = {{
    {"hip", {938.0f, 286.0f}, "foot", {939.0f, 346.0f}, {45, 45, 45, 0}, {315, 0, 45, 0}, 2, 4, 4},
    {"hip2", {980.0f, 286.0f}, "foot2", {988.0f, 348.0f}, {315, 270, 315, 0}, {45, 270, 315, 0}, 4, 4, 4},
    {"shoulder1", {930.0f, 160.0f}, "hand1", {892.0f, 226.0f}, {90, 0, 0, 330}, {90, 90, 0, 0}, 2, 3, 4},
    {"shoulder2", {997.0f, 170.0f}, "hand2", {1024.0f, 243.0f}, {270, 0, 0, 15}, {270, 295, 0, 0}, 2, 3, 4},
    {"head", {964.0f, 131.0f}, nullptr, {}, {30, 0, 330, -1}, {}, 2, 3, 3},
}};

// A raw difference above 180 means the way through 0 is shorter, so the direction flips: from 350
// to 10 the difference is 340 and the step is +1. The result is not wrapped and can be 360 or -1,
// which the Step methods fold back. Equal angles would still give a step of -1, so callers compare
// first.
float StepAngleToward(float angle, float target)
{
    const float d = angle - target;
    float step = d < 0.0f ? 1.0f : -1.0f;
    if (std::fabs(d) > 180.0f)
        step = -step;
    return angle + step;
}

void CCashRegister::BodyPart::SetAngle(float degrees)
{
    // Each turn starts from the fixed m_Origin, not from the present position, so rounding does
    // not add up over the frames.
    Place(m_Object, Turned(m_Origin, m_Pivot, degrees), degrees);
}

// Target, reached pose and angle are set together, so the next Step finds the limb at rest. A
// position outside 1 to m_PoseCount changes nothing.
void CCashRegister::BodyPart::SnapTo(int32_t position)
{
    if (position < 1 || position > m_PoseCount)
        return;
    const float angle = m_Angles[static_cast<size_t>(position - 1)];
    SetAngle(angle);
    m_TargetPosition = m_ReachedPosition = position;
    m_Angle = angle;
}

void CCashRegister::BodyPart::Step()
{
    if (m_TargetPosition == m_ReachedPosition || m_TargetPosition < 1 || m_TargetPosition > m_PoseCount)
        return;
    const float target = m_Angles[static_cast<size_t>(m_TargetPosition - 1)];
    // Folding comes before the comparison, since 360 would not equal a target of 0. The head going
    // from 330 to 0 climbs to 360 in 30 frames; the next frame folds that to 0 and finds it equal.
    if (m_Angle == 360.0f)
        m_Angle = 0.0f;
    if (m_Angle < 0.0f)
        m_Angle += 360.0f;
    // Exact comparison works because the poses are whole degrees and a step is 1; a pose at 30.5
    // would never be met from 30.
    if (m_Angle == target)
    {
        m_ReachedPosition = m_TargetPosition;
        return;
    }
    m_ReachedPosition = kMoving;
    m_Angle = StepAngleToward(m_Angle, target);
    SetAngle(m_Angle);
}

// The outer picture is shifted by as far as the joint moved, without turning. m_JointPivotOrigin
// stays fixed and gives the joint's place for any angle; m_JointPivot is its place after the
// previous call, so the difference is this call's move.
void CCashRegister::JointBodyPart::SetAngle(float degrees)
{
    const FloatVector before = m_JointObject->GetPosition();
    BodyPart::SetAngle(degrees);
    const FloatVector joint = Turned(m_JointPivotOrigin, m_Pivot, degrees);
    const FloatVector moved{joint.x - m_JointPivot.x, joint.y - m_JointPivot.y};
    m_JointObject->SetPosition(before.x + moved.x, before.y + moved.y);
    // The outer picture's unturned place travels too, so PlaceJointObject can turn it about the
    // moved joint.
    m_JointOrigin = {m_JointOrigin.x + moved.x, m_JointOrigin.y + moved.y};
    m_JointPivot = joint;
}

void CCashRegister::JointBodyPart::PlaceJointObject()
{
    Place(m_JointObject, Turned(m_JointOrigin, m_JointPivot, m_JointAngle), m_JointAngle);
}

void CCashRegister::JointBodyPart::SnapTo(int32_t position)
{
    if (position < 1 || position > m_PoseCount)
        return;
    // Must come first: through the virtual SetAngle it moves the joint, about which the outer
    // picture is then placed.
    BodyPart::SnapTo(position);
    m_JointAngle = m_JointAngles[static_cast<size_t>(position - 1)];
    PlaceJointObject();
}

void CCashRegister::JointBodyPart::Step()
{
    if (m_TargetPosition == m_ReachedPosition || m_TargetPosition < 1 || m_TargetPosition > m_PoseCount)
        return;
    // Only values above 360 fold here, so shoulder2 going from 270 to 0 passes 360 and 361,
    // becomes 1 and steps back to 0.
    if (m_Angle > 360.0f)
        m_Angle -= 360.0f;
    if (m_Angle < 0.0f)
        m_Angle += 360.0f;
    if (m_JointAngle == 360.0f)
        m_JointAngle = 0.0f;
    if (m_JointAngle < 0.0f)
        m_JointAngle += 360.0f;
    const float target = m_Angles[static_cast<size_t>(m_TargetPosition - 1)];
    const float jointTarget = m_JointAngles[static_cast<size_t>(m_TargetPosition - 1)];
    // The pose counts as reached only when both angles match; either may arrive earlier and wait.
    if (m_Angle == target && m_JointAngle == jointTarget)
    {
        m_ReachedPosition = m_TargetPosition;
        return;
    }
    m_ReachedPosition = kMoving;
    // The inner picture goes first, so that the outer one below turns about this frame's joint.
    if (m_Angle != target)
    {
        m_Angle = StepAngleToward(m_Angle, target);
        SetAngle(m_Angle);
    }
    if (m_JointAngle != jointTarget)
    {
        m_JointAngle = StepAngleToward(m_JointAngle, jointTarget);
        PlaceJointObject();
    }
}

CCashRegister::CCashRegister(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CCashRegister::~CCashRegister()
{
    // These are plain pointers to child widgets, so they go before the children. The parts go last
    // because the buttons' callbacks index into them.
    m_Buttons.clear();
    RemoveAllChildren(false);
    m_Parts.clear();
}

void CCashRegister::Setup()
{
    BuildFigure();
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("button"), [this] { return CreateButton(); });
    // The "button" creator registered above fills m_Buttons during this call, so CheckContent has
    // to follow it.
    static_cast<void>(ApplyTemplate(GetId()));
    m_Playable = CheckContent();
}

// One part is pushed for each limb even when its pictures are missing, so indexes in m_Parts and
// kFigure stay equal; CheckContent reports the null pointers.
void CCashRegister::BuildFigure()
{
    qe::CScene* scene = GetScene();
    qe::CGroupObject* parts = nullptr;
    if (scene == nullptr || !scene->TryFindGroup(qe::LevelText("dude_parts"), parts))
    {
        LK_LOG("game", 3, "%s: the scene has no group \"dude_parts\"", GetId().c_str());
        parts = nullptr;
    }
    const auto find = [parts](const char* id) {
        return parts != nullptr ? parts->FindObject(qe::LevelText(id)) : nullptr;
    };
    for (const Limb& limb : kFigure)
    {
        std::unique_ptr<BodyPart> part;
        qe::CSceneObject* first = find(limb.m_First);
        if (limb.m_Second != nullptr)
        {
            auto joint = std::make_unique<JointBodyPart>();
            joint->m_JointObject = find(limb.m_Second);
            if (joint->m_JointObject != nullptr)
                joint->m_JointOrigin = joint->m_JointObject->GetPosition();
            joint->m_JointPivot = joint->m_JointPivotOrigin = limb.m_Joint;
            joint->m_JointAngles = limb.m_JointAngles;
            part = std::move(joint);
        }
        else
        {
            part = std::make_unique<BodyPart>();
        }
        part->m_Object = first;
        // The scene position is taken as the one at angle 0, so this must run before anything
        // turns the picture.
        if (first != nullptr)
            part->m_Origin = first->GetPosition();
        part->m_Pivot = limb.m_Pivot;
        part->m_Angles = limb.m_Angles;
        part->m_PoseCount = limb.m_PoseCount;
        part->m_RequiredPosition = limb.m_Required;
        part->m_TargetPosition = part->m_ReachedPosition = limb.m_Initial;
        m_Parts.push_back(std::move(part));
    }
}

// Goes through all parts and buttons before answering, so one run logs each content error it
// finds.
bool CCashRegister::CheckContent() const
{
    bool ok = true;
    for (size_t i = 0; i < m_Parts.size(); ++i)
    {
        const auto* joint = dynamic_cast<const JointBodyPart*>(m_Parts[i].get());
        // A simple part such as the head gives a null id in the second pair, which the test below
        // skips.
        for (const auto& [picture, id] : {std::pair{m_Parts[i]->m_Object, kFigure[i].m_First},
                                          std::pair{joint != nullptr ? joint->m_JointObject : nullptr,
                                                    joint != nullptr ? kFigure[i].m_Second : nullptr}})
        {
            if (id != nullptr && picture == nullptr)
            {
                LK_LOG("game", 3, "%s: \"dude_parts\" has no picture '%s'", GetId().c_str(), id);
                ok = false;
            }
        }
    }
    for (const CUniversalButtonWidget* button : m_Buttons)
    {
        const lk::gui::CBaseWidget* row = button->GetParent();
        int32_t limb = -1;
        int32_t pose = 0;
        if (row == nullptr || !ParseDecimal(row->GetId().c_str(), limb) || limb < 0 || limb >= kLimbCount)
        {
            LK_LOG("game", 3, "%s: button '%s' lies in no limb's row (container ids are 0 to 4)", GetId().c_str(),
                   button->GetId().c_str());
            ok = false;
        }
        else if (!ParseDecimal(button->GetId().c_str(), pose) || pose < 1 ||
                 pose > kFigure[static_cast<size_t>(limb)].m_PoseCount)
        {
            LK_LOG("game", 3, "%s: button '%s' of row %d names no pose of its limb (1 to %d)", GetId().c_str(),
                   button->GetId().c_str(), limb, kFigure[static_cast<size_t>(limb)].m_PoseCount);
            ok = false;
        }
    }
    if (!ok)
        LK_LOG("game", 3, "%s: the content is refused: the figure stays still", GetId().c_str());
    return ok;
}

lk::gui::WidgetPtr CCashRegister::CreateButton()
{
    const boost::intrusive_ptr<CUniversalButtonWidget> button(new CUniversalButtonWidget());
    m_Buttons.push_back(button.get());
    // Binding waits for the start: while the template is applied m_Playable is still false, and
    // BindButton needs the button's parent and id.
    button->On(MinigameStartedEvent().Get(GetId()), [this, raw = button.get()](const MinigamePtr&) {
        if (m_Playable)
            BindButton(*raw);
    });
    return button;
}

void CCashRegister::BindButton(CUniversalButtonWidget& button)
{
    // Checked at set-up: both ids are numbers in range.
    int32_t limb = 0;
    int32_t pose = 0;
    static_cast<void>(ParseDecimal(button.GetParent()->GetId().c_str(), limb));
    static_cast<void>(ParseDecimal(button.GetId().c_str(), pose));
    if (button.IsDisabled())
    {
        SelectButton(button);
        m_Parts[static_cast<size_t>(limb)]->SnapTo(pose);
    }
    button.SetPressedCallback([this, limb, raw = &button, pose] { OnButtonPressed(limb, *raw, pose); });
}

// Nothing moves here. A press during a swing just changes the target, and the limb turns on from
// its present angle.
void CCashRegister::OnButtonPressed(int32_t limb, CUniversalButtonWidget& button, int32_t position)
{
    qe::CScene* scene = GetScene();
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText("press_sound")) : nullptr);
    SelectButton(button);
    m_Parts[static_cast<size_t>(limb)]->m_TargetPosition = position;
}

void CCashRegister::SelectButton(CUniversalButtonWidget& button)
{
    if (lk::gui::CBaseWidget* row = button.GetParent())
    {
        for (const lk::gui::WidgetPtr& child : row->GetChildren())
        {
            child->AddFlags(kDisabled);
            child->SetFlags(child->GetFlags() & ~static_cast<uint32_t>(kDisabled));
        }
    }
    // Must follow the loop, which enables the whole row including this button.
    button.AddFlags(kDisabled);
}

void CCashRegister::OnUpdate()
{
    CMinigame::OnUpdate();
    if (!m_Playable)
        return;
    for (const std::unique_ptr<BodyPart>& part : m_Parts)
        part->Step();
    for (const std::unique_ptr<BodyPart>& part : m_Parts)
    {
        // kMoving lies above the highest pose number, so a limb in motion never matches. Step
        // notes an arrival one frame after the last degree, so the win comes a frame after the
        // motion ends.
        if (part->m_ReachedPosition != part->m_RequiredPosition)
            return;
    }
    // The solved figure keeps matching on later frames, so this guard keeps Complete from being
    // called again.
    if (!IsCompleted())
        Complete();
}

qe::CMinigameBase* CreateCashRegister(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CCashRegister(id, GetMinigameParentState(id));
}

void RegisterCashRegisterMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CCashRegister::kName), &CreateCashRegister);
}
} // namespace game
