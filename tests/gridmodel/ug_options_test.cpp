// The cell grid's display options, its tracking window, scrolling by steps, the key-repeat
// delay, the spreadsheet frame and the parts a grid may replace, through the model alone.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gridmodel/painter.h"
#include "gridmodel/ug_parts.h"
#include "ug_test_grid.h"

using namespace gridmodel;
using ugtest::RecordingGrid;

namespace {

// A screen of 1000 x 700 with the cell area at (100, 50), and one tracking window.
struct TrackingView : CUGView {
  UGRect window{0, 0, 80, 40};
  std::vector<UGRect> placed;
  int raised = 0;
  bool TrackingWindowRect(void*, UGRect* r) override {
    *r = window;
    return true;
  }
  void RaiseTrackingWindow(void*) override { ++raised; }
  void PlaceTrackingWindow(void*, const UGRect& r) override {
    window = r;
    placed.push_back(r);
  }
  int screenWidth = 1000;
  UGPoint ScreenSize() override { return UGPoint{screenWidth, 700}; }
  UGPoint CellAreaToScreen(UGPoint p) override { return UGPoint{p.x + 100, p.y + 50}; }
};

struct TrackingGrid : RecordingGrid {
  int moving = 0;
  void OnTrackingWindowMoving(UGRect* oldRect, UGRect* newRect) override {
    ++moving;
    log.push_back("TrackingWindowMoving");
  }
};

// Records the points that lines pass through and the filled rectangles.
struct DotPainter : Painter {
  std::set<std::pair<int, int>> black, white;
  void Mark(int x, int y, Colour c) {
    (c == Colour::Rgb(0, 0, 0) ? black : c == Colour::Rgb(255, 255, 255) ? white : grey).insert({x, y});
  }
  std::set<std::pair<int, int>> grey;
  void SetFont(const FontDesc&) override {}
  FontDesc Font() const override { return {}; }
  Size TextExtent(const std::string&) override { return {}; }
  void FillRect(const Rect& r, Colour c) override {
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) Mark(x, y, c);
  }
  void Line(int x0, int y0, int x1, int y1, Colour c) override {
    for (int x = x0, y = y0; x != x1 || y != y1; x += (x1 > x) - (x1 < x), y += (y1 > y) - (y1 < y)) Mark(x, y, c);
  }
  void TextAt(int, int, const std::string&, Colour) override {}
  void PushClip(const Rect&) override {}
  void PopClip() override {}
  Rect ClipBox() const override { return {}; }
  void SetTransform(double, double, double, double) override {}
};

struct PauseHost : UGPartHost {
  std::vector<int> pauses;
  void Pause(int ms) override { pauses.push_back(ms); }
};

}  // namespace

