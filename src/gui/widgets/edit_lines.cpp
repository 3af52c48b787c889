#include "gui/widgets/edit_lines.h"

#include <algorithm>

namespace lk::gui
{
void CEditLines::Clear()
{
    m_Starts.clear();
    m_Widths.clear();
    m_Sorted.clear();
}

int32_t CEditLines::MeasureLine(const std::u16string& text, uint32_t start, uint32_t end, const Measure& measure) const
{
    if (end > start && text[end - 1] == u'\n')
        --end;
    return end > start ? measure(text.data() + start, end - start) : 0;
}

void CEditLines::Reset(const std::u16string& text, const Measure& measure)
{
    Clear();
    m_Starts.push_back(0);
    Update(text, 0, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size()), measure);
}

uint32_t CEditLines::LineOf(uint32_t index) const
{
    const auto after = std::upper_bound(m_Starts.begin(), m_Starts.end(), index);
    return static_cast<uint32_t>(std::max<std::ptrdiff_t>(after - m_Starts.begin() - 1, 0));
}

void CEditLines::Update(const std::u16string& text, uint32_t at, uint32_t removed, uint32_t inserted,
                        const Measure& measure)
{
    if (m_Starts.empty())
        m_Starts.push_back(0);
    const auto length = static_cast<uint32_t>(text.size());
    const uint32_t oldLength = length - inserted + removed;
    // The lines the change reaches in the old text: from the one holding its start to the one holding the
    // character after it (a removed newline joins that one to the line before).
    const uint32_t first = LineOf(at);
    const uint32_t last = LineOf(at + removed);
    const bool lastIsFinal = last + 1 == m_Starts.size();
    const uint32_t oldEnd = lastIsFinal ? oldLength : m_Starts[last + 1];
    const uint32_t end = oldEnd + inserted - removed;

    // Those lines as they are now.
    std::vector<uint32_t> starts{m_Starts[first]};
    for (uint32_t i = m_Starts[first]; i < end; ++i)
    {
        // A newline that ends the region starts the line that follows, which is kept, unless there is none.
        if (text[i] == u'\n' && (i + 1 < end || lastIsFinal))
            starts.push_back(i + 1);
    }
    std::vector<int32_t> widths;
    widths.reserve(starts.size());
    for (size_t k = 0; k < starts.size(); ++k)
        widths.push_back(MeasureLine(text, starts[k], k + 1 < starts.size() ? starts[k + 1] : end, measure));

    for (uint32_t line = first; line <= last && line < m_Widths.size(); ++line)
        m_Sorted.erase(m_Sorted.find(m_Widths[line]));
    m_Sorted.insert(widths.begin(), widths.end());
    const auto firstAt = static_cast<std::ptrdiff_t>(first);
    const auto lastAt = static_cast<std::ptrdiff_t>(std::min<size_t>(last + 1, m_Widths.size()));
    m_Widths.erase(m_Widths.begin() + firstAt, m_Widths.begin() + lastAt);
    m_Widths.insert(m_Widths.begin() + firstAt, widths.begin(), widths.end());
    m_Starts.erase(m_Starts.begin() + firstAt, m_Starts.begin() + static_cast<std::ptrdiff_t>(last + 1));
    m_Starts.insert(m_Starts.begin() + firstAt, starts.begin(), starts.end());
    // The lines after them only move.
    const int64_t delta = static_cast<int64_t>(inserted) - removed;
    for (size_t line = first + starts.size(); line < m_Starts.size(); ++line)
        m_Starts[line] = static_cast<uint32_t>(m_Starts[line] + delta);
}
} // namespace lk::gui
