// The clip transform with which an absolute-transform clip maps key values into its placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "anim/clip_transform.h"

using lk::misc::FloatVector;
using lk::misc::anim::ClipPlacement;
using lk::misc::anim::ClipTransform;

namespace
{
constexpr float kEps = 1e-4f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
} // namespace

TEST(ClipTransform, MapsPointsFromTheAssetRectangleIntoThePlacement)
{
    const struct
    {
        const char* what;
        ClipPlacement clip;
        float rect[4];
        FloatVector in, out;
    } cases[] = {
        // Twice the asset size, no rotation: (10, 0) of (0, 0, 100, 100) lands at position + (2 x -40, 2 x -50).
        {"doubled", {300, 200, 200, 200, 0, 0}, {0, 0, 100, 100}, {10, 0}, {300 - 80, 200 - 100}},
        // A quarter turn at scale 1: the point whose offset sum is (1, 0) lands at position + (0, 1).
        {"quarter turn", {50, 60, 100, 100, kHalfPi, 0}, {0, 0, 100, 100}, {51, 50}, {50, 61}},
        {"mirror x", {0, 0, 100, 100, 0, 1}, {0, 0, 100, 100}, {60, 50}, {-10, 0}},
        {"mirror y", {0, 0, 100, 100, 0, 2}, {0, 0, 100, 100}, {50, 60}, {0, -10}},
        // The rectangle's centre is the clip's origin wherever the rectangle lies, as when the clip is drawn.
        {"rectangle off the origin", {400, 300, 100, 50, 0, 0}, {20, -10, 100, 50}, {70, 15}, {400, 300}},
        {"corner of an offset rectangle", {400, 300, 200, 100, 0, 0}, {20, -10, 100, 50}, {20, -10}, {300, 250}},
    };
    for (const auto& c : cases)
    {
        const ClipTransform t = ClipTransform::FromClip(c.clip, c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        EXPECT_FALSE(t.IsIdentity());
        const FloatVector p = t.MapPoint(c.in.x, c.in.y);
        EXPECT_NEAR(p.x, c.out.x, kEps) << c.what;
        EXPECT_NEAR(p.y, c.out.y, kEps) << c.what;
    }
    const ClipTransform turned = ClipTransform::FromClip({0, 0, 1, 1, kHalfPi, 0}, 0, 0, 1, 1);
    EXPECT_FLOAT_EQ(turned.MapAngle(0.1f), 0.1f + kHalfPi);
}

TEST(ClipTransform, CornersStayRelativeAndUnrotated)
{
    const FloatVector in[4] = {{-10, -5}, {10, -5}, {10, 5}, {-10, 5}};
    FloatVector out[4];
    // A mirrored clip at twice the size: an unrotated corner (10, 0) becomes (-20, 0).
    const ClipTransform mirrored = ClipTransform::FromClip({0, 0, 200, 100, 0, 1}, 0, 0, 100, 100);
    const FloatVector single[4] = {{10, 0}, {0, 0}, {0, 0}, {0, 0}};
    mirrored.MapCorners(single, 0.0f, out);
    EXPECT_NEAR(out[0].x, -20.0f, kEps);
    EXPECT_NEAR(out[0].y, 0.0f, kEps);

    // Scaled along the clip's axes: an object turned a quarter turn inside a clip stretched in x grows along its own
    // y, and its corners come back in the object's unrotated frame.
    const ClipTransform stretched = ClipTransform::FromClip({0, 0, 300, 100, 0, 0}, 0, 0, 100, 100);
    stretched.MapCorners(in, kHalfPi, out);
    EXPECT_NEAR(out[0].x, -10.0f, kEps);
    EXPECT_NEAR(out[0].y, -15.0f, kEps);
    EXPECT_NEAR(out[2].x, 10.0f, kEps);
    EXPECT_NEAR(out[2].y, 15.0f, kEps);
}

TEST(ClipTransform, IdentityChangesNothingBitForBit)
{
    const ClipTransform t = ClipTransform::Identity();
    EXPECT_TRUE(t.IsIdentity());
    const float odd[] = {-0.0f, 1e-42f, 123456.789f, -3.3e38f};
    for (float v : odd)
    {
        const FloatVector p = t.MapPoint(v, -v);
        EXPECT_EQ(std::memcmp(&p.x, &v, sizeof(v)), 0);
        const float a = t.MapAngle(v);
        EXPECT_EQ(std::memcmp(&a, &v, sizeof(v)), 0);
    }
    const FloatVector in[4] = {{-0.0f, 1e-42f}, {1, 2}, {3, 4}, {5, 6}};
    FloatVector out[4];
    t.MapCorners(in, 0.7f, out);
    EXPECT_EQ(std::memcmp(in, out, sizeof(in)), 0);
}

TEST(ClipTransform, RectangleWithoutExtentKeepsTheAssetScale)
{
    const ClipTransform t = ClipTransform::FromClip({10, 10, 50, 50, 0, 0}, 0, 0, 0, 100);
    const FloatVector p = t.MapPoint(4, 50);
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_NEAR(p.x, 14.0f, kEps);
    EXPECT_NEAR(p.y, 10.0f, kEps);
}
