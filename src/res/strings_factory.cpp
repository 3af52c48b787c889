/*
 * Loads strings assets into tables and answers look-ups by numeric id. OnNewResource sends an
 * asset by its type to LoadTableAsset or LoadContainerAsset, which fetch its bytes and pass them
 * to LoadTableData or LoadContainerData to be checked and appended to m_Tables. A container also
 * stays in m_Containers under the same id, because its table is only a view into that block:
 * SetLanguage picks another view, and a release drops the table before the block. Packaging builds
 * the same kind of container from the language files, so that it can later be loaded without them.
 */
#include "res/strings_factory.h"

#include <utility>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "core/system/game_description.h"
#include "core/system/system_info.h"
#include "res/resource_manager.h"
#include "res/strings_asset_desc.h"

namespace lk::res
{
namespace
{
// The one not-found text, shared by every caller.
char16_t s_NotFound[256];
} // namespace

// The debug level is read once, so a later change of it does not reach this factory's tracing.
CStringsFactory::CStringsFactory()
    : CResourceFactory(std::vector<lk::String<char, 88>>{"Strings", "Strings.2"}), m_Language(core::GetUILanguage())
{
    // A negative debug level counts as high as well.
    m_Trace = static_cast<uint32_t>(core::GetGameDescription()->GetDebug()) >= 3;
}

CStringsFactory::~CStringsFactory()
{
    ReleaseAllResources();
    m_ExtSource.reset();
}

const char16_t* CStringsFactory::GetString(int32_t id)
{
    // Answered before any source is asked, so a text stored under id 0 is not returned from here.
    // ExpandStringReferences relies on this for a lone '$'.
    if (id == 0)
        return u"$";
    // The external source can override an id that the tables hold too; a null from it passes the
    // question on.
    if (m_ExtSource)
    {
        if (const char16_t* text = m_ExtSource->GetString(id))
            return text;
    }
    // Tables are appended as they load, so walking backwards lets a later asset override the ids
    // of an earlier one.
    for (auto it = m_Tables.rbegin(); it != m_Tables.rend(); ++it)
    {
        if (const char16_t* text = it->table.FindText(id))
        {
            if (m_Trace)
                LK_LOG("sre", 1, "String %d - OK.", id);
            return text;
        }
    }
    if (m_Trace)
        LK_LOG("sre", 1, "String %d - failed.", id);
    FormatW(s_NotFound, 256, u"! string %i is not found !", id);
    return s_NotFound;
}

bool CStringsFactory::HasString(int32_t id) const
{
    // The external source is not asked, so GetString may have a text for an id that is reported as
    // absent here.
    for (const LoadedTable& loaded : m_Tables)
    {
        if (loaded.table.index.count(id) != 0)
            return true;
    }
    return false;
}

void CStringsFactory::SetExternalSource(std::shared_ptr<IExtStringsSource> source)
{
    m_ExtSource = std::move(source);
}

// Copies the text unit by unit; after a '$' it gathers digits in number until another unit ends
// the reference. In "Pay $12!" the digits give 1, then 12; the '!' inserts string 12 and is then
// copied itself. "$a" ends with number still 0, so GetString(0) puts the '$' back and the result
// is "$a".
std::u16string CStringsFactory::ExpandStringReferences(const std::u16string& text)
{
    std::u16string result;
    result.reserve(text.size());
    bool open = false;
    int32_t number = 0;
    size_t i = 0;
    while (i < text.size())
    {
        const char16_t c = text[i];
        if (open)
        {
            if (c >= u'0' && c <= u'9')
            {
                // Wraps like the 32-bit arithmetic it stands for.
                number = static_cast<int32_t>(static_cast<uint32_t>(number) * 10u + static_cast<uint32_t>(c - u'0'));
                ++i;
                continue;
            }
            // Appending copies the text at once, so the next missing id may overwrite the shared
            // not-found buffer.
            result += GetString(number);
            open = false;
            continue; // the closing unit is handled again
        }
        if (c != u'$')
        {
            result += c;
            // Only reached outside a reference: in "$5$$" the second '$' first closes reference 5
            // and is then read again as the start of a pair.
            ++i;
        }
        else if (i + 1 < text.size() && text[i + 1] == u'$')
        {
            result += u'$';
            i += 2;
        }
        else
        {
            open = true;
            number = 0;
            ++i;
        }
    }
    // A reference that runs to the end of the text has no closing unit, so it is resolved here; a
    // final lone '$' comes out as "$".
    if (open)
        result += GetString(number);
    return result;
}

std::u16string CStringsFactory::ExpandStringReferencesAnsi(const std::string& text)
{
    return ExpandStringReferences(AnsiToWide(text));
}

std::u16string CStringsFactory::ExpandStringReferencesAnsi(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty text
    // first.
    if (!text)
        return std::u16string();
    return ExpandStringReferencesAnsi(std::string(text));
}

bool CStringsFactory::SetLanguage(const lk::String<char, 88>& language)
{
    if (language.IsEmpty() || language.Equals(kDefaultLanguage))
        m_Language = core::GetUILanguage();
    else
        m_Language = language;
    for (const auto& [id, container] : m_Containers)
    {
        // The table is replaced in its place in the list, so a change of language does not alter
        // which asset wins for a shared id. Plain "Strings" tables have no container and stay as
        // they are.
        for (LoadedTable& loaded : m_Tables)
        {
            if (loaded.id.Equals(id))
            {
                loaded.table = SelectLanguage(container);
                break;
            }
        }
    }
    // True even when no container has the language, since SelectLanguage then falls back to the
    // first entry.
    return true;
}

std::list<lk::String<char, 88>> CStringsFactory::GetLanguages() const
{
    std::list<lk::String<char, 88>> languages;
    for (const auto& [id, container] : m_Containers)
    {
        for (const StringsContainerEntry& entry : container.entries)
        {
            if (!entry.language.IsEmpty())
                languages.push_back(entry.language);
        }
    }
    // Added even when nothing is loaded, so the list is not empty.
    languages.push_back(kDefaultLanguage);
    // Sorting has to come first, because unique drops only neighbouring repeats.
    languages.sort();
    languages.unique();
    return languages;
}

StringTable CStringsFactory::SelectLanguage(const LoadedContainer& container) const
{
    // There is a first entry to fall back on, because ReadStringsContainer refuses a container
    // without languages.
    const StringsContainerEntry* selected = &container.entries.front();
    for (const StringsContainerEntry& entry : container.entries)
    {
        if (entry.language.Equals(m_Language))
        {
            selected = &entry;
            break;
        }
    }
    StringTable table;
    // A selected language of size 0 gives an empty table, so its ids are then looked for in older
    // tables.
    const lk::fs::FileData view{container.block.data + selected->offset, selected->size, lk::fs::kFileDataPackView};
    // Every entry was checked when the container was loaded.
    static_cast<void>(ParseStringTableBindump(view, table));
    return table;
}

const CStringsFactory::LoadedTable* CStringsFactory::FindTable(const lk::String<char, 88>& id) const
{
    for (const LoadedTable& loaded : m_Tables)
    {
        if (loaded.id.Equals(id))
            return &loaded;
    }
    return nullptr;
}

Result CStringsFactory::LoadTableData(const lk::String<char, 88>& id, lk::fs::FileData& file, bool bindump)
{
    // The record is taken over even when the id is refused, so it has to be released on this path
    // too.
    if (FindTable(id) != nullptr)
    {
        lk::fs::ReleaseFileData(&file);
        return kAlreadyPresent;
    }
    StringTable table;
    if (bindump)
    {
        if (!ParseStringTableBindump(file, table))
        {
            LK_LOG("strings", 3, "Strings asset '%s' has a malformed bindump.", id.c_str());
            lk::fs::ReleaseFileData(&file);
            return kBadData;
        }
        file = lk::fs::FileData{}; // the table owns the block now
    }
    else
    {
        const bool parsed = ParseStringTable(table, file.data, file.size, false);
        // Released before the result is tested, so that both outcomes free the XML text.
        lk::fs::ReleaseFileData(&file);
        if (!parsed)
            return kBadData;
    }
    m_Tables.push_back(LoadedTable{id, std::move(table)});
    return kOk;
}

Result CStringsFactory::LoadContainerData(const lk::String<char, 88>& id, lk::fs::FileData& container)
{
    if (FindTable(id) != nullptr)
    {
        lk::fs::ReleaseFileData(&container);
        return kAlreadyPresent;
    }
    if (container.data == nullptr || container.size == 0)
    {
        lk::fs::ReleaseFileData(&container);
        return kInvalidAsset;
    }
    LoadedContainer loaded;
    // Until this succeeds the block still belongs to the caller's record, which is why the failure
    // path releases that one.
    if (!ReadStringsContainer(container, loaded.entries))
    {
        LK_LOG("strings", 3, "Strings asset '%s' has a malformed container.", id.c_str());
        lk::fs::ReleaseFileData(&container);
        return kBadData;
    }
    // The block must be set before SelectLanguage runs, which adds the entry's offset to its
    // address. Moving the loaded container into the map afterwards moves the record, not the
    // bytes, so the table's view still holds.
    loaded.block = container;
    container = lk::fs::FileData{};
    m_Tables.push_back(LoadedTable{id, SelectLanguage(loaded)});
    m_Containers.emplace(id, std::move(loaded));
    return kOk;
}

Result CStringsFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

Result CStringsFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    Result result = kOk;
    if (IsLoaded(desc->GetId()))
    {
        result = kAlreadyPresent;
    }
    else if (desc->GetType().Equals(core::kAssetTypeStrings2))
    {
        result = LoadContainerAsset(desc, data);
    }
    else if (desc->GetType().Equals(core::kAssetTypeStrings))
    {
        result = LoadTableAsset(desc, data);
    }
    else
    {
        LK_LOG("res", 3, "CCStringsFactory::OnNewResource called with invalid asset: %s", desc->GetId().c_str());
        result = kInvalidAsset;
    }
    // The description is given up whatever the result, so nothing below may use it.
    ReleaseAssetDesc(desc);
    // A record that a loader took was swapped for an empty one in files[0], so freeing the rest
    // does not release it a second time.
    if (data)
        (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

Result CStringsFactory::LoadTableAsset(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data)
{
    lk::fs::FileData file;
    // Without data the record stays empty, which in the bindump case loads as an empty table.
    if (data && data->count > 0)
        file = std::exchange(data->files[0], lk::fs::FileData{});
    return LoadTableData(desc->GetId(), file, IsBindumpName(desc->GetFile0()));
}

Result CStringsFactory::LoadContainerAsset(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data)
{
    lk::fs::FileData container;
    // A bindump name means the data already is a container. With another name the container is
    // built now from the language files, which needs live mode and an owned description of the
    // strings class.
    if (IsBindumpName(desc->GetFile0()))
    {
        if (data && data->count > 0)
            container = std::exchange(data->files[0], lk::fs::FileData{});
    }
    else
    {
        // Descriptions read from a packed package are objects of our own here, so packed mode is what tells
        // that no language files can be read.
        CResourceManager* manager = CResourceManager::GetInstance();
        auto* strings = dynamic_cast<CStringsAssetDesc*>(desc);
        if (!desc->IsOwned() || !strings || !manager || !manager->IsLiveMode())
        {
            LK_LOG("strings", 3, "Can not create strings asset '%s' from bindump without data.", desc->GetId().c_str());
            return kInvalidAsset;
        }
        // Only the name of the asset's own file is used; BuildContainer reads the language files
        // itself.
        if (data && data->count > 0)
            strings->AddFileToHelper(desc->GetFile0());
        // False asks for UTF-16 texts, the form that GetString hands out.
        container = strings->BuildContainer(false);
        strings->DropHelper();
        if (container.data == nullptr)
            return kInvalidAsset;
    }
    return LoadContainerData(desc->GetId(), container);
}

CXmlAssetDesc* CStringsFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                const lk::String<char, 88>&)
{
    return new CStringsAssetDesc(core::kAssetTypeStrings2, id, profile);
}

Result CStringsFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t wide32)
{
    // The cast of a null description gives null as well, so that case ends in the refusal below.
    auto* strings = dynamic_cast<CStringsAssetDesc*>(desc);
    if (!strings || !desc->GetType().Equals(core::kAssetTypeStrings2))
    {
        LK_LOG("strings", 3, "Incompatible type for asset '%s'", desc ? desc->GetType().c_str() : "");
        return kInvalidAsset;
    }
    // The file name has to be handed over before SetFile0 replaces it with the bindump's name.
    if (data->count > 0)
        strings->AddFileToHelper(desc->GetFile0());
    (void)lk::fs::ReleaseFileData(&data->files[0]);
    // The old record was released just before, so a failed build leaves files[0] without the
    // source data.
    data->files[0] = strings->BuildContainer(wide32 != 0);
    strings->DropHelper();
    if (data->files[0].data == nullptr || data->files[0].size == 0)
        return kBadData;
    // The container stands for all the language files, so a second record is dropped and the count
    // becomes 1.
    if (data->count > 1)
        (void)lk::fs::ReleaseFileData(&data->files[1]);
    data->count = 1;
    // The length test below adds 1 for the '_' and 4 for ".xml": an id of 10 characters with a
    // profile of 2 needs 17.
    const lk::String<char, 88>& profile = CResourceManager::GetInstance()->GetProfile();
    // A cut name could name another asset's dump.
    if (desc->GetId().Length() + 1 + profile.Length() + 4 > lk::String<char, 88>::kMaxLength)
    {
        LK_LOG("strings", 3, "The binary dump name of asset '%s' is too long", desc->GetId().c_str());
        return kBadData;
    }
    // The id 'menu' with the profile 'pc' gives 'menu_pc.xml', from which the bindump name is
    // made.
    lk::String<char, 88> name = desc->GetId();
    name.AppendText("_");
    name.Append(profile);
    name.AppendText(".xml");
    const lk::String<char, 88> bindumpName = MakeBindumpName(name);
    if (bindumpName.IsEmpty())
        return kBadData;
    // Set last, so a failure above leaves the description with its old file name.
    desc->SetFile0(bindumpName);
    return kOk;
}

