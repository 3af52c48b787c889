/*
 * Holds one level's compiled data and script data, taken either from a bindump, a single buffer
 * with the script data behind the level data, or from XML that is compiled into two blocks. A load
 * first releases what was held, then LoadBindump or CompileXml validates the bytes and fills the
 * data members and the id. m_Owned says whether Release frees the level buffer; the script data's
 * kind says the same for the script. CreateLevel and FindScriptRecord work on the data held, so a
 * successful load comes before them.
 */
#include "qe/level_description.h"

#include <string_view>

#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "qe/script_reader.h"
#include "res/files_factory.h"
#include "res/resource_factory.h"

namespace qe
{
namespace
{
// The name part of a path: after its last '/' or '\'.
std::u16string_view FileName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string_view(path) : std::u16string_view(path).substr(slash + 1);
}

bool IsBindumpName(std::u16string_view name)
{
    return name.starts_with(kBindumpPrefix);
}

// The stored id whole, so that one holding a zero byte is not taken for the text before it.
void AssignWholeId(LevelText& id, const CLevelView& level)
{
    const std::string_view text = level.GetId().GetText();
    id.AssignCount(text.data(), text.size());
}

lk::fs::CPath BindumpPath(const LevelText& levelId)
{
    // For the id "demo" the name is the prefix, "level_demo" and ".xml". The content is binary all
    // the same: LoadFromPath tells it from a level's XML by the prefix.
    return lk::fs::CPath(u"levels/" + std::u16string(kBindumpPrefix) +
                         lk::AnsiToWide(MakeLevelAssetId(levelId).c_str()) + u".xml");
}
} // namespace

bool CheckLevelIdForPath(const LevelText& id)
{
    // A zero byte inside would cut the name short: "demo\0evil" would stand for "demo".
    if (std::string_view(id.c_str(), id.Length()).find('\0') != std::string_view::npos)
    {
        LK_LOG("qe", 3, "Refused the level id '%s' and what follows a zero byte in it: it is not a single folder name",
               id.c_str());
        return false;
    }
    // c_str ends at a zero byte, so this check alone would see just the text before one; the test
    // above has to come first.
    return lk::fs::CheckSingleFolderName(lk::AnsiToWide(id.c_str()), "qe");
}

LevelText MakeLevelAssetId(const LevelText& levelId)
{
    LevelText id("level_");
    id.Append(levelId);
    return id;
}

CLevelDescription::~CLevelDescription()
{
    Release();
}

void CLevelDescription::Release()
{
    // Compiled script data is a block of its own; from a bindump it is a view of the level data's buffer.
    if (m_ScriptData.kind == lk::fs::kFileDataHeapArray)
        lk::fs::ReleaseFileData(&m_ScriptData);
    m_ScriptData = lk::fs::FileData();
    // Data from an asset is not owned and is left alone here. Resetting the members afterwards
    // lets Release run again without freeing anything twice.
    if (m_Owned)
        lk::fs::ReleaseFileData(&m_LevelData);
    m_LevelData = lk::fs::FileData();
    m_Owned = false;
    m_Id.Clear();
    m_Source.clear();
}

