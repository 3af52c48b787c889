// Program entry. Until the application object exists the entry only brings the log up.
#include "core/diag/log.h"

int main()
{
    lk::diag::GetLog()->Print("core", 1, "lkgame started");
    return 0;
}
