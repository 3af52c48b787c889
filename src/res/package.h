#pragma once
// A package: a named set of assets loaded and released together, at once or one asset per frame.
// The asset list is filled by the package readers; a package without assets loads and releases at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "res/result_codes.h"

namespace lk::res
{
class CPackage
{
public:
    enum class State : uint8_t
    {
        NotOpened,
        Unloaded,
        Loaded,
        LoadingStepByStep,
        ReleasingStepByStep,
    };

    explicit CPackage(lk::String<char, 88> name);
    virtual ~CPackage() = default;

    const lk::String<char, 88>& GetName() const { return m_Name; }
    State GetState() const { return m_State; }
    bool IsLoaded() const { return m_State == State::Loaded; }
    uint32_t GetLoadCount() const { return m_LoadCount; }
    // The names of the package's profile tables; a package read from XML has none.
    virtual void GetProfiles(std::vector<lk::String<char, 88>>& out) const { out.clear(); }

    // Adds one load reference; the first one starts loading (step by step when asked).
    Result Load(bool stepByStep);
    // Drops one load reference (every one when forced); the last one releases the assets.
    Result Release(bool force, bool stepByStep);
    // Per-frame step of a step-by-step load or release.
    void Update();
    // Completes a step-by-step load or release at once.
    void FinishPendingOperation();

private:
    lk::String<char, 88> m_Name;
    State m_State = State::Unloaded;
    // Outstanding loads; 32 bits so that many holders of one package cannot wrap it.
    uint32_t m_LoadCount = 0;
};
} // namespace lk::res
