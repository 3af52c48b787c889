/*
 * Runs a picture-matching puzzle as a chain of timed actions and per-ring events. Setup finds the
 * scene objects, puts the targets in random order and builds the buttons; the start of the
 * minigame then sets off the first shuffle. A press passes through OnButtonPressed to RotateGroup
 * or SelectGroup, which change the ring's state and put motions on the "action_holder" list, next
 * to a delay whose callback finishes the step. The events fired on the way enable and disable the
 * buttons. Everything that moves depends on m_Playable, which is settled once in Setup.
 */
#include "game/minigames/lens_minigame.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/motions.h"
#include "game/widgets/universal_button_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
constexpr uint32_t kHiddenFlag = qe::CSceneObject::kHidden;
// Looked up in every "buttons_N" group. "overed_c" is also the ring's highlight, so the highlight
// turns with the ring.
const char* const kButtonParts[] = {"normal_l", "overed_l", "normal_r", "overed_r", "normal_c", "overed_c"};

// Null is accepted because FindBoard keeps going after a missing object and still passes it here.
void SetObjectHidden(qe::CSceneObject* object, bool hidden)
{
    if (object != nullptr)
        object->SetFlags(hidden ? object->GetFlags() | kHiddenFlag : object->GetFlags() & ~kHiddenFlag);
}

void SetDisabled(lk::gui::CBaseWidget& widget, bool disabled)
{
    const uint32_t flags = widget.GetFlags();
    widget.SetFlags(disabled ? flags | lk::gui::CBaseWidget::kDisabled : flags & ~lk::gui::CBaseWidget::kDisabled);
}

std::string Numbered(const char* stem, int32_t n)
{
    return std::string(stem) + std::to_string(n);
}

// Turns and clips are followed up by a delay of the same length rather than by a callback of their
// own, so a changed duration has to change in both places.
void Delay(qe::actions::CActionList& list, uint32_t ms, std::function<void()> done)
{
    list.Add(new CAction<qe::actions::CDelayAction>(
                 ms, nullptr, [done = std::move(done)](CAction<qe::actions::CDelayAction>&) { done(); }),
             nullptr, nullptr, true);
}
} // namespace

