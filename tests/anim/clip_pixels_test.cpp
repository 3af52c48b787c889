// A clip drawn on the OpenGL device (SDL's offscreen driver) at set times: a turning image moving across, a nested
// clip whose own image swings to and fro, and a text object in the sample's font. Each frame is compared with a
// reference picture (LK_WRITE_REFERENCE=1 writes them anew); independently of the references, the moving image
// must be where its keys put it, also when the clip is mirrored.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clip_test_fixture.h"
#include "anim/text_object.h"
#include "graphics/font_fixture.h"
#include "graphics/graphics_fixture.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace
{
// The window is larger than the 200 x 150 outer clip, which leaves margins of 20 and 15 pixels
// when the clip is centred.
constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 180;

// The box travels from x = 30 to 170 in 1000 ms while making a quarter turn, so at 500 it is at
// 100, turned by an eighth. The nested clip's corners span 80 x 40, its asset's own size, so it is
// drawn unscaled.
const char* const kOuter = R"(<?xml version="1.0"?><Clip w="200" h="150">
  <image id="box" i_id="red" vis="true" at="2" p="30 75">
    <kp t="0" p="30 75" py="-15 -15 15 -15 15 15 -15 15" c="-1" itpl="true"/>
    <kp t="1000" p="170 75" py="-15 -15 15 -15 15 15 -15 15" a="1.5707964" c="-1"/>
  </image>
  <clip id="inner" clip_id="inner" vis="true" p="100 30" py="-40 -20 40 -20 40 20 -40 20"/>
  <text id="label" vis="true" tx_fl="146" bnd="0 0 100 20" p="100 130" py="-50 -10 50 -10 50 10 -50 10"/>
</Clip>)";

// At 500 the dot is at (40, 20), the middle of this clip, which falls on the nested object's
// position (100, 30) in the outer clip.
const char* const kInner = R"(<?xml version="1.0"?><Clip w="80" h="40">
  <image id="dot" i_id="blue" vis="true" at="2">
    <kp t="0" p="10 20" py="-8 -8 8 -8 8 8 -8 8" c="-1" itpl="true"/>
    <kp t="1000" p="70 20" py="-8 -8 8 -8 8 8 -8 8" c="-1"/>
  </image>
</Clip>)";

// Solid pictures by name.
class CTextures : public lk::graphics::ITextureProvider
{
public:
    // Makes an 8 x 8 picture of one colour, 64 pixels. A failed ASSERT leaves only this function,
    // not the test; the name then stays unknown and GetTexture returns null for it.
    void Add(const char* name, uint32_t argb)
    {
        auto surface = std::make_unique<lk::graphics::CSurface>(8, 8, 0, 1);
        surface->AllocPixels();
        auto* pixels = reinterpret_cast<uint32_t*>(surface->GetPixels());
        std::fill(pixels, pixels + 64, argb);
        ASSERT_TRUE(surface->Upload());
        m_Textures[name] = std::make_unique<lk::graphics::CTexture>(surface.get());
        // The texture was made from a raw pointer to the surface, so the surface is kept for as
        // long as the texture.
        m_Surfaces.push_back(std::move(surface));
    }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        auto it = m_Textures.find(id.c_str());
        return it != m_Textures.end() ? it->second.get() : nullptr;
    }

private:
    // Members are destroyed in reverse order, so the textures go before the surfaces they were
    // made from; keep this order.
    std::vector<std::unique_ptr<lk::graphics::CSurface>> m_Surfaces;
    std::map<std::string, std::unique_ptr<lk::graphics::CTexture>> m_Textures;
};

class ClipPixelsTest : public lk::test::ClipClockTest
{
};
} // namespace

