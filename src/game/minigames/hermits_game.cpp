/*
 * Links figures into a chain by clicks and completes once the chain equals the configured sequence
 * in either direction. A press reaches OnHermitPressed, which lights the figure's switch and hands
 * the lit look to Select; Select lengthens or shortens the chain, and UpdateSelection then leaves
 * just the chain's end enabled among the linked looks. m_Entered holds the ids and m_Selected the
 * lit looks of the same figures in the same order, so both are pushed, popped and cleared
 * together. Setup registers the local widget types before ApplyTemplate, which builds the widgets
 * from them.
 */
#include "game/minigames/hermits_game.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/switch_widget.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
const CMinigame::Name kNormal("normal");
const CMinigame::Name kLight("light");

qe::CSceneObject* FirstBoundObject(const lk::gui::CBaseWidget& widget)
{
    const auto* binding = dynamic_cast<const CSceneObjectBinding*>(&widget);
    return binding != nullptr ? binding->GetFirstObject() : nullptr;
}
} // namespace

CHermitsGame::CHermitsGame(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CHermitsGame::~CHermitsGame()
{
    // The children's callbacks and subscriptions refer to this object and its events, so the
    // children are removed here, while the members still exist; the base destructor runs after
    // they are gone.
    m_Selected.clear();
    m_LastSelected = nullptr;
    RemoveAllChildren(false);
}

void CHermitsGame::Setup()
{
    m_Sequence = SplitWords(GetArgument(Name("sequence")));
    qe::CScene* scene = GetScene();
    RegisterLocalWidgetType(Name("button"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<Button> button(new Button(scene));
        // The callback captures a plain pointer: an owning one stored inside the button itself
        // would keep the button alive for good.
        button->SetPressedCallback([this, raw = button.get()] { OnHermitPressed(*raw); });
        return button;
    });
    RegisterLocalWidgetType(Name("game_switch_widget"), [this]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<CSwitchWidget> hermit(new CSwitchWidget());
        CSwitchWidget* raw = hermit.get();
        hermit->On(m_ResetEvent, [raw] { raw->ShowChildById(kNormal); });
        m_Listener.On(m_OnSkipped, [this, raw] { RefreshSwitch(*raw); });
        return hermit;
    });
    RegisterLocalWidgetType(Name("reset_button"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<CSceneObjectWidget<CLayoutButtonWidget>> button(
            new CSceneObjectWidget<CLayoutButtonWidget>(scene));
        button->SetPressedCallback([this] { m_ResetEvent.Fire(); });
        return button;
    });
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(scene));
    static_cast<void>(ApplyTemplate(GetId()));
    m_Listener.On(m_ResetEvent, [this] { Reset(); });
}

void CHermitsGame::OnHermitPressed(Button& button)
{
    auto* hermit = dynamic_cast<CSwitchWidget*>(button.GetParent());
    if (hermit == nullptr)
        return;
    hermit->ShowChildById(kLight);
    // The shown child is now the "light" look, so Select gets the same widget for a figure
    // whichever look was clicked and can compare it with the chain's end.
    Select(hermit->GetShownChild(), hermit->GetId());
}

void CHermitsGame::Select(lk::gui::CBaseWidget* widget, const Name& id)
{
    if (widget == nullptr)
        return;
    if (m_LastSelected != nullptr && m_LastSelected == widget)
    {
        PlayClip("deselect_sound");
        if (auto* hermit = dynamic_cast<CSwitchWidget*>(widget->GetParent()))
            hermit->ShowChildById(kNormal);
        m_Selected.pop_back();
        m_Entered.pop_back();
        if (!m_Rays.empty())
        {
            GetScene()->RemoveObject(m_Rays.back());
            m_Rays.pop_back();
        }
    }
    else if (std::find(m_Entered.begin(), m_Entered.end(), id) == m_Entered.end())
    {
        PlayClip("select_sound");
        if (m_LastSelected != nullptr)
            DrawRay(*m_LastSelected, *widget);
        m_Selected.push_back(widget);
        m_Entered.push_back(id);
        // With the sequence "a b c", the chain a, b, c matches forwards and c, b, a backwards. The
        // size test stands before std::equal, which would read past the sequence's end for a
        // longer chain. The chain holds at least one id here, so an empty sequence is never
        // matched.
        const bool forwards = m_Entered == m_Sequence;
        const bool backwards = m_Entered.size() == m_Sequence.size() &&
                               std::equal(m_Entered.begin(), m_Entered.end(), m_Sequence.rbegin());
        if ((forwards || backwards) && !IsCompleted())
            Complete();
    }
    UpdateSelection();
}

