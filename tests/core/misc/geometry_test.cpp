/*
 * Checks the 3x3 matrix arithmetic, the point, line, segment and curve helpers, and the clipping
 * of one convex polygon by another. The helpers at the top build polygons in a given or reversed
 * order and measure their area without regard to winding, so clip results can be judged by area
 * instead of by exact points. ClipConvex is run over a table of region and subject pairs;
 * ClipByLine, which cuts by a single line, is tested by itself because it also empties its input.
 */
#include "core/misc/geometry.h"
#include "core/misc/matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace
{
using lk::misc::ClipPolygon;
using lk::misc::FloatVector;

void ExpectNear(const FloatVector& p, float x, float y, const char* what = "")
{
    EXPECT_NEAR(p.x, x, 1e-4f) << what;
    EXPECT_NEAR(p.y, y, 1e-4f) << what;
}

ClipPolygon Polygon(std::initializer_list<FloatVector> points)
{
    ClipPolygon p;
    for (const FloatVector& v : points)
        p.Add(v);
    return p;
}

// Swaps the winding by adding the points from index p.last down to 0; the outline itself stays the
// same.
ClipPolygon Reversed(const ClipPolygon& p)
{
    ClipPolygon r;
    for (int32_t i = p.last; i >= 0; --i)
        r.Add(p.points[i]);
    return r;
}

// Shoelace sum: the cross products of neighbouring points add up to twice the signed area, and
// fabs drops the sign that depends on winding. The triangle (2,2), (8,2), (5,8) gives -12 + 54 - 6
// = 36, so 18. One or two points cancel to 0, and an empty polygon never reaches the modulo.
double Area(const ClipPolygon& p)
{
    double twice = 0.0;
    for (int32_t i = 0; i < p.Count(); ++i)
    {
        const FloatVector& a = p.points[i];
        const FloatVector& b = p.points[(i + 1) % p.Count()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// Places n points at equal angles, starting at angle 0, so the outline is convex, as the clipping
// tests need.
ClipPolygon RegularFan(int32_t n, float cx, float cy, float r)
{
    ClipPolygon p;
    for (int32_t i = 0; i < n; ++i)
    {
        const double a = 2.0 * std::numbers::pi * i / n;
        p.Add({cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))});
    }
    return p;
}
} // namespace

TEST(Matrix3x3, ProductAppliesTheLeftMatrixFirst)
{
    lk::misc::Matrix3x3 scale;
    // Values go in row by row, and the third row holds the translation, as the move matrix below
    // shows with 10 and 20 in m31 and m32.
    scale.Set(2, 0, 0, 0, 3, 0, 0, 0, 1);
    lk::misc::Matrix3x3 move;
    move.Set(1, 0, 0, 0, 1, 0, 10, 20, 1);
    const lk::misc::Matrix3x3 m = scale * move; // scale, then move
    EXPECT_EQ(m.m11, 2.0f);
    EXPECT_EQ(m.m22, 3.0f);
    EXPECT_EQ(m.m31, 10.0f);
    EXPECT_EQ(m.m32, 20.0f);
    // Moving first lets the scale act on the offset: 10 * 2 = 20 and 20 * 3 = 60.
    const lk::misc::Matrix3x3 other = move * scale; // the translation is scaled too
    EXPECT_EQ(other.m31, 20.0f);
    EXPECT_EQ(other.m32, 60.0f);

    lk::misc::Matrix3x3 sum = m + m - m;
    EXPECT_EQ(sum, m);
    sum *= 2.0f;
    sum /= 4.0f;
    EXPECT_EQ(sum.m31, 5.0f);
    EXPECT_EQ((-m).m22, -3.0f);
}

TEST(Geometry, PointsLinesAndSegments)
{
    // A nearly level line is treated as level. The exact foot would be about (3.0002, 0.00015),
    // which the 1e-4 tolerance rejects.
    ExpectNear(lk::misc::ProjectPointOnLine({0, 0}, {10, 0.0005f}, {3, 4}), 3, 0, "near-horizontal");
    ExpectNear(lk::misc::ProjectPointOnLine({2, 0}, {2.0005f, 10}, {3, 4}), 2, 4, "near-vertical");
    ExpectNear(lk::misc::ProjectPointOnLine({0, 0}, {10, 10}, {0, 10}), 5, 5, "diagonal");

    // The foot at x = 15 lies past the end, so it is pulled back to b; the last case does the same
    // at a.
    ExpectNear(lk::misc::ClosestPointOnSegment({0, 0}, {10, 0}, {15, 5}), 10, 0, "beyond b");
    ExpectNear(lk::misc::ClosestPointOnSegment({0, 0}, {10, 0}, {5, 5}), 5, 0, "inside");
    ExpectNear(lk::misc::ClosestPointOnSegment({0, 0}, {10, 0}, {0, 0}), 0, 0, "at a");
    ExpectNear(lk::misc::ClosestPointOnSegment({0, 0}, {10, 0}, {-3, 1}), 0, 0, "before a");

    // The preset (-1, -1) shows whether a failed call writes: nearly parallel lines return false
    // and leave it alone.
    FloatVector out{-1, -1};
    EXPECT_FALSE(lk::misc::IntersectLines({0, 0}, {10, 0}, {0, 1}, {10, 1.00005f}, out));
    ExpectNear(out, -1, -1, "untouched");
    EXPECT_TRUE(lk::misc::IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}, out));
    ExpectNear(out, 5, 5);

    // The lines meet at the end point (10, 0): written, but not strictly inside.
    EXPECT_FALSE(lk::misc::IntersectSegments({0, 0}, {10, 0}, {10, -5}, {10, 5}, out));
    ExpectNear(out, 10, 0, "end point written");
    EXPECT_TRUE(lk::misc::IntersectSegments({0, 0}, {10, 0}, {4, -5}, {4, 5}, out));
    // A point 0.1 away from the line still counts, while one beyond the end point does not.
    EXPECT_TRUE(lk::misc::IsPointBetween({5, 0.1f}, {0, 0}, {10, 0}));
    EXPECT_FALSE(lk::misc::IsPointBetween({11, 0}, {0, 0}, {10, 0}));
}

