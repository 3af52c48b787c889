/*
 * Plays a video in a modal window over a game window while the script waits. A settings file fills
 * a table of rows by id; the command builds the window from its row and shows it over the game
 * window. The window closes when the video runs out or is missing, and its closed event completes
 * the command and updates the level. OnShow pauses all sound and CloseNow resumes it, so every way
 * of closing has to pass through CloseNow.
 */
#include "game/frontend/cut_scene.h"

#include <charconv>
#include <cmath>
#include <mutex>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/misc/virtual_keys.h"
#include "core/system/game_description.h"
#include "game/base/game_interfaces.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/video_widget.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "gui/widgets/clip_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"
#include "sound/audio_manager.h"

namespace game
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

namespace
{
constexpr const char* kTableFile = "properties/cutscenes.xml";

// Null when the key is absent.
const std::string* FindText(const CSettingsGroup& group, const char* key)
{
    const CSettingsGroup::Value* value = group.FindValue(SettingsName(key));
    return value != nullptr ? &value->text.str() : nullptr;
}

void ReadFlagValue(const CSettingsGroup& group, const char* key, bool& flag)
{
    // An absent key leaves the flag as it was.
    if (const std::string* text = FindText(group, key))
        flag = lk::misc::IsTrueText(*text);
}

// The whole text as a finite number; false when it is not one.
bool ParseSkipTime(const std::string& text, float& out)
{
    // An empty text is accepted as 0, so it causes no log line.
    if (text.empty())
    {
        out = 0.0f;
        return true;
    }
    const char* end = text.data() + text.size();
    float value = 0.0f;
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    // A number followed by anything else, such as "500ms", stops before the end and is refused;
    // "inf" and "nan" do parse, so they need the finite test.
    if (parsed.ec != std::errc() || parsed.ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool FitsName(const std::string& text, const char* what, const std::string& id)
{
    if (text.size() <= lk::String<char, 88>::kMaxLength)
        return true;
    LK_LOG("game", 3, "cut-scene table: the %s of the row '%.40s...' is longer than %zu characters; row skipped", what,
           id.c_str(), lk::String<char, 88>::kMaxLength);
    return false;
}

CutSceneTable& Table()
{
    static CutSceneTable table;
    return table;
}
} // namespace

void ReadCutSceneTable(const CSettingsGroup& root, CutSceneTable& table)
{
    const CSettingsGroup* scenes = root.FindGroup(SettingsName("CutScenes"), false);
    if (scenes == nullptr)
        return;
    for (const lk::core::SettingsGroupPtr& row : scenes->GetChildren())
    {
        // A row without an id is not skipped: it is stored under the empty id.
        const std::string* idText = FindText(*row, "id");
        const std::string id = idText != nullptr ? *idText : std::string();
        const std::string* video = FindText(*row, "video");
        const std::string* subtitles = FindText(*row, "subtitles");
        // Checked before the table is touched, so a skipped row leaves no entry behind.
        if (!FitsName(id, "id", id) || (video != nullptr && !FitsName(*video, "video", id)) ||
            (subtitles != nullptr && !FitsName(*subtitles, "subtitles", id)))
            continue;
        // A repeated id reuses its entry: video and subtitles are replaced even by nothing, but a
        // flag or skip time the later row omits keeps the earlier value.
        CutSceneInfo& info = table[id];
        info.m_Video = lk::String<char, 88>(video != nullptr ? video->c_str() : "");
        info.m_Subtitles = lk::String<char, 88>(subtitles != nullptr ? subtitles->c_str() : "");
        ReadFlagValue(*row, "enable_skip", info.m_EnableSkip);
        if (const std::string* skipTime = FindText(*row, "skip_time"))
        {
            if (!ParseSkipTime(*skipTime, info.m_SkipTime))
            {
                LK_LOG("game", 3, "cut-scene table: \"skip_time\" '%.40s' of '%s' is no number; read as 0",
                       skipTime->c_str(), id.c_str());
                info.m_SkipTime = 0.0f;
            }
        }
        ReadFlagValue(*row, "skip_fadein", info.m_SkipFadeIn);
        ReadFlagValue(*row, "with_alpha", info.m_WithAlpha);
    }
}

void LoadCutSceneTable()
{
    lk::core::CGameDescription* description = lk::core::GetGameDescription();
    if (!description->LoadAdditionalXml(lk::fs::CPath(lk::AnsiToWide(kTableFile))))
        LK_LOG("game", 2, "cut-scene table: '%s' can not be read", kTableFile);
    // Runs after a failed load too, so a "CutScenes" group already in the description's settings
    // still counts.
    ReadCutSceneTable(description->GetSettings(), Table());
}

CutSceneInfo& GetCutSceneInfo(const std::string& id)
{
    static std::once_flag loaded;
    std::call_once(loaded, LoadCutSceneTable);
    // An unknown id adds a default entry instead of failing. CCutScene keeps the address of the
    // result, so the table must not move its entries when others are added.
    return Table()[id];
}

uint32_t GetSkipDelay(float skipTime)
{
    // Written as a negation so that NaN gives 0 too, along with zero and negative times.
    if (!(skipTime > 0.0f))
        return 0;
    // The limit comes before the cast because converting a float outside the range of uint32_t is
    // undefined. Below it the fraction is dropped: 1500.7 gives 1500.
    if (skipTime >= static_cast<float>(qe::actions::kNoEnd))
        return qe::actions::kNoEnd;
    return static_cast<uint32_t>(skipTime);
}

CCutScene::CCutScene(const std::string& id) : m_Info(&GetCutSceneInfo(id))
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
    if (const lk::gui::WidgetPtr skip = FindChild(lk::String<char, 88>("skip_button"), true))
    {
        // A skippable cut-scene hides its button only until the delay has run; otherwise the
        // button is marked closed as well, and no action brings it back.
        if (m_Info->m_EnableSkip)
        {
            // Disabled, the close button also locks the window's close until it shows.
            skip->AddFlags(kHidden | kDisabled);
            m_Actions.Add(new CAction<qe::actions::CDelayAction>(
                GetSkipDelay(m_Info->m_SkipTime), nullptr, [skip](CAction<qe::actions::CDelayAction>&) {
                    // Clears just these two bits, so the button's other flags survive. The
                    // captured pointer keeps the button alive until the action is gone.
                    skip->SetFlags(skip->GetFlags() & ~(kHidden | kDisabled));
                }));
        }
        else
            skip->AddFlags(kHidden | kClosed);
    }
    // A missing widget or one of another type gives null here, so later uses test both pointers.
    m_SubtitlesWidget = dynamic_cast<lk::gui::CClipWidget*>(FindChild(lk::String<char, 88>("subtitles"), true).get());
    m_VideoWidget = dynamic_cast<CVideoWidget*>(FindChild(lk::String<char, 88>("video"), true).get());
    // Done in the constructor, so the packages have been requested before OnShow sets the video
    // and the subtitle clip.
    if (ParsePackageList(id))
        LoadPackages(false);
}

CCutScene::~CCutScene() = default;

void CCutScene::OnShow()
{
    if (lk::sound::CAudioManager* audio = lk::sound::GetAudioManager())
        audio->SetAllPaused(true);
    // A video with alpha needs the owner drawn beneath it; an opaque one does not.
    m_HidesOwner = !m_Info->m_WithAlpha;
    if (m_Info->m_SkipFadeIn)
        SetFadeIn(0);
    if (m_VideoWidget)
    {
        m_VideoWidget->SetVideo(m_Info->m_Video);
        // Subtitles start only if the video was set successfully, as they would otherwise run
        // alone.
        if (m_VideoWidget->GetVideo() && !m_Info->m_Subtitles.empty() && m_SubtitlesWidget)
            static_cast<void>(m_SubtitlesWidget->SetClip(m_Info->m_Subtitles, true)); // an unknown clip is logged
    }
    CBaseGameWindow::OnShow();
    // OnUpdate can only end a cut-scene that has a video, so without one the window would stay
    // open for good.
    if (!m_VideoWidget || !m_VideoWidget->GetVideo())
        static_cast<void>(Close());
}

void CCutScene::OnUpdate()
{
    CBaseGameWindow::OnUpdate();
    const lk::graphics::CVideo* video = m_VideoWidget ? m_VideoWidget->GetVideo() : nullptr;
    if (video && video->GetTime() >= video->GetDuration())
        static_cast<void>(Close());
}

void CCutScene::Draw(lk::graphics::CRenderer& renderer)
{
    if (IsHidden())
        return;
    // The black area covers whatever the opaque video leaves free; with alpha it would hide the
    // owner.
    if (!m_Info->m_WithAlpha)
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, 255));
    }
    CBaseGameWindow::Draw(renderer);
}

