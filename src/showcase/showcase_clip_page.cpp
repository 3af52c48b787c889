// The clip page: a clip asset of the sample played in the middle of the screen, with images moved, turned,
// scaled and faded by their keys, a nested clip turning as a whole while its own gems chase each other, and a
// text object showing a string of the sample in the interface language.
#include "showcase/showcase_clip_page.h"

#include "anim/clip.h"
#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "showcase/showcase_application.h"

namespace
{
class CClipPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Clip animation"; }
    void Init(CShowcaseApplication& app) override;
    void OnShow() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void Shutdown() override { m_Clip.Clear(); }

private:
    lk::misc::anim::CClip m_Clip;
};

void CClipPage::Init(CShowcaseApplication&)
{
    if (!m_Clip.Load("sample_clip", true))
        LK_LOG("game", 3, "The clip page has no clip: 'sample_clip' did not load");
    m_Clip.SetPosition({960.0f, 506.0f});
}

void CClipPage::OnShow()
{
    // Each visit plays the clip from its start.
    m_Clip.SetTime(0);
    m_Clip.Play();
}

void CClipPage::Draw(lk::graphics::CRenderer& renderer)
{
    m_Clip.Update();
    m_Clip.Render(renderer);
}
} // namespace

std::unique_ptr<CShowcasePage> MakeClipPage()
{
    return std::make_unique<CClipPage>();
}
