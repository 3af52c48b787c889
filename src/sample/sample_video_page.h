#pragma once
// The sample's video page: an opaque video and the same video cut by an alpha video, both looping.
#include <memory>

#include "sample/sample_page.h"

std::unique_ptr<CSamplePage> MakeVideoPage();
