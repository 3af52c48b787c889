// The texture containers page: three PVR pictures of the sample's package, each in a layout the device has no
// format for (RGBA 4444 with its alpha, RGBA 5551 with a one-bit alpha, ETC1 blocks decoded in software), drawn
// twice their size on a panel with their format below.
#include "showcase/showcase_pictures_page.h"

#include <array>

#include "core/diag/log.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "showcase/showcase_application.h"

namespace
{
struct Shown
{
    const char* id;
    const char16_t* caption;
};
constexpr std::array<Shown, 3> kPictures = {{
    {"glass_pvr", u"RGBA 4444"},
    {"key_pvr", u"RGBA 5551"},
    {"mosaic_pvr", u"ETC1"},
}};

class CPicturesPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Texture containers"; }
    void Init(CShowcaseApplication& app) override
    {
        m_Font = app.GetFont();
        for (size_t i = 0; i < kPictures.size(); ++i)
        {
            m_Images[i].SetImage(kPictures[i].id, true);
            if (!m_Images[i].GetTexture())
                LK_LOG("game", 3, "The texture containers page has no picture '%s'", kPictures[i].id);
        }
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector panel[4] = {
            {398.0f, 309.0f}, {1523.0f, 309.0f}, {1523.0f, 647.0f}, {398.0f, 647.0f}};
        renderer.FillQuad(panel, lk::misc::Color(24, 22, 30, 235));
        for (size_t i = 0; i < kPictures.size(); ++i)
        {
            const float x = 510.0f + 360.0f * static_cast<float>(i);
            const float rect[4] = {x, 352.0f, 180.0f, 180.0f};
            m_Images[i].DrawInRect(renderer, rect);
            DrawShowcaseLine(renderer, m_Font, kPictures[i].caption, {static_cast<int32_t>(x) - 51, 563, 281, 56});
        }
    }
    // The images' handles belong to the graphics factory, which goes with the application's shutdown.
    void Shutdown() override
    {
        for (lk::graphics::CImage& image : m_Images)
            image.SetTexture(nullptr, true);
    }

private:
    std::array<lk::graphics::CImage, kPictures.size()> m_Images;
    lk::fonts::CFont* m_Font = nullptr;
};
} // namespace

std::unique_ptr<CShowcasePage> MakePicturesPage()
{
    return std::make_unique<CPicturesPage>();
}
