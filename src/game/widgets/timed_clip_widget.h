#pragma once
// A clip widget that plays its clip not at the clip's own pace but stretched or squeezed over a span of real time
// (the visual duration), and reports when that span is over: the recharge indicators of the game. It counts the
// milliseconds by which the root time line advanced at each frame; the clip shows the same fraction of its clip
// duration.
#include <cstdint>
#include <functional>

#include "gui/widgets/clip_widget.h"

namespace game
{
class CTimedClipWidget : public lk::gui::CClipWidget
{
public:
    // stopped is false only when a span of a clip that is not cycled played to its end.
    using FinishCallback = std::function<void(CTimedClipWidget*, bool stopped)>;
    // The largest unsigned value: a span that never ends in practice.
    static constexpr uint32_t kNoDuration = 0xFFFFFFFFu;

    CTimedClipWidget();
    ~CTimedClipWidget() override;

    // The clip, its duration (without looping objects) as both spans, then "clip_duration", "visual_duration" and
    // "cycled".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void OnUpdate() override;
    lk::gui::WidgetPtr Clone() const override { return new CTimedClipWidget(*this); }

    void Restart();
    void Pause();
    void Resume();
    // Rewinds the clip and tells the callback (this, true); the updates go on counting.
    void Stop();
    void SetClipDuration(uint32_t ms) { m_ClipDuration = ms; }
    void SetCycled(bool cycled) { m_Cycled = cycled; }
    // A span under way keeps the fraction done.
    void SetVisualDuration(uint32_t ms);
    void SetProgress(float fraction);
    void SetFinishCallback(FinishCallback callback) { m_FinishCallback = std::move(callback); }
    void FireFinishCallback(bool stopped);
    // Ends the span by code: told as stopped, then played again from 0.
    void Finish();

    uint32_t GetClipDuration() const { return m_ClipDuration; }
    uint32_t GetVisualDuration() const { return m_VisualDuration; }
    bool IsCycled() const { return m_Cycled; }
    bool IsPaused() const { return m_Paused; }
    // Real time played so far; -1 after a stop or an end.
    int32_t GetElapsed() const { return m_Elapsed; }
    float GetProgress() const { return m_Progress; }

protected:
    // The clip widget's part and the settings; the callback stays with the source.
    CTimedClipWidget(const CTimedClipWidget& source);

private:
    // The end of a span of a clip that is not cycled.
    void Complete(bool stopped);

    uint32_t m_ClipDuration = kNoDuration;
    uint32_t m_VisualDuration = kNoDuration;
    bool m_Cycled = false;
    FinishCallback m_FinishCallback;
    int32_t m_Elapsed = -1;
    float m_Progress = 0.0f;
    bool m_Paused = false;
};

lk::gui::WidgetPtr CreateTimedClipWidget();
// Registers the type "timed_clip_widget".
void RegisterTimedClipWidgetType();
} // namespace game
