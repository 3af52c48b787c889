#pragma once
// The drag and view page: a strip of gems in a drag box that slides and snaps, and a large map in a view widget
// that pans with a drag.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakeDragViewPage();
