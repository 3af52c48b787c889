/*
 * Turns a scene's script blocks into pressable list items and runs the block behind the one
 * pressed. The constructor applies the template, which finds the list and fills it, and
 * m_ButtonBlocks records which block each button stands for. A press reaches OnEvent with the
 * sending widget, and that pointer is the key back to the block. The button's own colour links
 * building and drawing, since Draw reads it from the list items. The map holds plain pointers, so
 * the blocks must stay alive as long as a button can be pressed.
 */
#include "game/app/cheat_window.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "game/app/game_application.h"
#include "game/app/game_window.h"
#include "game/scene/quest_view.h"
#include "game/widgets/list_box_widget.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/scene.h"
#include "qe/script_data.h"
#include "qe/scripts/block_base.h"

namespace game
{
namespace
{
using lk::misc::FloatVector;

constexpr float kButtonHeight = 130.0f;

// The size the window takes: the current display mode's render size, the design size without a game.
FloatVector GetRenderSize()
{
    lk::misc::IntVector size = kDesignSize;
    if (CGameApplication* app = GetGameApplication())
        size = app->GetDisplayModes().GetRenderSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

// The label of a block's button, from the group "button_template" with the id "button_cheats" of the templates "gui".
boost::intrusive_ptr<lk::gui::CLabelWidget> MakeButtonLabel()
{
    boost::intrusive_ptr<lk::gui::CLabelWidget> label(new lk::gui::CLabelWidget());
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    const lk::core::CSettingsGroup* group = nullptr;
    lk::core::CSettingsGroup* templates = nullptr;
    // Loaded here when nothing loaded the templates before; an asset that is not there leaves a plain label.
    if (factory)
        static_cast<void>(factory->EnsureLoaded(lk::String<char, 88>("gui")));
    // This lookup, not the result of EnsureLoaded, decides whether the template is used. It also
    // yields the templates group that the label gets as its load context.
    if (factory &&
        factory->FindGuiGroup(lk::String<char, 88>("gui"), "button_template", "button_cheats", true, group, templates))
    {
        const lk::gui::TemplateLoadContext context{templates};
        // A failed load is only logged; the label is returned all the same, so AddBlockButton
        // needs no null test.
        if (!label->LoadFromTemplate(*group, &context))
            LK_LOG("game", 2, "cheat window: the button label template 'button_cheats' does not load whole");
    }
    return label;
}
} // namespace

// Inside a constructor the virtual call reaches this class's ApplyTemplate, even when a derived
// object is being built. The scene pointer is already set by then, as filling the list needs it.
CCheatWindow::CCheatWindow(qe::CScene* scene, CGameWindow* gameWindow) : m_GameWindow(gameWindow), m_Scene(scene)
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>("cheat_window")));
}

CCheatWindow::~CCheatWindow() = default;

// Rules are tried in order and a part may match anywhere in the name, case included.
// "use_back_door" therefore gets the yellow of "back_" (247, 251, 70), because that rule stands
// before the one with "use". A name that matches no rule is red.
lk::misc::Color CCheatWindow::GetBlockColor(const qe::LevelText& name)
{
    struct Rule
    {
        // An initializer_list only refers to its array. Brace initialisation of the static table
        // keeps that array alive as long as the table; storing the list through a constructor
        // would not.
        std::initializer_list<const char*> parts;
        lk::misc::Color color;
    };
    static const Rule rules[] = {
        {{"ms_", "_ms"}, lk::misc::Color(7, 164, 248, 220)},
        {{"go_", "back_", "goto"}, lk::misc::Color(247, 251, 70, 220)},
        {{"take"}, lk::misc::Color(128, 251, 67, 220)},
        {{"use", "insert"}, lk::misc::Color(245, 255, 66, 190)},
        {{"minigame"}, lk::misc::Color(132, 80, 241, 220)},
    };
    const std::string text(name.c_str());
    for (const Rule& rule : rules)
    {
        for (const char* part : rule.parts)
        {
            if (text.find(part) != std::string::npos)
                return rule.color;
        }
    }
    return lk::misc::Color(255, 0, 0, 220);
}

