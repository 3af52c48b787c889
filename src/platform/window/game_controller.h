#pragma once
// The first attached game controller, opened when one is plugged in and closed when it goes.
namespace lk::plat
{
// The left stick, each axis -1 to 1 (right and down positive); false when no controller is attached.
bool GetGameControllerStick(float& x, float& y);
// Closes the controller and its subsystem.
void CloseGameController();
} // namespace lk::plat
