/*
 * Tests of the cell grid's hit testing, joined cells and multi-cell selection, driven through the
 * model alone. Walk collects what the grid's selected-cell enumeration yields, and Click turns
 * GotoCell into a mouse click carrying shift and control flags. Each test builds a RecordingGrid,
 * usually switches multi-select on, then checks block counts, the latest block's corners and the
 * order of the walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ug_test_grid.h"

using namespace gridmodel;
using ugtest::RecordingGrid;
using Cells = std::vector<std::pair<int, long>>;

namespace {
// The enumeration returns 0 while it yields a cell, so the loop ends at the first nonzero result;
// with no blocks the walk still yields the current cell.
Cells Walk(CUGCtrl& g) {
  Cells out;
  int c;
  long r;
  for (int k = g.EnumFirstSelected(&c, &r); k == 0; k = g.EnumNextSelected(&c, &r)) out.emplace_back(c, r);
  return out;
}

// Key state and move source are put back to keyboard with no keys held afterwards, so a later
// GotoCell in the test is not read as a shifted or controlled click.
void Click(CUGCtrl& g, int col, long row, int keyFlags = 0, int source = UG_MOVE_LBUTTON) {
  g.SetMoveSource(source, keyFlags);
  g.SetKeyState(keyFlags & UG_MK_SHIFT, keyFlags & UG_MK_CONTROL);
  g.GotoCell(col, row);
  g.SetKeyState(false, false);
  g.SetMoveSource(UG_MOVE_KEYS, 0);
}
}  // namespace

TEST(UGHitTest, PointsFindCellsThroughLockedColumnsAndJoins) {
  RecordingGrid g;
  g.Build(10, 100);  // both bars: a 384 x 184 cell area
  ASSERT_EQ(g.Sheet().gridWidth, 384);
  ASSERT_EQ(g.Sheet().gridHeight, 184);
  int col;
  long row;
  // Columns are 75 wide here, so x = 384 is 384 / 75 = 5 remainder 9, inside column 5; 385 and -1
  // fall outside the area and return 1.
  EXPECT_EQ(g.GetCellFromPoint(384, 0, &col, &row), 0);  // on the right edge
  EXPECT_EQ(col, 5);
  EXPECT_EQ(g.GetCellFromPoint(385, 0, &col, &row), 1);
  EXPECT_EQ(g.GetCellFromPoint(-1, 0, &col, &row), 1);
  // A scrolled view without locked cells starts at the left column and the top row.
  g.SetLeftCol(3);
  g.SetTopRow(30);
  // Point (80, 25) is one column and one row in: 80 / 75 = 1 and 25 / 20 = 1, giving column 3 + 1
  // and row 30 + 1.
  EXPECT_EQ(g.GetCellFromPoint(80, 25, &col, &row), 0);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(4, 31L));
  g.SetLeftCol(0);
  g.SetTopRow(0);

  g.SetLockedColCount(2);
  g.SetLeftCol(5);
  // Two locked columns take x 0 to 149, so 151 is the first column after them, which is the left
  // column 5.
  EXPECT_EQ(g.GetCellFromPoint(151, 5, &col, &row), 0);
  EXPECT_EQ(col, 5);
  g.SetLeftCol(2);

  ASSERT_EQ(g.JoinCells(1, 1, 3, 2), 0);
  UGRect rect;
  // (200, 45) lies in column 2, row 2, inside the join from (1, 1) to (3, 2), so the join's first
  // cell and its whole rectangle come back.
  EXPECT_EQ(g.GetCellFromPoint(200, 45, &col, &row, &rect), 0);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(1, 1L));
  EXPECT_EQ(rect, (UGRect{75, 20, 300, 60}));
  g.EnableJoins(false);
  EXPECT_EQ(g.GetCellFromPoint(200, 45, &col, &row), 0);
  EXPECT_EQ(std::make_pair(col, row), std::make_pair(2, 2L));
  EXPECT_EQ(g.UnjoinCells(2, 2), 0);  // joins off: nothing undone
  g.EnableJoins(true);
  int ec;
  long er;
  col = 3;
  row = 2;
  EXPECT_EQ(g.GetJoinRange(&col, &row, &ec, &er), 0);
  EXPECT_EQ(ec, 3);
  EXPECT_EQ(er, 2);
  EXPECT_EQ(g.UnjoinCells(2, 2), 0);
  EXPECT_EQ(g.GetJoinRange(&col, &row, &ec, &er), 2);
  // Corners given in reverse, and column 10 of a 10-column grid, are both refused.
  EXPECT_EQ(g.JoinCells(3, 1, 1, 2), 1);
  EXPECT_EQ(g.JoinCells(0, 0, 10, 0), 1);
}

TEST(UGSelection, ClicksBuildBlocks) {
  RecordingGrid g;
  g.Build(6, 20);
  g.SetMultiSelectMode(1);
  CUGMultiSelect& ms = *g.GetMultiSelect();

  Click(g, 1, 1);
  EXPECT_EQ(ms.GetBlockCount(), 1);
  Click(g, 3, 3, UG_MK_CONTROL);
  EXPECT_EQ(ms.GetBlockCount(), 2);
  Click(g, 4, 5, UG_MK_SHIFT);  // extends the latest block from its anchor
  EXPECT_EQ(ms.GetBlockCount(), 2);
  int sc, ec;
  long sr, er;
  ms.GetLatestBlock(&sc, &sr, &ec, &er);
  EXPECT_EQ((std::vector<long>{sc, sr, ec, er}), (std::vector<long>{3, 3, 4, 5}));
  EXPECT_EQ(g.GetCurrentCol(), 3);  // the current cell stays on the anchor
  EXPECT_EQ(g.GetCurrentRow(), 3);
  // Control with shift starts a new block instead of extending the latest one.
  Click(g, 0, 0, UG_MK_CONTROL | UG_MK_SHIFT);
  EXPECT_EQ(ms.GetBlockCount(), 3);

  // A right click inside keeps the selection; outside it replaces it.
  Click(g, 4, 4, 0, UG_MOVE_RBUTTON);
  EXPECT_EQ(ms.GetBlockCount(), 3);
  Click(g, 5, 10, 0, UG_MOVE_RBUTTON);
  EXPECT_EQ(ms.GetBlockCount(), 1);

  // Hints are cleared first so the check below sees only what the plain click marked.
  g.CellAreaHints().ClearAll();
  Click(g, 2, 2);
  EXPECT_EQ(ms.GetBlockCount(), 1);
  EXPECT_TRUE(g.CellAreaHints().ContainsCell(5, 10));  // the old selection is redrawn
  EXPECT_EQ(g.Only("SelectionChanged").back(), "SelectionChanged 1");
}

TEST(UGSelection, DraggingBackOntoTheClickedCell) {
  RecordingGrid g;
  g.Build(6, 20);
  g.SetMultiSelectMode(1);
  CUGMultiSelect& ms = *g.GetMultiSelect();
  int sc, ec;
  long sr, er;
  for (int flags : {0, int(UG_MK_CONTROL)}) {
    ms.ClearBlocks();
    ms.OnLeftClickCell(2, 2, flags);
    ms.OnDragToCell(4, 4, 0);
    ms.OnDragToCell(2, 2, 0);
    ms.GetLatestBlock(&sc, &sr, &ec, &er);
    // the last left-clicked cell is forgotten by a plain click's clearing only
    EXPECT_EQ(ec, flags ? 4 : 2) << flags;
  }
  // A fresh selection object has no block to extend.
  EXPECT_EQ(CUGMultiSelect().ExtendBlock(1, 1), 1);
}

TEST(UGSelection, WalksSkipDeselectedCellsAndReportOverlapsOnce) {
  RecordingGrid g;
  g.Build(6, 20);
  g.SetMultiSelectMode(1);
  CUGMultiSelect& ms = *g.GetMultiSelect();
  int block = 77;
  EXPECT_EQ(ms.IsCellSelected(0, 0, &block), 0);
  EXPECT_EQ(block, 77);  // no blocks: the index is not written
  EXPECT_EQ(Walk(g), (Cells{{0, 0}}));

  ms.BeginBlock(0, 0);
  ms.ExtendBlock(1, 1);
  ms.BeginBlock(1, 1);
  ms.ExtendBlock(2, 1);
  // The cell (1, 1) lies in both blocks but is walked once, and cells come row by row.
  EXPECT_EQ(Walk(g), (Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}}));
  int sc, ec;
  long sr, er;
  int blocks = 0;
  for (int k = g.EnumFirstBlock(&sc, &sr, &ec, &er); k == 0; k = g.EnumNextBlock(&sc, &sr, &ec, &er)) ++blocks;
  EXPECT_EQ(blocks, 2);

  // Deselecting a selected cell adds a block, whose index 2 the query reports; flipping it back
  // selects it without adding another.
  ms.FlipCellSelection(1, 0);
  EXPECT_EQ(ms.GetBlockCount(), 3);
  EXPECT_EQ(g.IsCellSelected(1, 0, &block), 0);
  EXPECT_EQ(block, 2);
  EXPECT_EQ(Walk(g), (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}}));
  ms.FlipCellSelection(1, 0);
  EXPECT_EQ(ms.GetBlockCount(), 3);
  EXPECT_EQ(g.IsCellSelected(1, 0), 1);

  // With the first-block rule the oldest containing block decides.
  ms.SetSelectionMode(UG_MULTISELECT_CELL | UG_MULTISELECT_NODUPS);
  ms.BeginBlock(0, 0);
  ms.ExtendBlock(1, 0);
  ms.FlipCellSelection(1, 0);
  EXPECT_EQ(ms.IsCellSelected(1, 0), 1);
}

TEST(UGSelection, WholeRowsSpanEveryColumn) {
  RecordingGrid g;
  g.Build(4, 20);
  g.SetRowHighlight(true, false);
  g.SetMultiSelectMode(1);
  CUGMultiSelect& ms = *g.GetMultiSelect();
  EXPECT_EQ(ms.GetSelectionMode(), UG_MULTISELECT_ROW);
  Click(g, 2, 3);
  Click(g, 1, 5, UG_MK_CONTROL);
  int sc, ec;
  long sr, er;
  ms.GetLatestBlock(&sc, &sr, &ec, &er);
  EXPECT_EQ(sc, 0);
  // The end column is the column count itself, one past the last column index.
  EXPECT_EQ(ec, 4);  // the column count
  EXPECT_EQ(Walk(g), (Cells{{0, 3}, {0, 5}}));
  EXPECT_EQ(g.SetCurrentCellStyle(4), 1);
  EXPECT_EQ(g.SetCurrentCellStyle(3), 0);
}