bool CCutScene::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    // A modal window on top gets the key first; a key it does not take goes on to the test below.
    if (const lk::gui::WindowPtr modal = GetModalWindow())
    {
        if (modal->OnKeyDown(key, modifiers, raw, pass))
            return true;
    }
    // In debug mode space ends the cut-scene whatever its row says about skipping.
    if (lk::core::GetGameDescription()->GetDebug() != 0 && key == lk::core::kKeySpace)
    {
        static_cast<void>(Close());
        return true;
    }
    // Escape does not end a cut-scene.
    return false;
}

void CCutScene::ShowModal(lk::gui::WindowPtr window)
{
    // Video and subtitles are paused together to stay in step; CloseModal sets both going again.
    if (lk::graphics::CVideo* video = m_VideoWidget ? m_VideoWidget->GetVideo() : nullptr)
        video->Pause();
    if (!m_Info->m_Subtitles.empty() && m_SubtitlesWidget)
        m_SubtitlesWidget->GetClip().Pause();
    CBaseGameWindow::ShowModal(std::move(window));
}

void CCutScene::CloseModal()
{
    CBaseGameWindow::CloseModal();
    if (!m_Info->m_Subtitles.empty() && m_SubtitlesWidget)
        m_SubtitlesWidget->GetClip().Play();
    if (lk::graphics::CVideo* video = m_VideoWidget ? m_VideoWidget->GetVideo() : nullptr)
        video->Resume();
}

