#pragma once
// The box layout of a widget's children: horizontal and vertical boxes, spacers, flexible children sharing the
// free space, alignment across the box, packing along it, insets, and children placed absolutely by anchors.
// A widget holds its own box; a box holds the boxes of the child widgets and of nested widgetless boxes, in
// template order. Sizes are design units and are never rounded here.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/settings/settings.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CBaseWidget::CLayoutBox : public std::enable_shared_from_this<CBaseWidget::CLayoutBox>
{
public:
    enum Pack : int32_t
    {
        kPackStart = 0,
        kPackCenter = 1,
        kPackEnd = 2,
    };
    enum Align : int32_t
    {
        kAlignStretch = 0,
        kAlignStart = 1,
        kAlignCenter = 2,
        kAlignEnd = 3,
    };
    using BoxPtr = std::shared_ptr<CLayoutBox>;

    // A null owner makes a widgetless box ("vbox", "hbox", "spacer").
    explicit CLayoutBox(CBaseWidget* owner) : m_Owner(owner) {}

    // Reads the layout keys and the child elements; created widgets are added to `receiver`. False when a
    // value is malformed (the rest is still read).
    [[nodiscard]] bool Load(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context,
                            CBaseWidget* receiver);
    void LoadAnchor(const lk::core::CSettingsGroup& node);

    void Measure();
    void Distribute();
    void Arrange(float x, float y, bool isTop, bool includeAbsolute);
    void Layout() { LayoutEx(false); }
    void LayoutEx(bool includeAbsolute);
    void Resize(float width, float height);
    void SetMinSize(float width, float height);
    lk::misc::FloatVector ComputeNaturalSize() const;
    lk::misc::FloatVector RefreshSize();
    lk::misc::FloatVector GetMinSize() const { return m_MinSize; }

    void SetInsets(const std::array<float, 4>& insets);
    std::array<float, 4> GetInsets();
    void SetFlex(uint32_t flex) { m_Flex = flex; }
    uint32_t GetFlex() const { return m_Flex; }
    void SetHorizontal(bool horizontal) { m_Horizontal = horizontal; }
    bool IsHorizontal() const { return m_Horizontal; }
    void SetPack(int32_t pack) { m_Pack = pack; }
    int32_t GetPack() const { return m_Pack; }
    void SetAlign(int32_t align) { m_Align = align; }
    int32_t GetAlign() const { return m_Align; }
    void SetAbsolute(bool absolute) { m_Absolute = absolute; }
    bool IsAbsolute() const { return m_Absolute; }
    const std::optional<lk::misc::FloatVector>& GetSelfAnchor() const { return m_SelfAnchor; }
    const std::optional<lk::misc::FloatVector>& GetParentAnchor() const { return m_ParentAnchor; }
    // Nothing clears both anchors.
    void SetSelfAnchor(const std::optional<lk::misc::FloatVector>& anchor);
    void SetParentAnchor(const std::optional<lk::misc::FloatVector>& anchor);

    void InsertBox(const BoxPtr& box, bool atFront);
    void InsertBoxBefore(const BoxPtr& box, const CLayoutBox* existing);
    void InsertBoxAfter(const BoxPtr& box, const CLayoutBox* existing);
    void ClearBoxes() { m_Boxes.clear(); }
    BoxPtr GetBoxAt(size_t index) const { return index < m_Boxes.size() ? m_Boxes[index] : nullptr; }
    size_t GetBoxCount() const { return m_Boxes.size(); }
    // Removes every entry of the box here and in every nested box.
    void RemoveBox(const CLayoutBox* box);

    // Copies this box tree for a cloned widget; see CBaseWidget::OnCloned.
    BoxPtr CloneTree(CBaseWidget* boxOwner, CBaseWidget* receiver) const;

    CBaseWidget* GetOwner() const { return m_Owner; }
    // The owner is gone: the box stays where it is listed as a widgetless box.
    void DetachOwner() { m_Owner = nullptr; }

private:
    float Main(const lk::misc::FloatVector& size) const { return m_Horizontal ? size.x : size.y; }
    float Cross(const lk::misc::FloatVector& size) const { return m_Horizontal ? size.y : size.x; }
    lk::misc::FloatVector FromAxes(float main, float cross) const
    {
        return m_Horizontal ? lk::misc::FloatVector{main, cross} : lk::misc::FloatVector{cross, main};
    }
    void ApplySize(const lk::misc::FloatVector& size);
    lk::misc::FloatVector RaiseToMin(lk::misc::FloatVector size) const;

    CBaseWidget* m_Owner;
    std::vector<BoxPtr> m_Boxes;
    lk::misc::FloatVector m_Size;
    lk::misc::FloatVector m_MinSize;
    bool m_Horizontal = true;
    bool m_Absolute = false;
    int32_t m_Pack = kPackStart;
    int32_t m_Align = kAlignStretch;
    uint32_t m_Flex = 0;
    // Left, right, top, bottom.
    std::array<float, 4> m_Insets{};
    std::optional<lk::misc::FloatVector> m_SelfAnchor;
    std::optional<lk::misc::FloatVector> m_ParentAnchor;
};

// A copy of the widget with its children and layout tree, told where it came from; not added to any parent.
WidgetPtr CloneWidgetTree(const CBaseWidget& source);
} // namespace lk::gui
