#pragma once

namespace qe
{
// What a level tells when its scripts have all finished: the holder copies its live state into its savable tree
// there. The game window and the player profile implement it.
class CSavableState
{
public:
    virtual ~CSavableState() = default;
    // True when the state was captured.
    virtual bool CaptureState() = 0;
};
} // namespace qe
