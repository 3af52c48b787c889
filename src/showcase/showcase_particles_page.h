#pragma once
// The showcase's particle page: a fountain, a comet whose emitter runs round a circle, and a ring that bursts
// again whenever its particles have died out.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeParticlesPage();
