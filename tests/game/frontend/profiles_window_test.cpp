// The profiles window and the profile name editor over it: the name rules (ten characters, typed spaces dropped,
// "$" stored as "S", duplicates in any letter case refused with a notice, the own name accepted), the editor's keys
// and the text keyboard's hooks, the list with the current line selected, "new" and "delete" by the number of
// profiles, the deletion question, "ok" against Escape, and the arrows by the list's scroll state.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/edit_profile_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/profiles_window.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/profile_widget.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace
{
using game::CEditProfileWindow;
using game::CProfileManager;
using game::CProfilesWindow;
using lk::gui::CBaseWidget;
using lk::gui::CButtonWidget;
using ProfilePtr = CProfileManager::ProfilePtr;

// Records what the editor asks of the text keyboard: the rectangle of each request to show it and
// the number of requests to hide it.
class CKeyboardApplication : public game::IGameApplication
{
public:
    bool StepDisplayMode(bool) override { return false; }
    void ToggleKeepAspect() override {}
    void SetDisplayFullscreen(bool) override {}
    void ReloadProperties() override {}
    void ShowTextKeyboard(const lk::misc::FloatVector& position, const lk::misc::FloatVector& size) override
    {
        // Stored as x, y, width, height, the order in which the editor test builds its expected
        // rectangle.
        m_Shown.push_back({position.x, position.y, size.x, size.y});
    }
    void HideTextKeyboard() override { ++m_Hidden; }
    std::vector<std::vector<float>> m_Shown;
    int m_Hidden = 0;
};

class CStrings : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        // An unknown id gives null. A known one gives a pointer into the map's own string, which
        // stays valid because the map is never changed after construction.
        const auto found = m_Texts.find(id);
        return found == m_Texts.end() ? nullptr : found->second.c_str();
    }
    // 195 is the text a new profile's editor starts with, 12 and 13 are the message and title of
    // the deletion question, and 14 and 15 the title and message of the refused name's notice.
    std::map<int32_t, std::u16string> m_Texts{
        {195, u"Player"}, {12, u"Delete?"}, {13, u"Delete player"}, {14, u"Name taken"}, {15, u"Taken."}};
};

// Builds a dialog template with the two labels the tests read. The argument "other" is inserted
// before the close button: empty for the notice, a second button for the question.
std::string Dialog(const char* id, const char* other)
{
    return std::string("<window id=\"") + id + "\" width=\"300\" height=\"200\"><label_widget id=\"title_label\"/>" +
           "<label_widget id=\"message_label\"/>" + other + "<close_button id=\"close_button\"/></window>";
}

class ProfilesWindowTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
        // Set before any window is built, so that texts looked up by id come from the table above.
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::make_shared<CStrings>());
        // Three lines of 30 in view.
        LoadTemplates(R"(<window id="owner" width="1000" height="800"/>
            <window id="user_profiles" width="700" height="500" orient="vertical">
              <image_widget id="profiles_back" width="100" height="100"/>
              <listbox_widget id="profiles_list" width="300" height="90" orient="vertical" crop_content="true"/>
              <button_widget id="arrow_up"/><button_widget id="arrow_down"/><button_widget id="new"/>
              <button_widget id="rename"/><button_widget id="delete"/><button_widget id="ok"/></window>
            <layout_widget id="profile_widget" width="300" height="30"><label_widget id="name" width="200" height="30"/>
              <switch_widget id="states"><box_widget id="normal"/><box_widget id="selected"/></switch_widget>
              <universal_button id="button" width="300" height="30"/></layout_widget>
            <window id="edit_profile" width="400" height="200"><edit_widget id="edit" width="300" height="40"/>
              <button_widget id="ok"/><button_widget id="cancel"/></window>)" +
                      Dialog("generic_dialog_ok_titled", "") +
                      Dialog("generic_dialog_yes_no_titled", "<button_widget id=\"other_button\"/>"));
        // No profile is created here; each test makes its own, since their number and names are
        // what the tests vary.
        m_Owner = new game::CBaseGameWindow("owner");
        CProfileManager::CreateInstance(Saves());
        game::SetGameApplicationInterface(&m_App);
    }
    void TearDown() override
    {
        game::SetGameApplicationInterface(nullptr);
        // Windows go first, while the profile manager, strings and resources they were built with
        // still exist; those are then destroyed in reverse order of creation.
        m_Owner.reset();
        CProfileManager::DestroyInstance();
        lk::res::CStringsFactory::DestroyInstance();
        lk::res::CResourceManager::DestroyInstance();
        GameWindowTest::TearDown();
    }
    std::u16string Saves() const { return lk::Utf8ToWide(m_Dir / "saves"); }

    // Profiles of the names, the first one current.
    static void Make(const std::vector<const char16_t*>& names)
    {
        CProfileManager& profiles = CProfileManager::GetInstance();
        for (const char16_t* name : names)
            static_cast<void>(profiles.CreateProfile(name));
        // Needs at least one name, because front() of an empty list is undefined.
        profiles.SelectProfile(profiles.GetProfiles().front());
    }
    // Call it once the profiles exist: the list shows those known to the manager, and a later
    // change made directly in the manager needs Refresh().
    boost::intrusive_ptr<CProfilesWindow> OpenProfiles()
    {
        boost::intrusive_ptr<CProfilesWindow> window(new CProfilesWindow());
        m_Owner->ShowModal(window);
        Frames(*m_Owner, 8);
        return window;
    }
    static game::CProfileWidget& Line(const CProfilesWindow& window, size_t index)
    {
        // A wrong index throws from at() and a line of another type throws from the reference
        // cast, so a mistake in a test can't read a bad object.
        return dynamic_cast<game::CProfileWidget&>(*window.GetList()->GetItems().at(index));
    }
    // A click on the line: its button's press, as the line reports it.
    static void Choose(game::CProfileWidget& line) { line.OnEvent("pressed", line.FindChild("button", true).get()); }
    static void Press(const CBaseWidget& window, const char* id)
    {
        // Calls the handler directly and doesn't look at the button's state, so a test can also
        // press a disabled button and check that nothing comes of it.
        window.FindChildAs<CButtonWidget>(lk::String<char, 88>(id), true)->OnPressed();
    }
    static bool Disabled(const CBaseWidget& window, const char* id)
    {
        // States other than disabled, such as a hovered or pressed one, count as enabled.
        return window.FindChildAs<CButtonWidget>(lk::String<char, 88>(id), true)->GetState() ==
               CButtonWidget::kDisabledState;
    }
    // Which lines are selected, as their names.
    static std::u16string Selected(const CProfilesWindow& window)
    {
        // Names of all selected lines are joined in list order, so comparing with "Bob" also
        // proves that no second line is selected; two would give "AnnBob", none an empty string.
        std::u16string names;
        for (const lk::gui::WidgetPtr& item : window.GetList()->GetItems())
        {
            const auto& line = dynamic_cast<const game::CProfileWidget&>(*item);
            if (line.IsSelected())
                names += line.GetProfile()->GetName().c_str();
        }
        return names;
    }
    static std::vector<std::u16string> Names()
    {
        // Keeps the manager's order, so comparisons check the order of the profiles as well as
        // their names.
        std::vector<std::u16string> names;
        for (const ProfilePtr& profile : CProfileManager::GetInstance().GetProfiles())
            names.emplace_back(profile->GetName().c_str());
        return names;
    }
    // Requires a current profile, as the pointer is dereferenced unchecked.
    static std::u16string Current() { return CProfileManager::GetInstance().GetCurrentProfile()->GetName().c_str(); }

    boost::intrusive_ptr<game::CBaseGameWindow> m_Owner;
    CKeyboardApplication m_App;
};

