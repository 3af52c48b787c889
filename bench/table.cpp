// The table widget with a long body and a short one: four columns of labels in the sample's font over cell backs,
// a fixed title row, twelve rows shown; each frame the body scrolls, the tree updates and the table is drawn on
// the OpenGL backend (SDL's offscreen driver when there is no display). Prints the main thread's CPU microseconds
// per frame for a table of 500 rows and one of 20, in one run.
// Goal: the long table within 1.5x of the short one (rows outside the view cost no drawing; layout only runs on a
// resize).
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "graphics/font_fixture.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/table_widget.h"
#include "offscreen_renderer.h"
#include "widget_frames.h"

namespace
{
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr int kFrames = 600;
constexpr int kColumns = 4;

const char* const kTemplates = R"(<?xml version="1.0" encoding="UTF-8"?><T><scroll_template id="sb"/>
    <table_template id="tt" scroll_template="sb" lines_image="lines" default_back_image="cell"
        default_selection_back="cell"/></T>)";

// Pictures of one colour by name, uploaded to the device.
class CPictures : public lk::graphics::ITextureProvider
{
public:
    bool Add(const char* name, int16_t width, int16_t height, uint32_t colour)
    {
        auto surface =
            std::make_unique<lk::graphics::CSurface>(static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, 1);
        surface->AllocPixels();
        const std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
        std::memcpy(surface->GetPixels(), pixels.data(), pixels.size() * sizeof(uint32_t));
        const bool uploaded = surface->Upload();
        surface->FreePixels();
        m_Textures[name] = std::make_unique<lk::graphics::CTexture>(surface.get(), lk::test::ImageDesc(name, width, height),
                                                                    nullptr);
        // The texture holds the surface; once it lets go, the graphics factory frees it.
        static_cast<void>(surface.release());
        return uploaded;
    }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        const auto found = m_Textures.find(id.c_str());
        return found != m_Textures.end() ? found->second.get() : nullptr;
    }

private:
    std::map<std::string, std::unique_ptr<lk::graphics::CTexture>> m_Textures;
};

boost::intrusive_ptr<lk::gui::CTableWidget> MakeTable(lk::fonts::CFont* font, int rows)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><table_widget id="t" table_template="tt"
        has_title="true" enable_selection="true" table_height="12"><rows>)";
    for (int r = 0; r <= rows; ++r)
    {
        xml += "<row>";
        for (int c = 0; c < kColumns; ++c)
            xml += c == 0 ? R"(<cell width="100" height="24" flex="1"/>)" : R"(<cell width="90" height="24"/>)";
        xml += "</row>";
    }
    xml += "</rows></table_widget>";
    lk::core::CSettings element;
    lk::core::CSettings templates;
    if (!element.LoadXmlString(xml.c_str()) || !templates.LoadXmlString(kTemplates))
        return nullptr;
    const lk::gui::TemplateLoadContext context{&templates.GetFirstGroup()};
    boost::intrusive_ptr<lk::gui::CTableWidget> table(new lk::gui::CTableWidget());
    static_cast<void>(table->LoadFromTemplate(element.GetFirstGroup(), &context));
    // A label in every cell; the table sizes and places them at its resize.
    for (int r = 0; r <= rows; ++r)
    {
        for (int c = 0; c < kColumns; ++c)
        {
            const std::u16string text = lk::Utf8ToWide("r" + std::to_string(r) + " c" + std::to_string(c));
            boost::intrusive_ptr<lk::gui::CLabelWidget> label(
                new lk::gui::CLabelWidget(font, text, lk::String<char, 88>(), 0, 0));
            label->SetSize(80.0f, 24.0f);
            table->GetCellWidget(r, c)->AddChild(label);
        }
    }
    table->SetSize(static_cast<float>(kWidth), 12.0f * 24.0f);
    table->SelectRow(rows / 2);
    return table;
}

// CPU microseconds per frame of scrolling the body and drawing the table.
double UsPerFrame(lk::graphics::CRenderer& renderer, lk::fonts::CFont* font, int rows)
{
    auto table = MakeTable(font, rows);
    if (!table || !table->GetScrollBar())
        return -1.0;
    const float range = table->GetScrollBar()->GetMaxValue() - table->GetScrollBar()->GetPageSize();
    return lk::bench::WidgetUsPerFrame(renderer, *table, kFrames, [&](int frame) {
        table->GetScrollBar()->SetValue(static_cast<float>((frame + 20) * 7 % static_cast<int>(range + 1.0f)));
    });
}
} // namespace

int main()
{
    COffscreenRenderer offscreen("table", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    std::unique_ptr<lk::graphics::CSurface> atlas = lk::test::LoadSampleFontAtlas();
    lk::test::FontFixture font;
    if (!atlas || !font.LoadSampleFont(atlas.get()))
    {
        std::fprintf(stderr, "table: the sample font could not be loaded\n");
        return 1;
    }
    // Drawn text references the atlas: once the font lets go of it, the graphics factory frees it.
    static_cast<void>(atlas.release());
    CPictures pictures;
    if (!pictures.Add("cell", 8, 8, 0xFF203040u) || !pictures.Add("lines", 75, 3, 0xFFD9A94Au))
    {
        std::fprintf(stderr, "table: the pictures could not be uploaded\n");
        return 1;
    }
    lk::graphics::CTexture::SetProvider(&pictures);
    const double shortUs = UsPerFrame(offscreen.Renderer(), &font.font, 20);
    const double longUs = UsPerFrame(offscreen.Renderer(), &font.font, 500);
    lk::graphics::CTexture::SetProvider(nullptr);
    if (shortUs <= 0 || longUs <= 0)
    {
        std::fprintf(stderr, "table: nothing could be drawn\n");
        return 1;
    }
    std::printf("table: us per frame (scroll, update, draw): 20 rows %.1f, 500 rows %.1f (%.2fx; goal at most "
                "1.5x)\n",
                shortUs, longUs, longUs / shortUs);
    return 0;
}
