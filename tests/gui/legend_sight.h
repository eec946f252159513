#pragma once
// Whether a legend window shows every class and has come to rest, for the tests that look at it.
#include <wx/toplevel.h>

#include <chrono>
#include <functional>
#include <string>

#include "views/ui/legend_window.h"
#include "widgets/screenshot.h"

namespace legend_test {

// Dispatches events until the condition holds or the time is up; whether it holds. (Counting
// rounds is not enough: with events queued a round returns at once.)
inline bool PumpFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition() && std::chrono::steady_clock::now() < until) widgets::FlushEvents(1);
  return condition();
}

// The window manager applies the size a window asks for a moment later: wait for it (3 s).
inline bool EveryClassInSight(views::ui::CLegendDialog& window) {
  return PumpFor([&] { return window.Rows()->GetClientSize().y >= window.Rows()->GetVirtualSize().y; },
                 std::chrono::seconds(3));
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
  auto still = clock::now();
  wxRect last = window.GetRect();
  return PumpFor([&] {
    if (window.GetRect() != last) last = window.GetRect(), still = clock::now();
    return clock::now() - still > std::chrono::milliseconds(500) && (rect.IsEmpty() || last == rect);
  }, std::chrono::seconds(3));
}

}  // namespace legend_test
