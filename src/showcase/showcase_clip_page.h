#pragma once
// The showcase's page of clip animation.
#include <memory>

#include "showcase/showcase_page.h"

// A clip asset of the sample played in the middle of the screen: gems moved, turned, scaled and faded by their
// keys, a nested clip turning as a whole, and a title from the sample's strings.
std::unique_ptr<CShowcasePage> MakeClipPage();
