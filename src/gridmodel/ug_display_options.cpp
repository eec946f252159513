/*
 * Holds the CUGCtrl methods that finish grid setup, replace the selection object, route
 * drag-and-drop, pass printing to a printer created on first use, store display settings, draw the
 * spreadsheet-style selection frame, and move a tracking window beside the drag cell. Most
 * settings are written straight into the shared grid info in gi_. Setters return 1 when they
 * reject input and 0 otherwise. Every print call goes through Printer(), so all of them act on the
 * same printer object.
 */
#include "gridmodel/painter.h"
#include "gridmodel/ug_ctrl.h"
#include "gridmodel/ug_print.h"

namespace gridmodel {

// Runs the grid init hooks first, then sheet 0's. It turns paint mode on before ArrangeParts lays
// out the parts.
void CUGCtrl::InitCreatedGrid() {
  OnInitGrid();
  OnGridCreated();
  OnInitSheet(0);
  gi_->paintMode = true;
  ArrangeParts();
}

int CUGCtrl::ReplaceSelection(std::unique_ptr<CUGMultiSelect> selection) {
  // A null selection is refused and the current one is kept. Otherwise the grid takes ownership,
  // and the move assignment destroys the old selection.
  if (!selection) return 1;
  selection->SetGrid(this);
  gi_->multiSelect = std::move(selection);
  return 0;
}

int CUGCtrl::DragOver(int x, int y, const std::string* text) {
  DragScroll(x, y);
  int col = -1;
  long row = -1;
  // A point outside every cell reaches OnDragOverCell as column -1 and row -1.
  if (GetCellFromPointJoined(x, y, &col, &row) != 0) {
    col = -1;
    row = -1;
  }
  return OnDragOverCell(text, col, row);
}

int CUGCtrl::StartDragDrop() {
  if (!view_) return 1;
  std::string text;
  SelectionToText(&text, false);
  view_->StartDragDrop(text);
  return 0;
}

void UGPrinterDeleter::operator()(CUGGridPrinter* printer) const { delete printer; }

CUGGridPrinter& CUGCtrl::Printer() {
  // The printer is built on first use and kept in printer_. Options and scale set through one call
  // therefore stay in place for later layouts and pages.
  if (!printer_) printer_.reset(new CUGGridPrinter(*this));
  return *printer_;
}

int CUGCtrl::PrintInit(const UGPrintDevice& device, int startCol, long startRow, int endCol, long endRow) {
  return Printer().LayoutPages(device, startCol, startRow, endCol, endRow);
}

int CUGCtrl::PrintPage(Painter& painter, int page) { return Printer().DrawPage(painter, page); }

int CUGCtrl::SetPrintOption(int option, int value) { return Printer().SetOption(option, value); }

int CUGCtrl::GetPrintOption(int option, int* value) { return Printer().GetOption(option, value); }

int CUGCtrl::SetPrintScale(int percent) { return Printer().SetScale(percent); }

int CUGCtrl::SetSheetCursor(int which, int cursor) {
  // A zero cursor is refused with 1.
  if (cursor == 0) return 1;
  gi_->cursors[which] = cursor;
  return 0;
}

int CUGCtrl::SetMargin(int pixels) {
  if (pixels < 0) return 1;
  gi_->margin = pixels;
  return 0;
}

int CUGCtrl::SetBorder3DDepth(int depth) {
  // Depths outside 1 to 16 are refused, so 0 or 17 returns 1.
  if (depth < 1 || depth > 16) return 1;
  gi_->border3DDepth = depth;
  return 0;
}

int CUGCtrl::SetGridLines(bool on) {
  gi_->drawGridLines = on;
  return 0;
}

int CUGCtrl::EnableCellOverflow(bool on) {
  gi_->enableCellOverflow = on;
  return 0;
}

int CUGCtrl::EnableColumnDrag(bool on) {
  gi_->enableColSwapping = on;
  return 0;
}

int CUGCtrl::DrawSpreadsheetFrame(Painter* p, UGRect* rect) {
  if (!p || !rect) return 1;
  // Works on a copy shrunk by one pixel so the right and bottom lines fall inside the rectangle.
  // For example, a rect with right 100 draws its right edge at x 99.
  UGRect r = *rect;
  r.right -= 1;
  r.bottom -= 1;
  const CUGGridInfo& s = *gi_;
  bool openLeft = false, openTop = false;
  int blocks = 0;
  if (s.multiSelectFlag) {
    blocks = s.multiSelect->GetBlockCount();
    int sc, ec;
    long sr, er;
    // Only a single block covering more than one cell swaps in its own rectangle. A one-cell
    // block, or several blocks, keeps the passed rect.
    if (blocks == 1 && s.multiSelect->GetLatestBlock(&sc, &sr, &ec, &er) == 0 && (sc != ec || sr != er)) {
      UGRect block;
      if (GetRangeRect(sc, sr, ec, er, &block) == 0) {
        r = block;
        r.right -= 1;
        r.bottom -= 1;
      }
      // A block reaching back into scrolled-out columns or rows has no edge there.
      openLeft = sc >= s.numLockCols && sc < s.leftCol;
      openTop = sr >= s.numLockRows && sr < s.topRow;
    }
  }
  const Colour black = Colour::Rgb(0, 0, 0), white = Colour::Rgb(255, 255, 255);
  // Draws four edges inset by the given number of pixels, and a negative inset draws outside. The
  // right and bottom lines run one pixel further so the corners meet. The left and top lines are
  // skipped when that side is open.
  auto frame = [&](int inset, Colour c) {
    p->Line(r.right - inset, r.top + inset, r.right - inset, r.bottom - inset + 1, c);
    p->Line(r.left + inset, r.bottom - inset, r.right - inset + 1, r.bottom - inset, c);
    if (!openLeft) p->Line(r.left + inset, r.top + inset, r.left + inset, r.bottom - inset + 1, c);
    if (!openTop) p->Line(r.left + inset, r.top + inset, r.right - inset + 1, r.top + inset, c);
  };
  frame(0, black);
  frame(1, white);
  // Several blocks get only the thin black-and-white double line.
  if (blocks > 1) return 0;
  // The thick frame outside, the drag handle at the bottom-right corner and its shadow.
  frame(-1, black);
  frame(-2, black);
  // The 5-pixel white square leaves a one-pixel white rim around the 3-pixel black handle.
  p->FillRect(Rect{r.right - 1, r.bottom - 1, r.right + 4, r.bottom + 4}, white);
  p->FillRect(Rect{r.right, r.bottom, r.right + 3, r.bottom + 3}, black);
  p->Line(r.right + 3, r.top + 2, r.right + 3, r.bottom - 1, Colour::Rgb(120, 120, 120));
  return 0;
}

int CUGCtrl::SetTrackingWindow(void* window) {
  // A null window is refused and the previous window is kept.
  if (!window) return 1;
  trackingWnd_ = window;
  if (view_) view_->RaiseTrackingWindow(window);
  return 0;
}

void CUGCtrl::MoveTrackingWindow() {
  if (!trackingWnd_ || !view_) return;
  UGRect old;
  if (!view_->TrackingWindowRect(trackingWnd_, &old)) return;
  const CUGGridInfo& g = *gi_;
  UGRect cellRect;
  // Nothing moves if the drag cell has no rectangle.
  if (GetCellRect(g.dragCol, g.dragRow, &cellRect) != 0) return;
  const UGPoint tl = view_->CellAreaToScreen(UGPoint{cellRect.left, cellRect.top});
  const UGPoint br = view_->CellAreaToScreen(UGPoint{cellRect.right, cellRect.bottom});
  const UGRect cell{tl.x, tl.y, br.x, br.y};
  UGRect to = old;
  bool moved = false;
  // Mode 1 docks the window 30 pixels right of the cell, top-aligned, keeping its size. Other
  // modes leave it in place unless it overlaps the cell.
  if (g.trackingWndMode == 1) {
    to = UGRect{cell.right + 30, cell.top, cell.right + 30 + old.Width(), cell.top + old.Height()};
    moved = true;
  }
  const bool overlaps = to.left < cell.right && cell.left < to.right && to.top < cell.bottom && cell.top < to.bottom;
  if (overlaps) {
    // Pushed aside by the overlap and 5 pixels, to whichever side still fits on the screen.
    const UGPoint screen = view_->ScreenSize();
    auto shifted = [&](int dx, int dy) { return UGRect{to.left + dx, to.top + dy, to.right + dx, to.bottom + dy}; };
    // For example, cell right 200 and window left 180 give dx 25, so the window then starts at
    // 205.
    const UGRect right = shifted(cell.right - to.left + 5, 0), down = shifted(0, cell.bottom - to.top + 5);
    const UGRect left = shifted(-(to.right - cell.left + 5), 0), up = shifted(0, -(to.bottom - cell.top + 5));
    // Right is tried first, then down, left and up. If none of them fits, the window stays put
    // unless mode 1 already moved it.
    if (right.right < screen.x) to = right, moved = true;
    else if (down.bottom < screen.y) to = down, moved = true;
    else if (left.left > 0) to = left, moved = true;
    else if (up.top > 0) to = up, moved = true;
  }
  if (!moved) return;
  // The hook receives the target by pointer, so it can change where the window is finally placed.
  OnTrackingWindowMoving(&old, &to);
  view_->PlaceTrackingWindow(trackingWnd_, to);
  RedrawAll();
}

}  // namespace gridmodel
