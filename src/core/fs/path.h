#pragma once
// A path value of the engine: UTF-16 text and the index of the file source it belongs to (0 for none).
// '/' and '\' are both accepted as separators; the operations turn '\' into '/' before use.
#include <cstdint>
#include <string>

namespace lk::fs
{
class CPath
{
public:
    CPath() = default;
    CPath(std::u16string text, int32_t source = 0) : m_Text(std::move(text)), m_Source(source) {}
    CPath(const char16_t* text, int32_t source = 0) : m_Text(text ? text : u""), m_Source(source) {}
    static CPath FromNarrow(const std::string& utf8, int32_t source = 0);

    // path + '/' + name, with one trailing separator of path dropped first; an empty path gives the name.
    static CPath Combine(const CPath& path, const std::u16string& name);
    // The text appended unchanged (suffixes such as ".save").
    static CPath Concat(const CPath& path, const std::u16string& text);

    // The text with every '\' turned into '/'.
    std::u16string GetSlashed() const;
    // The slashed text in UTF-8: the form given to the system and printed in log lines.
    std::string GetNarrow() const;
    bool IsEmpty() const { return m_Text.empty(); }

    bool operator==(const CPath& other) const = default;

    std::u16string m_Text;
    int32_t m_Source = 0;
};

// A name taken from data that is joined to a folder must stay inside it: not empty, not absolute (no leading
// separator, no drive letter) and without a ".." component.
bool IsSafeRelativeName(const std::u16string& name);
bool IsSafeRelativeName(const std::string& nameUtf8);
// The same test, logging the refusal on the given channel at level 3.
[[nodiscard]] bool CheckSafeRelativeName(const std::u16string& name, const char* channel);
// A name that becomes exactly one folder (company and product): not empty, no separator, no control
// character, not "." or "..".
bool IsSingleFolderName(const std::u16string& name);
// The same test, logging the refusal on the given channel at level 3.
[[nodiscard]] bool CheckSingleFolderName(const std::u16string& name, const char* channel);
} // namespace lk::fs