Result CStringsFactory::LoadStrings(const lk::String<char, 88>& id)
{
    // Returns 1 here, not kAlreadyPresent as the load methods do for a known id.
    if (IsLoaded(id))
        return 1;
    CResourceManager* manager = CResourceManager::GetInstance();
    return manager ? manager->LoadAsset(id) : kNullArgument;
}

bool CStringsFactory::IsLoaded(const lk::String<char, 88>& id)
{
    return FindTable(id) != nullptr;
}

Result CStringsFactory::ReleaseResource(const lk::String<char, 88>& id)
{
    auto it = m_Tables.begin();
    while (it != m_Tables.end() && !it->id.Equals(id))
        ++it;
    if (it == m_Tables.end())
        return kInvalidAsset;
    // The table goes before the block, as it may be a view into it. A plain "Strings" asset has no
    // container, so for it this is the whole release.
    m_Tables.erase(it);
    const auto container = m_Containers.find(id);
    if (container != m_Containers.end())
    {
        lk::fs::ReleaseFileData(&container->second.block);
        m_Containers.erase(container);
    }
    return kOk;
}

void CStringsFactory::ReleaseAllResources()
{
    // Same order as in ReleaseResource: tables first, then the blocks they may look into. The
    // map's records do not free their blocks when cleared, hence the loop.
    m_Tables.clear();
    for (auto& [id, container] : m_Containers)
        lk::fs::ReleaseFileData(&container.block);
    m_Containers.clear();
}
} // namespace lk::res
