#pragma once
// The two simple descriptions several factories share: they keep the base's two file names and add no field,
// so their stored record is the base record alone.
#include "res/xml_asset_desc.h"

namespace lk::res
{
// A description whose stored record is the base record; settings of two such descriptions always compare equal.
class CBaseRecordAssetDesc : public CXmlAssetDesc
{
public:
    using CXmlAssetDesc::CXmlAssetDesc;

    uint32_t GetBinaryImage(std::vector<uint8_t>& image) const override;
    [[nodiscard]] bool ReadBinaryImage(const uint8_t* image, size_t size) override;
    bool IsEqual(const CXmlAssetDesc&) const override { return true; }
};

// Clips, particles, files and alpha masks: "file" or "file1" names the first file, "file2" the second.
class CCommonAssetDesc : public CBaseRecordAssetDesc
{
public:
    using CBaseRecordAssetDesc::CBaseRecordAssetDesc;

    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
};

// GUI assets: "file" names the layout, "templates_file" the templates.
class CGuiAssetDesc : public CBaseRecordAssetDesc
{
public:
    using CBaseRecordAssetDesc::CBaseRecordAssetDesc;

    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
};

// Video assets: "file" names the colour video, "mask" the optional video whose luma is its alpha.
class CVideoAssetDesc : public CBaseRecordAssetDesc
{
public:
    using CBaseRecordAssetDesc::CBaseRecordAssetDesc;

    bool OnDescAttribute(lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& name,
                         const lk::misc::XmlSpan& value, bool utf8) override;
};
} // namespace lk::res
