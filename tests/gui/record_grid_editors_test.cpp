// The record grids as users type into them: the weather stream editor's value columns and the
// burn-period grid's month and day edit in the numeric edit, which shows the decimals it keeps.
#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "dialog_helpers.h"
#include "platform/messages.h"
#include "platform/ui/wx_platform.h"
#include "runs/run_commands.h"
#include "runs/ui/embrith_sheet.h"
#include "runs_gui_support.h"
#include "support/desktop_clipboard.h"
#include "weather/ui/wxs_edit_dialog.h"
#include "widgets/cellgrid/ug_window.h"
#include "widgets/screenshot.h"

using widgets::FlushEvents;

namespace {

// Clicks a cell and types into it; returns the open editor's text before Enter ends the edit.
std::string TypeIntoCell(widgets::CUGWindow* window, int col, long row, const char* text, int* editorId) {
  gridmodel::CUGCtrl& grid = window->Grid();
  grid.GotoCell(col, row);
  FlushEvents(3);
  gridmodel::UGRect r;
  grid.GetCellRect(col, row, &r);
  wxUIActionSimulator sim;
  sim.MouseMove(window->CellArea()->ClientToScreen(wxPoint(r.left + r.Width() / 2, r.top + r.Height() / 2)));
  FlushEvents(2);
  sim.MouseClick();
  FlushEvents(4);
  sim.Text(text);
  FlushEvents(6);
  EXPECT_TRUE(grid.IsEditing());
  auto* edit = dynamic_cast<wxTextCtrl*>(grid.GetCurrentEditor());
  if (!edit) return "(no editor)";
  auto* numeric = dynamic_cast<widgets::CUTNumericEditWnd*>(edit);
  *editorId = numeric ? numeric->ControlId() : edit->GetId();
  const std::string shown = edit->GetValue().utf8_string();
  sim.Char(WXK_RETURN);
  FlushEvents(6);
  // Enter goes on to the next cell's edit in these grids; that one is left as it is.
  if (grid.IsEditing()) grid.CancelCellEdit();
  return shown;
}

}  // namespace

TEST(RecordGridEditors, ValueColumnsEditInTheNumericEdit) {
  platform::ScopedRecordingMessages messages;
  auto* editor = new weather::ui::CWXSEditDialog(nullptr, true);
  editor->Show();
  FlushEvents();
  weather::WxEditorModel& model = editor->model;
  model.Load();
  const platform::OleDateTime start(2011, 6, 5, 6, 0, 0);
  ASSERT_EQ(model.AppendRecordBlank(&start, 3), "");
  model.ColorRows();
  FlushEvents();
  widgets::CUGWindow* window = editor->GridWindow();
  int id = 0;
  // Whole-number columns show two places while typing and keep the number.
  EXPECT_EQ(TypeIntoCell(window, model.grid.colTemp, 1, "7", &id), "7.00");
  EXPECT_EQ(id, gridmodel::kNumericEditId);
  EXPECT_EQ(model.grid.RowNumber(model.grid.colTemp, 1), 7);
  // Precipitation keeps its third place; a letter is refused by the edit itself.
  EXPECT_EQ(TypeIntoCell(window, model.grid.colPrecip, 1, "12.5x", &id), "12.500");
  EXPECT_DOUBLE_EQ(model.grid.RowNumber(model.grid.colPrecip, 1), 12.5);
  // The date stays in the plain path: it is read-only and never opens an editor.
  EXPECT_TRUE(messages.Texts().empty());
  editor->Destroy();
  FlushEvents();
}

