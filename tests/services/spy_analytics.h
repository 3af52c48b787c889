#pragma once
// The analytics tool as the service registry holds it, writing down what the game's hooks report.
#include <string>
#include <vector>

#include "services/service_tools.h"

namespace services::test
{
using Reports = std::vector<std::string>;

class CSpyAnalytics : public services::CFlurry
{
public:
    explicit CSpyAnalytics(Reports* reports) : m_Reports(reports) {}
    void OnMoreGamesShown() override { m_Reports->push_back("more games"); }
    void OnRateButton() override { m_Reports->push_back("rate button"); }
    void OnRateDialogClosed() override { m_Reports->push_back("rate dialog closed"); }
    void OnSupportButton() override { m_Reports->push_back("support button"); }
    void OnLevelStarted(const char* level) override { m_Reports->push_back(std::string("started '") + level + "'"); }
    void OnLevelCompleted(const char* level) override
    {
        m_Reports->push_back(std::string("completed '") + level + "'");
    }

private:
    Reports* m_Reports;
};
} // namespace services::test
