#pragma once
// The showcase's page of text input.
#include <memory>

#include "showcase/showcase_page.h"

// A one-line edit box and a box of several lines with scroll bars, in a window of the sample's templates. The
// clipboard shortcuts are switched on for every edit box, as a game does at start-up.
std::unique_ptr<CShowcasePage> MakeTextInputPage();
