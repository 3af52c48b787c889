// The drag and view page played through the shell's message path: the mouse drags the gem strip, which snaps a
// gem to its left edge after the release, and drags the map, which pans with the pointer.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/widgets/drag_box_widget.h"
#include "gui/widgets/view_widget.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"

namespace
{
using lk::test::CScriptedApplication;
using App = CScriptedApplication;
using ShowcaseDragPageTest = lk::test::ShowcaseFolderTest;

template <class T> boost::intrusive_ptr<T> Find(const App& app, const char* id)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    return main ? main->FindChildAs<T>(id, true) : nullptr;
}

// Steps that drag from the widget's centre by (dx, dy) in window pixels, a few pixels a frame, hold the button
// until `ready` answers true, and let go.
void AddDrag(std::vector<App::Step>& script, const char* id, int dx, int dy, App::Step ready = {})
{
    auto start = std::make_shared<SDL_Point>();
    auto step = std::make_shared<int>(0);
    script.push_back([id, start](App& a) {
        const auto widget = Find<lk::gui::CWidget>(a, id);
        if (!widget || a.m_WidgetManager->GetViewportSize().x <= 0.0f)
            return false;
        *start = a.WindowPoint(*widget);
        a.Move(*start);
        a.Button(*start, SDL_MOUSEBUTTONDOWN);
        return true;
    });
    script.push_back([start, step, dx, dy](App& a) {
        constexpr int kSteps = 20;
        ++*step;
        a.Move({start->x + dx * *step / kSteps, start->y + dy * *step / kSteps});
        return *step == kSteps;
    });
    if (ready)
        script.push_back(ready);
    script.push_back([start, dx, dy](App& a) {
        a.Button({start->x + dx, start->y + dy}, SDL_MOUSEBUTTONUP);
        return true;
    });
}
} // namespace

TEST_F(ShowcaseDragPageTest, TheStripSnapsAGemToItsEdgeAndTheMapPans)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    float stripRest = 1.0f;
    float mapBefore = 0.0f;
    float mapAfter = 0.0f;
    {
        CScriptedApplication app;
        // Held until the strip has followed the pointer most of the way, however slow the frames.
        AddDrag(app.m_Script, "gem_strip", -300, 0,
                [](App& a) { return Find<lk::gui::CDragBoxWidget>(a, "gem_strip")->GetContentOffset() < -150.0f; });
        // Until the strip has come to rest.
        app.m_Script.push_back([&](App& a) {
            const auto strip = Find<lk::gui::CDragBoxWidget>(a, "gem_strip");
            if (strip->GetState() != lk::gui::CDragBoxWidget::kIdle)
                return false;
            stripRest = strip->GetContentOffset();
            mapBefore = Find<lk::gui::CViewWidget>(a, "map_view")->GetCamera().m_Pan.m_X;
            return true;
        });
        AddDrag(app.m_Script, "map_view", -200, 0);
        app.m_Script.push_back([&](App& a) {
            mapAfter = Find<lk::gui::CViewWidget>(a, "map_view")->GetCamera().m_Pan.m_X;
            return true;
        });
        ASSERT_TRUE(app.PlayOnPage(u"Drag and view"));
        EXPECT_EQ(app.m_Next, app.m_Script.size()) << "the script ran to its end";
    }
    // Gems of 135 with 34 between them: at rest a gem's left edge is on the strip's.
    EXPECT_LT(stripRest, 0.0f);
    EXPECT_NEAR(std::remainder(stripRest, 169.0f), 0.0f, 0.01f) << stripRest;
    // The pointer went left: the map moved left under it, the camera right.
    EXPECT_GT(mapAfter, mapBefore + 50.0f);
}
