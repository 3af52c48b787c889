/*
 * Collects asset names by letting the XML parse call back into the object: a "res" child appends
 * an empty name and passes the element to one shared entry handler, which fills the last name from
 * the "id" attribute. Names stay in document order until SortNames is called.
 */
#include "res/xml_alphamasks.h"
#include "core/io/xml_strings.h"

#include <algorithm>

namespace lk::res
{
CXmlAlphamasks::CXmlAlphamasks(const lk::String<char, 88>& rootName, const lk::fs::FileData* text)
{
    (void)LoadXml(rootName, text);
}

bool CXmlAlphamasks::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                    lk::String<char, 88>& handlerName)
{
    if (!SpanEquals(ElementName(levels, depth), "res"))
        return true;
    // The slot is added before the attributes arrive, so a "res" without an "id" leaves an empty
    // name in the list.
    m_Names.emplace_back();
    handler = &m_Entry;
    handlerName = "res";
    return true;
}

bool CXmlAlphamasks::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                 const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Id = AttributeToString(value);
    return true;
}

bool CXmlAlphamasks::CEntry::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                         const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id") && !m_Owner.m_Names.empty())
        m_Owner.m_Names.back() = AttributeToString(value);
    return true;
}

void CXmlAlphamasks::SortNames()
{
    std::stable_sort(m_Names.begin(), m_Names.end(),
                     [](const lk::String<char, 88>& a, const lk::String<char, 88>& b) { return a.Compare(b) < 0; });
}
} // namespace lk::res
