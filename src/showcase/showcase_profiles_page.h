#pragma once
// The showcase's page of player profiles.
#include <memory>

#include "showcase/showcase_page.h"

// The profiles of the profile manager as labels, the current one marked, with a button to select and one to
// delete each; an edit box and a button make a new one, and buttons turn the current player's volumes (and with
// them the sound groups) up and down. What changes is saved at once, so that a restart finds it.
std::unique_ptr<CShowcasePage> MakeProfilesPage();
