#pragma once
// Whether a legend window shows every class, for the tests that look at it.
#include <chrono>
#include <string>

#include "runs_gui_support.h"
#include "views/ui/legend_window.h"

namespace legend_test {

// The window manager applies the size a window asks for a moment later: wait for it (3 s).
inline bool EveryClassInSight(views::ui::CLegendDialog& window) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  return runs_gui::PumpUntil([&] {
    return window.Rows()->GetClientSize().y >= window.Rows()->GetVirtualSize().y ||
           std::chrono::steady_clock::now() > until;
  }) && window.Rows()->GetClientSize().y >= window.Rows()->GetVirtualSize().y;
}

inline std::string RowsText(views::ui::CLegendDialog& window) {
  return "rows shown " + std::to_string(window.Rows()->GetClientSize().y) + " of " +
         std::to_string(window.Rows()->GetVirtualSize().y) + " px, window " +
         std::to_string(window.GetSize().x) + " x " + std::to_string(window.GetSize().y);
}

}  // namespace legend_test