CLensMinigame::CLensMinigame(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

// Members are destroyed before the base class, so children left to the base destructor would
// outlive m_Events. m_Buttons holds plain pointers and is emptied before the widgets go.
CLensMinigame::~CLensMinigame()
{
    // The buttons hear the local events: they go while the events stand.
    m_Buttons.clear();
    RemoveAllChildren(false);
}

int32_t CLensMinigame::RingOf(const Name& id)
{
    const char first = id.c_str()[0];
    // "1L" gives 0 and "3" gives 2; "4" and an empty id, whose first character is the terminator,
    // give -1.
    return first >= '1' && first < '1' + kRingCount ? first - '1' : -1;
}

int32_t CLensMinigame::GetTargetValue() const
{
    return m_Target != m_Targets.end() ? *m_Target : -1;
}

// The last key is the zero-based ring, not the digit of the button id: the buttons "2", "2L" and
// so on listen under "1". Firing and listening both go through here, which keeps the keys in step.
CEvents<>& CLensMinigame::RingEvent(const char* first, const char* second, int32_t ring)
{
    return m_Events.Get(Name(first)).Get(Name(second)).Get(Name(std::to_string(ring).c_str()));
}

CEvents<>& CLensMinigame::RingEvent(const char* first, int32_t ring)
{
    return m_Events.Get(Name(first)).Get(Name(std::to_string(ring).c_str()));
}

// Null when the child is absent or is not a layout widget. Setup clears m_Playable in that case,
// which is why the methods that check m_Playable first dereference the result directly.
qe::actions::CActionList* CLensMinigame::Holder() const
{
    auto* holder = dynamic_cast<CLayoutWidget*>(FindChild(Name("action_holder")));
    return holder != nullptr ? &holder->GetActions() : nullptr;
}

void CLensMinigame::Setup()
{
    m_Playable = FindBoard();
    if (m_Playable)
    {
        // Fisher-Yates over the six values.
        std::vector<int32_t> order = {0, 1, 2, 3, 4, 5};
        // Swapping each place with a random one from 0 up to itself makes all orders equally
        // likely; the same seed gives the same order.
        std::mt19937 engine(GetMinigameSeed());
        for (size_t i = 1; i < order.size(); ++i)
            std::swap(order[i], order[std::uniform_int_distribution<size_t>(0, i)(engine)]);
        // Kept in a list because NextStage erases a solved value while m_Target points at another
        // one, and a list leaves that iterator valid.
        m_Targets.assign(order.begin(), order.end());
        m_Target = m_Targets.begin();
        // This first picture is only shown until the middle of the opening shuffle, which moves
        // the target on. With the order 4, 1, 5 and so on, the first picture to match is 1.
        SetObjectHidden(m_MainIcons[static_cast<size_t>(*m_Target)], false);
        Once(m_OnStarted, [this] { Shuffle(true); });
        for (qe::CClipObject* valve : m_Valves)
        {
            valve->Play();
            valve->Stop();
        }
    }
    RegisterLayoutTypes();
    // Can only be tested here, since the holder is a child that the template creates.
    if (m_Playable && Holder() == nullptr)
    {
        LK_LOG("game", 3, "%s: the template has no layout child \"action_holder\": the rings stay still",
               GetId().c_str());
        m_Playable = false;
    }
    // Only logs: a badly named button does not stop the board, because its presses and wiring are
    // dropped wherever RingOf gives -1.
    static_cast<void>(CheckButtons());
}

bool CLensMinigame::FindBoard()
{
    qe::CScene* scene = GetScene();
    if (scene == nullptr)
        return false;
    bool ok = true;
    // Records the failure without returning, so one run logs every missing object instead of just
    // the first.
    const auto missing = [&](const std::string& what) {
        LK_LOG("game", 3, "%s: %s is missing: the rings stay still", GetId().c_str(), what.c_str());
        ok = false;
    };
    m_Center = {GetArgument<float>(Name("X")), GetArgument<float>(Name("Y"))};
    for (int32_t k = 1; k <= kPictureCount; ++k)
    {
        const std::string arg = Numbered("main_icon", k);
        qe::CSceneObject* icon = GetArgument<qe::CSceneObject*>(Name(arg.c_str()));
        if (icon == nullptr)
            missing("the object of the argument \"" + arg + "\"");
        SetObjectHidden(icon, true);
        m_MainIcons[static_cast<size_t>(k - 1)] = icon;
    }
    for (int32_t n = 1; n <= kRingCount; ++n)
    {
        LensGroup& group = m_Groups[static_cast<size_t>(n - 1)];
        const std::string iconsId = Numbered("icons_", n);
        auto* icons = dynamic_cast<qe::CGroupObject*>(scene->FindObject(qe::LevelText(iconsId.c_str())));
        if (icons == nullptr)
            missing("the group \"" + iconsId + "\"");
        for (int32_t k = 1; k <= kPictureCount; ++k)
        {
            qe::CSceneObject* icon =
                icons != nullptr ? icons->FindObject(qe::LevelText(std::to_string(k).c_str())) : nullptr;
            if (icons != nullptr && icon == nullptr)
                missing("the picture \"" + std::to_string(k) + "\" of \"" + iconsId + "\"");
            SetObjectHidden(icon, true);
            group.m_Icons[static_cast<size_t>(k - 1)] = icon;
        }
        // Each ring starts with picture 0 visible and the other five hidden; from here on
        // m_Current must name the picture that is shown or about to be shown.
        group.m_Current = 0;
        SetObjectHidden(group.m_Icons[0], false);
        // The lens has to be found before it is added to m_Parts below. The circle stays out of
        // m_Parts, so a shuffle turns it but a player's turn leaves it still.
        for (auto [member, stem] : {std::pair{&group.m_Circle, "circle"}, std::pair{&group.m_Lens, "lens"}})
        {
            const std::string arg = Numbered(stem, n);
            *member = GetArgument<qe::CSceneObject*>(Name(arg.c_str()));
            if (*member == nullptr)
                missing("the object of the argument \"" + arg + "\"");
        }
        const std::string buttonsId = Numbered("buttons_", n);
        auto* buttons = dynamic_cast<qe::CGroupObject*>(scene->FindObject(qe::LevelText(buttonsId.c_str())));
        if (buttons == nullptr)
        {
            missing("the group \"" + buttonsId + "\"");
            continue;
        }
        qe::CImageObject* highlight = nullptr;
        if (!buttons->TryFindImage(qe::LevelText("overed_c"), highlight))
            missing("the image \"overed_c\" of \"" + buttonsId + "\"");
        group.m_Highlight = highlight;
        for (const char* part : kButtonParts)
        {
            qe::CSceneObject* object = buttons->FindObject(qe::LevelText(part));
            if (object == nullptr)
                missing("the picture \"" + std::string(part) + "\" of \"" + buttonsId + "\"");
            group.m_Parts.push_back(object);
        }
        group.m_Parts.push_back(group.m_Lens);
    }
    for (int32_t n = 1; n <= kStageCount; ++n)
    {
        // The block's arguments must be spelled exactly as this stem, followed by 1 to 3.
        const std::string arg = Numbered("vavle", n);
        m_Valves[static_cast<size_t>(n - 1)] = GetArgument<qe::CClipObject*>(Name(arg.c_str()));
        if (m_Valves[static_cast<size_t>(n - 1)] == nullptr)
            missing("the clip of the argument \"" + arg + "\"");
    }
    m_Gateway = GetArgument<qe::CImageObject*>(Name("gateway"));
    if (m_Gateway == nullptr)
        missing("the image of the argument \"gateway\"");
    return ok;
}

void CLensMinigame::RegisterLayoutTypes()
{
    // The types come before ApplyTemplate, which needs their creators to build the widgets that
    // name them.
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("rotate_button"), [this] { return CreateButton(true); });
    RegisterLocalWidgetType(Name("select_button"), [this] { return CreateButton(false); });
    static_cast<void>(ApplyTemplate(GetId()));
}

