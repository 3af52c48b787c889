/*
 * Passes a light outward or inward through turning rings, from button to button, until it reaches
 * a lamp. Setup gathers rings, lamp sectors and buttons and notes in m_Found whether they are
 * complete; the start event checks the bindings, sets m_Playable and starts the rotations. The
 * centre and each lit button fire m_RingSignal with a ring number and an angle range, and dark
 * buttons of that ring light up if their present sector overlaps it. A signal for the number after
 * the last ring goes to the lamps, which answer with a script event to the level.
 */
#include "game/minigames/gun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/motions.h"
#include "qe/area_object.h"
#include "qe/group_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
using lk::misc::FloatVector;

namespace
{
// The angle of the negative x axis, which is also the upper end of what atan2 returns.
const float kPi = std::atan2(0.0f, -1.0f);

// The whole text must be a number that fits: "12" and "-3" pass, while "12a", " 12", "+3", an
// empty text and an overflowing value fail.
bool ParseDecimal(const std::string& text, int32_t& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && at != text.data();
}

qe::CSceneObject* BoundObject(const lk::gui::CBaseWidget& widget, const char* child)
{
    return FindChildSceneObject(&widget, CMinigame::Name(child));
}

// The first two points of an area object; false for anything else.
bool TwoPoints(const qe::CSceneObject* object, FloatVector& p0, FloatVector& p1)
{
    // The cast gives null for a null object, so the type test after it has an object to ask. On
    // failure p0 and p1 keep their values.
    const auto* area = dynamic_cast<const qe::CAreaObject*>(object);
    if (area == nullptr || object->GetType() != qe::CSceneObject::kTypeArea || area->GetPoints().size() < 2)
        return false;
    p0 = area->GetPoints()[0];
    p1 = area->GetPoints()[1];
    return true;
}
} // namespace

// Testing the ends of both ranges covers the case where one lies wholly inside the other: for {0,
// 3} and {1, 2} the ends of the second are found in the first. Ends count as inside, so {0, 1} and
// {1, 2} overlap.
bool RangesOverlap(const CGun::Range& a, const CGun::Range& b)
{
    const auto within = [](float v, const CGun::Range& r) { return v >= r.first && v <= r.second; };
    return within(b.first, a) || within(b.second, a) || within(a.first, b) || within(a.second, b);
}

// The bearings of both points, smaller first. About (0, 0) the points (1, 1) and (1, -1) give
// -pi/4 to pi/4, whichever is passed first.
CGun::Range BearingRange(const FloatVector& p0, const FloatVector& p1, const FloatVector& centre)
{
    const float a0 = std::atan2(p0.y - centre.y, p0.x - centre.x);
    const float a1 = std::atan2(p1.y - centre.y, p1.x - centre.x);
    return {std::min(a0, a1), std::max(a0, a1)};
}

// The button ---------------------------------------------------------------------------------------------------

CGun::CButton::CButton(CGun& gun) : m_Gun(gun) {}

CGun::CButton::~CButton() = default;

bool CGun::CButton::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool loaded = CUniversalButtonWidget::LoadFromTemplate(node, context);
    if (node.HasValue("ring_id"))
    {
        const std::string& text = node.GetValue("ring_id");
        // An empty "ring_id" is accepted and means 0; whether such a ring exists is for
        // CheckBindings to find out. Text that does not parse is remembered here and makes Setup
        // refuse the content.
        m_RingId = 0;
        m_ValidRingId = text.empty() || ParseDecimal(text, m_RingId);
        if (!m_ValidRingId)
            LK_LOG("game", 3, "%s: button '%s' has a \"ring_id\" that is no integer: '%s'", m_Gun.GetId().c_str(),
                   GetId().c_str(), text.c_str());
    }
    // The words are searched for anywhere in the value, so "forward backward" sets both bits.
    // Without either word the button can be lit and pressed but passes nothing on.
    m_Directions = 0;
    if (node.HasValue("directions"))
    {
        const std::string& directions = node.GetValue("directions");
        if (directions.find("forward") != std::string::npos)
            m_Directions |= kForward;
        if (directions.find("backward") != std::string::npos)
            m_Directions |= kBackward;
    }
    return loaded;
}

