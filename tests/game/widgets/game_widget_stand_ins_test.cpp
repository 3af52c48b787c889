// The list box and the universal button as the game framework uses them: items placed one below the other, and
// the button's states, callbacks and press rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/events.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/widget_types.h"

using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

TEST(ListBoxWidget, ItemsStandOneBelowTheOtherInTheirOrder)
{
    boost::intrusive_ptr<game::CListBoxWidget> list(new game::CListBoxWidget());
    std::vector<lk::gui::WidgetPtr> items;
    for (const float height : {30.0f, 50.0f, 20.0f})
    {
        items.emplace_back(new lk::gui::CWidget());
        items.back()->SetSize(height * 2.0f, height);
        list->AddItem(items.back());
    }
    list->AddItem(nullptr);
    EXPECT_EQ(list->GetItems(), items);
    EXPECT_EQ(items[1]->GetPosition(), (FloatVector{0.0f, 30.0f}));
    EXPECT_EQ(items[2]->GetPosition(), (FloatVector{0.0f, 80.0f}));
    EXPECT_EQ(list->GetSize(), (FloatVector{100.0f, 100.0f}));
    EXPECT_EQ(items[2]->GetParent(), list.get());
}

namespace
{
// A parent that notes the named events of its children.
class CNotingParent : public lk::gui::CWidget
{
public:
    void OnEvent(const std::string& name, CBaseWidget* /*sender*/) override { m_Events.push_back(name); }
    std::vector<std::string> m_Events;
};
} // namespace

TEST(UniversalButtonWidget, StatesFollowThePointerAndAPressNeedsAStillButton)
{
    lk::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString(R"(<?xml version="1.0" encoding="UTF-8"?>
        <universal_button id="u" width="60" height="30">
            <box_widget id="state_normal"/><box_widget id="state_over"/><box_widget id="state_pressed"/>
        </universal_button>)"));
    lk::gui::RegisterEngineWidgetTypes();
    boost::intrusive_ptr<CNotingParent> parent(new CNotingParent());
    boost::intrusive_ptr<game::CUniversalButtonWidget> button(new game::CUniversalButtonWidget());
    ASSERT_TRUE(button->LoadFromTemplate(settings.GetFirstGroup(), nullptr));
    parent->AddChild(button);
    int presses = 0;
    int global = 0;
    button->SetPressedCallback([&] { ++presses; });
    game::Listener listener;
    listener.On(game::WidgetEvents::Pressed().Get(button->GetId()), [&](const game::WidgetRef&) { ++global; });

    const auto shown = [&] {
        std::string names;
        for (const char* id : {"state_normal", "state_over", "state_pressed"})
            if (!button->FindChild(id, false)->IsHidden())
                names += id;
        return names;
    };
    EXPECT_EQ(shown(), "state_normal");
    const IntVector inside{10, 10};
    const IntVector outside{100, 10};
    EXPECT_TRUE(button->OnMouseMove(inside, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(shown(), "state_over");
    EXPECT_TRUE(button->OnMouseDown(inside, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(shown(), "state_pressed");
    EXPECT_TRUE(button->OnMouseUp(inside, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(global, 1);
    EXPECT_EQ(shown(), "state_over");
    EXPECT_FALSE(button->OnMouseMove(outside, 0, CBaseWidget::kBroadcastPass));
    EXPECT_EQ(shown(), "state_normal");
    EXPECT_EQ(parent->m_Events, (std::vector<std::string>{"overed", "pressed", "lost_over"}));

    // Moved between down and up, or released outside: no press. Disabled: no state child, nothing taken.
    button->OnMouseDown(inside, 0, 0, CBaseWidget::kHitTestPass);
    button->SetPositionXY(5.0f, 0.0f);
    button->OnMouseUp(inside, 0, 0, CBaseWidget::kHitTestPass);
    button->OnMouseDown(inside, 0, 0, CBaseWidget::kHitTestPass);
    button->OnMouseUp(outside, 0, 0, CBaseWidget::kHitTestPass);
    EXPECT_EQ(presses, 1);
    button->AddFlags(CBaseWidget::kDisabled);
    button->OnDisabledChanged(true);
    EXPECT_EQ(button->GetState(), game::CUniversalButtonWidget::kDisabledState);
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(button->OnMouseDown(inside, 0, 0, CBaseWidget::kHitTestPass));
}