lk::gui::WidgetPtr CLensMinigame::CreateButton(bool rotate)
{
    const boost::intrusive_ptr<CUniversalButtonWidget> button(new CUniversalButtonWidget());
    CUniversalButtonWidget* raw = button.get();
    m_Buttons.push_back(raw);
    button->SetPressedCallback([this, raw, rotate] { OnButtonPressed(*raw, rotate); });
    // Wiring waits for the start because it reads the ring from the button's id, and the widget
    // created here has not been given one yet.
    On(MinigameStartedEvent().Get(GetId()), [this, raw, rotate](const MinigamePtr&) { WireButton(*raw, rotate); });
    return button;
}

bool CLensMinigame::CheckButtons() const
{
    bool ok = true;
    for (const CUniversalButtonWidget* button : m_Buttons)
    {
        if (RingOf(button->GetId()) < 0)
        {
            LK_LOG("game", 3, "%s: button '%s' names no ring (its id must start with \"1\" to \"3\"): ignored",
                   GetId().c_str(), button->GetId().c_str());
            ok = false;
        }
    }
    return ok;
}

// The select button carries the ring's state: its "inactive" handler clears m_Active, while a
// rotate button only disables itself. Capturing the group by reference is sound because m_Groups
// is a fixed array that lives as long as the minigame.
void CLensMinigame::WireButton(CUniversalButtonWidget& button, bool rotate)
{
    const int32_t ring = RingOf(button.GetId());
    if (!m_Playable || ring < 0)
        return;
    BindGroupButton(button);
    CUniversalButtonWidget* raw = &button;
    if (rotate)
    {
        button.On(RingEvent("inactive", ring), [raw] { SetDisabled(*raw, true); });
        return;
    }
    LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    button.On(RingEvent("active", ring), [&group] { SetObjectHidden(group.m_Highlight, true); });
    button.On(RingEvent("inactive", ring), [raw, &group] {
        group.m_Active = false;
        SetDisabled(*raw, true);
    });
}

void CLensMinigame::BindGroupButton(CUniversalButtonWidget& button)
{
    const int32_t ring = RingOf(button.GetId());
    if (ring < 0)
        return;
    CUniversalButtonWidget* raw = &button;
    const LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    button.On(RingEvent("rotate", "start", ring), [raw] { SetDisabled(*raw, true); });
    button.On(RingEvent("rotate", "end", ring), [raw, &group] {
        // The end of a turn must not enable the buttons of a locked ring.
        if (group.m_Active)
            SetDisabled(*raw, false);
    });
    button.On(RingEvent("active", ring), [raw] { SetDisabled(*raw, false); });
}

void CLensMinigame::OnButtonPressed(const CUniversalButtonWidget& button, bool rotate)
{
    const int32_t ring = RingOf(button.GetId());
    if (ring < 0)
        return;
    // Index 1 is within the string, since a valid ring means the id has at least one character;
    // for a bare "2" it is the terminator, which turns forward. "2L" turns ring 1 by -1.
    if (rotate)
        RotateGroup(ring, button.GetId().c_str()[1] == 'L' ? -1 : 1);
    else
        SelectGroup(ring);
}

