/*
 * Holds one scene object for the player and lets its picture stand in for the system cursor.
 * Select drops the previous object, stores the new one, fires its event and then shows the
 * picture; Deselect fires its event and gives the cursor back. Handlers of these events may call
 * back into the widget, so both methods compare m_Held again after firing. The cursor is swapped
 * only when the cursor manager has a pointer.
 */
#include "game/scene/active_object.h"

#include "core/diag/log.h"
#include "game/scene/scene_events.h"
#include "graphics/image.h"
#include "graphics/texture.h"
#include "gui/cursor_manager.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
// Whether the engine lets a picture take the system cursor's place.
bool CanHideCursor()
{
    return lk::gui::CCursorManager::Instance().HasPointer();
}

void FireWithPath(const EventPath<qe::CSceneObject*>& path, qe::CSceneObject* object)
{
    path.Get().FireWithName(object, object->GetPath());
}
} // namespace

CActiveObject::CActiveObject() : CLayoutWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseMove) {}

// Only the base part is copied; the members of this class start from their default values.
CActiveObject::CActiveObject(const CActiveObject& source) : CLayoutWidget(source) {}

CActiveObject::~CActiveObject() = default;

bool CActiveObject::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_Picture = FindChildAs<lk::gui::CImageWidget>(lk::String<char, 88>("cursor"), true).get();
    // The box is measured here because ShowPicture resizes the picture later. A missing picture
    // does not fail the load: objects can still be held, only without a picture.
    if (m_Picture)
        m_PictureBox = m_Picture->GetSize();
    else
        LK_LOG("game", 1, "active object '%s': the template has no image \"cursor\"; held objects show no picture",
               GetId().c_str());
    On(MinisceneClosingEvent(), [this](const qe::CSceneView&) { Deselect(); });
    return ok;
}

bool CActiveObject::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    if (pass != kHitTestPass && CanHideCursor() && m_Held)
    {
        // The point is converted because the widget's position is set in its parent's coordinates.
        const lk::misc::IntVector at = ToParentPoint(point);
        SetPositionXY(static_cast<float>(at.x), static_cast<float>(at.y));
    }
    // The layout still handles the move, but its answer is dropped so that the move goes on to
    // other widgets.
    static_cast<void>(CLayoutWidget::OnMouseMove(point, modifiers, pass));
    return false;
}

void CActiveObject::Select(qe::CSceneObject* object)
{
    Deselect();
    // Stored before the event fires, so that a handler sees the object through GetSelected and can
    // drop it.
    m_Held = object;
    if (!object)
        return;
    FireWithPath(kSceneObjectSelectedPath, object);
    // A handler of "selected" may have dropped it again.
    if (m_Held == object && CanHideCursor())
        ShowPicture(*object);
}

// An image object supplies its own texture, a group its image "__inv", other types none. Without a
// texture the method returns before it touches the cursor, so the system cursor stays visible.
void CActiveObject::ShowPicture(qe::CSceneObject& object)
{
    qe::CImageObject* source = nullptr;
    if (object.GetType() == qe::CSceneObject::kTypeImage)
        source = static_cast<qe::CImageObject*>(&object);
    else if (object.GetType() == qe::CSceneObject::kTypeGroup)
        source = static_cast<qe::CGroupObject&>(object).FindImage(qe::LevelText("__inv"));
    if (!source || !m_Picture)
        return;
    static_cast<void>(source->LoadAssets());
    lk::graphics::CTexture* texture = source->GetImage();
    if (!texture)
        return;
    const lk::misc::FloatVector natural{static_cast<float>(texture->GetWidth()),
                                        static_cast<float>(texture->GetHeight())};
    // A small picture keeps the box; any larger side shows the picture at its own size.
    const bool smaller = natural.x < m_PictureBox.x && natural.y < m_PictureBox.y;
    // With a box of 64x64, a 40x50 texture is shown at 64x64, but a 40x80 one at 40x80. A side
    // equal to the box also counts as not smaller.
    const lk::misc::FloatVector size = smaller ? m_PictureBox : natural;
    m_Picture->SetSize(size.x, size.y);
    m_Picture->SetImageObject(lk::graphics::CImage(texture));
    HideSystemCursor(true);
    const lk::misc::IntVector pointer = lk::gui::CCursorManager::Instance().GetPosition();
    // The pointer is in the root's coordinates; the widget stands in its parent's.
    const lk::misc::FloatVector parent =
        GetParent() ? GetParent()->GetAbsolutePosition(false) : lk::misc::FloatVector{};
    // Placed at once, since the next mouse move may be long in coming. A pointer at (500, 300)
    // under a parent at (100, 50) gives (400, 250).
    SetPositionXY(static_cast<float>(pointer.x) - parent.x, static_cast<float>(pointer.y) - parent.y);
}

void CActiveObject::Deselect()
{
    qe::CSceneObject* held = m_Held;
    if (!held)
        return;
    // Fired while m_Held is still set, so handlers can ask which object is going.
    FireWithPath(kSceneObjectDeselectedPath, held);
    // A handler may have selected another object meanwhile: that one stays.
    if (m_Held == held)
        m_Held = nullptr;
    if (!m_Held && CanHideCursor())
        HideSystemCursor(false);
}

lk::String<char, 88> CActiveObject::GetSelectedName() const
{
    return m_Held ? lk::String<char, 88>(m_Held->GetPath().c_str()) : lk::String<char, 88>();
}

bool CActiveObject::UseHeld()
{
    if (!m_Held)
        return false;
    // The flag is set first because Deselect clears m_Held; handlers of "deselected" already find
    // the object hidden.
    m_Held->SetFlags(m_Held->GetFlags() | qe::CSceneObject::kHidden);
    Deselect();
    return true;
}

// Changes only what is displayed; the held object stays held and no event fires.
void CActiveObject::ShowHeldPicture(bool show)
{
    if (CanHideCursor())
        HideSystemCursor(show);
}

void CActiveObject::HideSystemCursor(bool hide)
{
    lk::gui::CCursorManager::Instance().SetObjectOnCursor(hide);
    if (m_Picture)
    {
        if (hide)
            m_Picture->SetFlags(m_Picture->GetFlags() & ~kHidden);
        else
            m_Picture->AddFlags(kHidden);
    }
}

void RegisterActiveObjectWidget()
{
    lk::gui::GetWidgetCreators()["active_object"] = [] { return lk::gui::WidgetPtr(new CActiveObject()); };
}
} // namespace game
