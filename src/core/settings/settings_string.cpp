#include "core/settings/settings_string.h"

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/chunk_pool.h"

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>

namespace lk::core
{
namespace
{

struct NameLess
{
    bool operator()(const SettingsName* a, const SettingsName* b) const { return a->Compare(*b) < 0; }
};

std::mutex& NamePoolLock()
{
    static std::mutex lock;
    return lock;
}

std::set<const SettingsName*, NameLess>& NamePool()
{
    // Records live in the permanent arena; the set itself lives as long as the process.
    static auto* pool = new std::set<const SettingsName*, NameLess>;
    return *pool;
}

constexpr uint32_t kCollectAbove = 4096;
constexpr uint32_t kCollectPercent = 11;

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return HashSettingsBytes(text.data(), text.size()); }
    size_t operator()(const std::string& text) const { return HashSettingsBytes(text.data(), text.size()); }
};

struct TextPool
{
    std::mutex lock;
    // Node-based: entries keep their addresses while others come and go.
    std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> texts;
    uint32_t pooledBytes = 0;
    uint32_t usedBytes = 0;

    CSettingsRefCountedConstString::Entry* Intern(std::string_view text)
    {
        auto it = texts.find(text);
        if (it == texts.end())
        {
            it = texts.emplace(std::string(text), 0u).first;
            pooledBytes += static_cast<uint32_t>(text.size() + 1);
        }
        return &*it;
    }

    void AddRef(CSettingsRefCountedConstString::Entry* entry)
    {
        if (entry->second++ == 0)
            usedBytes += static_cast<uint32_t>(entry->first.size() + 1);
    }

    void Release(CSettingsRefCountedConstString::Entry* entry)
    {
        if (entry == nullptr || --entry->second != 0)
            return;
        usedBytes -= static_cast<uint32_t>(entry->first.size() + 1);
        if (pooledBytes > kCollectAbove &&
            static_cast<uint64_t>(pooledBytes - usedBytes) * 100 / pooledBytes >= kCollectPercent)
            Collect();
    }

    void Collect()
    {
        LK_LOG("core", 0, "CSettingsRefCountedConstString strings gc start. bytes: %u", pooledBytes);
        for (auto it = texts.begin(); it != texts.end();)
        {
            if (it->second == 0)
            {
                pooledBytes -= static_cast<uint32_t>(it->first.size() + 1);
                it = texts.erase(it);
            }
            else
                ++it;
        }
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
    std::lock_guard<std::mutex> guard(NamePoolLock());
    auto& pool = NamePool();
    auto it = pool.find(&name);
    if (it != pool.end())
        return *it;
    void* memory = AllocatePermanent(sizeof(SettingsName), alignof(SettingsName));
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* record = new (memory) SettingsName(name);
    record->UpdateHash();
    pool.insert(record);
    return record;
}

const SettingsName* PoolSettingsName(const char* text, size_t length)
{
    return PoolSettingsName(lk::res::AttributeToString(text, length));
}

const SettingsName* PoolSettingsName(const char* text)
{
    return PoolSettingsName(text, text ? std::char_traits<char>::length(text) : 0);
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString()
{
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
    if (this != &other)
    {
        Entry* old = m_Entry;
        m_Entry = other.m_Entry;
        other.m_Entry = nullptr;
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
    return *this = CSettingsRefCountedConstString(text);
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const char* text)
{
    return *this = CSettingsRefCountedConstString(text);
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString()
{
    if (m_Entry == nullptr)
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.Release(m_Entry);
}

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
    h = (h ^ v) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

const SettingsName* CSettingsDocumentNames::Pool(const char* text, size_t length)
{
    if (m_Used * 2 >= m_Slots.size())
    {
        std::vector<Slot> old(m_Slots.empty() ? 64 : m_Slots.size() * 2);
        old.swap(m_Slots);
        const size_t mask = m_Slots.size() - 1;
        for (const Slot& slot : old)
        {
            if (slot.name == nullptr)
                continue;
            size_t i = slot.hash & mask;
            while (m_Slots[i].name != nullptr)
                i = (i + 1) & mask;
            m_Slots[i] = slot;
        }
    }
    const std::string_view key(text, length);
    const uint64_t hash = HashSettingsBytes(text, length);
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].name != nullptr)
    {
        if (m_Slots[i].hash == hash && m_Slots[i].key == key)
        {
            if (length >= SettingsName::kCapacity)
                static_cast<void>(lk::res::AttributeToString(text, length)); // logs the cut, as at every use
            return m_Slots[i].name;
        }
        i = (i + 1) & mask;
    }
    const SettingsName* name = PoolSettingsName(text, length);
    m_Keys.emplace_back(new char[length > 0 ? length : 1]);
    std::memcpy(m_Keys.back().get(), text, length);
    m_Slots[i] = Slot{hash, std::string_view(m_Keys.back().get(), length), name};
    ++m_Used;
    return name;
}

size_t CSettingsDocumentTexts::Find(uint64_t hash, std::string_view text) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    while (m_Slots[i].entry != nullptr)
    {
        if (m_Slots[i].hash == hash && m_Slots[i].entry->first == text)
            return i;
        i = (i + 1) & mask;
    }
    return i;
}

void CSettingsDocumentTexts::Grow()
{
    std::vector<Slot> old(m_Slots.empty() ? 256 : m_Slots.size() * 2);
    old.swap(m_Slots);
    const size_t mask = m_Slots.size() - 1;
    for (const Slot& slot : old)
    {
        if (slot.entry == nullptr)
            continue;
        size_t i = slot.hash & mask;
        while (m_Slots[i].entry != nullptr)
            i = (i + 1) & mask;
        m_Slots[i] = slot;
    }
}

void CSettingsDocumentTexts::Resolve(const std::string_view* texts, size_t count, uint32_t* slots)
{
    if ((m_Used + count) * 2 >= m_Slots.size())
    {
        while ((m_Used + count) * 2 >= m_Slots.size())
            Grow();
    }
    m_Misses.clear();
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = Find(HashSettingsBytes(texts[k].data(), texts[k].size()), texts[k]);
        if (m_Slots[i].entry != nullptr)
            slots[k] = static_cast<uint32_t>(i);
        else
            m_Misses.push_back(k);
    }
    if (m_Misses.empty())
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (const size_t k : m_Misses)
    {
        // Two equal new texts in one call: the second finds the slot the first made.
        const uint64_t hash = HashSettingsBytes(texts[k].data(), texts[k].size());
        const size_t i = Find(hash, texts[k]);
        if (m_Slots[i].entry == nullptr)
        {
            CSettingsRefCountedConstString::Entry* entry = pool.Intern(texts[k]);
            pool.AddRef(entry);
            m_Slots[i] = Slot{hash, entry, 0};
            ++m_Used;
        }
        slots[k] = static_cast<uint32_t>(i);
    }
}

void CSettingsDocumentTexts::Commit()
{
    if (m_Used == 0)
        return;
    TextPool& pool = Texts();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (Slot& slot : m_Slots)
    {
        if (slot.entry == nullptr)
            continue;
        slot.entry->second += slot.uses;
        pool.Release(slot.entry);
    }
    m_Slots.clear();
    m_Used = 0;
}

} // namespace lk::core
