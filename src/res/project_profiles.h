#pragma once
// Resource profiles: named variants of the game's assets (a language, a screen class) listed in
// "project/assetprofiles.xml", which also names the current profile and lets each profile fall back on another.
#include <memory>
#include <vector>

#include "res/xml_self_loaded_data.h"

namespace lk::res
{
class CXmlProfile : public CXmlSelfLoadedData
{
public:
    bool OnAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                     const lk::misc::XmlSpan& value, bool utf8) override;

    lk::String<char, 88> m_Name;
    lk::String<char, 88> m_Reference;
};

class CProjectProfiles
{
public:
    class CProjectProfilesImpl;

    // Created and read on first use; lives until the process ends (or DestroyInstance).
    static CProjectProfiles& Instance();
    // Drops the singleton; the next Instance reads the file again (tests).
    static void DestroyInstance();

    CProjectProfiles();
    ~CProjectProfiles();
    CProjectProfiles(const CProjectProfiles&) = delete;
    CProjectProfiles& operator=(const CProjectProfiles&) = delete;

    // True only when the profiles file was read.
    bool IsLoaded() const { return m_Loaded; }
    lk::String<char, 88> GetCurrentProfile() const;
    // The names in file order.
    void GetProfileNames(std::vector<lk::String<char, 88>>& out) const;
    // The reference of the first profile of that name; true only when it is not empty.
    bool GetReference(const lk::String<char, 88>& profile, lk::String<char, 88>& out) const;
    // The profile followed by the profiles it falls back on, in order. A reference back to a name already in
    // the chain ends it (logged).
    void GetProfileChain(std::vector<lk::String<char, 88>>& out, const lk::String<char, 88>& profile) const;

private:
    void Load();

    std::unique_ptr<CProjectProfilesImpl> m_Impl;
    bool m_Loaded = false;
};

// The profiles the game can run in: in live mode those of the profiles file, in packed mode those of every
// registered package, sorted and each once.
void GetAvailableProfiles(std::vector<lk::String<char, 88>>& out);
} // namespace lk::res
