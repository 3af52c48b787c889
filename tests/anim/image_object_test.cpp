// Image objects drawn on the recording device: the mirror flags turn the picture on its quad, and moves smaller
// than a tenth of a unit leave the drawn quad where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "anim/image_object.h"
#include "graphics/graphics_fixture.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

using lk::misc::FloatVector;
using lk::misc::anim::CImageObject;
namespace gpu = lk::plat::gpu;

namespace
{
// Serves as its own texture provider, so an image object that asks for "pic" gets the fixture's 16
// x 16 texture; each test draws through Draw and compares the vertex TopLeft picks from the
// recorded frame.
class ImageObjectTest : public lk::test::RecordingRendererTest, public lk::graphics::ITextureProvider
{
protected:
    void SetUp() override
    {
        RecordingRendererTest::SetUp();
        lk::graphics::CTexture::SetProvider(this);
    }
    void TearDown() override
    {
        // The provider is a plain pointer to this fixture, so it is withdrawn before the fixture
        // goes away.
        lk::graphics::CTexture::SetProvider(nullptr);
        RecordingRendererTest::TearDown();
    }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        return id == lk::String<char, 88>("pic") ? &m_Texture : nullptr;
    }
    std::vector<gpu::Vertex> Draw(CImageObject& image)
    {
        return Frame([&](lk::graphics::CRenderer& r) { image.Render(r); });
    }
    // The drawn vertex nearest the top-left of the window.
    static gpu::Vertex TopLeft(const std::vector<gpu::Vertex>& v)
    {
        // The smallest x + y marks the top-left corner of an upright quad, whatever order its
        // vertices come in. The list must not be empty, as the result is dereferenced unchecked.
        return *std::min_element(v.begin(), v.end(),
                                 [](const gpu::Vertex& a, const gpu::Vertex& b) { return a.x + a.y < b.x + b.y; });
    }

    lk::graphics::CSurface m_Surface{16, 16, 0, 1};
    // Declared after the surface it points to, so it is built after it and destroyed before it.
    lk::graphics::CTexture m_Texture{&m_Surface};
};
} // namespace

TEST_F(ImageObjectTest, BothMirrorFlagsTurnThePictureHalfRound)
{
    CImageObject image("pic");
    image.SetPosition({100.0f, 50.0f});
    const gpu::Vertex plain = TopLeft(Draw(image));
    EXPECT_EQ(plain.u, 0.0f);
    EXPECT_EQ(plain.v, 0.0f);
    image.SetFlags(CImageObject::kMirrorX | CImageObject::kMirrorY);
    const gpu::Vertex turned = TopLeft(Draw(image));
    // The quad stays in place and only its texture coordinates swap: (0, 0) becomes (1, 1) at the
    // same corner.
    EXPECT_EQ(turned.x, plain.x);
    EXPECT_EQ(turned.y, plain.y);
    EXPECT_EQ(turned.u, 1.0f);
    EXPECT_EQ(turned.v, 1.0f);
}

TEST_F(ImageObjectTest, MovesBelowATenthOfAUnitAreIgnored)
{
    CImageObject image("pic");
    image.SetPosition({100.0f, 50.0f});
    const gpu::Vertex before = TopLeft(Draw(image));
    // Both steps, 0.05 in x and 0.09 in y, are under 0.1, so the stored position stays at (100,
    // 50) too.
    image.SetPosition({100.05f, 50.09f});
    EXPECT_EQ(TopLeft(Draw(image)).x, before.x);
    EXPECT_EQ(image.GetPosition(), (FloatVector{100.0f, 50.0f}));
    image.SetPosition({102.0f, 50.0f});
    EXPECT_FLOAT_EQ(TopLeft(Draw(image)).x, before.x + 2.0f);
}
