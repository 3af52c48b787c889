// The panels of the action and text searches: action cells built from the scene objects' flags, their three looks,
// taking, using up and the 64-cell limit; the text panel's description, countdown and rise button; both records.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud_state.h"
#include "game/hud/inventory_action_hog.h"
#include "game/hud/inventory_fixture.h"
#include "game/hud/inventory_text_hog.h"
#include "game/widgets/slide_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/group_object.h"
#include "res/strings_factory.h"

namespace
{
using game::CInventoryActionHog;
using game::CInventoryActionHogCell;
using game::CInventoryTextHog;
using lk::gui::CBaseWidget;
using qe::CSceneObject;

// How the flags of an object's two images decide its cell: outline 0 with found kHidden gives the
// outline look, outline kHidden with found 0 the found look. Outline kDisabled | kHidden with
// found kDisabled means used up, and both kHidden shows no look; neither of these gets a cell when
// a scene is set.
constexpr uint32_t kDisabled = CSceneObject::kDisabled;
constexpr uint32_t kHidden = CSceneObject::kHidden;

// The listbox starts empty and "base_cell" stands outside it, so the cells counted by the tests
// are only those the panel has made. The two icons lie on the same spot, which is why just one of
// them may show at a time.
const char* const kActionXml = R"(<inventory_action_hog_widget id="action_hog_inventory" abs_pos="true" x="100"
        y="600" width="600" height="100" hidden_y="100" action_time="400">
    <listbox_widget id="cells" abs_pos="true" x="100" y="10" width="400" height="80" align="start"/>
    <inventory_action_hog_cell_widget id="base_cell" width="80" height="80">
        <layout_button_widget id="item_button" abs_pos="true" x="0" y="0" width="80" height="80"/>
        <image_widget id="inv_icon" abs_pos="true" x="8" y="8" width="64" height="64"/>
        <image_widget id="outline_icon" abs_pos="true" x="8" y="8" width="64" height="64"/>
    </inventory_action_hog_cell_widget>
</inventory_action_hog_widget>)";

const char* const kTextXml = R"(<inventory_text_hog_widget id="text_hog_inventory" abs_pos="true" x="100" y="600"
        width="600" height="100" hidden_y="100" action_time="400">
    <label_widget id="text_hog_description" abs_pos="true" x="0" y="0" width="400" height="40"/>
    <label_widget id="text_hog_count_left" abs_pos="true" x="400" y="0" width="100" height="40"/>
    <layout_button_widget id="rise_button" abs_pos="true" x="500" y="0" width="40" height="40"/>
</inventory_text_hog_widget>)";

class CStrings : public lk::res::IExtStringsSource
{
public:
    // Only two ids have a text. In the tests below the first describes the scene "pond_hidden" and
    // the second a scene without a text of its own; other ids give null.
    const char16_t* GetString(int32_t id) override { return id == 83 ? u"Pond" : id == 231 ? u"Search" : nullptr; }
};

// An action object: a group whose outline and found image carry the given object flags.
std::string ActionObject(const std::string& id, int guid, uint32_t outline, uint32_t found)
{
    // The number goes into the guids of the group and both images, as in g1, o1 and i1, so it has
    // to differ between the objects of one level.
    const std::string g = std::to_string(guid);
    return "<group id=\"" + id + "\" guid=\"g" + g + "\"><image id=\"outline\" guid=\"o" + g +
           "\" image_id=\"shape\" size=\"4 4\" color=\"-1\" object_flags=\"" + std::to_string(outline) +
           "\"/><image id=\"__inv\" guid=\"i" + g + "\" image_id=\"pic\" size=\"4 4\" color=\"-1\" object_flags=\"" +
           std::to_string(found) + "\"/></group>";
}

class HogInventoriesTest : public lk::test::InventoryTest
{
protected:
    // The base fixture is set up first, and the panel types are registered before LoadPanel reads
    // a template naming them. The sound list is static and survives from test to test, so it is
    // emptied here.
    void SetUp() override
    {
        InventoryTest::SetUp();
        game::RegisterInventoryActionHogWidgetType();
        game::RegisterInventoryTextHogWidgetType();
        s_Sounds.clear();
        // The player needs no capture, since it writes to the static list.
        game::SetGameSoundPlayer([](const Id& id) -> uint32_t {
            s_Sounds.emplace_back(id.c_str());
            return 0;
        });
    }
    // Undoes SetUp in reverse, the base fixture last. The strings factory is destroyed here for
    // every test, though only the text panel's test creates one.
    void TearDown() override
    {
        game::SetGameSoundPlayer(nullptr);
        lk::res::CStringsFactory::DestroyInstance();
        InventoryTest::TearDown();
    }

