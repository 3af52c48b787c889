#pragma once
// Shared storage of settings names and texts: names are pooled for the life of the process so that equal
// names are one record; texts are pooled and reference-counted so that equal texts share one entry.
// Both pools are locked: settings are also loaded by the game's background thread. A document being loaded
// keeps its names to itself and a table of texts in front of the text pool, so that it takes the pool's lock
// once per batch of new texts instead of once per value.
#include "core/misc/fixed_string.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lk::core
{

using SettingsName = lk::String<char, 88>;

// The pooled record of a name (its hash computed); never freed.
const SettingsName* PoolSettingsName(const SettingsName& name);
const SettingsName* PoolSettingsName(const char* text, size_t length);
const SettingsName* PoolSettingsName(const char* text);

class CSettingsRefCountedConstString
{
public:
    // A pool entry: the text and its reference count.
    using Entry = std::pair<const std::string, uint32_t>;

    CSettingsRefCountedConstString();
    CSettingsRefCountedConstString(const std::string& text);
    CSettingsRefCountedConstString(const char* text);
    CSettingsRefCountedConstString(std::string_view text);
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    // Moves hand the reference over without touching the pool; the moved-from handle may only be destroyed
    // or assigned.
    CSettingsRefCountedConstString(CSettingsRefCountedConstString&& other) noexcept;
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString& operator=(CSettingsRefCountedConstString&& other) noexcept;
    CSettingsRefCountedConstString& operator=(const std::string& text);
    CSettingsRefCountedConstString& operator=(const char* text);
    ~CSettingsRefCountedConstString();

    const std::string& str() const { return m_Entry->first; }
    const char* c_str() const { return m_Entry->first.c_str(); }
    size_t size() const { return m_Entry->first.size(); }

    bool operator==(const CSettingsRefCountedConstString& other) const { return m_Entry == other.m_Entry; }
    bool operator==(const std::string& text) const { return str() == text; }
    bool operator<(const CSettingsRefCountedConstString& other) const { return str() < other.str(); }
    bool operator<(const std::string& text) const { return str() < text; }

    // The pool entry of a text, made with count 0 when missing. An entry nobody references may be collected
    // when another text is released; hold a CSettingsRefCountedConstString to keep it.
    static Entry* Intern(const std::string& text);
    static Entry* InternText(const char* text);

    // Sum of length + 1 over all entries / over the referenced entries.
    static uint32_t GetPooledBytes();
    static uint32_t GetUsedBytes();

private:
    friend class CSettingsDocumentTexts;
    struct Adopt
    {
    };
    // Takes over a reference that its maker counts in the pool.
    CSettingsRefCountedConstString(Adopt, Entry* entry) : m_Entry(entry) {}
    void Set(std::string_view text);

    Entry* m_Entry;
};

// Hash of a byte run for the documents' tables.
uint64_t HashSettingsBytes(const char* data, size_t size);

// Moves the used slots of a linear-probing table (with a hash field) into a table of newSize slots, a power of two.
template <class Slot, class Used> void RehashSettingsSlots(std::vector<Slot>& slots, size_t newSize, Used used)
{
    std::vector<Slot> old(newSize);
    old.swap(slots);
    const size_t mask = newSize - 1;
    for (const Slot& slot : old)
    {
        if (!used(slot))
            continue;
        size_t i = slot.hash & mask;
        while (used(slots[i]))
            i = (i + 1) & mask;
        slots[i] = slot;
    }
}

// The texts of one document: the first use of a text pools it, under one lock for all the new texts of a
// Resolve call, and holds one reference for the document; the handles made from it are added to its count
// when the document ends (Commit or the destructor), under one lock. Until then the pool under-counts the
// document's handles, which is safe because the document's own reference keeps every entry alive.
class CSettingsDocumentTexts
{
public:
    CSettingsDocumentTexts() = default;
    CSettingsDocumentTexts(const CSettingsDocumentTexts&) = delete;
    CSettingsDocumentTexts& operator=(const CSettingsDocumentTexts&) = delete;
    ~CSettingsDocumentTexts() { Commit(); }

    // Room for about that many distinct texts without growing.
    void Reserve(size_t texts);
    // slots[i] names the document's entry of texts[i].
    void Resolve(const std::string_view* texts, size_t count, uint32_t* slots);
    // A handle of a resolved text.
    CSettingsRefCountedConstString Use(uint32_t slot)
    {
        Slot& s = m_Slots[slot];
        ++s.uses;
        return CSettingsRefCountedConstString(CSettingsRefCountedConstString::Adopt{}, s.entry);
    }
    // Counts the handles made so far and drops the document's references.
    void Commit();

private:
    struct Slot
    {
        uint64_t hash = 0;
        CSettingsRefCountedConstString::Entry* entry = nullptr;
        // The entry's text, so that a probe need not reach the entry.
        const char* text = nullptr;
        uint32_t length = 0;
        uint32_t uses = 0;
    };
    size_t Find(uint64_t hash, std::string_view text) const;
    void Grow();

    std::vector<Slot> m_Slots;
    size_t m_Used = 0;
    std::vector<size_t> m_Misses;
    std::vector<uint64_t> m_Hashes;
};

} // namespace lk::core
