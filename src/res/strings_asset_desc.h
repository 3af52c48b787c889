#pragma once
// The description of a strings asset: its own file and, in the asset XML, one "string" child per language file.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs/file_data.h"
#include "res/strings_container.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
class CStringsAssetDesc : public CXmlAssetDesc
{
public:
    // The base record, then the language file list's slot and a reserved word, both 0 when stored.
    static constexpr uint32_t kImageSize = 512;

    CStringsAssetDesc() = default;
    CStringsAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& id,
                      const lk::String<char, 88>& requestedProfile);
    CStringsAssetDesc(const CStringsAssetDesc& other);
    CStringsAssetDesc& operator=(const CStringsAssetDesc& other);
    ~CStringsAssetDesc() override;

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
    bool OnDescChildElement(lk::misc::XmlLevel* levels, uint32_t depth, CXmlSelfLoadedData*& handler,
                            lk::String<char, 88>& handlerName) override;
    void ResetFiles() override;
    bool IsEqual(const CXmlAssetDesc& other) const override;

    void EnsureHelper();
    void AddFileToHelper(const lk::String<char, 88>& fileName);
    void DropHelper();
    const CStringsContainerHelper* GetHelper() const { return m_Helper.get(); }

    // The container of the language files, read from the folder of the asset's collection (live mode only);
    // the empty record without a collection, without language files or when a file cannot be read.
    lk::fs::FileData BuildContainer(bool wide32) const;

private:
    std::unique_ptr<CStringsContainerHelper> m_Helper;
};
} // namespace lk::res
