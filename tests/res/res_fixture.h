#pragma once
// Resource tests run on a working folder of their own (see EngineFoldersTest) and make their fixture files
// there; the profiles and the resource manager are made anew for each test.
#include <string>
#include <vector>

#include "core/fs/engine_folders_fixture.h"
#include "core/io/xml_strings.h"
#include "res/project_profiles.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace lk::test
{
// A text as the file record the XML readers take.
inline lk::fs::FileData TextRecord(const std::string& text)
{
    lk::fs::FileData record;
    record.data = reinterpret_cast<const uint8_t*>(text.data());
    record.size = static_cast<uint32_t>(text.size());
    return record;
}

inline std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

using Names = std::vector<lk::String<char, 88>>;

inline std::vector<std::string> ToStd(const Names& names)
{
    std::vector<std::string> out;
    for (const auto& name : names)
        out.push_back(name.ToStdString());
    return out;
}

// A description kind of the tests: "file" and "file1" name the files, "extra" is the kind's own setting and
// child elements "part" are counted.
class CTestAssetDesc : public lk::res::CXmlAssetDesc
{
public:
    using CXmlAssetDesc::CXmlAssetDesc;

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override
    {
        image.assign(kBaseImageSize, 0xCD);
        WriteBaseImage(image.data());
        return kBaseImageSize;
    }
    bool ReadBinaryImage(const uint8_t* image, size_t size) override { return ReadBaseImage(image, size); }
    bool OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name, const lk::misc::XmlSpan& value,
                         bool) override
    {
        const std::string key(name.text, name.length);
        if (key == "file")
            SetFile0(lk::res::AttributeToString(value));
        else if (key == "file1")
            SetFile1(lk::res::AttributeToString(value));
        else if (key == "extra")
            m_Extra = std::string(value.text, value.length);
        return true;
    }
    bool OnDescChildElement(lk::misc::XmlLevel*, uint32_t, lk::res::CXmlSelfLoadedData*&,
                            lk::String<char, 88>&) override
    {
        ++m_Parts;
        return true;
    }
    bool OnDescLoaded() override
    {
        ++m_Loaded;
        return true;
    }
    bool IsEqual(const CXmlAssetDesc& other) const override
    {
        return m_Extra == static_cast<const CTestAssetDesc&>(other).m_Extra;
    }

    std::string m_Extra;
    int m_Parts = 0;
    int m_Loaded = 0;
};

class ResTest : public EngineFoldersTest
{
protected:
    void TearDown() override
    {
        lk::res::CResourceManager::DestroyInstance();
        lk::res::CProjectProfiles::DestroyInstance();
        EngineFoldersTest::TearDown();
    }
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        lk::res::CResourceManager::DestroyInstance();
        lk::res::CProjectProfiles::DestroyInstance();
    }
    // Writes a file below the working folder.
    void Write(const std::string& relative, const std::string& content)
    {
        WriteWholeFile(m_Dir / ("work/" + relative), content);
    }
    // Starts the resource manager in live mode for a profile, its chain read from the profiles file.
    void StartManager(const char* profile)
    {
        lk::res::CResourceManager::CreateInstance();
        ASSERT_EQ(lk::res::CResourceManager::GetInstance()->InitForProfile(profile, true), lk::res::kOk);
    }
};
} // namespace lk::test