int32_t CCutScene::Close()
{
    // The owner must be a game window, because its action list carries out the close.
    auto* owner = dynamic_cast<CBaseGameWindow*>(GetOwner());
    if (!owner)
    {
        // Nothing is left to run the delayed step: the cut-scene ends now.
        LK_LOG("game", 2, "cut-scene: closed without an owner game window");
        CloseNow();
        return 1;
    }
    // Closing is put off to the owner's actions, so the window is not torn down inside its own
    // update or event. This reference keeps it alive until CloseNow has run, and the return value
    // comes before the actual close.
    const boost::intrusive_ptr<CCutScene> self(this);
    owner->GetActions().Add(new CAction<qe::actions::CDelayAction>(
        qe::actions::kFinishAtOnce, nullptr, [self](CAction<qe::actions::CDelayAction>&) { self->CloseNow(); }));
    return 1;
}

void CCutScene::CloseNow()
{
    // Sound resumes before the base close: whatever the closing sets off, such as a next cut-scene
    // pausing the sound again, must not be undone afterwards.
    if (lk::sound::CAudioManager* audio = lk::sound::GetAudioManager())
        audio->SetAllPaused(false);
    static_cast<void>(CBaseGameWindow::Close());
}

// The shared pointer in m_Self owns no command, only a pointer to this one; it serves as a sign of
// life that the window's callback can test through a weak pointer.
CCutSceneCommand::CCutSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext), m_Self(std::make_shared<CCutSceneCommand*>(this))
{
    const std::string id = GetArgument(0u).c_str();
    auto* owner = dynamic_cast<CBaseGameWindow*>(GetGameWindow());
    if (!owner)
    {
        LK_LOG("game", 2, "cut_scene '%s': no game window runs the level; skipped", id.c_str());
        // Completes at once, since no window will ever close to do it and the script would wait
        // for ever.
        SetComplete();
        return;
    }
    const boost::intrusive_ptr<CCutScene> cutScene(new CCutScene(id));
    const std::weak_ptr<CCutSceneCommand*> command = m_Self;
    // The window holds the subscription: a command dropped before the close is never reached.
    cutScene->Once(cutScene->m_ClosedEvent, [command] {
        if (const std::shared_ptr<CCutSceneCommand*> alive = command.lock())
            (*alive)->OnClosed();
    });
    // Shown only after subscribing, because a cut-scene without a video already asks to close from
    // OnShow.
    owner->ShowModal(cutScene);
}

CCutSceneCommand::~CCutSceneCommand()
{
    // From here on the callback's lock fails, so a window that outlives the command does not call
    // into it.
    m_Self.reset();
}

void CCutSceneCommand::OnClosed()
{
    // Must come before the level's update, which would otherwise find this command still running.
    SetComplete();
    qe::CLevel* level = GetScene() != nullptr ? GetScene()->GetLevel() : nullptr;
    // The script goes on in this frame; the update may drop this command, so nothing of it is used after.
    if (level)
        level->Update();
}

void RegisterCutSceneCommand()
{
    // Scripts pass the row's id in the cut-scene table as the first argument.
    RegisterGameCommand<CCutSceneCommand>("cut_scene");
}
} // namespace game
