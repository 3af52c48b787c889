#pragma once
// The lines of a multi-line edit text (they break only at newlines) with the measured width of each, kept up to
// date by every change: a keystroke re-measures only the lines it touches, however long the text is.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace lk::gui
{
class CEditLines
{
public:
    // The width of count (> 0) characters of one line, its newline not included.
    using Measure = std::function<int32_t(const char16_t* text, uint32_t count)>;

    // Forgets the lines; Reset builds them again.
    void Clear();
    bool IsBuilt() const { return !m_Starts.empty(); }
    void Reset(const std::u16string& text, const Measure& measure);
    // The text (given as it is now) had `removed` characters at `at` replaced by `inserted` others.
    void Update(const std::u16string& text, uint32_t at, uint32_t removed, uint32_t inserted, const Measure& measure);

    // Lines, an empty one after a final newline included: at least 1.
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Starts.size()); }
    uint32_t GetStart(uint32_t line) const { return m_Starts[line]; }
    // Where the next line starts (after this one's newline), or the text's length for the last line.
    uint32_t GetEnd(uint32_t line, uint32_t textLength) const
    {
        return line + 1 < m_Starts.size() ? m_Starts[line + 1] : textLength;
    }
    // The line of the character at index; the length gives the last line.
    uint32_t LineOf(uint32_t index) const;
    int32_t GetWidth(uint32_t line) const { return m_Widths[line]; }
    // The widest line's width, 0 when there is no line.
    int32_t GetWidest() const { return m_Sorted.empty() ? 0 : *m_Sorted.rbegin(); }

private:
    int32_t MeasureLine(const std::u16string& text, uint32_t start, uint32_t end, const Measure& measure) const;

    std::vector<uint32_t> m_Starts;
    std::vector<int32_t> m_Widths;
    std::multiset<int32_t> m_Sorted;
};
} // namespace lk::gui
