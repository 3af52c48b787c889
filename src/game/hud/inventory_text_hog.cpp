/*
 * Runs the counting panel of a text search. Signals from the hub change m_CountLeft, RefreshCount
 * writes it to the label, and SetScene picks the description and refreshes the count with it.
 * Every instance connects its own handlers when built and drops them when destroyed. Saving keeps
 * the count and the scene's id, and restoring looks that scene up in the level.
 */
#include "game/hud/inventory_text_hog.h"

#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "gui/widgets/label_widget.h"
#include "qe/level.h"
#include "qe/scene.h"

namespace game
{
using Id = lk::String<char, 88>;

namespace
{
lk::gui::CLabelWidget* FindLabel(CSlideWidget& panel, const char* id)
{
    return panel.FindChildAs<lk::gui::CLabelWidget>(Id(id), true).get();
}
} // namespace

CInventoryTextHog::CInventoryTextHog()
{
    Connect();
}

// The handlers capture this, so a copy needs connections of its own. The scene is not copied:
// m_Scene stays null until SetScene.
CInventoryTextHog::CInventoryTextHog(const CInventoryTextHog& source)
    : CSlideWidget(source), m_CountLeft(source.m_CountLeft)
{
    Connect();
}

CInventoryTextHog::~CInventoryTextHog()
{
    // The handlers hold a bare this; left connected, they would run on a destroyed panel.
    CSignalHub::GetInstance().DisconnectAll(this);
}

void CInventoryTextHog::Connect()
{
    CSignalHub& hub = CSignalHub::GetInstance();
    hub.GetHogSignals().m_TextHogDecrement.Connect(this, [this] {
        --m_CountLeft;
        RefreshCount();
    });
    // The label keeps the old count until the next change shows it.
    hub.GetHudSignals().m_CustomCommand.Connect(this, [this](const std::string& command) {
        if (command == "text_hog_completed")
            m_CountLeft = kObjectCount;
    });
}

void CInventoryTextHog::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    // A rise button of the slide kind has turned the panel itself already.
    if (name == "pressed" && sender != nullptr && sender->GetId() == Id("rise_button") &&
        dynamic_cast<CSlideWidget::CRiseButton*>(sender) == nullptr)
    {
        // A panel still sliding in already counts as shown, so a press turns it back; in every
        // other state a press brings it in.
        if (m_State == kShown || m_State == kSlidingIn)
            SlideOut(false);
        else
            SlideIn(false);
    }
    CSlideWidget::OnEvent(name, sender);
}

void CInventoryTextHog::SlideOut(bool immediately)
{
    CSlideWidget::SlideOut(immediately);
    // Only the animated slide has a sound; placing the panel at once is silent.
    if (!immediately)
        PlayGameSound(Id("inventory_close"));
}

void CInventoryTextHog::SlideIn(bool immediately)
{
    CSlideWidget::SlideIn(immediately);
    if (!immediately)
        PlayGameSound(Id("inventory_open"));
}

void CInventoryTextHog::SetScene(qe::CScene* scene)
{
    m_Scene = scene;
    // A null scene is stored, but both labels keep their text.
    if (m_Scene == nullptr)
        return;
    if (lk::gui::CLabelWidget* description = FindLabel(*this, "text_hog_description"))
        description->SetText(
            MakeStringRef(m_Scene->GetId() == qe::LevelText("pond_hidden") ? kPondDescription : kDescription));
    RefreshCount();
}

void CInventoryTextHog::RefreshCount()
{
    if (lk::gui::CLabelWidget* count = FindLabel(*this, "text_hog_count_left"))
    {
        const std::string text = std::to_string(m_CountLeft);
        count->SetText(std::u16string(text.begin(), text.end()));
    }
}

void CInventoryTextHog::SaveState(CTextHogInventoryState& state) const
{
    state.m_ObjectsCount = m_CountLeft;
    state.m_Scene = m_Scene != nullptr ? Id(m_Scene->GetId().c_str()) : Id();
}

bool CInventoryTextHog::RestoreState(const CTextHogInventoryState& state, qe::CLevel* level)
{
    // The count is set first because SetScene shows it: a saved 7 with a scene that is found puts
    // "7" on the label. With an empty scene id, m_Scene and the labels stay as they were.
    m_CountLeft = state.m_ObjectsCount;
    const Id scene = state.m_Scene.Get();
    if (!scene.IsEmpty())
        SetScene(level != nullptr ? level->FindScene(qe::LevelText(scene.c_str())) : nullptr);
    return true;
}

lk::gui::WidgetPtr CreateInventoryTextHog()
{
    return lk::gui::WidgetPtr(new CInventoryTextHog());
}

void RegisterInventoryTextHogWidgetType()
{
    RegisterWidgetCreator("inventory_text_hog_widget", CreateInventoryTextHog);
}
} // namespace game
