#pragma once
// The scrolling strip: a clipped window onto a longer inner box of items that the player drags along one axis
// (the box's "orient"). The inner box follows the pointer through a PID controller, glides on after release and
// can snap an item edge to the box edge ("stick_mode"). The inner box is the box's only child; its children are
// the items, lying one after another along the axis.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/time/pid.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CDragBoxWidget : public CWidget
{
public:
    enum DragState : int32_t
    {
        kIdle = 0,
        kPressed = 1,
        kPending = 2,
        kDragging = 3,
        kSettling = 4,
        kCaught = 5,
    };
    enum StickMode : int32_t
    {
        kStickNone = 0,
        kStickUpLeft = 1,
        kStickDownRight = 2,
        kStickByWay = 3,
    };
    using SettleCallback = std::function<void()>;

    explicit CDragBoxWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                            uint32_t eventMask = 0);
    ~CDragBoxWidget() override;

    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CDragBoxWidget(*this); }

    // The inner box (the first child), null without children.
    CBaseWidget* GetInnerBox() const;
    // The inner box's children; empty without an inner box.
    std::span<const WidgetPtr> GetItems() const;
    void AddToInnerBox(const WidgetPtr& widget);
    // Appends after the last item, spacing between items; the inner box grows to hold it.
    void AddItem(const WidgetPtr& item, float spacing);
    // Closes the item and moves the items after it back over the gap.
    void RemoveItem(const WidgetPtr& item);
    void RemoveItemAt(uint32_t index);
    void ClearItems();
    // The item at that place in coordinate order (items sharing a coordinate count once), or null.
    WidgetPtr GetItemAt(uint32_t index) const;
    int32_t GetItemIndex(const CBaseWidget& item) const;
    // The in-view item nearest the leading edge, or null.
    WidgetPtr GetFirstVisibleItem() const;

    // Moves the content to the offset (0 or below, the content end not past the view end), at once or gliding;
    // only while idle.
    void ScrollTo(float offset, bool immediate);
    void ScrollToItem(const CBaseWidget& item, bool immediate);
    void ScrollToItemById(const lk::String<char, 88>& id, bool immediate);
    void ScrollToIndex(uint32_t index, bool immediate);
    void ScrollToNext(bool immediate);
    void ScrollToPrevious(bool immediate);
    bool IsSettled() const;
    bool IsScrollable() const;
    bool CanScroll(bool forward) const;
    void SetSettleCallback(SettleCallback callback) { m_SettleCallback = std::move(callback); }

    int32_t GetState() const { return m_State; }
    int32_t GetStickMode() const { return m_StickMode; }
    uint32_t GetThreshold() const { return m_Threshold; }
    uint32_t GetAnchorLimit() const { return m_AnchorLimit; }
    float GetScale() const { return m_Scale; }
    bool GetDebugDraw() const { return m_DebugDraw; }
    const lk::misc::CPidParams& GetPidParams() const { return m_Params; }
    float GetLeadingInset() const { return m_LeadingInset; }
    bool IsHorizontal() const;
    // Measures along the axis: the box's length, the inner box's length and its position (0 at the leading
    // edge, negative when scrolled forward).
    float GetViewLength() const;
    float GetContentLength() const;
    float GetContentOffset() const;

protected:
    // Settings, tracked coordinate and callback; no drag in progress and no motion.
    CDragBoxWidget(const CDragBoxWidget& source);

private:
    // The inner box when it is the box's only child: what moves, resizes and fills.
    CBaseWidget* GetSoleChild() const;
    float Along(lk::misc::FloatVector v) const { return IsHorizontal() ? v.x : v.y; }
    void MoveContent(float delta);
    bool IsInView(const CBaseWidget& item) const;
    void StartMotion(float target);
    void Release();
    // The snap distance the stick mode chooses, or nothing (the content glides to the last pointer target).
    bool ChooseSnap(float& snap) const;
    void ApplyKeys(const lk::core::CSettingsGroup& group);

    std::shared_ptr<lk::misc::CPid<float>> m_Motion;
    lk::misc::CPidParams m_Params{0.01f, 0.01f, 0.01f, 10.0f, 0.0f, 0.0f, 100};
    int32_t m_State = kIdle;
    float m_Tracked = 0.0f;
    uint32_t m_Threshold = 10;
    int32_t m_LastPointer = 0;
    bool m_Forward = false;
    uint32_t m_AnchorLimit = 0;
    int32_t m_StickMode = kStickNone;
    bool m_DebugDraw = false;
    float m_Scale = 1.0f;
    SettleCallback m_SettleCallback;
    float m_LeadingInset = 0.0f;
};
} // namespace lk::gui
