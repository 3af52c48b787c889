/*
 * Keeps one shared record per distinct settings name and one counted entry per distinct settings
 * text, both found through open-addressed hash tables. Names are copied into permanent memory and
 * stay there, while unreferenced text entries are freed in a collection that a release starts once
 * they take up enough of the pool. A handle interns its text and counts itself under the text
 * pool's lock. A document being loaded looks its texts up in a table of its own, asks the shared
 * pool for the misses, and adds its handles to the shared counts in Commit. The tables need room
 * reserved before a lookup, because probing ends at a free slot.
 */
#include "core/settings/settings_string.h"

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/chunk_pool.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace lk::core
{
namespace
{

// Open addressing with linear probing over (hash, pointer) slots; the records live elsewhere and keep their
// addresses. Only a whole filtering pass removes records, so no slot is ever freed on its own.
template <class Record> class HashSlots
{
public:
    // The slot of the record with that hash that matches, else the free slot where it goes.
    template <class Match> size_t Find(uint64_t hash, Match match) const
    {
        // The size is a power of two, so the mask does the work of a modulo. The table must be
        // non-empty and have a free slot, or the probe would not end; Reserve provides both.
        const size_t mask = m_Slots.size() - 1;
        size_t i = hash & mask;
        while (m_Slots[i].record != nullptr)
        {
            if (m_Slots[i].hash == hash && match(*m_Slots[i].record))
                return i;
            i = (i + 1) & mask;
        }
        return i;
    }
    Record* At(size_t slot) const { return m_Slots[slot].record; }
    void Prefetch(uint64_t hash) const { __builtin_prefetch(&m_Slots[hash & (m_Slots.size() - 1)]); }
    // Room for that many more records, made before Find so that the slot Find gives stays valid.
    void Reserve(size_t more = 1)
    {
        // Keeps the table at most half full. With 1024 slots, 512 records fit; the next one asks
        // for 513 * 2 = 1026 and doubles the table to 2048.
        while ((m_Used + more) * 2 > m_Slots.size())
            Rehash(m_Slots.empty() ? 1024 : m_Slots.size() * 2);
    }
    void Put(size_t slot, uint64_t hash, Record* record)
    {
        m_Slots[slot] = Slot{hash, record};
        ++m_Used;
    }
    // Keeps the records keep(record) accepts; the others are handed to drop. The table shrinks with them, so that
    // the passes of a large tree being freed cost less and less.
    template <class Keep, class Drop> void Filter(Keep keep, Drop drop)
    {
        // keep is asked twice about a record, here and again in the move below, so its answer must
        // not change during the pass.
        size_t kept = 0;
        for (const Slot& slot : m_Slots)
            kept += slot.record != nullptr && keep(*slot.record) ? size_t{1} : size_t{0};
        // Leaves the survivors at most half of the slots: 600 kept records need 1202, which gives
        // 2048.
        size_t size = 1024;
        while (size < kept * 2 + 2)
            size *= 2;
        // The minimum stops a pass from growing the table: 512 survivors of a 1024-slot table
        // would ask for 2048, yet they already fit in 1024.
        std::vector<Slot> old(std::min(size, m_Slots.size()));
        old.swap(m_Slots);
        m_Used = 0;
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.record == nullptr)
                continue;
            if (!keep(*slot.record))
            {
                // drop may delete the record, as the pass does not read it again.
                drop(slot.record);
                continue;
            }
            // Survivors are probed into the new table. Emptying slots in place would cut the probe
            // chains that run across them, and later lookups would miss records.
            size_t i = slot.hash & mask;
            while (m_Slots[i].record != nullptr)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
            ++m_Used;
        }
    }

private:
    struct Slot
    {
        uint64_t hash = 0;
        Record* record = nullptr;
    };
    void Rehash(size_t size)
    {
        RehashSettingsSlots(m_Slots, size, [](const Slot& slot) { return slot.record != nullptr; });
    }

    std::vector<Slot> m_Slots;
    size_t m_Used = 0;
};

// Made on first use, so static objects elsewhere can pool names during start-up.
std::mutex& NamePoolLock()
{
    static std::mutex lock;
    return lock;
}

