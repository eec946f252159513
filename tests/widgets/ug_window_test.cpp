#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gridmodel/ug_celltypes.h"
#include "gridmodel/ug_parts.h"
#include "platform/messages.h"
#include "platform/ui/wx_platform.h"
#include "support/desktop_clipboard.h"
#include "widgets/cellgrid/ug_window.h"
#include "widgets/screenshot.h"

using namespace gridmodel;
using widgets::CUGWindow;
using widgets::FlushEvents;

namespace {

constexpr int kPlaceholderId = 500;
// The middle of a 75-pixel cell, where side arrows draw.
constexpr int kArrowsX = 37;

// A record grid as the editors build one: it starts editing on Enter, F2 and typed
// characters, and logs what the model tells it.
class LogGrid : public CUGCtrl {
 public:
  std::vector<std::string> log;
  bool allowDrop = true;
  CUGButtonType button;
  CUGEllipsisType ellipsis;
  int buttonId = -1, ellipsisId = -1;

  void OnInitGrid() override {
    buttonId = AddCellType(&button);
    ellipsisId = AddCellType(&ellipsis);
    SetColCount(6);
    SetRowCount(200);
    for (long r = 0; r < 200; ++r)
      for (int c = 0; c < 6; ++c) SetCellText(c, r, std::to_string(c) + ":" + std::to_string(r));
    for (int c = 0; c < 6; ++c) SetCellText(c, -1, "Col " + std::to_string(c));
  }
  void Add(const std::string& s) { log.push_back(s); }
  static std::string At(int c, long r) { return std::to_string(c) + "," + std::to_string(r); }
  int OnAllowCellMove(int oc, long orow, int nc, long nr) override {
    // A press inside the selected block keeps the block: moving on drags its text out.
    if (dragsSelection && Sheet().moveType == UG_MOVE_LBUTTON && InBlock(nc, nr)) return 0;
    Add("AllowCellMove " + At(nc, nr));
    return 1;
  }
  bool dragsSelection = false, pressInBlock = false;
  bool InBlock(int c, long r) {
    int sc, ec;
    long sr, er;
    for (int more = EnumFirstBlock(&sc, &sr, &ec, &er); more == 0; more = EnumNextBlock(&sc, &sr, &ec, &er))
      if ((ec > sc || er > sr) && c >= sc && c <= ec && r >= sr && r <= er) return true;
    return false;
  }
  void OnCellMouseMove(int, long, UGPoint*, unsigned flags, bool) override {
    if (!pressInBlock || !(flags & UG_MK_LBUTTON)) return;
    pressInBlock = false;
    Add("DragStart");
    StartDragDrop();
    Add("DragDone");
  }
  // Every column but the first takes drops.
  int OnDropOnCell(const std::string* text, int c, long r) override {
    Add("Drop " + At(c, r) + " " + (text ? *text : "no text"));
    return c > 0;
  }
  void OnCurrentColChanged(int o, int n) override { Add("ColChanged " + std::to_string(n)); }
  void OnCurrentRowChanged(long o, long n) override { Add("RowChanged " + std::to_string(n)); }
  void OnCurrentCellChanged(int, int, long, long) override { Add("CellChanged"); }
  void OnTopRowChanged(long o, long n) override { Add("TopRowChanged " + std::to_string(n)); }
  void OnCellLeftClick(int c, long r, bool down, UGRect*, UGPoint*, bool processed) override {
    pressInBlock = down && dragsSelection && InBlock(c, r);
    Add(std::string("LeftClick ") + At(c, r) + (down ? " down" : " up") + (processed ? " processed" : ""));
  }
  void OnCellRightClick(int c, long r, bool down, UGRect*, UGPoint*, bool) override {
    Add(std::string("RightClick ") + At(c, r) + (down ? " down" : " up"));
  }
  void OnTopHeadingLeftClick(int c, long r, bool down, UGRect*, UGPoint*, bool) override {
    Add(std::string("TopHeadingClick ") + At(c, r) + (down ? " down" : " up"));
  }
  int OnPopupMenuStart(int c, long r, int section) override {
    Add("PopupMenuStart " + At(c, r) + " " + std::to_string(section));
    return 0;  // no menu: a test cannot answer one
  }
  void OnColumnResized(int c, int* w) override { Add("ColumnResized " + std::to_string(c) + " " + std::to_string(*w)); }
  int OnAllowColumnDrop(int from, int to) override {
    Add("AllowColumnDrop " + std::to_string(from) + "->" + std::to_string(to));
    return allowDrop;
  }
  void OnColumnMoved(int from, int to) override { Add("ColumnMoved " + std::to_string(from) + "->" + std::to_string(to)); }
  void OnGridKeyDown(unsigned* key, bool processed) override {
    if (processed) return;
    if (*key == UG_VK_RETURN || *key == UG_VK_F2) BeginEdit();
  }
  void OnGridChar(unsigned* ch, bool processed) override {
    if (!processed && *ch >= 32 && *ch != 127) BeginEditWithKey(static_cast<int>(*ch));
  }
  widgets::CUTNumericEditWnd* numeric = nullptr;
  int OnBeginCellEdit(int c, long r, CUGEditor** editor) override {
    Add("BeginCellEdit " + At(c, r));
    if (c == 5 && numeric) *editor = numeric;
    return 1;
  }
  int OnEndCellEdit(int c, long r, CUGEditor*, const std::string& text, bool cancelled) override {
    Add("EndCellEdit " + At(c, r) + " " + text + (cancelled ? " cancelled" : ""));
    return 1;
  }
  int OnContinueCellEdit(int, long, int* nc, long* nr) override {
    Add("ContinueCellEdit " + At(*nc, *nr));
    return 0;  // edits end after one cell here
  }
  void OnSheetTabClicked(int id) override {
    Add("SheetTab " + std::to_string(id));
    SetSheetNumber(id);
  }
  int OnGetVScrollHintText(long row, std::string* text) override {
    *text = "Row " + std::to_string(row);
    return 1;
  }
  // Help pages for the columns right of the first; none for the first.
  int OnGetHelpContextId(int c, long r, int section) override {
    Add("HelpId " + At(c, r) + " " + std::to_string(section));
    return c <= 0 ? 0 : 40 + c;
  }
  void OnViewScrolled(int section, int o, int n) override {
    Add("ViewScrolled " + std::to_string(section) + " " + std::to_string(o) + "->" + std::to_string(n));
  }
  int OnDragEnterGrid(const std::string* text) override {
    Add(std::string("DragEnter") + (text ? "" : " no text"));
    return 1;
  }
  int OnDragOverCell(const std::string*, int c, long r) override {
    Add("DragOver " + At(c, r));
    return 1;
  }
  void OnTrackingWindowMoving(UGRect*, UGRect*) override { Add("TrackingWindowMoving"); }
  int OnCellTypeEvent(int id, int c, long r, int msg, long param) override {
    Add("CellType " + std::to_string(id) + " " + At(c, r) + " " + std::to_string(msg));
    return 1;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

struct CellGridWindowTest : ::testing::Test {
  void SetUp() override {
    dialog = new wxDialog(nullptr, wxID_ANY, "Records", wxPoint(30, 30), wxSize(640, 420));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxPanel(dialog, kPlaceholderId, wxDefaultPosition, wxSize(560, 300)), 1, wxEXPAND | wxALL, 8);
    dialog->SetSizer(sizer);
    dialog->Layout();
    placeholderRect = dialog->FindWindow(kPlaceholderId)->GetRect();
    window = CUGWindow::AttachToDialogItem(dialog, kPlaceholderId, &grid);
    ASSERT_NE(window, nullptr);
    // Taken before showing: a window manager then fits the dialog to its frame, and the
    // grid follows the sizer like any other item.
    attachedRect = window->GetRect();
    dialog->Show();
    dialog->Raise();
    FlushEvents();
    window->FocusCellArea();
    FlushEvents(5);
    grid.GotoCell(0, 0);
    FlushEvents(3);
    grid.log.clear();
  }
  void TearDown() override {
    dialog->Destroy();
    FlushEvents(3);
  }
  // Screen point inside a cell (in the cell area's coordinates) or a heading point.
  wxPoint CellPoint(int col, long row, int dx = 8, int dy = -1) { return PointIn(window, grid, col, row, dx, dy); }
  static wxPoint PointIn(CUGWindow* w, CUGCtrl& g, int col, long row, int dx = 8, int dy = -1) {
    UGRect r;
    g.GetCellRect(col, row, &r);
    return w->CellArea()->ClientToScreen(wxPoint(r.left + dx, r.top + (dy < 0 ? r.Height() / 2 : dy)));
  }
  wxPoint TopPoint(int x, int y) { return window->Part(UG_TOPHEADING)->ClientToScreen(wxPoint(x, y)); }
  void Click(const wxPoint& p, int button = wxMOUSE_BTN_LEFT) {
    sim.MouseMove(p);
    FlushEvents(2);
    sim.MouseClick(button);
    FlushEvents(4);
  }
  void Key(int code, int modifiers = 0) {
    sim.Char(code, modifiers);
    FlushEvents(4);
  }
  // Presses the left button at one point and moves to another, releasing it there when asked.
  void Drag(const wxPoint& from, const wxPoint& to, bool release) {
    sim.MouseMove(from);
    FlushEvents(2);
    sim.MouseDown();
    FlushEvents(3);
    sim.MouseMove(to);
    FlushEvents(3);
    if (release) {
      sim.MouseUp();
      FlushEvents(3);
    }
  }
  int ColumnRight(int col) {
    UGRect r;
    grid.GetCellRect(col, 0, &r);
    return r.right;
  }

  wxRect placeholderRect, attachedRect;
  wxDialog* dialog = nullptr;
  CUGWindow* window = nullptr;
  LogGrid grid;
  wxUIActionSimulator sim;
};

}  // namespace

TEST_F(CellGridWindowTest, AttachTakesThePlaceholdersPlaceAndTheDialogsFont) {
  EXPECT_EQ(dialog->FindWindow(kPlaceholderId), window);
  EXPECT_EQ(attachedRect, placeholderRect);
  EXPECT_EQ(window->GetContainingSizer(), dialog->GetSizer());
  const FontDesc* normal = grid.GetFont(grid.GetDefaultFont());
  ASSERT_NE(normal, nullptr);
  CUGCell heading;
  grid.GetHeadingDefault(&heading);
  ASSERT_NE(grid.GetFont(heading.GetFont()), nullptr);
  EXPECT_EQ(grid.GetFont(heading.GetFont())->weight, normal->weight + 200);
  EXPECT_EQ(CUGWindow::AttachToDialogItem(dialog, 9999, &grid), nullptr);
  // Rows overflow the view: the vertical bar shows, the columns fit: no horizontal bar.
  EXPECT_TRUE(window->VScroll()->IsShown());
  EXPECT_FALSE(window->HScroll()->IsShown());
}

TEST_F(CellGridWindowTest, KeysMoveTheCurrentCellWithNotificationsInOrder) {
  Key(WXK_RIGHT);
  EXPECT_EQ(grid.Take(), (std::vector<std::string>{"AllowCellMove 1,0", "ColChanged 1", "CellChanged"}));
  Key(WXK_DOWN);
  EXPECT_EQ(grid.GetCurrentRow(), 1);
  Key(WXK_PAGEDOWN);
  EXPECT_GT(grid.GetCurrentRow(), 5);
  EXPECT_GT(grid.GetTopRow(), 0);
  Key(WXK_END);
  EXPECT_EQ(grid.GetCurrentCol(), 5);
  Key(WXK_HOME);
  EXPECT_EQ(grid.GetCurrentCol(), 0);
  Key(WXK_END, wxMOD_CONTROL);
  EXPECT_EQ(grid.GetCurrentRow(), 199);
  Key(WXK_HOME, wxMOD_CONTROL);
  EXPECT_EQ(grid.GetCurrentRow(), 0);
  EXPECT_EQ(grid.GetTopRow(), 0);
  // Across a join: right from the join's first cell lands past its end.
  grid.JoinCells(1, 0, 2, 1);
  Key(WXK_RIGHT);
  EXPECT_EQ(grid.GetCurrentCol(), 1);
  Key(WXK_RIGHT);
  EXPECT_EQ(grid.GetCurrentCol(), 3);
  Key(WXK_LEFT);
  EXPECT_EQ(grid.GetCurrentCol(), 1);
}

TEST_F(CellGridWindowTest, ClicksWheelAndDragSelectionWithEdgeAutoScroll) {
  Click(CellPoint(2, 3));
  EXPECT_EQ(grid.Take(), (std::vector<std::string>{"AllowCellMove 2,3", "ColChanged 2", "RowChanged 3", "CellChanged",
                                                   "LeftClick 2,3 down", "LeftClick 2,3 up"}));
  // Right click moves and reports; with the menu on, the menu is asked for.
  grid.EnablePopupMenu(true);
  Click(CellPoint(1, 2), wxMOUSE_BTN_RIGHT);
  std::vector<std::string> log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "RightClick 1,2 down"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "PopupMenuStart 1,2 1"), log.end());
  EXPECT_EQ(grid.GetCurrentCol(), 1);

  // Wheel: three rows a notch, nothing for half a notch.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(window->CellArea());
  window->CellArea()->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(grid.GetTopRow(), 3);
  wheel.m_wheelRotation = -60;
  window->CellArea()->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(grid.GetTopRow(), 3);
  grid.SetTopRow(0);
  FlushEvents(3);

  // Drag from (1,1) down past the bottom edge: the view scrolls and the block grows.
  grid.SetMultiSelectMode(1);
  grid.SetDragScrollPower(2);
  Drag(CellPoint(1, 1), CellPoint(3, 4), false);
  const wxRect area = window->CellArea()->GetScreenRect();
  sim.MouseMove(wxPoint(CellPoint(3, 4).x, area.GetBottom() + 100));
  FlushEvents(4);
  sim.MouseMove(wxPoint(CellPoint(3, 4).x + 1, area.GetBottom() + 101));
  FlushEvents(4);
  sim.MouseUp();
  FlushEvents(3);
  EXPECT_GT(grid.GetTopRow(), 0);
  int sc, ec;
  long sr, er;
  ASSERT_EQ(grid.EnumFirstBlock(&sc, &sr, &ec, &er), 0);
  EXPECT_EQ(sc, 1);
  EXPECT_EQ(sr, 1);
  EXPECT_EQ(ec, 3);
  EXPECT_GT(er, 4);
}

