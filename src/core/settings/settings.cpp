/*
 * Loads XML settings into a tree of named groups that hold text values, and searches, edits and
 * copies that tree. The load functions end in LoadXmlBuffer, whose loader turns the reader's
 * element, attribute and head-end events into groups below the CSettings object. Groups and names
 * of one load lie in one arena, which each loaded group keeps alive. Values in a group stay sorted
 * by name, which the binary search in FindValue depends on. The Find methods return null when
 * nothing matches, while their Get counterparts hand out a shared empty group, text or name, so
 * lookups can be chained without null checks.
 */
#include "core/settings/settings.h"

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/io/xml_strings.h"
#include "core/misc/ascii.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/misc/xml_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace lk::core
{
namespace
{

// Pooled once, on first use. ClearGroup points a group's name here, because the other methods
// dereference m_Name without a null check.
const SettingsName* EmptyPooledName()
{
    static const SettingsName* name = PoolSettingsName(SettingsName());
    return name;
}

const CSettingsGroup& OrEmpty(const CSettingsGroup* found)
{
    return found != nullptr ? *found : CSettingsGroup::GetEmptyGroup();
}

template <class T> bool ParseNumber(const std::string& text, T& out)
{
    // Blank text is a valid zero here and not a parse failure, so an attribute that is present but
    // empty sets the number to 0.
    if (text.empty())
    {
        out = 0;
        return true;
    }
    return lk::misc::ParseDecimal(text, out);
}

// Logs the load of a file and, when load fails, the failure.
template <class Load> bool LoadLogged(const std::u16string& path, Load load)
{
    std::string logPath = lk::WideToUtf8(path);
    // Only the copy for the log gets forward slashes; the load works on the path as it was given.
    std::replace(logPath.begin(), logPath.end(), '\\', '/');
    LK_LOG("core", 0, "CSettings::LoadXml loading %s", logPath.c_str());
    const bool ok = load();
    if (!ok)
        LK_LOG("core", 3, "CSettings::LoadXml failed on file %s", logPath.c_str());
    return ok;
}

} // namespace

// The storage of one loaded document: its groups (with their shared-pointer blocks) and names are carved from
// chunks that are freed together once the last group made from the document is gone.
class CSettingsArena
{
public:
    CSettingsArena() = default;
    CSettingsArena(const CSettingsArena&) = delete;
    CSettingsArena& operator=(const CSettingsArena&) = delete;
    // Releases raw memory without running destructors. Groups are destroyed through their shared
    // pointers, whose blocks hold the arena until then; names get no destructor call.
    ~CSettingsArena()
    {
        while (m_Chunks != nullptr)
        {
            // The link lies inside the chunk itself, so it has to be read before the chunk is
            // freed.
            Chunk* next = m_Chunks->next;
            std::free(m_Chunks);
            m_Chunks = next;
        }
    }

    // Hands out the next free bytes of the newest chunk. The alignment must be a power of two for
    // the mask to round up: with m_Next at 1003 and alignment 8, 1010 is masked down to 1008. With
    // both bounds at 0 the first request makes the first chunk.
    void* Allocate(size_t size, size_t alignment)
    {
        uintptr_t at = (m_Next + alignment - 1) & ~(uintptr_t{alignment} - 1);
        if (at + size > m_End)
        {
            // Rounding up can skip at most alignment - 1 bytes, so asking for size + alignment
            // makes the second attempt fit. What was left of the previous chunk stays unused.
            NewChunk(size + alignment);
            at = (m_Next + alignment - 1) & ~(uintptr_t{alignment} - 1);
        }
        m_Next = at + size;
        return reinterpret_cast<void*>(at);
    }

private:
    struct Chunk
    {
        Chunk* next;
    };
    void NewChunk(size_t atLeast)
    {
        // Chunks grow with the document, so that a large one takes few of them and a small one little memory.
        m_ChunkSize = std::min<size_t>(m_ChunkSize * 2, size_t{1} << 22);
        // A request larger than the current chunk size gets a chunk of its own size, header
        // included, and leaves m_ChunkSize as it is.
        const size_t size = std::max(m_ChunkSize, atLeast + sizeof(Chunk));
        auto* chunk = static_cast<Chunk*>(std::malloc(size));
        if (chunk == nullptr)
            throw std::bad_alloc();
        chunk->next = m_Chunks;
        m_Chunks = chunk;
        // The usable space begins behind the header, which holds the link the destructor follows.
        m_Next = reinterpret_cast<uintptr_t>(chunk + 1);
        m_End = reinterpret_cast<uintptr_t>(chunk) + size;
    }

    Chunk* m_Chunks = nullptr;
    uintptr_t m_Next = 0;
    uintptr_t m_End = 0;
    // Doubled before use, so the first chunk has 4096 bytes, the next 8192, up to the limit of 4
    // MiB.
    size_t m_ChunkSize = 2048;
};

// Gives the arena's memory to std::allocate_shared. The shared-pointer block it makes holds a copy, so the arena
// outlives the block; single blocks are never given back.
template <class T> struct CSettingsArenaAllocator
{
    using value_type = T;
    explicit CSettingsArenaAllocator(std::shared_ptr<CSettingsArena> owner) : arena(std::move(owner)) {}
    template <class U>
    CSettingsArenaAllocator(const CSettingsArenaAllocator<U>& other) : arena(other.arena) // NOLINT: rebinding
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
    // Does nothing, since the arena cannot take back single blocks: a group removed from the tree
    // leaves its bytes in use until the whole arena goes.
    void deallocate(T*, size_t) {}
    template <class U> bool operator==(const CSettingsArenaAllocator<U>& other) const { return arena == other.arena; }

    std::shared_ptr<CSettingsArena> arena;
};

// The names of one document, each distinct name made once in the document's arena (a long name is cut and
// logged at every use, as the process-wide pool does).
class CSettingsDocumentNames
{
public:
    explicit CSettingsDocumentNames(CSettingsArena& arena) : m_Arena(arena) {}

    const SettingsName* Pool(const char* text, size_t length)
    {
        // Keeps the table at most half full, so that the probe below always reaches an empty slot
        // and ends. A table of 64 slots grows once 32 are used, and an empty one gets its first
        // slots here.
        if (m_Used * 2 >= m_Slots.size())
            Grow();
        // Names are found by the text they keep, so that names cut to one text are one record.
        if (length >= SettingsName::kCapacity)
            static_cast<void>(lk::res::AttributeToString(text, length)); // logs the cut, as at every use
        const std::string_view key(text, std::min<size_t>(length, SettingsName::kMaxLength));
        const uint64_t hash = HashSettingsBytes(key.data(), key.size());
        const size_t mask = m_Slots.size() - 1;
        // The mask replaces a division and needs a power-of-two table: hash 130 in 64 slots starts
        // at slot 2. Collisions move on to the next slot and wrap round at the end.
        size_t i = hash & mask;
        while (m_Slots[i].name != nullptr)
        {
            if (m_Slots[i].hash == hash && m_Slots[i].key == key)
                return m_Slots[i].name;
            i = (i + 1) & mask;
        }
        const SettingsName* name = MakeRecord(key);
        // The key views the record in the arena and not the caller's text, which need not outlive
        // this call.
        m_Slots[i] = Slot{hash, std::string_view(name->c_str(), key.size()), name};
        ++m_Used;
        return name;
    }

    // A name of its own, for names that are mostly distinct (index names): they would only fill the table.
    const SettingsName* Make(const char* text, size_t length)
    {
        return MakeRecord(lk::res::AttributeToString(text, length));
    }

private:
    const SettingsName* MakeRecord(const SettingsName& text)
    {
        auto* name = new (m_Arena.Allocate(sizeof(SettingsName), alignof(SettingsName))) SettingsName(text);
        // The hash is brought up to date before the record is handed out, as callers get it as
        // const and share it.
        name->UpdateHash();
        return name;
    }
    const SettingsName* MakeRecord(std::string_view key)
    {
        SettingsName text;
        text.AssignCount(key.data(), key.size());
        return MakeRecord(text);
    }

    struct Slot
    {
        uint64_t hash = 0;
        std::string_view key;
        const SettingsName* name = nullptr;
    };
    void Grow()
    {
        // Starts at 64 and doubles, which keeps the slot count a power of two as the mask in Pool
        // requires.
        RehashSettingsSlots(m_Slots, m_Slots.empty() ? 64 : m_Slots.size() * 2,
                            [](const Slot& slot) { return slot.name != nullptr; });
    }

    CSettingsArena& m_Arena;
    std::vector<Slot> m_Slots;
    size_t m_Used = 0;
};

// Builds groups from the reader's events. Names and texts go through the document's own tables, and an
// element's values are sorted and stored once its head has been read, instead of being inserted one by one.
class CSettingsXmlLoader
{
public:
    // The data must stay readable and unchanged until Load returns, because pending values point
    // straight into it. The loader itself may go afterwards: the groups share ownership of the
    // arena.
    CSettingsXmlLoader(CSettings* root, const char* data, size_t size)
        : m_Root(root), m_Begin(data), m_End(data + size), m_Arena(std::make_shared<CSettingsArena>()),
          m_Names(*m_Arena)
    {
        // A start for the table of texts that a large document does not have to grow through step by step.
        m_Texts.Reserve(size / 256);
    }

    bool Load()
    {
        // Both the reader's verdict and m_Failed count. Groups added before a failure stay below
        // the root; nothing is rolled back.
        const bool ok = lk::misc::ParseXml(m_Begin, static_cast<size_t>(m_End - m_Begin), this, &OnElement,
                                           &OnAttribute, &OnHeadEnd, nullptr, nullptr);
        return ok && !m_Failed;
    }

private:
    struct PendingValue
    {
        // Kept as a pointer without a copy, so the text behind it has to last until OnHeadEnd.
        const char* name;
        uint32_t nameLength;
        // Into the document, or (copied) an offset into m_Copies.
        const char* text;
        // An offset and not a pointer, since m_Copies may move its buffer as it grows. It applies
        // when text is null.
        size_t offset;
        uint32_t length;
    };

    // Per level: user[0] the group made for the element (0 for a named_object), user[1] the pooled index name
    // a named_object gives its children (0 when it has none).
    static bool OnElement(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
    {
        auto* self = static_cast<CSettingsXmlLoader*>(user);
        lk::misc::XmlLevel& level = levels[depth];
        // The pending list is shared by all levels and StoreValues does not empty it. Without
        // this, an element would be given the previous element's values again.
        self->m_Pending.clear();
        self->m_Copies.clear();
        const bool named = lk::misc::EqualsNoCase({level.name, level.nameLength}, "named_object");
        // A named_object indexes its children in the group that holds it, so it needs a real group as parent.
        CSettingsGroup* parent = nullptr;
        const SettingsName* indexName = nullptr;
        if (depth == 0)
            parent = self->m_Root;
        else if (levels[depth - 1].user[0] != 0)
            parent = reinterpret_cast<CSettingsGroup*>(levels[depth - 1].user[0]);
        else if (!named && depth >= 2 && levels[depth - 2].user[0] != 0)
        {
            // The child of a named_object skips that level and joins the group above it. For a
            // window holding a named_object with name="ok" around a button, the button at depth 2
            // becomes a child of the window, and the window's index lists it under "ok".
            parent = reinterpret_cast<CSettingsGroup*>(levels[depth - 2].user[0]);
            indexName = reinterpret_cast<const SettingsName*>(levels[depth - 1].user[1]);
        }
        if (named)
        {
            if (depth == 0 || levels[depth - 1].user[0] == 0)
            {
                LK_LOG("core", 3, "Settings: named_object at depth %u has no group to index its children in", depth);
                self->m_Failed = true;
                return false;
            }
            // A zero in user[0] marks this level as a named_object for OnAttribute and for the
            // children. user[1] is cleared as well, because a head without a name attribute would
            // leave it unset.
            level.user[0] = 0;
            level.user[1] = 0;
            return true;
        }
        if (parent == nullptr)
        {
            // Only reachable through a named_object nested in a named_object, refused above.
            self->m_Failed = true;
            return false;
        }
        // One allocation places both the group and its reference counts in the arena, and the
        // group takes the document's own record as its name.
        auto group = std::allocate_shared<CSettingsGroup>(
            CSettingsArenaAllocator<CSettingsGroup>(self->m_Arena),
            CSettingsGroup::PooledName{self->m_Names.Pool(level.name, level.nameLength)});
        group->m_Parent = parent;
        // The allocator's copy already keeps the arena alive for this group. This second hold is
        // the one Clone can pass on to copies that live outside the arena.
        group->m_Storage = self->m_Arena;
        if (indexName != nullptr && !indexName->IsEmpty())
            parent->m_NamedIndex.push_back(CSettingsGroup::NamedEntry{indexName, group});
        // The raw pointer has to be taken before the move in the next step empties the shared
        // pointer. The parent's child list then keeps the group alive while deeper levels refer to
        // it.
        level.user[0] = reinterpret_cast<uintptr_t>(group.get());
        parent->m_Children.push_back(std::move(group));
        return true;
    }

    static bool OnAttribute(void* user, lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                            const lk::misc::XmlSpan& value, bool)
    {
        auto* self = static_cast<CSettingsXmlLoader*>(user);
        lk::misc::XmlLevel& level = levels[depth];
        // Attributes of a group are collected for StoreValues. On a named_object the name
        // attribute alone matters, and others are dropped.
        if (level.user[0] != 0)
        {
            PendingValue pending{name.text, name.length, value.text, 0, value.length};
            // A decoded value sits in the reader's buffer, which the next value overwrites.
            const auto at = reinterpret_cast<uintptr_t>(value.text);
            // The addresses are compared as integers, because ordering pointers into unrelated
            // buffers gives no defined result in C++.
            if (at < reinterpret_cast<uintptr_t>(self->m_Begin) || at >= reinterpret_cast<uintptr_t>(self->m_End))
            {
                pending.text = nullptr;
                pending.offset = self->m_Copies.size();
                self->m_Copies.append(value.text, value.length);
            }
            self->m_Pending.push_back(pending);
        }
        else if (lk::misc::EqualsNoCase({name.text, name.length}, "name"))
            level.user[1] = reinterpret_cast<uintptr_t>(self->m_Names.Make(value.text, value.length));
        return true;
    }

    static bool OnHeadEnd(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
    {
        // The head must be stored now: the first child element clears the pending list that all
        // levels share.
        auto* self = static_cast<CSettingsXmlLoader*>(user);
        if (levels[depth].user[0] != 0 && !self->m_Pending.empty())
            self->StoreValues(*reinterpret_cast<CSettingsGroup*>(levels[depth].user[0]));
        return true;
    }

    // Elements of one kind repeat their attributes in one order: the name last seen at a position is tried first.
    const SettingsName* ValueName(size_t position, const char* text, uint32_t length)
    {
        // If one element has the attributes x and y, positions 0 and 1 remember those names, and a
        // following element with the same order skips hashing altogether. Lengths are compared
        // first, so memcmp stays within both texts.
        if (position < m_RecentNames.size())
        {
            const SettingsName* recent = m_RecentNames[position];
            if (recent != nullptr && recent->Length() == length && std::memcmp(recent->c_str(), text, length) == 0)
                return recent;
        }
        else
            m_RecentNames.resize(position + 1, nullptr);
        const SettingsName* name = m_Names.Pool(text, length);
        // A cut name does not match its own text; the table finds it.
        m_RecentNames[position] = length < SettingsName::kCapacity ? name : nullptr;
        return name;
    }

    void StoreValues(CSettingsGroup& group)
    {
        // Views are built only now that the head is complete and m_Copies has stopped growing;
        // earlier ones could be left pointing at a moved buffer.
        const size_t count = m_Pending.size();
        m_Views.resize(count);
        m_Slots.resize(count);
        m_ValueNames.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            const PendingValue& p = m_Pending[i];
            m_Views[i] = std::string_view(p.text != nullptr ? p.text : m_Copies.data() + p.offset, p.length);
            m_ValueNames[i] = ValueName(i, p.name, p.nameLength);
        }
        m_Texts.Resolve(m_Views.data(), count, m_Slots.data());
        // A stable sort by name: the order AddValue gives value by value.
        m_Order.resize(count);
        // An insertion sort on indices, cheap for the few attributes of a usual element. Equal
        // names are not passed, so they keep document order: for the names b, a, b, with a sorting
        // before b, m_Order becomes 1, 0, 2.
        for (size_t i = 0; i < count; ++i)
        {
            size_t j = i;
            while (j > 0 && m_ValueNames[i]->Compare(*m_ValueNames[m_Order[j - 1]]) < 0)
            {
                m_Order[j] = m_Order[j - 1];
                --j;
            }
            m_Order[j] = i;
        }
        std::vector<CSettingsGroup::Value>& values = group.m_Values;
        values.reserve(values.size() + count);
        for (const size_t i : m_Order)
            values.push_back(CSettingsGroup::Value{m_ValueNames[i], m_Texts.Use(m_Slots[i])});
    }

    CSettings* m_Root;
    const char* m_Begin;
    const char* m_End;
    bool m_Failed = false;
    // Must stay declared before m_Names, whose initialiser dereferences it.
    std::shared_ptr<CSettingsArena> m_Arena;
    CSettingsDocumentNames m_Names;
    CSettingsDocumentTexts m_Texts;
    // The working tables from here on are members so that their capacity is reused from one
    // element to the next.
    std::vector<PendingValue> m_Pending;
    std::string m_Copies;
    std::vector<std::string_view> m_Views;
    std::vector<uint32_t> m_Slots;
    std::vector<const SettingsName*> m_ValueNames;
    // Unlike the tables refilled for each element, this one carries over between elements; that is
    // what makes the shortcut in ValueName work.
    std::vector<const SettingsName*> m_RecentNames;
    std::vector<size_t> m_Order;
};

// The match is exact and case-sensitive: "TRUE" or "2" returns false and leaves out untouched.
// Empty text means false, in line with the zero that numbers get.
bool ParseSettingsValue(const std::string& text, bool& out)
{
    if (text.empty() || text == "0" || text == "false")
        out = false;
    else if (text == "1" || text == "true")
        out = true;
    else
        return false;
    return true;
}

// A bool also satisfies this constraint, but overload resolution prefers the plain function above
// when both match equally well.
template <class T>
requires std::is_arithmetic_v<T>
bool ParseSettingsValue(const std::string& text, T& out)
{
    return ParseNumber(text, out);
}

// The template body is visible in this source file alone, so other sources can link just the types
// instantiated here. A further number type needs its own line.
template bool ParseSettingsValue(const std::string&, int8_t&);
template bool ParseSettingsValue(const std::string&, uint8_t&);
template bool ParseSettingsValue(const std::string&, int16_t&);
template bool ParseSettingsValue(const std::string&, uint16_t&);
template bool ParseSettingsValue(const std::string&, int32_t&);
template bool ParseSettingsValue(const std::string&, uint32_t&);
template bool ParseSettingsValue(const std::string&, int64_t&);
template bool ParseSettingsValue(const std::string&, uint64_t&);
template bool ParseSettingsValue(const std::string&, float&);
template bool ParseSettingsValue(const std::string&, double&);

bool ParseSettingsValue(const std::string& text, std::string& out)
{
    out = text;
    return true;
}
bool ParseSettingsValue(const std::string& text, std::u16string& out)
{
    out = lk::Utf8ToWide(text);
    return true;
}
// Text too long for a name is cut and still counts as a success.
bool ParseSettingsValue(const std::string& text, SettingsName& out)
{
    out = lk::res::AttributeToString(text.data(), text.size());
    return true;
}

// Groups built by hand take their names from the process-wide pool and so need no m_Storage to
// keep them alive.
CSettingsGroup::CSettingsGroup(const SettingsName& name) : m_Name(PoolSettingsName(name)) {}

CSettingsGroup::CSettingsGroup(const char* name) : m_Name(PoolSettingsName(name)) {}

// One shared object stands for every failed lookup. It has no children or values, so a search on
// it fails in turn and a chain of Get calls ends in empty text.
const CSettingsGroup& CSettingsGroup::GetEmptyGroup()
{
    static const CSettingsGroup empty;
    return empty;
}

const std::string& CSettingsGroup::GetEmptyText()
{
    static const std::string empty;
    return empty;
}

const SettingsName& CSettingsGroup::GetEmptyName()
{
    return *EmptyPooledName();
}

// A null child is ignored, and an empty index name adds the child without an index entry. Only the
// child's parent pointer changes, so a child that still sits in another group should be removed
// from there first.
void CSettingsGroup::AddGroup(const SettingsGroupPtr& child, const SettingsName& indexName)
{
    if (!child)
        return;
    child->m_Parent = this;
    m_Children.push_back(child);
    if (!indexName.IsEmpty())
        m_NamedIndex.push_back(NamedEntry{PoolSettingsName(indexName), child});
}

void CSettingsGroup::RemoveGroup(const CSettingsGroup* child)
{
    auto it = std::find_if(m_Children.begin(), m_Children.end(),
                           [child](const SettingsGroupPtr& g) { return g.get() == child; });
    if (it == m_Children.end())
        return;
    // Holds the group through both erasures, which may drop its last other references, so that its
    // parent pointer can still be cleared at the end.
    SettingsGroupPtr keep = *it;
    m_Children.erase(it);
    auto named = std::find_if(m_NamedIndex.begin(), m_NamedIndex.end(),
                              [child](const NamedEntry& e) { return e.group.get() == child; });
    if (named != m_NamedIndex.end())
        m_NamedIndex.erase(named);
    keep->m_Parent = nullptr;
}

uint32_t CSettingsGroup::GetGroupCount(const SettingsName& name) const
{
    // An empty name stands for any name. Either way only direct children are counted.
    if (name.IsEmpty())
        return static_cast<uint32_t>(m_Children.size());
    uint32_t count = 0;
    for (const SettingsGroupPtr& child : m_Children)
        count += child->m_Name->Equals(name) ? 1u : 0u;
    return count;
}

const CSettingsGroup& CSettingsGroup::GetFirstGroup() const
{
    return OrEmpty(FindFirstGroup());
}

CSettingsGroup* CSettingsGroup::FindFirstGroup() const
{
    return m_Children.empty() ? nullptr : m_Children.front().get();
}

bool CSettingsGroup::MatchesWithValue(const SettingsName& name, const SettingsName& key, const std::string& text) const
{
    if (!m_Name->Equals(name))
        return false;
    const Value* value = FindValue(key);
    return value != nullptr && value->text.str() == text;
}

// Searches depth first, testing a child before its descendants and those before the next sibling.
// With children A and X, where A holds another X, a deep search for X returns the one inside A.
// The key and text pointers must be given together or both be null.
CSettingsGroup* CSettingsGroup::FindGroupIf(const SettingsName& name, bool deep, const SettingsName* key,
                                            const std::string* text) const
{
    for (const SettingsGroupPtr& child : m_Children)
    {
        const bool match = key != nullptr ? child->MatchesWithValue(name, *key, *text) : child->m_Name->Equals(name);
        if (match)
            return child.get();
        if (deep)
        {
            if (CSettingsGroup* found = child->FindGroupIf(name, true, key, text))
                return found;
        }
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetGroup(const SettingsName& name, bool deep) const
{
    return OrEmpty(FindGroup(name, deep));
}

CSettingsGroup* CSettingsGroup::FindGroup(const SettingsName& name, bool deep) const
{
    return FindGroupIf(name, deep, nullptr, nullptr);
}

const CSettingsGroup& CSettingsGroup::GetGroupWithValue(const SettingsName& name, const SettingsName& key,
                                                        const std::string& text, bool deep) const
{
    return OrEmpty(FindGroupWithValue(name, key, text, deep));
}

CSettingsGroup* CSettingsGroup::FindGroupWithValue(const SettingsName& name, const SettingsName& key,
                                                   const std::string& text, bool deep) const
{
    return FindGroupIf(name, deep, &key, &text);
}

const CSettingsGroup& CSettingsGroup::GetNamedGroup(const SettingsName& name, bool deep) const
{
    return OrEmpty(FindNamedGroup(name, deep));
}

CSettingsGroup* CSettingsGroup::FindNamedGroup(const SettingsName& name, bool deep) const
{
    // A deep search descends through indexed children only: a named group below a child without an
    // index name is not reached from here.
    for (const NamedEntry& entry : m_NamedIndex)
    {
        if (entry.name->Equals(name))
            return entry.group.get();
        if (deep)
        {
            if (CSettingsGroup* found = entry.group->FindNamedGroup(name, true))
                return found;
        }
    }
    return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNextGroup() const
{
    return OrEmpty(FindNextGroup());
}

CSettingsGroup* CSettingsGroup::FindNextGroup() const
{
    // The shared empty group has no parent, so a loop over siblings ends there too. The next
    // sibling is returned whatever its name. Each call scans from the first child, so stepping
    // through a long list this way costs quadratic time.
    if (m_Name->IsEmpty() || m_Parent == nullptr)
        return nullptr;
    const auto& siblings = m_Parent->m_Children;
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
    {
        if (siblings[i].get() == this)
            return siblings[i + 1].get();
    }
    return nullptr;
}

void CSettingsGroup::AddValue(const SettingsName& name, const CSettingsRefCountedConstString& text)
{
    // A group can hold names from a document's arena beside names from this pool. Equal names may
    // therefore be different records, which is why lookups compare with Equals and Compare and not
    // by pointer.
    const SettingsName* pooled = PoolSettingsName(name);
    // After the last value of an equal or lower name: the same order a stable re-sort gives.
    auto it = std::upper_bound(m_Values.begin(), m_Values.end(), pooled,
                               [](const SettingsName* key, const Value& v) { return key->Compare(*v.name) < 0; });
    m_Values.insert(it, Value{pooled, text});
}

void CSettingsGroup::AddValueText(const char* name, const char* text)
{
    AddValue(SettingsName(name), CSettingsRefCountedConstString(text));
}

void CSettingsGroup::SetValue(const SettingsName& name, const CSettingsRefCountedConstString& text)
{
    // Replacing the text in place leaves the sort order intact, as the name does not change. A new
    // name has to go through AddValue to land in its sorted position.
    for (Value& value : m_Values)
    {
        if (value.name->Equals(name))
        {
            value.text = text;
            return;
        }
    }
    AddValue(name, text);
}

void CSettingsGroup::RemoveValue(const SettingsName& name)
{
    // Removes every value of that name. The remaining ones keep their relative order, so no new
    // sort is needed.
    m_Values.erase(
        std::remove_if(m_Values.begin(), m_Values.end(), [&name](const Value& v) { return v.name->Equals(name); }),
        m_Values.end());
}

const CSettingsGroup::Value* CSettingsGroup::FindValue(const SettingsName& name) const
{
    // Signed indices let hi fall to -1 when the name sorts before everything. Among a, c, e a
    // search for e tries c, then finds e at index 2; a search for b tries c, then a, and fails the
    // last check at index 1. That last check also serves a single value, for which the loop is
    // skipped. Of several equal names, the one met first by the halving is returned.
    const int32_t count = static_cast<int32_t>(m_Values.size());
    int32_t lo = 0;
    if (count >= 2)
    {
        int32_t hi = count - 1;
        while (hi >= lo)
        {
            const int32_t mid = (lo + hi) / 2;
            const SettingsName& at = *m_Values[static_cast<size_t>(mid)].name;
            if (at.Equals(name))
                return &m_Values[static_cast<size_t>(mid)];
            if (at.Compare(name) <= 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }
    if (lo < count && m_Values[static_cast<size_t>(lo)].name->Equals(name))
        return &m_Values[static_cast<size_t>(lo)];
    return nullptr;
}

const std::string& CSettingsGroup::GetValue(const SettingsName& name) const
{
    // A missing value and one stored as empty text look the same to the caller; FindValue tells
    // them apart. The reference should not be kept across changes to the group's values.
    const Value* value = FindValue(name);
    return value != nullptr ? value->text.str() : GetEmptyText();
}

const SettingsName& CSettingsGroup::GetValueName(uint32_t index) const
{
    // An index past the end gives the empty name, so the values can be listed by counting up.
    return index < m_Values.size() ? *m_Values[index].name : GetEmptyName();
}

void CSettingsGroup::Clone(CSettingsGroup& target) const
{
    // The name and values of the target are replaced, but copied children are added after those it
    // already has.
    target.m_Name = m_Name;
    for (const SettingsGroupPtr& child : m_Children)
    {
        auto copy = std::make_shared<CSettingsGroup>();
        child->Clone(*copy);
        const SettingsName* indexName = nullptr;
        for (const NamedEntry& entry : m_NamedIndex)
        {
            // The entry is matched by the identity of the group, not by name, as several children
            // may share a name. A child without an entry is added with an empty index name.
            if (entry.group == child)
            {
                indexName = entry.name;
                break;
            }
        }
        target.AddGroup(copy, indexName != nullptr ? *indexName : SettingsName());
    }
    target.m_Values = m_Values;
    // The copy points at this group's names: it keeps their storage too, beside any it had.
    if (m_Storage != nullptr && target.m_Storage != m_Storage)
    {
        // The pair lets one pointer own both storages, so names from either document stay valid.
        // When both groups share the same storage, the check above avoids piling up needless
        // pairs.
        if (target.m_Storage == nullptr)
            target.m_Storage = m_Storage;
        else
            target.m_Storage = std::make_shared<std::pair<std::shared_ptr<const void>, std::shared_ptr<const void>>>(
                target.m_Storage, m_Storage);
    }
}

void CSettingsGroup::ClearGroup()
{
    // Someone else may still hold a child through a shared pointer, and its parent pointer must
    // not outlive this group's claim on it.
    for (const SettingsGroupPtr& child : m_Children)
        child->m_Parent = nullptr;
    m_Children.clear();
    m_NamedIndex.clear();
    m_Values.clear();
    // Values, index and name may all point into the arena, so they are dropped or redirected
    // before the storage is let go.
    m_Name = EmptyPooledName();
    m_Storage.reset();
}

void CSettingsGroup::ReportBadValue(const SettingsName& name, const std::string& text) const
{
    LK_LOG("core", 3, "Settings value '%s' of group '%s' is not valid here: '%s'; the default is kept", name.c_str(),
           m_Name->c_str(), text.c_str());
}

bool CSettings::LoadXml(const std::u16string& path)
{
    return LoadLogged(path, [&] {
        // Relative paths are read through the file sources (all-users data first, then the working folder).
        lk::fs::FileData data;
        if (!lk::fs::GetFileAccess()->ReadFile(lk::fs::CPath(path), data))
            return false;
        const bool ok = LoadXmlBuffer(data.data, data.size);
        // Released whether or not the parse succeeded, and after the loader is gone. Nothing the
        // groups keep may point into this data.
        lk::fs::ReleaseFileData(&data);
        return ok;
    });
}

bool CSettings::LoadXml(const std::string& pathUtf8)
{
    return LoadXml(lk::Utf8ToWide(pathUtf8));
}

bool CSettings::LoadXmlFile(const std::u16string& path)
{
    return LoadLogged(path, [&] {
        // Asks the file manager directly and parses the mapped file in place, where LoadXml goes
        // through the file sources. A failed mapping leaves nothing to unmap.
        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        lk::fs::FileData data;
        if (!files->MapFile(lk::fs::CPath(path), data))
            return false;
        const bool ok = LoadXmlBuffer(data.data, data.size);
        files->UnmapFile(data);
        return ok;
    });
}

bool CSettings::LoadXmlString(const char* text)
{
    // Null is refused without a log entry. The text must end in a zero character, as its length is
    // measured here.
    return text != nullptr && LoadXmlBuffer(text, std::strlen(text));
}

bool CSettings::LoadXmlBuffer(const void* data, size_t size)
{
    // Loading adds to what the object already holds, so several documents can be merged, each with
    // its own arena; call Clear first for a fresh tree.
    CSettingsXmlLoader loader(this, static_cast<const char*>(data), size);
    return loader.Load();
}

void CSettings::Clear()
{
    ClearGroup();
}

} // namespace lk::core
