#pragma once
// The game's side of a level: told whenever the level's scripts have all finished, so that it can copy the live
// quest state into what it saves.
namespace qe
{
class CSavableState
{
public:
    virtual ~CSavableState() = default;
    virtual void CaptureState() = 0;
};
} // namespace qe
