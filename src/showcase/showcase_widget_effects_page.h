#pragma once
// The showcase's page of render effects around widgets.
#include <memory>

#include "showcase/showcase_page.h"

// One window: a row of tiles, each drawn through the render effect its template names (none, a tint, a fade of
// the tile as one picture, a snapshot that keeps the first frame) and a masked emblem; below it portraits framed
// by image boxes, a spotlight (a render control with a round mask) wandering over a clip, a progress bar
// filling with the clip's time, and the empty Flash widget.
std::unique_ptr<CShowcasePage> MakeWidgetEffectsPage();