TEST_F(CellGridWindowTest, HeadingResizeFitAndColumnDragWithVeto) {
  // Over a column border the heading shows the sizing cursor the grid was given.
  using CursorTypeFn = int (*)(void*);
  auto cursorType = reinterpret_cast<CursorTypeFn>(dlsym(RTLD_DEFAULT, "gdk_cursor_get_cursor_type"));
  ASSERT_NE(cursorType, nullptr);
  auto typeOf = [&](const wxCursor& c) { return c.IsOk() && c.GetCursor() ? cursorType(c.GetCursor()) : -1; };
  EXPECT_EQ(grid.SetWECursor(wxCURSOR_HAND), 0);
  // A drag of column 1's right border by 30 pixels widens it.
  const int border = ColumnRight(1);
  sim.MouseMove(TopPoint(border, 10));
  FlushEvents(3);
  sim.MouseMove(TopPoint(border + 1, 10));
  FlushEvents(3);
  EXPECT_EQ(typeOf(window->Part(UG_TOPHEADING)->GetCursor()), typeOf(wxCursor(wxCURSOR_HAND)));
  EXPECT_NE(typeOf(wxCursor(wxCURSOR_HAND)), typeOf(wxCursor(wxCURSOR_SIZEWE)));
  sim.MouseDown();
  FlushEvents(2);
  sim.MouseMove(TopPoint(border + 31, 10));
  FlushEvents(3);
  sim.MouseUp();
  FlushEvents(3);
  EXPECT_EQ(grid.GetColWidth(1), 75 + 30);
  std::vector<std::string> log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "ColumnResized 1 105"), log.end());

  // A double click on the border fits the column to its contents (heading and 20 rows).
  sim.MouseMove(TopPoint(ColumnRight(1), 10));
  FlushEvents(3);
  sim.MouseDblClick();
  FlushEvents(4);
  EXPECT_LT(grid.GetColWidth(1), 105);
  EXPECT_GT(grid.GetColWidth(1), 20);

  // Column drag: a plain click moves nothing; a refused drop neither; an allowed one does.
  grid.Sheet().enableColSwapping = true;
  UGRect c1, c3;
  grid.GetCellRect(1, -1, &c1);
  grid.GetCellRect(3, -1, &c3);
  grid.Take();
  Click(TopPoint(c1.left + 5, 10));
  log = grid.Take();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("ColumnMoved", 0) == 0 || s.rfind("AllowColumnDrop", 0) == 0; }), 0);
  // Each press starts elsewhere, so that no two make a double click.
  auto drag = [&](int fromX, int toX) {
    sim.MouseMove(TopPoint(fromX, 10));
    FlushEvents(2);
    sim.MouseDown();
    FlushEvents(2);
    sim.MouseMove(TopPoint(toX - 5, 10));
    FlushEvents(2);
    sim.MouseMove(TopPoint(toX, 10));
    FlushEvents(2);
    sim.MouseUp();
    FlushEvents(3);
  };
  grid.allowDrop = false;
  drag(c1.left + c1.Width() / 2, c3.left + 5);
  EXPECT_EQ(grid.GetCellText(1, 0), "1:0");
  log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "AllowColumnDrop 1->2"), log.end());
  grid.allowDrop = true;
  drag(c1.right - 8, c3.left + 5);
  log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "ColumnMoved 1->2"), log.end());
  EXPECT_EQ(grid.GetCellText(2, 0), "1:0");
}

