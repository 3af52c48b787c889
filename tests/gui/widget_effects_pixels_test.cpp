// A mask effect and a Flash widget drawn on the OpenGL device: the mask multiplies the alpha of a widget and
// its children by the mask laid over the widget, and the Flash widget stretches its movie's frame (from a fake
// movie player) over its rectangle. Expected colours are blended here on the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/fake_movie_player.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "gui/gui_test_widgets.h"
#include "gui/mask_effect.h"
#include "gui/widget_types.h"
#include "gui/widgets/flash_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/window.h"
#include "platform/window/window.h"

namespace
{
using lk::misc::Color;

constexpr int kGrey = 64;
// The design area (200 x 100) stands 25 rows down in the 200 x 150 window.
constexpr int kTop = 25;

// A colour of the source blended over the grey background by its alpha, as 0xAARRGGBB (alpha: the batcher
// adds the source's alpha squared to the opaque background, so it stays opaque).
uint32_t OverGrey(float r, float g, float b, float a)
{
    auto channel = [a](float c) { return static_cast<uint32_t>(std::lround(c * a + kGrey * (1.0f - a))); };
    return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Channels within 2 of each other: the GPU rounds its blends its own way.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

class WidgetEffectsPixels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lk::plat::InitVideo());
        m_GL = std::make_unique<lk::test::CGLRenderer>();
        ASSERT_NE(m_GL->renderer.GetDevice().Get(), nullptr);
        lk::res::CShadersFactory::CreateInstance();
        lk::graphics::CTexture::SetProvider(&m_Pictures);
    }
    void TearDown() override
    {
        lk::graphics::CTexture::SetProvider(nullptr);
        lk::res::CShadersFactory::DestroyInstance();
        m_GL.reset();
        lk::plat::SetMoviePlayerBackend({});
    }
    // One frame of the tree over a grey design area; the pixels are read before the frame ends.
    template <class Probe> void Frame(const lk::gui::WidgetPtr& widget, const Probe& probe)
    {
        lk::gui::WidgetPtr root(new lk::test::CBoxWidget(0, 0, 200, 100, {kGrey, kGrey, kGrey, 255}));
        root->AddChild(widget);
        root->UpdateTree();
        ASSERT_TRUE(m_GL->renderer.BeginFrame());
        root->RenderTree(m_GL->renderer);
        probe();
        EXPECT_TRUE(m_GL->renderer.EndFrame());
    }
    uint32_t Pixel(int x, int y) { return m_GL->Pixel(x, y + kTop); }

    lk::test::CImageSizes m_Pictures;
    std::unique_ptr<lk::test::CGLRenderer> m_GL;
};

TEST_F(WidgetEffectsPixels, AMaskEffectMultipliesTheAlphaOfTheWidgetAndItsChildren)
{
    // A 40 x 20 mask: opaque on its left quarter, half on the next, clear on the right half.
    std::vector<uint32_t> mask(40 * 20);
    for (size_t i = 0; i < mask.size(); ++i)
    {
        const size_t x = i % 40;
        mask[i] = (x < 10 ? 0xFF000000u : x < 20 ? 0x80000000u : 0u) | 0xFFFFFFu;
    }
    m_Pictures.AddPixels("mask", 40, 20, mask);
    // A red picture 40 x 10 at (20, 30) with a blue one below it as its child; the mask lies over the red one's
    // corner and so over both.
    m_Pictures.AddPixels("red", 40, 10, std::vector<uint32_t>(40 * 10, 0xFFFF0000u));
    m_Pictures.AddPixels("blue", 40, 10, std::vector<uint32_t>(40 * 10, 0xFF0000FFu));
    auto makeBox = [](float x, float y) {
        boost::intrusive_ptr<lk::gui::CImageWidget> box(new lk::gui::CImageWidget("red"));
        box->SetPositionXY(x, y);
        boost::intrusive_ptr<lk::gui::CImageWidget> child(new lk::gui::CImageWidget("blue"));
        child->SetPositionXY(0, 10);
        box->AddChild(child);
        return box;
    };
    const boost::intrusive_ptr<lk::gui::CImageWidget> box = makeBox(20, 30);
    boost::intrusive_ptr<lk::gui::CMaskEffect> effect(new lk::gui::CMaskEffect(std::string("mask")));
    ASSERT_NE(effect->GetControl()->GetMaskTexture(), nullptr);
    box->AddEffect(effect);
    // A copy of the effect has a mask control of its own on the same mask.
    const lk::gui::EffectPtr copiedEffect = effect->Clone();
    auto* copied = dynamic_cast<lk::gui::CMaskEffect*>(copiedEffect.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->GetControl(), effect->GetControl());
    EXPECT_EQ(copied->GetControl()->GetMaskTexture(), effect->GetControl()->GetMaskTexture());
    const boost::intrusive_ptr<lk::gui::CImageWidget> copy = makeBox(120, 30);
    copy->AddEffect(copiedEffect);

    const float half = 128.0f / 255.0f;
    struct Probe
    {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {25, 33, OverGrey(255, 0, 0, 1)},     {35, 33, OverGrey(255, 0, 0, half)}, {50, 33, OverGrey(0, 0, 0, 0)},
        {25, 45, OverGrey(0, 0, 255, 1)},     {35, 45, OverGrey(0, 0, 255, half)}, {55, 45, OverGrey(0, 0, 0, 0)},
        {15, 33, OverGrey(0, 0, 0, 0)},    // outside the box
        {125, 33, OverGrey(255, 0, 0, 1)}, // the copy, masked from its own corner
        {135, 45, OverGrey(0, 0, 255, half)}, {150, 33, OverGrey(0, 0, 0, 0)},
    };
    lk::gui::WidgetPtr both(new lk::gui::CWidget());
    both->SetSize(200, 100);
    both->AddChild(box);
    both->AddChild(copy);
    Frame(both, [&] {
        for (const Probe& p : probes)
            EXPECT_TRUE(Near(Pixel(p.x, p.y), p.colour)) << p.x << "," << p.y;
    });
}

