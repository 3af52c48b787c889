/*
 * Carries out the presses of the e-mail and link buttons and registers their four widget types. A
 * button hands over what its template named, and the address or link is read from the game
 * description's settings at the press, not at loading. The mail path ends in a log line, while the
 * link path goes on to the service registry.
 */
#include "game/frontend/service_buttons.h"

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "game/base/service_registry.h"
#include "game/widgets/layout.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_button_widget.h"
#include "res/strings_factory.h"

namespace game
{
namespace
{
std::u16string ExpandReferences(const std::string& text)
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    // Without the strings factory the text is only widened, and its references stay in it
    // unexpanded.
    return strings ? strings->ExpandStringReferencesAnsi(text) : lk::AnsiToWide(text);
}
} // namespace

std::string GetSettingsSectionValue(const SectionName& section, const char* key)
{
    const lk::core::CSettingsGroup* settings =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
    // A missing "settings" group passes on as null, so both missing levels end in the same empty
    // string.
    const lk::core::CSettingsGroup* group =
        settings ? settings->FindGroup(lk::core::SettingsName(section.c_str()), false) : nullptr;
    return group ? group->GetValue(lk::core::SettingsName(key)) : std::string();
}

CMail PrepareMail(const CMailDescription& description)
{
    CMail mail;
    mail.m_Address = GetSettingsSectionValue(description.m_Section, "email");
    mail.m_Subject = ExpandReferences(description.m_Subject);
    mail.m_Body = ExpandReferences(description.m_Message);
    return mail;
}

void OnEmailPressed(const CMailDescription& description)
{
    [[maybe_unused]] const CMail mail = PrepareMail(description);
    // The address and the texts are the player's business: only the fact is told.
    static bool told = false;
    // The flag is shared by all e-mail buttons, so the line is logged once per run, not once per
    // button.
    if (!told)
    {
        told = true;
        LK_LOG("game", 1, "e-mail button: no mail service on this platform; the mail is not sent");
    }
}

void OpenSectionLink(const SectionName& section)
{
    // A missing section or key gives an empty link, which is still handed on when there is a
    // registry.
    const std::string link = GetSettingsSectionValue(section, "link");
    if (IServiceRegistry* tools = GetTools())
        tools->OpenUrl(link.c_str());
}

// Explicit instantiation compiles every member for both bases here, so a base that does not fit
// fails in this place.
template class CEmailButton<CLayoutButtonWidget>;
template class CEmailButton<lk::gui::CClipButtonWidget>;
template class CURLButton<CLayoutButtonWidget>;
template class CURLButton<lk::gui::CClipButtonWidget>;

void RegisterClipEmailButtonType()
{
    lk::gui::GetWidgetCreators()["clip_email_button"] = [] {
        return lk::gui::WidgetPtr(new CEmailButton<lk::gui::CClipButtonWidget>());
    };
}

void RegisterEmailButtonType()
{
    lk::gui::GetWidgetCreators()["email_button"] = [] {
        return lk::gui::WidgetPtr(new CEmailButton<CLayoutButtonWidget>());
    };
}

void RegisterClipUrlButtonType()
{
    lk::gui::GetWidgetCreators()["clip_url_button"] = [] {
        return lk::gui::WidgetPtr(new CURLButton<lk::gui::CClipButtonWidget>());
    };
}

void RegisterUrlButtonType()
{
    lk::gui::GetWidgetCreators()["url_button"] = [] {
        return lk::gui::WidgetPtr(new CURLButton<CLayoutButtonWidget>());
    };
}
} // namespace game
