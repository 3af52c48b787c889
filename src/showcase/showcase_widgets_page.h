#pragma once
// The showcase's page of widgets: labels in both languages, image widgets in each stretch type, buttons that
// switch the language, open the modal dialog and quit, and a check box that switches full screen.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeWidgetsPage();
