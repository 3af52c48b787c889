#pragma once
// The source form of a package: an XML file naming the package and listing its assets, each by asset id and
// the collection that holds it. Packed packages keep their entries in the same list.
#include <memory>
#include <vector>

#include "res/xml_self_loaded_data.h"

namespace lk::res
{
// One asset of a package. Strings are passed and returned by pointer.
class IAssetPackageEntry
{
public:
    virtual ~IAssetPackageEntry() = default;
    virtual void SetId(const lk::String<char, 88>* id) = 0;
    virtual void SetType(const lk::String<char, 88>* type) = 0;
    virtual void SetProfile(const lk::String<char, 88>* profile) = 0;
    virtual void SetCollection(const lk::String<char, 88>* collection) = 0;
    virtual const lk::String<char, 88>* GetId() const = 0;
    // Empty until set.
    virtual const lk::String<char, 88>* GetType() const = 0;
    // Empty until set.
    virtual const lk::String<char, 88>* GetProfile() const = 0;
    virtual const lk::String<char, 88>* GetCollection() const = 0;
};

// An entry read from a "res" element; the setters copy (a null pointer stores the empty String).
class CXmlAssetPackageEntry : public CXmlSelfLoadedData, public IAssetPackageEntry
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    void SetId(const lk::String<char, 88>* id) override { Store(m_Id, id); }
    void SetType(const lk::String<char, 88>* type) override { Store(m_Type, type); }
    void SetProfile(const lk::String<char, 88>* profile) override { Store(m_Profile, profile); }
    void SetCollection(const lk::String<char, 88>* collection) override { Store(m_Collection, collection); }
    const lk::String<char, 88>* GetId() const override { return &m_Id; }
    const lk::String<char, 88>* GetType() const override { return &m_Type; }
    const lk::String<char, 88>* GetProfile() const override { return &m_Profile; }
    const lk::String<char, 88>* GetCollection() const override { return &m_Collection; }

private:
    static void Store(lk::String<char, 88>& field, const lk::String<char, 88>* value)
    {
        field = value ? *value : lk::String<char, 88>();
    }

    lk::String<char, 88> m_Id;
    lk::String<char, 88> m_Type;
    lk::String<char, 88> m_Profile;
    lk::String<char, 88> m_Collection;
};

class CXmlPackage : public CXmlSelfLoadedData
{
public:
    // Reads the package from the text; a record without data leaves it empty, a malformed text keeps the
    // entries read before the error.
    CXmlPackage(const lk::String<char, 88>& rootName, const lk::fs::FileData* text);
    ~CXmlPackage() override;
    CXmlPackage(const CXmlPackage&) = delete;
    CXmlPackage& operator=(const CXmlPackage&) = delete;

    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override;
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    lk::String<char, 88> m_Name;
    // In package order: the order in which the assets are created when the package loads.
    std::vector<std::shared_ptr<IAssetPackageEntry>> m_Entries;
};
} // namespace lk::res