void CLensMinigame::ActivateGroups()
{
    for (int32_t g = 0; g < kRingCount; ++g)
    {
        // Set before the event fires, so that a handler already sees the ring as active.
        m_Groups[static_cast<size_t>(g)].m_Active = true;
        RingEvent("active", g).Fire();
    }
}

// Lens and pictures get the same angle about the same centre, so they keep their places relative
// to each other. Call it only on a playable board, as the holder is not tested.
void CLensMinigame::TurnRing(LensGroup& group, int32_t degrees, uint32_t duration)
{
    qe::actions::CActionList& holder = *Holder();
    for (qe::CSceneObject* part : group.m_Parts)
        holder.Add(new CRotateAction(part, m_Center, degrees, duration), nullptr, nullptr, true);
    for (qe::CSceneObject* icon : group.m_Icons)
        holder.Add(new CCircleAction(icon, m_Center, degrees, duration), nullptr, nullptr, true);
}

void CLensMinigame::Shuffle(bool newPictures)
{
    // The start handler is bound before the template is checked for its holder, so m_Playable has
    // to be tested again here.
    qe::actions::CActionList* holder = m_Playable ? Holder() : nullptr;
    if (holder == nullptr)
        return;
    // Must come before the "rotate" "start" events below: activation enables the buttons and the
    // start of the turn disables them. The other way round they would stay enabled during the
    // shuffle. It also unlocks rings that were already matched.
    ActivateGroups();
    // A negative duration would become a huge unsigned delay, hence the floor of 0.
    const uint32_t d = static_cast<uint32_t>(std::max(m_Gateway->GetAnimationDuration(), 0));
    m_Gateway->ResetAnimation();
    // The target changes halfway through the gateway's animation; the rings finish at its full
    // length.
    Delay(*holder, d / 2, [this] { AdvanceTarget(); });
    std::mt19937 engine(GetMinigameSeed());
    for (int32_t g = 0; g < kRingCount; ++g)
    {
        LensGroup& group = m_Groups[static_cast<size_t>(g)];
        RingEvent("rotate", "start", g).Fire();
        // A count rather than a flag, because a wrong pick on one ring can shuffle another that
        // the player is still turning. That ring then stands at 2 and refuses presses until both
        // turns have ended.
        ++group.m_Turning;
        // With new pictures the old one is hidden now and the drawn one appears in FinishShuffle.
        // Without them, after a wrong pick, the same picture stays in view while the ring turns.
        if (newPictures)
        {
            SetObjectHidden(group.m_Icons[static_cast<size_t>(group.m_Current)], true);
            group.m_Current = std::uniform_int_distribution<int32_t>(0, kPictureCount - 1)(engine);
        }
        const int32_t direction = std::uniform_int_distribution<int32_t>(0, 1)(engine) == 0 ? 1 : -1;
        // One to six steps, so the ring always moves: a draw of 3 with direction -1 gives 4 * -1 *
        // 60 = -240 degrees, and six steps make a full circle.
        const int32_t steps = std::uniform_int_distribution<int32_t>(0, 5)(engine) + 1;
        const int32_t degrees = steps * direction * kStepDegrees;
        holder->Add(new CRotateAction(group.m_Circle, m_Center, degrees, d), nullptr, nullptr, true);
        TurnRing(group, degrees, d);
        Delay(*holder, d, [this, g, newPictures] { FinishShuffle(g, newPictures); });
    }
    PlayClipAction(*holder, GetScene()->FindClip(qe::LevelText("shuffle_sound")));
}

void CLensMinigame::AdvanceTarget()
{
    // The list is empty when the board was not found, and the end iterator must not be
    // dereferenced.
    if (m_Target == m_Targets.end())
        return;
    SetObjectHidden(m_MainIcons[static_cast<size_t>(*m_Target)], true);
    if (++m_Target == m_Targets.end())
        m_Target = m_Targets.begin();
    SetObjectHidden(m_MainIcons[static_cast<size_t>(*m_Target)], false);
}

