/*
 * Picks one profile's variant out of an asset's XML and converts the common fields of a
 * description to and from a fixed binary record. CXmlAssetLoader checks the root element, hands
 * "profile" elements to the description and stops the parse once that is complete. The description
 * compares the profile's id with the requested one and forwards the matching variant's content to
 * the virtual OnDesc methods. Its owned flag decides whether ReleaseAssetDesc deletes it:
 * BeginImage clears the flag so that the record is stored as package-owned, and EndImage has to
 * follow before the description is destroyed.
 */
#include "res/xml_asset_desc.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/io/xml_strings.h"
#include "core/misc/little_endian.h"
#include "core/system/engine_constants.h"

namespace lk::res
{
namespace
{
using lk::misc::GetU32;
using lk::misc::PutU32;

// Offsets of the base record. The slots at 0 (interface), 4 (reserved), 488 (requested profile) and 492
// (reserved) are zero in stored records.
constexpr size_t kOffsetId = 8;
constexpr size_t kOffsetType = 104;
constexpr size_t kOffsetFile0 = 200;
constexpr size_t kOffsetFile1 = 296;
constexpr size_t kOffsetCollection = 392;
constexpr size_t kOffsetFlags = 496;
constexpr size_t kOffsetOwned = 500;
// A String takes 96 bytes, so the five of them start at 8, 104, 200, 296 and 392. The last ends at
// 488, two 4-byte slots follow, and the flags at 496 and the owned word at 500 close the 504-byte
// record. Moving a field makes records already stored unreadable.
static_assert(kOffsetOwned + 4 == CXmlAssetDesc::kBaseImageSize);
static_assert(kOffsetId + lk::String<char, 88>::kByteSize == kOffsetType);
static_assert(kOffsetCollection + lk::String<char, 88>::kByteSize + 8 == kOffsetFlags);
} // namespace

CXmlAssetDesc::CXmlAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                             const lk::String<char, 88>& requestedProfile)
    : m_Id(id), m_Type(type), m_RequestedProfile(std::make_unique<lk::String<char, 88>>(requestedProfile))
{
}

// The assignment leaves m_Owned at its initial 1, so a copy of a package-owned description is
// itself owned and can be released.
CXmlAssetDesc::CXmlAssetDesc(const CXmlAssetDesc& other) : CXmlSelfLoadedData(other)
{
    *this = other;
}

CXmlAssetDesc& CXmlAssetDesc::operator=(const CXmlAssetDesc& other)
{
    if (this == &other)
        return *this;
    m_Id = other.m_Id;
    m_Type = other.m_Type;
    m_File0 = other.m_File0;
    m_File1 = other.m_File1;
    m_Collection = other.m_Collection;
    // A deep copy: when a variant match frees the profile of one description, the other keeps its
    // own.
    m_RequestedProfile =
        other.m_RequestedProfile ? std::make_unique<lk::String<char, 88>>(*other.m_RequestedProfile) : nullptr;
    m_Flags = other.m_Flags;
    return *this;
}

CXmlAssetDesc::~CXmlAssetDesc()
{
    if (m_Owned == 0)
        LK_LOG("res", 3, "Error using CXmlAssetDesc");
}

void CXmlAssetDesc::SetRequestedProfile(const lk::String<char, 88>& profile)
{
    m_RequestedProfile = std::make_unique<lk::String<char, 88>>(profile);
}

void CXmlAssetDesc::FreeRequestedProfile()
{
    m_RequestedProfile.reset();
}

lk::String<char, 88> CXmlAssetDesc::GetTypeBase() const
{
    const int32_t dot = m_Type.Find(".");
    // The type "a.b" has its dot at 1 and gives "a"; a leading dot gives an empty base.
    if (dot < 0)
        return m_Type;
    lk::String<char, 88> base;
    base.AssignCount(m_Type.c_str(), static_cast<size_t>(dot));
    return base;
}

bool CXmlAssetDesc::Differs(const CXmlAssetDesc& other) const
{
    // A package-owned description counts as different even from itself. File names, collection and
    // flags matter only if the kind's IsEqual looks at them.
    if (!IsOwned() || !other.IsOwned())
        return true;
    return !(m_Id.Equals(other.m_Id) && m_Type.Equals(other.m_Type) && IsEqual(other));
}

