#pragma once
// A blocking message box with an OK button, drawn by SDL without an owner window.
namespace lk::plat
{
// True when a message box can be shown: a display is named (DISPLAY or WAYLAND_DISPLAY) and SDL is not
// told to draw off screen.
bool HasDisplay();

// Shows the box and returns 1 (the OK button) once it was closed; 0 when no box could be shown.
// level: 0/1 information, 2 warning, 3 and up error (the icon).
int ShowMessageBox(int level, const char* captionUtf8, const char* textUtf8);
} // namespace lk::plat