TEST_F(ClipPixelsTest, FramesAtSetTimesMatchTheReferences)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    // Declared outside the renderer's scope because the pictures are compared after the device and
    // the video system are gone.
    std::vector<std::vector<uint32_t>> shots;
    {
        // The nested scopes set the order of destruction: the clip first, then the font, atlas and
        // textures, then the renderer, so that nothing made on the device outlives it.
        lk::test::CGLRenderer gl(kWidth, kHeight, kWidth, kHeight, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        {
            lk::graphics::CRenderer& renderer = gl.renderer;
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);

            auto textures = std::make_unique<CTextures>();
            textures->Add("red", 0xFFE04030u);
            textures->Add("blue", 0xFF3060F0u);
            // The provider is a raw pointer to a local, so it is set before the clips load and
            // taken away before the textures are destroyed.
            lk::graphics::CTexture::SetProvider(textures.get());
            auto atlas = lk::test::LoadSampleFontAtlas();
            ASSERT_NE(atlas, nullptr);
            lk::test::FontFixture fx;
            ASSERT_TRUE(fx.LoadSampleFont(atlas.get()));

            ASSERT_TRUE(AddClip("inner", kInner));
            ASSERT_TRUE(AddClip("outer", kOuter));
            {
                lk::misc::anim::CClip clip;
                ASSERT_TRUE(clip.Load("outer", true));
                auto* label = static_cast<lk::misc::anim::CTextObject*>(clip.FindObject("label"));
                label->SetFont(&fx.font);
                label->SetTextAnsi("Lantern Keep");
                // The position is the centre of the clip, so the middle of the window centres it.
                clip.SetPosition({kWidth / 2.0f, kHeight / 2.0f});

                // The three times, then the first again mirrored left to right about the clip's position.
                for (const int32_t time : {0, 500, 1500, 0})
                {
                    // Three shots taken means this is the fourth round, the mirrored one; the flag
                    // is set before the time and the drawing.
                    if (shots.size() == 3)
                        clip.SetFlags(lk::misc::anim::CClip::kMirrorX);
                    clip.SetTime(time);
                    ASSERT_TRUE(renderer.BeginFrame());
                    renderer.Clear(lk::misc::Color(20, 24, 32, 255));
                    clip.Render(renderer);
                    std::vector<uint32_t> shot;
                    int32_t w = 0;
                    int32_t h = 0;
                    // The picture is read after drawing and before EndFrame, while the frame is
                    // still open.
                    ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
                    ASSERT_EQ(w, kWidth);
                    ASSERT_EQ(h, kHeight);
                    EXPECT_TRUE(renderer.EndFrame());
                    shots.push_back(std::move(shot));
                }
            }
            lk::graphics::CTexture::SetProvider(nullptr);
        }
    }
    // The device is destroyed after the renderer's scope has ended and before the video system it
    // runs on is shut down.
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
    ASSERT_EQ(shots.size(), 4u);

    // The clip's asset rectangle (200 x 150) is centred in the window: asset (x, y) is pixel (x + 20, y + 15).
    const auto pixel = [&](size_t shot, int32_t x, int32_t y) {
        // Rows are kWidth pixels long: asset (30, 75) is pixel (50, 90), index 90 * 240 + 50 =
        // 21650. The mask drops alpha, so colours compare as plain RGB.
        return shots[shot][static_cast<size_t>((y + 15) * kWidth + x + 20)] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(0, 30, 75), 0xE04030u);
    EXPECT_EQ(pixel(1, 100, 75), 0xE04030u);
    // At 500 the turned box reaches at most 15 * 1.414 = 21.2 from x = 100, so its starting place
    // must be bare.
    EXPECT_NE(pixel(1, 30, 75), 0xE04030u);
    EXPECT_EQ(pixel(2, 100, 75), 0xE04030u) << "ping-pong: on its way back at 1500";
    EXPECT_EQ(pixel(1, 100, 30), 0x3060F0u) << "the nested clip's dot is half way at 500";
    // Mirroring about the clip's middle, x = 100, takes 30 to 170.
    EXPECT_EQ(pixel(3, 170, 75), 0xE04030u) << "mirrored, the image starts on the right";
    EXPECT_NE(pixel(3, 30, 75), 0xE04030u);

    // The mirrored fourth shot has no reference picture; the two pixel checks above are all that
    // cover it.
    const char* const names[] = {"clip_frame_0.bmp", "clip_frame_500.bmp", "clip_frame_1500.bmp"};
    for (size_t i = 0; i < std::size(names); ++i)
    {
        const lk::test::PictureDifference diff = lk::test::CompareWithReference(
            std::string(LK_TEST_DATA_DIR) + "/anim/" + names[i], shots[i], kWidth, kHeight, 24);
        ASSERT_TRUE(diff.loaded) << names[i];
        // Three channels a pixel over 500 allows 0.2 percent of them to be off: 43200 * 3 / 500 =
        // 259, and the count must stay below that.
        EXPECT_LT(diff.offChannels, shots[i].size() * 3 / 500) << names[i] << ": worst difference " << diff.worst;
    }
}