qe::CSceneObject* CGun::CButton::GetAreaObject() const
{
    return BoundObject(*this, "area");
}

qe::CSceneObject* CGun::CButton::GetGlowObject() const
{
    return BoundObject(*this, "glow");
}

// Nothing is looked up until the gun has accepted its content, since the ring and the glow are
// used here without a null test. The scene decides the first state: a button whose glow is visible
// starts lit.
void CGun::CButton::OnStarted()
{
    if (!m_Gun.IsPlayable())
        return;
    const qe::CSceneObject* ring = m_Gun.GetRings()->FindObject(qe::LevelText(lk::IntToString(m_RingId)));
    ComputeAngles(ring->GetPosition());
    SetActive(!GetGlowObject()->HasFlag(qe::CSceneObject::kHidden));
}

// Stores the sector as the area's points lie at the start; GetCurrentRange later adds the
// rotation. Without two points the stored angles stay as they were.
void CGun::CButton::ComputeAngles(const FloatVector& centre)
{
    FloatVector p0;
    FloatVector p1;
    if (!TwoPoints(GetAreaObject(), p0, p1))
        return;
    const Range range = BearingRange(p0, p1, centre);
    m_AngleMin = range.first;
    m_AngleMax = range.second;
}

// Keeps three things in step: m_Active, the disabled flag of the button and the hidden flag of its
// glow. A dark button thus takes no clicks, but it can still be lit by a signal.
void CGun::CButton::SetActive(bool lit)
{
    m_Active = lit;
    lk::gui::CBaseWidget* glow = FindChildWidget(this, Name("glow"));
    const auto hidden = static_cast<uint32_t>(kHidden);
    const auto disabled = static_cast<uint32_t>(kDisabled);
    if (lit)
    {
        SetFlags(GetFlags() & ~disabled);
        if (glow != nullptr)
            glow->SetFlags(glow->GetFlags() & ~hidden);
    }
    else
    {
        SetFlags(GetFlags() | disabled);
        if (glow != nullptr)
            glow->SetFlags(glow->GetFlags() | hidden);
    }
}

CGun::Range CGun::CButton::GetCurrentRange() const
{
    const qe::CSceneObject* glow = GetGlowObject();
    float a = glow != nullptr ? glow->GetAngle() : 0.0f;
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a < -kPi)
        a += 2.0f * kPi;
    Range range{m_AngleMin + a, m_AngleMax + a};
    // Both ends move by the same full turn, which keeps the width of the sector. The lower end
    // decides when to stop.
    while (range.first > kPi)
    {
        range.first -= 2.0f * kPi;
        range.second -= 2.0f * kPi;
    }
    while (range.first < -kPi)
    {
        range.first += 2.0f * kPi;
        range.second += 2.0f * kPi;
    }
    return range;
}

void CGun::CButton::OnPressed()
{
    if (!m_Active)
        return;
    m_Gun.PlayClip("click_button_sound");
    // The range is taken once, so both directions send the same sector even though the rings keep
    // turning.
    const Range range = GetCurrentRange();
    // A button on ring 2 with both directions signals ring 3 and then ring 1. From the outermost
    // ring, forward gives the number the lamps listen for.
    if ((m_Directions & kForward) != 0)
        m_Gun.m_RingSignal.Fire(m_RingId + 1, range);
    if ((m_Directions & kBackward) != 0)
        m_Gun.m_RingSignal.Fire(m_RingId - 1, range);
    // The light leaves the button whether or not another one caught it, so a badly timed press
    // loses it.
    SetActive(false);
}