TEST_F(ProfilesWindowTest, TheEditorTakesANameByTheRules)
{
    // Each row gives the profiles before, the text entered and the names expected after.
    // "Abcdefghijk" has eleven characters and loses its last. "$am" becomes "Sam" before the
    // duplicate check and is refused. The Cyrillic rows show that letter case is ignored beyond
    // ASCII too.
    const struct
    {
        const char* what;
        std::vector<const char16_t*> existing;
        int rename; // index of the profile renamed; -1 for a new one
        std::u16string text;
        bool accepted;
        std::vector<std::u16string> after;
    } cases[] = {
        {"a dollar", {u"Ann"}, -1, u"$ave", true, {u"Ann", u"Save"}},
        {"ten characters", {u"Ann"}, -1, u"Abcdefghijk", true, {u"Ann", u"Abcdefghij"}},
        {"another case", {u"anna"}, -1, u"ANNA", false, {u"anna"}},
        {"the own name in another case", {u"anna", u"Bob"}, 0, u"ANNA", true, {u"ANNA", u"Bob"}},
        {"another's name", {u"anna", u"Bob"}, 0, u"bob", false, {u"anna", u"Bob"}},
        {"a dollar for an S", {u"Sam"}, -1, u"$am", false, {u"Sam"}},
        {"a Cyrillic name", {u"Ann"}, -1, u"Пётр", true, {u"Ann", u"Пётр"}},
        {"a Cyrillic name in another case", {u"пётр"}, -1, u"ПЁТР", false, {u"пётр"}},
    };
    for (const auto& c : cases)
    {
        // Starts the row from an empty manager, so names accepted in earlier rows can't count as
        // duplicates.
        CProfileManager::GetInstance().ClearAll();
        Make(c.existing);
        const boost::intrusive_ptr<CProfilesWindow> profiles = OpenProfiles();
        // The sign of the index decides: a negative one means a new profile, any other takes the
        // first, which is the one the renaming rows mean.
        const ProfilePtr renamed = c.rename < 0 ? nullptr : CProfileManager::GetInstance().GetProfiles()[0];
        const boost::intrusive_ptr<CEditProfileWindow> editor =
            renamed ? CEditProfileWindow::CreateRename(renamed) : CEditProfileWindow::CreateNew();
        // The editor is modal in the profiles window, which is itself modal in the owner, so
        // frames run on the owner reach all three.
        profiles->ShowModal(editor);
        Frames(*m_Owner, 8);
        editor->GetEdit()->SetText(c.text);
        Press(*editor, "ok");
        EXPECT_EQ(Names(), c.after) << c.what;
        // Checked with no frame run since the press: an accepted name closes the editor at once,
        // without a closing effect.
        EXPECT_EQ(editor->IsClosed(), c.accepted) << c.what;
        // A refusal shows as a dialog modal in the editor. With none open the cast is given null
        // and returns null, which is what accepted rows expect.
        auto* notice = dynamic_cast<game::CGenericDialog*>(editor->GetModalWindow().get());
        EXPECT_EQ(notice != nullptr, !c.accepted) << c.what;
        if (notice)
        {
            EXPECT_EQ(notice->GetKind(), game::CGenericDialog::kOk);
            EXPECT_EQ(notice->GetTitleLabel()->GetText(), u"Name taken");
            EXPECT_EQ(notice->GetMessageLabel()->GetText(), u"Taken.");
            // The raw text is expected: in the "$am" row the field still shows the dollar sign, so
            // the replacement applies to the name checked and stored, not to the field.
            EXPECT_EQ(editor->GetEdit()->GetText(), c.text) << "the text stays";
        }
        if (c.accepted)
        {
            // The closed editor is removed and the list brought up to date as frames run; two are
            // enough here, as no closing effect has to play.
            Frames(*m_Owner, 2);
            EXPECT_EQ(profiles->GetModalWindow(), nullptr) << c.what << ": gone at once";
            EXPECT_EQ(profiles->GetList()->GetItems().size(), c.after.size()) << c.what << ": the list follows";
            if (!renamed)
            {
                // A new profile is added at the end, hence back(). Renaming rows skip this, as
                // they create nothing.
                EXPECT_EQ(Current(), c.after.back()) << c.what << ": the new profile is current";
            }
        }
        // Closes the profiles window for the next row. After a refusal the editor and its notice
        // are still open above it.
        m_Owner->CloseModal();
    }
}

