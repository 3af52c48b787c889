// The profile line: made from the GUI template "profile_widget" with the profile's name, its normal and selected
// looks, the button's press reaching the parent as "line_selected", and a template without its named children.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/game_window_fixture.h"
#include "game/profile/profile.h"
#include "game/profile/profile_widget.h"
#include "gui/widgets/label_widget.h"

using game::CProfileWidget;

namespace
{
// A parent that notes the named events of its children with their senders.
class CNotingParent : public lk::gui::CWidget
{
public:
    // Name and sender id go into one string, so a single vector comparison checks which events
    // came, from whom, in what order and how often. An event without a sender is noted as its name
    // and a trailing blank.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        m_Events.push_back(name + " " + (sender ? sender->GetId().c_str() : ""));
    }
    std::vector<std::string> m_Events;
};

class ProfileWidgetTest : public lk::test::GameWindowTest
{
};

// The line looks its children up by these ids: the text in "name", the two looks as the boxes of
// "states", and the press from "button".
const char* const kLine = R"(
    <layout_widget id="profile_widget" width="200" height="30">
        <label_widget id="name" width="150" height="30"/>
        <switch_widget id="states"><box_widget id="normal"/><box_widget id="selected"/></switch_widget>
        <universal_button id="button" width="200" height="30"/>
    </layout_widget>)";
} // namespace

TEST_F(ProfileWidgetTest, ALineShowsItsProfileAndReportsItsButton)
{
    LoadTemplates(kLine);
    auto profile = std::make_shared<game::CProfile>(u"Ann", "ab12cd34");
    boost::intrusive_ptr<CNotingParent> parent(new CNotingParent());
    boost::intrusive_ptr<CProfileWidget> line(new CProfileWidget(profile));
    // The id is what the parent sees as the sender, hence "line_selected line_0" below.
    line->SetId("line_0");
    parent->AddChild(line);
    ASSERT_TRUE(line->IsComplete());
    EXPECT_EQ(line->GetProfile(), profile);
    EXPECT_EQ(line->FindChildAs<lk::gui::CLabelWidget>("name", true)->GetText(), u"Ann");
    EXPECT_FALSE(line->IsSelected());
    line->SetSelected(true);
    EXPECT_TRUE(line->IsSelected());
    line->SetSelected(false);
    EXPECT_FALSE(line->IsSelected());

    // Three events, one report: the first is a press from the button, the second a press from the
    // wrong child, the third another event from the right child. The line has to check both name
    // and sender for the parent to end with a single entry.
    line->OnEvent("pressed", line->FindChild("button", true).get());
    line->OnEvent("pressed", line->FindChild("states", true).get());
    line->OnEvent("overed", line->FindChild("button", true).get());
    EXPECT_EQ(parent->m_Events, (std::vector<std::string>{"line_selected line_0"}));

    // Made by its type, the line has no profile.
    const lk::gui::WidgetPtr typed = lk::gui::GetWidgetCreators().at("profile_widget")();
    // The creator registered under the type name takes no arguments, so there is no profile to
    // hand over and GetProfile has to give null.
    ASSERT_TRUE(dynamic_cast<CProfileWidget*>(typed.get()));
    EXPECT_FALSE(dynamic_cast<CProfileWidget*>(typed.get())->GetProfile());
}

TEST_F(ProfileWidgetTest, ATemplateWithoutItsNamedChildrenLeavesTheLineInert)
{
    // The first layout lacks the switch, the second has a switch without its "selected" box, and
    // the third defines no template of the id the line asks for.
    for (const char* layout : {R"(<layout_widget id="profile_widget"><label_widget id="name"/></layout_widget>)",
                               R"(<layout_widget id="profile_widget"><label_widget id="name"/>
                                  <switch_widget id="states"><box_widget id="normal"/></switch_widget></layout_widget>)",
                               R"(<layout_widget id="other"/>)"})
    {
        // A new factory for each layout, because the first two define the same template id and
        // would otherwise meet in one factory.
        lk::res::CGuiFactory::DestroyInstance();
        lk::res::CGuiFactory::CreateInstance();
        LoadTemplates(layout);
        boost::intrusive_ptr<CProfileWidget> line(new CProfileWidget(std::make_shared<game::CProfile>(u"Bo", "x")));
        EXPECT_FALSE(line->IsComplete()) << layout;
        // Selecting an incomplete line has to be harmless and leave it unselected, since there is
        // no complete pair of looks to switch between.
        line->SetSelected(true);
        EXPECT_FALSE(line->IsSelected()) << layout;
    }
}
