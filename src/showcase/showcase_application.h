#pragma once
// The showcase's application: the game's application (its start-up, display modes, property files and players)
// with the background picture and one page of the engine's capabilities over it (see showcase_page.h) and a line
// naming the page. Its windows, pictures and sounds are the package "showcase_package", held while it runs.
#include <memory>
#include <string>
#include <vector>

#include "game/app/game_application.h"
#include "graphics/fonts/font.h"
#include "graphics/image.h"
#include "res/package.h"

class CShowcasePage;

class CShowcaseApplication : public game::CGameApplication
{
public:
    CShowcaseApplication();
    ~CShowcaseApplication() override;

    [[nodiscard]] bool Init() override;
    // Lets go of the pictures made here while the graphics factory still exists.
    void Shutdown() override;
    void OnRender(lk::graphics::CRenderer& renderer) override;
    void OnWindowMessage() override;

    // The sample's bitmap font, made from DejaVu Sans; the fonts factory owns it. Null when it failed to load.
    lk::fonts::CFont* GetFont() const { return m_Font; }
    lk::core::CSystemIntegration* GetShell() const { return m_SystemIntegration; }
    // Wraps around at both ends.
    void ShowPage(size_t index);
    size_t GetPageIndex() const { return m_Page; }
    size_t GetPageCount() const { return m_Pages.size(); }
    CShowcasePage* GetPage(size_t index) const { return index < m_Pages.size() ? m_Pages[index].get() : nullptr; }
    // The index of the page of that title; the page count when there is none.
    size_t FindPage(const std::u16string& title) const;

private:
    void DrawPageLine(lk::graphics::CRenderer& renderer);
    // The page shown and the strings' language, for the next start.
    void SaveState();

    lk::graphics::CImage m_Background;
    lk::fonts::CFont* m_Font = nullptr;
    std::vector<std::unique_ptr<CShowcasePage>> m_Pages;
    // Pages are made ready (Init) when first shown.
    std::vector<bool> m_PagesReady;
    size_t m_Page = 0;
    // The line naming the current page, made when the page is shown rather than at every frame.
    std::u16string m_PageLine;
    // The main window of pages without widgets.
    lk::gui::WindowPtr m_EmptyWindow;
    // The showcase's own package, loaded at start after the game's.
    lk::res::PackageList m_ShowcasePackage;
    bool m_ShowcasePackageLoaded = false;
    bool m_Started = false;
};
