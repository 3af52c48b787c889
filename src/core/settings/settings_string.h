#pragma once
// Shared storage of settings names and texts: names are pooled for the life of the process so that equal
// names are one record; texts are pooled and reference-counted so that equal texts share one entry.
// Both pools are locked: settings are also loaded by the game's background thread.
#include "core/misc/fixed_string.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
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
    void Set(std::string_view text);

    Entry* m_Entry;
};

} // namespace lk::core