HashSlots<const SettingsName>& NamePool()
{
    // Records live in the permanent arena; the table itself lives as long as the process.
    static auto* pool = new HashSlots<const SettingsName>;
    return *pool;
}

// Release starts a collection above this many pooled bytes, when at least this percentage of them
// is unreferenced.
constexpr uint32_t kCollectAbove = 4096;
constexpr uint32_t kCollectPercent = 11;

// The text entries with their byte totals. No method here takes the lock: the caller holds it
// across the whole sequence of calls, for instance Intern followed by AddRef.
struct TextPool
{
    using Entry = CSettingsRefCountedConstString::Entry;
    std::mutex lock;
    // Entries are allocated one by one, so they keep their addresses while the table grows.
    HashSlots<Entry> texts;
    // The difference between the two totals is what a collection would free.
    uint32_t pooledBytes = 0;
    uint32_t usedBytes = 0;

    Entry* Intern(std::string_view text) { return Intern(text, HashSettingsBytes(text.data(), text.size())); }

    // hash must come from HashSettingsBytes over the same text; any other value would miss the
    // existing entry and make a second one.
    Entry* Intern(std::string_view text, uint64_t hash)
    {
        texts.Reserve();
        const size_t slot = texts.Find(hash, [text](const Entry& e) { return e.first == text; });
        if (Entry* found = texts.At(slot))
            return found;
        // The new entry has count 0, so its bytes are pooled but not yet used. Without an AddRef
        // under the same lock, the next collection may delete it.
        auto* entry = new Entry(std::string(text), 0u);
        texts.Put(slot, hash, entry);
        pooledBytes += static_cast<uint32_t>(text.size() + 1);
        return entry;
    }

    // The bytes count as used on the step from 0 to 1; further references leave the total alone.
    void AddRef(Entry* entry)
    {
        if (entry->second++ == 0)
            usedBytes += static_cast<uint32_t>(entry->first.size() + 1);
    }

    // The entry may be deleted by the time this returns, so the caller must not touch it
    // afterwards. Null comes from a moved-from handle.
    void Release(Entry* entry)
    {
        if (entry == nullptr || --entry->second != 0)
            return;
        usedBytes -= static_cast<uint32_t>(entry->first.size() + 1);
        // With 10000 bytes pooled and 8900 used, 1100 * 100 / 10000 gives 11 and a collection
        // runs; with 8901 used the division gives 10 and it does not. The product is 64-bit
        // because it can exceed 32 bits.
        if (pooledBytes > kCollectAbove &&
            static_cast<uint64_t>(pooledBytes - usedBytes) * 100 / pooledBytes >= kCollectPercent)
            Collect();
    }

    // Runs with the pool's lock held. The mutex is not recursive, so nothing called from here may
    // create or release a handle.
    void Collect()
    {
        LK_LOG("core", 0, "CSettingsRefCountedConstString strings gc start. bytes: %u", pooledBytes);
        texts.Filter([](const Entry& e) { return e.second != 0; },
                     [this](Entry* e) {
                         // The length is read from the entry, so the total has to be lowered
                         // before the delete.
                         pooledBytes -= static_cast<uint32_t>(e->first.size() + 1);
                         delete e;
                     });
        LK_LOG("core", 0, "CSettingsRefCountedConstString strings gc end. bytes: %u", pooledBytes);
    }
};

TextPool& Texts()
{
    // Handles in static objects may be released at exit: the pool outlives them.
    static auto* pool = new TextPool;
    return *pool;
}

} // namespace

const SettingsName* PoolSettingsName(const SettingsName& name)
{
    // The table is keyed by this byte hash, separately from the hash that UpdateHash stores in the
    // record.
    const uint64_t hash = HashSettingsBytes(name.c_str(), name.Length());
    std::lock_guard<std::mutex> guard(NamePoolLock());
    auto& pool = NamePool();
    pool.Reserve();
    const size_t slot = pool.Find(hash, [&name](const SettingsName& n) { return n.Equals(name); });
    if (const SettingsName* found = pool.At(slot))
        return found;
    // A failed allocation throws before Put, so the slot stays free and the table is unchanged.
    void* memory = AllocatePermanent(sizeof(SettingsName), alignof(SettingsName));
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* record = new (memory) SettingsName(name);
    record->UpdateHash();
    pool.Put(slot, hash, record);
    return record;
}

