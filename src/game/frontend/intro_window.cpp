/*
 * Plays the splash pictures of a folder one after another over the intro template, then hands the
 * application over to the main menu. The branch widget decodes all pictures when constructed and
 * keeps them in a queue whose front is the one on screen. Getting a parent starts the first; the
 * end of its action sequence or a mouse press pops it and shows the next. An empty queue marks the
 * branch done, which the window notices in its own update, where it removes the branch and sets
 * the new main window.
 */
#include "game/frontend/intro_window.h"

#include <algorithm>
#include <climits>

#include "app/application.h"
#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/main_menu_window.h"
#include "graphics/renderer.h"
#include "graphics/runtime_texture.h"
#include "gui/gui_renderer.h"
#include "gui/layout_box.h"
#include "imagelib/image_decoder.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"

namespace game
{
namespace
{
// A picture takes 1000 + 2000 + 1000 = 4000 ms when nobody presses: fade in, hold, fade out.
constexpr int32_t kHoldMs = 2000;
constexpr int32_t kFadeMs = 1000;
// Only presses reach the branch.
constexpr uint32_t kMouseDownMask = 0x20;

// The time line "game" of the time system; null (the actions' clock) when there is none.
lk::core::CTimeLine* GameTimer()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    return time ? time->FindTimeLine(lk::core::TimeLineName("game")) : nullptr;
}
} // namespace

// The result keeps the decoded picture and the description beside the texture made from them, so
// one shared pointer holds all three. A null result means that decoding or creating the texture
// failed.
std::shared_ptr<BranchTexture> DecodeImage(const lk::fs::CPath& path)
{
    lk::misc::imagelib::CImageData image;
    if (!lk::misc::imagelib::DecodeFile(path, image))
        return nullptr;
    auto result = std::make_shared<BranchTexture>();
    result->m_Picture = lk::misc::imagelib::CreateTexture(image, false);
    if (!result->m_Picture || !result->m_Picture->m_Desc)
        return nullptr;
    result->m_Desc = lk::res::MakeTextureDescription(*result->m_Picture->m_Desc, nullptr);
    result->m_Texture = std::make_unique<lk::graphics::CTexture>(result->m_Picture->m_Surface, result->m_Desc.get());
    return result;
}

// Nothing is shown yet: the pictures are laid out by the branch's size, which is known only once
// SetParent has run.
CBranch::CBranch() : lk::gui::CWidget(lk::String<char, 88>("branch"), 0, kMouseDownMask)
{
    m_Image = new lk::gui::CImageWidget(lk::graphics::CImage(), lk::String<char, 88>(), 0, 0);
    LoadSlides();
    AddChild(m_Image);
}

CBranch::~CBranch()
{
    // The image's handle belongs to a slide's texture.
    if (m_Image)
        m_Image->SetImageObject(lk::graphics::CImage());
}

void CBranch::LoadSlides()
{
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    const lk::fs::CPath folder(u"branches");
    if (!files || !files->IsDirectory(folder))
    {
        LK_LOG("game", 2, "intro: there is no folder '%s': no splash", kFolder);
        return;
    }
    const std::vector<lk::fs::FileEntry> entries = files->FindFiles(folder, u"*.png", true, true);
    // Decoding takes its time: no clock may count it.
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    // Paused and resumed as a pair; the loop between them has no early return, which would leave
    // the clocks standing.
    if (time)
        time->PauseAll(true);
    for (const lk::fs::FileEntry& entry : entries)
    {
        Slide slide;
        slide.m_Texture = DecodeImage(entry.path);
        if (!slide.m_Texture)
            LK_LOG("game", 2, "intro: the picture '%s' does not decode: skipped", entry.path.GetNarrow().c_str());
        // A slide without a texture is queued too; ShowCurrent passes over it when its turn comes.
        m_Slides.push_back(std::move(slide));
    }
    if (time)
        time->PauseAll(false);
    for (Slide& slide : m_Slides)
    {
        slide.m_Delay = kHoldMs;
        slide.m_FadeTime = kFadeMs;
    }
}

