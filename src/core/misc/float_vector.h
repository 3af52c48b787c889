#pragma once
// A 2D vector of two floats: points and sizes in design units.
namespace lk::misc
{
struct FloatVector
{
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const FloatVector&) const = default;
};
} // namespace lk::misc
