#pragma once
// The widget type "video_widget": plays a video asset of the videos factory over its rectangle, fitted by its
// "mode" (real, stretch, fit, fill), looping or not, started at once or held on its first frame. A widget that names
// "packages" loads them when it is attached to a parent, selects its video only then, and releases both when it is
// detached. The video is shared with every other user of the same asset name.
#include <cstdint>
#include <memory>
#include <string>

#include "core/misc/fixed_string.h"
#include "game/widgets/layout.h"
#include "res/packages_holder.h"

namespace lk::graphics
{
class CVideo;
}

namespace game
{
class CVideoWidget : public CLayoutWidget
{
public:
    enum Mode : int32_t
    {
        kModeReal = 0,
        kModeStretch = 1,
        kModeFit = 2,
        kModeFill = 3,
    };

    CVideoWidget();
    CVideoWidget(const CVideoWidget& source);
    ~CVideoWidget() override;

    // The layout's sizing, then the size the mode gives the video.
    void SetSize(float width, float height) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void ClearParent() override;
    // The children, then the video over the whole widget.
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    lk::gui::WidgetPtr Clone() const override { return new CVideoWidget(*this); }

    // An empty name keeps the current video; with packages not loaded yet the name waits for LoadPackages.
    void SetVideo(const lk::String<char, 88>& name);
    lk::graphics::CVideo* GetVideo() const { return m_Video.get(); }
    void LoadPackages();
    // Only a widget that loaded packages lets its video go with them.
    void ReleasePackages();

    const lk::String<char, 88>& GetVideoName() const { return m_VideoName; }
    int32_t GetMode() const { return m_Mode; }
    bool IsLooping() const { return m_Loop; }
    bool IsAutoPlay() const { return m_AutoPlay; }
    const std::string& GetPackages() const { return m_Packages; }
    bool HasPackageList() const { return m_PackageList != nullptr; }

    // The "mode" text's value: "real", "stretch", "fit", "fill"; anything else is real.
    static int32_t ModeFromText(const std::string& text);

private:
    lk::String<char, 88> m_VideoName;
    std::shared_ptr<lk::graphics::CVideo> m_Video;
    int32_t m_Mode = kModeReal;
    bool m_Loop = false;
    bool m_AutoPlay = true;
    std::string m_Packages;
    lk::res::PackageList m_PackageList;
};

lk::gui::WidgetPtr CreateVideoWidget();
void RegisterVideoWidgetType();
} // namespace game
