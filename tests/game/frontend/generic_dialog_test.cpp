// The generic message dialog and its shortcuts: template names by kind and title, labels, texts, which answer runs
// which callback, once, after the close effect, and the close lock of a disabled close button.
#include <gtest/gtest.h>

#include <string>

#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/frontend/generic_dialog.h"

using game::CGenericDialog;
using lk::gui::CBaseWidget;

namespace
{
using DialogPtr = boost::intrusive_ptr<CGenericDialog>;

// A dialog template with the message label, both buttons and, when given, a title.
std::string Dialog(const std::string& id, const std::string& title)
{
    // The title is inserted as ready markup, so an empty string gives a dialog without one.
    // "other_button" is a plain box and not a button widget, which Press() has to allow for.
    return "<window id=\"" + id + "\" width=\"400\" height=\"200\">" + title +
           "<label_widget id=\"message_label\"/><box_widget id=\"other_button\"/>"
           "<close_button id=\"close_button\"/></window>";
}

std::string Layout()
{
    const std::string title = "<label_widget id=\"title_label\"/>";
    // The ids follow one pattern, the kind and then "_titled" when there is a title, and the
    // dialog builds the same names from its arguments.
    return Dialog("generic_dialog_ok", "") + Dialog("generic_dialog_ok_cancel", "") +
           Dialog("generic_dialog_yes_no", "") + Dialog("generic_dialog_ok_titled", title) +
           Dialog("generic_dialog_ok_cancel_titled", title) +
           // Broken on purpose: its title is no label and it has no message label.
           R"(<window id="generic_dialog_yes_no_titled" width="400" height="200"><box_widget id="title_label"/></window>
              <window id="owner" width="800" height="600"/>)";
}

class GenericDialogTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The owner and every dialog are built from these templates, so they are loaded before any
        // of them is made.
        LoadTemplates(Layout());
        m_Owner = new game::CBaseGameWindow("owner");
    }
    // The dialog shown over the owner, its show effect ended.
    void Show(const DialogPtr& dialog)
    {
        m_Owner->ShowModal(dialog);
        Frames(*m_Owner, 8);
    }
    // The close button is pressed as a player presses it; "other_button" only tells its parent.
    static void Press(const DialogPtr& dialog, const char* id)
    {
        // The typed lookup gives null for "other_button", since it is a box, and the event is then
        // sent to the dialog by hand. The raw pointer stays valid because the dialog holds its
        // children.
        if (auto* button = dialog->FindChildAs<lk::gui::CButtonWidget>(id, true).get())
            button->OnPressed();
        else
            dialog->OnEvent("pressed", dialog->FindChild(id, true).get());
    }
    static void Disable(CBaseWidget& widget, bool disabled)
    {
        // Only the disabled bit changes; the widget's other flags are kept.
        widget.SetFlags(disabled ? widget.GetFlags() | CBaseWidget::kDisabled
                                 : widget.GetFlags() & ~CBaseWidget::kDisabled);
    }
    static void Escape(lk::gui::CBaseWidget& window)
    {
        // The tests send the key to the owner, which hands it to its modal window. It must count
        // as handled even when the dialog is locked or already closing.
        EXPECT_TRUE(window.OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass));
    }

    boost::intrusive_ptr<game::CBaseGameWindow> m_Owner;
};

