// The lists of a hidden-object search and its reward: words shared and counted by text with their colours, the
// silhouettes one per object turning into the picture, the scroll marks by the list's scroll state, and a release
// anywhere on the reward pressing its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud/hog_lists.h"
#include "game/hud/inventory_fixture.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"

namespace
{
using game::CHogTextListItemWidget;
using Id = lk::String<char, 88>;
using lk::misc::Color;

// Flag bits that the tests set on scene objects by hand; a frame then runs before the entries are
// looked at.
constexpr uint32_t kTaken = 4;
constexpr uint32_t kDisabled = 1;

// Builds one scene, "hall", for each test and loads single lists from XML snippets into the
// fixture's root, so every test starts with untouched flags and an empty tree.
class HogListTest : public lk::test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // LoadList finds the creator by element name, so the types are registered before any list
        // is loaded.
        game::RegisterHogListWidgetTypes();
        // Three cups of one text, a vase, a cup of another text; shapes name their pictures.
        std::string objects;
        // Only the first pair names its type; the range takes its element type from it and the
        // other braces convert to it. For "cup1" this writes guid "bcup1" and the pictures
        // "pic_cup1" and "miss_cup1".
        for (const auto& [id, label] : {std::pair{"cup1", "$7"}, {"cup2", "$7"}, {"cup3", "$7"}, {"vase", "$8"}})
            objects += std::string("<image id=\"") + id + "\" guid=\"b" + id + "\" image_id=\"pic\" offset=\"10 10\"" +
                       " size=\"10 10\" color=\"-1\" label=\"" + label +
                       "\"><properties><property key=\"shine\" value=\"pic_" + id +
                       "\"/><property key=\"miss\" value=\"miss_" + id + "\"/></properties></image>";
        ASSERT_TRUE(BuildLevel({{"hall", "flags=\"1\"", objects}}));
    }
    // Makes the widget the way a template would: the name of the root element picks a registered
    // creator, the result is cast to T, and only then is it loaded from the same element.
    template <class T> boost::intrusive_ptr<T> LoadList(const std::string& xml)
    {
        // Kept in the fixture, so the parsed template outlives this call.
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(xml, "<T/>"));
        const lk::gui::WidgetPtr made = lk::gui::GetWidgetCreators().at(m_Docs.back()->Element().GetName().c_str())();
        boost::intrusive_ptr<T> list(dynamic_cast<T*>(made.get()));
        EXPECT_TRUE(list);
        {
            const lk::gui::TemplateLoadContext context = m_Docs.back()->context;
            EXPECT_TRUE(list->LoadFromTemplate(m_Docs.back()->Element(), &context));
        }
        // Being under the root is what lets the list's events climb to m_Root->m_Events, which the
        // reward test reads.
        m_Root->AddChild(list);
        return list;
    }
    // The cast to a reference throws std::bad_cast for an entry of another type, so the callers
    // need no null check.
    static CHogTextListItemWidget& Entry(const game::CHogListWidget& list, size_t index)
    {
        return dynamic_cast<CHogTextListItemWidget&>(*list.GetItems()->GetItems().at(index));
    }
    // Compares channel by channel, so a failure names the channel that differs, along with the
    // step given in "what".
    static void ExpectColor(const Color& actual, const Color& expected, const std::string& what)
    {
        EXPECT_EQ(actual.r, expected.r) << what;
        EXPECT_EQ(actual.g, expected.g) << what;
        EXPECT_EQ(actual.b, expected.b) << what;
        EXPECT_EQ(actual.a, expected.a) << what;
    }
};

// The listbox "items" receives the entries and hog_label is the pattern for each. Colours are
// written with the 255 of alpha first, while the Color values in the test have it last.
const char* const kTextListXml = R"(<hog_text_list_with_scroll_widget id="hog_text_list" width="600" height="100">
    <listbox_widget id="items" abs_pos="true" width="600" height="100" align="start"/>
    <hog_label width="100" height="30" default_color="#255 255 255 255" disabled_color="#255 128 128 128"
               taken_color="#255 60 60 60">
        <label_widget id="label" width="100" height="30"/>
    </hog_label>
</hog_text_list_with_scroll_widget>)";

