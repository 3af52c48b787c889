#pragma once
// The registry of the platform's optional services. On this platform there are none to reach: every service is a
// stand-in that does nothing and reports at once, so no cloud copies ever appear.
#include <memory>
#include <string>

#include "game/base/service_registry.h"

namespace services
{
// The cloud-save service of this platform: it keeps nothing and reports at once that no copies were left.
class CNullCloudSaves : public game::ICloudSaves
{
public:
    void RequestCopies(const std::string& uid, std::function<void(bool copiesLeft)> done) override;
};

class CServiceRegistry : public game::IServiceRegistry
{
public:
    // The settings name one key per service; none is read here, as no service has anything to configure.
    CServiceRegistry(const std::string& settingsFile, const std::string& settingsText);
    game::ICloudSaves& GetCloudSaves() override { return m_CloudSaves; }

private:
    CNullCloudSaves m_CloudSaves;
};
} // namespace services
