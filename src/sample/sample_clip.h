#pragma once
// The sample's page of clip animation.
#include <memory>

#include "sample/sample_page.h"

// A clip asset of the sample played in the middle of the screen: gems moved, turned, scaled and faded by their
// keys, a nested clip turning as a whole, and a title from the sample's strings.
std::unique_ptr<CSamplePage> MakeClipPage();
