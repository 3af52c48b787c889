#pragma once
// The sample's page of render effects: an emblem drawn through every effect class of
// properties/render_effects.xml.
#include <memory>

#include "sample/sample_page.h"

std::unique_ptr<CSamplePage> MakeEffectsPage();
