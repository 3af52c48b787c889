#pragma once
// The highlight over the scene object on the cursor ("hog_active_object_widget", the child "active_object" of the
// quest view and of the hidden-object widget): its clip "select_object" plays from the start when it is loaded, and
// the widget centres itself on the marked object's place on screen.
#include "game/widgets/layout.h"

namespace qe
{
class CSceneObject;
class CSceneView;
} // namespace qe

namespace game
{
class CHogActiveObjectWidget : public CLayoutWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CHogActiveObjectWidget(*this); }
    // The layout's load; the highlight clip "select_object" plays from its start.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Null clears it.
    void SetObject(qe::CSceneObject* object) { m_Object = object; }
    qe::CSceneObject* GetObject() const { return m_Object; }
    // Centres the widget on the marked object's place in the view; nothing without an object.
    void Reposition(const qe::CSceneView& view);

private:
    qe::CSceneObject* m_Object = nullptr;
};

// Puts "hog_active_object_widget" into the widget creators.
void RegisterHogActiveObjectWidgetType();
} // namespace game
