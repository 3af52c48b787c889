#pragma once
// The widget tree. CBaseWidget is a rectangle in its parent's space with its own transform, colour and flag
// word, an ordered list of child widgets (highest layer first), attached effects and an optional render effect
// around its drawing; it updates and draws its subtree and routes input down to its children in two passes
// (0 hit-tested, 1 broadcast by event mask).
// CWidget adds the layer, the event mask, edge anchors and the focused flag, and passes named events and
// focus requests up to its parent. Widgets are reference-counted and removed by closing them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "core/misc/matrix3x3.h"
#include "core/misc/ref_counted_obj.h"
#include "core/settings/settings.h"
#include "graphics/render_pipeline_control.h"
#include "gui/effect.h"
#include "res/asset_dependencies.h"
#include "res/packages_holder.h"

namespace lk::gui
{
class CBaseWidget;
class CWidget;
class CBaseWindow;
using WidgetPtr = boost::intrusive_ptr<CWidget>;
using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

// What the loader of a template hands on to the widgets it creates: the group in which named templates
// (window templates, label templates) are found.
struct TemplateLoadContext
{
    const lk::core::CSettingsGroup* templates = nullptr;
};

// Input kinds: bits of the event mask and the handler each one reaches.
enum EventMask : uint32_t
{
    kEventChar = 0x1,
    kEventKeyDown = 0x2,
    kEventKeyUp = 0x4,
    kEventMouseMove = 0x8,
    kEventMouseDown = 0x20,
    kEventMouseUp = 0x40,
    kEventDoubleClick = 0x80,
    kEventMouseWheel = 0x100,
    kEventGesture200 = 0x200,
    kEventGesture400 = 0x400,
    kEventGesture800 = 0x800,
    kEventGesture1000 = 0x1000,
    kEventGesture2000 = 0x2000,
    kEventGesture4000 = 0x4000,
    kEventDragGesture = 0x8000,
};

class CBaseWidget : public lk::misc::CRefCountedObj, public lk::res::IAssetDependencies
{
public:
    enum Flags : uint32_t
    {
        kHidden = 0x1,
        kDisabled = 0x2,
        kClip = 0x4,
        kClosed = 0x8,
        kSubPixel = 0x10,
        kEffectsFrozen = 0x20,
        kChildrenFrozen = 0x40,
    };
    class CLayoutBox;
    // Routing passes.
    static constexpr int kHitTestPass = 0;
    static constexpr int kBroadcastPass = 1;

    explicit CBaseWidget(const lk::String<char, 88>& id = lk::String<char, 88>());
    ~CBaseWidget() override;
    CBaseWidget& operator=(const CBaseWidget&) = delete;

    virtual void SetPosition(const lk::misc::FloatVector& position) { m_Position = position; }
    virtual void SetPositionXY(float x, float y) { m_Position = {x, y}; }
    virtual void SetBasePosition(const lk::misc::FloatVector& position) { m_BasePosition = position; }
    virtual void ResetBasePosition() { m_BasePosition = m_Position; }
    virtual lk::misc::FloatVector GetAbsolutePosition(bool flag) const = 0;
    virtual void SetSizeEx(float width, float height, bool includeAbsolute);
    virtual void SetSize(float width, float height);
    virtual lk::misc::FloatVector GetPreferredSize() const { return {}; }
    virtual void SetTransform(const lk::misc::Matrix3x3& transform) { m_Transform = transform; }
    virtual void SetColor(const lk::misc::Color& color) { m_Color = color; }
    virtual void SetFocus(CWidget* /*widget*/) {}
    virtual void OnEvent(const std::string& /*name*/, CBaseWidget* /*sender*/) {}
    virtual void OnChildLayerChanged(CWidget* /*child*/) { m_SortMark = true; }
    virtual void OnHiddenChanged(bool /*hidden*/) {}
    virtual void OnDisabledChanged(bool /*disabled*/) {}

