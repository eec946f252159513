#pragma once
// Whether a legend window shows every class and has come to rest, for the tests that look at it.
#include <wx/toplevel.h>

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

inline std::string RectText(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
         std::to_string(r.height);
}

// Waits until the window stands still for half a second (at `rect` when one is given), for
// 3 s at most; whether it does.
inline bool Settled(wxTopLevelWindow& window, const wxRect& rect) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto still = start;
  wxRect last = window.GetRect();
  auto done = [&] {
    return clock::now() - still > std::chrono::milliseconds(500) && (rect.IsEmpty() || last == rect);
  };
  while (!done() && clock::now() - start < std::chrono::seconds(3)) {
    runs_gui::PumpUntil([] { return false; }, 1);
    if (window.GetRect() != last) last = window.GetRect(), still = clock::now();
  }
  return done();
}

}  // namespace legend_test