TEST_F(CellGridWindowTest, DefaultEditorEnterTabEscapeAndMoveOn) {
  Click(CellPoint(1, 1));
  grid.Take();
  Key(WXK_RETURN);
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_TRUE(window->DefaultEditor()->IsShown());
  sim.Text("abc");
  FlushEvents(3);
  Key(WXK_TAB);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetCellText(1, 1), "abc");
  EXPECT_EQ(grid.Take(), (std::vector<std::string>{"BeginCellEdit 1,1", "EndCellEdit 1,1 abc", "ContinueCellEdit 2,1"}));

  // A typed character starts the edit with it; Escape keeps the old text.
  Click(CellPoint(2, 2));
  Key('q');
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(window->DefaultEditor()->GetValue(), "q");
  Key(WXK_ESCAPE);
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetCellText(2, 2), "2:2");

  // Down ends the edit and moves on to the next row.
  Key('z');
  Key(WXK_DOWN);
  EXPECT_EQ(grid.GetCellText(2, 2), "z");
  std::vector<std::string> log = grid.Take();
  EXPECT_EQ(log.back(), "ContinueCellEdit 2,3");
}

TEST_F(CellGridWindowTest, BuiltInCellTypesReportTheirEvents) {
  grid.SetCellTypeAt(0, 1, 2);
  grid.SetCellTypeAt(1, 1, grid.buttonId);
  grid.SetCellTypeAt(2, 1, grid.ellipsisId);
  grid.SetCellNumber(0, 1, 0);
  grid.RedrawAll();
  FlushEvents(3);
  grid.Take();
  // The box sits 3 pixels in from the left, centred.
  Click(CellPoint(0, 1, 6));
  EXPECT_EQ(grid.GetCellText(0, 1), "1");
  std::vector<std::string> log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "CellType 2 0,1 53"), log.end());
  Click(CellPoint(0, 1, 60));  // beside the box
  EXPECT_EQ(grid.GetCellText(0, 1), "1");

  Click(CellPoint(1, 1));
  log = grid.Take();
  const std::string b = "CellType " + std::to_string(grid.buttonId) + " 1,1 ";
  std::vector<std::string> types;
  for (auto& s : log)
    if (s.rfind("CellType", 0) == 0) types.push_back(s);
  EXPECT_EQ(types, (std::vector<std::string>{b + "2", b + "3", b + "1"}));

  UGRect r;
  grid.GetCellRect(2, 1, &r);
  Click(CellPoint(2, 1, r.Width() - 4));
  log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "CellType " + std::to_string(grid.ellipsisId) + " 2,1 100"), log.end());

  // Side arrows only draw: a click on them is the grid's plain click on that cell.
  grid.SetCellTypeAt(3, 1, 3);
  grid.SetCellTypeParamAt(3, 1, 0x40);
  grid.RedrawAll();
  FlushEvents(3);
  Click(CellPoint(3, 1, kArrowsX));
  log = grid.Take();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("CellType", 0) == 0; }), 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "LeftClick 3,1 down"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "LeftClick 3,1 up"), log.end());
}