    // Input handlers: the base routes the event to the children; keyboard handlers always answer false.
    virtual bool OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass);
    virtual bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass);
    virtual bool OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass);
    virtual bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass);
    virtual bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass);
    virtual bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass);
    virtual bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass);
    virtual bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass);
    virtual bool OnGestureBit200(lk::misc::IntVector point, int pass);
    virtual bool OnGestureBit400(lk::misc::IntVector point, int pass);
    virtual bool OnGestureBit800(lk::misc::IntVector point, int32_t value, int pass);
    virtual bool OnGestureBit1000(lk::misc::IntVector point, int32_t value, int pass);
    virtual bool OnGestureBit2000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass);
    virtual bool OnGestureBit4000(lk::misc::IntVector point, float value, int32_t a, int32_t b, int pass);
    virtual bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass);

    // Reads the common template keys; false when a value is malformed (the rest is still read).
    [[nodiscard]] virtual bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                                const TemplateLoadContext* context);
    [[nodiscard]] virtual bool HitTest(lk::misc::IntVector point) const;
    virtual void SetParent(CBaseWidget* parent) { m_Parent = parent; }
    virtual void ClearParent() { m_Parent = nullptr; }
    [[nodiscard]] virtual bool Prefetch() { return true; }
    virtual void Draw(lk::graphics::CRenderer& renderer);
    virtual void OnUpdate() {}
    virtual WidgetPtr Clone() const = 0;
    virtual void OnCloned(const CBaseWidget& /*source*/) {}

    // The children's dependencies, in list order; 0x80000000 at the first child that fails.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // Tree.
    void AddChild(const WidgetPtr& child);
    // Closes the child; it leaves the list at the next update. False when the widget is not a child.
    bool RemoveChild(const CBaseWidget* child);
    bool RemoveChild(const WidgetPtr& child);
    void RemoveAllChildren(bool keepLayout);
    WidgetPtr FindChild(const lk::String<char, 88>& id, bool recursive) const;
    template <class T> boost::intrusive_ptr<T> FindChildAs(const lk::String<char, 88>& id, bool recursive) const
    {
        return boost::intrusive_ptr<T>(dynamic_cast<T*>(FindChild(id, recursive).get()));
    }
    const std::vector<WidgetPtr>& GetChildren() const { return m_Children; }
    void SortChildren(bool force);
    void MoveChildBefore(CWidget* child, CWidget* sibling);
    void PurgeClosedChildren();
    // The children list becomes the given one (the widgets are children already): the layout clone orders
    // the copies as their sources stood.
    void ReplaceChildren(std::vector<WidgetPtr> children) { m_Children = std::move(children); }

    // Flags.
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags);
    void AddFlags(uint32_t bits) { SetFlags(m_Flags | bits); }
    bool IsHidden() const { return (m_Flags & kHidden) != 0; }
    bool IsDisabled() const { return (m_Flags & kDisabled) != 0; }
    bool IsClosed() const { return (m_Flags & kClosed) != 0; }

    // Geometry.
    const lk::String<char, 88>& GetId() const { return *m_Id; }
    void SetId(const lk::String<char, 88>& id);
    lk::misc::FloatVector GetSize() const;
    lk::misc::FloatVector GetPosition(bool recursive = false) const;
    const lk::misc::FloatVector& GetBasePosition() const { return m_BasePosition; }
    const lk::misc::Matrix3x3& GetTransform() const { return m_Transform; }
    const lk::misc::Color& GetColor() const { return m_Color; }
    void GetParentQuad(lk::misc::FloatVector quad[4]) const;
    lk::misc::IntVector ToLocalPoint(lk::misc::IntVector parentPoint) const;
    lk::misc::IntVector ToParentPoint(lk::misc::IntVector localPoint) const;
    // Left, right, top, bottom; read as 0 while the widget is closed.
    void GetInsets(float insets[4]) const;
    void SetInsets(const float insets[4]);
    CBaseWidget* GetParent() const { return m_Parent; }
    void SetTemplateIdFlag(bool use) { m_UseTemplateId = use; }

    // Effects.
    void AddEffect(const EffectPtr& effect);
    const std::vector<EffectPtr>& GetEffects() const { return m_Effects; }
    void ClearEffects() { m_Effects.clear(); }

    // The render effect wrapped around the widget's drawing. A new one is refused (and deleted) while the
    // current one is active, between its Begin and End; otherwise it replaces the current one.
    void SetRenderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> effect);
    lk::graphics::CRenderPipelineControl* GetRenderEffect() const { return m_RenderEffect.get(); }

    void SetToolTipText(const std::u16string& text);

    // Layout: measure and arrange the box, or arrange only; nothing without a box.
    const std::shared_ptr<CLayoutBox>& GetLayoutBox() const { return m_LayoutBox; }
    void SetLayoutBox(std::shared_ptr<CLayoutBox> box) { m_LayoutBox = std::move(box); }
    void UpdateLayout() { UpdateLayoutEx(false); }
    void UpdateLayoutEx(bool includeAbsolute);
    void ArrangeLayout(bool includeAbsolute);
    void ArrangeLayoutDefault() { ArrangeLayout(false); }
    // The widget this one was copied from, while a tree is cloned.
    const CBaseWidget* GetCloneSource() const { return m_CloneSource; }
    void SetCloneSource(const CBaseWidget* source) { m_CloneSource = source; }

    // Children drawn wholly outside this rectangle of the widget's own space are skipped, when nothing of theirs
    // could show: no children, no effects and no transform (a scrolling container sets the part it shows).
    void SetDrawnArea(const lk::misc::FloatVector& origin, const lk::misc::FloatVector& size);
    void ClearDrawnArea() { m_HasDrawnArea = false; }

    // Per frame: closed children leave, finished effects go, then effects, children and the widget update.
    void UpdateTree();
    // Draws the widget and its subtree, whatever its own hidden flag.
    void RenderTree(lk::graphics::CRenderer& renderer);

    // The pointer routing over the children for an input kind: `call` runs a child's handler with the child's
    // local point and the pass. Pass 0 stops at the first child under the point that takes the event; pass 1
    // reaches every child whose subtree asks for the kind.
    template <class Call> bool RoutePointer(uint32_t bit, lk::misc::IntVector point, int pass, const Call& call);
    // The keyboard routing: every child whose subtree asks for the kind, with pass 1; results are ignored.
    template <class Call> void RouteKeyboard(uint32_t bit, const Call& call);