// Only a dark button on the named ring reacts, and it compares its sector at this very moment,
// which is what makes the timing of a press matter.
void CGun::CButton::OnRingSignal(int32_t ring, const Range& range)
{
    if (ring != m_RingId || m_Active)
        return;
    const Range current = GetCurrentRange();
    if (!RangesOverlap(current, range))
        return;
    LK_LOG("game", 1, "ang: %f %f, cur: %f %f", static_cast<double>(range.first), static_cast<double>(range.second),
           static_cast<double>(current.first), static_cast<double>(current.second));
    lk::diag::GetLog()->Flush();
    SetActive(true);
}

// The gun --------------------------------------------------------------------------------------------------------

CGun::CGun(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

// The buttons refer to the gun and listen to its signal, so they are removed while both still
// exist. The list of raw pointers is emptied first.
CGun::~CGun()
{
    m_Buttons.clear();
    RemoveAllChildren(false);
}

void CGun::Setup()
{
    qe::CScene* scene = GetScene();
    // Missing content clears m_Found but does not end Setup: the template is loaded all the same,
    // and OnStarted refuses the content afterwards.
    m_Found = scene != nullptr;
    if (m_Found && !scene->TryFindGroup(qe::LevelText("rings"), m_Rings))
    {
        LK_LOG("game", 3, "%s: the scene has no group \"rings\"", GetId().c_str());
        m_Rings = nullptr;
        m_Found = false;
    }
    // Subscribed before the template creates any button, so that the gun's handler stands ahead of
    // the buttons' own, which rely on the m_Playable it sets.
    m_Listener.On(MinigameStartedEvent().Get(GetId()), [this](const MinigamePtr&) { OnStarted(); });
    const qe::CSceneObject* first = m_Rings != nullptr ? m_Rings->FindObject(qe::LevelText("1")) : nullptr;
    if (m_Rings != nullptr && first == nullptr)
    {
        LK_LOG("game", 3, "%s: the group \"rings\" has no ring \"1\"", GetId().c_str());
        m_Found = false;
    }
    qe::CGroupObject* lamps = nullptr;
    if (m_Found && !scene->TryFindGroup(qe::LevelText("lamp_areas"), lamps))
    {
        LK_LOG("game", 3, "%s: the scene has no group \"lamp_areas\"", GetId().c_str());
        m_Found = false;
    }
    // The loop runs only with m_Found set, which also means that ring "1" exists; its position is
    // the centre for all lamp sectors.
    for (int32_t i = 1; m_Found && i <= kLampCount; ++i)
    {
        const qe::LevelText id(lk::IntToString(i));
        qe::CAreaObject* area = nullptr;
        FloatVector p0;
        FloatVector p1;
        // The group's lookup reports a missing area itself.
        if (!lamps->TryFindArea(id, area))
            static_cast<void>(lamps->FindArea(id));
        // The general lookup must give the same object as the area lookup, so an id that leads to
        // something else there is refused.
        if (!TwoPoints(area, p0, p1) || area != lamps->FindObject(id))
        {
            LK_LOG("game", 3, "%s: lamp area \"%d\" is missing or has fewer than two points", GetId().c_str(), i);
            m_Found = false;
            break;
        }
        // Lamp 1 is stored at index 0, lamp 2 at index 1 and so on; OnLampSignal adds the 1 back.
        // The sectors are computed once and not updated.
        m_LampSectors.push_back(BearingRange(p0, p1, first->GetPosition()));
    }
    m_Listener.On(m_RingSignal, [this](int32_t ring, const Range& range) { OnLampSignal(ring, range); });
    RegisterLocalWidgetType(Name("button"), [this] { return CreateButton(); });
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(scene));
    RegisterLocalWidgetType(Name("center_button"), [this] { return CreateCenterButton(); });
    static_cast<void>(ApplyTemplate(GetId()));
    // The ring ids are known only after the template has been read, hence this check at the end.
    for (const CButton* button : m_Buttons)
    {
        if (!button->HasValidRingId())
            m_Found = false;
    }
}

