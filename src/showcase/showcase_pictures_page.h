#pragma once
// The texture containers page: PVR pictures in the formats the device lacks, delivered in ones it has.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakePicturesPage();
