#include "showcase/showcase_effects_page.h"

#include <array>
#include <memory>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "graphics/effect_support.h"
#include "graphics/fonts/vector_font.h"
#include "graphics/fonts_factory.h"
#include "graphics/render_effects_registry.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "showcase/showcase_application.h"

namespace
{
struct EffectTile
{
    const char* effectId; // empty: the picture as it is
    const char16_t* label;
};

constexpr std::array<EffectTile, 13> kTiles = {{
    {"", u"as it is"},
    {"page_shadow", u"shadow"},
    {"page_blurred_shadow", u"blurred shadow"},
    {"page_blur", u"Gaussian blur"},
    {"page_colorize", u"colorize"},
    {"page_grayscale", u"grayscale"},
    {"page_saturation", u"saturation +1"},
    {"page_outline", u"outline"},
    {"page_outline_gradient", u"gradient outline"},
    {"page_outline_line", u"outline line alone"},
    {"page_mask", u"render mask"},
    {"page_composite", u"composite: outline, shadow"},
    {"page_parallel", u"parallel: shadow, line"},
}};

constexpr int kColumns = 5;
constexpr float kTileWidth = 352.0f;
constexpr float kTileHeight = 298.0f;
constexpr float kLeft = 82.0f;
constexpr float kTop = 110.0f;
// Between two tiles.
constexpr float kGap = 14.0f;
// The label's top in its tile.
constexpr float kLabelY = 248.0f;

// The heading's vector font: the system's DejaVu face (installed with the build's dependencies) and the sample's
// settings, which name the effect its glyphs are drawn through.
constexpr const char16_t* kHeadingFontFile = u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kHeadingSettings = "properties/heading_font.xml";
// The picture's place in its tile, centred above the label; the effects work in the picture's own coordinates (the
// captures are 160 x 160 from its top-left corner, the mask lies over it), so the picture keeps its 128 x 128.
constexpr float kPictureX = 107.0f;
constexpr float kPictureY = 60.0f;

class CEffectsPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Render effects"; }

    void Init(CShowcaseApplication& app) override
    {
        m_Font = app.GetFont();
        LoadHeadingFont();
        // Unknown ids are logged by the registry; their tiles show the picture unchanged.
        for (size_t i = 0; i < kTiles.size(); ++i)
            if (*kTiles[i].effectId)
                m_Effects[i] = lk::graphics::CRenderEffectsRegistry::Instance().Create(kTiles[i].effectId);
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        if (m_Heading)
        {
            const lk::misc::Color none(0, 0, 0, 0);
            // A heading that can't be laid out is logged by the layout; the page goes on without it.
            static_cast<void>(renderer.DrawTextRaw(m_Heading.get(), u"Render effects",
                                                   {0, 22, renderer.GetSourceSize().x, 79}, lk::graphics::kTextCenter,
                                                   0, lk::misc::Color(255, 236, 180, 255), none, none, none, -1, -1));
        }
        // Looked up each frame: the graphics factory's handle goes with the picture.
        lk::graphics::CTexture* emblem = lk::graphics::CTexture::Find("effect_emblem");
        for (size_t i = 0; i < kTiles.size(); ++i)
        {
            const float x = kLeft + kTileWidth * static_cast<float>(i % kColumns);
            const float y = kTop + kTileHeight * static_cast<float>(i / kColumns);
            const lk::misc::FloatVector panel[4] = {{x, y},
                                                    {x + kTileWidth - kGap, y},
                                                    {x + kTileWidth - kGap, y + kTileHeight - kGap},
                                                    {x, y + kTileHeight - kGap}};
            renderer.FillQuad(panel, lk::misc::Color(58, 66, 88, 190));
            renderer.PushState();
            renderer.MultiplyTransform(lk::graphics::TranslationMatrix(x + kPictureX, y + kPictureY));
            lk::graphics::CRenderPipelineControl* effect = m_Effects[i].get();
            if (effect)
                effect->Begin(renderer);
            renderer.DrawImageAt(emblem, 0, 0, -1, lk::misc::Color(255, 255, 255, 255));
            if (effect && effect->IsActive())
                effect->End(renderer);
            renderer.PopState();
            DrawLabel(renderer, kTiles[i].label, x, y + kLabelY);
        }
    }

    void Shutdown() override
    {
        if (m_Heading)
        {
            if (lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance())
                fonts->RemoveVectorFont(m_Heading->GetName());
            m_Heading.reset();
        }
        // Their render targets belong to the graphics factory.
        for (auto& effect : m_Effects)
            effect.reset();
        m_Font = nullptr;
    }

private:
    // Kept by the fonts factory too, which rebuilds its glyph cache when the device loses the pages.
    void LoadHeadingFont()
    {
        lk::core::CSettings tree;
        lk::fonts::VectorFontSettings settings;
        if (!tree.LoadXml(std::string(kHeadingSettings)) || !settings.Load(tree))
        {
            LK_LOG("game", 2, "the heading font's settings '%s' cannot be read; the page has no heading",
                   kHeadingSettings);
            return;
        }
        auto font = std::make_shared<lk::fonts::CVectorFont>();
        if (!font->LoadFromFile(kHeadingFontFile, settings))
        {
            LK_LOG("game", 2, "the heading font '%s' cannot be loaded; the page has no heading",
                   lk::WideToUtf8(kHeadingFontFile).c_str());
            return;
        }
        if (lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance())
            static_cast<void>(fonts->AddVectorFont(font)); // a font of that name already there keeps it
        m_Heading = std::move(font);
    }

    void DrawLabel(lk::graphics::CRenderer& renderer, const char16_t* text, float x, float y)
    {
        DrawShowcaseLine(
            renderer, m_Font, text,
            {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(kTileWidth - kGap), 42});
    }

    lk::fonts::CFont* m_Font = nullptr;
    std::shared_ptr<lk::fonts::CVectorFont> m_Heading;
    std::array<std::unique_ptr<lk::graphics::CRenderPipelineControl>, kTiles.size()> m_Effects;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeEffectsPage()
{
    return std::make_unique<CEffectsPage>();
}
