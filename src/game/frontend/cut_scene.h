#pragma once
// Cut-scenes: a full-window video with optional subtitles and a skip button, shown over the game window by the
// script command "cut_scene" (which waits until it has closed). Each cut-scene id selects a row of the table of
// "properties/cutscenes.xml" and names the packages that hold its assets.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/misc/fixed_string.h"
#include "game/play/game_command.h"
#include "game/widgets/base_game_window.h"

namespace lk::core
{
class CSettingsGroup;
}
namespace lk::gui
{
class CClipWidget;
}

namespace game
{
class CVideoWidget;

struct CutSceneInfo
{
    lk::String<char, 88> m_Video;
    lk::String<char, 88> m_Subtitles;
    bool m_EnableSkip = false;
    // Milliseconds.
    float m_SkipTime = 0.0f;
    bool m_SkipFadeIn = false;
    bool m_WithAlpha = false;
};

using CutSceneTable = std::map<std::string, CutSceneInfo>;

// The rows of the group "CutScenes" directly under the root, in document order, into the table: a repeated id
// replaces video and subtitles and only the flags it states. A row whose id, video or subtitles is too long for a
// name is logged and skipped; a "skip_time" that is not a number as a whole is logged and read as 0.
void ReadCutSceneTable(const lk::core::CSettingsGroup& root, CutSceneTable& table);
// "properties/cutscenes.xml" joined to the description's settings, then its rows into the process's table.
void LoadCutSceneTable();
// The row of the id, added with defaults when there is none; the first call of the process loads the table.
CutSceneInfo& GetCutSceneInfo(const std::string& id);
// The delay before the skip button shows: the skip time cut to whole milliseconds, kept within the delays an action
// can have.
uint32_t GetSkipDelay(float skipTime);

class CCutScene : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "cutscene_window";

    // The template, the skip button hidden (or dropped), and the packages of the id loaded at once.
    explicit CCutScene(const std::string& id);
    ~CCutScene() override;

    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    // The black backdrop unless the video is translucent, then the children.
    void Draw(lk::graphics::CRenderer& renderer) override;
    // Closes once the video has reached its end.
    void OnUpdate() override;
    // A window over the cut-scene holds the video and the subtitles until it goes.
    void ShowModal(lk::gui::WindowPtr window) override;
    void CloseModal() override;
    // Sounds paused, video and subtitles started; without a video the cut-scene ends at once.
    void OnShow() override;
    // Ends the cut-scene at the owner's next update; every request queues its own, and only the first closes.
    int32_t Close() override;

    const CutSceneInfo& GetInfo() const { return *m_Info; }
    CVideoWidget* GetVideoWidget() const { return m_VideoWidget; }
    lk::gui::CClipWidget* GetSubtitlesWidget() const { return m_SubtitlesWidget; }

private:
    // The owner's delayed step: sounds resumed, then the game window's own close.
    void CloseNow();

    CutSceneInfo* m_Info;
    CVideoWidget* m_VideoWidget = nullptr;
    lk::gui::CClipWidget* m_SubtitlesWidget = nullptr;
};

// "cut_scene": the cut-scene of the first argument's value shown modally over the game window that runs the level;
// complete when it has closed. Without that game window it completes at once (logged).
class CCutSceneCommand : public CGameCommand
{
public:
    CCutSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    ~CCutSceneCommand() override;

private:
    void OnClosed();

    // The window's "closed" handler reaches the command through this only while the command lives.
    std::shared_ptr<CCutSceneCommand*> m_Self;
};

void RegisterCutSceneCommand();
} // namespace game