lk::gui::WidgetPtr CGun::CreateButton()
{
    const boost::intrusive_ptr<CButton> button(new CButton(*this));
    CButton* raw = button.get();
    m_Buttons.push_back(raw);
    // Held by the button: it may go before the gun.
    button->Once(MinigameStartedEvent().Get(GetId()), [raw](const MinigamePtr&) { raw->OnStarted(); });
    button->On(m_RingSignal, [raw](int32_t ring, const Range& range) { raw->OnRingSignal(ring, range); });
    button->SetPressedCallback([raw] { raw->OnPressed(); });
    return button;
}

lk::gui::WidgetPtr CGun::CreateCenterButton()
{
    using Center = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
    const boost::intrusive_ptr<Center> button(new Center(GetScene()));
    button->SetPressedCallback([this] { OnCenterPressed(); });
    return button;
}

// Goes through all bindings and logs each fault before answering. It uses the scene and m_Rings
// without a test and may therefore run only when m_Found is true. What it accepts, the start of
// the buttons and the rotations use without further null tests.
bool CGun::CheckBindings() const
{
    bool ok = true;
    const auto ring = [this](const Name& id) { return m_Rings->FindObject(qe::LevelText(id.c_str())); };
    for (const CButton* button : m_Buttons)
    {
        FloatVector p0;
        FloatVector p1;
        if (!TwoPoints(button->GetAreaObject(), p0, p1))
        {
            LK_LOG("game", 3, "%s: button '%s' has no child \"area\" bound to an area object of two points or more",
                   GetId().c_str(), button->GetId().c_str());
            ok = false;
        }
        if (button->GetGlowObject() == nullptr)
        {
            LK_LOG("game", 3, "%s: button '%s' has no child \"glow\" bound to a scene object", GetId().c_str(),
                   button->GetId().c_str());
            ok = false;
        }
        if (ring(Name(lk::IntToString(button->m_RingId))) == nullptr)
        {
            LK_LOG("game", 3, "%s: button '%s' names no ring %d", GetId().c_str(), button->GetId().c_str(),
                   button->m_RingId);
            ok = false;
        }
    }
    for (const char* group : {"buttons", "button_glows"})
    {
        qe::CGroupObject* found = nullptr;
        if (!GetScene()->TryFindGroup(qe::LevelText(group), found))
        {
            LK_LOG("game", 3, "%s: the scene has no group \"%s\"", GetId().c_str(), group);
            ok = false;
            continue;
        }
        // The label of each object is the id of the ring it turns with, so a label without a ring
        // would leave it no pivot.
        for (const std::unique_ptr<qe::CSceneObject>& object : found->GetObjects())
        {
            if (ring(Name(object->GetLabel())) == nullptr)
            {
                LK_LOG("game", 3, "%s: '%s' of \"%s\" is labelled with no ring ('%s')", GetId().c_str(),
                       object->GetId().c_str(), group, object->GetLabel());
                ok = false;
            }
        }
    }
    // The numbers must run without a gap because signals move by one ring at a time and the lamps
    // answer to the count plus one. Three rings named 1, 2 and 4 fail at 3.
    const size_t count = m_Rings->GetChildCount();
    for (size_t i = 1; i <= count; ++i)
    {
        if (ring(Name(lk::IntToString(static_cast<int32_t>(i)))) == nullptr)
        {
            LK_LOG("game", 3, "%s: the rings are not numbered 1 to %zu", GetId().c_str(), count);
            ok = false;
            break;
        }
    }
    return ok;
}

