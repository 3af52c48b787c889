// Motion paths: segments of closed and open paths, arc-length parameters, nearest parameters, moving the quad
// without resampling, degenerate paths, copies and the editing operations of tools.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/bezier_path.h"

using lk::misc::FloatVector;
using lk::misc::anim::CBezierPath;
using lk::misc::anim::CBoundingQuad;
using lk::misc::anim::PathPoint;

namespace
{
// A quad of 100 x 100 units whose top-left corner is at (x, y).
CBoundingQuad Square(float x = 0.0f, float y = 0.0f, float size = 100.0f)
{
    CBoundingQuad quad;
    quad.x = x;
    quad.y = y;
    quad.corners[0] = {0, 0};
    quad.corners[1] = {size, 0};
    quad.corners[2] = {size, size};
    quad.corners[3] = {0, size};
    return quad;
}

FloatVector Lerp(const FloatVector& a, const FloatVector& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// A polygon of straight segments: each control point a third of the way along its segment, so that the curve
// runs at an even speed and its lengths are those of the lines.
CBezierPath Polygon(const std::vector<FloatVector>& anchors, bool closed)
{
    CBezierPath path;
    path.SetQuad(Square());
    path.SetClosed(closed);
    const size_t n = anchors.size();
    for (size_t i = 0; i < n; ++i)
    {
        const FloatVector& a = anchors[i];
        const FloatVector& next = anchors[(i + 1) % n];
        const FloatVector& previous = anchors[(i + n - 1) % n];
        path.AddPoint(PathPoint{Lerp(a, next, 1.0f / 3.0f), Lerp(a, previous, 1.0f / 3.0f), a});
    }
    return path;
}

void ExpectNear(const FloatVector& p, float x, float y, float tolerance = 1e-3f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}
} // namespace

TEST(BezierPath, SegmentsOfClosedAndOpenPaths)
{
    CBezierPath one;
    one.AddPoint(PathPoint{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    one.AddPoint(PathPoint{{0, 0}, {0, 0}, {1.2f, 0.5f}}); // outside the unit square: dropped
    EXPECT_EQ(one.GetPointCount(), 1u);
    EXPECT_EQ(one.GetSegmentCount(), 0u);
    ExpectNear(one.GetPointAt(0.3f), -1, -1, 0);
    FloatVector offset{7, 7};
    EXPECT_EQ(one.GetNearestParameter({3, 4}, offset), 0.0f);

    // A, B, C closed: A-B, B-C and C-A, of 100, 100 and 141.42 units.
    CBezierPath triangle = Polygon({{0, 0}, {1, 0}, {1, 1}}, true);
    ASSERT_EQ(triangle.GetSegmentCount(), 3u);
    const int32_t order[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(triangle.IndexOf(triangle.GetSegment(i).start), order[i][0]);
        EXPECT_EQ(triangle.IndexOf(triangle.GetSegment(i).end), order[i][1]);
    }
    EXPECT_NEAR(triangle.GetSegment(2).lengths[16], 141.4214f, 1e-3f);
    EXPECT_NEAR(triangle.GetTotalLength(), 341.4214f, 1e-3f);
    // Half of the length: 70.71 units into B-C.
    ExpectNear(triangle.GetPointAt(0.5f), 100.0f, 70.7107f);
    ExpectNear(triangle.GetPointAt(0.0f), 0, 0);
    ExpectNear(triangle.GetPointAt(1.0f), 0, 0);
    ExpectNear(triangle.GetPointAt(-3.0f), 0, 0); // parameters are clamped
    ExpectNear(triangle.GetPointAt(std::nanf("")), 0, 0);

    // Opened, the closing segment goes and the quad becomes the bounding box; the shape stays.
    triangle.SetClosed(false);
    EXPECT_EQ(triangle.GetSegmentCount(), 2u);
    EXPECT_NEAR(triangle.GetTotalLength(), 200.0f, 1e-3f);
    ExpectNear(triangle.GetPointAt(0.75f), 100.0f, 50.0f);
    EXPECT_NEAR(triangle.GetQuad().x, 50.0f, 1e-3f);
    EXPECT_NEAR(triangle.GetQuad().corners[0].x, -50.0f, 1e-3f);
    float bounds[4];
    triangle.GetWorldBounds(bounds);
    EXPECT_NEAR(bounds[2], 100.0f, 1e-3f);
    EXPECT_NEAR(bounds[3], 100.0f, 1e-3f);
    triangle.SetClosed(true);
    EXPECT_EQ(triangle.GetSegmentCount(), 3u);
    EXPECT_NEAR(triangle.GetTotalLength(), 341.4214f, 1e-3f);
}

TEST(BezierPath, NearestParameterAndOffset)
{
    const CBezierPath triangle = Polygon({{0, 0}, {1, 0}, {1, 1}}, true);
    FloatVector offset;
    // 2.5 units above the middle of A-B.
    EXPECT_NEAR(triangle.GetNearestParameter({50.0f, -2.5f}, offset), 50.0f / 341.4214f, 1e-4f);
    ExpectNear(offset, 0.0f, 2.5f);
    // Beside B-C, three quarters of the way down.
    EXPECT_NEAR(triangle.GetNearestParameter({104.0f, 75.0f}, offset), 175.0f / 341.4214f, 1e-4f);
    ExpectNear(offset, -4.0f, 0.0f);
    // The point a parameter gives has that parameter.
    for (float k : {0.1f, 0.37f, 0.5f, 0.9f})
        EXPECT_NEAR(triangle.GetNearestParameter(triangle.GetPointAt(k), offset), k, 1e-4f);
}

TEST(BezierPath, MovingTheQuadMovesThePathWithoutResampling)
{
    CBezierPath path = Polygon({{0, 0}, {1, 0}, {1, 1}}, true);
    CBoundingQuad moved = Square(50, 20, 200);
    path.SetQuad(moved);
    ExpectNear(path.GetPointAt(0.0f), 50, 20);
    EXPECT_NEAR(path.GetTotalLength(), 341.4214f, 1e-3f); // as measured in the old quad
    // Turned a quarter: +x of the quad points down.
    moved.angle = std::acos(0.0f);
    path.SetQuad(moved);
    ExpectNear(path.GetPointAt(100.0f / 341.4214f), 50, 220);
    // A copy samples its points again in the quad it copied: the same shape, measured there.
    const CBezierPath copy(path);
    ASSERT_EQ(copy.GetSegmentCount(), 3u);
    EXPECT_NEAR(copy.GetTotalLength(), 2.0f * 341.4214f, 1e-2f);
    ExpectNear(copy.GetPointAt(0.6f), path.GetPointAt(0.6f).x, path.GetPointAt(0.6f).y);
}

TEST(BezierPath, DegeneratePathsStayFinite)
{
    // Every anchor and control point in one place: no length to divide by.
    CBezierPath still;
    still.SetQuad(Square());
    for (int i = 0; i < 3; ++i)
        still.AddPoint(PathPoint{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});
    EXPECT_EQ(still.GetTotalLength(), 0.0f);
    ExpectNear(still.GetPointAt(0.7f), 50, 50);
    FloatVector offset;
    EXPECT_EQ(still.GetNearestParameter({60, 50}, offset), 0.0f);
    ExpectNear(offset, -10, 0);

    // A quad of no area: every point lands on one spot, and nothing divides by zero.
    CBezierPath flat;
    flat.SetQuad(Square(10, 10, 0));
    flat.AddPoint(PathPoint{{0.2f, 0.2f}, {0.1f, 0.1f}, {0, 0}});
    flat.AddPoint(PathPoint{{0.9f, 0.9f}, {0.8f, 0.3f}, {1, 1}});
    EXPECT_EQ(flat.GetTotalLength(), 0.0f);
    const FloatVector p = flat.GetPointAt(0.5f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(flat.GetNearestParameter({0, 0}, offset), 0.0f);
    for (const FloatVector& sample : flat.GetSegment(0).samples)
        EXPECT_TRUE(std::isfinite(sample.x) && std::isfinite(sample.y));
    flat.SetClosed(false); // no box to refit into: the quad stays
    EXPECT_EQ(flat.GetQuad().x, 10.0f);
}

TEST(BezierPath, EditingInsertsRemovesAndFindsPoints)
{
    CBezierPath path = Polygon({{0, 0}, {1, 0}, {1, 1}}, false);
    ASSERT_EQ(path.GetSegmentCount(), 2u);
    // Splitting A-B in its middle keeps the shape and adds a point there.
    ASSERT_TRUE(path.InsertPointAt(0.25f));
    EXPECT_EQ(path.GetPointCount(), 4u);
    EXPECT_EQ(path.GetSegmentCount(), 3u);
    EXPECT_NEAR(path.GetTotalLength(), 200.0f, 0.5f);
    ExpectNear(path.ToClip(path.GetPoint(1)->a), 50, 0, 1e-2f);
    ExpectNear(path.GetPointAt(0.75f), 100, 50, 0.5f);

    FloatVector offset;
    const PathPoint* nearest = path.GetNearestPoint({98, 60}, offset);
    EXPECT_EQ(path.IndexOf(nearest), 3);
    ExpectNear(offset, -2, -40, 1e-2f);
    EXPECT_EQ(path.GetSegmentNear({98, 60}), &path.GetSegment(2));
    EXPECT_EQ(path.GetSegmentAt(0.1f), &path.GetSegment(0));

    // Removing the split point joins its neighbours again.
    path.RemovePoint(path.GetPoint(1));
    EXPECT_EQ(path.GetPointCount(), 3u);
    EXPECT_EQ(path.GetSegmentCount(), 2u);
    EXPECT_EQ(path.IndexOf(path.GetSegment(0).end), 1);

    // Moving a point resamples the segments that meet it.
    PathPoint last = *path.GetPoint(2);
    last.a = {1.0f, 0.5f};
    last.p2 = {1.0f, 1.0f / 6.0f};
    path.ModifyPoint(path.GetPoint(2), last);
    EXPECT_NEAR(path.GetSegment(1).lengths[16], 50.0f, 0.5f);

    // Points added in clip space are taken into the quad, and the quad refitted around them.
    path.AddPointAt({150, 50}, {150, 50}, {150, 50});
    EXPECT_EQ(path.GetPointCount(), 4u);
    float bounds[4];
    path.GetWorldBounds(bounds);
    EXPECT_NEAR(bounds[2], 150.0f, 0.5f);
    ExpectNear(path.ToClip(path.GetPoint(3)->a), 150, 50, 1e-2f);

    path.RemoveAllPoints();
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_EQ(path.GetSegmentCount(), 0u);
    EXPECT_EQ(path.GetNearestPoint({0, 0}, offset), nullptr);
    EXPECT_FALSE(path.InsertPointAt(0.5f));
}
