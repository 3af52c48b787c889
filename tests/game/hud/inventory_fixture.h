/*
 * Sets up what an inventory panel needs to run in a test and drives it by hand. A test first
 * builds its level with BuildItems, then calls Load, which parses a template and hangs the panel
 * under the root. Events given to a cell by Button climb from there to the root's list, and Frame
 * moves the clock that flights and slides run on. The root, the clock value and the parsed
 * documents are shared by the helpers and belong to the fixture, so its TearDown takes them down
 * in a fixed order.
 */
#pragma once
// Inventory panels over a small level: a root that stands for the game window (it records the widget events that
// reach it, holds the HUD's "active_object" and may hold a hint marker), the panel loaded from a template with its
// cell and fly widget elements, and game time moved by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_cell.h"
#include "game/scene/active_object.h"
#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"
#include "qe/scene_fixture.h"

namespace lk::test
{
// Plays two parts at once: top of the widget tree and the game's window interface. Panels thus
// reach the same object through their parents and through the global interface.
class CInventoryRoot : public lk::gui::CWidget, public game::IGameWindow
{
public:
    CInventoryRoot() : lk::gui::CWidget(lk::String<char, 88>("root")) { SetSize(1000.0f, 800.0f); }
    // Stores "name id", for example "pressed inv_icon"; without a sender the entry ends in the
    // space. The base class is not called, so an event ends here.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        m_Events.push_back(name + " " + (sender ? sender->GetId().c_str() : ""));
    }
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return false; }
    // Null until a test puts an active object into m_Held.
    game::CActiveObject* GetActiveObject() const override { return m_Held.get(); }
    lk::gui::CBaseWidget* GetRootWidget() override { return this; }

    std::vector<std::string> m_Events;
    boost::intrusive_ptr<game::CActiveObject> m_Held;
};

// A name as long as its text: thirty pixels a character, where the game's labels measure with their font.
class CMeasuredLabel : public lk::gui::CLabelWidget
{
public:
    // Without this override a clone would come from the base class and measure its text by the
    // font again.
    lk::gui::WidgetPtr Clone() const override { return new CMeasuredLabel(*this); }
    // A name of four characters gives 120 by 20, so tests can work out the label's width without
    // knowing a font.
    lk::misc::FloatVector GetPreferredSize() const override
    {
        return {30.0f * static_cast<float>(GetText().size()), 20.0f};
    }
};

// Cells 80 wide in a row of 400: five fit.
inline const char* const kInventoryXml = R"(<inventory_widget id="inventory" abs_pos="true" x="100" y="600"
        width="600" height="100" hidden_y="100" action_time="400">
    <listbox_widget id="cells" abs_pos="true" x="100" y="10" width="400" height="80" align="start" crop_content="true"/>
    <layout_widget id="selection_effect" abs_pos="true" x="0" y="0" width="80" height="80"/>
    <layout_widget id="overed_effect" abs_pos="true" x="0" y="0" width="80" height="80">
        <measured_label id="item_name" abs_pos="true" anchor="0.5 1, 0.5 0" x="0" y="0" width="0" height="20"/>
    </layout_widget>
    <layout_widget id="inv_hint_clip" abs_pos="true" x="0" y="0" width="80" height="80"/>
    <layout_button_widget id="inventory_arrow_left_on" abs_pos="true" x="10" y="10" width="40" height="80"/>
    <layout_button_widget id="inventory_arrow_right_on" abs_pos="true" x="550" y="10" width="40" height="80"/>
    <inventory_cell_widget id="base_cell" width="80" height="80">
        <layout_button_widget id="item_button" abs_pos="true" x="0" y="0" width="80" height="80"/>
        <image_widget id="inv_icon" abs_pos="true" x="8" y="8" width="64" height="64" image="pic"/>
        <image_widget id="interactive_icon" abs_pos="true" x="60" y="0" width="20" height="20"/>
        <label_widget id="composite" abs_pos="true" x="0" y="60" width="80" height="20"/>
    </inventory_cell_widget>
    <fly_widget id="fly_widget" move_time="500">
        <image_widget id="object" stretch_type="no"/>
    </fly_widget>
</inventory_widget>)";

// Base of the HUD's inventory tests; a derived fixture calls its SetUp first and its TearDown
// last, so that whatever it adds goes while the root and the clock still exist.
class InventoryTest : public qe::test::SceneTest
{
protected:
    using Id = lk::String<char, 88>;
    using Panel = boost::intrusive_ptr<game::CInventory>;

