#pragma once
// The motions page: pictures glide in on four easing curves, a gem circles a point, a leaf turns about its corner.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeMotionsPage();
