/*
 * Ties widgets to objects of a scene: the widget lies over its checked objects, and moving,
 * turning, hiding or fading it does the same to everything bound. Names from the template wait
 * until a view shows the scene, then go through BindObject to AddObject. ComputePosition and
 * SetPosition share m_ReferencePoint, the screen point from which the objects' offsets are
 * measured. Code that only puts the widget over its objects must therefore call the base class's
 * SetPosition, because this class's own would push the objects along. Unchecked objects follow the
 * widget but count neither for its place nor for pixel hits.
 */
#include "game/scene/scene_object_widget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

#include "core/misc/float_to_int.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "gui/template_values.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scene_view.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::IntVector;
using lk::misc::Matrix3x3;

namespace
{
// The point is a row vector, so the shift sits in the third row, and in a product of two
// transforms the left one acts first.
FloatVector Apply(const Matrix3x3& m, const FloatVector& p)
{
    return {p.x * m.m11 + p.y * m.m21 + m.m31, p.x * m.m12 + p.y * m.m22 + m.m32};
}

// The inverse of an affine transform; the identity for one squeezed flat.
Matrix3x3 InvertAffine(const Matrix3x3& m)
{
    const float det = m.m11 * m.m22 - m.m12 * m.m21;
    Matrix3x3 r;
    if (det == 0.0f)
        return r;
    r.m11 = m.m22 / det;
    r.m12 = -m.m12 / det;
    r.m21 = -m.m21 / det;
    r.m22 = m.m11 / det;
    // The shift is undone after the inverted scale and turn. A scale of 2 with a shift of 10 takes
    // 3 to 16; the inverse has scale 0.5 and shift -5 and takes 16 back to 3.
    r.m31 = -(m.m31 * r.m11 + m.m32 * r.m21);
    r.m32 = -(m.m31 * r.m12 + m.m32 * r.m22);
    return r;
}

// Where the transform turns the x axis.
float AxisAngle(const Matrix3x3& m)
{
    return std::atan2(m.m12, m.m11);
}

// Reaches the objects of the widget an effect was attached to while that widget lives.
class CBoundObjectsFade
{
public:
    void Attach(lk::gui::CBaseWidget& widget)
    {
        // Null for a widget without bound objects, in which case the effect leaves objects alone.
        m_Binding = dynamic_cast<const CSceneObjectBinding*>(&widget);
        if (m_Binding)
            m_Alive = m_Binding->GetAliveToken();
    }
    void SetAlpha(float alpha) const
    {
        // The binding is a plain pointer, and the effect's destructor also comes through here,
        // possibly after the widget has gone. The token must be checked before the pointer is
        // used.
        if (m_Binding && !m_Alive.expired())
            m_Binding->SetObjectsAlpha(alpha);
    }

private:
    const CSceneObjectBinding* m_Binding = nullptr;
    std::weak_ptr<void> m_Alive;
};

// A copy of the widget class's own effect that fades the bound objects in (show) or out (close) with its progress;
// it leaves them opaque when it goes.
class CSceneObjectFadeEffect : public CActionEffect
{
public:
    CSceneObjectFadeEffect(const CBaseGUIEffect& source, bool closing)
        : CActionEffect(source.m_OffsetStart, source.m_OffsetEnd, source.m_PivotStart, source.m_PivotEnd,
                        source.m_ScaleStart, source.m_ScaleEnd, source.m_AlphaStart, source.m_AlphaEnd,
                        source.m_Duration, source.m_ShadeStart, source.m_ShadeEnd, source.m_Persistent),
          m_Closing(closing)
    {
        // The easing and the finish callback are not constructor arguments; without these lines
        // the copy would lose them.
        m_Easing = source.m_Easing;
        m_FinishCallback = source.m_FinishCallback;
    }
    ~CSceneObjectFadeEffect() override { m_Objects.SetAlpha(1.0f); }
    void OnAttach(lk::gui::CBaseWidget& widget) override
    {
        CActionEffect::OnAttach(widget);
        m_Objects.Attach(widget);
    }
    void Update(lk::gui::CBaseWidget& widget) override
    {
        CActionEffect::Update(widget);
        // At progress 0.25 a closing effect sets the objects to 0.75 and a showing one to 0.25.
        // The source's own alpha range is not applied to them.
        m_Objects.SetAlpha(m_Closing ? 1.0f - GetProgress() : GetProgress());
    }

private:
    CBoundObjectsFade m_Objects;
    bool m_Closing;
};

GUIEffectPtr MakeFade(const GUIEffectPtr& source, bool closing)
{
    // A widget class without a default effect stays without one.
    if (!source)
        return nullptr;
    return new CSceneObjectFadeEffect(*source, closing);
}
} // namespace