// The size is taken before ShowCurrent, which computes the picture's place from it. A null parent
// reaches ShowCurrent as well; after the last picture the queue is empty, so that only sets m_Done
// again.
void CBranch::SetParent(lk::gui::CBaseWidget* parent)
{
    lk::gui::CWidget::SetParent(parent);
    if (parent)
    {
        SetPositionXY(0.0f, 0.0f);
        SetSize(parent->GetSize().x, parent->GetSize().y);
    }
    ShowCurrent();
}

void CBranch::ShowCurrent()
{
    // The old sequence must go first, since it fades the same image widget that the next picture
    // uses.
    if (m_CurrentAction)
    {
        m_CurrentAction->Stop();
        m_CurrentAction.reset();
    }
    if (m_Slides.empty())
    {
        m_Done = true;
        return;
    }
    const Slide& slide = m_Slides.front();
    lk::graphics::CTexture* texture = slide.m_Texture ? slide.m_Texture->m_Texture.get() : nullptr;
    m_Image->SetImageObject(lk::graphics::CImage(texture));
    if (!texture)
    {
        // The pop destroys the slide that `slide` refers to, so it must not be used after this
        // call. PopAndShowNext comes back into ShowCurrent, one slide shorter each time, until a
        // picture has a texture or the queue is empty.
        PopAndShowNext();
        return;
    }
    const lk::misc::FloatVector size = GetSize();
    const lk::misc::IntVector textureSize = m_Image->GetImage().GetTextureSize();
    const float w = static_cast<float>(textureSize.x);
    const float h = static_cast<float>(textureSize.y);
    // The picture fills the height and keeps its proportions: 400x300 in a branch of 1000x600
    // becomes 600 * 400 / 300 = 800 wide and starts at x = 100. A wider one gets a negative x and
    // overhangs both sides equally. A zero height gives width 0 instead of a division by zero.
    const float width = h > 0.0f ? size.y * w / h : 0.0f;
    m_Image->SetSize(width, size.y);
    m_Image->SetPositionXY((size.x - width) * 0.5f, 0.0f);
    // The widget is shared, and a press may have left it half faded; the new picture has to start
    // invisible.
    qe::actions::CActionTarget(m_Image.get()).SetAlpha(0.0f);
    const uint32_t fade = static_cast<uint32_t>(slide.m_FadeTime);
    auto* sequence = new qe::actions::CSequenceAction(
        new qe::actions::CAlphaAction(m_Image.get(), 0.0f, 1.0f, fade),
        new qe::actions::CDelayAction(static_cast<uint32_t>(slide.m_Delay), GameTimer()),
        new qe::actions::CAlphaAction(m_Image.get(), 1.0f, 0.0f, fade));
    m_CurrentAction = m_Actions.Add(sequence, &CBranch::OnSequenceDone, this, false);
    sequence->Start(m_NextStart);
    // Used up by this start, so that a picture reached by a press does not inherit an old time.
    m_NextStart = 0;
}

void CBranch::OnSequenceDone(void* context, qe::actions::CAction* action)
{
    // The list tells of the end a frame or two late: the next picture starts when this one was due to end, so that
    // pictures follow each other without a gap.
    auto* branch = static_cast<CBranch*>(context);
    // A sequence started at 5000 that lasts 4000 gives 9000, even when its end is reported at
    // 9030. It must be set before the pop, because ShowCurrent reads it inside that call; slides
    // without a texture leave it for the next real picture.
    branch->m_NextStart = action->GetStartTime() + action->GetDuration();
    branch->PopAndShowNext();
}

void CBranch::PopAndShowNext()
{
    // The image must not draw a texture that goes with its slide.
    m_Image->SetImageObject(lk::graphics::CImage());
    if (!m_Slides.empty())
        m_Slides.pop_front();
    ShowCurrent();
}

