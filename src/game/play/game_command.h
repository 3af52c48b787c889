#pragma once
// What every game command shares: its arguments read by position (in the record's order: the attributes by byte
// order of their names, then the children) or by key, the count check of the positional commands, the game window
// that the level's scripts carry as their context, and the messages for an object a script names but the scene
// lacks. A command whose count is wrong does nothing and is complete when made.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/misc/fixed_string.h"
#include "gui/base_widget.h"
#include "qe/level_data.h"
#include "qe/script_reader.h"
#include "qe/scripts/command_base.h"
#include "qe/scripts/command_factory.h"

namespace lk::gui
{
class CBaseWidget;
}

namespace game
{
class CHud;
class CQuestView;
class IGameWindow;

class CGameCommand : public qe::scripts::CCommandBase
{
public:
    using Name = lk::String<char, 88>;

    CGameCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    ~CGameCommand() override;

    uint32_t GetArgumentCount() const { return static_cast<uint32_t>(m_Arguments.size()); }
    // The value at the position; empty past the end.
    Name GetArgument(uint32_t index) const;
    // The value of the key (the first of a key given twice); empty when absent.
    Name GetArgument(const char* key) const;
    // Between min and max arguments, both included.
    bool HasArgumentCount(uint32_t min, uint32_t max) const;

    // Null when the scripts run without a game window.
    IGameWindow* GetGameWindow() const;
    // The game window's quest view, else the live view holding the command's level.
    CQuestView* GetQuestView() const;
    CHud* GetHud() const;

    // The messages of a missing object, at level 3, the path as the argument of a fixed text.
    enum class Missing
    {
        kObject,
        kEnable,
        kDisable,
    };
    static void ReportMissing(Missing kind, const Name& path);

    // The descendant of the id of the application's main window; null without either.
    static lk::gui::WidgetPtr FindInMainWindow(const Name& id);
    // The same through the main window, then its modal windows in turn.
    static lk::gui::WidgetPtr FindInWindows(const Name& id);
    // The decimal number the text begins with; 0 when it begins with no digit (or the number is too large).
    static int32_t ReadLeadingInt(const Name& text);

protected:
    // A callable that completes the command, and does nothing once the command is gone: for the effects and actions
    // that run on after it.
    std::function<void()> Completer();

private:
    // Points at the command while it lives; the completers share it.
    std::shared_ptr<CGameCommand*> m_Self;
    std::vector<std::pair<Name, Name>> m_Arguments;
    std::map<Name, Name> m_ByKey;
};

// The main window of the application, else the root of the game window of the script context; null without both.
lk::gui::CBaseWidget* FindCommandRoot(void* scriptContext);

// Puts the command class under the name into the command registry, in place of any command of the name.
template <class T> void RegisterGameCommand(const char* name)
{
    qe::scripts::GetCommandFactory()->Register(
        qe::LevelText(name),
        [](const qe::CCommandView& record, qe::CScene* scene, void* context) -> qe::scripts::CommandPtr {
            return std::make_unique<T>(record, scene, context);
        });
}
} // namespace game