const SettingsName* PoolSettingsName(const char* text, size_t length)
{
    // The name that gets pooled is the result of AttributeToString, not the raw characters.
    return PoolSettingsName(lk::res::AttributeToString(text, length));
}

const SettingsName* PoolSettingsName(const char* text)
{
    // A null text is passed on with length 0, since char_traits::length cannot take null.
    return PoolSettingsName(text, text ? std::char_traits<char>::length(text) : 0);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString()
{
    // Even an empty handle refers to a pool entry, so it can be read like any other.
    Set(std::string_view());
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const std::string& text)
{
    Set(text);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const char* text)
{
    Set(text ? std::string_view(text) : std::string_view());
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(std::string_view text)
{
    Set(text);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    m_Entry = other.m_Entry;
    pool.AddRef(m_Entry);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(CSettingsRefCountedConstString&& other) noexcept
    : m_Entry(other.m_Entry)
{
    other.m_Entry = nullptr;
}

CSettingsRefCountedConstString&
CSettingsRefCountedConstString::operator=(CSettingsRefCountedConstString&& other) noexcept
{
    // Without this test, moving a handle onto itself would null its entry and release the text.
    if (this != &other)
    {
        Entry* old = m_Entry;
        m_Entry = other.m_Entry;
        other.m_Entry = nullptr;
        // The lock is taken only when there is an old reference to give back.
        if (old != nullptr)
        {
            TextPool& pool = Texts();
            std::lock_guard<std::mutex> guard(pool.lock);
            pool.Release(old);
        }
    }
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    // Equal entries, self-assignment included, need no change of count. Otherwise the new entry is
    // counted before the old one is released, because that release may run a collection.
    if (m_Entry != other.m_Entry)
    {
        pool.AddRef(other.m_Entry);
        Entry* old = m_Entry;
        m_Entry = other.m_Entry;
        pool.Release(old);
    }
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const std::string& text)
{
    // The temporary interns the text, the move assignment takes its entry over, and the old one is
    // released there.
    return *this = CSettingsRefCountedConstString(text);
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const char* text)
{
    return *this = CSettingsRefCountedConstString(text);
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString()
{
    // A moved-from handle holds no reference and skips the lock.
    if (m_Entry == nullptr)
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.Release(m_Entry);
}

// Does not release an entry held before, so it suits constructors only. Intern and AddRef share
// one lock; between two separate locks, another thread's release could collect the entry while its
// count is still 0.
void CSettingsRefCountedConstString::Set(std::string_view text)
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    m_Entry = pool.Intern(text);
    pool.AddRef(m_Entry);
}

CSettingsRefCountedConstString::Entry* CSettingsRefCountedConstString::Intern(const std::string& text)
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.Intern(text);
}

CSettingsRefCountedConstString::Entry* CSettingsRefCountedConstString::InternText(const char* text)
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.Intern(text ? std::string_view(text) : std::string_view());
}

uint32_t CSettingsRefCountedConstString::GetPooledBytes()
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.pooledBytes;
}

uint32_t CSettingsRefCountedConstString::GetUsedBytes()
{
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.usedBytes;
}

// Takes 8 bytes per turn, then a zero-padded tail: 12 bytes make one turn and a tail of 4. The
// size is part of the seed, so texts that differ only in trailing zero bytes start from different
// values. The result depends on the machine's byte order, so it fits tables in memory, not stored
// data.
uint64_t HashSettingsBytes(const char* data, size_t size)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(size) * 0xFF51AFD7ED558CCDull);
    while (size >= 8)
    {
        uint64_t v;
        std::memcpy(&v, data, 8);
        h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        data += 8;
        size -= 8;
    }
    uint64_t v = 0;
    if (size > 0)
        std::memcpy(&v, data, size);
    // The tables take the low bits: the final mix spreads every input bit over them.
    h ^= v;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Gives the slot of the text or the free slot where it belongs. Length and hash are compared
