#pragma once
// One level file of the game folder: the level's compiled data and its compiled script data, either read from a
// bindump ("_b_" file: the level data followed by the script data) or compiled from a "level.xml" and its scene
// files. Data is validated here once; levels built from it read it without further checks.
#include <cstdint>
#include <memory>
#include <string>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "qe/level_data.h"

namespace qe
{
class CLevel;
class CSavableState;

// The prefix of bindump file names.
inline constexpr const char16_t* kBindumpPrefix = u"_b_";
// "level_" followed by the id.
LevelText MakeLevelAssetId(const LevelText& levelId);
// A level id names a folder of "levels" and a bindump: it must be one folder name, with no zero byte inside. A
// refusal is logged.
bool CheckLevelIdForPath(const LevelText& id);

class CLevelDescription
{
public:
    CLevelDescription() = default;
    ~CLevelDescription();
    CLevelDescription(const CLevelDescription&) = delete;
    CLevelDescription& operator=(const CLevelDescription&) = delete;

    // A bindump when the file name begins with "_b_", else a level XML file compiled with the scene files of its
    // folder. False after logging why; the description then holds nothing.
    bool LoadFromPath(const lk::fs::CPath& path);
    // The file asset "level_<id>" when the files factory has it (it must be a bindump), else the bindump
    // "levels/_b_level_<id>.xml", else "levels/<id>/level.xml".
    bool LoadFromAsset(const LevelText& levelId);
    // Writes "levels/_b_level_<id>.xml" from compiled data; true when the script data was written too.
    bool SaveBindump() const;

    // The level header's id; null without data.
    const LevelText* GetLevelId() const;
    // A new level built from the data, or null (no data, or a scene of it refused).
    std::unique_ptr<CLevel> CreateLevel(void* scriptContext, CSavableState* listener);

    // The script data's level record of the id, or null: a level without one has no script.
    const uint8_t* FindScriptRecord(const LevelText& levelId) const;

    const lk::fs::FileData& GetLevelData() const { return m_LevelData; }
    const lk::fs::FileData& GetScriptData() const { return m_ScriptData; }
    bool IsLevelDataOwned() const { return m_Owned; }
    // Where the data came from (a path or an asset id), for log lines.
    const std::string& GetSource() const { return m_Source; }

private:
    void Release();
    // The bindump steps on data read by the caller: magic and version, the offset of the script data, both
    // validations. False after logging or showing why.
    bool LoadBindump(const lk::fs::FileData& data, bool owned, const std::string& source);
    bool CompileXml(const lk::fs::FileData& file, const lk::fs::CPath& folder, const std::string& source);

    lk::fs::FileData m_ScriptData;
    lk::fs::FileData m_LevelData;
    bool m_Owned = false;
    LevelText m_Id;
    std::string m_Source;
};
} // namespace qe