TEST_F(GenericDialogTest, ShortcutsBuildTheTemplateOfTheirKindAndShowNothing)
{
    struct Case
    {
        int32_t kind;
        bool titled;
        const char* name;
        // Differs from "titled" in the last case: the template of that dialog has a "title_label",
        // but as a box, so no label is found.
        bool titleLabel;
    };
    const Case cases[] = {
        {0, false, "generic_dialog_ok", false},
        {1, false, "generic_dialog_ok_cancel", false},
        {2, false, "generic_dialog_yes_no", false},
        {0, true, "generic_dialog_ok_titled", true},
        {1, true, "generic_dialog_ok_cancel_titled", true},
        {2, true, "generic_dialog_yes_no_titled", false},
    };
    for (const Case& c : cases)
    {
        CGenericDialog* made = c.titled ? CGenericDialog::CreateTitled(c.kind) : CGenericDialog::Create(c.kind);
        ASSERT_NE(made, nullptr);
        // The shortcut returns a raw pointer without a reference. The caller has to put it into an
        // intrusive pointer, as done next, which then owns the dialog.
        EXPECT_EQ(made->GetRefCount(), 0u) << "nobody holds it yet";
        const DialogPtr dialog(made);
        EXPECT_EQ(CGenericDialog::GetTemplateName(c.kind, c.titled), c.name);
        EXPECT_EQ(dialog->GetId(), (lk::String<char, 88>(c.name)));
        EXPECT_EQ(dialog->GetKind(), c.kind);
        EXPECT_EQ(dialog->GetTitleLabel() != nullptr, c.titleLabel) << c.name;
        EXPECT_EQ(dialog->GetOwner(), nullptr);
        EXPECT_TRUE(dialog->GetEffects().empty()) << "not shown";
    }
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
    // The kinds run from 0 to 2, and a value on either side gives null instead of a dialog without
    // a template.
    EXPECT_EQ(CGenericDialog::Create(3), nullptr);
    EXPECT_EQ(CGenericDialog::CreateTitled(-1), nullptr);
    // The game's shortcuts make the same dialogs.
    const DialogPtr shortcut(game::CreateTitledGenericDialog(1));
    EXPECT_EQ(shortcut->GetId(), (lk::String<char, 88>("generic_dialog_ok_cancel_titled")));
}

TEST_F(GenericDialogTest, TextsGoToTheirLabelsAndAMissingLabelIsLoggedNeverUsed)
{
    const DialogPtr titled(CGenericDialog::CreateTitled(0));
    // The setters return the dialog, so calls can be chained, also when one of them has no label
    // to write to.
    titled->SetMessageText(u"The keep is quiet.").SetTitleText(u"Notice");
    EXPECT_EQ(titled->GetMessageLabel()->GetText(), u"The keep is quiet.");
    EXPECT_EQ(titled->GetTitleLabel()->GetText(), u"Notice");

    const DialogPtr untitled(CGenericDialog::Create(0));
    // Both title calls do nothing here, and the message after them in the chain still arrives.
    untitled->SetTitleText(u"ignored").SetTitle(1).SetMessageText(u"kept");
    EXPECT_EQ(untitled->GetTitleLabel(), nullptr);
    EXPECT_EQ(untitled->GetMessageLabel()->GetText(), u"kept");

    const DialogPtr broken(CGenericDialog::CreateTitled(2));
    EXPECT_EQ(broken->GetMessageLabel(), nullptr);
    EXPECT_EQ(CountInLog("generic dialog 'generic_dialog_yes_no_titled' has no label \"message_label\""), 1u);
    // Goes through all four setters, by text and by number, on a dialog that has neither label:
    // each must do nothing instead of using a null pointer.
    broken->SetMessageText(u"nowhere").SetMessage(10082).SetTitle(7).SetTitleText(u"none");
    Show(broken);
    EXPECT_EQ(m_Owner->GetModalWindow(), broken) << "shown without its text";
}