// Null while there is no game window or the window has no quest view, so callers test the result
// before converting coordinates.
CQuestView* GetGameQuestView()
{
    IGameWindow* window = GetGameWindowInterface();
    return window ? window->GetQuestView() : nullptr;
}

void CSceneObjectBinding::SetObjectsAlpha(float alpha) const
{
    for (const BoundObject& entry : m_Objects)
        entry.m_Object->SetAlpha(alpha);
}

void CSceneObjectBinding::SetObjectsHidden(bool hidden) const
{
    for (const BoundObject& entry : m_Objects)
    {
        const uint32_t flags = entry.m_Object->GetFlags();
        // Only the hidden bit changes; the object's other flags are written back as they were.
        entry.m_Object->SetFlags(hidden ? flags | qe::CSceneObject::kHidden : flags & ~qe::CSceneObject::kHidden);
    }
}

template <class T> CSceneObjectWidget<T>::CSceneObjectWidget(qe::CScene* scene) : CSceneObjectBinding(scene)
{
    TrackSceneViews();
}

// This base takes constructor arguments, so it needs its own version, which has to start the view
// tracking as well.
template <>
CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>::CSceneObjectWidget(qe::CScene* scene)
    : CLayout<lk::gui::CButtonWidget>(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0u),
      CSceneObjectBinding(scene)
{
    TrackSceneViews();
}

template <class T> CSceneObjectWidget<T>::~CSceneObjectWidget() = default;

template <class T> void CSceneObjectWidget<T>::TrackSceneViews()
{
    if (!m_Scene)
        return;
    if (CQuestView* view = GetGameQuestView())
    {
        const qe::CSceneView& shown = view->GetSceneView(m_Scene);
        // The view handed back may be showing another scene, so it is kept only if its scene is
        // this one.
        if (shown.GetScene() == m_Scene)
            m_SceneView = &shown;
    }
    const EventName id(m_Scene->GetId().c_str());
    // The first view to open the scene is kept; later openings do not replace it until that view
    // closes.
    const auto take = [this](const qe::CSceneView& view) {
        if (!m_SceneView)
            m_SceneView = &view;
    };
    this->On(detail::Any{MinisceneOpeningEvent().Get(id), SceneOpeningEvent().Get(id)}, take);
    // Listens to every closing, not just this scene's, because the held view is recognised by its
    // address. If no view is held and one showing a scene with this id closes, the quest's main
    // view is taken instead.
    const auto forget = [this](const qe::CSceneView& view) {
        if (&view == m_SceneView)
        {
            m_SceneView = nullptr;
            return;
        }
        if (m_SceneView || !view.GetScene() || view.GetScene()->GetId() != m_Scene->GetId())
            return;
        if (CQuestView* quest = GetGameQuestView())
            m_SceneView = &quest->GetMainSceneView();
    };
    this->On(detail::Any{MinisceneClosedEvent(), SceneClosedEvent()}, forget);
}