TEST_F(CellGridWindowTest, DropListOpensChoosesAndStores) {
  grid.SetCellTypeAt(3, 2, 1);
  grid.SetCellLabelText(3, 2, "Alpha\nBeta\n(Gamma)");
  grid.RedrawAll();
  FlushEvents(3);
  Click(CellPoint(3, 2));
  grid.Take();
  Key(WXK_RETURN);
  ASSERT_NE(window->DropListBox(), nullptr);
  // A last choice without a trailing line break is offered too.
  EXPECT_EQ(window->DropListBox()->GetCount(), 3u);
  window->DropListBox()->SetSelection(2);
  Key(WXK_RETURN);
  FlushEvents(4);
  EXPECT_EQ(grid.GetCellText(3, 2), "(Gamma)");
  std::vector<std::string> types;
  for (auto& s : grid.Take())
    if (s.rfind("CellType", 0) == 0) types.push_back(s);
  EXPECT_EQ(types, (std::vector<std::string>{"CellType 1 3,2 100", "CellType 1 3,2 102", "CellType 1 3,2 101",
                                              "CellType 1 3,2 103"}));
  // Escape closes without a choice; '(' typed on the cell is not swallowed.
  Key(WXK_RETURN);
  ASSERT_NE(window->DropListBox(), nullptr);
  Key(WXK_ESCAPE);
  FlushEvents(3);
  EXPECT_EQ(window->DropListBox(), nullptr);
  EXPECT_EQ(grid.GetCellText(3, 2), "(Gamma)");
  Key('(');
  EXPECT_TRUE(grid.IsEditing());
  Key(WXK_ESCAPE);
}

TEST_F(CellGridWindowTest, HintsShowTheGridsTextForTheCellUnderThePointer) {
  sim.MouseMove(CellPoint(2, 3));
  FlushEvents(3);
  EXPECT_TRUE(window->CellArea()->GetToolTipText().empty());  // hints are off by default
  grid.Sheet().enableHints = true;
  sim.MouseMove(CellPoint(2, 3, 12));
  FlushEvents(3);
  EXPECT_EQ(window->CellArea()->GetToolTipText(), "Col:2 Row:3");
  sim.MouseMove(TopPoint(ColumnRight(0) + 10, 8));
  FlushEvents(3);
  EXPECT_EQ(window->Part(UG_TOPHEADING)->GetToolTipText(), "Col:1 Row:-1");
}

TEST_F(CellGridWindowTest, MaskedAndNumericEditorsCheckWhatIsTyped) {
  grid.SetCellMask(4, 5, "90");
  Click(CellPoint(4, 5));
  Key('1');
  ASSERT_TRUE(grid.IsEditing());
  EXPECT_EQ(grid.GetCurrentEditor(), static_cast<CUGEditor*>(window->MaskedEditor()));
  sim.Text("2x3");
  FlushEvents(4);
  EXPECT_EQ(window->MaskedEditor()->GetValue(), "12");
  Key(WXK_RETURN);
  EXPECT_EQ(grid.GetCellText(4, 5), "12");

  grid.numeric = new widgets::CUTNumericEditWnd(window, wxID_ANY);
  grid.numeric->State().SetGroupSize(3);
  // Its negative colour shows while the typed number is negative; its tooltip is the owner's.
  grid.numeric->State().SetNegativeColor(0x0000C8);
  EXPECT_TRUE(grid.numeric->SetToolTipText("Precipitation"));
  EXPECT_EQ(grid.numeric->GetToolTipText(), "Precipitation");
  Click(CellPoint(5, 7));
  Key('1');
  ASSERT_TRUE(grid.IsEditing());
  sim.Text("2345");
  FlushEvents(4);
  const wxColour positive = grid.numeric->GetForegroundColour();
  Key('-');
  EXPECT_EQ(grid.numeric->GetValue(), "-12,345.00");
  EXPECT_EQ(grid.numeric->GetForegroundColour(), wxColour(200, 0, 0));
  Key('-');
  EXPECT_EQ(grid.numeric->GetForegroundColour(), positive);
  Key('-');
  Key(WXK_RETURN);
  // The cell gets the number, not the text the control shows.
  EXPECT_EQ(grid.GetCellText(5, 7), "-12345.00");
}

TEST_F(CellGridWindowTest, SheetTabsSwitchSheetsWhenClicked) {
  // Two more sheets of their own size; the tabs name the three.
  grid.SetSheetCount(3);
  for (int sheet = 1; sheet < 3; ++sheet) {
    grid.SetSheetNumber(sheet);
    grid.SetColCount(2);
    grid.SetRowCount(5);
    grid.SetCellText(0, 0, "sheet " + std::to_string(sheet));
  }
  grid.SetSheetNumber(0);
  grid.SetTabWidth(220);
  for (int sheet = 0; sheet < 3; ++sheet) grid.AddTab("Sheet " + std::to_string(sheet + 1), sheet);
  grid.ArrangeParts();
  FlushEvents(3);
  const CUGGridInfo& s = grid.Sheet();
  ASSERT_TRUE(window->TabStrip()->IsShown());
  // Columns fit: the tabs take the whole bottom row, under the cells.
  EXPECT_EQ(window->TabStrip()->GetPosition().y, s.rects[0].bottom);
  EXPECT_GE(window->TabStrip()->GetSize().x, window->GetClientSize().x);
  grid.Take();

  const CUGTab& tabs = grid.Tabs();
  const int x = tabs.ButtonWidth() + tabs.TabWidth(0) + tabs.TabWidth(1) / 2;
  Click(window->TabStrip()->ClientToScreen(wxPoint(x, window->TabStrip()->GetSize().y / 2)));
  EXPECT_EQ(grid.Take(), std::vector<std::string>{"SheetTab 1"});
  EXPECT_EQ(grid.GetSheetNumber(), 1);
  EXPECT_EQ(grid.GetCurrentTab(), 1);
  EXPECT_EQ(grid.GetColCount(), 2);
  EXPECT_EQ(grid.GetCellText(0, 0), "sheet 1");
  // The new sheet keeps the strip.
  EXPECT_TRUE(window->TabStrip()->IsShown());

  // Selecting a tab from code tells the grid too.
  ASSERT_EQ(grid.SetCurrentTab(2), 0);
  EXPECT_EQ(grid.Take(), std::vector<std::string>{"SheetTab 2"});
  EXPECT_EQ(grid.GetCellText(0, 0), "sheet 2");
}

