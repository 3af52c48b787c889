/*
 * Buttons inside switch widgets turn glows on and off, and the puzzle completes when the enabled
 * glows are exactly those named in "correct". OnButtonPressed fires an event chosen by the ids of
 * the button and its switch; the glow with the switch's id hears it, m_Enabled is updated and
 * CheckSolved compares the sets. Glows subscribe to these events when the minigame starts, and
 * completion gives them their final look.
 */
#include "game/minigames/tomb_puzzle.h"

#include "game/minigames/puzzle_frame.h"
#include "game/widgets/switch_widget.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
CTombPuzzle::CTombPuzzle(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CTombPuzzle::~CTombPuzzle()
{
    // The glows hear the puzzle's events: they go while the events stand.
    RemoveAllChildren(false);
}

void CTombPuzzle::Setup()
{
    for (const Name& id : SplitWords(GetArgument(Name("correct"))))
        m_Correct.insert(id);
    qe::CScene* scene = GetScene();
    RegisterLocalWidgetType(Name("button"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<Button> button(new Button(scene));
        button->SetPressedCallback([this, raw = button.get()] { OnButtonPressed(*raw); });
        return button;
    });
    RegisterLocalWidgetType(Name("glow"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<Glow> glow(new Glow(scene));
        glow->Once(m_OnStarted, [this, raw = glow.get()] { BindGlow(*raw); });
        glow->Once(m_OnCompleted, [this, raw = glow.get()] { ShowFinalGlow(*raw); });
        return glow;
    });
    static_cast<void>(ApplyTemplate(GetId()));
}

void CTombPuzzle::OnButtonPressed(Button& button)
{
    auto* symbol = dynamic_cast<CSwitchWidget*>(button.GetParent());
    if (symbol == nullptr)
        return;
    // The handlers below may let go of the switch and its buttons.
    const boost::intrusive_ptr<CSwitchWidget> keep(symbol);
    // The ids are copied and the siblings listed before anything is shown, since showing them may
    // change the children walked here.
    const Name buttonId = button.GetId();
    const Name symbolId = symbol->GetId();
    std::vector<Name> others;
    for (const auto& [id, child] : symbol->GetChildren())
    {
        if (id != buttonId)
            others.push_back(id);
    }
    for (const Name& id : others)
        symbol->ShowChildById(id);
    // A button "enable" in a switch "a" reaches the glow "a" through the handlers set in BindGlow.
    m_Events.Get(buttonId).Get(symbolId).Fire();
}

void CTombPuzzle::BindGlow(Glow& glow)
{
    const Name id = glow.GetId();
    glow.On(m_Events.Get(Name("enable")).Get(id), [this, &glow] { OnGlowEnabled(glow); });
    glow.On(m_Events.Get(Name("disable")).Get(id), [this, &glow] { OnGlowDisabled(glow); });
}

void CTombPuzzle::OnGlowEnabled(Glow& glow)
{
    m_Enabled.insert(glow.GetId());
    // Tested before the look changes, so that the winning toggle finds the puzzle completed and
    // shows its glow over no time.
    CheckSolved();
    ShowLook(glow, IsCompleted());
}

void CTombPuzzle::OnGlowDisabled(Glow& glow)
{
    m_Enabled.erase(glow.GetId());
    // Turning a glow off can win too: with "a c" correct and a, b and c enabled, the sets match
    // once b goes out.
    CheckSolved();
    HideLook(glow, IsCompleted());
}

void CTombPuzzle::CheckSolved()
{
    // Toggles after the win find it completed and never complete it again.
    if (!IsCompleted() && m_Enabled == m_Correct)
        Complete();
}

void CTombPuzzle::ShowFinalGlow(Glow& glow)
{
    const uint32_t flags = glow.GetFlags();
    glow.SetFlags(m_Correct.count(glow.GetId()) != 0 ? flags & ~kHidden : flags | kHidden);
}

qe::CMinigameBase* CreateTombPuzzle(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CTombPuzzle(id, GetMinigameParentState(id));
}

void RegisterTombPuzzleMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CTombPuzzle::kName), &CreateTombPuzzle);
}
} // namespace game
