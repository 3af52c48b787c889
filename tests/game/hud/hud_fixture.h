/*
 * Sets up a HUD that tests can load from a template with chosen children left out. HudXml joins
 * the template from string pieces, and HudTest registers the widget types, puts its own root in
 * place as the game window and hangs the loaded HUD under it. The types have to be registered
 * before LoadHud, because the children are made from their element names. Events the HUD passes on
 * end in the root's record, which Events counts.
 */
#pragma once
// The HUD over a small template whose children of later kinds stand in as layout widgets, on a root that stands
// for the game window (busy on demand) and records the widget events that reach it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/hud/hint_button.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud.h"
#include "game/hud/inventory_action_hog.h"
#include "game/hud/inventory_fixture.h"
#include "game/hud/inventory_text_hog.h"
#include "game/hud/say_widget.h"
#include "game/hud/skip_button.h"
#include "game/widgets/timed_clip_widget.h"

namespace lk::test
{
// Answers IsBusy from a plain member, so a test can make the window busy for a single press and
// free it again without any real animation.
class CHudRoot : public CInventoryRoot
{
public:
    bool IsBusy() const override { return m_Busy; }
    bool m_Busy = false;
};

// Lists without entry lists: the mode table needs only their flags.
inline const char* const kBareHogListsXml =
    R"(<hog_text_list_with_scroll_widget id="hog_text_list" width="10" height="10"/>
        <hog_shape_list_widget id="hog_shape_list" width="10" height="10"/>)";

// The HUD without the child of that id, with these search lists.
inline std::string HudXml(const std::string& without = "", const std::string& lists = kBareHogListsXml)
{
    // Only ids compared with "without" can be left out: the hint button, the four containers
    // below, active_object and inventory. Any other id, such as "say", leaves the template whole.
    std::string children = without != "hint_button" ? R"(<hint_button id="hint_button" width="10" height="10"/>)" : "";
    for (const char* id : {"menu_container", "notepad_container", "inventory_decor", "hud_decor"})
    {
        if (without != id)
            children += std::string("<layout_widget id=\"") + id + "\" width=\"10\" height=\"10\"/>";
    }
    children += R"(<inventory_action_hog_widget id="action_hog_inventory" width="10" height="10">
            <listbox_widget id="cells" width="10" height="10"/></inventory_action_hog_widget>
        <inventory_text_hog_widget id="text_hog_inventory" width="10" height="10">
            <label_widget id="text_hog_count_left" width="10" height="10"/></inventory_text_hog_widget>)";
    // The cursor picture starts hidden, as nothing is held yet.
    if (without != "active_object")
        children += R"(<active_object id="active_object" abs_pos="true" width="0" height="0">
            <image_widget id="cursor" hidden="true" abs_pos="true" width="64" height="64"/></active_object>)";
    // The positions matter to tests that click: the reward covers x 300 to 500 and y 100 to 300
    // with its button in the top left corner, and the bubble covers x 0 to 400 and y 0 to 100.
    children += R"(<hog_reward_widget id="hog_reward" abs_pos="true" x="300" y="100" width="200" height="200">
            <image_widget id="reward_icon" abs_pos="true" width="64" height="64"/>
            <label_widget id="reward_label" abs_pos="true" y="150" width="200" height="30"/>
            <layout_button_widget id="take_reward" abs_pos="true" width="50" height="50"/></hog_reward_widget>
        <minigame_description_widget id="minigame_description" width="10" height="10">
            <label_widget id="minigame_description_text" width="10" height="10"/></minigame_description_widget>
        <skip_button id="skip_minigame" width="10" height="10"><timed_clip_widget id="skip_normal"/>
            <timed_clip_widget id="skip_normal_refreshing"/><timed_clip_widget id="skip_normal_finish"/></skip_button>
        <say_widget id="say" abs_pos="true" x="0" y="0" width="400" height="100" hidden_y="100" action_time="100">
            <label_widget id="say_label" abs_pos="true" width="400" height="100"/></say_widget>)";
    // The lists go in as one piece of XML, so a test can swap the bare ones for lists that really
    // hold entries.
    children += lists;
    if (without != "inventory")
        children += kInventoryXml;
    return "<hud id=\"hud\" width=\"1000\" height=\"800\">" + children + "</hud>";
}

class HudTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // Cleared before m_Root changes hands, so the interface never points at a root that the
        // assignment releases.
        game::SetGameWindowInterface(nullptr);
        // Both pointers share one object; m_HudRoot keeps the derived type, through which tests
        // reach m_Busy.
        m_Root = m_HudRoot = new CHudRoot();
        game::SetGameWindowInterface(m_HudRoot.get());
        game::RegisterActiveObjectWidget();
        game::RegisterInventoryWidgetType();
        game::RegisterHogListWidgetTypes();
        game::RegisterInventoryActionHogWidgetType();
        game::RegisterInventoryTextHogWidgetType();
        game::RegisterHintButtonType();
        game::RegisterSayWidgetType();
        game::RegisterMinigameDescriptionWidgetType();
        game::RegisterSkipButtonType();
        game::RegisterTimedClipWidgetType();
    }
    void TearDown() override
    {
        // m_Root still refers to the root here, so dropping m_HudRoot does not destroy it before
        // the base class tears down.
        m_Hud.reset();
        m_HudRoot.reset();
        InventoryTest::TearDown();
    }
    // The HUD itself is made directly and only its children go through the registered creators. A
    // second call replaces m_Hud but does not take the earlier HUD off the root; a test that loads
    // repeatedly removes it itself.
    game::CHud& LoadHud(const std::string& xml = HudXml())
    {
        m_Docs.push_back(std::make_unique<TemplateDocs>(xml, "<T/>"));
        m_Hud = new game::CHud();
        {
            const lk::gui::TemplateLoadContext context = m_Docs.back()->context;
            EXPECT_TRUE(m_Hud->LoadFromTemplate(m_Docs.back()->Element(), &context));
        }
        m_Root->AddChild(m_Hud);
        return *m_Hud;
    }
    // Dereferences the result at once, so it is only for ids the loaded template contains.
    lk::gui::CBaseWidget& Child(const char* id) { return *m_Hud->FindChild(Id(id), true); }
    // Records read as the event, a space and the sender's id, for example "pressed take_reward".
    size_t Events(const std::string& event) const
    {
        return static_cast<size_t>(std::count(m_Root->m_Events.begin(), m_Root->m_Events.end(), event));
    }

    boost::intrusive_ptr<CHudRoot> m_HudRoot;
    boost::intrusive_ptr<game::CHud> m_Hud;
};
} // namespace lk::test
