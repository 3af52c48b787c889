#pragma once
// How the package writer has the masks of a package's images built: the graphics library, which can read an
// image's pixels, registers a builder while its alpha-mask factory exists.
#include "core/misc/result_codes.h"
#include "res/asset_data.h"

namespace lk::res
{
class CXmlAlphamasks;

class IAlphamaskBuilder
{
public:
    virtual ~IAlphamaskBuilder() = default;
    // Puts a textures alpha bindump of the listed images into the record as its only file. 0 when every image
    // got a mask, 0x80000004 when some could not be encoded (the others are in the bindump all the same).
    [[nodiscard]] virtual Result BuildInformationFile(const CXmlAlphamasks& list, AssetData& data) = 0;
};

// The registered builder, or null.
IAlphamaskBuilder* GetAlphamaskBuilder();
// Registers a builder; clearing removes it only while it is still the registered one.
void SetAlphamaskBuilder(IAlphamaskBuilder* builder);
void ClearAlphamaskBuilder(IAlphamaskBuilder* builder);
} // namespace lk::res
