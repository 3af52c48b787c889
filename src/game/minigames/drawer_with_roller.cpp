/*
 * Turns clicks on rollers into a row of state texts and completes the minigame when that row
 * equals the wanted one. Setup splits the argument into words, registers the widget factories,
 * loads the template and then refuses rollers whose ids index no word. Each press moves the
 * roller's look and its text in m_Entered at once, then plays a clip; the end of that clip runs
 * the comparison and frees the roller. The RollerState of a roller is shared by its press
 * callback, m_Rollers and the running clip action.
 */
#include "game/minigames/drawer_with_roller.h"

#include <algorithm>
#include <string_view>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using PlayClip = CAction<qe::actions::CPlayClipAction>;

// A state's child is found by the decimal text of its value, so value 2 looks for "2". The result
// is null when no such child exists or it is not a layout widget. The roller itself keeps the
// child alive once the local pointer goes.
CLayout<lk::gui::CWidget>* StateChild(const lk::gui::CBaseWidget& roller, uint32_t value)
{
    const lk::gui::WidgetPtr child = roller.FindChild(CMinigame::Name(std::to_string(value).c_str()), false);
    return dynamic_cast<CLayout<lk::gui::CWidget>*>(child.get());
}
} // namespace

CDrawerWithRoller::CDrawerWithRoller(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState)
{
}

CDrawerWithRoller::~CDrawerWithRoller()
{
    // The rollers' callbacks and listeners point here.
    RemoveAllChildren(false);
}

void CDrawerWithRoller::Setup()
{
    // Every roller starts from a copy of this prototype: not busy, value 0, same owner and same
    // sequence.
    RollerState prototype;
    prototype.m_Owner = this;
    for (const Name& word : SplitWords(GetArgument(Name("sequence"))))
        prototype.m_Sequence.emplace_back(word.c_str());
    // The entries start as "0" to agree with m_Value 0, so a roller never clicked counts as
    // showing "0". For the words "2 0 1" the second roller is already right.
    m_Entered.assign(prototype.m_Sequence.size(), "0");
    if (prototype.m_Sequence.empty())
        LK_LOG("game", 3, "%s: the argument \"sequence\" names no state: the drawer cannot open", GetId().c_str());
    qe::CScene* scene = GetScene();
    RegisterLocalWidgetType(Name("scene_object"), [this, scene] { return CreateSceneObject(scene); });
    RegisterLocalWidgetType(Name("roller"), [this, scene, prototype] { return CreateRoller(scene, prototype); });
    static_cast<void>(ApplyTemplate(GetId()));
    // The ids are known once the template has loaded them.
    for (const std::shared_ptr<RollerState>& state : m_Rollers)
    {
        if (EntryOf(*state->m_Widget) >= 0)
            continue;
        state->m_Refused = true;
        LK_LOG("game", 3, "%s: roller '%s' is no index below the %zu words of \"sequence\": it is refused",
               GetId().c_str(), state->m_Widget->GetId().c_str(), m_Entered.size());
    }
}

