#pragma once
// The mapping between the unit square and a four-cornered quad.
// A quad is q0, q1, q2, q3: u runs from q0 to q1 (and q3 to q2), v from q0 to q3 (and q1 to q2).
#include "core/misc/float_vector.h"

namespace lk::misc
{

FloatVector MapToQuad(const FloatVector quad[4], const FloatVector& uv);
FloatVector MapFromQuad(const FloatVector quad[4], const FloatVector& point);
// The parameter t at which point lies on the segment from a + (b - a)t to c + (d - c)t.
float GetQuadParameter(const FloatVector& a, const FloatVector& b, const FloatVector& c, const FloatVector& d,
                       const FloatVector& point);

} // namespace lk::misc