protected:
    // The copy every Clone starts from: no parent, no children, no layout.
    CBaseWidget(const CBaseWidget& source);
    bool IsOutsideDrawnArea(const CBaseWidget& child) const;

private:
    const lk::String<char, 88>* m_Id;
    lk::misc::FloatVector m_Position;
    lk::misc::FloatVector m_BasePosition;
    lk::misc::FloatVector m_Size;
    lk::misc::Matrix3x3 m_Transform;
    lk::misc::Color m_Color;
    uint32_t m_Flags = 0;
    float m_Insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<WidgetPtr> m_Children;
    std::shared_ptr<CLayoutBox> m_LayoutBox;
    bool m_SortMark = false;
    std::vector<EffectPtr> m_Effects;
    CBaseWidget* m_Parent = nullptr;
    const CBaseWidget* m_CloneSource = nullptr;
    bool m_UseTemplateId = true;
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_RenderEffect;
    bool m_HasDrawnArea = false;
    lk::misc::FloatVector m_DrawnOrigin;
    lk::misc::FloatVector m_DrawnSize;
};

class CWidget : public CBaseWidget
{
public:
    enum Anchors : uint32_t
    {
        kAnchorLeft = 0x1,
        kAnchorRight = 0x2,
        kAnchorTop = 0x4,
        kAnchorBottom = 0x8,
    };

    explicit CWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                     uint32_t eventMask = 0);
    ~CWidget() override = default;

    virtual void SetFocused(bool focused) { m_Focused = focused; }
    virtual void OnParentResized(float oldWidth, float oldHeight);

    lk::misc::FloatVector GetAbsolutePosition(bool flag) const override;
    void SetFocus(CWidget* widget) override;
    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    WidgetPtr Clone() const override;

    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer);
    uint32_t GetEventMaskDeep() const;
    bool IsFocused() const { return m_Focused; }

    // Read and written directly by derived widgets.
    uint32_t m_EventMask = 0;
    uint32_t m_Anchors = kAnchorLeft | kAnchorTop;

protected:
    CWidget(const CWidget& source);
    // Tells the parent, if any, the named event with this widget as its sender.
    void NotifyParent(const char* name);

private:
    friend class CBaseWidget;
    int32_t m_Layer = 0;
    bool m_Focused = false;
};

// An invisible child covering its owner that times how long the pointer rests on it and then asks its window,
// when that is the application's top window, to show the tool tip below the pointer; leaving hides it again.
// It never takes a move, so the widgets under it still see the pointer.
class CToolTipHelperWidget : public CWidget
{
public:
    // Longer rests than this show the tip.
    static constexpr int32_t kRestMs = 500;
    // The tip's top stands this far below the pointer.
    static constexpr float kPointerGap = 30.0f;

    CToolTipHelperWidget();
    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_Text; }
    void ResetTimer() { m_Timing = false; }
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    // Keeps the owner's size.
    void SetParent(CBaseWidget* parent) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CToolTipHelperWidget(*this); }

private:
    bool m_Timing = false;
    int32_t m_HoverStart = 0;
    bool m_Shown = false;
    lk::misc::IntVector m_LastPointer;
    std::u16string m_Text;
};

template <class Call>
bool CBaseWidget::RoutePointer(uint32_t bit, lk::misc::IntVector point, int pass, const Call& call)
{
    // A handler may add or close widgets: walk a copy of the list, each child held while it is called.
    const std::vector<WidgetPtr> children = m_Children;
    bool taken = false;
    for (const WidgetPtr& child : children)
    {
        if (child->m_Flags & (kDisabled | kClosed))
            continue;
        if (pass == kHitTestPass)
        {
            const lk::misc::IntVector local = child->ToLocalPoint(point);
            if (child->HitTest(local) && call(*child, local, kHitTestPass))
                return true;
            continue;
        }
        if (!(child->GetEventMaskDeep() & bit))
            continue;
        const lk::misc::IntVector local = child->ToLocalPoint(point);
        if (child->m_EventMask & bit)
            taken = call(*child, local, kBroadcastPass) || taken;
        else
            taken = child->RoutePointer(bit, local, kBroadcastPass, call) || taken;
    }
    return taken;
}

template <class Call> void CBaseWidget::RouteKeyboard(uint32_t bit, const Call& call)
{
    const std::vector<WidgetPtr> children = m_Children;
    for (const WidgetPtr& child : children)
    {
        if ((child->m_Flags & (kDisabled | kClosed)) || !(child->GetEventMaskDeep() & bit))
            continue;
        call(*child);
    }
}
} // namespace lk::gui