// first, so the bytes are read only for a likely match.
size_t CSettingsDocumentTexts::Find(uint64_t hash, std::string_view text) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].entry != nullptr)
    {
        const Slot& slot = m_Slots[i];
        if (slot.hash == hash && slot.length == text.size() && std::memcmp(slot.text, text.data(), text.size()) == 0)
            return i;
        i = (i + 1) & mask;
    }
    return i;
}

void CSettingsDocumentTexts::Grow()
{
    // Whole slots are copied, so the use counts survive, but slot numbers handed out earlier no
    // longer hold after growth.
    RehashSettingsSlots(m_Slots, m_Slots.empty() ? 32 : m_Slots.size() * 2,
                        [](const Slot& slot) { return slot.entry != nullptr; });
}

void CSettingsDocumentTexts::Reserve(size_t texts)
{
    // The comparison includes equality, so even a request for 0 texts gives an empty table its
    // first 32 slots. 15 texts fit in 32 slots; 16 need 64.
    while (texts * 2 >= m_Slots.size())
        Grow();
}

void CSettingsDocumentTexts::Resolve(const std::string_view* texts, size_t count, uint32_t* slots)
{
    // Room for the case that every text is new: the table cannot grow during this call, so the
    // mask and the slot numbers written below stay valid.
    Reserve(m_Used + count);
    m_Misses.clear();
    m_Hashes.resize(count);
    const size_t mask = m_Slots.size() - 1;
    // All the slots first: their cache misses overlap instead of coming one after the other.
    for (size_t k = 0; k < count; ++k)
    {
        m_Hashes[k] = HashSettingsBytes(texts[k].data(), texts[k].size());
        __builtin_prefetch(&m_Slots[m_Hashes[k] & mask]);
    }
    for (size_t k = 0; k < count; ++k)
    {
        // This pass reads only the document's own table and needs no lock; a batch of known texts
        // ends without touching the pool.
        const size_t i = Find(m_Hashes[k], texts[k]);
        if (m_Slots[i].entry != nullptr)
            slots[k] = static_cast<uint32_t>(i);
        else
            m_Misses.push_back(k);
    }
    if (m_Misses.empty())
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    // Room first, so that the prefetched slots are the ones Intern probes.
    pool.texts.Reserve(m_Misses.size());
    for (const size_t k : m_Misses)
        pool.texts.Prefetch(m_Hashes[k]);
    for (const size_t k : m_Misses)
    {
        // Two equal new texts in one call: the second finds the slot the first made.
        const uint64_t hash = m_Hashes[k];
        const size_t i = Find(hash, texts[k]);
        if (m_Slots[i].entry == nullptr)
        {
            CSettingsRefCountedConstString::Entry* entry = pool.Intern(texts[k], hash);
            // This is the document's own reference, taken under the same lock as Intern. It is not
            // part of uses, which starts at 0 and counts the handles from Use.
            pool.AddRef(entry);
            m_Slots[i] = Slot{hash, entry, entry->first.data(), static_cast<uint32_t>(entry->first.size()), 0};
            ++m_Used;
        }
        slots[k] = static_cast<uint32_t>(i);
    }
}

void CSettingsDocumentTexts::Commit()
{
    // Makes a second call, such as the destructor's after an explicit Commit, do nothing.
    if (m_Used == 0)
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (i + kAhead < m_Slots.size() && m_Slots[i + kAhead].entry != nullptr)
            __builtin_prefetch(m_Slots[i + kAhead].entry, 1);
        Slot& slot = m_Slots[i];
        if (slot.entry == nullptr)
            continue;
        // Handles are added before the document's reference goes: 3 uses take the count from 1 to
        // 4, then Release leaves 3. In the other order the count could reach 0 and the entry be
        // collected under its handles. Slots further on still hold their document reference, so a
        // collection started here leaves them alone.
        slot.entry->second += slot.uses;
        pool.Release(slot.entry);
    }
    // Earlier slot numbers end here; the next Resolve builds a new table through Reserve.
    m_Slots.clear();
    m_Used = 0;
}

} // namespace lk::core
