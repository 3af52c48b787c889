#pragma once
// The options page, in three tabs: sliders for the "sound" and "music" group volumes beside a table of the
// sample's sounds (a double click plays one; its duration shows once it has played), a combo box choosing the
// strings' language, and a scrolled list of the showcase's pages that turns to the one chosen.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeOptionsPage();
