/*
 * Fills the two file name slots of simple asset descriptions from XML attributes and stores such a
 * description as the base record alone. Each OnDescAttribute maps its own attribute names onto the
 * slots; the shared base class writes and reads the binary image.
 */
#include "res/common_asset_desc.h"
#include "core/io/xml_strings.h"

namespace lk::res
{
uint32_t CBaseRecordAssetDesc::GetBinaryImage(std::vector<uint8_t>& image) const
{
    // Zeroed first, so that a byte WriteBaseImage leaves alone has a defined value.
    image.assign(kBaseImageSize, 0);
    WriteBaseImage(image.data());
    return kBaseImageSize;
}

bool CBaseRecordAssetDesc::ReadBinaryImage(const uint8_t* image, size_t size)
{
    return ReadBaseImage(image, size);
}

bool CCommonAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                       const lk::misc::XmlSpan& value, bool)
{
    // Other names are skipped without failing the parse. Both spellings fill the same slot.
    if (SpanEquals(name, "file") || SpanEquals(name, "file1"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "file2"))
        SetFile1(AttributeToString(value));
    return true;
}

bool CGuiAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                    const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "templates_file"))
        SetFile1(AttributeToString(value));
    return true;
}

bool CVideoAssetDesc::OnDescAttribute(lk::misc::XmlLevel*, uint32_t, const lk::misc::XmlSpan& name,
                                      const lk::misc::XmlSpan& value, bool)
{
    if (SpanEquals(name, "file"))
        SetFile0(AttributeToString(value));
    else if (SpanEquals(name, "mask"))
        SetFile1(AttributeToString(value));
    return true;
}
} // namespace lk::res