template <class T> bool CSceneObjectWidget<T>::IsInGameWindow() const
{
    IGameWindow* window = GetGameWindowInterface();
    const lk::gui::CBaseWidget* root = window ? window->GetRootWidget() : nullptr;
    if (!root)
        return false;
    // The walk starts at the parent, so the root widget itself does not count as inside.
    for (const lk::gui::CBaseWidget* up = this->GetParent(); up; up = up->GetParent())
    {
        if (up == root)
            return true;
    }
    return false;
}

template <class T> void CSceneObjectWidget<T>::BindObject(const lk::String<char, 88>& id, bool checked)
{
    if (!m_Scene)
        return;
    const std::string_view text(id.c_str(), id.size());
    // The last dot separates the group from the object: "a.b.c" looks for object "c" in group
    // "a.b". An unknown group or object leaves a null pointer, which AddObject ignores.
    const size_t dot = text.rfind('.');
    qe::CSceneObject* object = nullptr;
    if (dot != std::string_view::npos)
    {
        const qe::CGroupObject* group = m_Scene->FindGroup(qe::LevelText(std::string(text.substr(0, dot)).c_str()));
        if (group)
            object = group->FindObject(qe::LevelText(std::string(text.substr(dot + 1)).c_str()));
    }
    else
    {
        object = m_Scene->FindObject(qe::LevelText(id.c_str()));
    }
    AddObject(object, checked);
}

template <class T> void CSceneObjectWidget<T>::AddObject(qe::CSceneObject* object, bool checked)
{
    if (!object)
        return;
    FloatVector scale{1.0f, 1.0f};
    if (m_SceneView)
    {
        // The camera's scale is read, never stepped.
        lk::misc::CViewController& camera = const_cast<qe::CSceneView*>(m_SceneView)->GetCamera();
        scale = {camera.m_Scale.m_X, camera.m_Scale.m_Y};
    }
    const FloatVector objectSize = object->GetSize();
    const FloatVector size = this->GetSize();
    // The widget only grows. At 40 by 40 with an object of 30 by 50 and a camera scale of 2, it
    // becomes 60 by 100. This comes before the placement below, which takes off half the size.
    const FloatVector grown{std::max(size.x, objectSize.x * scale.x), std::max(size.y, objectSize.y * scale.y)};
    if (std::fabs(grown.x - size.x) >= FLT_EPSILON || std::fabs(grown.y - size.y) >= FLT_EPSILON)
        this->SetSize(grown.x, grown.y);
    const uint32_t flags = object->GetFlags();
    // The object takes over the widget's state in both directions: a hidden object is shown when
    // bound to a visible widget.
    object->SetFlags(this->IsHidden() ? flags | qe::CSceneObject::kHidden : flags & ~qe::CSceneObject::kHidden);
    // The position stored here is the home to which a dragged piece returns.
    m_Objects.push_back({object, checked, object->GetPosition()});
    if (checked)
        T::SetPosition(ComputePosition());
    OnObjectBound(m_Objects.back());
}

template <class T> void CSceneObjectWidget<T>::BindObjects(const std::string& objects, const std::string& unchecked)
{
    const std::string* lists[2] = {&objects, &unchecked};
    for (int i = 0; i < 2; ++i)
    {
        // Names are separated by white space, and an empty list binds nothing. The first list is
        // bound as checked, the second as unchecked.
        std::istringstream words(*lists[i]);
        std::string word;
        while (words >> word)
            BindObject(lk::String<char, 88>(word.c_str()), i == 0);
    }
}

