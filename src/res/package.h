#pragma once
// A package: a named set of assets loaded and released together, at once or one asset per frame. Its source is
// a packed package file (".pkg", mapped while loaded), a packed package already in memory, or an XML package
// whose assets come from the collections.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"
#include "res/asset_data.h"
#include "res/xml_package.h"

namespace lk::res
{
class CXmlAssetDesc;

// Receives a new asset's description and data and takes both over (the resource manager's CreateResource).
using CreateCallback = Result (*)(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data);

// An entry of a packed package. Id and type are copies: the mapping they were read from may go away while the
// entry lives. Profile and collection are fixed by the package.
class CBinAssetPackageEntry : public IAssetPackageEntry
{
public:
    void SetId(const lk::String<char, 88>* id) override { m_Id = id ? *id : lk::String<char, 88>(); }
    void SetType(const lk::String<char, 88>* type) override { m_Type = type ? *type : lk::String<char, 88>(); }
    void SetProfile(const lk::String<char, 88>*) override {}
    void SetCollection(const lk::String<char, 88>*) override {}
    const lk::String<char, 88>* GetId() const override { return &m_Id; }
    const lk::String<char, 88>* GetType() const override { return &m_Type; }
    const lk::String<char, 88>* GetProfile() const override { return &m_Empty; }
    const lk::String<char, 88>* GetCollection() const override { return &m_Empty; }

private:
    lk::String<char, 88> m_Id;
    lk::String<char, 88> m_Type;
    lk::String<char, 88> m_Empty;
};

class CPackage
{
public:
    enum class State : int32_t
    {
        NotOpened = -1,
        Unloaded = 0,
        Loaded = 1,
        LoadingStepByStep = 2,
        ReleasingStepByStep = 3,
    };

    // Fixed parts of the packed format.
    static constexpr uint32_t kMagic = 0x03474B4C;
    static constexpr uint32_t kHeaderSize = 112;
    static constexpr uint32_t kNoFile = 0xFFFFFFFF;

    static std::shared_ptr<CPackage> Create(const lk::String<char, 88>& profile, const lk::fs::CPath& sourcePath);
    CPackage(const lk::String<char, 88>& profile, lk::fs::CPath sourcePath);
    virtual ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Reads a packed package file through the file sources and attaches it; it stays unmapped until loaded.
    // 0x80000001 when the file cannot be read, else the result of Attach.
    [[nodiscard]] virtual Result Open(const lk::fs::CPath& path);
    // Attaches a packed package in memory and takes the record over (on success only). Every table, offset and
    // size is checked against the data: 0x80000002 without data, 0x80000006 for a wrong magic or a malformed
    // package, 0x81000001 for a package without assets.
    [[nodiscard]] virtual Result Attach(const lk::fs::FileData& data);
    // Gives attached data back to the caller without releasing them (a registration that was refused).
    void Detach();
    // Reads an XML package. 0x80000002 without text, 0x81000001 when it lists no asset.
    [[nodiscard]] Result AttachXml(const lk::fs::FileData* text);
    // The files of a created asset of a loaded packed package, pointing into the package (kind 3).
    [[nodiscard]] virtual Result GetAssetData(const lk::String<char, 88>& id, std::unique_ptr<AssetData>& data);
    // Chooses another profile; a loaded packed package keeps its table until it has been released.
    [[nodiscard]] virtual Result ChangeProfile(const lk::String<char, 88>& profile);
    // Creates the asset of an index from the current table through the callback.
    [[nodiscard]] virtual Result LoadAssetAt(CreateCallback callback, size_t position, uint32_t index);
    // Reads a file-backed package's file again when it is unmapped (checked as at Attach).
    virtual void Map();
    // Applies a pending profile; a file-backed package gives its file data back.
    virtual void Unmap();

    // Adds one load reference; the first one creates the assets, at once or one per Update.
    [[nodiscard]] Result Load(CreateCallback callback, bool stepByStep);
    // Drops one load reference (every one with all); the last one releases the assets.
    [[nodiscard]] Result Release(bool all, bool stepByStep);
    // One step of a pending step-by-step load or release.
    void Update();
    void FinishPendingOperation();
    // Releases and loads again, keeping the load count.
    [[nodiscard]] Result Reload(CreateCallback callback);

    lk::String<char, 88> GetName() const;
    // The profiles the package has tables (and aliases) for; an unnamed table is "__default_profile".
    void GetProfiles(std::vector<lk::String<char, 88>>& out);

    State GetState() const { return m_State; }
    bool IsLoaded() const { return m_State == State::Loaded; }
    uint32_t GetLoadCount() const { return m_LoadCount; }
    const lk::String<char, 88>& GetCurrentProfile() const { return m_Profile; }
    const lk::fs::CPath& GetSourcePath() const { return m_SourcePath; }
    // The name of the profile table in use; empty for an XML package or while unmapped.
    lk::String<char, 88> GetCurrentTableName() const;
    const CXmlPackage* GetXmlPackage() const { return m_Xml.get(); }

private:
    // The checked header of the package data.
    struct Layout
    {
        uint32_t descArea = 0;
        uint32_t dataArea = 0;
        lk::String<char, 88> name;
        uint16_t assetCount = 0;
        uint8_t tableCount = 0;
        uint8_t flags = 0;
        uint32_t aliasCount = 0;
    };

    [[nodiscard]] static Result ReadLayout(const lk::fs::FileData& data, Layout& layout);
    bool IsXml() const { return !m_Header && m_MappedPath.IsEmpty(); }
    bool IsFileBacked() const { return !m_MappedPath.IsEmpty(); }
    size_t TableOffset(uint32_t table) const;
    lk::String<char, 88> TableName(uint32_t table) const;
    uint32_t EntryWord(uint32_t index, uint32_t word) const;
    uint32_t SelectTable(const lk::String<char, 88>& profile) const;
    std::unique_ptr<AssetData> MakeAssetData(uint32_t index) const;
    void CreateXmlAsset(size_t position, CreateCallback callback);
    void ReleaseEntry(size_t position);
    void ReleaseData();
    // The position of the first entry with the id, or the entry count.
    size_t FindEntry(const lk::String<char, 88>& id);

    const uint8_t* m_Header = nullptr;
    lk::fs::FileData m_Data;
    Layout m_Layout;
    uint32_t m_Table = 0;
    lk::fs::CPath m_MappedPath;
    std::unique_ptr<CXmlPackage> m_Xml;
    lk::String<char, 88> m_Profile;
    lk::String<char, 88> m_PendingProfile;
    // Outstanding loads; 32 bits so that many holders of one package cannot wrap it.
    uint32_t m_LoadCount = 0;
    State m_State = State::NotOpened;
    uint32_t m_NextIndex = 0;
    lk::fs::CPath m_SourcePath;
    // Index into the entry list: the next entry to create while loading, the last one released while releasing.
    size_t m_Position = 0;
    CreateCallback m_Callback = nullptr;
    // Hashes the whole text: the Strings' own 16-bit hashes collide often for ids that differ in a digit or two.
    struct TextHash
    {
        size_t operator()(const lk::String<char, 88>& s) const noexcept
        {
            return std::hash<std::string_view>()(std::string_view(s.c_str(), s.Length()));
        }
    };
    // Entry position by id (the first of equal ids), rebuilt after entries changed their ids.
    std::unordered_map<lk::String<char, 88>, size_t, TextHash> m_EntryIndex;
    bool m_EntryIndexValid = false;
};
} // namespace lk::res
