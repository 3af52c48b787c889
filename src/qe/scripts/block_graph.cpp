#include "qe/scripts/block_graph.h"

#include <cstring>

#include "qe/scripts/interactive_blocks.h"

namespace qe::scripts
{
namespace
{
template <class List, class Block> void SetIn(List& list, Block* block, bool available)
{
    if (available)
        list.insert(block);
    else
        list.erase(block);
}
} // namespace

bool CBlockGraph::ActionOrder::operator()(const CActionBlock* a, const CActionBlock* b) const
{
    const LevelText& x = a->GetRequiredItem();
    const LevelText& y = b->GetRequiredItem();
    // Byte by byte as unsigned bytes; a name that is a prefix of the other comes first.
    const size_t common = std::min(x.Length(), y.Length());
    const int order = std::memcmp(x.c_str(), y.c_str(), common);
    if (order != 0)
        return order < 0;
    if (x.Length() != y.Length())
        return x.Length() < y.Length();
    return a->GetSerial() < b->GetSerial();
}

void CBlockGraph::SetActionBlockAvailable(CActionBlock* block, bool available)
{
    SetIn(m_Actions, block, available);
}

void CBlockGraph::SetSceneBlockAvailable(CSceneBlock* block, bool available)
{
    SetIn(m_Scenes, block, available);
}

void CBlockGraph::SetMinigameBlockAvailable(CMinigameBlock* block, bool available)
{
    SetIn(m_Minigames, block, available);
}
} // namespace qe::scripts
