#pragma once
// Finding a page of the sample application by the window it shows or by its title, whatever its place.
#include <string>

#include "gui/window.h"
#include "main/sample_application.h"
#include "main/sample_page.h"

namespace lk::test
{
// Turns the pages until the one whose window has that id is shown; false when no page has it.
inline bool ShowPageWithWindow(CSampleApplication& app, const char* windowId)
{
    const lk::String<char, 88> id(windowId);
    auto shown = [&app, &id] { return app.GetMainWindow() && app.GetMainWindow()->GetId() == id; };
    for (size_t page = 0; page < app.GetPageCount() && !shown(); ++page)
    {
        app.ShowPage(page);
        app.Update();
    }
    return shown();
}

// Shows the page of that title; false when no page has it.
inline bool ShowPageTitled(CSampleApplication& app, const std::u16string& title)
{
    for (size_t page = 0; page < app.GetPageCount(); ++page)
    {
        if (app.GetPage(page)->GetTitle() == title)
        {
            app.ShowPage(page);
            return true;
        }
    }
    return false;
}
} // namespace lk::test
