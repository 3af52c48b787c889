#pragma once
// The rating prompt: the script command "rate_app" shows the window "rate_dialog" modally over the main window and
// waits until it has closed. Its "rate_button" and "support_button" fire ("rate"), which closes every rate dialog
// open. The rating tool of the service registry hears the prompt and could take it over; here it never does. The
// store versions 9 and 7 skip the prompt.
#include <memory>

#include "qe/script_reader.h"
#include "qe/scripts/command_base.h"

namespace rate
{
class CCommand : public qe::scripts::CCommandBase
{
public:
    static constexpr const char* kDialogTemplate = "rate_dialog";

    // All the command's work: done at once when the prompt is skipped, taken over by the rating tool, or cannot be
    // shown; otherwise the dialog is shown (or queued) and the command waits for its "closed".
    CCommand(qe::CScene* scene, void* scriptContext);
    ~CCommand() override;

    // Nothing to poll: the dialog's "closed" completes the command.
    void Update() override {}

private:
    // The dialog's handlers reach the command through this only while the command lives.
    std::shared_ptr<CCommand*> m_Self;
};

// The run-long hooks: the rating tool hears ("rate", "shown") with the prompt's texts (strings 2097 to 2101) and
// ("rate"); a press of any "rate_button" or "support_button" fires ("rate"). Made again by a second call.
void RegisterHooks();
// Ends the hooks.
void UnregisterHooks();
} // namespace rate

namespace game
{
// "rate_app" in the command registry; its record takes no arguments.
void RegisterRateAppCommand();
} // namespace game
