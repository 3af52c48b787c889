/*
 * Runs the showcase as a set of pages over the game application, with one page current at a time.
 * Init starts the game application, loads the showcase's package and the remembered state, makes
 * every page and shows the first one. ShowPage is the single route for changing pages, whether the
 * request comes from a key, a page or the start; it sets a page up on its first visit and hands
 * its window to the application. Shutdown saves the page and language, then lets go of what Init
 * took before the base class shuts down.
 */
#include "showcase/showcase_application.h"

#include <cstdlib>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/widget_manager.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "res/package.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_clip_page.h"
#include "showcase/showcase_drag_page.h"
#include "showcase/showcase_effects_page.h"
#include "showcase/showcase_options_page.h"
#include "showcase/showcase_page.h"
#include "showcase/showcase_particles_page.h"
#include "showcase/showcase_motions_page.h"
#include "showcase/showcase_pictures_page.h"
#include "showcase/showcase_pieces_page.h"
#include "showcase/showcase_profiles_page.h"
#include "showcase/showcase_state.h"
#include "showcase/showcase_text_input_page.h"
#include "showcase/showcase_video_page.h"
#include "showcase/showcase_widget_effects_page.h"
#include "showcase/showcase_widgets_page.h"

#include "graphics/fonts_factory.h"

namespace
{
const lk::String<char, 88> kShowcasePackage("showcase_package");
} // namespace

// Defined here and not in the header, which only forward-declares CShowcasePage: the vector of
// unique_ptr needs the complete type to destroy its pages.
CShowcaseApplication::CShowcaseApplication() = default;

CShowcaseApplication::~CShowcaseApplication()
{
    // The shell goes with this object: shut down while it is still there.
    Shutdown();
    // The pages go last because Shutdown still calls into each of them.
    m_Pages.clear();
}

bool CShowcaseApplication::Init()
{
    // When this fails no page exists and m_Started stays false, so the later Shutdown saves
    // nothing.
    if (!CGameApplication::Init())
        return false;
    // The pages' windows, pictures and sounds: loaded whole before the first page, in live and packed mode alike.
    lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
    m_ShowcasePackage = std::make_shared<lk::res::CPackagePrefetchCtx>();
    m_ShowcasePackageLoaded =
        resources != nullptr && resources->LoadPackage(kShowcasePackage, m_ShowcasePackage) == lk::res::kOk;
    // A missing package does not stop the start; the flag only keeps Shutdown from releasing what
    // was never loaded.
    if (!m_ShowcasePackageLoaded)
        LK_LOG("game", 3, "the showcase's package '%s' is not loaded", kShowcasePackage.c_str());
    for (const std::weak_ptr<lk::res::CPackage>& ref : *m_ShowcasePackage)
        if (const std::shared_ptr<lk::res::CPackage> package = ref.lock())
            package->FinishPendingOperation();
    m_Background.SetImage("background", true);
    m_Font = lk::res::CFontsFactory::GetInstance()->FindFont("sample_font");
    m_EmptyWindow = new lk::gui::CWindow();
    // The language chosen last time, before the pages make their texts.
    CShowcaseStateRoot state(nullptr, gamestate::Id("showcase"));
    const std::u16string statePath = GetShowcaseStatePath();
    const bool remembered = !statePath.empty() && state.ReadStateFile(statePath) == gamestate::kReadLoaded;
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    if (remembered && strings && !state.GetBaseState().m_Language.Get().empty() &&
        !strings->SetLanguage(state.GetBaseState().m_Language.Get()))
        LK_LOG("game", 2, "the remembered language '%s' is not there", state.GetBaseState().m_Language.Get().c_str());
    RegisterShowcasePanel();
    RegisterEffectTile();
    // The order here is the page number: the saved page and LK_SAMPLE_PAGE both refer to it, so
    // inserting a page shifts what an older saved number opens.
    m_Pages.push_back(MakeOverviewPage());
    m_Pages.push_back(MakeWidgetEffectsPage());
    m_Pages.push_back(MakeVideoPage());
    m_Pages.push_back(MakeTextInputPage());
    m_Pages.push_back(MakeEffectsPage());
    m_Pages.push_back(MakeClipPage());
    m_Pages.push_back(MakeWidgetsPage());
    m_Pages.push_back(MakeParticlesPage());
    m_Pages.push_back(MakeDragViewPage());
    m_Pages.push_back(MakePicturesPage());
    m_Pages.push_back(MakeOptionsPage());
    m_Pages.push_back(MakeProfilesPage());
    m_Pages.push_back(MakeMotionsPage());
    m_Pages.push_back(MakePiecesPage());
    // Each page is made ready when it is first shown: the first frame waits for the first page alone.
    m_PagesReady.assign(m_Pages.size(), false);
    // The first page is 0 unless the remembered index is in range, and a valid LK_SAMPLE_PAGE
    // overrides both. The variable counts from 1 and the index from 0, so "3" opens index 2. Text
    // that is not a number reads as 0 and is refused, which leaves the earlier choice.
    size_t first = 0;
    const int32_t page = state.GetBaseState().m_Page.Get();
    if (remembered && page >= 0 && static_cast<size_t>(page) < m_Pages.size())
        first = static_cast<size_t>(page);
    if (const char* chosen = std::getenv("LK_SAMPLE_PAGE"))
    {
        const long number = std::strtol(chosen, nullptr, 10);
        if (number >= 1 && static_cast<size_t>(number) <= m_Pages.size())
            first = static_cast<size_t>(number - 1);
        else
            LK_LOG("game", 2, "LK_SAMPLE_PAGE=%s names no page; the showcase has %zu", chosen, m_Pages.size());
    }
    // Set before ShowPage so that it sees no change of page and does not call OnHide on page 0,
    // which was never shown.
    m_Page = first;
    // The game's start made its intro window the next main window: the first page takes its place.
    ShowPage(first);
    m_Started = true;
    return true;
}

