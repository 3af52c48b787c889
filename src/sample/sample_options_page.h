#pragma once
// The options page: sliders for the "sound" and "music" group volumes, a combo box choosing the strings'
// language, and a scrolled list of the sample's pages that turns to the one chosen.
#include <memory>

#include "sample/sample_page.h"

std::unique_ptr<CSamplePage> MakeOptionsPage();
