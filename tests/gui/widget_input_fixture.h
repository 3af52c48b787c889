#pragma once
// Widgets under a recording window, driven as the widget manager drives its root: pointer input in both routing
// passes, game time moved by hand with a tree update per frame, and a recording audio manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/time/hand_clock.h"
#include "gui/gui_test_widgets.h"
#include "sound/recording_audio_manager.h"

namespace lk::test
{
class WidgetInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&m_Now));
        // The first tick swallows the time system's start-up offset.
        lk::core::GetTimeSystem()->Tick();
        m_Audio = CRecordingAudioManager::Install();
        lk::graphics::CTexture::SetProvider(&m_Sizes);
        m_Window = new CRecordingWindow(&m_Journal, "window");
        m_Window->SetSize(800, 600);
    }
    void TearDown() override
    {
        m_Window.reset();
        lk::graphics::CTexture::SetProvider(nullptr);
        lk::sound::DestroyAudioManager();
        lk::core::ResetTimeSystem();
    }

    void Move(lk::misc::IntVector p)
    {
        m_Window->OnMouseMove(p, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Window->OnMouseMove(p, 0, lk::gui::CBaseWidget::kBroadcastPass);
    }
    void Down(lk::misc::IntVector p)
    {
        m_Window->OnMouseDown(p, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Window->OnMouseDown(p, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
    }
    void Up(lk::misc::IntVector p)
    {
        m_Window->OnMouseUp(p, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Window->OnMouseUp(p, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
    }
    void DoubleClick(lk::misc::IntVector p)
    {
        m_Window->OnDoubleClick(p, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Window->OnDoubleClick(p, 0, lk::gui::CBaseWidget::kBroadcastPass);
    }
    // Game time passes and the tree updates.
    void Frame(int32_t ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
        m_Window->UpdateTree();
    }
    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(m_Journal.begin(), m_Journal.end(), entry));
    }

    double m_Now = 1000.0;
    Journal m_Journal;
    CImageSizes m_Sizes;
    CRecordingAudioManager* m_Audio = nullptr;
    boost::intrusive_ptr<CRecordingWindow> m_Window;
};
} // namespace lk::test
