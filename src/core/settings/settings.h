#pragma once
// Settings trees: every element of a settings document becomes a group named after its tag, every attribute a
// named text value of that group. Groups are shared-owned by their parent; texts are pooled. Names made in code
// are pooled for the process; a loaded document's groups and names live in storage of that document, which lives
// as long as any group made from it (or cloned from one).
#include "core/settings/settings_string.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace lk::core
{

class CSettingsGroup;
class CSettingsXmlLoader;
using SettingsGroupPtr = std::shared_ptr<CSettingsGroup>;

// Converts a value text for the typed reads; false when the text is not a whole value of that type.
// An empty text converts to 0 (numbers) or false.
[[nodiscard]] bool ParseSettingsValue(const std::string& text, bool& out);
// Numbers: instantiated for the fixed-width integers, float and double.
template <class T>
requires std::is_arithmetic_v<T>
[[nodiscard]] bool ParseSettingsValue(const std::string& text, T& out);
[[nodiscard]] bool ParseSettingsValue(const std::string& text, std::string& out);
[[nodiscard]] bool ParseSettingsValue(const std::string& text, std::u16string& out);
[[nodiscard]] bool ParseSettingsValue(const std::string& text, SettingsName& out);

class CSettingsGroup
{
public:
    struct Value
    {
        const SettingsName* name;
        CSettingsRefCountedConstString text;
    };
    struct NamedEntry
    {
        const SettingsName* name;
        SettingsGroupPtr group;
    };

    explicit CSettingsGroup(const SettingsName& name = SettingsName());
    explicit CSettingsGroup(const char* name);
    // With a name record of the pool (PoolSettingsName).
    struct PooledName
    {
        const SettingsName* name;
    };
    explicit CSettingsGroup(PooledName name) : m_Name(name.name) {}
    CSettingsGroup(const CSettingsGroup&) = delete;
    CSettingsGroup& operator=(const CSettingsGroup&) = delete;

    const SettingsName& GetName() const { return *m_Name; }
    CSettingsGroup* GetParent() const { return m_Parent; }
    const std::vector<SettingsGroupPtr>& GetChildren() const { return m_Children; }
    const std::vector<NamedEntry>& GetNamedIndex() const { return m_NamedIndex; }
    const std::vector<Value>& GetValues() const { return m_Values; }

    void AddGroup(const SettingsGroupPtr& child, const SettingsName& indexName = SettingsName());
    void RemoveGroup(const CSettingsGroup* child);
    // Children with that name; all children for an empty name.
    uint32_t GetGroupCount(const SettingsName& name = SettingsName()) const;

    // Get forms give the static empty group when nothing is found, Find forms null.
    const CSettingsGroup& GetFirstGroup() const;
    CSettingsGroup* FindFirstGroup() const;
    // deep: pre-order depth-first search (a child, then its subtree, then the next sibling).
    const CSettingsGroup& GetGroup(const SettingsName& name, bool deep = false) const;
    CSettingsGroup* FindGroup(const SettingsName& name, bool deep = false) const;
    const CSettingsGroup& GetGroupWithValue(const SettingsName& name, const SettingsName& key, const std::string& text,
                                            bool deep = false) const;
    CSettingsGroup* FindGroupWithValue(const SettingsName& name, const SettingsName& key, const std::string& text,
                                       bool deep = false) const;
    // Through the named index; deep goes on through the indexed groups' own indexes.
    const CSettingsGroup& GetNamedGroup(const SettingsName& name, bool deep = false) const;
    CSettingsGroup* FindNamedGroup(const SettingsName& name, bool deep = false) const;
    const CSettingsGroup& GetNextGroup() const;
    CSettingsGroup* FindNextGroup() const;

    // Values stay sorted by name; two values of one name may both be present.
    void AddValue(const SettingsName& name, const CSettingsRefCountedConstString& text);
    void AddValueText(const char* name, const char* text);
    void SetValue(const SettingsName& name, const CSettingsRefCountedConstString& text);
    void RemoveValue(const SettingsName& name);
    const Value* FindValue(const SettingsName& name) const;
    bool HasValue(const SettingsName& name) const { return FindValue(name) != nullptr; }
    const std::string& GetValue(const SettingsName& name) const;
    uint32_t GetValueCount() const { return static_cast<uint32_t>(m_Values.size()); }
    const SettingsName& GetValueName(uint32_t index) const;

    // Typed read: when the value exists and converts, var takes it and the result is true. A missing value
    // leaves var as it is (the caller's default); a value that does not convert leaves it too and is logged.
    template <class T> bool GetValueAs(const SettingsName& name, T& var) const
    {
        const Value* value = FindValue(name);
        if (value == nullptr)
            return false;
        T converted{};
        if (!ParseSettingsValue(value->text.str(), converted))
        {
            ReportBadValue(*value->name, value->text.str());
            return false;
        }
        var = std::move(converted);
        return true;
    }

    // Deep copy into target; values share their pooled texts.
    void Clone(CSettingsGroup& target) const;

    static const CSettingsGroup& GetEmptyGroup();
    static const std::string& GetEmptyText();
    static const SettingsName& GetEmptyName();

protected:
    void ClearGroup();

private:
    friend class CSettingsXmlLoader;
    bool MatchesWithValue(const SettingsName& name, const SettingsName& key, const std::string& text) const;
    CSettingsGroup* FindGroupIf(const SettingsName& name, bool deep, const SettingsName* key,
                                const std::string* text) const;
    void ReportBadValue(const SettingsName& name, const std::string& text) const;

    const SettingsName* m_Name;
    CSettingsGroup* m_Parent = nullptr;
    // The document storage that holds the names this group points at; null when all are process-wide.
    std::shared_ptr<const void> m_Storage;
    std::vector<SettingsGroupPtr> m_Children;
    std::vector<NamedEntry> m_NamedIndex;
    std::vector<Value> m_Values;
};

// The root of a tree loaded from settings documents; each top-level element becomes one of its children.
// Every load adds to what the tree holds.
class CSettings : public CSettingsGroup
{
public:
    CSettings() = default;

    // Reads and parses a whole file, logging the load and any failure on "core". The path is used as given
    // (absolute or relative to the working folder).
    [[nodiscard]] bool LoadXml(const std::u16string& path);
    [[nodiscard]] bool LoadXml(const std::string& pathUtf8);
    // The same through a read-only mapping made by the file manager.
    [[nodiscard]] bool LoadXmlFile(const std::u16string& path);
    // Documents held in memory; no log line for a syntax error.
    [[nodiscard]] bool LoadXmlString(const char* text);
    [[nodiscard]] bool LoadXmlBuffer(const void* data, size_t size);
    // Empties the tree (children, named index, values, name); the parent link stays.
    void Clear();
};

} // namespace lk::core