bool CBranch::OnMouseMove(lk::misc::IntVector /*point*/, uint32_t /*modifiers*/, int /*pass*/)
{
    return true;
}

// A press that no base handling takes skips the current picture, but only in the hit-test pass, so
// that one click does not skip again in another pass. The press counts as handled in either case.
bool CBranch::OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (!lk::gui::CWidget::OnMouseDown(point, button, modifiers, pass) && pass == kHitTestPass)
    {
        m_PressHeld = true;
        if (!m_Slides.empty())
            PopAndShowNext();
        else
            m_Done = true;
    }
    return true;
}

bool CBranch::OnMouseUp(lk::misc::IntVector /*point*/, int32_t /*button*/, uint32_t /*modifiers*/, int /*pass*/)
{
    m_PressHeld = false;
    return true;
}

bool CBranch::OnDoubleClick(lk::misc::IntVector /*point*/, uint32_t /*modifiers*/, int /*pass*/)
{
    return true;
}

// The black quad covers the whole branch, so the fades run from and to black and the strips beside
// a narrow picture are black too. Once done, the branch draws nothing.
void CBranch::Draw(lk::graphics::CRenderer& renderer)
{
    if (m_Done)
        return;
    renderer.SetColor(lk::misc::Color(255, 255, 255, 255));
    const lk::misc::FloatVector size = GetSize();
    const lk::misc::FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, 255));
    lk::gui::CWidget::Draw(renderer);
}

void CBranch::OnUpdate()
{
    lk::gui::CWidget::OnUpdate();
    // Advances the fades; a finished sequence comes back through OnSequenceDone.
    m_Actions.Update();
}

CIntroWindow::CIntroWindow()
{
    ApplyTemplate(lk::String<char, 88>(kTemplateId));
}

bool CIntroWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    // The window gets its size before the branch is added, because the branch copies its parent's
    // size. Constructing the branch decodes every picture, so this call lasts as long as that
    // takes.
    Fit();
    boost::intrusive_ptr<CBranch> branch(new CBranch());
    m_Branch = branch.get();
    // The highest layer: above the template's children and offered input first.
    m_Branch->SetLayer(INT32_MAX);
    AddChild(branch);
    return applied;
}

// Runs on every update while the branch exists, but does its work only the first time and when the
// GUI area has changed.
void CIntroWindow::Fit()
{
    lk::misc::IntVector area = lk::gui::GetGuiSourceSize();
    if (area.x <= 0 || area.y <= 0)
        area = kDesignSize;
    const lk::misc::FloatVector size{static_cast<float>(area.x), static_cast<float>(area.y)};
    if (m_Laid && size == m_Area)
        return;
    m_Laid = true;
    m_Area = size;
    if (const auto& box = GetLayoutBox())
        box->Resize(size.x, size.y);
    SetSize(std::max(size.x, GetSize().x), std::max(size.y, GetSize().y));
    UpdateLayoutEx(true);
    // A template larger than the area is centred on it, so that what it cuts off is cut on both sides alike.
    SetPositionXY((size.x - GetSize().x) / 2.0f, (size.y - GetSize().y) / 2.0f);
    if (m_Branch)
        m_Branch->SetSize(GetSize().x, GetSize().y);
}

void CIntroWindow::OnUpdate()
{
    if (m_Branch && m_Branch->IsDone())
    {
        // The extra reference keeps the branch alive through its own removal. Clearing m_Branch
        // makes the handover happen once and ends the refitting below.
        const boost::intrusive_ptr<CBranch> keep(m_Branch);
        RemoveChild(keep);
        m_Branch = nullptr;
        if (lk::core::CApplication* app = lk::core::GetApplication())
            app->SetMainWindow(lk::gui::WindowPtr(new CMainMenuWindow()));
    }
    CBaseGameWindow::OnUpdate();
    if (m_Branch)
        Fit();
}
} // namespace game