// Works from the mean of the checked objects. Objects at 100 and 200 give 150; if that is also 150
// on screen, a widget 40 wide starts at 130, or at 100 within a parent at 30. Besides returning
// the place, it records the reference point, so SetPosition depends on an earlier call.
template <class T> FloatVector CSceneObjectWidget<T>::ComputePosition()
{
    FloatVector sum{0.0f, 0.0f};
    int count = 0;
    for (const BoundObject& entry : m_Objects)
    {
        if (!entry.m_Checked)
            continue;
        const FloatVector p = entry.m_Object->GetPosition();
        sum.x += p.x;
        sum.y += p.y;
        ++count;
    }
    CQuestView* view = GetGameQuestView();
    // Without a checked object, a view or a place in the game window, the present position is
    // returned and the reference point is left as it was.
    if (count == 0 || !view || !IsInGameWindow())
        return this->GetPosition();
    m_ReferencePoint = view->SceneToScreenF({sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)});
    if (!m_Center)
    {
        // Read as 0 while the widget is closed.
        const FloatVector size = this->GetSize();
        m_ReferencePoint.x -= size.x / 2.0f;
        m_ReferencePoint.y -= size.y / 2.0f;
    }
    FloatVector parent{0.0f, 0.0f};
    if (const lk::gui::CBaseWidget* up = this->GetParent())
        parent = up->GetAbsolutePosition(false);
    return {m_ReferencePoint.x - parent.x, m_ReferencePoint.y - parent.y};
}

template <class T> void CSceneObjectWidget<T>::SetPosition(const FloatVector& point)
{
    T::SetPosition(point);
    if (m_Objects.empty() || !IsInGameWindow())
        return;
    CQuestView* view = GetGameQuestView();
    if (!view)
        return;
    // Read after the base has moved the widget. With the reference at 130 and an object at 150 on
    // screen, a move to 180 puts the object at 200, still 20 away.
    const FloatVector absolute = this->GetAbsolutePosition(false);
    for (const BoundObject& entry : m_Objects)
    {
        const FloatVector screen = view->SceneToScreenF(entry.m_Object->GetPosition());
        entry.m_Object->SetPositionPoint(view->ScreenToSceneF(
            {absolute.x + screen.x - m_ReferencePoint.x, absolute.y + screen.y - m_ReferencePoint.y}));
    }
    // Updated only after the loop, since each object is measured from the old reference; the next
    // move starts from here.
    m_ReferencePoint = absolute;
}

template <class T> void CSceneObjectWidget<T>::SetTransform(const Matrix3x3& transform)
{
    const Matrix3x3 current = this->GetTransform();
    CQuestView* view = GetGameQuestView();
    if (view && !m_Objects.empty())
    {
        // Undoes the current transform and applies the new one, so the objects get only the
        // difference: going from a turn of 0.2 to 0.5 adds 0.3, and setting the same transform
        // again moves nothing. The current one must be read before the base call at the end
        // replaces it.
        const Matrix3x3 delta = InvertAffine(current) * transform;
        const float turn = AxisAngle(transform) - AxisAngle(current);
        // The widget's transform works in its own space: the objects turn about the same point as its picture.
        const FloatVector origin = this->GetAbsolutePosition(false);
        for (const BoundObject& entry : m_Objects)
        {
            const FloatVector screen = view->SceneToScreenF(entry.m_Object->GetPosition());
            const FloatVector moved = Apply(delta, {screen.x - origin.x, screen.y - origin.y});
            entry.m_Object->SetPositionPoint(view->ScreenToSceneF({moved.x + origin.x, moved.y + origin.y}));
            entry.m_Object->SetAngle(entry.m_Object->GetAngle() + turn);
        }
    }
    lk::gui::CBaseWidget::SetTransform(transform);
}

template <class T> void CSceneObjectWidget<T>::OnHiddenChanged(bool hidden)
{
    T::OnHiddenChanged(hidden);
    // Covers the objects bound so far; those bound later take the state in AddObject.
    SetObjectsHidden(hidden);
}

