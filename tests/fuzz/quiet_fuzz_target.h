#pragma once
// Shared by fuzz targets whose readers log every refusal: refusals come by the thousand, so the log is kept
// quiet, and a broken invariant stops the run at once.
#include "core/diag/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    lk::diag::GetLog()->SetMinLevel(4);
    return 0;
}

namespace lk::test
{
inline void FuzzCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace lk::test