TEST_F(CellGridWindowTest, ThumbHintShowsWhileTheThumbIsDraggedAndGoesAfter) {
  grid.EnableVScrollHints(true);
  wxScrollBar* bar = window->VScroll();
  ASSERT_TRUE(bar->IsShown());
  const wxRect r = bar->GetScreenRect();
  // The thumb sits at the top of the bar while the first row is at the top.
  const wxPoint start(r.x + r.width / 2, r.y + 6);
  sim.MouseMove(start);
  FlushEvents(2);
  sim.MouseDown();
  FlushEvents(3);
  for (int dy = 10; dy <= 60; dy += 10) {
    sim.MouseMove(wxPoint(start.x, start.y + dy));
    FlushEvents(3);
  }
  widgets::UGHintWnd* hint = window->HintWindow();
  ASSERT_TRUE(hint->IsShown());
  EXPECT_EQ(grid.GetTopRow(), 0);  // scroll mode 0: the view waits for the release
  const std::string text = hint->HintText();
  ASSERT_EQ(text.rfind("Row ", 0), 0u) << text;
  long shown = std::stol(text.substr(4));
  EXPECT_GT(shown, 0);
  // Beside the bar, on its left, at the pointer's height.
  const wxRect h = hint->GetScreenRect();
  EXPECT_LE(h.GetRight(), r.x);
  EXPECT_LE(std::abs(h.y + h.height / 2 - (start.y + 60)), h.height);
  // The hint's own colours and font: painted in them, and as tall as the larger text.
  const int plainHeight = h.height;
  hint->SetHintBackColor(wxColour(200, 0, 0));
  hint->SetHintTextColor(wxColour(0, 0, 255));
  hint->SetHintFont(wxFont(wxFontInfo(22)));
  sim.MouseMove(wxPoint(start.x, start.y + 70));
  FlushEvents(4);
  EXPECT_GT(hint->GetSize().y, plainHeight + 10);
  const wxImage shot = widgets::CaptureWindow(hint);
  ASSERT_TRUE(shot.IsOk());
  EXPECT_EQ(wxColour(shot.GetRed(3, 3), shot.GetGreen(3, 3), shot.GetBlue(3, 3)), wxColour(200, 0, 0));
  int textPixels = 0;  // the text is drawn in its own colour
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x) textPixels += shot.GetBlue(x, y) > 200 && shot.GetRed(x, y) < 60;
  EXPECT_GT(textPixels, 20);
  shown = std::stol(hint->HintText().substr(4));
  sim.MouseUp();
  FlushEvents(4);
  EXPECT_FALSE(hint->IsShown());
  EXPECT_EQ(grid.GetTopRow(), shown);  // the release shows the row the hint named
}

TEST_F(CellGridWindowTest, HelpOpensTheGridsPageAndNothingForIdZero) {
  std::vector<int> opened;
  SetGridHelpHandler([&](int id) { opened.push_back(id); });
  Key(WXK_F1);  // on (0,0): no page
  EXPECT_TRUE(opened.empty());
  Click(CellPoint(2, 4));
  grid.Take();
  Key(WXK_F1);
  EXPECT_EQ(opened, std::vector<int>{42});
  EXPECT_EQ(grid.Take(), std::vector<std::string>{"HelpId 2,4 1"});
  // Help asked over a heading: the heading's cell and section; again nothing for id 0.
  auto helpAt = [&](wxWindow* part, const wxPoint& client) {
    wxHelpEvent e(wxEVT_HELP, part->GetId(), part->ClientToScreen(client), wxHelpEvent::Origin_HelpButton);
    e.SetEventObject(part);
    part->GetEventHandler()->ProcessEvent(e);
  };
  helpAt(window->Part(UG_TOPHEADING), wxPoint(ColumnRight(0) + 10, 8));
  helpAt(window->Part(UG_TOPHEADING), wxPoint(10, 8));
  helpAt(window->Part(UG_CORNERBUTTON), wxPoint(5, 5));
  EXPECT_EQ(opened, (std::vector<int>{42, 41}));
  EXPECT_EQ(grid.Take(), (std::vector<std::string>{"HelpId 1,-1 2", "HelpId 0,-1 2", "HelpId -1,-1 4"}));
  SetGridHelpHandler(nullptr);
}

namespace {
// Every window under w, depth first.
void Walk(wxWindow* w, const std::function<void(wxWindow*)>& f) {
  for (wxWindow* c : w->GetChildren()) {
    f(c);
    Walk(c, f);
  }
}
}  // namespace

TEST_F(CellGridWindowTest, CopyAndPasteGoThroughTheDesktopClipboard) {
  platform::ui::WxClipboard desktop;
  platform::InstallClipboard(&desktop);
  // A block dragged out with the mouse is copied as tab- and line-separated text.
  grid.SetMultiSelectMode(1);
  Drag(CellPoint(1, 2), CellPoint(2, 3), true);
  EXPECT_EQ(grid.CopySelected(), 0);
  EXPECT_EQ(desktop_clipboard::Text(), "1:2\t2:2\n1:3\t2:3");
  // Text another program put there (CR LF line ends) pastes from the current cell.
  desktop_clipboard::Put("a\tb\r\nc\td");
  Click(CellPoint(3, 10));
  EXPECT_EQ(grid.Paste(), 0);
  EXPECT_EQ(grid.GetCellText(3, 10) + grid.GetCellText(4, 10) + grid.GetCellText(3, 11) + grid.GetCellText(4, 11),
            "abcd");
  // The numeric edit pastes desktop text into the cell being edited.
  grid.numeric = new widgets::CUTNumericEditWnd(window, wxID_ANY);
  desktop_clipboard::Put("42");
  Click(CellPoint(5, 7));
  Key('1');
  ASSERT_TRUE(grid.IsEditing());
  Key('V', wxMOD_CONTROL);
  EXPECT_EQ(grid.numeric->GetValue().utf8_string(), "142.00");
  Key(WXK_RETURN);
  EXPECT_EQ(grid.GetCellText(5, 7), "142.00");
  platform::InstallClipboard(nullptr);
}