TEST_F(HogListTest, WordsOfOneTextShareAnEntryCountedUntilTaken)
{
    auto list = LoadList<game::CHogTextListWidget>(kTextListXml);
    qe::CSceneObject* cups[] = {Object("cup1"), Object("cup2"), Object("cup3")};
    for (qe::CSceneObject* cup : cups)
        list->AddObject(cup);
    list->AddObject(Object("vase"));
    // A null object is ignored: the five calls leave one entry for "$7" and one for "$8".
    list->AddObject(nullptr);
    ASSERT_EQ(list->GetItems()->GetItems().size(), 2u);
    CHogTextListItemWidget& entry = Entry(*list, 0);

    const Color normal(255, 255, 255, 255), grey(128, 128, 128, 255), taken(60, 60, 60, 255);
    struct Step
    {
        // How many cups, from the first on, are taken by the end of the step.
        int takenCups;
        std::u16string text;
        Color color;
    };
    // The number counts the cups not yet taken and is dropped when one is left. With none left the
    // bare text stays and only the colour changes, which tells the last two steps apart.
    const Step steps[] = {{0, u"$7 x 3", normal}, {1, u"$7 x 2", normal}, {2, u"$7", normal}, {3, u"$7", taken}};
    for (const Step& step : steps)
    {
        // Starts from the first cup in each step; setting a bit again changes nothing. No step
        // clears a bit, so the steps must be in rising order.
        for (int i = 0; i < step.takenCups; ++i)
            cups[i]->SetFlags(cups[i]->GetFlags() | kTaken);
        // The flags were changed on the objects, not through the list; the entry takes them up
        // during the frame.
        Frame(16);
        ASSERT_NE(entry.GetLabel(), nullptr);
        EXPECT_EQ(entry.GetLabel()->GetText(), step.text) << step.takenCups << " taken";
        ExpectColor(entry.GetColor(), step.color, std::to_string(step.takenCups) + " taken");
    }

    // All that is left disabled: the disabled colour.
    qe::CSceneObject* vase = Object("vase");
    // The vase is the only object of its entry, so one flag is enough to leave nothing enabled
    // there.
    vase->SetFlags(vase->GetFlags() | kDisabled);
    Frame(16);
    ExpectColor(Entry(*list, 1).GetColor(), grey, "vase disabled");

    // A text whose entry has all its objects taken makes a new entry.
    cups[0]->SetFlags(cups[0]->GetFlags() & ~kTaken);
    // No frame runs after the bit is cleared, so the first entry still stands as the last frame
    // left it, with all three cups taken. The cup therefore gets an entry of its own and the size
    // goes from 2 to 3.
    list->AddObject(cups[0]);
    EXPECT_EQ(list->GetItems()->GetItems().size(), 3u);

    list->Clear();
    EXPECT_TRUE(list->GetItems()->GetItems().empty());
}

TEST_F(HogListTest, ShapesOncePerObjectAndArrowsByScrollState)
{
    auto list =
        LoadList<game::CHogShapeListWidget>(R"(<hog_shape_list_widget id="hog_shape_list" width="500" height="100">
        <listbox_widget id="items" abs_pos="true" x="100" width="300" height="100" align="start" crop_content="true"/>
        <layout_widget id="arrow_left_on" abs_pos="true" width="50" height="50"/>
        <layout_widget id="arrow_right_on" abs_pos="true" x="450" width="50" height="50"/>
        <hog_shape_item width="100" height="100">
            <image_widget id="shape" width="100" height="100"/>
            <image_widget id="inv" width="100" height="100"/>
        </hog_shape_item>
    </hog_shape_list_widget>)");
    const auto& left = *list->FindChild(Id("arrow_left_on"), true);
    const auto& right = *list->FindChild(Id("arrow_right_on"), true);
    qe::CSceneObject* cup = Object("cup1");
    list->AddObject(cup);
    list->AddObject(cup);
    ASSERT_EQ(list->GetItems()->GetItems().size(), 1u) << "the same object once";
    EXPECT_TRUE(left.IsHidden() && right.IsHidden()) << "all visible";

    auto& item = *list->GetItems()->GetItems()[0];
    // Each entry carries both pictures, and the taken flag decides which of the two is hidden.
    auto* shape = item.FindChildAs<lk::gui::CImageWidget>(Id("shape"), true).get();
    auto* found = item.FindChildAs<lk::gui::CImageWidget>(Id("inv"), true).get();
    ASSERT_TRUE(shape && found);
    Frame(16);
    EXPECT_TRUE(found->IsHidden());
    EXPECT_FALSE(shape->IsHidden());
    cup->SetFlags(cup->GetFlags() | kTaken);
    Frame(16);
    EXPECT_FALSE(found->IsHidden()) << "the picture once taken";
    EXPECT_TRUE(shape->IsHidden());

    // Four entries of 100 need 400 in a listbox 300 wide, so one no longer fits and the right mark
    // has to appear.
    for (const char* id : {"cup2", "cup3", "vase"})
        list->AddObject(Object(id));
    list->AddObject(Object("hall/cup1")); // not an object of the scene: nothing
    EXPECT_EQ(list->GetItems()->GetItems().size(), 4u);
    // Neither a frame nor UpdateArrows comes between the adding and this check: AddObject itself
    // brings the marks up to date.
    EXPECT_TRUE(left.IsHidden());
    EXPECT_FALSE(right.IsHidden()) << "at the start, more after";
    // The inner listbox is scrolled directly, so the marks are refreshed by hand before they are
    // read.
    list->GetItems()->ScrollToIndex(3, false);
    list->UpdateArrows();
    EXPECT_FALSE(left.IsHidden());
    EXPECT_TRUE(right.IsHidden()) << "at the end";
}

TEST_F(HogListTest, AReleaseAnywhereOnTheRewardPressesItsButton)
{
    auto reward = LoadList<game::CHogRewardWidget>(
        R"(<hog_reward_widget id="hog_reward" abs_pos="true" x="100" y="100" width="200" height="200">
        <image_widget id="reward_icon" abs_pos="true" width="64" height="64"/>
        <label_widget id="reward_label" abs_pos="true" y="100" width="200" height="30"/>
        <layout_button_widget id="take_reward" abs_pos="true" x="150" y="150" width="50" height="50"/>
    </hog_reward_widget>)");
    reward->SetReward(Object("vase"));
    EXPECT_EQ(reward->FindChildAs<lk::gui::CLabelWidget>(Id("reward_label"), true)->GetText(), u"$8");
    // The reward covers 100 to 300 on both axes and its button starts at 100 + 150 = 250, so (110,
    // 110) is on the reward but well off the button.
    EXPECT_TRUE(reward->OnMouseDown({110, 110}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_TRUE(reward->OnMouseUp({110, 110}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    // Comparing the whole record shows that the press and release together send one event and no
    // other.
    EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{"pressed take_reward"}));
}
} // namespace
