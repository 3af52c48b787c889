#pragma once
// An object ticked once per active frame by the application.
namespace lk::graphics
{
class IFrameUpdater
{
public:
    virtual ~IFrameUpdater() = default;
    virtual void Update() = 0;
};
} // namespace lk::graphics
