#pragma once
// Buttons that GUI templates place to write to the game's makers or to visit a link. A template names only a
// section of the description's "settings"; the section's "email" or "link" says where the button leads, so the
// game's settings decide it. Neither reaches an outside service here: a link goes to the service registry's
// OpenUrl, which opens nothing, and a prepared mail goes nowhere. Each type exists over the layout button (which
// also fires the global "pressed") and over the engine's clip button.
#include <string>

#include "core/misc/fixed_string.h"
#include "core/settings/settings.h"
#include "gui/base_widget.h"

namespace game
{
using SectionName = lk::String<char, 88>;

// The value of the key in the section (a direct child group of the description's "settings"); empty when the
// section or the value is missing.
std::string GetSettingsSectionValue(const SectionName& section, const char* key);

// What an e-mail button's template gives: the section that holds the address, and the subject and body texts with
// their string references ("$" and a string id).
struct CMailDescription
{
    SectionName m_Section;
    std::string m_Subject;
    std::string m_Message;
};

// The mail as a press prepares it: the section's address, and the texts with their references expanded.
struct CMail
{
    std::string m_Address;
    std::u16string m_Subject;
    std::u16string m_Body;
};
CMail PrepareMail(const CMailDescription& description);
// A press of an e-mail button: the mail is prepared, and no mail service takes it on this platform.
void OnEmailPressed(const CMailDescription& description);
// The section's link handed to the service registry (nothing when there is none).
void OpenSectionLink(const SectionName& section);

template <class T> class CEmailButton : public T
{
public:
    CEmailButton() = default;
    // The copied callback holds the description by value: it serves the copy as well.
    CEmailButton(const CEmailButton& source) : T(source), m_Mail(source.m_Mail) {}
    ~CEmailButton() override = default;

    // The base's load, then "email", "subject" and "message" (a missing key reads as empty).
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override
    {
        const bool ok = T::LoadFromTemplate(node, context);
        m_Mail.m_Section = SectionName(node.GetValue(lk::core::SettingsName("email")).c_str());
        m_Mail.m_Subject = node.GetValue(lk::core::SettingsName("subject"));
        m_Mail.m_Message = node.GetValue(lk::core::SettingsName("message"));
        this->SetPressedCallback([mail = m_Mail] { OnEmailPressed(mail); });
        return ok;
    }
    lk::gui::WidgetPtr Clone() const override { return new CEmailButton(*this); }

    const CMailDescription& GetMailDescription() const { return m_Mail; }

private:
    CMailDescription m_Mail;
};

template <class T> class CURLButton : public T
{
public:
    CURLButton() = default;
    CURLButton(const CURLButton& source) : T(source), m_Section(source.m_Section) {}
    ~CURLButton() override = default;

    // The base's load, then "url": the section whose "link" a press opens.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override
    {
        const bool ok = T::LoadFromTemplate(node, context);
        m_Section = SectionName(node.GetValue(lk::core::SettingsName("url")).c_str());
        // Looked up at the press: the settings may change in between.
        this->SetPressedCallback([section = m_Section] { OpenSectionLink(section); });
        return ok;
    }
    lk::gui::WidgetPtr Clone() const override { return new CURLButton(*this); }

    const SectionName& GetSection() const { return m_Section; }

private:
    SectionName m_Section;
};

// "clip_email_button" and "email_button"; "clip_url_button" and "url_button".
void RegisterClipEmailButtonType();
void RegisterEmailButtonType();
void RegisterClipUrlButtonType();
void RegisterUrlButtonType();
} // namespace game
