#pragma once
// What the showcase's end-to-end page tests share: a time that moves by a fixed step at every reading, and the
// showcase application keeping every frame it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/app/design_mode.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"

namespace lk::test
{
class CSteppingTime : public lk::core::ITimeSource
{
public:
    explicit CSteppingTime(double stepMs) : m_Step(stepMs) {}
    double GetMs() override { return m_Ms += m_Step; }

private:
    double m_Step;
    double m_Ms = 1000.0;
};

// What a test of the showcase's pages needs around the application: the resource manager, the strings and a time
// that moves by stepMs at every reading; all gone with it.
struct CShowcasePageSession
{
    explicit CShowcasePageSession(double stepMs)
    {
        lk::core::ResetTimeSystem(std::make_unique<CSteppingTime>(stepMs));
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
    }
    ~CShowcasePageSession()
    {
        lk::core::ResetTimeSystem();
        lk::res::CResourceManager::DestroyInstance();
    }
    CShowcasePageSession(const CShowcasePageSession&) = delete;
    CShowcasePageSession& operator=(const CShowcasePageSession&) = delete;
};

// Keeps every frame it draws, read back before it is presented.
class CShotsApplication : public CDesignMode<CShowcaseApplication>
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CShowcaseApplication::OnRender(renderer);
        std::vector<uint32_t> shot;
        EXPECT_TRUE(renderer.TakeScreenshot(shot, m_Width, m_Height));
        m_Shots.push_back(std::move(shot));
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
    }
    // Shows the page of that title and draws frames of it; false when the showcase has no such page.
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
