#pragma once
// A small synthetic bitmap font for the font and text tests: every glyph of "a" to "z" and "A" to "Z" advances
// 10 pixels and lies in a 10 x 10 cell of a 260 x 20 texture, the space advances 10, lines are 10 pixels high
// with 2 pixels between them, and the pair "AV" kerns by -3. Baseline 2, so HeightAboveBaseline is 8.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/misc/text.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/font_geometry.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"
#include "res/image_asset_desc.h"

namespace lk::test
{
inline std::string GeometryXml(const std::string& fontAttributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Font " + fontAttributes + ">" + body + "</Font>";
}

inline std::string MonospaceGlyphs()
{
    std::string body;
    for (int i = 0; i < 26; ++i)
    {
        const int x = i * 10;
        for (const char base : {'a', 'A'})
        {
            const int y = base == 'a' ? 0 : 10;
            body += "<Char Code=\"" + std::string(1, static_cast<char>(base + i)) + "\" Rect=\"" + std::to_string(x) +
                    " " + std::to_string(y) + " " + std::to_string(x + 10) + " " + std::to_string(y + 10) +
                    "\" Width=\"10\" TopOffset=\"0\"/>";
        }
    }
    return body + "<Pair Chars=\"AV\" Value=\"-3\"/>";
}

// A texture handle of an image asset of that size, without device texture.
inline std::shared_ptr<lk::res::CImageAssetDesc> ImageDesc(const char* id, int16_t width, int16_t height)
{
    auto desc = std::make_shared<lk::res::CImageAssetDesc>("Image", id, "");
    desc->m_ImageSize.m_Width = width;
    desc->m_ImageSize.m_Height = height;
    return desc;
}

struct FontFixture
{
    lk::graphics::CTexture texture{nullptr, ImageDesc("font_tex", 260, 20), nullptr};
    lk::fonts::CFont font;

    // Parses the geometry into the font, which has the texture; false when the parse fails.
    bool Load(const std::string& xml, const char* name = "test_font")
    {
        font.SetName(name);
        font.SetTexture(&texture);
        font.SetScale(1.0f, 1.0f);
        return lk::fonts::ParseFontGeometry(font, xml.data(), xml.size());
    }
    // The sample's font on its uploaded atlas (LoadSampleFontAtlas); false when its geometry does not parse.
    bool LoadSampleFont(lk::graphics::CSurface* atlas)
    {
        texture.Assign(lk::graphics::CTexture(atlas,
                                              ImageDesc("sample_font_tex", static_cast<int16_t>(atlas->GetWidth()),
                                                        static_cast<int16_t>(atlas->GetHeight())),
                                              nullptr));
        std::ifstream in(LK_SOURCE_DIR "/data/sample/assets/main.col/sample_font_geometry.xml", std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Load(xml, "sample_font");
    }
    bool LoadMonospace()
    {
        return Load(
            GeometryXml(R"(Version="2" PixHeight="10" Baseline="8" Space="10" LineGap="2")", MonospaceGlyphs()));
    }
};

// The sample font's atlas as an uploaded surface (a device must exist); null when it cannot be read.
inline std::unique_ptr<lk::graphics::CSurface> LoadSampleFontAtlas()
{
    lk::misc::imagelib::CImageData atlas;
    const std::string path = LK_SOURCE_DIR "/data/sample/assets/main.col/sample_font_tex.png";
    if (!lk::misc::imagelib::DecodeFile(lk::fs::CPath(lk::Utf8ToWide(path)), atlas))
        return nullptr;
    auto surface = std::make_unique<lk::graphics::CSurface>(static_cast<uint16_t>(atlas.m_Width),
                                                            static_cast<uint16_t>(atlas.m_Height), 0, 1);
    surface->AllocPixels();
    std::memcpy(surface->GetPixels(), atlas.m_Pixels.data(), atlas.m_Pixels.size() * sizeof(uint32_t));
    return surface->Upload() ? std::move(surface) : nullptr;
}
} // namespace lk::test