TEST(Geometry, BezierEndsAndSignedAngle)
{
    // Start and end come before the two control points in the argument list. At t = 0.5 the
    // weights are 1, 3, 3, 1 over 8, so x = (0 + 30 + 60 + 30) / 8 = 15.
    const FloatVector p0{0, 0}, p3{30, 0}, p1{10, 20}, p2{20, 20};
    ExpectNear(lk::misc::CubicBezierPoint(p0, p3, p1, p2, 0.0f), 0, 0);
    ExpectNear(lk::misc::CubicBezierPoint(p0, p3, p1, p2, 1.0f), 30, 0, "the second argument is the end");
    ExpectNear(lk::misc::CubicBezierPoint(p0, p3, p1, p2, 0.5f), 15, 15);

    // The first argument is the apex. Here one arm has zero length, so no angle exists and valid
    // is false.
    EXPECT_FALSE(lk::misc::SignedAngle({1, 1}, {1, 1}, {3, 4}).valid);
    const auto quarter = lk::misc::SignedAngle({0, 0}, {1, 0}, {0, 1});
    ASSERT_TRUE(quarter.valid);
    // The test fixes the size of the angle but not which direction is positive; the swapped call
    // then requires the opposite sign.
    EXPECT_NEAR(std::fabs(quarter.angle), std::numbers::pi_v<float> / 2, 1e-5f);
    const auto back = lk::misc::SignedAngle({0, 0}, {0, 1}, {1, 0});
    EXPECT_NEAR(back.angle, -quarter.angle, 1e-5f); // the other way round has the other sign
}