    void SetUp() override
    {
        SceneTest::SetUp();
        // The clock keeps a pointer to m_Now and not a copy, which is how Frame can move it; the
        // member therefore has to outlive the clock.
        lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&m_Now));
        // Takes in the starting 1000 before a widget exists, so the first Frame measures from
        // there.
        lk::core::GetTimeSystem()->Tick();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterLayoutButtonWidgetType();
        game::RegisterLayoutClipWidgetType();
        game::RegisterListboxWidgetType();
        // The template's item name uses this tag, so it has to be known before Load. The creators
        // are global, which is why TearDown erases it again.
        lk::gui::GetWidgetCreators()["measured_label"] = [] { return lk::gui::WidgetPtr(new CMeasuredLabel()); };
        m_Root = new CInventoryRoot();
        game::SetGameWindowInterface(m_Root.get());
    }
    void TearDown() override
    {
        // The interface was given a raw pointer to the root, so it is cleared before the root is
        // released.
        game::SetGameWindowInterface(nullptr);
        lk::gui::GetWidgetCreators().erase("measured_label");
        m_Root.reset();
        // The documents go after the root, so the widget tree is dropped before the templates it
        // was loaded from.
        m_Docs.clear();
        SceneTest::TearDown();
        // Replaces the clock that reads m_Now before this fixture, and the member with it, is
        // destroyed.
        lk::core::ResetTimeSystem();
    }

    // Can be called more than once in a test: each panel gets its own document and all hang under
    // the one root. A failed load is recorded but does not stop the test, and the panel is
    // returned either way.
    Panel Load(const std::string& xml = kInventoryXml)
    {
        m_Docs.push_back(std::make_unique<TemplateDocs>(xml, "<T/>"));
        Panel panel(new game::CInventory());
        {
            // The loader's context lasts as long as the load, as a window's does.
            const lk::gui::TemplateLoadContext context = m_Docs.back()->context;
            EXPECT_TRUE(panel->LoadFromTemplate(m_Docs.back()->Element(), &context));
        }
        m_Root->AddChild(panel);
        return panel;
    }
    // Images "<prefix>0" ... in the scene "hall", each 20 wide, with the text id of its number.
    bool BuildItems(int count, const std::string& more = "")
    {
        std::string objects;
        // Item 3, for example, becomes "item3" with guid "b4", offset "103 100" and label "$103".
        // The guids b1, b2 and so on are used up here, so objects passed in "more" need others.
        for (int i = 0; i < count; ++i)
            objects += "<image id=\"item" + std::to_string(i) + "\" guid=\"b" + std::to_string(i + 1) +
                       "\" image_id=\"pic\" offset=\"" + std::to_string(100 + i) +
                       " 100\" size=\"20 10\" color=\"-1\" label=\"$" + std::to_string(100 + i) + "\"/>";
        return BuildLevel({{"hall", "flags=\"1\"", objects + more}});
    }
    qe::CSceneObject* Object(const char* id) { return Scene("hall").FindObject(qe::LevelText(id)); }
    qe::CSceneObject* Item(int i) { return Object(("item" + std::to_string(i)).c_str()); }
    static game::CInventoryItem Plain(qe::CSceneObject* object) { return game::CInventoryItem(object, nullptr, 1, 1); }
    // Both at() and the cast to a reference throw, so a wrong index or a cell of another class
    // fails the test at once.
    static game::CInventoryStandardCell& CellAt(const game::CInventory& panel, size_t index)
    {
        return dynamic_cast<game::CInventoryStandardCell&>(*panel.GetCells()->GetItems().at(index));
    }
    // The order matters: the clock value moves first, Tick reads it, and only then do the widgets
    // update. With the tree updated earlier they would still see the time of the frame before.
    void Frame(int32_t ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
        m_Root->UpdateTree();
    }
    // The cell's button raised the event.
    static void Button(game::CInventoryCell& cell, const char* event)
    {
        // The event goes straight to the cell with the button as its sender, because the cell
        // tells its button from its other children by the sender. No mouse input or hit test is
        // involved.
        cell.OnEvent(event, cell.FindChild(Id("item_button"), true).get());
    }

    double m_Now = 1000.0;
    boost::intrusive_ptr<CInventoryRoot> m_Root;
    std::vector<std::unique_ptr<TemplateDocs>> m_Docs;
};
} // namespace lk::test