void CHermitsGame::DrawRay(lk::gui::CBaseWidget& from, lk::gui::CBaseWidget& to)
{
    qe::CScene* scene = GetScene();
    qe::CSceneObject* ray = scene != nullptr ? scene->FindObject(qe::LevelText("ray")) : nullptr;
    qe::CSceneObject* first = FirstBoundObject(from);
    qe::CSceneObject* second = FirstBoundObject(to);
    if (ray == nullptr || first == nullptr || second == nullptr)
    {
        // The chain still counts; it is only not drawn.
        LK_LOG("game", 3, "%s: no ray drawn: the scene lacks \"ray\" or a figure has no scene object", GetId().c_str());
        return;
    }
    const lk::misc::FloatVector a = first->GetPosition();
    const lk::misc::FloatVector b = second->GetPosition();
    std::unique_ptr<qe::CSceneObject> clone = ray->Clone();
    // The clone is centred between the figures, stretched along its height and turned a quarter
    // further than the bearing, because atan2 measures from the x axis. For a = (0, 0) and b =
    // (30, 40) the centre is (15, 20), the length 50 and the angle about -0.64.
    clone->SetPosition((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    clone->SetSize(ray->GetSize().x, std::hypot(a.x - b.x, a.y - b.y));
    clone->SetAngle(std::atan2(a.y - b.y, a.x - b.x) + std::numbers::pi_v<float> / 2.0f);
    clone->SetFlags(clone->GetFlags() & ~qe::CSceneObject::kHidden);
    // The scene takes ownership below; m_Rays keeps a plain pointer, taken before the move empties
    // the clone.
    m_Rays.push_back(clone.get());
    scene->InsertObjectInFront(std::move(clone), ray);
}

void CHermitsGame::UpdateSelection()
{
    // Disabling all and then freeing the end also re-enables a look that kept its flag through a
    // reset and is now linked again.
    for (lk::gui::CBaseWidget* widget : m_Selected)
        widget->AddFlags(kDisabled);
    m_LastSelected = m_Selected.empty() ? nullptr : m_Selected.back();
    if (m_LastSelected != nullptr)
        m_LastSelected->SetFlags(m_LastSelected->GetFlags() & ~kDisabled);
}

void CHermitsGame::Reset()
{
    PlayClip("reset_sound");
    for (qe::CSceneObject* ray : m_Rays)
        GetScene()->RemoveObject(ray);
    m_Rays.clear();
    m_Selected.clear();
    m_Entered.clear();
    m_LastSelected = nullptr;
}

void CHermitsGame::RefreshSwitch(CSwitchWidget& hermit)
{
    const bool linked = std::find(m_Entered.begin(), m_Entered.end(), hermit.GetId()) != m_Entered.end();
    hermit.ShowChildById(linked ? kLight : kNormal);
}

void CHermitsGame::PlayClip(const char* id)
{
    qe::CScene* scene = GetScene();
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText(id)) : nullptr);
}

qe::CMinigameBase* CreateHermitsGameMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CHermitsGame(id, GetMinigameParentState(id));
}

void RegisterHermitsGameMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CHermitsGame::kName), &CreateHermitsGameMinigame);
}
} // namespace game
