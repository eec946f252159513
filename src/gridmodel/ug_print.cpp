/*
 * Lays a grid range out in pages and draws them cell by cell. LayoutPages turns the device's
 * millimetres, less the margins, into a logical page size, packs columns and rows into bands that
 * fit it, and stores one page entry for each pair of a row band and a column band. DrawPage needs
 * that layout's scales and margins: it finds a page by number, walks any heading rows and columns
 * and then the page's own range, and draws each cell through its cell type, with joined ranges
 * drawn once. PrintGridToPdf drives the same steps through the grid's PrintInit and PrintPage.
 */
#include "gridmodel/ug_print.h"

#include <algorithm>

#include "gridmodel/painter_pdf.h"

namespace gridmodel {

int CUGGridPrinter::SetOption(int code, int value) {
  switch (code) {
    case kTopHeading: topHeading_ = value; break;
    case kSideHeading: sideHeading_ = value; break;
    // Codes 3 to 6 map in order to margins_[0..3], left, top, right, bottom, in millimetres like
    // the device's horzSize and vertSize.
    case kLeftMargin: case kTopMargin: case kRightMargin: case kBottomMargin: margins_[code - 3] = value; break;
    case kFrame: frame_ = value != 0; break;
    default: break;
  }
  return 0;
}

int CUGGridPrinter::GetOption(int code, int* value) const {
  switch (code) {
    case kTopHeading: *value = topHeading_; return 0;
    case kSideHeading: *value = sideHeading_; return 0;
    case kLeftMargin: case kTopMargin: case kRightMargin: case kBottomMargin: *value = margins_[code - 3]; return 0;
    case kFrame: *value = frame_; return 0;
    // An unknown code reads back as 0 and returns 1.
    default: *value = 0; return 1;
  }
}

int CUGGridPrinter::SetScale(int percent) {
  // Out of range returns 1 and keeps the old scale.
  if (percent < 1 || percent > 5000) return 1;
  scale_ = percent;
  return 0;
}

int CUGGridPrinter::LayoutPages(const UGPrintDevice& d, int startCol, long startRow, int endCol, long endRow) {
  pages_.clear();
  colPages_ = rowPages_ = 0;
  preview_ = d.preview;
  const CUGGridInfo& s = grid_.Sheet();
  // Printable millimetres; e.g. 210 mm wide with margins of 25 gives pw 160 and W 606 logical
  // units.
  const int pw = d.horzSize - margins_[0] - margins_[2], ph = d.vertSize - margins_[1] - margins_[3];
  const int W = static_cast<int>(pw * 3.79), H = static_cast<int>(ph * 3.78);
  // When the margins leave no room, W or H is at most 0 and the layout ends with no pages.
  if (d.horzSize <= 0 || d.vertSize <= 0 || d.horzRes <= 0 || d.vertRes <= 0 || W <= 0 || H <= 0) return 0;
  const float ppmX = static_cast<float>(d.horzRes) / d.horzSize, ppmY = static_cast<float>(d.vertRes) / d.vertSize;
  // hScale_ turns logical units into device pixels: 595 pixels over 210 mm is about 2.83 a
  // millimetre, so 2.83 * 160 / 606 is about 0.75.
  hScale_ = ppmX * pw / W;
  vScale_ = ppmY * ph / H;
  left_ = static_cast<int>(margins_[0] * ppmX);
  top_ = static_cast<int>(margins_[1] * ppmY);
  right_ = static_cast<int>(d.horzRes - margins_[2] * ppmX);
  bottom_ = static_cast<int>(d.vertRes - margins_[3] * ppmY);
  pageWidth_ = d.horzRes;
  pageHeight_ = d.vertRes;
  divisor_ = 1;
  // E.g. horzRes 4960 gives a divisor of 11, and every page metric is divided by it; DrawPage's
  // transform multiplies it back.
  if (!preview_) {
    // About 450 logical units a page; a printer narrower than that keeps its own pixels.
    divisor_ = std::max(1, d.horzRes / 450);
    hScale_ /= divisor_;
    vScale_ /= divisor_;
    left_ /= divisor_;
    top_ /= divisor_;
    right_ /= divisor_;
    bottom_ /= divisor_;
    pageWidth_ /= divisor_;
    pageHeight_ /= divisor_;
  }
  struct Band {
    long first, last;
  };
  // Greedy packing into bands of at most limit, with start reserved on each band for the heading.
  // An item that overflows a band that already holds items starts the next band; an item that
  // alone exceeds the limit closes its band. E.g. limit 100, start 20, sizes 50 and 50: the sum
  // reaches 120, so the bands are {0,0} and then {1,1}.
  auto split = [](long first, long last, int start, int limit, auto size) {
    std::vector<Band> bands;
    long bandStart = first;
    long sum = start;
    for (long i = first; i <= last; ++i) {
      sum += size(i);
      if (sum > limit) {
        if (size(i) < limit && i > bandStart) {
          bands.push_back({bandStart, i - 1});
          bandStart = i;
          sum = start + size(i);
        } else {
          bands.push_back({bandStart, i});
          bandStart = i + 1;
          sum = start;
        }
      }
    }
    // Adds the unfinished last band; a range with first past last still yields one band, {first,
    // first}.
    if (sum > start || bands.empty() || bandStart <= last) bands.push_back({bandStart, std::max(bandStart, last)});
    return bands;
  };
  const std::vector<Band> cols = split(startCol, endCol, sideHeading_ ? s.sideHdgWidth : 0, W,
                                       [&](long c) { return static_cast<long>(grid_.GetColWidth(static_cast<int>(c))); });
  const std::vector<Band> rows = split(startRow, endRow, topHeading_ ? s.topHdgHeight : 0, H,
                                       [&](long r) { return static_cast<long>(grid_.GetRowHeight(r)); });
  colPages_ = static_cast<int>(cols.size());
  rowPages_ = static_cast<int>(rows.size());
  // Pages are numbered from 1, row band first: with 2 column bands, page 4 is the second row
  // band's first column band.
  for (int rb = 0; rb < rowPages_; ++rb)
    for (int cb = 0; cb < colPages_; ++cb)
      pages_.push_back({rb * colPages_ + cb + 1, static_cast<int>(cols[cb].first), static_cast<int>(cols[cb].last),
                        rows[rb].first, rows[rb].last});
  return colPages_ * rowPages_;
}

void CUGGridPrinter::DrawCell(Painter& p, UGRect rect, int col, long row) {
  // Any cell with both indexes negative draws the corner, and its rectangle is rebuilt from the
  // margins and the heading sizes.
  if (col < 0 && row < 0) {
    const CUGGridInfo& s = grid_.Sheet();
    rect = UGRect{left_, top_, left_ + static_cast<int>(s.sideHdgWidth * hScale_),
                  top_ + static_cast<int>(s.topHdgHeight * vScale_) - 1};
    col = row = -1;
  }
  CUGCell cell;
  grid_.GetCell(col, row, &cell);
  // A cell with no cell type set draws with type 0.
  CUGCellType* type = grid_.GetCellType(cell.HasProperty(UGCELL_CELLTYPE_SET) ? cell.GetCellType() : 0);
  p.PushClip(Rect{rect.left, rect.top, rect.right, rect.bottom});
  // The type's scale is put back after the scaled drawing, so printing does not change it.
  const double old = type->Scale();
  type->DrawScaled(&p, &rect, col, row, &cell);
  type->SetScale(old);
  p.PopClip();
}

int CUGGridPrinter::DrawPage(Painter& p, int page) {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& e) { return e.number == page; });
  if (it == pages_.end()) return 1;
  if (!preview_) p.SetTransform(divisor_, divisor_, 0, 0);
  const CUGGridInfo& s = grid_.Sheet();
  // Heading rows run from -1 to -nTop, and their size is read at index -r-1, so row -2 reads
  // topHdgHeights[1].
  const int nTop = static_cast<int>(s.topHdgHeights.size()), nSide = static_cast<int>(s.sideHdgWidths.size());
  std::vector<long> rows;
  if (topHeading_)
    for (long r = -nTop; r <= -1; ++r) rows.push_back(r);
  for (long r = it->firstRow; r <= it->lastRow; ++r) rows.push_back(r);
  std::vector<int> cols;
  if (sideHeading_)
    for (int c = -nSide; c <= -1; ++c) cols.push_back(c);
  for (int c = it->firstCol; c <= it->lastCol; ++c) cols.push_back(c);
  auto rowHeight = [&](long r) { return r < 0 ? s.topHdgHeights[-r - 1] : grid_.GetRowHeight(r); };
  auto colWidth = [&](int c) { return c < 0 ? s.sideHdgWidths[-c - 1] : grid_.GetColWidth(c); };
  // Joined ranges print once a page, at their first cell on it, across the part of the range
  // the page holds.
  std::vector<std::pair<int, long>> joinsDrawn;
  // True when the cell belongs to a joined range, whether it is drawn now or was drawn earlier; a
  // nonzero GetJoinRange means it is not joined. The range is drawn at the current position with
  // the start cell's content, cut to the page's last column and last row.
  auto drawJoined = [&](int x, int y, int c, long r) {
    if (c < 0 || r < 0) return false;
    int sc = c, ec = c;
    long sr = r, er = r;
    if (grid_.GetJoinRange(&sc, &sr, &ec, &er) != 0) return false;
    const std::pair<int, long> start{sc, sr};
    if (std::find(joinsDrawn.begin(), joinsDrawn.end(), start) != joinsDrawn.end()) return true;
    joinsDrawn.push_back(start);
    int right = x, bottom = y;
    for (int jc = c; jc <= std::min(ec, it->lastCol); ++jc) right += static_cast<int>(colWidth(jc) * hScale_);
    for (long jr = r; jr <= std::min(er, it->lastRow); ++jr) bottom += static_cast<int>(rowHeight(jr) * vScale_);
    DrawCell(p, UGRect{x, y, right, bottom}, sc, sr);
    return true;
  };
  int y = top_, lastRight = left_;
  bool drewRows = false;
  for (long r : rows) {
    const int h = static_cast<int>(rowHeight(r) * vScale_);
    // Rows and columns that scale to no height or width are skipped and take no room.
    if (h <= 0) continue;
    int x = left_;
    for (int c : cols) {
      const int w = static_cast<int>(colWidth(c) * hScale_);
      if (w <= 0) continue;
      if (!drawJoined(x, y, c, r)) DrawCell(p, UGRect{x, y, x + w, y + h}, c, r);
      x += w;
    }
    lastRight = x;
    y += h;
    drewRows = true;
  }
  // The frame adds left and top lines spanning the rows and columns drawn.
  if (frame_ && drewRows) {
    p.Line(left_, top_, left_, y - 1, Colour::Rgb(0, 0, 0));
    p.Line(left_, top_, lastRight - 1, top_, Colour::Rgb(0, 0, 0));
  }
  if (!preview_) p.SetTransform(1, 1, 0, 0);
  return 0;
}

