#include "res/package.h"

namespace lk::res
{
CPackage::CPackage(lk::String<char, 88> name) : m_Name(std::move(name)) {}

Result CPackage::Load(bool stepByStep)
{
    if (m_State == State::NotOpened)
        return kNotAvailable;
    ++m_LoadCount;
    if (m_State == State::Unloaded || m_State == State::ReleasingStepByStep)
        m_State = stepByStep ? State::LoadingStepByStep : State::Loaded;
    return kOk;
}

Result CPackage::Release(bool force, bool stepByStep)
{
    if (m_State == State::NotOpened || m_State == State::Unloaded)
        return kNotAvailable;
    if (m_LoadCount > 0)
        --m_LoadCount;
    if (force)
        m_LoadCount = 0;
    if (m_LoadCount > 0)
        return kStillReferenced;
    m_State = stepByStep ? State::ReleasingStepByStep : State::Unloaded;
    return kOk;
}

void CPackage::Update()
{
    // Without assets every step finishes the operation.
    FinishPendingOperation();
}

void CPackage::FinishPendingOperation()
{
    if (m_State == State::LoadingStepByStep)
        m_State = State::Loaded;
    else if (m_State == State::ReleasingStepByStep)
        m_State = State::Unloaded;
}
} // namespace lk::res