bool CLevelDescription::LoadBindump(const lk::fs::FileData& data, bool owned, const std::string& source)
{
    // Taken over before any check, so that each failure below frees an owned buffer through
    // Release. The caller must not release it again, whatever the result.
    m_LevelData = data;
    m_Owned = owned;
    // The magic's top byte is the version, so data of another version is refused here too, and
    // byte 3 is what the message shows.
    if (data.size < 4 || lk::misc::GetU32(data.data) != kLevelMagic)
    {
        lk::diag::ShowMessage(1, "Error",
                              "quest level bindump is corrupted or has incompatible version. Supported version %i, "
                              "version in bindump %i.\n",
                              static_cast<int>(kLevelVersion), data.size >= 4 ? static_cast<int>(data.data[3]) : 0);
        Release();
        return false;
    }
    // The offset word is checked before it places the script data: a cut file must not be read past its end.
    const uint32_t offset = data.size >= kFileHeaderSize ? lk::misc::GetU32(data.data + 4) : data.size + 1;
    // With 4 to 7 bytes there is no whole offset word, and size + 1 is used to fail this test: 6
    // bytes give 7 > 6. An offset equal to the size passes and leaves an empty script for
    // ValidateScriptData to judge.
    if (offset > data.size)
    {
        LK_LOG("qe", 3, "bindump '%s': its script data is said to start at %u, past its %u bytes", source.c_str(),
               offset, data.size);
        Release();
        return false;
    }
    m_ScriptData = {data.data + offset, data.size - offset, lk::fs::kFileDataPackView};
    if (ValidateScriptData(m_ScriptData.data, m_ScriptData.size, source.c_str()) != 0)
    {
        LK_LOG("qe", 3, "Can not load script for level");
        Release();
        return false;
    }
    if (ValidateLevelData(data.data, data.size, source.c_str()) != 0)
    {
        Release();
        return false;
    }
    AssignWholeId(m_Id, CLevelView(data.data));
    return true;
}

bool CLevelDescription::CompileXml(const lk::fs::FileData& file, const lk::fs::CPath& folder, const std::string& source)
{
    lk::core::CSettings document;
    if (!document.LoadXmlBuffer(file.data, file.size))
    {
        LK_LOG("qe", 3, "level file '%s' cannot be parsed", source.c_str());
        return false;
    }
    CLevelCompiler compiler;
    lk::fs::FileData level;
    if (compiler.CompileLevel(document, folder, level) != 0)
        return false;
    if (ValidateLevelData(level.data, level.size, source.c_str()) != 0)
    {
        lk::fs::ReleaseFileData(&level);
        return false;
    }
    // The block passes to the members before the script is compiled, so a script failure frees it
    // through Release. That failure is logged first, since Release clears m_Id.
    m_LevelData = level;
    m_Owned = true;
    AssignWholeId(m_Id, CLevelView(level.data));
    lk::fs::FileData script;
    if (compiler.CompileScript(document, folder, script) != 0 ||
        ValidateScriptData(script.data, script.size, source.c_str()) != 0)
    {
        lk::fs::ReleaseFileData(&script);
        LK_LOG("qe", 3, "Can not load script for level '%s'", m_Id.c_str());
        Release();
        return false;
    }
    m_ScriptData = script;
    return true;
}

bool CLevelDescription::LoadFromPath(const lk::fs::CPath& path)
{
    Release();
    const std::string source = path.GetNarrow();
    lk::fs::FileData file;
    bool loaded = false;
    if (lk::fs::GetFileAccess()->ReadFile(path, file))
    {
        if (IsBindumpName(FileName(path.m_Text)))
        {
            // The buffer is the level data from now on, or released with it.
            loaded = LoadBindump(file, true, source);
        }
        else
        {
            // The folder keeps its last slash: "levels/demo/level.xml" gives "levels/demo/", and a
            // bare file name gives an empty folder.
            const std::u16string slashed = path.GetSlashed();
            const size_t slash = slashed.find_last_of(u'/');
            const lk::fs::CPath folder(slash == std::u16string::npos ? std::u16string() : slashed.substr(0, slash + 1),
                                       path.m_Source);
            loaded = CompileXml(file, folder, source);
            lk::fs::ReleaseFileData(&file);
        }
    }
    if (!loaded)
        LK_LOG("qe", 3, "Can not load level data for path '%s'", source.c_str());
    else
        m_Source = source;
    return loaded;
}