void CXmlAssetDesc::BeginImage()
{
    // EndImage does not bring the profile back, so filling the description from XML again needs
    // SetRequestedProfile first.
    FreeRequestedProfile();
    m_Owned = 0;
}

void CXmlAssetDesc::EndImage()
{
    m_Owned = 1;
}

bool CXmlAssetDesc::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                   lk::String<char, 88>& handlerName)
{
    // Children of other variants get no handler, which makes the dispatcher skip their whole
    // subtree.
    if (m_Flags & kFlagInRequestedVariant)
        return OnDescChildElement(levels, depth, handler, handlerName);
    return true;
}

bool CXmlAssetDesc::OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                                const lk::misc::XmlSpan& value, bool utf8)
{
    if (SpanEquals(name, "id"))
    {
        // The profile is freed at the match, so a second "id" on the matched element stops the
        // parse, as does a description that had no requested profile.
        if (!m_RequestedProfile)
            return false;
        if (value.length == m_RequestedProfile->Length() &&
            std::memcmp(value.text, m_RequestedProfile->c_str(), value.length) == 0)
        {
            m_Flags |= kFlagComplete | kFlagInRequestedVariant;
            // Attributes ahead of the "id", in this variant or an earlier one, may already have
            // set file names; they are dropped here, so the files have to come after the "id".
            ResetFiles();
            FreeRequestedProfile();
        }
        else
        {
            m_Flags |= kFlagInOtherVariant;
        }
        return true;
    }
    // Attributes before "id" cannot know their variant yet: they reach the kind.
    if ((m_RequestedProfile || (m_Flags & kFlagInRequestedVariant)) && !(m_Flags & kFlagInOtherVariant))
        return OnDescAttribute(levels, depth, name, value, utf8);
    // Attributes of another variant are passed over and the parse goes on; with neither a
    // requested profile nor a current variant it stops.
    return (m_Flags & kFlagInOtherVariant) != 0;
}

bool CXmlAssetDesc::OnElementEnd()
{
    if (m_Flags & kFlagInRequestedVariant)
        (void)OnDescLoaded();
    // Only the marks of the current variant are cleared, so the next "profile" element is judged
    // afresh. kFlagComplete stays, and the result turns false to end the parse.
    m_Flags &= ~(kFlagInRequestedVariant | kFlagInOtherVariant);
    return !IsComplete();
}

bool CXmlAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan&, const lk::misc::XmlSpan&,
                                    bool)
{
    return true;
}

bool CXmlAssetDesc::OnDescChildElement(lk::misc::XmlLevel*, uint32_t, CXmlSelfLoadedData*&, lk::String<char, 88>&)
{
    return true;
}

bool CXmlAssetDesc::OnDescLoaded()
{
    return true;
}

void CXmlAssetDesc::ResetFiles()
{
    m_File0.Clear();
    m_File1.Clear();
}

void CXmlAssetDesc::WriteBaseImage(uint8_t* image) const
{
    // Zeroing first gives the slots that are not written below their required zero value.
    std::memset(image, 0, kBaseImageSize);
    m_Id.WriteTo(image + kOffsetId);
    m_Type.WriteTo(image + kOffsetType);
    m_File0.WriteTo(image + kOffsetFile0);
    m_File1.WriteTo(image + kOffsetFile1);
    m_Collection.WriteTo(image + kOffsetCollection);
    // The interface and requested-profile slots held pointers: meaningless in a file, always zero.
    PutU32(image + kOffsetFlags, m_Flags);
    PutU32(image + kOffsetOwned, m_Owned);
}

bool CXmlAssetDesc::ReadBaseImage(const uint8_t* image, size_t size)
{
    if (!image || size < kBaseImageSize)
        return false;
    const size_t kString = lk::String<char, 88>::kByteSize;
    // Strings are read straight into the fields, so a failure part way leaves the earlier ones
    // overwritten while the flags, owned word and profile keep their old values.
    if (!m_Id.ReadFrom(image + kOffsetId, kString) || !m_Type.ReadFrom(image + kOffsetType, kString) ||
        !m_File0.ReadFrom(image + kOffsetFile0, kString) || !m_File1.ReadFrom(image + kOffsetFile1, kString) ||
        !m_Collection.ReadFrom(image + kOffsetCollection, kString))
        return false;
    m_RequestedProfile.reset();
    m_Flags = GetU32(image + kOffsetFlags);
    // A record written between BeginImage and EndImage holds 0 here, so the description read from
    // it is refused by ReleaseAssetDesc.
    m_Owned = GetU32(image + kOffsetOwned);
    return true;
}

