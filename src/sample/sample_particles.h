#pragma once
// The sample's particle page: a fountain, a comet whose emitter runs round a circle, and a ring that bursts
// again whenever its particles have died out.
#include <memory>

#include "sample/sample_page.h"

std::unique_ptr<CSamplePage> MakeParticlesPage();
