// The order in which Tab visits a window's controls: the order the window is read in, top to
// bottom and, along a line, left to right.
#pragma once
#include <windows.h>

// Puts the direct children of `parent` into reading order (the order Tab and Shift+Tab walk):
// by lines from the top, a line being the controls that stand level with its first control
// (each one's middle within the other's height), and along each line from the left. Hidden children are placed by where they stand
// too, so that they fall in line when they are shown. Call it after every layout that moves
// controls across lines.
void SortTabOrder(HWND parent);