TEST_F(GenericDialogTest, EachAnswerRunsItsOwnCallbackOnceAfterTheCloseEffect)
{
    struct Case
    {
        int32_t kind;
        const char* how; // "other", "close" (the close button) or "escape"
        const char* expected;
    };
    // The close button and escape give the same answer in each kind: ok, cancel or no. In kind 0
    // the other button stands for no answer, so it closes the dialog without running a callback.
    const Case cases[] = {
        {0, "close", "ok"},      {0, "escape", "ok"}, {0, "other", ""},    {1, "other", "ok"}, {1, "close", "cancel"},
        {1, "escape", "cancel"}, {2, "other", "yes"}, {2, "escape", "no"}, {2, "close", "no"},
    };
    for (const Case& c : cases)
    {
        // The callbacks append to this string by reference, so it is declared before the dialog
        // and outlives it. Appending also exposes a repeated call, which would give "okok".
        std::string answers;
        const DialogPtr dialog(CGenericDialog::Create(c.kind));
        // Every setter is given: those that are no answer of the kind are ignored.
        dialog->OnOk([&] { answers += "ok"; })
            .OnCancel([&] { answers += "cancel"; })
            .OnYes([&] { answers += "yes"; })
            .OnNo([&] { answers += "no"; });
        Show(dialog);
        const std::string how = c.how;
        // Four answers are sent in all, the tested one and the opposite one, twice over. Only the
        // first may count: for kind 1 with "other" the result is "ok" and not "okcancel".
        for (int twice = 0; twice < 2; ++twice)
        {
            if (how == "escape")
                Escape(*m_Owner);
            else
                Press(dialog, how == "other" ? "other_button" : "close_button");
            // The other answer after the first one changes nothing either.
            Press(dialog, how == "other" ? "close_button" : "other_button");
        }
        // The close effect is still running after five frames and over after eight, so the
        // callback has to fall in between.
        Frames(*m_Owner, 5);
        EXPECT_EQ(answers, "") << "not before the close effect ends";
        Frames(*m_Owner, 3);
        EXPECT_EQ(answers, c.expected) << c.kind << " " << c.how;
        EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
        // Extra frames after the close would bring out a second, late callback.
        Frames(*m_Owner, 8);
        EXPECT_EQ(answers, c.expected);
    }
}

TEST_F(GenericDialogTest, ADisabledCloseButtonBlocksEveryAnswerUntilItIsEnabled)
{
    std::string answers;
    const DialogPtr dialog(CGenericDialog::Create(CGenericDialog::kYesNo));
    dialog->OnYes([&] { answers += "yes"; }).OnNo([&] { answers += "no"; });
    Show(dialog);
    auto close = dialog->FindChildAs<lk::gui::CButtonWidget>("close_button", true);
    Disable(*close, true);
    EXPECT_TRUE(dialog->IsCloseLocked());
    // The key is taken but has no effect, as the locked dialog refuses to close. The button press
    // and the direct Close(), which returns 0, are refused in the same way.
    Escape(*m_Owner);
    Press(dialog, "other_button");
    EXPECT_EQ(dialog->Close(), 0);
    Frames(*m_Owner, 10);
    EXPECT_EQ(m_Owner->GetModalWindow(), dialog) << "still open";
    EXPECT_FALSE(dialog->IsClosing());

    Disable(*close, false);
    EXPECT_FALSE(dialog->IsCloseLocked());
    Escape(*m_Owner);
    // Enabled again while the dialog closes: the close effect and the answer still come once.
    Disable(*close, true);
    // Changing the flag during the close must neither restart the effect nor open the way for
    // another answer.
    Disable(*close, false);
    Escape(*m_Owner);
    Press(dialog, "other_button");
    Frames(*m_Owner, 10);
    // Escape came first and means "no" in this kind, so the later press of the other button adds
    // no "yes".
    EXPECT_EQ(answers, "no");
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
}

TEST_F(GenericDialogTest, ADialogQueuedBehindAnotherModalWindowAnswersOnlyOnceShown)
{
    std::string answers;
    // Any template would do here; "owner" just serves as a plain window to occupy the modal place.
    const boost::intrusive_ptr<game::CBaseGameWindow> first(new game::CBaseGameWindow("owner"));
    m_Owner->ShowModal(first);
    const DialogPtr dialog(CGenericDialog::Create(CGenericDialog::kOk));
    dialog->OnOk([&] { answers += "ok"; });
    // The frames run by Show() go to the first window, as the dialog only enters the queue.
    Show(dialog);
    EXPECT_EQ(m_Owner->GetModalWindow(), first);
    ASSERT_EQ(m_Owner->GetWindowQueue().size(), 1u);
    // Escape closes the window in front, never the dialog that waits.
    Escape(*m_Owner);
    // The first window closes within these frames and the queued dialog takes its place. The
    // escape that closed the first one must not count as an answer to the dialog.
    Frames(*m_Owner, 10);
    EXPECT_EQ(answers, "");
    EXPECT_EQ(m_Owner->GetModalWindow(), dialog);
    // The dialog's own show effect starts only now, so it gets its frames before the button is
    // pressed.
    Frames(*m_Owner, 8);
    Press(dialog, "close_button");
    Frames(*m_Owner, 10);
    EXPECT_EQ(answers, "ok");
}
} // namespace