void CShowcaseApplication::SaveState()
{
    // An empty path means there is nowhere to keep the state, and Init then reads none either.
    const std::u16string path = GetShowcaseStatePath();
    if (path.empty())
        return;
    CShowcaseStateRoot state(nullptr, gamestate::Id("showcase"));
    state.GetBaseState().m_Page = static_cast<int32_t>(m_Page);
    if (const lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance())
        state.GetBaseState().m_Language = strings->GetLanguage();
    static_cast<void>(state.WriteStateFile(path));
}

void CShowcaseApplication::Shutdown()
{
    // Once, and only after a start that showed a page: a failed start keeps what was remembered.
    if (m_Started)
        SaveState();
    // Cleared so that a second call, such as the destructor's after an explicit Shutdown, does not
    // save again. The pages' own Shutdown does run again then, and it also runs for pages that
    // were never set up, so it must cope with both.
    m_Started = false;
    // The pictures' handles belong to the graphics factory, which goes with the application's shutdown.
    // The pages themselves stay until the application goes.
    for (const std::unique_ptr<CShowcasePage>& page : m_Pages)
        page->Shutdown();
    m_EmptyWindow.reset();
    m_Background.SetTexture(nullptr, true);
    m_Font = nullptr;
    if (lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
        resources != nullptr && m_ShowcasePackageLoaded)
        static_cast<void>(resources->ReleasePackage(kShowcasePackage, false, false));
    m_ShowcasePackageLoaded = false;
    m_ShowcasePackage.reset();
    CGameApplication::Shutdown();
}

void CShowcaseApplication::ShowPage(size_t index)
{
    // The modulo below would divide by zero without pages.
    if (m_Pages.empty())
        return;
    // With 14 pages, index 14 becomes 0. Showing the current page again skips OnHide but still
    // runs OnShow.
    index %= m_Pages.size();
    if (index != m_Page)
        m_Pages[m_Page]->OnHide();
    m_Page = index;
    CShowcasePage& page = *m_Pages[index];
    if (!m_PagesReady[index])
    {
        // Marked before Init runs, so a nested ShowPage of this page would not set it up twice.
        // The mark is never taken back: a page whose Init failed is not tried again.
        m_PagesReady[index] = true;
        page.Init(*this);
    }
    const std::string number = std::to_string(index + 1) + "/" + std::to_string(m_Pages.size());
    m_PageLine = u"Page " + lk::Utf8ToWide(number) + u": " + page.GetTitle() + u"    (PageUp / PageDown)";
    page.OnShow();
    lk::gui::WindowPtr window = page.GetWindow();
    // Asked for after Init, where pages build their windows. A page without one gets the empty
    // window, so the previous page's widgets do not stay on as the main window.
    SetMainWindow(window ? window : m_EmptyWindow);
}

size_t CShowcaseApplication::FindPage(const std::u16string& title) const
{
    size_t index = 0;
    while (index < m_Pages.size() && m_Pages[index]->GetTitle() != title)
        ++index;
    // A title not found gives the page count, which ShowPage would wrap to page 0, so callers must
    // check it first.
    return index;
}

void CShowcaseApplication::OnWindowMessage()
{
    const lk::core::MessageRecord& record = m_SystemIntegration->GetCurrentMessage();
    if (record.message == lk::plat::WM_KEYDOWN && !m_Pages.empty() &&
        (record.wParam == lk::plat::VK_PRIOR || record.wParam == lk::plat::VK_NEXT))
    {
        // Going back adds the page count before taking one away, since the index is unsigned: from
        // page 0 of 14 it asks for 13. These keys are handled before the page's OnKeyDown, so
        // pages do not receive them there.
        ShowPage(record.wParam == lk::plat::VK_NEXT ? m_Page + 1 : m_Page + m_Pages.size() - 1);
        m_SystemIntegration->DefaultMessage();
        return;
    }
    if (record.message == lk::plat::WM_KEYDOWN && !m_Pages.empty() &&
        m_Pages[m_Page]->OnKeyDown(static_cast<uint32_t>(record.wParam)))
    {
        m_SystemIntegration->DefaultMessage();
        return;
    }
    CGameApplication::OnWindowMessage();
}

void CShowcaseApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    const lk::misc::IntVector size = renderer.GetSourceSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const float whole[4] = {0.0f, 0.0f, w, h};
    // The picture is opaque and covers the design area: a fill under it would be drawn for nothing.
    if (m_Background.GetTexture())
        m_Background.DrawInRect(renderer, whole);
    else
    {
        const lk::misc::FloatVector design[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
        renderer.FillQuad(design, lk::misc::Color(30, 42, 58, 255));
    }
    if (!m_Pages.empty())
        m_Pages[m_Page]->Draw(renderer);
    // Drawn after the page, so the line stays on top of it; the base class renders last, over
    // both.
    DrawPageLine(renderer);
    CGameApplication::OnRender(renderer);
}

void CShowcaseApplication::DrawPageLine(lk::graphics::CRenderer& renderer)
{
    if (m_PageLine.empty())
        return;
    const lk::misc::IntVector size = renderer.GetSourceSize();
    // The line keeps 98 units free on each side, hence the 196 taken off the width. In a 1920 by
    // 1080 source it starts at (98, 1024) and is 1724 wide and 42 high.
    DrawShowcaseLine(renderer, m_Font, m_PageLine.c_str(), {98, size.y - 56, size.x - 196, 42});
}
