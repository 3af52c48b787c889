#pragma once
// The showcase's page of render effects: an emblem drawn through every effect class of
// properties/render_effects.xml.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeEffectsPage();