TEST_F(ProfilesWindowTest, TheEditorStartsSelectedDropsSpacesAndFollowsItsKeys)
{
    Make({u"Ann"});
    const boost::intrusive_ptr<CProfilesWindow> profiles = OpenProfiles();
    boost::intrusive_ptr<CEditProfileWindow> editor = CEditProfileWindow::CreateNew();
    profiles->ShowModal(editor);
    Frames(*m_Owner, 8);
    lk::gui::CEditWidget& edit = *editor->GetEdit();
    EXPECT_EQ(edit.GetText(), u"Player");
    EXPECT_EQ(edit.GetSelectionStart(), 0);
    // "Player" has six characters, so a selection from 0 to 6 covers the whole name.
    EXPECT_EQ(edit.GetSelectionEnd(), 6);
    EXPECT_EQ(edit.GetMaxChars(), 10);

    // Typed through the profiles window, as the keyboard reaches the editor: the space is taken and dropped.
    EXPECT_TRUE(profiles->OnChar(u' ', 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(edit.GetText(), u"Player");
    // Sent straight to the editor with a pass of 2, which it must decline and leave for others to
    // handle.
    EXPECT_FALSE(editor->OnChar(u'x', 0, 0, 2)) << "a pass other than 0 and 1";

    edit.SetText(u"");
    // No frame has run since the text changed, so the button must follow the field immediately,
    // not at the next update.
    EXPECT_TRUE(Disabled(*editor, "ok"));
    // Enter is reported as handled even without a name, so it doesn't travel on to anything else;
    // the editor just stays open.
    EXPECT_TRUE(profiles->OnKeyDown(lk::core::kKeyReturn, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_FALSE(editor->IsClosed()) << "Enter does nothing without a name";
    edit.SetText(u"Joe");
    EXPECT_FALSE(Disabled(*editor, "ok"));

    // The edit field's own press shows the text keyboard over it; the focus taken away hides it.
    editor->OnEvent("pressed", &edit);
    // ASSERT, because the comparison below reads element 0.
    ASSERT_EQ(m_App.m_Shown.size(), 1u);
    const lk::misc::FloatVector at = edit.GetAbsolutePosition(true);
    // The keyboard is given the field's absolute position and its size, not the position relative
    // to its parent.
    EXPECT_EQ(m_App.m_Shown[0], (std::vector<float>{at.x, at.y, edit.GetSize().x, edit.GetSize().y}));
    EXPECT_TRUE(editor->OnKeyDown(CEditProfileWindow::kDropFocusKey, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_FALSE(edit.IsFocused());
    EXPECT_EQ(m_App.m_Hidden, 1);

    EXPECT_TRUE(profiles->OnKeyDown(lk::core::kKeyReturn, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_TRUE(editor->IsClosed());
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Joe"}));
    // One request came from the lost focus and the second from closing the editor, which hides the
    // keyboard even though the field no longer had the focus.
    EXPECT_EQ(m_App.m_Hidden, 2);
    // This Enter follows the first with no frame in between, as a quick double press would. It is
    // still taken, but the count stays at two.
    EXPECT_TRUE(profiles->OnKeyDown(lk::core::kKeyReturn, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(CProfileManager::GetInstance().GetProfileCount(), 2) << "a second Enter makes no second profile";
    // Lets the closed editor be removed before another one is shown in the same window.
    Frames(*m_Owner, 2);

    // Cancel goes at once, Escape with the close effect; neither changes anything.
    editor = CEditProfileWindow::CreateRename(CProfileManager::GetInstance().GetProfiles()[0]);
    profiles->ShowModal(editor);
    Frames(*m_Owner, 8);
    // Renaming starts from the profile's own name, where a new profile starts from "Player".
    EXPECT_EQ(editor->GetEdit()->GetText(), u"Ann");
    editor->GetEdit()->SetText(u"Zed");
    Press(*editor, "cancel");
    EXPECT_TRUE(editor->IsClosed());
    // One frame is enough after "cancel", since the editor is already closed and merely has to be
    // removed.
    Frames(*m_Owner, 1);
    EXPECT_EQ(profiles->GetModalWindow(), nullptr);
    editor = CEditProfileWindow::CreateRename(CProfileManager::GetInstance().GetProfiles()[0]);
    profiles->ShowModal(editor);
    Frames(*m_Owner, 8);
    editor->GetEdit()->SetText(u"Zed");
    profiles->OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass);
    // Unlike "cancel", Escape leaves the editor closing but not yet closed, so eight frames are
    // run before it is expected to be gone.
    EXPECT_TRUE(editor->IsClosing());
    EXPECT_FALSE(editor->IsClosed());
    Frames(*m_Owner, 8);
    EXPECT_EQ(profiles->GetModalWindow(), nullptr);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Joe"}));
}

TEST_F(ProfilesWindowTest, NewAndDeleteFollowTheNumberOfProfiles)
{
    // The counts sit on both sides of each limit: "delete" is off with one profile and on with
    // two, "new" is on with nine and off with ten.
    const struct
    {
        int count;
        bool newOff;
        bool deleteOff;
    } cases[] = {{1, false, true}, {2, false, false}, {9, false, false}, {10, true, false}};
    for (const auto& c : cases)
    {
        CProfileManager::GetInstance().ClearAll();
        for (int i = 0; i < c.count; ++i)
            static_cast<void>(CProfileManager::GetInstance().CreateProfile(u"P" + lk::Utf8ToWide(std::to_string(i))));
        // The last profile is made current, so the selected line must follow the current profile;
        // with ten of them that is "P9", not "P0".
        CProfileManager::GetInstance().SelectProfile(CProfileManager::GetInstance().GetProfiles().back());
        const boost::intrusive_ptr<CProfilesWindow> window = OpenProfiles();
        EXPECT_EQ(window->GetList()->GetItems().size(), static_cast<size_t>(c.count));
        EXPECT_EQ(Selected(*window), u"P" + lk::Utf8ToWide(std::to_string(c.count - 1))) << c.count;
        EXPECT_EQ(Disabled(*window, "new"), c.newOff) << c.count;
        EXPECT_EQ(Disabled(*window, "delete"), c.deleteOff) << c.count;
        EXPECT_FALSE(Disabled(*window, "rename")) << c.count;
        // Press() ignores the disabled state, so with ten profiles the handler really runs and
        // must still open no editor.
        Press(*window, "new");
        EXPECT_EQ(window->GetModalWindow() != nullptr, !c.newOff) << c.count << ": the editor opens below ten";
        m_Owner->CloseModal();
    }
}

TEST_F(ProfilesWindowTest, DeletingTheCurrentProfileMakesTheFirstCurrentAndSelected)
{
    Make({u"Ann", u"Bob", u"Cid"});
    CProfileManager& profiles = CProfileManager::GetInstance();
    profiles.SelectProfile(profiles.GetProfiles()[1]);
    // The uid is copied now because the file is named after it and the profile itself will be gone
    // by the time the file is looked for.
    const std::string bob = profiles.GetCurrentProfile()->GetUid();
    // Makes sure the file exists beforehand; otherwise its absence at the end would prove nothing.
    ASSERT_TRUE(profiles.SaveCurrentProfile(false));
    const boost::intrusive_ptr<CProfilesWindow> window = OpenProfiles();
    EXPECT_EQ(Selected(*window), u"Bob");

    // The order matters: "close_button" is the no and must leave Bob in place, so that
    // "other_button", the yes, still has him to delete.
    for (const char* answer : {"close_button", "other_button"})
    {
        Press(*window, "delete");
        // A plain pointer to a dialog the window owns; it isn't used after the answer, once frames
        // may have removed it.
        auto* question = dynamic_cast<game::CGenericDialog*>(window->GetModalWindow().get());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetKind(), game::CGenericDialog::kYesNo);
        EXPECT_EQ(question->GetTitleLabel()->GetText(), u"Delete player");
        EXPECT_EQ(question->GetMessageLabel()->GetText(), u"Delete?");
        Frames(*m_Owner, 8);
        Press(*question, answer);
        Frames(*m_Owner, 8);
        // Both answers must remove the question, which also clears the way for the next round.
        EXPECT_EQ(window->GetModalWindow(), nullptr);
    }
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Ann", u"Cid"})) << "no kept it, yes deleted it";
    EXPECT_FALSE(std::filesystem::exists(m_Dir / ("saves/" + bob + ".prf")));
    EXPECT_EQ(Current(), u"Ann");
    EXPECT_EQ(Selected(*window), u"Ann");
    // The window was never reopened or refreshed by the test, so it has rebuilt its list after the
    // deletion by itself.
    EXPECT_EQ(window->GetList()->GetItems().size(), 2u);
}

TEST_F(ProfilesWindowTest, OkSelectsTheChosenLineAndEscapeChangesNothing)
{
    Make({u"Ann", u"Bob"});
    CProfileManager& profiles = CProfileManager::GetInstance();
    ASSERT_TRUE(profiles.SaveSettings());
    // Taken with Ann current, to be compared as a whole after Escape.
    const std::string settings = lk::test::ReadWholeFile(m_Dir / "saves/settings.xml");
    boost::intrusive_ptr<CProfilesWindow> window = OpenProfiles();
    // Choosing a line moves the selection alone; the current profile changes when "ok" is pressed.
    Choose(Line(*window, 1));
    EXPECT_EQ(Selected(*window), u"Bob");
    window->OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass);
    Frames(*m_Owner, 8);
    EXPECT_EQ(Current(), u"Ann");
    EXPECT_EQ(lk::test::ReadWholeFile(m_Dir / "saves/settings.xml"), settings);

    // With no line selected, rename and ok do nothing.
    window = OpenProfiles();
    // Opening selects the current profile's line, so the selection has to be removed by hand to
    // reach this case.
    Line(*window, 0).SetSelected(false);
    Press(*window, "rename");
    Press(*window, "ok");
    EXPECT_EQ(window->GetModalWindow(), nullptr);
    EXPECT_FALSE(window->IsClosing());

    // Bob is selected while Ann is still current, which shows that "rename" and "ok" act on the
    // selected line.
    Choose(Line(*window, 1));
    Press(*window, "rename");
    auto* editor = dynamic_cast<CEditProfileWindow*>(window->GetModalWindow().get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetProfile(), profiles.GetProfiles()[1]);
    // The editor has served its purpose; it is closed before "ok" is pressed on the window beneath
    // it.
    window->CloseModal();
    Press(*window, "ok");
    EXPECT_EQ(Current(), u"Bob");
    EXPECT_TRUE(window->IsClosing());
    // A separate manager over the same folder knows what is on disk and nothing of the running
    // one's memory, so finding Bob here proves that "ok" wrote the settings.
    CProfileManager reread(Saves());
    reread.Load();
    ASSERT_NE(reread.GetCurrentProfile(), nullptr);
    EXPECT_EQ(std::u16string(reread.GetCurrentProfile()->GetName().c_str()), u"Bob") << "settings.xml written";
}

TEST_F(ProfilesWindowTest, TheArrowsFollowTheScrollStateAfterAMouseUpAndStepALine)
{
    // Six lines of 30 make 180 in a view of 90, so the content can move from 0 to -90, which is
    // three steps.
    Make({u"A", u"B", u"C", u"D", u"E", u"F"});
    const boost::intrusive_ptr<CProfilesWindow> window = OpenProfiles();
    game::CListBoxWidget& list = *window->GetList();
    // The mouse up comes first because that is when the window updates its arrows. The result has
    // one character per arrow, up then down, with "-" for a disabled one: "-D" means that the list
    // can move down but not up.
    const auto state = [&]() {
        window->OnMouseUp({0, 0}, 0, 0, CBaseWidget::kHitTestPass);
        return std::string(Disabled(*window, "arrow_up") ? "-" : "U") + (Disabled(*window, "arrow_down") ? "-" : "D");
    };
    const auto offset = [&] { return list.GetContent()->GetPosition().y; };
    EXPECT_EQ(state(), "-D") << "at the start";
    Press(*window, "arrow_down");
    // One press moves the content up by one line of 30, and does so without a frame being run.
    EXPECT_FLOAT_EQ(offset(), -30.0f);
    EXPECT_EQ(state(), "UD") << "in between";
    Press(*window, "arrow_down");
    Press(*window, "arrow_down");
    // Two more steps of 30 from -30 reach -90, the end of the range.
    EXPECT_FLOAT_EQ(offset(), -90.0f);
    EXPECT_EQ(state(), "U-") << "at the end";
    // The down arrow is disabled by now, but Press() reaches its handler all the same, so the list
    // itself must stop at -90.
    Press(*window, "arrow_down");
    EXPECT_FLOAT_EQ(offset(), -90.0f) << "clamped";
    Press(*window, "arrow_up");
    // One line back from the end: -90 + 30 = -60.
    EXPECT_FLOAT_EQ(offset(), -60.0f);

    CProfileManager& profiles = CProfileManager::GetInstance();
    // Deletes from the end, so the first profile, which is current, stays. Two lines take 60 of
    // the 90 in view and leave nothing to scroll.
    while (profiles.GetProfileCount() > 2)
        profiles.DeleteProfile(profiles.GetProfiles().back());
    // The profiles were deleted through the manager, behind the window's back, so the list has to
    // be rebuilt explicitly.
    window->Refresh();
    EXPECT_EQ(state(), "--") << "all lines in view";
}
} // namespace
