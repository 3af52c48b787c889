/*
 * Checks button presses against a fixed sequence by means of one countdown, m_Remaining, shared by
 * all buttons. A press swaps the button's looks and is compared in CheckButton only once the
 * pressed look reports that it is shown. A match counts down and leaves the button subscribed to
 * the events that release it; a mismatch goes to ResetButton, which restores the full count.
 */
#include "game/minigames/globe.h"

#include <algorithm>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/scene_object_widget.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
CGlobe::CGlobe(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

// The children go while the globe is still whole, because the buttons' handlers hold a pointer to
// it.
CGlobe::~CGlobe()
{
    RemoveAllChildren(false);
}

void CGlobe::Setup()
{
    const std::vector<Name> sequence = SplitWords(GetArgument(Name("sequence")));
    m_Remaining = static_cast<int32_t>(sequence.size());
    if (sequence.empty())
        LK_LOG("game", 3, "%s: the argument \"sequence\" names no button: presses are ignored", GetId().c_str());
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("button"), [this, sequence] { return CreateButton(sequence); });
    static_cast<void>(ApplyTemplate(GetId()));
}

// The state keeps the button as a raw pointer: the button owns the callback and the callback owns
// the state, so an owning pointer would close a circle.
lk::gui::WidgetPtr CGlobe::CreateButton(const std::vector<Name>& sequence)
{
    const boost::intrusive_ptr<CUniversalButtonWidget> button(new CUniversalButtonWidget());
    auto state = std::make_shared<ButtonState>();
    state->m_Length = static_cast<int32_t>(sequence.size());
    state->m_Globe = this;
    state->m_Sequence = sequence;
    state->m_Button = button.get();
    button->SetPressedCallback([state] { state->m_Globe->OnButtonPressed(state); });
    return button;
}

void CGlobe::OnButtonPressed(const std::shared_ptr<ButtonState>& state)
{
    // Past the last entry (or with none) there is nothing to compare with.
    if (state->m_Pressed || m_Remaining <= 0)
        return;
    CUniversalButtonWidget& button = *state->m_Button;
    Check check{state,
                dynamic_cast<CLayout<lk::gui::CWidget>*>(button.FindChild(Name("normal"), false).get()),
                dynamic_cast<CLayout<lk::gui::CWidget>*>(button.FindChild(Name("pressed"), false).get()),
                {}};
    if (check.m_Normal == nullptr || check.m_PressedLook == nullptr)
    {
        LK_LOG("game", 3, "%s: button '%s' lacks its layout children \"normal\" and \"pressed\"", GetId().c_str(),
               button.GetId().c_str());
        return;
    }
    for (const CLayout<lk::gui::CWidget>* look : {check.m_Normal, check.m_PressedLook})
    {
        if (const auto* binding = dynamic_cast<const CSceneObjectBinding*>(look))
        {
            for (const CSceneObjectBinding::BoundObject& entry : binding->GetBoundObjects())
                check.m_Pictures.emplace_back(entry.m_Object);
        }
    }
    // The flag is set before the looks change, so a second press during the fade is ignored. The
    // subscription also comes before ShowLook, or an event fired at once would be missed.
    state->m_Pressed = true;
    button.Once(check.m_PressedLook->m_ShownEvent, [this, check] { CheckButton(check); });
    HideLook(*check.m_Normal);
    ShowLook(*check.m_PressedLook);
}

void CGlobe::CheckButton(const Check& check)
{
    const ButtonState& state = *check.m_State;
    // The entries matched so far are the index of the next one: with a length of 3 and 2
    // remaining, the press is compared with entry 1.
    const int32_t index = state.m_Length - m_Remaining;
    // Only a press compared after the last match (the minigame completed) lands outside the sequence.
    if (index < 0 || index >= static_cast<int32_t>(state.m_Sequence.size()))
        return;
    if (state.m_Sequence[static_cast<size_t>(index)] != state.m_Button->GetId())
    {
        ResetButton(check);
        return;
    }
    PlayClip("select_sound");
    // The last match returns before the release is subscribed, so the final button is not reset by
    // the close.
    if (--m_Remaining == 0)
    {
        Complete();
        return;
    }
    state.m_Button->Once(detail::Any{WidgetEvents::Shown().Get(Name("normal")), MinigameClosedEvent().Get(GetId())},
                         [this, check](auto&&...) { ResetButton(check); });
}

void CGlobe::ResetButton(const Check& check)
{
    // The looks are touched only while none of their pictures has gone; looks without pictures
    // pass the test as well. The count and the flag are restored in either case.
    const bool pictures = std::none_of(check.m_Pictures.begin(), check.m_Pictures.end(),
                                       [](const qe::CSceneObjectRef& picture) { return picture.IsGone(); });
    if (pictures)
    {
        ShowLook(*check.m_Normal);
        HideLook(*check.m_PressedLook);
    }
    // Every release puts back the full count, so a run broken by any button begins again at entry
    // 0.
    m_Remaining = check.m_State->m_Length;
    check.m_State->m_Pressed = false;
    PlayClip("reset_sound");
}

void CGlobe::PlayClip(const char* id)
{
    qe::CScene* scene = GetScene();
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText(id)) : nullptr);
}

qe::CMinigameBase* CreateGlobeMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CGlobe(id, GetMinigameParentState(id));
}

void RegisterGlobeMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CGlobe::kName), &CreateGlobeMinigame);
}
} // namespace game