TEST_F(CellGridWindowTest, FindAndReplaceDialogSearchesTheGrid) {
  platform::ScopedRecordingMessages messages;
  for (auto [c, r] : {std::pair{1, 5L}, {3, 9L}, {2, 40L}}) grid.SetCellText(c, r, "ember");
  ASSERT_EQ(grid.ShowReplaceDialog(), 0);
  EXPECT_EQ(grid.ShowFindDialog(), 1);  // one at a time
  wxFindReplaceDialog* d = window->FindDialog();
  ASSERT_NE(d, nullptr);
  FlushEvents(4);
  std::map<std::string, wxWindow*> byLabel;
  Walk(d, [&](wxWindow* w) {
    if (dynamic_cast<wxButton*>(w) || dynamic_cast<wxCheckBox*>(w)) byLabel[w->GetLabel().Lower().utf8_string()] = w;
  });
  EXPECT_TRUE(byLabel.count("match &entire cell text"));
  // Typed into and clicked as a user does.
  auto click = [&](wxWindow* w) {
    sim.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
    FlushEvents(2);
    sim.MouseClick();
    FlushEvents(4);
  };
  auto press = [&](const std::string& label) {
    auto it = std::find_if(byLabel.begin(), byLabel.end(), [&](auto& e) { return e.first.find(label) != std::string::npos; });
    ASSERT_NE(it, byLabel.end()) << label;
    click(it->second);
  };
  std::vector<wxTextCtrl*> texts;
  Walk(d, [&](wxWindow* w) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) texts.push_back(t);
  });
  ASSERT_EQ(texts.size(), 2u);
  auto type = [&](wxTextCtrl* t, const char* text) {
    click(t);
    t->SelectAll();
    sim.Text(text);
    FlushEvents(4);
    EXPECT_EQ(t->GetValue(), text);
  };
  type(texts[0], "ember");
  type(texts[1], "ash");
  // Find looks down the current column only, until all columns are asked for.
  grid.GotoCell(3, 0);
  press("find");
  EXPECT_EQ(grid.GetCurrentCol(), 3);
  EXPECT_EQ(grid.GetCurrentRow(), 9);
  EXPECT_EQ(grid.GetCellText(3, 9), "ember");
  // Replace all through every column: the three cells and nothing else.
  grid.FindInAllColumns(true);
  grid.GotoCell(0, 0);
  FlushEvents(2);
  press("all");
  EXPECT_EQ(grid.GetCellText(1, 5) + grid.GetCellText(3, 9) + grid.GetCellText(2, 40), "ashashash");
  EXPECT_EQ(grid.GetCellText(1, 6), "1:6");
  EXPECT_TRUE(messages.Texts().empty());
  // Nothing left to find: the user is told, the current cell stays.
  const long row = grid.GetCurrentRow();
  press("find");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Item not found"});
  EXPECT_EQ(grid.GetCurrentRow(), row);
  // Closing the dialog lets a new one open.
  press("cancel");
  FlushEvents(4);
  EXPECT_EQ(window->FindDialog(), nullptr);
  EXPECT_EQ(grid.ShowFindDialog(), 0);
}

TEST_F(CellGridWindowTest, ScrollingDropTargetTrackingWindowAndLayoutOfTheControl) {
  // The scroll bars tell the grid when the view scrolled.
  Click(CellPoint(0, 1));
  Key(WXK_PAGEDOWN);
  std::vector<std::string> log = grid.Take();
  const long top = grid.GetTopRow();
  ASSERT_GT(top, 0);
  EXPECT_NE(std::find(log.begin(), log.end(), "ViewScrolled 6 0->" + std::to_string(top)), log.end());
  Key(WXK_HOME, wxMOD_CONTROL);
  grid.Take();

  // Scroll mode 2: three thumb positions held in the middle; a release picks the top row.
  grid.SetVScrollMode(2);
  FlushEvents(3);
  EXPECT_EQ(window->VScroll()->GetRange(), 3);
  EXPECT_EQ(window->VScroll()->GetThumbPosition(), 1);
  wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, window->VScroll()->GetId(), 2, wxVERTICAL);
  release.SetEventObject(window->VScroll());
  window->VScroll()->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(grid.GetTopRow(), 2);
  EXPECT_EQ(window->VScroll()->GetThumbPosition(), 1);
  grid.SetVScrollMode(0);
  grid.SetTopRow(0);
  FlushEvents(3);
  grid.Take();

  // The drop target is registered on the cell area and revoked (real drags: DragAndDrop test).
  EXPECT_EQ(grid.EnableDropTarget(true), 0);
  EXPECT_NE(window->CellArea()->GetDropTarget(), nullptr);
  grid.EnableDropTarget(false);
  EXPECT_EQ(window->CellArea()->GetDropTarget(), nullptr);
  UGRect r;

  // A tracking window in mode 1 stands 30 pixels right of the current cell.
  auto* tracker = new wxPanel(dialog, wxID_ANY, wxPoint(0, 0), wxSize(90, 60));
  FlushEvents(3);
  ASSERT_EQ(grid.SetTrackingWindow(static_cast<wxWindow*>(tracker)), 0);
  grid.SetTrackingWindowMode(1);
  Click(CellPoint(1, 3));
  FlushEvents(4);
  grid.GetCellRect(1, 3, &r);
  const wxPoint cellTopRight = window->CellArea()->ClientToScreen(wxPoint(r.right, r.top));
  EXPECT_EQ(tracker->GetScreenPosition(), cellTopRight + wxPoint(30, 0));
  log = grid.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "TrackingWindowMoving"), log.end());
  tracker->Destroy();
  grid.SetTrackingWindowMode(0);

  // The desktop's colours changing reach the cell types; right-to-left layout mirrors once.
  struct ColourType : CUGCellType {
    int told = 0;
    int OnSystemColorChange() override { return ++told; }
  } colours;
  grid.AddCellType(&colours);
  // The desktop switches its theme, as its settings panel does.
  using SettingsFn = void* (*)();
  using SetFn = void (*)(void*, const char*, ...);
  auto settings = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
  auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "g_object_set"));
  ASSERT_TRUE(settings && set);
  set(settings(), "gtk-theme-name", "HighContrast", nullptr);
  FlushEvents(6);
  EXPECT_GE(colours.told, 1);
  set(settings(), "gtk-theme-name", "Adwaita", nullptr);
  FlushEvents(6);
  EXPECT_EQ(window->SetRightToLeftLayout(true), 0);
  EXPECT_EQ(window->SetRightToLeftLayout(true), 1);
  EXPECT_EQ(window->CellArea()->GetLayoutDirection(), wxLayout_RightToLeft);
  EXPECT_EQ(window->SetRightToLeftLayout(false), 0);

  // A scroll bar of the caller's takes the grid's place in the layout.
  auto* bar = new wxScrollBar(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  EXPECT_EQ(window->ReplaceVScroll(bar), 0);
  EXPECT_EQ(window->VScroll(), bar);
  EXPECT_EQ(window->ReplaceVScroll(nullptr), 1);
  FlushEvents(3);
  EXPECT_EQ(bar->GetRect(), wxRect(grid.Sheet().rects[5].left, grid.Sheet().rects[5].top,
                                   grid.Sheet().rects[5].Width(), grid.Sheet().rects[5].Height()));
  // So does a cell area of the caller's, which then takes the clicks.
  auto* cells = new widgets::UGPartWnd(window, UG_GRID, wxID_ANY);
  EXPECT_EQ(window->ReplaceCellArea(cells), 0);
  FlushEvents(3);
  ASSERT_EQ(window->CellArea(), cells);
  EXPECT_EQ(cells->GetRect(), wxRect(grid.Sheet().rects[0].left, grid.Sheet().rects[0].top,
                                     grid.Sheet().rects[0].Width(), grid.Sheet().rects[0].Height()));
  Click(CellPoint(2, 5));
  EXPECT_EQ(std::make_pair(grid.GetCurrentCol(), grid.GetCurrentRow()), std::make_pair(2, 5L));
}

