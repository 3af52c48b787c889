#pragma once
// The showcase application scripted as a player plays it (see game/app/scripted_app.h), started on one of its pages.
#include "game/app/scripted_app.h"
#include "showcase/showcase_application.h"

namespace lk::test
{
using CScriptedApplication = CScriptedApp<CShowcaseApplication>;
} // namespace lk::test
