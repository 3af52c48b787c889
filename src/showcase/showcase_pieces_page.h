#pragma once
// The scene pieces page: widgets bound to the pictures of a scene; a portrait glides and fades with its widget, two
// gems are dragged inside a frame onto their marks.
#include <memory>

#include "showcase/showcase_page.h"

std::unique_ptr<CShowcasePage> MakePiecesPage();
