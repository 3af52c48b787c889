/*
 * Copies a script record's arguments at construction into a list for positional reads and a map
 * for keyed ones, so derived commands can read them without the record. Derived constructors check
 * the count, look up a widget, view or object through the helpers here, and then complete. Work
 * that runs on after the constructor gets a completer, which reaches the command through a shared
 * cell that the destructor clears.
 */
#include "game/play/game_command.h"

#include <charconv>
#include <string_view>

#include "app/application.h"
#include "core/diag/message_box.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game/widgets/widget_utils.h"
#include "gui/window.h"
#include "qe/scene.h"

namespace game
{
CGameCommand::CGameCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext), m_ByKey(CommandArgsToMap(record))
{
    const uint32_t count = record.GetArgumentCount();
    m_Arguments.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Arguments.emplace_back(Name(record.GetArgumentKey(i).c_str()), Name(record.GetArgumentValue(i).c_str()));
}

CGameCommand::~CGameCommand()
{
    // Completers may outlive the command and still hold the cell. Clearing it turns them into
    // calls that do nothing instead of calls on a destroyed object. There is no cell unless
    // Completer() was called.
    if (m_Self)
        *m_Self = nullptr;
}

std::function<void()> CGameCommand::Completer()
{
    // One cell serves all completers of the command, so the single write in the destructor reaches
    // every copy.
    if (!m_Self)
        m_Self = std::make_shared<CGameCommand*>(this);
    // The lambda captures the cell and not this, which would dangle once the command is destroyed.
    return [self = m_Self] {
        if (*self != nullptr)
            (*self)->SetComplete();
    };
}

lk::gui::WidgetPtr CGameCommand::FindInMainWindow(const Name& id)
{
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app != nullptr ? app->GetMainWindow() : nullptr;
    return main ? main->FindChild(id, true) : nullptr;
}

lk::gui::WidgetPtr CGameCommand::FindInWindows(const Name& id)
{
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr main = app != nullptr ? app->GetMainWindow() : nullptr;
    return main ? FindWidgetInWindows(main.get(), id) : nullptr;
}

int32_t CGameCommand::ReadLeadingInt(const Name& text)
{
    const std::string_view view(text.c_str());
    // Parsing stops at the first character that is no digit: "12ab" gives 12. "-5" gives 0,
    // although from_chars alone would accept the minus, and "3000000000" gives 0 because it
    // exceeds int32_t.
    int32_t value = 0;
    // A sign is no digit.
    if (view.empty() || view.front() < '0' || view.front() > '9' ||
        std::from_chars(view.data(), view.data() + view.size(), value).ec != std::errc())
        return 0;
    return value;
}

CGameCommand::Name CGameCommand::GetArgument(uint32_t index) const
{
    return index < m_Arguments.size() ? m_Arguments[index].second : Name();
}

CGameCommand::Name CGameCommand::GetArgument(const char* key) const
{
    // A find, because operator[] would insert an empty entry for an absent key and cannot be used
    // in a const method.
    const auto found = m_ByKey.find(Name(key));
    return found != m_ByKey.end() ? found->second : Name();
}

bool CGameCommand::HasArgumentCount(uint32_t min, uint32_t max) const
{
    // The count comes from the list, so a key given twice counts as two arguments though the map
    // holds it once.
    return GetArgumentCount() >= min && GetArgumentCount() <= max;
}

IGameWindow* CGameCommand::GetGameWindow() const
{
    return GameWindowFromContext(GetValue());
}

CQuestView* CGameCommand::GetQuestView() const
{
    if (IGameWindow* window = GetGameWindow())
    {
        // A game window may have no quest view yet still be found, so this case falls through to
        // the lookup by level.
        if (CQuestView* view = window->GetQuestView())
            return view;
    }
    qe::CScene* scene = GetScene();
    return scene != nullptr ? CQuestView::FindByLevel(scene->GetLevel()) : nullptr;
}

CHud* CGameCommand::GetHud() const
{
    IGameWindow* window = GetGameWindow();
    return window != nullptr ? window->GetHud() : nullptr;
}

void CGameCommand::ReportMissing(Missing kind, const Name& path)
{
    switch (kind)
    {
    case Missing::kObject:
        lk::diag::ShowMessage(3, "Error", "Object not found '%s'.", path.c_str());
        break;
    case Missing::kEnable:
        lk::diag::ShowMessage(3, "Warning", "Enable command failed. Can't find '%s' object", path.c_str());
        break;
    case Missing::kDisable:
        lk::diag::ShowMessage(3, "Warning", "Disable command failed. Can't find '%s' object", path.c_str());
        break;
    }
}

lk::gui::CBaseWidget* FindCommandRoot(void* scriptContext)
{
    lk::core::CApplication* app = lk::core::GetApplication();
    // The result is a plain pointer that holds no reference, so a caller must not keep it beyond
    // the widget's life.
    if (lk::gui::CBaseWidget* main = app != nullptr ? app->GetMainWindow().get() : nullptr)
        return main;
    IGameWindow* window = GameWindowFromContext(scriptContext);
    return window != nullptr ? window->GetRootWidget() : nullptr;
}
} // namespace game