void CUGGridPrinter::SetPageEntry(int page, int firstCol, int lastCol, long firstRow, long lastRow) {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& e) { return e.number == page; });
  // A page number not yet listed is appended and then filled in.
  if (it == pages_.end()) it = pages_.insert(pages_.end(), Page{page, 0, 0, 0, 0});
  *it = Page{page, firstCol, lastCol, firstRow, lastRow};
}

int CUGGridPrinter::GetPageEntry(int page, int* firstCol, int* lastCol, long* firstRow, long* lastRow) const {
  auto it = std::find_if(pages_.begin(), pages_.end(), [&](const Page& e) { return e.number == page; });
  if (it == pages_.end()) return 1;
  *firstCol = it->firstCol;
  *lastCol = it->lastCol;
  *firstRow = it->firstRow;
  *lastRow = it->lastRow;
  return 0;
}

bool PrintGridToPdf(CUGCtrl& grid, const std::string& path, std::string& error) {
  // A4 in points: the PDF's own units are its device pixels. The grid's own print object
  // lays it out, so the options set on the grid hold.
  const Size paper{595, 842};
  // The PDF is laid out as a printer with preview off; 595 / 450 gives a divisor of 1. The max
  // calls keep an empty grid's range from going negative.
  const int pages = grid.PrintInit(UGPrintDevice{paper.cx, paper.cy, 210, 297, false}, 0, 0,
                                   std::max(0, grid.GetColCount() - 1), std::max(0L, grid.GetRowCount() - 1));
  if (pages <= 0) {
    error = "the page has no room for the grid";
    return false;
  }
  return WritePdfPages(path, paper, pages, [&](Painter& p, int page) { grid.PrintPage(p, page); }, error);
}

}  // namespace gridmodel
