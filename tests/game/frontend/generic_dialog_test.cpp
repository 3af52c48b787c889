// The generic message dialog and its shortcuts: template names by kind and title, labels, texts, and which answer
// runs which callback, once, after the close effect.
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
    return "<window id=\"" + id + "\" width=\"400\" height=\"200\">" + title +
           "<label_widget id=\"message_label\"/><box_widget id=\"other_button\"/>"
           "<box_widget id=\"close_button\"/></window>";
}

std::string Layout()
{
    const std::string title = "<label_widget id=\"title_label\"/>";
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
        LoadTemplates(Layout());
        m_Owner = new game::CBaseGameWindow("owner");
    }
    // The dialog shown over the owner, its show effect ended.
    void Show(const DialogPtr& dialog)
    {
        m_Owner->ShowModal(dialog);
        Frames(*m_Owner, 8);
    }
    void Press(const DialogPtr& dialog, const char* id)
    {
        dialog->OnEvent("pressed", dialog->FindChild(id, true).get());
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
        CGenericDialog* made = c.titled ? game::CreateTitledGenericDialog(c.kind) : game::CreateGenericDialog(c.kind);
        ASSERT_NE(made, nullptr);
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
    EXPECT_EQ(game::CreateGenericDialog(3), nullptr);
}

TEST_F(GenericDialogTest, TextsGoToTheirLabelsAndAMissingLabelIsLoggedNeverUsed)
{
    const DialogPtr titled(game::CreateTitledGenericDialog(0));
    titled->SetText(u"The keep is quiet.").SetTitle(u"Notice");
    EXPECT_EQ(titled->GetMessageLabel()->GetText(), u"The keep is quiet.");
    EXPECT_EQ(titled->GetTitleLabel()->GetText(), u"Notice");

    const DialogPtr untitled(game::CreateGenericDialog(0));
    untitled->SetTitle(u"ignored").SetText(u"kept");
    EXPECT_EQ(untitled->GetTitleLabel(), nullptr);
    EXPECT_EQ(untitled->GetMessageLabel()->GetText(), u"kept");

    const DialogPtr broken(game::CreateTitledGenericDialog(2));
    EXPECT_EQ(broken->GetMessageLabel(), nullptr);
    EXPECT_EQ(CountInLog("generic dialog 'generic_dialog_yes_no_titled' has no label \"message_label\""), 1u);
    broken->SetText(u"nowhere").SetText(10082).SetTitle(7);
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
    const Case cases[] = {
        {0, "close", "ok"},      {0, "escape", "ok"}, {0, "other", ""},    {1, "other", "ok"}, {1, "close", "cancel"},
        {1, "escape", "cancel"}, {2, "other", "yes"}, {2, "escape", "no"}, {2, "close", "no"},
    };
    for (const Case& c : cases)
    {
        std::string answers;
        const DialogPtr dialog(game::CreateGenericDialog(c.kind));
        // Every setter is given: those that are no answer of the kind are ignored.
        dialog->OnOk([&] { answers += "ok"; })
            .OnCancel([&] { answers += "cancel"; })
            .OnYes([&] { answers += "yes"; })
            .OnNo([&] { answers += "no"; });
        Show(dialog);
        const std::string how = c.how;
        for (int twice = 0; twice < 2; ++twice)
        {
            if (how == "escape")
                EXPECT_TRUE(m_Owner->OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass));
            else
                Press(dialog, how == "other" ? "other_button" : "close_button");
            // The other answer after the first one changes nothing either.
            Press(dialog, how == "other" ? "close_button" : "other_button");
        }
        Frames(*m_Owner, 5);
        EXPECT_EQ(answers, "") << "not before the close effect ends";
        Frames(*m_Owner, 3);
        EXPECT_EQ(answers, c.expected) << c.kind << " " << c.how;
        EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
        Frames(*m_Owner, 8);
        EXPECT_EQ(answers, c.expected);
    }
}
} // namespace