void CGun::OnStarted()
{
    // Once accepted, the content is not checked again; a further start event goes straight to the
    // rotations.
    if (!m_Playable)
    {
        // The order matters: CheckBindings is not entered unless Setup found the scene and its
        // groups.
        m_Playable = m_Found && CheckBindings();
        if (!m_Playable)
        {
            LK_LOG("game", 3, "%s: the content is refused: the rings stay still", GetId().c_str());
            for (CButton* button : m_Buttons)
                button->AddFlags(kDisabled);
            return;
        }
    }
    for (const std::unique_ptr<qe::CSceneObject>& ring : m_Rings->GetObjects())
        StartRotation(ring.get(), Name(ring->GetId().c_str()), ring->GetPosition());
    // Buttons and glows turn about their ring's position and read the time and turns of the same
    // ring id, which keeps them in step with it.
    for (const char* group : {"buttons", "button_glows"})
    {
        for (const std::unique_ptr<qe::CSceneObject>& object :
             GetScene()->FindGroup(qe::LevelText(group))->GetObjects())
        {
            const Name ring(object->GetLabel());
            StartRotation(object.get(), ring, m_Rings->FindObject(qe::LevelText(ring.c_str()))->GetPosition());
        }
    }
}

void CGun::StartRotation(qe::CSceneObject* object, const Name& ringId, const FloatVector& pivot)
{
    // The object is first turned back to angle 0, so every start begins from the same pose,
    // however far an earlier rotation had come.
    TurnObjectAbout(object, pivot, -object->GetAngle());
    const std::string id(ringId.c_str());
    const int32_t time = GetArgumentInt(Name(("time_" + id).c_str()));
    const int32_t turns = GetArgumentInt(Name(("rotation_" + id).c_str()));
    // The argument counts whole turns: 2 becomes 720 degrees or about 12.566 radians, and a
    // negative number turns the other way.
    const float angle = static_cast<float>(turns) * 360.0f * kPi / 180.0f;
    // A negative time is raised to 0, since the cast to unsigned would make it enormous.
    AddTurn(object, pivot, angle, static_cast<uint32_t>(std::max(time, 0)));
}

// Each rotation adds the next one with the same values when it ends, so the object keeps turning.
// As the angle is a whole number of turns, one round ends in the pose where the next begins and no
// jump is seen.
void CGun::AddTurn(qe::CSceneObject* object, const FloatVector& pivot, float angle, uint32_t duration)
{
    GetActions().Add(new CAction<CRotateAction>(object, pivot, angle, duration,
                                                [this, object, pivot, angle, duration](CAction<CRotateAction>&) {
                                                    AddTurn(object, pivot, angle, duration);
                                                }),
                     nullptr, nullptr, true);
}

void CGun::OnCenterPressed()
{
    if (!m_Playable)
        return;
    // The full circle overlaps any sector, because GetCurrentRange keeps the lower end between -pi
    // and pi. So every dark button on ring 1 lights, wherever it has turned.
    m_RingSignal.Fire(1, Range{-kPi, kPi});
    PlayClip("click_center_sound");
}

void CGun::OnLampSignal(int32_t ring, const Range& range)
{
    // With three rings only the number 4 means the lamps. A backward signal from ring 1 carries 0
    // and lights no lamp.
    if (!m_Playable || static_cast<size_t>(ring) != m_Rings->GetChildCount() + 1)
        return;
    // The loop does not stop at the first hit: a wide range may reach several lamps, and each
    // posts its own event.
    for (size_t i = 0; i < m_LampSectors.size(); ++i)
    {
        if (!RangesOverlap(m_LampSectors[i], range))
            continue;
        qe::CScene* scene = GetScene();
        if (scene != nullptr && scene->GetLevel() != nullptr)
            scene->GetLevel()->PostScriptEvent(
                {{qe::LevelText("minigame"), qe::LevelText("gun")},
                 {qe::LevelText("light"), qe::LevelText(lk::IntToString(static_cast<int32_t>(i + 1)))}});
    }
}

void CGun::PlayClip(const char* id)
{
    qe::CScene* scene = GetScene();
    // Without a scene a null clip is handed on in place of a lookup.
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText(id)) : nullptr);
}

qe::CMinigameBase* CreateGunMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CGun(id, GetMinigameParentState(id));
}

void RegisterGunMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CGun::kName), &CreateGunMinigame);
}
} // namespace game