TEST(UGOptions, SettersRefuseWhatIsOutOfRange) {
  RecordingGrid g;
  g.Build(5, 20);
  struct Case {
    const char* what;
    int result;
    int expected;
  } cases[] = {
      {"margin -1", g.SetMargin(-1), 1},          {"margin 6", g.SetMargin(6), 0},
      {"depth 0", g.SetBorder3DDepth(0), 1},      {"depth 17", g.SetBorder3DDepth(17), 1},
      {"depth 16", g.SetBorder3DDepth(16), 0},    {"no arrow cursor", g.SetArrowCursor(0), 1},
      {"arrow cursor", g.SetArrowCursor(9), 0},  {"we cursor", g.SetWECursor(7), 0},
      {"ns cursor", g.SetNSCursor(8), 0},         {"scale 0", g.SetPrintScale(0), 1},
      {"scale 100", g.SetPrintScale(100), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  const CUGGridInfo& s = g.Sheet();
  EXPECT_EQ(s.margin, 6);
  EXPECT_EQ(s.border3DDepth, 16);
  EXPECT_EQ(s.cursors[0] * 100 + s.cursors[1] * 10 + s.cursors[2], 978);
  g.SetGridLines(false);
  g.EnableCellOverflow(false);
  g.EnableColumnDrag(true);
  g.SetOffscreenDrawing(1);
  EXPECT_FALSE(s.drawGridLines);
  EXPECT_FALSE(s.enableCellOverflow);
  EXPECT_TRUE(s.enableColSwapping);
  EXPECT_EQ(g.GetOffscreenDrawing(), 1);
  // Settings are the sheet's: a new sheet starts from the defaults.
  g.SetSheetCount(2);
  g.SetSheetNumber(1);
  EXPECT_EQ(g.Sheet().margin, 4);
  EXPECT_TRUE(g.Sheet().drawGridLines);
  // Print options belong to the grid and outlive a sheet change.
  g.SetPrintOption(4, 12);
  g.SetSheetNumber(0);
  int v = 0;
  EXPECT_EQ(g.GetPrintOption(4, &v), 0);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(g.GetPrintOption(7, &v), 1);
  EXPECT_EQ(v, 0);
}

TEST(UGOptions, TrackingWindowFollowsTheCurrentCellAndStepsAside) {
  TrackingGrid g;
  TrackingView view;
  g.SetView(&view);
  g.Build(5, 50);
  int handle = 0;
  EXPECT_EQ(g.SetTrackingWindow(nullptr), 1);
  ASSERT_EQ(g.SetTrackingWindow(&handle), 0);
  EXPECT_EQ(view.raised, 1);
  // Mode 0: it stays where it is while it covers no cell.
  view.window = UGRect{900, 600, 980, 640};
  g.GotoCell(1, 1);
  EXPECT_TRUE(view.placed.empty());
  // Over the target cell it is pushed right by the overlap and 5 pixels.
  UGRect cell;
  g.GetCellRect(2, 1, &cell);
  view.window = UGRect{cell.left + 100 + 10, cell.top + 50, cell.left + 100 + 90, cell.top + 50 + 40};
  g.log.clear();
  g.GotoCell(2, 1);
  ASSERT_EQ(view.placed.size(), 1u);
  EXPECT_EQ(view.window.left, cell.right + 100 + 5);
  EXPECT_EQ(g.Only("Tracking"), std::vector<std::string>{"TrackingWindowMoving"});
  // Where the right would leave the screen, it goes below the cell instead.
  view.screenWidth = 350;
  view.window = UGRect{cell.left + 100 + 10, cell.top + 50, cell.left + 100 + 90, cell.top + 50 + 40};
  g.GotoCell(1, 1);
  g.GotoCell(2, 1);
  EXPECT_EQ(view.window.left, cell.left + 100 + 10);
  EXPECT_EQ(view.window.top, cell.bottom + 50 + 5);
  // Mode 1: 30 pixels right of the cell, level with its top, same size.
  view.screenWidth = 1000;
  g.SetTrackingWindowMode(1);
  g.GotoCell(0, 3);
  g.GetCellRect(0, 3, &cell);
  EXPECT_EQ(view.window, (UGRect{cell.right + 130, cell.top + 50, cell.right + 130 + 80, cell.top + 50 + 40}));
  g.SetView(nullptr);
}

TEST(UGOptions, ScrollingBySteps) {
  RecordingGrid g;
  g.Build(20, 100);
  EXPECT_EQ(g.ScrollTopRowBy(5), 0);
  EXPECT_EQ(g.GetTopRow(), 5);
  g.ScrollTopRowBy(-10);
  EXPECT_EQ(g.GetTopRow(), 0);
  g.ScrollLeftColBy(3);
  EXPECT_EQ(g.GetLeftCol(), 3);
  EXPECT_EQ(g.GetCurrentRow(), 0);  // the current cell stays
}

TEST(UGOptions, HeldKeysPauseForTheRepeatDelayAtFirst) {
  RecordingGrid g;
  g.Build(5, 500);
  PauseHost host;
  UGCellAreaInput input(g, host);
  g.SetKeyRepeatAcceleration(3);
  g.SetKeyRepeatDelay(40);
  for (int i = 0; i < 6; ++i) input.KeyDown(UG_VK_DOWN);
  EXPECT_EQ(host.pauses, (std::vector<int>{40, 40}));
  input.KeyUp(UG_VK_DOWN);
  input.KeyDown(UG_VK_DOWN);
  EXPECT_EQ(host.pauses.size(), 2u);  // a fresh press does not wait
}

TEST(UGOptions, SpreadsheetFrameRoundTheCellOrTheBlock) {
  RecordingGrid g;
  g.Build(5, 20);
  DotPainter one;
  UGRect r{10, 20, 85, 40};
  ASSERT_EQ(g.DrawSpreadsheetFrame(&one, &r), 0);
  EXPECT_TRUE(one.black.count({84, 30}));  // the right edge
  EXPECT_TRUE(one.white.count({83, 30}));  // one pixel inside
  EXPECT_TRUE(one.black.count({86, 30}));  // the thick frame outside
  EXPECT_TRUE(one.black.count({85, 40}));  // the handle at the corner
  // One block of several cells: the frame runs round the block.
  g.SetMultiSelectMode(1);
  g.SelectRange(1, 1, 2, 3);
  UGRect block;
  g.GetRangeRect(1, 1, 2, 3, &block);
  DotPainter blockFrame;
  ASSERT_EQ(g.DrawSpreadsheetFrame(&blockFrame, &r), 0);
  EXPECT_TRUE(blockFrame.black.count({block.right - 1, (block.top + block.bottom) / 2}));
  EXPECT_TRUE(blockFrame.black.count({block.left, block.top + 5}));
  // Two blocks: the thin lines only.
  g.SelectRange(4, 10, 4, 12);
  DotPainter two;
  g.DrawSpreadsheetFrame(&two, &r);
  EXPECT_FALSE(two.black.empty());
  EXPECT_TRUE(two.grey.empty());
  EXPECT_EQ(g.DrawSpreadsheetFrame(nullptr, &r), 1);
}

TEST(UGOptions, CreatedGridsAndReplacedSelections) {
  struct Created : RecordingGrid {
    void OnInitGrid() override { log.push_back("InitGrid"); }
    void OnGridCreated() override { log.push_back("GridCreated"); }
    void OnInitSheet(int s) override { log.push_back("InitSheet " + std::to_string(s)); }
  } g;
  g.InitCreatedGrid();
  EXPECT_EQ(g.log, (std::vector<std::string>{"InitGrid", "GridCreated", "InitSheet 0"}));
  EXPECT_TRUE(g.IsPaintingEnabled());
  struct CountingSelect : CUGMultiSelect {};
  auto mine = std::make_unique<CountingSelect>();
  CUGMultiSelect* raw = mine.get();
  EXPECT_EQ(g.ReplaceSelection(nullptr), 1);
  EXPECT_EQ(g.ReplaceSelection(std::move(mine)), 0);
  EXPECT_EQ(g.GetMultiSelect(), raw);
  g.Build(4, 4);
  g.SetMultiSelectMode(1);
  g.SelectRange(0, 0, 1, 1);
  EXPECT_EQ(raw->GetBlockCount(), 1);
}
