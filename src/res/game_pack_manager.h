#pragma once
// Game packs ("*.pack"): read-only archives of game files. The manager finds them, answers lookups and
// registers the packages stored in "game.pack". Pack reading joins it with the pack format; until then a
// scan finds no pack.
#include <string>
#include <vector>

namespace lk::fs
{
class CGamePackManager
{
public:
    static CGamePackManager& GetInstance();

    // Looks for packs in the all-users game data folder and the working folder.
    void ScanPacks();
    bool HasPack(const std::string& id) const;
    // Registers (or unregisters) the packed packages stored in a pack with the resource manager.
    void AddPackagesFromPack(const std::string& id);
    void RemovePackagesOfPack(const std::string& id);

private:
    CGamePackManager() = default;

    std::vector<std::string> m_PackIds;
};
} // namespace lk::fs
