#pragma once
// Stock widgets drawn on the recording device: a 400 x 300 design area in a window of that size, pictures by
// name from the test, and the vertices of every draw call of one frame.
#include <algorithm>
#include <ostream>
#include <vector>

#include "graphics/render_effect_fixture.h"
#include "graphics/shaders_factory.h"
#include "gui/gui_test_widgets.h"
#include "platform/gpu/null_device.h"

namespace lk::test
{
class WidgetDrawTest : public RenderEffectDeviceTest
{
protected:
    void SetUp() override
    {
        RenderEffectDeviceTest::SetUp();
        Start(400, 300, 400, 300);
        lk::res::CShadersFactory::CreateInstance();
        lk::graphics::CTexture::SetProvider(&m_Pictures);
    }
    void TearDown() override
    {
        lk::graphics::CTexture::SetProvider(nullptr);
        lk::res::CShadersFactory::DestroyInstance();
        RenderEffectDeviceTest::TearDown();
    }
    // The vertices (in window pixels, half a pixel up and left) of every draw of one frame of the tree.
    std::vector<lk::plat::gpu::Vertex> DrawnVertices(lk::gui::CBaseWidget& widget)
    {
        RecordFrame([&] { widget.RenderTree(m_Renderer); });
        std::vector<lk::plat::gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == lk::plat::gpu::CallKind::Draw)
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }
    struct Bounds
    {
        float left, top, right, bottom;
        // Within a thousandth of a pixel: clipping computes its edges.
        bool operator==(const Bounds& o) const
        {
            auto near = [](float a, float b) { return a - b < 1e-3f && b - a < 1e-3f; };
            return near(left, o.left) && near(top, o.top) && near(right, o.right) && near(bottom, o.bottom);
        }
        friend void PrintTo(const Bounds& b, std::ostream* out)
        {
            *out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
        }
    };
    static Bounds BoundsOf(const std::vector<lk::plat::gpu::Vertex>& vertices)
    {
        Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& v : vertices)
            b = {std::min(b.left, v.x), std::min(b.top, v.y), std::max(b.right, v.x), std::max(b.bottom, v.y)};
        return b;
    }
    // A picture of one colour with a surface, so that it can be drawn.
    void AddPicture(const char* name, int16_t width, int16_t height, uint32_t colour = 0xFFFFFFFFu)
    {
        m_Pictures.AddPixels(name, width, height,
                             std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), colour));
    }

    CImageSizes m_Pictures;
};
} // namespace lk::test
