#pragma once
// The list of images an "Alphamasks" asset covers: its XML form ("Alphamasks" > "res" id) as written by hand in
// a collection, and the list the package writer fills with a package's image ids.
#include <vector>

#include "res/xml_self_loaded_data.h"

namespace lk::res
{
class CXmlAlphamasks : public CXmlSelfLoadedData
{
public:
    CXmlAlphamasks() = default;
    // Reads the list from the text; a malformed text keeps the names read before the error.
    CXmlAlphamasks(const lk::String<char, 88>& rootName, const lk::fs::FileData* text);
    CXmlAlphamasks(const CXmlAlphamasks&) = delete;
    CXmlAlphamasks& operator=(const CXmlAlphamasks&) = delete;

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    void SortNames();

    lk::String<char, 88> m_Id;
    // In document order, repeats kept.
    std::vector<lk::String<char, 88>> m_Names;

private:
    // Handles one "res" element: its "id" becomes the name appended for it.
    class CEntry : public CXmlSelfLoadedData
    {
    public:
        explicit CEntry(CXmlAlphamasks& owner) : m_Owner(owner) {}
        bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;

    private:
        CXmlAlphamasks& m_Owner;
    };

    CEntry m_Entry{*this};
};
} // namespace lk::res
