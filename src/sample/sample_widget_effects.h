#pragma once
// The sample's page of render effects around widgets.
#include <memory>

#include "sample/sample_page.h"

// Tiles of one window, each drawn through the render effect its template names: none, a tint, a fade of the
// tile as one picture, and a snapshot that keeps the first frame.
std::unique_ptr<CSamplePage> MakeWidgetEffectsPage();