namespace {
// Mouse steps run from timers, a fresh timer per step: once a drag starts, the toolkit holds
// the program in its own event loop until the drop, and the steps after it must run in there.
class MouseScript {
 public:
  void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // Runs the steps 80 ms apart and waits until done() holds after the last; false on time-out.
  bool Run(const std::function<bool()>& done) {
    next_ = 0;
    Schedule();
    wxStopWatch watch;
    while (!(next_ == steps_.size() && done())) {
      if (watch.Time() > 15000) return false;
      FlushEvents(1);
    }
    FlushEvents(4);
    return true;
  }

 private:
  struct StepTimer : wxTimer {
    std::function<void()> fire;
    void Notify() override { fire(); }
  };
  void Schedule() {
    if (next_ >= steps_.size()) return;
    timers_.push_back(std::make_unique<StepTimer>());
    timers_.back()->fire = [this] {
      const size_t i = next_++;
      Schedule();  // before the step, which may be the one that starts the drag
      steps_[i]();
    };
    timers_.back()->StartOnce(80);
  }
  std::vector<std::function<void()>> steps_;
  std::vector<std::unique_ptr<StepTimer>> timers_;
  size_t next_ = 0;
};

bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}
}  // namespace

// A grid that drags its selected block: within the grid, to another grid, and to grids that refuse.
TEST_F(CellGridWindowTest, DragAndDropCopiesABlockWithinAndBetweenGrids) {
  struct PlainGrid : CUGCtrl {
    void OnInitGrid() override {
      SetColCount(6);
      SetRowCount(40);
      for (long r = 0; r < 40; ++r)
        for (int c = 0; c < 6; ++c) SetCellText(c, r, "p" + std::to_string(c) + ":" + std::to_string(r));
    }
  } plain;  // the default notifications: it takes no drop
  LogGrid other;
  auto* second = new wxDialog(nullptr, wxID_ANY, "Other records", wxPoint(700, 30), wxSize(880, 420));
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new wxPanel(second, 601, wxDefaultPosition, wxSize(400, 300)), 1, wxEXPAND | wxALL, 8);
  sizer->Add(new wxPanel(second, 602, wxDefaultPosition, wxSize(400, 300)), 1, wxEXPAND | wxALL, 8);
  second->SetSizer(sizer);
  second->Layout();
  CUGWindow* otherWindow = CUGWindow::AttachToDialogItem(second, 601, &other);
  CUGWindow* plainWindow = CUGWindow::AttachToDialogItem(second, 602, &plain);
  ASSERT_TRUE(otherWindow && plainWindow);
  second->Show();
  FlushEvents(6);
  // Side by side, where the window manager lets them stand.
  dialog->Move(10, 20);
  second->Move(700, 20);
  for (int i = 0; i < 100 && (dialog->GetScreenPosition().x > 100 || second->GetScreenPosition().x < 700); ++i)
    FlushEvents(2);
  FlushEvents(10);
  ASSERT_FALSE(dialog->GetScreenRect().Intersects(second->GetScreenRect()));
  for (CUGCtrl* g : std::initializer_list<CUGCtrl*>{&grid, &other, &plain}) ASSERT_EQ(g->EnableDropTarget(true), 0);
  grid.dragsSelection = true;
  grid.SetMultiSelectMode(1);
  Drag(CellPoint(1, 2), CellPoint(2, 3), true);
  grid.Take();
  const std::string block = "1:2\t2:2\n1:3\t2:3";
  const wxRect area = window->CellArea()->GetScreenRect();

  // Pressed inside the block, moved past the bottom edge of the view (which scrolls a row a
  // move) and released over a cell further down: the block's text lands from that cell on.
  long dropRow = -1;
  {
    MouseScript s;
    s.Add([&] { sim.MouseMove(CellPoint(1, 3)); });
    s.Add([&] { sim.MouseDown(); });
    s.Add([&] { sim.MouseMove(CellPoint(1, 3, 24)); });
    s.Add([&] { sim.MouseMove(CellPoint(2, 6)); });
    for (int i = 0; i < 4; ++i) s.Add([&, i] { sim.MouseMove(wxPoint(CellPoint(2, 6).x + i, area.GetBottom() - 4)); });
    s.Add([&] {
      dropRow = grid.GetTopRow() + 4;
      sim.MouseMove(CellPoint(3, dropRow));
    });
    s.Add([&] { sim.MouseMove(CellPoint(3, dropRow, 12)); });
    s.Add([&] { sim.MouseUp(); });
    ASSERT_TRUE(s.Run([&] { return Has(grid.log, "DragDone"); })) << ::testing::PrintToString(grid.log);
  }
  std::vector<std::string> log = grid.Take();
  EXPECT_GE(grid.GetTopRow(), 3) << "the view scrolls while the drag is held at its bottom edge";
  EXPECT_TRUE(Has(log, "DragEnter"));
  EXPECT_TRUE(Has(log, "DragOver " + LogGrid::At(3, dropRow)));
  EXPECT_TRUE(Has(log, "Drop " + LogGrid::At(3, dropRow) + " " + block)) << ::testing::PrintToString(log);
  EXPECT_EQ(grid.GetCellText(3, dropRow) + "|" + grid.GetCellText(4, dropRow) + "|" + grid.GetCellText(3, dropRow + 1) +
                "|" + grid.GetCellText(4, dropRow + 1),
            "1:2|2:2|1:3|2:3");
  EXPECT_EQ(grid.GetCellText(1, 2) + grid.GetCellText(2, 3), "1:22:3");  // copied, not moved
  EXPECT_EQ(grid.GetCurrentCol(), 3);
  EXPECT_EQ(grid.GetCurrentRow(), dropRow);
  int sc, ec;
  long sr, er;
  ASSERT_EQ(grid.EnumFirstBlock(&sc, &sr, &ec, &er), 0);  // the dropped block is the selection
  EXPECT_EQ(std::vector<long>({sc, sr, ec, er}), std::vector<long>({3, dropRow, 4, dropRow + 1}));

  // Each drag below starts from the dropped block and ends over a cell of `to`.
  auto dragTo = [&](CUGWindow* to, CUGCtrl& target, int col, long row) {
    MouseScript s;
    s.Add([&] { sim.MouseMove(CellPoint(3, dropRow)); });
    s.Add([&] { sim.MouseDown(); });
    s.Add([&] { sim.MouseMove(CellPoint(3, dropRow, 24)); });
    s.Add([&] { sim.MouseMove(PointIn(to, target, col, row, 20)); });
    s.Add([&] { sim.MouseMove(PointIn(to, target, col, row, 10)); });
    s.Add([&] { sim.MouseUp(); });
    return s.Run([&] { return Has(grid.log, "DragDone"); });
  };

  // The first column refuses: the grid hears the drop, nothing is pasted, the current cell stays.
  ASSERT_TRUE(dragTo(window, grid, 0, dropRow)) << ::testing::PrintToString(grid.log);
  log = grid.Take();
  EXPECT_TRUE(Has(log, "Drop " + LogGrid::At(0, dropRow) + " " + block)) << ::testing::PrintToString(log);
  EXPECT_EQ(grid.GetCellText(0, dropRow), "0:" + std::to_string(dropRow));
  EXPECT_EQ(grid.GetCurrentCol(), 3);

  // Another grid that takes drops gets the block from the cell it was dropped on.
  ASSERT_TRUE(dragTo(otherWindow, other, 3, 5)) << ::testing::PrintToString(grid.log) << ::testing::PrintToString(other.log);
  log = other.Take();
  EXPECT_TRUE(Has(log, "DragEnter"));
  EXPECT_TRUE(Has(log, "Drop 3,5 " + block)) << ::testing::PrintToString(log);
  EXPECT_EQ(other.GetCellText(3, 5) + "|" + other.GetCellText(4, 5) + "|" + other.GetCellText(3, 6) + "|" +
                other.GetCellText(4, 6) + "|" + other.GetCellText(5, 5),
            "1:2|2:2|1:3|2:3|5:5");
  EXPECT_EQ(other.GetCurrentRow(), 5);

  // A grid that keeps the default notifications refuses the drag: its cells stay as they were.
  ASSERT_TRUE(dragTo(plainWindow, plain, 2, 3));
  EXPECT_EQ(plain.GetCellText(2, 3) + "|" + plain.GetCellText(3, 4), "p2:3|p3:4");
  EXPECT_EQ(plain.GetCurrentRow(), 0);
  EXPECT_TRUE(other.Take().empty());
  second->Destroy();
  FlushEvents(3);
}