    // Each panel gets a template document of its own, kept in m_Docs, so one test can load a
    // second panel to restore a record into. The panel is also put under m_Root. A failed load is
    // reported but does not stop the test.
    template <class T> boost::intrusive_ptr<T> LoadPanel(const char* xml)
    {
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(xml, "<T/>"));
        boost::intrusive_ptr<T> panel(new T());
        const lk::gui::TemplateLoadContext context = m_Docs.back()->context;
        EXPECT_TRUE(panel->LoadFromTemplate(m_Docs.back()->Element(), &context));
        m_Root->AddChild(panel);
        return panel;
    }
    // An index past the end or a widget of another type throws, which fails the test at once
    // instead of reading a wrong cell.
    static CInventoryActionHogCell& Cell(const CInventoryActionHog& panel, size_t index)
    {
        return dynamic_cast<CInventoryActionHogCell&>(*panel.GetCells()->GetItems().at(index));
    }
    // "outline", "found" or "none" by which icon shows, as the player sees it.
    static std::string Look(const CInventoryActionHogCell& cell)
    {
        // An icon counts as showing only if it is neither hidden nor disabled. Both showing
        // together gives "none" as well, so a cell with mixed-up icons cannot pass for either
        // look.
        const bool outline = !cell.GetOutlineIcon()->IsHidden() && !cell.GetOutlineIcon()->IsDisabled();
        const bool found = !cell.GetIcon()->IsHidden() && !cell.GetIcon()->IsDisabled();
        return outline && !found ? "outline" : found && !outline ? "found" : "none";
    }
    // One text per cell in the listbox's order, such as "Action_hog_saw outline", so a single
    // comparison checks which cells there are, their order and their looks.
    static std::vector<std::string> Cells(const CInventoryActionHog& panel)
    {
        std::vector<std::string> cells;
        for (const auto& widget : panel.GetCells()->GetItems())
        {
            const auto& cell = dynamic_cast<const CInventoryActionHogCell&>(*widget);
            cells.push_back(
                std::string(const_cast<CInventoryActionHogCell&>(cell).GetItem().m_Object->GetId().c_str()) + " " +
                Look(cell));
        }
        return cells;
    }
    // The cast is unchecked: the name must be that of a group, as ActionObject makes them, and the
    // child must be "outline" or "__inv".
    uint32_t ChildFlags(const char* group, const char* child)
    {
        return static_cast<qe::CGroupObject*>(Object(group))->FindObject(qe::LevelText(child))->GetFlags();
    }
    // The reference stays valid because the panel's tree holds the label. The id must exist, as
    // the pointer is not checked.
    static lk::gui::CLabelWidget& Label(CInventoryTextHog& panel, const char* id)
    {
        return *panel.FindChildAs<lk::gui::CLabelWidget>(Id(id), true);
    }
    // Narrows character by character, which is right for the plain ASCII texts used here.
    static std::string Text(CInventoryTextHog& panel, const char* id)
    {
        const std::u16string& text = Label(panel, id).GetText();
        return std::string(text.begin(), text.end());
    }

    static inline std::vector<std::string> s_Sounds;
};