template <class T>
bool CSceneObjectWidget<T>::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                             const lk::gui::TemplateLoadContext* context)
{
    const bool ok = T::LoadFromTemplate(node, context);
    lk::gui::ReadFlag(node, "use_alpha", m_UseAlpha);
    lk::gui::ReadFlag(node, "center", m_Center);
    const lk::core::SettingsName objects("objects");
    const lk::core::SettingsName unchecked("unchecked");
    // The widget's own id names the object only when both keys are absent.
    m_BindOwnId = !node.HasValue(objects) && !node.HasValue(unchecked);
    m_PendingObjects = node.HasValue(objects) ? node.GetValue(objects) : std::string();
    m_PendingUnchecked = node.HasValue(unchecked) ? node.GetValue(unchecked) : std::string();
    if (!m_Scene)
        return ok;
    if (CQuestView* view = GetGameQuestView())
    {
        const qe::CSceneView& shown = view->GetSceneView(m_Scene);
        if (shown.GetScene() == m_Scene)
        {
            m_SceneView = &shown;
            BindFromTemplate();
            return ok;
        }
    }
    const EventName id(m_Scene->GetId().c_str());
    // The scene is not on show yet, so binding waits for its first opening, as a full scene or a
    // miniscene. The names were copied into members because the handler runs after this call has
    // returned.
    this->Once(detail::Any{MinisceneOpeningEvent().Get(id), SceneOpeningEvent().Get(id)},
               [this](const qe::CSceneView& view) {
                   if (!m_SceneView)
                       m_SceneView = &view;
                   BindFromTemplate();
               });
    return ok;
}

template <class T> void CSceneObjectWidget<T>::BindFromTemplate()
{
    if (m_BindOwnId)
        BindObject(this->GetId(), true);
    else
        BindObjects(m_PendingObjects, m_PendingUnchecked);
    m_PendingObjects.clear();
    m_PendingUnchecked.clear();
    // Unchecked objects are bound last and can still enlarge the widget without placing it, so the
    // place is computed once more from the final size.
    T::SetPosition(ComputePosition());
}

template <class T> bool CSceneObjectWidget<T>::HitTest(IntVector point) const
{
    if (!m_UseAlpha)
        return lk::gui::CBaseWidget::HitTest(point);
    CQuestView* view = GetGameQuestView();
    if (!view)
        return false;
    const lk::gui::CBaseWidget* at = this;
    // Carries the point from the widget's own space up to the root's, which is what the view
    // converts to the scene. With nothing bound, this kind of test never hits.
    while (at->GetParent())
    {
        point = at->ToParentPoint(point);
        at = at->GetParent();
    }
    const IntVector scene = view->ScreenToScene(point);
    return std::any_of(m_Objects.begin(), m_Objects.end(), [&scene](const BoundObject& entry) {
        return entry.m_Checked && entry.m_Object->HitTest(scene);
    });
}

template <class T> void CSceneObjectWidget<T>::SetParent(lk::gui::CBaseWidget* parent)
{
    T::SetParent(parent);
    // The position is relative to the parent, so a new parent needs a new one. A widget bound
    // before it joined the game window first gets its place over the objects here.
    T::SetPosition(ComputePosition());
}

template <class T> void CSceneObjectWidget<T>::OnParentResized(float oldWidth, float oldHeight)
{
    // Puts the widget back over its objects before the base class handles the resize; without a
    // known view the base works alone.
    if (m_SceneView)
        T::SetPosition(ComputePosition());
    T::OnParentResized(oldWidth, oldHeight);
}

template <class T> GUIEffectPtr CSceneObjectWidget<T>::CreateDefaultShowEffect()
{
    return MakeFade(T::CreateDefaultShowEffect(), false);
}

template <class T> GUIEffectPtr CSceneObjectWidget<T>::CreateDefaultCloseEffect()
{
    return MakeFade(T::CreateDefaultCloseEffect(), true);
}

// The member templates are defined in this source file, so other sources can link only against the
// bases listed here. A new base needs a line of its own, and a constructor like the button's if it
// cannot be built without arguments.
template class CSceneObjectWidget<CLayout<lk::gui::CWidget>>;
template class CSceneObjectWidget<CLayoutWidget>;
template class CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
template class CSceneObjectWidget<CLayoutButtonWidget>;
template class CSceneObjectWidget<CUniversalButtonWidget>;
} // namespace game
