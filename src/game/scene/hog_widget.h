#pragma once
// The layer of the quest view through which a hidden-object search is played ("hog_widget", the view's child "hog"):
// given the game of the main scene, it shows itself, announces "started" / "hog", offers the game every click once
// it has finished showing, flies each found object from its place to the middle of its lower edge, announces
// "completed" / "hog" with the sound "inventory_add" once everything is found, and, hidden (the main scene closing
// hides it at once), announces "closed" / "hog" and lets the scene script go on when the search is complete.
#include <memory>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "game/base/events.h"
#include "game/widgets/layout.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CHog;
class CHogActiveObjectWidget;
class CQuestView;

class CHogWidget : public CLayoutWidget
{
public:
    CHogWidget();
    ~CHogWidget() override;
    CHogWidget(const CHogWidget&) = delete;
    CHogWidget& operator=(const CHogWidget&) = delete;

    // The layout's keys, the hidden highlight "active_object", then the subscriptions to its own "shown" and
    // "hidden" and to "completed" / "hog".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // The parent is the quest view.
    void SetParent(lk::gui::CBaseWidget* parent) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The game's own widget, then the completion test, while active.
    void OnUpdate() override;

    // Clicks count once the widget has finished showing.
    void SetHog(CHog* hog);
    bool HasHog() const { return m_Hog != nullptr; }
    CHog* GetHog() const { return m_Hog.get(); }
    bool IsActive() const { return m_Active; }
    CHogActiveObjectWidget* GetHighlight() const { return m_Highlight.get(); }

    // "taken": the object is marked taken and its picture flies away.
    void OnObjectTaken(qe::CSceneObject* object);
    // Hidden, marking nothing.
    void ClearHighlight();
    // The widget's "hidden": the game's turn on screen ends.
    void OnHidden();

private:
    // Hidden at once, as the scene closes.
    void HideAtOnce();

    // Held while shown: the quest view may let go of a game whose block finished.
    boost::intrusive_ptr<CHog> m_Hog;
    CQuestView* m_QuestView = nullptr;
    bool m_Active = false;
    boost::intrusive_ptr<CHogActiveObjectWidget> m_Highlight;
    // The template's group "fly_widget" (null without one) and the templates it may name.
    const lk::core::CSettingsGroup* m_FlyNode = nullptr;
    lk::gui::TemplateLoadContext m_FlyContext;
    // The subscriptions made for one game, ended with its turn: a game given again subscribes again.
    std::unique_ptr<Listener> m_Turn;
};

lk::gui::WidgetPtr CreateHogWidget();
// "hog_widget" in the widget creators.
void RegisterHogWidgetType();
} // namespace game
