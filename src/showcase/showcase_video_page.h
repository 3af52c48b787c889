#pragma once
// The showcase's video page: an opaque video and the same video cut by an alpha video, both looping.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeVideoPage();
