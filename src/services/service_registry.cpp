#include "services/service_registry.h"

#include "core/diag/log.h"

namespace services
{
void CNullCloudSaves::RequestCopies(const std::string& /*uid*/, std::function<void(bool copiesLeft)> done)
{
    if (done)
        done(false);
}

CServiceRegistry::CServiceRegistry(const std::string& settingsFile, const std::string& /*settingsText*/)
{
    LK_LOG("services", 1, "platform services of '%s': none on this platform", settingsFile.c_str());
}
} // namespace services
