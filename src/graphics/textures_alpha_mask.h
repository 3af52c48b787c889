#pragma once
// Makes alpha masks: a textures alpha bindump for a list of images (the package writer's "Alphamasks" asset) and
// the per-image ".alphabindump" cache files that spare encoding an image again.
#include "core/fs/path.h"
#include "graphics/alpha_mask.h"
#include "graphics/mask_image_source.h"
#include "res/alphamask_builder.h"

namespace lk::res
{
class CXmlAlphamasks;

class CTexturesAlphaMask : public IAlphamaskBuilder
{
public:
    // The images come from the source; null means the loaded textures.
    explicit CTexturesAlphaMask(IMaskImageSource* source = nullptr);

    void SetImageSource(IMaskImageSource* source) { m_Source = source ? source : &m_TextureSource; }

    // A cache file that exists and checks out is used as it stands; any other image is encoded. The bindump
    // becomes the record's only file (heap).
    [[nodiscard]] Result BuildInformationFile(const CXmlAlphamasks& list, AssetData& data) override;
    // Encodes one image and replaces its cache file. 0x80000004 without a mask, 0x80000000 when the file cannot
    // be written (the old one, if any, stays).
    [[nodiscard]] Result WriteImageBindump(const lk::String<char, 88>& name);
    // Encodes an image from its pixels; an image loaded for this is released again. 0x80000004 (logged) when
    // there is no mask.
    [[nodiscard]] Result EncodeImageMask(const lk::String<char, 88>& name, EncodedMask& mask);

private:
    CTextureImageSource m_TextureSource;
    IMaskImageSource* m_Source;
};
} // namespace lk::res