void CLensMinigame::FinishShuffle(int32_t ring, bool newPictures)
{
    LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    --group.m_Turning;
    if (newPictures)
        SetObjectHidden(group.m_Icons[static_cast<size_t>(group.m_Current)], false);
    RingEvent("rotate", "end", ring).Fire();
}

void CLensMinigame::RotateGroup(int32_t ring, int32_t direction)
{
    if (!m_Playable || IsCompleted() || m_Stage >= kStageCount || ring < 0 || ring >= kRingCount)
        return;
    LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    if (!group.m_Active || group.m_Turning > 0)
        return;
    // No picture shows during a player's turn; FinishRotation reveals the next one.
    SetObjectHidden(group.m_Icons[static_cast<size_t>(group.m_Current)], true);
    RingEvent("rotate", "start", ring).Fire();
    ++group.m_Turning;
    TurnRing(group, kStepDegrees * direction, kTurnDuration);
    Delay(*Holder(), kTurnDuration, [this, ring, direction] { FinishRotation(ring, direction); });
}

void CLensMinigame::FinishRotation(int32_t ring, int32_t direction)
{
    LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    --group.m_Turning;
    // Adding kPictureCount keeps the sum from going negative, as % would keep the sign: from 0
    // backwards, (0 - 1 + 6) % 6 = 5; from 5 forwards, (5 + 1 + 6) % 6 = 0.
    group.m_Current = (group.m_Current + direction + kPictureCount) % kPictureCount;
    SetObjectHidden(group.m_Icons[static_cast<size_t>(group.m_Current)], false);
    RingEvent("rotate", "end", ring).Fire();
}

void CLensMinigame::SelectGroup(int32_t ring)
{
    if (!m_Playable || IsCompleted() || m_Stage >= kStageCount || ring < 0 || ring >= kRingCount)
        return;
    LensGroup& group = m_Groups[static_cast<size_t>(ring)];
    if (!group.m_Active || group.m_Turning > 0)
        return;
    // A mismatch costs more than this ring: Shuffle activates all three again, so earlier locks
    // are lost, and the target moves on as well.
    if (group.m_Current != GetTargetValue())
    {
        Shuffle(false);
        return;
    }
    RingEvent("inactive", ring).Fire();
    // Locked even when no select button of the ring heard it.
    group.m_Active = false;
    // Stays visible until the next "active" event of the ring, which hides it through the select
    // button.
    SetObjectHidden(group.m_Highlight, false);
    PlayClipAction(*Holder(), GetScene()->FindClip(qe::LevelText("select_sound")));
    CheckStageComplete();
}

// Called after each lock. SelectGroup refuses presses once m_Stage reaches kStageCount, which
// keeps the valve index in range. While the clip plays no ring is active, so neither turns nor
// picks get through.
void CLensMinigame::CheckStageComplete()
{
    if (std::any_of(m_Groups.begin(), m_Groups.end(), [](const LensGroup& group) { return group.m_Active; }))
        return;
    qe::CClipObject* valve = m_Valves[static_cast<size_t>(m_Stage)];
    const auto length = static_cast<uint32_t>(std::max(valve->GetDuration(false), 0));
    valve->Play();
    for (int32_t g = 0; g < kRingCount; ++g)
        RingEvent("inactive", g).Fire();
    Delay(*Holder(), length, [this] { NextStage(); });
}

void CLensMinigame::NextStage()
{
    // A skip during the valve's clip has completed it already.
    if (IsCompleted())
        return;
    if (++m_Stage >= kStageCount)
    {
        Complete();
        return;
    }
    // The solved value cannot be erased yet: m_Target points at it until AdvanceTarget runs
    // halfway through the shuffle, so the erasure waits for the full length.
    const auto ended = m_Target;
    Shuffle(true);
    const uint32_t d = static_cast<uint32_t>(std::max(m_Gateway->GetAnimationDuration(), 0));
    Delay(*Holder(), d, [this, ended] {
        // Moves off the solved value first if it is still current, since erasing it would leave
        // m_Target dangling. Only the first two stages erase one, so at least four of the six
        // values remain.
        if (m_Target == ended)
            AdvanceTarget();
        m_Targets.erase(ended);
    });
}

// The caller receives a plain pointer to a new object; the same id names the minigame and selects
// its parent state.
qe::CMinigameBase* CreateLensMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CLensMinigame(id, GetMinigameParentState(id));
}

void RegisterLensMinigameMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CLensMinigame::kName), &CreateLensMinigame);
}
} // namespace game
