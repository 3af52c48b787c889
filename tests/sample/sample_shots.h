#pragma once
// What the sample's end-to-end page tests share: a time that moves by a fixed step at every reading, and the
// sample application keeping every frame it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sample/sample_application.h"
#include "sample_design_mode.h"

namespace lk::test
{
// A part of the picture on a grid of cells of design units, each cell the average of the window pixels it
// covers: small enough to keep, the same whatever the window's size, and blind to a pixel's rounding. The part
// is the design rectangle `part` (left, top, width, height), cut into columns x rows cells.
inline std::vector<uint32_t> DesignCells(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                         const lk::graphics::ViewportRect& view, lk::misc::IntVector design,
                                         const float part[4], int32_t columns, int32_t rows)
{
    std::vector<uint32_t> out(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    const float left = part[0];
    const float top = part[1];
    const float sx = view.width / static_cast<float>(design.x) * part[2] / static_cast<float>(columns);
    const float sy = view.height / static_cast<float>(design.y) * part[3] / static_cast<float>(rows);
    const float ox = view.x + left * view.width / static_cast<float>(design.x);
    const float oy = view.y + top * view.height / static_cast<float>(design.y);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t x0 = std::clamp(static_cast<int32_t>(ox + sx * static_cast<float>(column)), 0, width - 1);
            const int32_t y0 = std::clamp(static_cast<int32_t>(oy + sy * static_cast<float>(row)), 0, height - 1);
            const int32_t x1 =
                std::min(width, std::max(x0 + 1, static_cast<int32_t>(ox + sx * static_cast<float>(column + 1))));
            const int32_t y1 =
                std::min(height, std::max(y0 + 1, static_cast<int32_t>(oy + sy * static_cast<float>(row + 1))));
            uint32_t sums[3] = {};
            uint32_t n = 0;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                        sums[c] += (pixels[static_cast<size_t>(y * width + x)] >> (8 * c)) & 0xFF;
            n = std::max(n, 1u);
            out[static_cast<size_t>(row * columns + column)] =
                0xFF000000u | ((sums[2] / n) << 16) | ((sums[1] / n) << 8) | (sums[0] / n);
        }
    return out;
}

class CSteppingTime : public lk::core::ITimeSource
{
public:
    explicit CSteppingTime(double stepMs) : m_Step(stepMs) {}
    double GetMs() override { return m_Ms += m_Step; }

private:
    double m_Step;
    double m_Ms = 1000.0;
};

// What a test of the sample's pages needs around the application: the resource manager, the strings and a time
// that moves by stepMs at every reading; all gone with it.
struct CSamplePageSession
{
    explicit CSamplePageSession(double stepMs)
    {
        lk::core::ResetTimeSystem(std::make_unique<CSteppingTime>(stepMs));
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
    }
    ~CSamplePageSession()
    {
        lk::core::ResetTimeSystem();
        lk::res::CResourceManager::DestroyInstance();
    }
    CSamplePageSession(const CSamplePageSession&) = delete;
    CSamplePageSession& operator=(const CSamplePageSession&) = delete;
};

// Keeps every frame it draws, read back before it is presented.
class CShotsApplication : public CDesignMode<CSampleApplication>
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CSampleApplication::OnRender(renderer);
        std::vector<uint32_t> shot;
        EXPECT_TRUE(renderer.TakeScreenshot(shot, m_Width, m_Height));
        m_Shots.push_back(std::move(shot));
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
    }
    // Shows the page of that title and draws frames of it; false when the sample has no such page.
    [[nodiscard]] bool DrawPage(const std::u16string& title, int frames)
    {
        const size_t page = FindPage(title);
        if (page >= GetPageCount())
            return false;
        ShowPage(page);
        for (int frame = 0; frame < frames; ++frame)
        {
            Update();
            Render();
        }
        return true;
    }
    std::vector<std::vector<uint32_t>> m_Shots;
    lk::graphics::ViewportRect m_View;
    lk::misc::IntVector m_Design;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
} // namespace lk::test
