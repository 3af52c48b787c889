/*
 * Builds message boxes from a kind and a titled flag, and routes each answer to one of two
 * callback slots. The factories turn the kind into a template name, and the constructor applies
 * that template and picks up the labels. Setters return the dialog, so a caller can chain texts
 * and answers before showing it. A press of the second button and the default closing both
 * subscribe their callback to the closed event just before the base class closes the window, so
 * answers must be set before that.
 */
#include "game/frontend/generic_dialog.h"

#include "core/diag/log.h"
#include "res/strings_factory.h"

namespace game
{
// A missing strings factory and an unknown id end alike, in an empty text.
std::u16string LocalizedString(int32_t stringId)
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    const char16_t* text = strings ? strings->GetString(stringId) : nullptr;
    if (!text)
    {
        LK_LOG("game", 2, "front end: there is no string %d", stringId);
        return std::u16string();
    }
    return text;
}

const char* CGenericDialog::GetKindName(int32_t kind)
{
    // Indexed by the Kind values, so the order here must follow the enum; the range check below
    // keeps -1 or 3 from reading outside the array.
    static const char* const kNames[] = {"ok", "ok_cancel", "yes_no"};
    return kind >= kOk && kind <= kYesNo ? kNames[kind] : nullptr;
}

// Kind 1 with a title gives "generic_dialog_ok_cancel_titled".
std::string CGenericDialog::GetTemplateName(int32_t kind, bool titled)
{
    const char* name = GetKindName(kind);
    if (!name)
        return std::string();
    return std::string("generic_dialog_") + name + (titled ? "_titled" : "");
}

// The call runs this class's ApplyTemplate even for a derived dialog, since virtual calls in a
// constructor do not reach further down.
CGenericDialog::CGenericDialog(int32_t kind, const lk::String<char, 88>& templateName) : m_Kind(kind)
{
    static_cast<void>(ApplyTemplate(templateName));
}

CGenericDialog::~CGenericDialog() = default;

namespace
{
CGenericDialog* MakeDialog(int32_t kind, bool titled)
{
    const std::string name = CGenericDialog::GetTemplateName(kind, titled);
    if (name.empty())
    {
        LK_LOG("game", 2, "generic dialog: there is no dialog kind %d", kind);
        return nullptr;
    }
    return new CGenericDialog(kind, lk::String<char, 88>(name.c_str()));
}
} // namespace

CGenericDialog* CGenericDialog::Create(int32_t kind)
{
    return MakeDialog(kind, false);
}

CGenericDialog* CGenericDialog::CreateTitled(int32_t kind)
{
    return MakeDialog(kind, true);
}

bool CGenericDialog::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    // Looked up after the template is applied, and again on each later application, so the
    // pointers follow the current children. A missing title is not logged, because untitled
    // dialogs have none.
    m_TitleLabel = FindChildAs<lk::gui::CLabelWidget>("title_label", true);
    m_MessageLabel = FindChildAs<lk::gui::CLabelWidget>("message_label", true);
    if (!m_MessageLabel)
        LK_LOG("game", 2, "generic dialog '%s' has no label \"message_label\": it shows no message", GetId().c_str());
    return applied;
}

// The callback is taken by value and moved into the handler: setting another answer afterwards
// does not change the one already registered.
void CGenericDialog::RunWhenClosed(Callback callback)
{
    if (!callback)
        return;
    Once(WidgetEvents::Closed().Get(GetId()), [callback = std::move(callback)](const WidgetRef&) { callback(); });
}

void CGenericDialog::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (m_Closed || m_CloseLocked || name != "pressed" || !sender)
        return;
    if (sender->GetId() == lk::String<char, 88>("other_button"))
    {
        RunWhenClosed(m_OtherCallback);
        // The window's own closing: the default answer is not given.
        static_cast<void>(CBaseGameWindow::Close());
    }
}

int32_t CGenericDialog::Close()
{
    // Returning before the registration matters: a repeated Close would otherwise subscribe the
    // callback a second time.
    if (m_Closed || m_CloseLocked)
        return 0;
    RunWhenClosed(m_CloseCallback);
    return CBaseGameWindow::Close();
}

CGenericDialog& CGenericDialog::SetMessage(int32_t stringId)
{
    return SetMessageText(LocalizedString(stringId));
}

CGenericDialog& CGenericDialog::SetMessageText(const std::u16string& text)
{
    if (m_MessageLabel)
        m_MessageLabel->SetText(text);
    return *this;
}

CGenericDialog& CGenericDialog::SetTitle(int32_t stringId)
{
    return SetTitleText(LocalizedString(stringId));
}

CGenericDialog& CGenericDialog::SetTitleText(const std::u16string& text)
{
    if (m_TitleLabel)
        m_TitleLabel->SetText(text);
    return *this;
}

// OK is the default answer of a one-button dialog but the second button of "ok_cancel", so the
// slot depends on the kind.
CGenericDialog& CGenericDialog::OnOk(Callback callback)
{
    if (m_Kind == kOk)
        m_CloseCallback = std::move(callback);
    else if (m_Kind == kOkCancel)
        m_OtherCallback = std::move(callback);
    return *this;
}

CGenericDialog& CGenericDialog::OnCancel(Callback callback)
{
    if (m_Kind == kOkCancel)
        m_CloseCallback = std::move(callback);
    return *this;
}

CGenericDialog& CGenericDialog::OnYes(Callback callback)
{
    if (m_Kind == kYesNo)
        m_OtherCallback = std::move(callback);
    return *this;
}

// No is the default answer, so it shares its slot with every closing other than the Yes button.
CGenericDialog& CGenericDialog::OnNo(Callback callback)
{
    if (m_Kind == kYesNo)
        m_CloseCallback = std::move(callback);
    return *this;
}

CGenericDialog* CreateGenericDialog(int32_t kind)
{
    return CGenericDialog::Create(kind);
}

CGenericDialog* CreateTitledGenericDialog(int32_t kind)
{
    return CGenericDialog::CreateTitled(kind);
}
} // namespace game