TEST(RecordGridEditors, BurnPeriodMonthAndDayEditInTheNumericEdit) {
  runs_gui::Project p;
  platform::ScopedRecordingMessages messages;
  CRun* run = runs::NewEmbrithRun(p.doc);
  auto* sheet = new runs::ui::CEmbrithRunSheet(nullptr, run);
  sheet->Show();
  sheet->SelectPage(1);
  FlushEvents();
  runs::ui::CEmbrithWxBpPage* page = sheet->streamPage;
  page->AddBurnPeriodRow({3, 4, 0, 24}, 0);
  FlushEvents();
  auto* window = dynamic_cast<widgets::CUGWindow*>(page->FindWindow(1378));
  ASSERT_NE(window, nullptr);
  int id = 0;
  EXPECT_EQ(TypeIntoCell(window, 0, 0, "12.5", &id), "12.50");
  EXPECT_EQ(id, gridmodel::kNumericEditId);
  EXPECT_EQ(page->grid.GetCellText(0, 0), "12.50");
  EXPECT_EQ(page->grid.Periods().at(0).month, 12);
  EXPECT_TRUE(page->changed);
  sheet->Destroy();
  FlushEvents();
}

// Ctrl+C and Ctrl+V in the record grid of the modal stream editor go through the desktop's
// clipboard, and pasted values pass the grid's own checks.
TEST(RecordGridEditors, ClipboardKeysReachTheDesktopFromAModalGrid) {
  platform::ui::WxClipboard desktop;
  platform::InstallClipboard(&desktop);
  platform::ScopedRecordingMessages messages;
  weather::ui::CWXSEditDialog editor(nullptr);
  dialog_test::WithModal<weather::ui::CWXSEditDialog>([&] { editor.ShowModal(); }, [&](weather::ui::CWXSEditDialog& d) {
    weather::WxEditorModel& model = d.model;
    const platform::OleDateTime start(2011, 6, 5, 6, 0, 0);
    ASSERT_EQ(model.AppendRecordBlank(&start, 3), "");
    model.ColorRows();
    FlushEvents();
    widgets::CUGWindow* window = d.GridWindow();
    weather::WxCUG& grid = model.grid;
    const int t = grid.colTemp, h = grid.colRH;
    for (long r = 0; r < 2; ++r) {
      grid.SetCellText(t, r, std::to_string(71 + r));
      grid.SetCellText(h, r, std::to_string(20 + r));
    }
    grid.RedrawAll();
    auto at = [&](int col, long row) {
      gridmodel::UGRect r;
      grid.GetCellRect(col, row, &r);
      return window->CellArea()->ClientToScreen(wxPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
    };
    wxUIActionSimulator sim;
    // A block dragged out with the mouse, then Ctrl+C.
    sim.MouseMove(at(t, 0));
    FlushEvents(2);
    sim.MouseDown();
    FlushEvents(3);
    sim.MouseMove(at(h, 1));
    FlushEvents(3);
    sim.MouseUp();
    FlushEvents(3);
    sim.Char('c', wxMOD_CONTROL);
    FlushEvents(4);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(desktop_clipboard::Text(), "71\t20\n72\t21");
    // Text from another program (CR LF line ends), pasted with Ctrl+V from the clicked cell.
    desktop_clipboard::Put("65\t30\r\n66\t31");
    // (A click on the cell that is already current would open its editor.)
    for (auto [col, row] : {std::pair{h, 1L}, {t, 0L}}) {
      sim.MouseMove(at(col, row));
      FlushEvents(2);
      sim.MouseClick();
      FlushEvents(4);
    }
    ASSERT_FALSE(grid.IsEditing());
    sim.Char('v', wxMOD_CONTROL);
    FlushEvents(4);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetCellText(t, 0) + " " + grid.GetCellText(h, 0) + " " + grid.GetCellText(t, 1) + " " +
                  grid.GetCellText(h, 1),
              "65 30 66 31");
    EXPECT_TRUE(messages.Texts().empty());
    // A value the column refuses is told and the cell keeps its own.
    desktop_clipboard::Put("hot");
    sim.Char('v', wxMOD_CONTROL);
    FlushEvents(4);
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(grid.GetCellText(t, 0), "65");
  });
  platform::InstallClipboard(nullptr);
}