bool ReleaseAssetDesc(CXmlAssetDesc* desc)
{
    if (!desc || !desc->IsOwned())
        return false;
    delete desc;
    return true;
}

Result CXmlAssetLoader::Load(const lk::fs::FileData* text, CXmlAssetDesc* desc)
{
    if (!desc)
        return kNullArgument;
    m_Desc = desc;
    m_InsideRoot = 0;
    // The empty root name makes the document's root arrive in OnChildElement, where it can be
    // checked against the type.
    const Result parsed = LoadXml(lk::String<char, 88>(), text);
    m_Desc = nullptr;
    // A parse stopped by a handler also returns kOk, whether the variant was found or not, so
    // completeness has to be tested as well.
    if (parsed != kOk || !desc->IsComplete())
        return kInvalidAsset;
    return kOk;
}

bool CXmlAssetLoader::OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                                     lk::String<char, 88>& handlerName)
{
    const lk::misc::XmlSpan name = ElementName(levels, depth);
    if (!m_InsideRoot)
    {
        // For the type "a.b" the root element must be named "a"; any other root stops the parse
        // and Load fails.
        const lk::String<char, 88> base = m_Desc->GetTypeBase();
        if (!SpanEquals(name, std::string_view(base.c_str(), base.Length())))
        {
            LK_LOG("res", 3, "Error loading \"%s\"", m_Desc->GetId().c_str());
            return false;
        }
        // From here on children are taken as the root's content. The loader handles the root
        // itself, so the root's "id" attribute reaches OnAttribute below.
        m_InsideRoot = 1;
        handler = this;
        handlerName = m_Desc->GetType();
        return true;
    }
    if (SpanEquals(name, "profile"))
    {
        handler = m_Desc;
        handlerName = "profile";
    }
    else if (SpanEquals(name, "reference"))
    {
        // The loader handles this element too: its "id" replaces the description's id, and
        // "profile" elements inside it reach the description as they do under the root.
        handler = this;
        handlerName = "reference";
    }
    else
    {
        // An unknown element is only logged; without a handler it is skipped and the parse
        // continues.
        LK_LOG("res", 3, "Error loading \"%s\"", m_Desc->GetId().c_str());
    }
    return true;
}

bool CXmlAssetLoader::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                  const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "id"))
        m_Desc->SetId(AttributeToString(value));
    return true;
}

bool CXmlAssetLoader::OnElementEnd()
{
    return !m_Desc->IsComplete();
}

bool CXmlAssetLoader::OnChildEnd(const XmlHandlerRecord&)
{
    // The dispatcher takes this answer in place of the one from the child's OnElementEnd, so the
    // stop after the wanted profile has to be given here too.
    return !m_Desc->IsComplete();
}

lk::String<char, 88> MakeBindumpName(const lk::String<char, 88>& name)
{
    const lk::String<char, 88>& prefix = lk::core::kBinDumpPrefix;
    if (prefix.Length() + name.Length() > lk::String<char, 88>::kMaxLength)
    {
        // A cut name could name another asset's dump.
        LK_LOG("res", 3, "The binary dump name of '%s' is too long", name.c_str());
        return {};
    }
    lk::String<char, 88> result = prefix;
    result.Append(name);
    return result;
}

lk::fs::CPath MakeBindumpFileName(const std::u16string& name)
{
    // The prefix is a literal of its own, shared with IsBindumpPath and separate from
    // kBinDumpPrefix; all of them have to change together.
    return lk::fs::CPath(u"_b_" + name);
}

bool IsBindumpName(const lk::String<char, 88>& name)
{
    // Only a match at position 0 counts: a name with the prefix further in is not a dump.
    return !name.IsEmpty() && name.Find(lk::core::kBinDumpPrefix.c_str()) == 0;
}

bool IsBindumpPath(const lk::fs::CPath& path)
{
    return path.GetSlashed().starts_with(u"_b_");
}
} // namespace lk::res