TEST(ClipConvex, TableOfConvexCases)
{
    const ClipPolygon square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    struct Case
    {
        const char* name;
        ClipPolygon region;
        ClipPolygon subject;
        // The expected area, or a marker: -1 and -2 select the separate checks for the two
        // 12-point fans.
        double area;
    };
    // In the diamond row the region's edges pass exactly through the square's corners (|5| + |5| =
    // 10), so the whole square survives with area 100.
    const Case cases[] = {
        {"square by itself", square, square, 100.0},
        {"square by itself, other winding", Reversed(square), square, 100.0},
        {"half overlap", square, Polygon({{5, -5}, {15, -5}, {15, 15}, {5, 15}}), 50.0},
        {"half overlap, other winding", Reversed(square), Polygon({{5, -5}, {15, -5}, {15, 15}, {5, 15}}), 50.0},
        {"triangle outside one edge", square, Polygon({{11, 0}, {20, 0}, {15, 8}}), 0.0},
        {"subject inside", square, Polygon({{2, 2}, {8, 2}, {5, 8}}), 18.0},
        {"region inside the subject", Polygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}), square, 36.0},
        {"diamond cuts the corners", Polygon({{5, -5}, {15, 5}, {5, 15}, {-5, 5}}), square, 100.0},
        {"12-point fan by a square", square, RegularFan(12, 5, 5, 6), -1.0},
        {"square by a 12-point fan", RegularFan(12, 5, 5, 4), square, -2.0},
        {"degenerate: one point", square, Polygon({{5, 5}}), 0.0},
        {"degenerate: empty region", ClipPolygon{}, square, 0.0},
        {"degenerate: collinear region", Polygon({{0, 0}, {5, 0}, {10, 0}}), square, 0.0},
    };
    for (const Case& c : cases)
    {
        ClipPolygon out;
        lk::misc::ClipConvex(c.region, c.subject, out);
        ASSERT_LE(out.Count(), lk::misc::kClipPolygonPoints) << c.name;
        if (c.area == -1.0)
        {
            // A fan of radius 6 around the centre sticks out of every edge: 12 points cut to the square.
            EXPECT_GT(Area(out), 80.0) << c.name;
            // The square's corners lie about 7.07 from the centre, outside the radius of 6, so the
            // corners stay uncovered and the area is below 100.
            EXPECT_LT(Area(out), 100.0) << c.name;
            for (int32_t i = 0; i < out.Count(); ++i)
            {
                EXPECT_GE(out.points[i].x, -0.1f) << c.name;
                EXPECT_LE(out.points[i].x, 10.1f) << c.name;
            }
        }
        else if (c.area == -2.0)
        {
            EXPECT_NEAR(Area(out), Area(c.region), 0.01) << c.name; // the whole fan lies inside the square
        }
        else
        {
            EXPECT_NEAR(Area(out), c.area, 0.01) << c.name;
        }
        // An empty result must also have too few points to form a polygon. The row with the empty
        // region is judged by its area alone.
        if (c.area == 0.0 && c.region.Count() >= 2)
        {
            EXPECT_LT(out.Count(), 3) << c.name;
        }
    }

    // Clipping by one's own outline keeps the points as they are, whatever the region's winding.
    for (const ClipPolygon& region : {square, Reversed(square)})
    {
        ClipPolygon out;
        lk::misc::ClipConvex(region, square, out);
        ASSERT_EQ(out.Count(), 4);
        for (int32_t i = 0; i < 4; ++i)
            ExpectNear(out.points[i], square.points[i].x, square.points[i].y);
    }
}

TEST(ClipConvex, ClipByLineEmptiesItsInputAndNeedsTwoPoints)
{
    ClipPolygon in = Polygon({{0, 0}, {10, 0}, {10, 10}});
    ClipPolygon out;
    // The triangle spans both sides of x = 5, so points remain whichever side is kept.
    lk::misc::ClipByLine({{5, -10}, {5, 20}}, in, out);
    EXPECT_EQ(in.Count(), 0);
    EXPECT_GT(out.Count(), 0);
    ClipPolygon single = Polygon({{1, 1}});
    lk::misc::ClipByLine({{5, -10}, {5, 20}}, single, out);
    // out still held the previous result, so a count of 0 also shows that the call resets its
    // output.
    EXPECT_EQ(out.Count(), 0);
}