bool CLevelDescription::LoadFromAsset(const LevelText& levelId)
{
    Release();
    bool loaded = false;
    if (CheckLevelIdForPath(levelId))
    {
        const LevelText assetId = MakeLevelAssetId(levelId);
        lk::res::FileAsset asset;
        const lk::fs::CPath bindump = BindumpPath(levelId);
        lk::fs::FileData file;
        // The first source found decides, in the order asset, bindump file, XML folder: when one
        // is there but fails to load, the later ones are not tried.
        if (lk::res::CFilesFactory::GetInstance()->GetFile(assetId, asset) == lk::res::kOk)
        {
            if (!IsBindumpName(FileName(lk::AnsiToWide(asset.fileName.c_str()))))
                LK_LOG("qe", 3, "Can not load quest data. Asset data has wrong format.");
            else
                loaded = LoadBindump(asset.data, false, assetId.c_str());
            m_Source = assetId.c_str();
        }
        else if (lk::fs::GetFileAccess()->ReadFile(bindump, file))
        {
            m_Source = bindump.GetNarrow();
            // The source argument is m_Source itself here, and Release clears it, so LoadBindump
            // has to write its log lines before it calls Release.
            loaded = LoadBindump(file, true, m_Source);
        }
        else
        {
            const lk::fs::CPath folder(u"levels/" + lk::AnsiToWide(levelId.c_str()) + u"/");
            const lk::fs::CPath path = lk::fs::CPath::Combine(folder, u"level.xml");
            m_Source = path.GetNarrow();
            if (lk::fs::GetFileAccess()->ReadFile(path, file))
            {
                loaded = CompileXml(file, folder, m_Source);
                lk::fs::ReleaseFileData(&file);
            }
        }
    }
    if (!loaded)
        LK_LOG("qe", 3, "Can not load data for level '%s'", levelId.c_str());
    return loaded;
}

bool CLevelDescription::SaveBindump() const
{
    // The id comes from the level data, not from the name it was loaded by, so it is checked
    // before it becomes a file name.
    if (m_LevelData.kind != lk::fs::kFileDataHeapArray || !CheckLevelIdForPath(m_Id))
        return false;
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    const lk::fs::CPath path = BindumpPath(m_Id);
    lk::fs::FileDescription* file = files->Open(path, lk::fs::kOpenWriteNew);
    if (file == nullptr)
        return false;
    bool written = files->Write(file, m_LevelData.data, m_LevelData.size) == m_LevelData.size;
    // Compiled level data holds its own size in its offset word, so the script block written
    // straight behind it lies where LoadBindump looks: 700 bytes of level data put the script at
    // 700. After a short first write the second is skipped.
    written = written && m_ScriptData.kind == lk::fs::kFileDataHeapArray &&
              files->Write(file, m_ScriptData.data, m_ScriptData.size) == m_ScriptData.size;
    files->Close(file);
    if (!written)
        LK_LOG("qe", 3, "bindump '%s' could not be written whole", path.GetNarrow().c_str());
    return written;
}

const LevelText* CLevelDescription::GetLevelId() const
{
    // Null means that nothing is loaded. The pointer is to a member, so a later load changes the
    // text behind it.
    return m_LevelData.data != nullptr ? &m_Id : nullptr;
}

std::unique_ptr<CLevel> CLevelDescription::CreateLevel(void* scriptContext, CSavableState* listener)
{
    RegisterMaskObjectTypes(false);
    if (m_LevelData.data == nullptr)
        return nullptr;
    auto level = std::make_unique<CLevel>(listener, 5);
    // Scenes and objects point into the level data, so this description must outlive the level and
    // must not load anything else while the level is in use. A level that fails to load is freed
    // by the unique_ptr.
    if (!level->Load(CLevelView(m_LevelData.data), scriptContext, listener, this))
    {
        LK_LOG("qe", 3, "Can not load level from '%s'", m_Source.c_str());
        return nullptr;
    }
    return level;
}

const uint8_t* CLevelDescription::FindScriptRecord(const LevelText& levelId) const
{
    if (m_ScriptData.data == nullptr)
        return nullptr;
    // A record found lies in the script data held here and goes with it at the next load.
    return CScriptDataView(m_ScriptData.data, m_ScriptData.size).FindLevel(levelId.c_str());
}
} // namespace qe
