/*
 * Drags bound scene objects with the pointer, keeps them inside an optional area and settles at
 * release whether they reached their destination. A press starts the drag, moves place the widget
 * through MoveBy, and the release ends it. When the pointer's own place is not allowed,
 * SearchToward looks for the nearest place that is, asking IsMoveAllowed cell by cell. Those
 * answers are kept in a cache that TestMove fills on demand, so SetArea must run for an area
 * before the cache can serve it.
 */
#include "game/scene/scene_object_drag_widget.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "core/misc/float_to_int.h"
#include "game/scene/quest_view.h"
#include "qe/area_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// Shared by every drag widget: a search marks the cells it reached with its own number instead of clearing them.
int32_t g_SearchGeneration = 0;

// Samples of a piece's own pixels, in scene units.
constexpr float kSampleStep = 3.0f;

float Distance(IntVector a, IntVector b)
{
    const auto dx = static_cast<float>(a.x - b.x);
    const auto dy = static_cast<float>(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Cells of one side of the area's box: a fractional or negative size still covers every unit it touches.
int32_t CellsAcross(float size)
{
    return static_cast<int32_t>(std::ceil(std::fabs(size)));
}

bool Hits(qe::CSceneObject& object, const FloatVector& p)
{
    return object.HitTest(lk::misc::TruncateToInt(p));
}
} // namespace

CSceneObjectDragWidget::CSceneObjectDragWidget(qe::CScene* scene) : CSceneObjectWidget<CLayoutWidget>(scene) {}

CSceneObjectDragWidget::~CSceneObjectDragWidget() = default;

// Cells run row by row. With origin (10, 20), width 5 and height 4, the point (12, 21) gives 2 + 1
// * 5 = 7, while (15, 21) lies one column too far and gives -1. The subtraction is done in 64 bits
// so that distant points cannot overflow.
int64_t CSceneObjectDragWidget::Grid::IndexOf(int32_t x, int32_t y) const
{
    const int64_t cx = static_cast<int64_t>(x) - originX;
    const int64_t cy = static_cast<int64_t>(y) - originY;
    if (cx < 0 || cy < 0 || cx >= width || cy >= height)
        return -1;
    return cx + cy * width;
}

// The area's position is the middle of its box, so half the size is taken off: position 100 and
// size 50 or -50 both give origin 75 and width 50. Without an area the grid has no cells and
// IndexOf gives -1 for every point.
CSceneObjectDragWidget::Grid CSceneObjectDragWidget::AreaGrid() const
{
    Grid grid;
    if (!m_Area)
        return grid;
    const FloatVector position = m_Area->GetPosition();
    const FloatVector size = m_Area->GetSize();
    grid.originX = static_cast<int32_t>(position.x - std::fabs(size.x) / 2.0f);
    grid.originY = static_cast<int32_t>(position.y - std::fabs(size.y) / 2.0f);
    grid.width = CellsAcross(size.x);
    grid.height = CellsAcross(size.y);
    return grid;
}

void CSceneObjectDragWidget::SetArea(const lk::String<char, 88>& id)
{
    // Answers cached for the previous area mean nothing for the new one, so both vectors are
    // emptied. The cache is sized here, the search marks at the next search.
    m_Area = id.empty() || !m_Scene ? nullptr : m_Scene->FindObject(qe::LevelText(id.c_str()));
    m_AreaCache.clear();
    m_SearchMarks.clear();
    if (!m_Area)
        return;
    const FloatVector size = m_Area->GetSize();
    m_AreaCache.assign(static_cast<size_t>(CellsAcross(size.x)) * static_cast<size_t>(CellsAcross(size.y)), kUntested);
}

bool CSceneObjectDragWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CSceneObjectWidget<CLayoutWidget>::LoadFromTemplate(node, context);
    const std::string& destination = node.GetValue(lk::core::SettingsName("destination"));
    m_Destination = destination.empty() || !m_Scene ? nullptr : m_Scene->FindObject(qe::LevelText(destination.c_str()));
    // A destination named in the template unblocks the piece, even when the scene has no object of
    // that name.
    if (!destination.empty())
        m_Blocked = false;
    SetArea(lk::String<char, 88>(node.GetValue(lk::core::SettingsName("area")).c_str()));
    m_EventMask = lk::gui::kEventMouseUp;
    return ok;
}

bool CSceneObjectDragWidget::HitTest(IntVector point) const
{
    // During a drag every point counts as a hit, so the piece is not lost when the pointer runs
    // ahead of it.
    return m_Dragging || CSceneObjectWidget<CLayoutWidget>::HitTest(point);
}

void CSceneObjectDragWidget::MoveBy(const FloatVector& delta)
{
    const FloatVector position = GetPosition();
    CSceneObjectWidget::SetPosition({position.x + delta.x, position.y + delta.y});
}