bool CCheatWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    // The map keys and m_List are raw pointers to the old children, so they are dropped together
    // with those children. Otherwise a second call would leave stale entries beside the new ones.
    RemoveAllChildren(false);
    m_ButtonBlocks.clear();
    m_List = nullptr;
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    m_List = FindChildAs<CListBoxWidget>(lk::String<char, 88>("cheats"), true).get();
    const FloatVector size = GetRenderSize();
    SetSize(size.x, size.y);
    // The list takes the window's full width but keeps the height it has from the template.
    if (m_List)
        m_List->SetSize(size.x, m_List->GetSize().y);
    UpdateLayout();
    if (!m_List)
    {
        LK_LOG("game", 2, "cheat window: the template '%s' has no list 'cheats'", templateName.c_str());
        // A missing list does not change the result, which tells only how the base class fared.
        // Returning here also keeps AddBlockButton from using a null list.
        return applied;
    }
    const std::unique_ptr<qe::scripts::CBlockBase>* blocks = m_Scene ? m_Scene->GetScriptBlocks() : nullptr;
    const int32_t count = m_Scene ? m_Scene->GetScriptBlockCount() : 0;
    // Without a scene the array is null and the count 0, so the window opens with no block
    // buttons.
    for (int32_t i = 0; blocks && i < count; ++i)
    {
        qe::scripts::CBlockBase* block = blocks[i].get();
        if (block && (block->GetKind() == qe::kActionBlock || block->GetKind() == qe::kSceneBlock))
            AddBlockButton(*block, size.x);
    }
    return applied;
}

// Needs a non-null m_List. The list's reference keeps the button alive after the local one ends,
// and with it the key in m_ButtonBlocks.
void CCheatWindow::AddBlockButton(qe::scripts::CBlockBase& block, float width)
{
    // A 64-bit number takes at most 20 characters with its sign, so it fits with the terminator.
    // Being numeric, the id cannot equal "complete_level", "hog" or "map" in OnEvent.
    char id[32];
    std::snprintf(id, sizeof(id), "%lld", static_cast<long long>(block.GetGuid()));
    const boost::intrusive_ptr<lk::gui::CLabelWidget> label = MakeButtonLabel();
    const boost::intrusive_ptr<lk::gui::CButtonWidget> button(
        new lk::gui::CButtonWidget(lk::graphics::CImage(), label, lk::String<char, 88>(id), 0, 0));
    static_cast<void>(button->LoadFromTemplate(lk::core::CSettingsGroup::GetEmptyGroup(), nullptr));
    button->SetLabelText(lk::AnsiToWide(block.GetId().c_str()));
    // A quarter of the window's width: at 1920 a button is 480 by 130.
    button->SetSize(width * 0.25f, kButtonHeight);
    label->SetSize(button->GetSize().x, button->GetSize().y);
    m_ButtonBlocks[button.get()] = &block;
    m_List->AddItem(button);
    button->SetColor(GetBlockColor(block.GetId()));
}

void CCheatWindow::Draw(lk::graphics::CRenderer& renderer)
{
    if (m_List)
    {
        // Rectangles are made relative to the window: with the window at (100, 50), an item at
        // (340, 90) is drawn at (240, 40).
        const FloatVector origin = GetAbsolutePosition(true);
        for (const lk::gui::WidgetPtr& item : m_List->GetItems())
        {
            const FloatVector at = item->GetAbsolutePosition(true);
            const bool closed = item->IsClosed();
            // A closed item stays in the list, so it is given an empty rectangle instead of its
            // size.
            const FloatVector size = closed ? FloatVector{0.0f, 0.0f} : item->GetSize();
            const float rect[4] = {at.x - origin.x, at.y - origin.y, size.x, size.y};
            lk::misc::Color color = item->GetColor();
            renderer.DrawRectFrame(rect, color);
            // The frame above used the item's own alpha; only the fill is thinned to 50.
            color.a = 50;
            const FloatVector quad[4] = {{rect[0], rect[1]},
                                         {rect[0] + size.x, rect[1]},
                                         {rect[0] + size.x, rect[1] + size.y},
                                         {rect[0], rect[1] + size.y}};
            renderer.FillQuad(quad, color);
        }
    }
    CBaseGameWindow::Draw(renderer);
}

void CCheatWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (name != "pressed" || sender == nullptr)
        return;
    const lk::String<char, 88>& id = sender->GetId();
    if (id == lk::String<char, 88>("complete_level"))
    {
        if (m_GameWindow)
            m_GameWindow->CompleteLevel();
    }
    else if (id == lk::String<char, 88>("hog"))
    {
        if (CQuestView* view = m_GameWindow ? m_GameWindow->GetQuestView() : nullptr)
            view->RefreshHogTaken();
    }
    else if (id != lk::String<char, 88>("map"))
    {
        // The lookup goes by widget pointer, not id, so a pressed widget that stands for no block
        // runs nothing and the window still closes.
        const auto found = m_ButtonBlocks.find(sender);
        if (found != m_ButtonBlocks.end())
        {
            LK_LOG("game", 1, "cheat window: block '%s' run", found->second->GetId().c_str());
            found->second->Execute();
        }
    }
    static_cast<void>(Close());
}
} // namespace game
