/*
 * Fills a package from XML: the root's "id" becomes the package name, and each "res" child gets a
 * new entry that reads its own attributes.
 */
#include "res/xml_package.h"
#include "core/io/xml_strings.h"

namespace lk::res
{
bool CXmlAssetPackageEntry::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                        const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Id = AttributeToString(value);
    else if (SpanEquals(name, "collection"))
        m_Collection = AttributeToString(value);
    // Type and profile are not read from the XML; they stay empty until their setters are called.
    return true;
}

CXmlPackage::CXmlPackage(const lk::String<char, 88>& rootName, const lk::fs::FileData* text)
{
    (void)LoadXml(rootName, text);
}

CXmlPackage::~CXmlPackage()
{
    m_Entries.clear();
}

bool CXmlPackage::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                 lk::String<char, 88>& handlerName)
{
    // The list owns the new entry through a shared pointer, so the handler pointer stays valid
    // when the vector grows.
    return AppendChildHandler<CXmlAssetPackageEntry>(levels, depth, "res", m_Entries, handler, handlerName);
}

bool CXmlPackage::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                              const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Name = AttributeToString(value);
    return true;
}
} // namespace lk::res
