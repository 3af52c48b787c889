#include "core/settings/settings_string.h"

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/chunk_pool.h"

#include <map>
#include <mutex>
#include <new>
#include <set>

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

// Texts by length: one bucket per length below 16, one for all longer texts.
constexpr size_t kBucketCount = 17;
constexpr uint32_t kCollectAbove = 4096;
constexpr uint32_t kCollectPercent = 11;

struct TextPool
{
    std::mutex lock;
    std::map<std::string, uint32_t, std::less<>> buckets[kBucketCount];
    uint32_t pooledBytes = 0;
    uint32_t usedBytes = 0;

    auto& Bucket(size_t length) { return buckets[length < kBucketCount - 1 ? length : kBucketCount - 1]; }

    CSettingsRefCountedConstString::Entry* Intern(std::string_view text)
    {
        auto& bucket = Bucket(text.size());
        auto it = bucket.find(text);
        if (it == bucket.end())
        {
            it = bucket.emplace(std::string(text), 0u).first;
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
        if (--entry->second != 0)
            return;
        usedBytes -= static_cast<uint32_t>(entry->first.size() + 1);
        if (pooledBytes > kCollectAbove &&
            static_cast<uint64_t>(pooledBytes - usedBytes) * 100 / pooledBytes >= kCollectPercent)
            Collect();
    }

    void Collect()
    {
        LK_LOG("core", 0, "CSettingsRefCountedConstString strings gc start. bytes: %u", pooledBytes);
        for (auto& bucket : buckets)
        {
            for (auto it = bucket.begin(); it != bucket.end();)
            {
                if (it->second == 0)
                {
                    pooledBytes -= static_cast<uint32_t>(it->first.size() + 1);
                    it = bucket.erase(it);
                }
                else
                    ++it;
            }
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

} // namespace lk::core
