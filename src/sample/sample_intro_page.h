#pragma once
#include <memory>

#include "gui/window.h"

class CSamplePage;

// The first page: the game's intro window, the first main window its start made.
std::unique_ptr<CSamplePage> MakeIntroPage(lk::gui::WindowPtr introWindow);
