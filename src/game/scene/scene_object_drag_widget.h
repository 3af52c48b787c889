#pragma once
// The piece of a drag-and-drop puzzle: a scene-object widget whose objects the player drags. An optional area
// ("area") confines the drag: where the pointer goes beyond it, the pieces slide along its edge to the allowed place
// nearest the pointer. An optional destination ("destination") is the piece's target: a release while one of its
// objects lies on it puts the piece in place (the piece hides, the destination shows); any other release sends the
// piece home, unless the puzzle keeps pieces where they are dropped.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/scene/scene_object_widget.h"

namespace game
{
class CSceneObjectDragWidget : public CSceneObjectWidget<CLayoutWidget>
{
public:
    // What the area's cells are known to be.
    enum Cell : int32_t
    {
        kUntested = 0,
        kAllowed = 1,
        kNotAllowed = 2,
    };

    explicit CSceneObjectDragWidget(qe::CScene* scene);
    ~CSceneObjectDragWidget() override;

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The scene-object widget's keys, "destination" and "area"; then only the release is asked for in the broadcast
    // pass, so a release anywhere ends the drag.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    // Moves the widget, and the bound objects with it.
    virtual void MoveBy(const lk::misc::FloatVector& delta);

    void SetPlacedCallback(std::function<void()> callback) { m_PlacedCallback = std::move(callback); }
    void SetReleasedCallback(std::function<void()> callback) { m_ReleasedCallback = std::move(callback); }
    // None for an empty id or one that names no object.
    void SetArea(const lk::String<char, 88>& id);
    void SetDestination(qe::CSceneObject* destination) { m_Destination = destination; }
    // Whether the first bound object may stand at the scene point with the others keeping their offsets.
    bool IsMoveAllowed(lk::misc::IntVector candidate);

    bool IsDragging() const { return m_Dragging; }
    qe::CSceneObject* GetDestination() const { return m_Destination; }
    qe::CSceneObject* GetArea() const { return m_Area; }
    bool IsBlocked() const { return m_Blocked; }
    void SetBlocked(bool blocked) { m_Blocked = blocked; }
    bool GetStayWhereDropped() const { return m_StayWhereDropped; }
    void SetStayWhereDropped(bool stay) { m_StayWhereDropped = stay; }
    const std::vector<int32_t>& GetAreaCache() const { return m_AreaCache; }

private:
    // The area's grid: one cell per scene unit of its box, whatever the sign of its size.
    struct Grid
    {
        int32_t originX = 0;
        int32_t originY = 0;
        int32_t width = 0;
        int32_t height = 0;
        // The cell of the scene point, or -1 outside the box.
        int64_t IndexOf(int32_t x, int32_t y) const;
    };
    Grid AreaGrid() const;
    bool TestMove(lk::misc::IntVector candidate);
    // The allowed place nearest the target that the first object reaches without moving away from it.
    lk::misc::IntVector SearchToward(lk::misc::IntVector target);

    bool m_Dragging = false;
    qe::CSceneObject* m_Destination = nullptr;
    bool m_Blocked = false;
    bool m_StayWhereDropped = false;
    qe::CSceneObject* m_Area = nullptr;
    std::vector<int32_t> m_AreaCache;
    std::vector<int32_t> m_SearchMarks;
    std::function<void()> m_PlacedCallback;
    std::function<void()> m_ReleasedCallback;
};
} // namespace game