// Only plain digits are accepted, at most nine of them, so std::stoi can neither throw nor
// overflow (999999999 fits an int32_t). With three words "2" gives 2, while "3", "-1" and an empty
// id give -1.
int32_t CDrawerWithRoller::EntryOf(const Roller& roller) const
{
    const std::string_view id(roller.GetId().c_str(), roller.GetId().size());
    if (id.empty() || id.size() > 9 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int32_t index = std::stoi(std::string(id));
    return static_cast<size_t>(index) < m_Entered.size() ? index : -1;
}

lk::gui::WidgetPtr CDrawerWithRoller::CreateSceneObject(qe::CScene* scene)
{
    const boost::intrusive_ptr<CSceneObjectWidget<CLayoutWidget>> widget(new CSceneObjectWidget<CLayoutWidget>(scene));
    // The handler takes the raw pointer because the widget holds its own subscription; an owning
    // pointer would keep the widget alive through itself.
    widget->Once(MinigameStartedEvent().Get(GetId()), [this, raw = widget.get()](const MinigamePtr&) {
        OnSceneObjectStarted(*raw, raw->IsHidden());
    });
    return widget;
}

// A visible clip is stopped and rewound so that it rests at its start until a press plays it.
// Hidden widgets and objects that are no clips are left as they are.
void CDrawerWithRoller::OnSceneObjectStarted(const CSceneObjectBinding& widget, bool hidden)
{
    auto* clip = dynamic_cast<qe::CClipObject*>(widget.GetFirstObject());
    if (hidden || clip == nullptr)
        return;
    clip->Stop();
    clip->AdvanceToTime(0);
}

lk::gui::WidgetPtr CDrawerWithRoller::CreateRoller(qe::CScene* scene, const RollerState& prototype)
{
    const boost::intrusive_ptr<Roller> roller(new Roller(scene));
    auto state = std::make_shared<RollerState>(prototype);
    state->m_Widget = roller.get();
    roller->SetPressedCallback([state] { state->m_Owner->OnRollerPressed(state); });
    m_Rollers.push_back(state);
    return roller;
}

void CDrawerWithRoller::OnRollerPressed(const std::shared_ptr<RollerState>& state)
{
    // The refusal test also protects the write to m_Entered below: past it EntryOf cannot give -1,
    // which as an index would lie far outside the vector.
    if (state->m_Busy || state->m_Refused)
        return;
    Roller& roller = *state->m_Widget;
    const size_t count = roller.GetChildren().size();
    CLayout<lk::gui::CWidget>* shown = StateChild(roller, state->m_Value);
    if (count == 0 || shown == nullptr)
    {
        LK_LOG("game", 3, "%s: roller '%s' has no state '%u': the click is ignored", GetId().c_str(),
               roller.GetId().c_str(), state->m_Value);
        return;
    }
    state->m_Busy = true;
    HideLook(*shown);
    // The number of children is the number of states: with four, state 3 is followed by 0.
    state->m_Value = static_cast<uint32_t>((state->m_Value + 1) % count);
    const std::string value = std::to_string(state->m_Value);
    if (CLayout<lk::gui::CWidget>* next = StateChild(roller, state->m_Value))
        ShowLook(*next);
    // The entry changes at the press and not at the clip's end, so a clip ending on one roller
    // already counts the new state of another that is still turning.
    m_Entered[static_cast<size_t>(EntryOf(roller))] = value;
    auto* clip = dynamic_cast<qe::CClipObject*>(game::FindChildSceneObject(&roller, Name(value.c_str())));
    if (clip == nullptr)
    {
        // Without a clip nothing would ever end the turn.
        LK_LOG("game", 3, "%s: state '%s' of roller '%s' shows no clip", GetId().c_str(), value.c_str(),
               roller.GetId().c_str());
        OnRollerClipDone(*state);
        return;
    }
    GetActions().Add(new PlayClip(clip, false, -1, [this, state](PlayClip&) { OnRollerClipDone(*state); }), nullptr,
                     nullptr, true);
}

void CDrawerWithRoller::OnRollerClipDone(RollerState& state)
{
    // Two rollers may end their clips one after the other on a solved row; the IsCompleted test
    // keeps the second from completing again.
    if (!IsCompleted() && IsSequenceEntered(m_Entered, state.m_Sequence))
        Complete();
    state.m_Busy = false;
}

bool CDrawerWithRoller::IsSequenceEntered(const std::vector<std::string>& entered,
                                          const std::vector<std::string>& sequence)
{
    return entered == sequence;
}

qe::CMinigameBase* CreateDrawerWithRollerMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CDrawerWithRoller(id, GetMinigameParentState(id));
}

void RegisterDrawerWithRollerMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CDrawerWithRoller::kName),
                                                &CreateDrawerWithRollerMinigame);
}
} // namespace game