TEST_F(WidgetEffectsPixels, AMaskFollowsItsWidgetInsideAnOffsetWindowUnderAScaledView)
{
    // A 300 x 250 window: the design area is scaled by 1.5 and stands 50 rows down.
    lk::res::CShadersFactory::DestroyInstance();
    m_GL.reset();
    m_GL = std::make_unique<lk::test::CGLRenderer>(300, 250);
    lk::res::CShadersFactory::CreateInstance();
    lk::graphics::CTexture::SetProvider(&m_Pictures);
    // A 40 x 20 mask of 10 x 10 blocks of different alphas over a green picture 60 x 30, which is at (50, 20) in
    // a window at (30, 10).
    constexpr uint32_t kAlphas[8] = {255, 128, 0, 192, 64, 255, 32, 0};
    std::vector<uint32_t> mask(40 * 20);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = kAlphas[i / 40 / 10 * 4 + i % 40 / 10] << 24 | 0xFFFFFFu;
    m_Pictures.AddPixels("blocks", 40, 20, mask);
    m_Pictures.AddPixels("green", 60, 30, std::vector<uint32_t>(60 * 30, 0xFF00FF00u));
    boost::intrusive_ptr<lk::gui::CImageWidget> picture(new lk::gui::CImageWidget("green"));
    picture->SetPositionXY(50, 20);
    picture->AddEffect(new lk::gui::CMaskEffect(std::string("blocks")));
    lk::gui::WindowPtr window(new lk::gui::CWindow());
    window->SetPositionXY(30, 10);
    window->SetSize(150, 80);
    window->AddChild(picture);
    Frame(window, [&] {
        const lk::graphics::ViewportRect view = m_GL->renderer.GetAspectViewport();
        ASSERT_EQ(view.width, 300.0f);
        ASSERT_EQ(view.y, 50.0f);
        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_TRUE(m_GL->renderer.TakeScreenshot(shot, w, h));
        ASSERT_EQ(shot.size(), static_cast<size_t>(300 * 250));
        int compared = 0;
        // Every pixel whose centre lies under a block, away from the block's edges that filtering blends.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float lx = (static_cast<float>(x) + 0.5f) / 1.5f - 80.0f;
                const float ly = (static_cast<float>(y) + 0.5f - 50.0f) / 1.5f - 30.0f;
                if (lx < 0.0f || ly < 0.0f || lx >= 40.0f || ly >= 20.0f)
                    continue;
                const float bx = std::fmod(lx, 10.0f);
                const float by = std::fmod(ly, 10.0f);
                if (bx < 1.5f || bx > 8.5f || by < 1.5f || by > 8.5f)
                    continue;
                const uint32_t alpha = kAlphas[static_cast<int>(ly) / 10 * 4 + static_cast<int>(lx) / 10];
                ++compared;
                EXPECT_TRUE(
                    Near(shot[static_cast<size_t>(y * w + x)], OverGrey(0, 255, 0, static_cast<float>(alpha) / 255.0f)))
                    << x << "," << y;
            }
        EXPECT_GT(compared, 500);
    });
}

TEST_F(WidgetEffectsPixels, AFlashWidgetStretchesItsMovieFrameOverItsRectangle)
{
    std::vector<lk::test::FakePlayer*> players;
    lk::plat::SetMoviePlayerBackend([&players](lk::plat::IMoviePlayerEvents*) {
        auto player = std::make_unique<lk::test::FakePlayer>();
        players.push_back(player.get());
        return player;
    });
    // Made by its type name it has an empty movie and draws nothing.
    lk::gui::RegisterEngineWidgetTypes();
    lk::gui::WidgetPtr made = lk::gui::CreateWidget("flash_widget");
    auto* flash = dynamic_cast<lk::gui::CFlashWidget*>(made.get());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetSize(), (lk::misc::FloatVector{0, 0}));
    EXPECT_EQ(flash->Clone(), nullptr) << "a Flash widget is never copied";

    // An 8 x 4 movie (the fake fills its frames with 0x5A bytes) stretched over 40 x 20 at (30, 40).
    flash->LoadMovie(u"movies/intro.swf", 8, 4, "intro_music");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]->loaded.size(), 1u);
    EXPECT_EQ(flash->GetPlayer().GetState(), lk::graphics::CFlash::STATE_PLAYING);
    EXPECT_EQ(flash->GetSize(), (lk::misc::FloatVector{8, 4}));
    flash->SetPositionXY(30, 40);
    flash->SetSize(40, 20);
    const float a = 0x5A / 255.0f;
    Frame(made, [&] {
        EXPECT_TRUE(Near(Pixel(31, 41), OverGrey(0x5A, 0x5A, 0x5A, a)));
        EXPECT_TRUE(Near(Pixel(68, 58), OverGrey(0x5A, 0x5A, 0x5A, a)));
        EXPECT_TRUE(Near(Pixel(72, 50), OverGrey(0, 0, 0, 0)));
        EXPECT_TRUE(Near(Pixel(50, 62), OverGrey(0, 0, 0, 0)));
    });
    EXPECT_EQ(players[0]->draws, 1);

    // The movie ends: the widget's update stops it.
    players[0]->ended = true;
    made->UpdateTree();
    EXPECT_EQ(flash->GetPlayer().GetState(), lk::graphics::CFlash::STATE_STOPPED);
}
} // namespace
