/*
 * Shows a video inside a layout widget and sizes the widget from the video's frame. Loading the
 * template stores the settings and then selects the video; if the widget names packages, the
 * selection waits until attaching to a parent has loaded them. Each selection runs the sizing
 * again, because the mode needs the frame's dimensions. Detaching drops the video and the packages
 * together, and the stored name lets the next attachment fetch the video again.
 */
#include "game/widgets/video_widget.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/video/video.h"
#include "graphics/videos_factory.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace game
{
CVideoWidget::CVideoWidget() = default;

CVideoWidget::CVideoWidget(const CVideoWidget& source)
    : CLayoutWidget(source), m_VideoName(source.m_VideoName), m_Mode(source.m_Mode), m_Loop(source.m_Loop),
      m_AutoPlay(source.m_AutoPlay), m_Packages(source.m_Packages)
{
    // A copy loads its own packages when attached; without packages it shares the selected video.
    if (m_Packages.empty())
        m_Video = source.m_Video;
}

CVideoWidget::~CVideoWidget() = default;

int32_t CVideoWidget::ModeFromText(const std::string& text)
{
    // Built once, on the first call; the lookup is case-sensitive, so "Fit" would count as real.
    static const std::map<std::string, int32_t> modes = {
        {"real", kModeReal}, {"stretch", kModeStretch}, {"fit", kModeFit}, {"fill", kModeFill}};
    const auto found = modes.find(text);
    return found != modes.end() ? found->second : kModeReal;
}

bool CVideoWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_Mode = ModeFromText(node.GetValue(lk::core::SettingsName("mode")));
    static_cast<void>(lk::gui::ReadFlag(node, "loop", m_Loop));
    static_cast<void>(lk::gui::ReadFlag(node, "autoplay", m_AutoPlay));
    m_Packages = node.GetValue(lk::core::SettingsName("packages"));
    // Comes last, because SetVideo applies the loop and autoplay flags and looks at the packages
    // to decide whether the video can be fetched yet.
    SetVideo(lk::gui::ReadName(node, "video"));
    return ok;
}

void CVideoWidget::SetVideo(const lk::String<char, 88>& name)
{
    if (name.empty())
        return;
    // Stored before the early return below, so that LoadPackages can pass the name back in once
    // the packages are there.
    m_VideoName = name;
    if (!m_Packages.empty() && !m_PackageList)
        return;
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    // The loading time must not count as played time on any clock.
    time->PauseAll(true);
    lk::res::CVideosFactory* videos = lk::res::CVideosFactory::GetInstance();
    m_Video = videos != nullptr ? videos->GetVideo(name) : nullptr;
    if (m_Video)
    {
        m_Video->SetLooping(m_Loop);
        m_Video->Seek(0);
        if (!m_AutoPlay)
            m_Video->Pause();
    }
    // Setting the current size again lets the mode work with the new video's frame; the size set
    // earlier was worked out without it.
    const lk::misc::FloatVector size = GetSize();
    SetSize(size.x, size.y);
    time->PauseAll(false);
}

void CVideoWidget::SetSize(float width, float height)
{
    CLayoutWidget::SetSize(width, height);
    if (m_Video)
    {
        const float frameWidth = static_cast<float>(static_cast<uint32_t>(m_Video->GetWidth()));
        const float frameHeight = static_cast<float>(static_cast<uint32_t>(m_Video->GetHeight()));
        const lk::misc::FloatVector size = GetSize();
        switch (m_Mode)
        {
        case kModeReal:
            // Names the base widget's version, since a plain SetSize here would call this override
            // again without end.
            lk::gui::CWidget::SetSize(frameWidth, frameHeight);
            break;
        case kModeFit:
        case kModeFill: {
            const float sx = size.x / frameWidth;
            const float sy = size.y / frameHeight;
            // Fit takes the smaller scale, fill the larger: for a 640 x 480 frame in 1280 x 720
            // the scales are 2 and 1.5, so fit gives 960 x 720 and fill 1280 x 960.
            const float s = m_Mode == kModeFit ? std::min(sx, sy) : std::max(sx, sy);
            // The ceiling of the 32-bit product: 1280 x 720 fitted into 1366 x 768 is 1366 x 769.
            const float fittedWidth = s * frameWidth;
            const float fittedHeight = s * frameHeight;
            lk::gui::CWidget::SetSize(std::ceil(fittedWidth), std::ceil(fittedHeight));
            break;
        }
        // Stretch keeps the size the layout has just set.
        default:
            break;
        }
    }
    ArrangeLayoutDefault();
}

void CVideoWidget::LoadPackages()
{
    if (m_Packages.empty() || m_PackageList)
        return;
    LK_LOG("game", 3, "Loading packages: %s", m_Packages.c_str());
    // Set before SetVideo runs, since SetVideo returns early while the list is absent. It also
    // marks the packages as loaded, so a second call does nothing.
    m_PackageList = std::make_shared<lk::res::CPackagePrefetchCtx>();
    // Unregistered names are reported by the resource manager and skipped.
    static_cast<void>(lk::res::LoadPackagesFromText(m_Packages, m_PackageList));
    for (const std::weak_ptr<lk::res::CPackage>& entry : *m_PackageList)
    {
        if (const std::shared_ptr<lk::res::CPackage> package = entry.lock())
            package->FinishPendingOperation();
        else
            LK_LOG("game", 3,
                   "Abnormal usage of resources subsystem. One of your objects has link to the package which had been "
                   "deleted");
    }
    SetVideo(m_VideoName);
}

void CVideoWidget::ReleasePackages()
{
    if (!m_PackageList)
        return;
    LK_LOG("game", 3, "Releasing packages: %s", m_Packages.c_str());
    // The video's reference goes first, while the packages are still held.
    m_Video.reset();
    m_PackageList.reset();
}

void CVideoWidget::SetParent(lk::gui::CBaseWidget* parent)
{
    // Packages come first, so that a video they bring is there to be rewound below.
    LoadPackages();
    // Whenever it is attached the video starts over.
    if (m_Video && m_AutoPlay)
        m_Video->Seek(0);
    CLayoutWidget::SetParent(parent);
}

void CVideoWidget::ClearParent()
{
    CLayoutWidget::ClearParent();
    ReleasePackages();
}

void CVideoWidget::Draw(lk::graphics::CRenderer& renderer)
{
    CLayoutWidget::Draw(renderer);
    if (!m_Video)
        return;
    const lk::misc::FloatVector size = GetSize();
    m_Video->DrawSized(renderer, 0.0f, 0.0f, size.x, size.y);
}

void CVideoWidget::OnUpdate()
{
    CLayoutWidget::OnUpdate();
    if (m_Video)
        m_Video->Update();
}

lk::gui::WidgetPtr CreateVideoWidget()
{
    return new CVideoWidget();
}

void RegisterVideoWidgetType()
{
    lk::gui::GetWidgetCreators()["video_widget"] = CreateVideoWidget;
}
} // namespace game