TEST_F(HogInventoriesTest, ActionPanelShowsTheSceneObjectsNotUsedUp)
{
    // Of the six objects three get cells. The rope is used up, "lost" has both images hidden, and
    // "hammer" lacks the name part; "x_Action_hog_nail" shows that this part need not stand at the
    // start.
    ASSERT_TRUE(BuildLevel(
        {{"hall", "flags=\"1\"",
          ActionObject("Action_hog_saw", 1, 0, kHidden) +
              ActionObject("Action_hog_rope", 2, kDisabled | kHidden, kDisabled) +
              ActionObject("x_Action_hog_nail", 3, kHidden, 0) + ActionObject("Action_hog_lost", 4, kHidden, kHidden) +
              ActionObject("hammer", 5, 0, 0) + ActionObject("Action_hog_pin", 6, 0, kHidden)}}));
    auto panel = LoadPanel<CInventoryActionHog>(kActionXml);
    panel->SetScene(&Scene("hall"));
    EXPECT_EQ(Cells(*panel),
              (std::vector<std::string>{"Action_hog_saw outline", "x_Action_hog_nail found", "Action_hog_pin outline"}))
        << "used up, showing no look, or no action object: no cell";

    // Taking the first: its cell turns to the found look and can be clicked.
    CInventoryActionHogCell& saw = Cell(*panel, 0);
    // The press is sent to the cell directly, so it is the cell's look that keeps it from being
    // selected.
    Button(saw, "pressed");
    EXPECT_EQ(panel->GetSelected(), nullptr) << "an outline is not clickable";
    panel->TakeItem(Plain(Object("Action_hog_saw")), true);
    EXPECT_EQ(Look(saw), "found");
    // Taking is written into the scene object too: the outline goes from 0 to kHidden and the
    // found image from kHidden to 0. A later build therefore gives the found look again.
    EXPECT_EQ(ChildFlags("Action_hog_saw", "outline"), kHidden);
    EXPECT_EQ(ChildFlags("Action_hog_saw", "__inv"), 0u);
    Button(saw, "pressed");
    EXPECT_EQ(panel->GetSelected(), &saw);

    // An action object without a cell gets a new outline cell at the end.
    panel->AddItem(Plain(Object("Action_hog_lost")));
    // The new cell goes behind the pin's, although the object comes before the pin in the scene.
    // The rebuild at the end of this test puts it in its place.
    EXPECT_EQ(Cells(*panel).back(), "Action_hog_lost outline");
    EXPECT_EQ(ChildFlags("Action_hog_lost", "outline"), 0u);

    // The selected found item removed: both images used up, and its cell gone at the next build.
    EXPECT_TRUE(panel->RemoveItem(Plain(Object("Action_hog_saw"))));
    // These are the flags the rope started with, so the next build skips the saw in the same way.
    EXPECT_EQ(ChildFlags("Action_hog_saw", "outline"), kDisabled | kHidden);
    EXPECT_EQ(ChildFlags("Action_hog_saw", "__inv"), kDisabled);
    // Setting the scene it already has still rebuilds the cells from the objects' flags.
    panel->SetScene(&Scene("hall"));
    EXPECT_EQ(Cells(*panel), (std::vector<std::string>{"x_Action_hog_nail found", "Action_hog_lost outline",
                                                       "Action_hog_pin outline"}))
        << "in the scene's order";
}

TEST_F(HogInventoriesTest, ActionPanelHoldsAtMost64Cells)
{
    std::string objects;
    // Both images are hidden, so setting the scene makes no cells and every cell counted below
    // comes from AddItem. The guid numbers run from 1 to 65.
    for (int i = 0; i < 65; ++i)
        objects += ActionObject("Action_hog_" + std::to_string(i), i + 1, kHidden, kHidden);
    ASSERT_TRUE(BuildLevel({{"hall", "flags=\"1\"", objects}}));
    auto panel = LoadPanel<CInventoryActionHog>(kActionXml);
    panel->SetScene(&Scene("hall"));
    ASSERT_EQ(panel->GetCells()->GetItems().size(), 0u);
    // Objects 0 to 62 fill 63 cells; object 63 takes the last free one and object 64 finds the
    // panel full.
    for (int i = 0; i < 63; ++i)
        panel->AddItem(Plain(Object(("Action_hog_" + std::to_string(i)).c_str())));
    panel->AddItem(Plain(Object("Action_hog_63")));
    EXPECT_EQ(panel->GetCells()->GetItems().size(), 64u) << "the 64th is added";
    panel->AddItem(Plain(Object("Action_hog_64")));
    EXPECT_EQ(panel->GetCells()->GetItems().size(), 64u) << "a 65th is not";
    panel->AddItem(Plain(Object("Action_hog_0")));
    EXPECT_EQ(Look(Cell(*panel, 0)), "outline") << "a full panel changes no cell either";
}

TEST_F(HogInventoriesTest, ActionPanelRecordKeepsTheSceneAndRebuildsFromIt)
{
    ASSERT_TRUE(BuildLevel({{"hall", "flags=\"1\"", ActionObject("Action_hog_saw", 1, kHidden, 0)},
                            {"yard", "", ActionObject("Action_hog_axe", 2, 0, kHidden)}}));
    auto panel = LoadPanel<CInventoryActionHog>(kActionXml);
    // One record serves the whole test and is overwritten by each save.
    game::CHogInventoryState state;
    panel->SaveState(state);
    EXPECT_EQ(state.m_Scene.Get(), Id()) << "no scene, empty";
    panel->SetScene(&Scene("hall"));
    panel->SaveState(state);
    EXPECT_EQ(state.m_Scene.Get(), Id("hall"));

    auto restored = LoadPanel<CInventoryActionHog>(kActionXml);
    // The record names only the scene. The found look comes from the flags of the level's object,
    // not from the record.
    EXPECT_TRUE(restored->RestoreState(state, m_Level.get()));
    EXPECT_EQ(restored->GetScene(), &Scene("hall"));
    EXPECT_EQ(Cells(*restored), (std::vector<std::string>{"Action_hog_saw found"}));

    // A scene the level lacks is no failure: the call still returns true, and the panel drops its
    // old scene and cells.
    state.m_Scene = Id("gone");
    EXPECT_TRUE(restored->RestoreState(state, m_Level.get()));
    EXPECT_EQ(restored->GetScene(), nullptr);
    EXPECT_TRUE(restored->GetCells()->GetItems().empty());
}