bool CSceneObjectDragWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    for (const BoundObject& entry : m_Objects)
    {
        if (entry.m_Object->HasFlag(qe::CSceneObject::kHidden))
            return CLayoutWidget::OnMouseDown(point, button, modifiers, pass);
        m_Dragging = true;
    }
    if (m_Scene && !m_Objects.empty())
    {
        // The pieces go one above the highest object of the scene: with a top of 7 they all get 8.
        float top = m_Objects.front().m_Object->GetZ();
        for (const auto& object : m_Scene->GetObjects())
            top = std::max(top, object->GetZ());
        for (const BoundObject& entry : m_Objects)
            entry.m_Object->SetZ(top + 1.0f);
    }
    return true;
}

bool CSceneObjectDragWidget::OnMouseMove(IntVector point, uint32_t /*modifiers*/, int /*pass*/)
{
    if (!m_Dragging)
        return false;
    const FloatVector size = GetSize();
    // The shift that brings the widget's middle under the pointer, which is given in the widget's
    // own space. For a size of 40 by 20 and a pointer at (50, 10) it is (30, 0).
    const FloatVector centred{static_cast<float>(point.x) - size.x / 2.0f, static_cast<float>(point.y) - size.y / 2.0f};
    CQuestView* view = GetGameQuestView();
    if (!m_Area || m_Objects.empty() || !view)
    {
        MoveBy(centred);
        return true;
    }
    const FloatVector absolute = GetAbsolutePosition(false);
    const IntVector target = lk::misc::TruncateToInt(
        view->ScreenToSceneF({static_cast<float>(point.x) + absolute.x, static_cast<float>(point.y) + absolute.y}));
    if (IsMoveAllowed(target))
    {
        MoveBy(centred);
        return true;
    }
    const IntVector best = SearchToward(target);
    // The search returns its starting place when it finds nothing nearer, and that place is not
    // tested there. If it is not allowed either, the piece stays where it is.
    if (IsMoveAllowed(best))
    {
        const FloatVector screen = view->SceneToScreen(best);
        MoveBy({screen.x - absolute.x - size.x / 2.0f, screen.y - absolute.y - size.y / 2.0f});
    }
    return true;
}

// A breadth-first walk over the eight neighbours of each cell, from the first object's position. A
// step may not lead away from the target, which makes the piece slide along an edge but not go
// round an obstacle that needs a detour backwards. From (0, 0) toward (10, 0), the cell (1, 0) at
// distance 9 passes, while (0, 1) at about 10.05 does not.
IntVector CSceneObjectDragWidget::SearchToward(IntVector target)
{
    const Grid grid = AreaGrid();
    if (m_SearchMarks.size() != static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height))
        m_SearchMarks.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height), 0);
    // The counter restarts before the increment below could overflow, and the marks are cleared
    // because old numbers would come round again. Zero is never a search's number, so it stands
    // for unreached.
    if (g_SearchGeneration == std::numeric_limits<int32_t>::max())
    {
        g_SearchGeneration = 0;
        std::fill(m_SearchMarks.begin(), m_SearchMarks.end(), 0);
    }
    const int32_t generation = ++g_SearchGeneration;
    const IntVector start = lk::misc::TruncateToInt(m_Objects.front().m_Object->GetPosition());
    IntVector best = start;
    std::deque<IntVector> queue{start};
    if (const int64_t at = grid.IndexOf(start.x, start.y); at >= 0)
        m_SearchMarks[static_cast<size_t>(at)] = generation;
    while (!queue.empty())
    {
        const IntVector cell = queue.front();
        queue.pop_front();
        const float distance = Distance(cell, target);
        if (distance < Distance(best, target))
            best = cell;
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            for (int32_t dy = -1; dy <= 1; ++dy)
            {
                const IntVector next{cell.x + dx, cell.y + dy};
                const int64_t at = grid.IndexOf(next.x, next.y);
                if (at < 0 || m_SearchMarks[static_cast<size_t>(at)] == generation)
                    continue;
                // The small tolerance lets steps of equal distance survive rounding. Distance is
                // compared first because it is cheaper than the area test. A refused cell stays
                // unmarked, since a neighbour farther from the target may still admit it.
                if (Distance(next, target) <= distance + 0.01f && IsMoveAllowed(next))
                {
                    queue.push_back(next);
                    m_SearchMarks[static_cast<size_t>(at)] = generation;
                }
            }
        }
    }
    return best;
}

