// libFuzzer target: stored geometry blocks and geometry XML. Neither reader may read outside its input; a block the
// reader accepts must serve glyph lookups, kerning and layout, and write and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/quiet_fuzz_target.h"
#include "graphics/fonts/font.h"
#include "graphics/fonts/font_geometry.h"
#include "graphics/fonts/geometry_block.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "res/image_asset_desc.h"

namespace
{
using lk::fonts::CGeometryBlock;
using lk::test::FuzzCheck;

std::shared_ptr<lk::res::CImageAssetDesc> FuzzTextureDesc()
{
    auto desc = std::make_shared<lk::res::CImageAssetDesc>("Image", "fuzz_tex", "");
    desc->m_ImageSize.m_Width = 64;
    desc->m_ImageSize.m_Height = 64;
    return desc;
}

void Exercise(const CGeometryBlock& block)
{
    std::vector<uint8_t> first;
    lk::fonts::WriteGeometryBlock(block, first);
    CGeometryBlock again;
    FuzzCheck(lk::fonts::ReadGeometryBlock(first.data(), first.size(), again));
    std::vector<uint8_t> second;
    lk::fonts::WriteGeometryBlock(again, second);
    FuzzCheck(first == second);

    lk::graphics::CTexture texture(nullptr, FuzzTextureDesc(), nullptr);
    lk::fonts::CFont font;
    font.SetTexture(&texture);
    font.SetScale(1.0f, 1.0f);
    font.SetMetrics(block.metrics);
    font.SetGeometryData(&block);
    // Every stored code, a missing one and a newline, wrapped and justified in a narrow box.
    std::u16string text;
    for (size_t i = 0; i < block.glyphs.size() && i < 64; ++i)
        text += static_cast<char16_t>(block.glyphs[i].code ? block.glyphs[i].code : u' ');
    text += u"\n? x";
    (void)font.GetStringWidth(text);
    lk::graphics::CTextRender render;
    lk::misc::IntVector size;
    (void)render.CalcTextSize(&font, text.c_str(), {0, 0, 40, 40}, 0, 0, size);
    lk::graphics::TextRect rect;
    (void)render.GetCharPos(&font, text.c_str(), {0, 0, 40, 40},
                            lk::graphics::kTextWordWrap | lk::graphics::kTextJustify, 0,
                            static_cast<uint32_t>(text.size() - 1), rect);
    int32_t index = 0;
    bool left = false, upper = false;
    (void)render.HitTest(&font, text.c_str(), {0, 0, 40, 40}, lk::graphics::kTextWordWrap | lk::graphics::kTextVCenter,
                         0, {20, 20}, false, index, left, upper);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies, so that any read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    CGeometryBlock stored;
    if (lk::fonts::ReadGeometryBlock(bytes.data(), bytes.size(), stored))
        Exercise(stored);

    const std::vector<char> text(data, data + size);
    lk::graphics::CTexture texture(nullptr, FuzzTextureDesc(), nullptr);
    lk::fonts::CFont font;
    font.SetTexture(&texture);
    if (lk::fonts::ParseFontGeometry(font, text.data(), text.size()))
        Exercise(*font.GetGeometryData());
    return 0;
}
