#pragma once
// The game's message box: a game window with a message, an optional title and one or two buttons, made from one of
// six GUI templates: "generic_dialog_" + the kind's name ("ok", "ok_cancel", "yes_no"), + "_titled" for the titled
// form. Every template has the label "message_label"; the titled ones have "title_label"; the two-button kinds have
// the button "other_button" (OK or Yes). The default answer (OK of an "ok" dialog, Cancel, No) is the dialog's
// closing: its close button, Escape or the back key. Each answer's callback runs once, after the close effect; while
// the window's close lock is set (a disabled close button) the dialog can be neither closed nor answered.
#include <cstdint>
#include <functional>
#include <string>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "game/widgets/base_game_window.h"
#include "gui/widgets/label_widget.h"

namespace game
{
// The text of the strings table's id; empty (logged) when there is none.
std::u16string LocalizedString(int32_t stringId);

class CGenericDialog : public CBaseGameWindow
{
public:
    using Callback = std::function<void()>;
    enum Kind : int32_t
    {
        kOk = 0,
        kOkCancel = 1,
        kYesNo = 2,
    };

    // "ok", "ok_cancel" or "yes_no"; null for any other kind.
    static const char* GetKindName(int32_t kind);
    // The template's name of the kind; empty for a kind that is none.
    static std::string GetTemplateName(int32_t kind, bool titled);

    // A new dialog of the kind (0 "ok", 1 "ok_cancel", 2 "yes_no") from its untitled or titled template; not shown
    // and held by nobody yet. Null (logged) for any other kind.
    static CGenericDialog* Create(int32_t kind);
    static CGenericDialog* CreateTitled(int32_t kind);

    // Applies the template (logged when it is missing) and finds its labels.
    CGenericDialog(int32_t kind, const lk::String<char, 88>& templateName);
    ~CGenericDialog() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    // The default answer: its callback is kept for the end of the close effect.
    int32_t Close() override;

    // The message: the string of the numeric id, or the text. Without a "message_label" nothing changes.
    CGenericDialog& SetMessage(int32_t stringId);
    CGenericDialog& SetMessageText(const std::u16string& text);
    // The title, when the template has one.
    CGenericDialog& SetTitle(int32_t stringId);
    CGenericDialog& SetTitleText(const std::u16string& text);
    // The answers; one that is not an answer of the dialog's kind is ignored.
    CGenericDialog& OnOk(Callback callback);
    CGenericDialog& OnCancel(Callback callback);
    CGenericDialog& OnYes(Callback callback);
    CGenericDialog& OnNo(Callback callback);

    int32_t GetKind() const { return m_Kind; }
    lk::gui::CLabelWidget* GetTitleLabel() const { return m_TitleLabel.get(); }
    lk::gui::CLabelWidget* GetMessageLabel() const { return m_MessageLabel.get(); }

private:
    // Runs the callback once, when this dialog's "closed" event fires.
    void RunWhenClosed(Callback callback);

    int32_t m_Kind;
    // Run after a press of "other_button" closed the dialog.
    Callback m_OtherCallback;
    // Run after any other closing.
    Callback m_CloseCallback;
    boost::intrusive_ptr<lk::gui::CLabelWidget> m_TitleLabel;
    boost::intrusive_ptr<lk::gui::CLabelWidget> m_MessageLabel;
};

// The shortcuts the game calls: an untitled or a titled dialog of the kind.
CGenericDialog* CreateGenericDialog(int32_t kind);
CGenericDialog* CreateTitledGenericDialog(int32_t kind);
} // namespace game