bool CSceneObjectDragWidget::IsMoveAllowed(IntVector candidate)
{
    if (!m_Area)
        return true;
    const FloatVector position = m_Area->GetPosition();
    const FloatVector size = m_Area->GetSize();
    // From the box's low corner, whichever way its size runs.
    const float localX = static_cast<float>(candidate.x) - position.x + size.x / 2.0f - std::min(size.x, 0.0f);
    // For position 100, a size of 50 and one of -50 both put candidate 75 at 0 and candidate 100
    // at 25. The negated test below also refuses coordinates that are not numbers.
    const float localY = static_cast<float>(candidate.y) - position.y + size.y / 2.0f - std::min(size.y, 0.0f);
    if (!(localX >= 0.0f && localX < std::fabs(size.x) && localY >= 0.0f && localY < std::fabs(size.y)))
        return false;
    if (m_Objects.empty())
        return true;
    const int64_t cell =
        static_cast<int64_t>(CellsAcross(size.x)) * static_cast<int64_t>(localY) + static_cast<int64_t>(localX);
    // The box is read afresh on each call, but the cache keeps the size it had in SetArea, so the
    // index is checked against the cache itself.
    if (cell < 0 || static_cast<size_t>(cell) >= m_AreaCache.size())
        return false;
    int32_t& known = m_AreaCache[static_cast<size_t>(cell)];
    if (known != kUntested)
        return known == kAllowed;
    // The answer is kept until SetArea runs again, so it holds for the pieces' shapes and offsets
    // at the time of this first test.
    const bool allowed = TestMove(candidate);
    known = allowed ? kAllowed : kNotAllowed;
    return allowed;
}

bool CSceneObjectDragWidget::TestMove(IntVector candidate)
{
    const FloatVector to{static_cast<float>(candidate.x), static_cast<float>(candidate.y)};
    // The first checked area object decides alone: each of its points, shifted by the move, must
    // hit the area. A point at 105 on a polygon at 100 is tested at 125 for candidate 120.
    for (const BoundObject& entry : m_Objects)
    {
        const auto* polygon = entry.m_Checked && entry.m_Object->GetType() == qe::CSceneObject::kTypeArea
                                  ? dynamic_cast<const qe::CAreaObject*>(entry.m_Object)
                                  : nullptr;
        if (!polygon)
            continue;
        const FloatVector from = polygon->GetPosition();
        return std::all_of(polygon->GetPoints().begin(), polygon->GetPoints().end(), [&](const FloatVector& p) {
            return Hits(*m_Area, {p.x + to.x - from.x, p.y + to.y - from.y});
        });
    }
    const FloatVector first = m_Objects.front().m_Object->GetPosition();
    // One shift, taken from the first object, serves all the pieces, so their offsets stay as they
    // are.
    const FloatVector delta{to.x - first.x, to.y - first.y};
    for (const BoundObject& entry : m_Objects)
    {
        if (!entry.m_Checked)
            continue;
        const FloatVector position = entry.m_Object->GetPosition();
        const FloatVector half{std::fabs(entry.m_Object->GetSize().x) / 2.0f,
                               std::fabs(entry.m_Object->GetSize().y) / 2.0f};
        // A size of 10 gives samples at -5, -2, 1 and 4. Samples that miss the object itself do
        // not count, so empty corners of its box may stick out of the area.
        for (float x = -half.x; x <= half.x; x += kSampleStep)
        {
            for (float y = -half.y; y <= half.y; y += kSampleStep)
            {
                const FloatVector sample{position.x + x, position.y + y};
                if (Hits(*entry.m_Object, sample) && !Hits(*m_Area, {sample.x + delta.x, sample.y + delta.y}))
                    return false;
            }
        }
    }
    return true;
}

bool CSceneObjectDragWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (!m_Dragging)
        return CLayoutWidget::OnMouseUp(point, button, modifiers, pass);
    // Only a release that finds the destination under a piece places it.
    if (m_Destination && !m_Blocked)
    {
        const bool placed = std::any_of(m_Objects.begin(), m_Objects.end(), [this](const BoundObject& entry) {
            return Hits(*m_Destination, entry.m_Object->GetPosition());
        });
        if (placed)
        {
            AddFlags(kHidden);
            m_Destination->SetFlags(m_Destination->GetFlags() &
                                    ~(qe::CSceneObject::kDisabled | qe::CSceneObject::kHidden));
            // Runs while the drag still counts as active and before the piece is sent home; the
            // release callback follows at the very end.
            if (m_PlacedCallback)
                m_PlacedCallback();
        }
    }
    m_Dragging = false;
    CQuestView* view = GetGameQuestView();
    if (!m_StayWhereDropped && !m_Objects.empty() && view)
    {
        // The home is a scene position recorded at binding, so it is converted with the present
        // view and stays right after the camera has moved. A placed piece, hidden by now, goes
        // home as well.
        const FloatVector home = view->SceneToScreenF(m_Objects.front().m_Home);
        FloatVector parent{0.0f, 0.0f};
        if (const lk::gui::CBaseWidget* up = GetParent())
            parent = up->GetAbsolutePosition(false);
        const FloatVector size = GetSize();
        CSceneObjectWidget::SetPosition({home.x - parent.x - size.x / 2.0f, home.y - parent.y - size.y / 2.0f});
    }
    if (m_ReleasedCallback)
        m_ReleasedCallback();
    return true;
}
} // namespace game
