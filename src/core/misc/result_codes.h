#pragma once
// Result codes of engine operations, answered by every layer: 0 is success, the top bit marks a failure,
// 0x81xxxxxx are harmless outcomes.
#include <cstdint>

namespace lk::res
{
using Result = uint32_t;

constexpr Result kOk = 0x00000000;
constexpr Result kFail = 0x80000000;
constexpr Result kFileNotFound = 0x80000001;
constexpr Result kNullArgument = 0x80000002;
constexpr Result kNoSource = 0x80000003;
constexpr Result kInvalidAsset = 0x80000004;
constexpr Result kBadData = 0x80000006;
constexpr Result kNotAvailable = 0x80000007;
constexpr Result kNotRegistered = 0x80000008;
constexpr Result kAlreadyPresent = 0x80000009;
constexpr Result kEmptyId = 0x8000000A;
constexpr Result kEmpty = 0x81000001;
constexpr Result kSurfacesNotRestored = 0x81000002;
constexpr Result kStillReferenced = 0x81000003;

} // namespace lk::res
