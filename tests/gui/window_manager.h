#pragma once
// The window manager's side of the desktop, as the tests reach it through the X server.
#include <string>
#include <vector>

class wxTopLevelWindow;

namespace window_manager {

// Asks the window manager to close the window, as its close box does; false when no window
// manager lists it.
bool Close(wxTopLevelWindow& window);

// Asks the window manager to give the window this client size, as dragging its border does;
// false when no window manager lists it.
bool Resize(wxTopLevelWindow& window, int width, int height);

// The titles of the windows the window manager lists, from the bottom of the stack to its top.
std::vector<std::string> StackedTitles();

}  // namespace window_manager
