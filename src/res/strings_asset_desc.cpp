/*
 * Describes a strings asset whose content comes from a set of string files kept in an optional
 * helper object. Parsing the XML creates the helper on the first "string" child and passes that
 * element on to it; AddFileToHelper fills the same helper from code. BuildContainer later has the
 * helper build one container from the folder of the asset's collection. The helper lives only in
 * memory: the binary image holds just the base fields.
 */
#include "res/strings_asset_desc.h"

#include "core/io/xml_strings.h"
#include "res/collection.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"

namespace lk::res
{
CStringsAssetDesc::CStringsAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                                     const lk::String<char, 88>& requestedProfile)
    : CXmlAssetDesc(type, id, requestedProfile)
{
}

// Copies the helper itself, so the two descriptions can then change their file lists
// independently.
CStringsAssetDesc::CStringsAssetDesc(const CStringsAssetDesc& other)
    : CXmlAssetDesc(other),
      m_Helper(other.m_Helper ? std::make_unique<CStringsContainerHelper>(*other.m_Helper) : nullptr)
{
}

CStringsAssetDesc& CStringsAssetDesc::operator=(const CStringsAssetDesc& other)
{
    if (this != &other)
    {
        CXmlAssetDesc::operator=(other);
        m_Helper = other.m_Helper ? std::make_unique<CStringsContainerHelper>(*other.m_Helper) : nullptr;
    }
    return *this;
}

CStringsAssetDesc::~CStringsAssetDesc() = default;

uint32_t CStringsAssetDesc::GetBinaryImage(std::vector<uint8_t>& image) const
{
    image.assign(kImageSize, 0);
    WriteBaseImage(image.data());
    return kImageSize;
}

// The helper is dropped before the size check, so it is gone even when the read fails.
bool CStringsAssetDesc::ReadBinaryImage(const uint8_t* image, size_t size)
{
    m_Helper.reset();
    return size >= kImageSize && ReadBaseImage(image, size);
}

bool CStringsAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                        const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    return true;
}

bool CStringsAssetDesc::OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                           lk::String<char, 88>& handlerName)
{
    // Repeated "string" elements share one helper. The handler is a plain pointer into this
    // description, which keeps ownership, so the helper must outlive its use by the parser.
    if (SpanEquals(ElementName(levels, depth), "string"))
    {
        EnsureHelper();
        handler = m_Helper.get();
        handlerName = "string";
    }
    return true;
}

void CStringsAssetDesc::ResetFiles()
{
    DropHelper();
    CXmlAssetDesc::ResetFiles();
}

bool CStringsAssetDesc::IsEqual(const CXmlAssetDesc& other) const
{
    const auto* strings = dynamic_cast<const CStringsAssetDesc*>(&other);
    if (!strings || !GetType().Equals(other.GetType()))
        return false;
    // Two descriptions without a helper are equal, one with and one without are not; ids and
    // profiles are not compared here.
    if (!m_Helper || !strings->m_Helper)
        return !m_Helper && !strings->m_Helper;
    return m_Helper->IsEqual(*strings->m_Helper);
}

void CStringsAssetDesc::EnsureHelper()
{
    if (!m_Helper)
        m_Helper = std::make_unique<CStringsContainerHelper>();
}

void CStringsAssetDesc::AddFileToHelper(const lk::String<char, 88>& fileName)
{
    EnsureHelper();
    m_Helper->AddFile(fileName);
}

void CStringsAssetDesc::DropHelper()
{
    m_Helper.reset();
}

// Returns a still empty container when there is no manager, collection or helper.
lk::fs::FileData CStringsAssetDesc::BuildContainer(bool wide32) const
{
    lk::fs::FileData container;
    lk::String<char, 88> collectionId;
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || GetAssetCollection(GetId(), collectionId) != kOk)
        return container;
    const std::shared_ptr<CCollection> collection = manager->FindCollection(collectionId);
    if (!collection || !m_Helper)
        return container;
    m_Helper->Build(container, collection->GetFolder(), wide32);
    return container;
}
} // namespace lk::res
