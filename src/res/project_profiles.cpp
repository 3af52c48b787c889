/*
 * Reads the resource profiles from an XML file once, on first use, and answers questions about
 * them: the current profile, the names, and the fallbacks of one profile. The reader gives each
 * "profile" element a CXmlProfile, which picks up its own name and reference, and the queries
 * afterwards only read these objects. GetProfileChain follows references from name to name through
 * GetReference. In packed mode GetAvailableProfiles leaves the XML aside and merges the lists of
 * the registered packages.
 */
#include "res/project_profiles.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/io/xml_strings.h"
#include "core/system/engine_constants.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
std::unique_ptr<CProjectProfiles> g_Profiles;
} // namespace

class CProjectProfiles::CProjectProfilesImpl : public CXmlSelfLoadedData
{
public:
    bool OnChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                        lk::String<char, 88>& handlerName) override
    {
        return AppendChildHandler<CXmlProfile>(levels, depth, "profile", m_Profiles, handler, handlerName);
    }

    // Returns true for an attribute it does not know as well, so extra attributes are passed over.
    bool OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                     bool) override
    {
        if (SpanEquals(name, "current_profile"))
            m_CurrentProfile = AttributeToString(value);
        return true;
    }

    // When two profiles share a name the first one wins. The pointer belongs to m_Profiles; the
    // caller must not delete it.
    const CXmlProfile* Find(const lk::String<char, 88>& name) const
    {
        for (const auto& profile : m_Profiles)
        {
            if (profile->m_Name.Equals(name))
                return profile.get();
        }
        return nullptr;
    }

    lk::String<char, 88> m_CurrentProfile;
    // Held by pointer so that a profile keeps its address while the vector grows.
    std::vector<std::unique_ptr<CXmlProfile>> m_Profiles;
};

bool CXmlProfile::OnAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                              const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "name"))
        m_Name = AttributeToString(value);
    else if (SpanEquals(name, "reference"))
        m_Reference = AttributeToString(value);
    return true;
}

CProjectProfiles& CProjectProfiles::Instance()
{
    // A failed read is not tried again: the instance exists afterwards, so only DestroyInstance
    // leads to another Load.
    if (!g_Profiles)
    {
        g_Profiles = std::make_unique<CProjectProfiles>();
        g_Profiles->Load();
    }
    return *g_Profiles;
}

void CProjectProfiles::DestroyInstance()
{
    g_Profiles.reset();
}

// Defaulted here, not in the header, because unique_ptr needs the complete CProjectProfilesImpl to
// delete it.
CProjectProfiles::CProjectProfiles() = default;
CProjectProfiles::~CProjectProfiles() = default;

void CProjectProfiles::Load()
{
    m_Impl = std::make_unique<CProjectProfilesImpl>();
    lk::fs::FileData text;
    // Without the file m_Impl stays in place but empty and m_Loaded stays false.
    if (!lk::fs::GetFileAccess()->ReadFile(lk::fs::CPath(lk::core::kAssetProfilesFile), text))
        return;
    // A malformed file keeps what was read before the error and still counts as read.
    (void)m_Impl->LoadXml("Profiles", &text);
    (void)lk::fs::ReleaseFileData(&text);
    m_Loaded = true;
}

lk::String<char, 88> CProjectProfiles::GetCurrentProfile() const
{
    return m_Impl ? m_Impl->m_CurrentProfile : lk::String<char, 88>();
}

void CProjectProfiles::GetProfileNames(std::vector<lk::String<char, 88>>& out) const
{
    out.clear();
    if (!m_Impl)
        return;
    for (const auto& profile : m_Impl->m_Profiles)
        out.push_back(profile->m_Name);
}

bool CProjectProfiles::GetReference(const lk::String<char, 88>& profile, lk::String<char, 88>& out) const
{
    const CXmlProfile* found = m_Impl ? m_Impl->Find(profile) : nullptr;
    if (!found)
        return false;
    out = found->m_Reference;
    return !out.IsEmpty();
}

// The first entry is the profile itself, even when the file does not list it. With a referring to
// b and b to c, the chain of a is a, b, c; if c refers back to a, it is the same three. The
// profile must not be an element of out, which is cleared first.
void CProjectProfiles::GetProfileChain(std::vector<lk::String<char, 88>>& out,
                                       const lk::String<char, 88>& profile) const
{
    out.clear();
    if (!m_Impl)
        return;
    out.push_back(profile);
    lk::String<char, 88> reference;
    while (GetReference(out.back(), reference))
    {
        // Without this test profiles that refer to each other would keep the loop running forever.
        if (std::find(out.begin(), out.end(), reference) != out.end())
        {
            LK_LOG("res", 3, "Profile '%s' falls back on '%s', which is already in the chain of '%s'",
                   out.back().c_str(), reference.c_str(), profile.c_str());
            break;
        }
        out.push_back(reference);
    }
}

void GetAvailableProfiles(std::vector<lk::String<char, 88>>& out)
{
    out.clear();
    const CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || manager->IsLiveMode())
    {
        CProjectProfiles::Instance().GetProfileNames(out);
        return;
    }
    for (const std::shared_ptr<CPackage>& package : manager->GetPackages())
    {
        std::vector<lk::String<char, 88>> names;
        package->GetProfiles(names);
        out.insert(out.end(), names.begin(), names.end());
    }
    // unique only drops equal neighbours, so the sort must come first: lists {a, b} and {b} become
    // a, b, b and then a, b.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}
} // namespace lk::res