// Data without text dropped on a grid that takes drops: refused, nothing pasted, the cell stays.
TEST_F(CellGridWindowTest, DropOfDataWithoutTextIsRefused) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "source", wxPoint(900, 40), wxSize(200, 150));
  auto* source = new wxPanel(frame, wxID_ANY);
  bool started = false;
  source->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) {
    if (!e.LeftIsDown() || started) return;
    started = true;
    wxCustomDataObject data(wxDataFormat("application/x-pyrvane-test"));
    data.SetData(3, "abc");
    wxDropSource drag(data, source);
    const wxDragResult result = drag.DoDragDrop(wxDrag_CopyOnly);
    grid.Add(std::string("SourceDone ") + (result == wxDragCopy ? "copied" : "refused"));
  });
  frame->Show();
  dialog->Move(10, 20);
  frame->Move(900, 40);
  for (int i = 0; i < 100 && (dialog->GetScreenPosition().x > 100 || frame->GetScreenPosition().x < 800); ++i)
    FlushEvents(2);
  FlushEvents(10);
  ASSERT_EQ(grid.EnableDropTarget(true), 0);
  Click(CellPoint(1, 1));
  grid.Take();
  MouseScript s;
  const wxPoint from = source->GetScreenRect().GetPosition() + wxPoint(50, 50);
  s.Add([&] { sim.MouseMove(from); });
  s.Add([&] { sim.MouseDown(); });
  s.Add([&] { sim.MouseMove(from + wxPoint(20, 0)); });
  s.Add([&] { sim.MouseMove(CellPoint(2, 4, 20)); });
  s.Add([&] { sim.MouseMove(CellPoint(2, 4, 10)); });
  s.Add([&] { sim.MouseUp(); });
  ASSERT_TRUE(s.Run([&] { return !grid.log.empty() && grid.log.back().rfind("SourceDone", 0) == 0; })) << ::testing::PrintToString(grid.log);
  const std::vector<std::string> log = grid.Take();
  // The toolkit offers the grid only drags that carry text: it hears nothing of this one.
  EXPECT_EQ(log, std::vector<std::string>{"SourceDone refused"});
  EXPECT_EQ(std::make_pair(grid.GetCurrentCol(), grid.GetCurrentRow()), std::make_pair(1, 1L));
  EXPECT_EQ(grid.GetCellText(2, 4), "2:4");
  frame->Destroy();
  FlushEvents(3);
}

TEST(CellGridCreate, CreatedGridTellsItsCreationAndDetaches) {
  struct Created : CUGCtrl {
    std::vector<std::string> log;
    void OnInitGrid() override {
      log.push_back("InitGrid");
      SetColCount(3);
      SetRowCount(4);
    }
    void OnGridCreated() override { log.push_back("GridCreated"); }
  } grid;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "created", wxPoint(40, 40), wxSize(400, 300));
  CUGWindow* window = CUGWindow::CreateGrid(frame, 77, wxRect(10, 10, 300, 200), &grid);
  ASSERT_NE(window, nullptr);
  frame->Show();
  FlushEvents(3);
  EXPECT_EQ(grid.log, (std::vector<std::string>{"InitGrid", "GridCreated"}));
  EXPECT_EQ(window->GetId(), 77);
  EXPECT_EQ(grid.GetView(), static_cast<gridmodel::CUGView*>(window));
  EXPECT_EQ(grid.GetFont(0), nullptr);  // no dialog font was added
  EXPECT_TRUE(window->DetachGrid());
  EXPECT_EQ(grid.GetView(), nullptr);
  FlushEvents(3);
  EXPECT_EQ(frame->FindWindow(77), nullptr);
  grid.SetCellText(0, 0, "still a grid");  // the model goes on without a window
  EXPECT_EQ(grid.GetCellText(0, 0), "still a grid");
  frame->Destroy();
  FlushEvents(2);
}