TEST_F(HogInventoriesTest, TextPanelDescribesItsSceneAndCountsDown)
{
    // The factory has to exist and have its source before a scene is set, because that is when the
    // description is looked up.
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::make_shared<CStrings>());
    ASSERT_TRUE(BuildLevel({{"pond_hidden", "flags=\"1\"", ""}, {"attic", "", ""}}));
    auto panel = LoadPanel<CInventoryTextHog>(kTextXml);
    panel->SetScene(&Scene("attic"));
    EXPECT_EQ(Text(*panel, "text_hog_description"), "Search");
    // The count starts at 12 although the scene has no objects, so it is not taken from the
    // scene's contents.
    EXPECT_EQ(Text(*panel, "text_hog_count_left"), "12");
    panel->SetScene(&Scene("pond_hidden"));
    EXPECT_EQ(Text(*panel, "text_hog_description"), "Pond");

    game::CSignalHub& hub = game::CSignalHub::GetInstance();
    // Three decrements, 12 - 3 = 9, each written to the label at once.
    for (int i = 0; i < 3; ++i)
        hub.GetHogSignals().m_TextHogDecrement.Fire();
    EXPECT_EQ(Text(*panel, "text_hog_count_left"), "9");
    hub.GetHudSignals().m_CustomCommand.Fire("other");
    // This command sets the count back to 12 without touching the label; the unknown one before it
    // is ignored.
    hub.GetHudSignals().m_CustomCommand.Fire("text_hog_completed");
    EXPECT_EQ(panel->GetCountLeft(), 12);
    EXPECT_EQ(Text(*panel, "text_hog_count_left"), "9") << "the label waits for the next change";
    hub.GetHogSignals().m_TextHogDecrement.Fire();
    EXPECT_EQ(Text(*panel, "text_hog_count_left"), "11");
    // The count stood at 11, so twelve more bring it to -1: it is not held at zero.
    for (int i = 0; i < 12; ++i)
        hub.GetHogSignals().m_TextHogDecrement.Fire();
    EXPECT_EQ(Text(*panel, "text_hog_count_left"), "-1");

    // Record: the count and the scene; a scene the level lacks leaves the labels as they were.
    game::CTextHogInventoryState state;
    panel->SaveState(state);
    EXPECT_EQ(state.m_Scene.Get(), Id("pond_hidden"));
    EXPECT_EQ(state.m_ObjectsCount.Get(), -1);
    // Changed by hand, so that the restored label can only have got its 5 from the record, not
    // from the starting 12.
    state.m_ObjectsCount = 5;
    auto restored = LoadPanel<CInventoryTextHog>(kTextXml);
    EXPECT_TRUE(restored->RestoreState(state, m_Level.get()));
    EXPECT_EQ(restored->GetScene(), &Scene("pond_hidden"));
    EXPECT_EQ(Text(*restored, "text_hog_count_left"), "5");
    // The scene is cleared, yet the description from the restore before it stays.
    state.m_Scene = Id("gone");
    EXPECT_TRUE(restored->RestoreState(state, m_Level.get()));
    EXPECT_EQ(restored->GetScene(), nullptr);
    EXPECT_EQ(Text(*restored, "text_hog_description"), "Pond");
}

TEST_F(HogInventoriesTest, TextPanelRiseButtonTurnsTheSlideBack)
{
    auto panel = LoadPanel<CInventoryTextHog>(kTextXml);
    // Starts from the fully shown state without running any time, so the sounds recorded later
    // come from the button alone.
    panel->SlideIn(true);
    ASSERT_EQ(panel->GetState(), game::CSlideWidget::kShown);
    EXPECT_TRUE(s_Sounds.empty()) << "an immediate slide is silent";
    CBaseWidget* rise = panel->FindChild(Id("rise_button"), true).get();
    panel->OnEvent("pressed", rise);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kSlidingOut);
    // No time has passed since the first press, so the slide is turned round while still under
    // way. That is why the state is kSlidingIn and not kShown.
    panel->OnEvent("pressed", rise);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kSlidingIn);
    EXPECT_EQ(s_Sounds, (std::vector<std::string>{"inventory_close", "inventory_open"}));
    // Same event, but sent by the panel itself. Had it been taken for the button, the slide would
    // have turned to kSlidingOut.
    panel->OnEvent("pressed", panel.get());
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kSlidingIn) << "another sender changes nothing";
}
} // namespace
