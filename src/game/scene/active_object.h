#pragma once
// The scene object the player holds at the mouse cursor ("active_object", a child of the HUD): an inventory item
// picked up or an object the script put there. It announces what it takes and drops with the scene-object events
// "selected" and "deselected" (general, then under the object's path), and shows the object's inventory picture
// in its child "cursor" at the pointer in place of the system cursor. It hears only mouse moves, in the broadcast
// pass, so the picture follows the pointer over every widget without taking a move from any.
#include "core/misc/fixed_string.h"
#include "game/widgets/layout.h"

namespace lk::gui
{
class CImageWidget;
}
namespace qe
{
class CSceneObject;
}

namespace game
{
class CActiveObject : public CLayoutWidget
{
public:
    CActiveObject();
    ~CActiveObject() override;
    lk::gui::WidgetPtr Clone() const override { return new CActiveObject(*this); }

    // The layout's loading, then the picture child "cursor" and its size as the picture box; any miniscene that
    // starts to close drops the held object.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Never takes the move.
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;

    // Drops what is held, then holds the object (null: nothing) and shows its picture.
    void Select(qe::CSceneObject* object);
    // Nothing happens when nothing is held.
    void Deselect();
    qe::CSceneObject* GetSelected() const { return m_Held; }
    // <scene id>/<object id> of the held object; empty when nothing is held.
    lk::String<char, 88> GetSelectedName() const;
    // The held object is hidden and dropped; false when nothing is held.
    bool UseHeld();
    // True puts the picture in place of the system cursor, false the system cursor back.
    void ShowHeldPicture(bool show);

    lk::gui::CImageWidget* GetPicture() const { return m_Picture; }
    lk::misc::FloatVector GetPictureBox() const { return m_PictureBox; }

protected:
    // A copy holds nothing and finds its picture at its own template load.
    CActiveObject(const CActiveObject& source);

private:
    void ShowPicture(qe::CSceneObject& object);
    // Shows or hides the system cursor and the picture the other way round.
    void HideSystemCursor(bool hide);

    qe::CSceneObject* m_Held = nullptr;
    lk::gui::CImageWidget* m_Picture = nullptr;
    lk::misc::FloatVector m_PictureBox{0.0f, 0.0f};
};

// Puts "active_object" into the widget creators.
void RegisterActiveObjectWidget();
} // namespace game
