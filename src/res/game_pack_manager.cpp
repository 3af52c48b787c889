#include "res/game_pack_manager.h"

#include <algorithm>

namespace lk::fs
{
CGamePackManager& CGamePackManager::GetInstance()
{
    static CGamePackManager manager;
    return manager;
}

void CGamePackManager::ScanPacks() {}

bool CGamePackManager::HasPack(const std::string& id) const
{
    return std::find(m_PackIds.begin(), m_PackIds.end(), id) != m_PackIds.end();
}

void CGamePackManager::AddPackagesFromPack(const std::string& /*id*/) {}

void CGamePackManager::RemovePackagesOfPack(const std::string& /*id*/) {}
} // namespace lk::fs
