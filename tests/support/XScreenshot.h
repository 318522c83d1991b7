#pragma once
// The X server's picture of its screen, read with XGetImage from the display in DISPLAY, so X11 tests save
// and check pictures with our own code instead of an outside image tool. X11's headers stay in the .cpp.

#include <memory>
#include <string>

#include "platform/gdi/Surface.h"

// The root window's pixels inside Area (the whole screen when Area is empty), cut to the screen;
// nullptr when the display cannot be opened or nothing of Area is on the screen.
std::unique_ptr<TSurface> XScreenPicture(const TRect& Area = {});
// Writes the whole screen to FileName as PNG; false when it cannot be read or written.
bool SaveXScreenPicture(const std::string& FileName);
