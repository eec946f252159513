/*
 * Editor for atmosphere grid files, whose rows give a month, day, hhmm time and the speed and
 * direction grid files in force from then on. AtmCUG is the five-column row grid,
 * CFileSelectDialog lists the .asc and .tif files of a folder to pick from, and CAtmDialog ties
 * them together with open, save-as, check and row commands. The dialog's path, folder and changed
 * flag are shared state; the grid calls back through dialog_ and keeps its own folder copy, which
 * the dialog updates whenever it sets its folder from a file path. Grid edits, picks, clears and
 * unit changes call MarkChanged, and OK, Cancel and the close box offer to save while it is set.
 */
#include "weather/ui/atm_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/application.h"
#include "gridmodel/ug_cell.h"
#include "gridmodel/ug_headings.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "weather/ui/wxs_edit_dialog.h"
#include "widgets/cellgrid/ug_window.h"

namespace weather::ui {

namespace {

// Command ids of the row popup menu; OnPopupMenuCommand tells the four items apart by them.
constexpr unsigned kSelectSpeed = 1000, kSelectDirection = 2000, kClearSpeed = 3000, kClearDirection = 4000;

// Joins without doubling a separator: "grids" and "ws.asc" give "grids/ws.asc", "grids/" gives the
// same, and an empty folder leaves the bare name.
std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' || folder.back() == '\\' ? folder + name : folder + "/" + name;
}

}  // namespace

// ---- the row grid -------------------------------------------------------------------------

void AtmCUG::OnInitGrid() {
  // The ellipsis cell type is registered once; its id marks the file columns below and identifies
  // their button clicks in OnCellTypeEvent.
  ellipsisId_ = AddCellType(&ellipsis_);
  SetCurrentCellStyle(2);
  EnablePopupMenu(true);
  SetColCount(5);
  const char* headings[5] = {"Month", "Day", "Time(hhmm)", "Speed File", "Direction File"};
  // Row -1 holds the column headings and cell (-1, -1) the corner above the row numbers.
  for (int c = 0; c < 5; ++c) SetCellText(c, -1, headings[c]);
  SetCellText(-1, -1, "Row");
  // A width unit from the client width (at least 600) split in twentieths. For 800 pixels u is
  // 800/20-2 = 38, giving 76 for the date and time columns and 266 for the file columns, before
  // FitColumnsToHeadings adjusts them.
  const int u = std::max(GetClientWidth(), 600) / 20 - 2;
  SetSideHeadingWidth(u);
  for (int c = 0; c < 5; ++c) SetColWidth(c, c < 3 ? 2 * u : 7 * u);
  gridmodel::FitColumnsToHeadings(*this);
  gridmodel::CUGCell cell;
  for (int c = 0; c < 5; ++c) {
    GetColDefault(c, &cell);
    if (c < 2) cell.SetMask("90");
    else if (c == 2) cell.SetMask("0000");
    else {
      // File columns are read-only with an ellipsis button, so a file name gets in only through
      // PickFile and can be removed only through the Clear menu items.
      cell.SetCellType(ellipsisId_);
      cell.SetReadOnly(true);
    }
    SetColDefault(c, &cell);
  }
}

void AtmCUG::OnGridKeyDown(unsigned* vkey, bool) {
  if (*vkey == gridmodel::UG_VK_TAB) TabToNextCell(*this);
}

int AtmCUG::OnCellTypeEvent(int cellTypeId, int col, long row, int msg, long) {
  // The button opens the picker for the clicked cell, browsing the dialog's current folder.
  if (cellTypeId == ellipsisId_ && msg == gridmodel::UGCT_ELLIPSISBUTTONCLICK)
    dialog_->PickFile(row, col, dialog_->folder);
  return 1;
}

int AtmCUG::OnPopupMenuStart(int col, long row, int section) {
  // The menu is built only for data rows in the grid area; otherwise 0 is returned and no menu is
  // prepared.
  if (section != gridmodel::UG_GRID || row < 0 || row >= GetRowCount()) return 0;
  ClearPopupMenu();
  AddPopupMenuItem(kSelectSpeed, "Select Speed File");
  AddPopupMenuItem(kSelectDirection, "Select Direction File");
  AddPopupMenuItem(kClearSpeed, "Clear Speed File");
  AddPopupMenuItem(kClearDirection, "Clear Direction File");
  return 1;
}

void AtmCUG::OnPopupMenuCommand(int, long row, int, unsigned id) {
  if (row < 0 || row >= GetRowCount()) return;
  if (id == kSelectSpeed || id == kSelectDirection) {
    // Select items map to column 3 (speed) or column 4 (direction) and browse the grid's own copy
    // of the folder.
    dialog_->PickFile(row, id == kSelectSpeed ? 3 : 4, folder);
  } else if (id == kClearSpeed || id == kClearDirection) {
    // Clearing writes the cell directly, then redraws and marks the dialog changed.
    SetCellText(id == kClearSpeed ? 3 : 4, row, "");
    RedrawRow(row);
    dialog_->MarkChanged();
  }
}

int AtmCUG::OnEndCellEdit(int col, long row, gridmodel::CUGEditor*, const std::string& text, bool cancelled) {
  // Only a confirmed edit whose text differs from what the cell holds marks a change; cancelling,
  // or retyping the same value, does not.
  if (!cancelled && GetCellText(col, row) != text) dialog_->MarkChanged();
  return 1;
}

// Copies every row's five cell texts, in column order, into AtmRow values; SetRow writes them back
// the same way.
std::vector<AtmRow> AtmCUG::Rows() {
  std::vector<AtmRow> rows;
  for (long r = 0; r < GetRowCount(); ++r)
    rows.push_back({GetCellText(0, r), GetCellText(1, r), GetCellText(2, r), GetCellText(3, r), GetCellText(4, r)});
  return rows;
}

void AtmCUG::SetRow(long row, const AtmRow& r) {
  SetCellText(0, row, r.month);
  SetCellText(1, row, r.day);
  SetCellText(2, row, r.time);
  SetCellText(3, row, r.speed);
  SetCellText(4, row, r.direction);
}

// ---- the grid-file list -------------------------------------------------------------------

CFileSelectDialog::CFileSelectDialog(wxWindow* parent, const std::string& folder, const std::string& sel,
                                     const std::string& title)
    : wxDialog(parent, wxID_ANY, title.empty() ? "Select a File" : title), selected(sel) {
  // The error_code overload means a missing or unreadable folder gives an empty list instead of an
  // exception.
  std::error_code ec;
  // A set keeps the names sorted and drops duplicates.
  std::set<std::string> found;
  if (!folder.empty())
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      std::string ext = e.path().extension().string();
      // Extensions are compared lower-cased, so "WS.ASC" is listed along with "ws.tif".
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (e.is_regular_file(ec) && (ext == ".asc" || ext == ".tif")) found.insert(e.path().filename().string());
    }
  names.assign(found.begin(), found.end());
  auto* list = new wxListBox(this, 1414, wxDefaultPosition, wxSize(420, 300));
  for (const std::string& n : names) list->Append(wxString::FromUTF8(n));
  // Preselects the first sorted name that starts with the current cell text, ignoring case; an
  // empty cell preselects nothing.
  for (std::size_t i = 0; i < names.size() && !sel.empty(); ++i)
    if (wxString::FromUTF8(names[i]).Lower().StartsWith(wxString::FromUTF8(sel).Lower())) {
      list->SetSelection(static_cast<int>(i));
      break;
    }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(list, 1, wxEXPAND | wxALL, 8);
  top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  CentreOnParent();
  Bind(wxEVT_BUTTON, [this, list](wxCommandEvent&) {
    // OK with no selection leaves selected at the name passed in and still ends with wxID_OK.
    if (list->GetSelection() != wxNOT_FOUND) selected = list->GetStringSelection().utf8_string();
    EndModal(wxID_OK);
  }, wxID_OK);
  list->SetFocus();
}

// ---- the editor ---------------------------------------------------------------------------

CAtmDialog::CAtmDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Edit Atmosphere Grid File", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  AddEditorFileButtons(this, bar);
  top->Add(bar, 0, wxALL, 6);
  auto* info = new wxFlexGridSizer(2, 4, 6);
  info->AddGrowableCol(1);
  info->Add(new wxStaticText(this, wxID_ANY, "File Directory: "), 0, wxALIGN_CENTER_VERTICAL);
  folderBox = new wxTextCtrl(this, kFolder, "", wxDefaultPosition, wxSize(500, -1), wxTE_READONLY);
  info->Add(folderBox, 1, wxEXPAND);
  info->Add(new wxStaticText(this, wxID_ANY, "Embrith Simulation Period: "), 0, wxALIGN_CENTER_VERTICAL);
  periodBox = new wxTextCtrl(this, kPeriod, "", wxDefaultPosition, wxSize(500, -1), wxTE_READONLY);
  info->Add(periodBox, 1, wxEXPAND);
  info->Add(new wxStaticText(this, wxID_ANY, "Units:"), 0, wxALIGN_CENTER_VERTICAL);
  units = new wxChoice(this, kUnits);
  units->Append("English");
  units->Append("Metric");
  units->SetSelection(0);
  info->Add(units);
  top->Add(info, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  // An empty panel holds the grid's place in the layout; AttachToDialogItem finds it by the kGrid
  // id and shows the grid there.
  auto* placeholder = new wxPanel(this, kGrid, wxDefaultPosition, wxSize(900, 320));
  top->Add(placeholder, 1, wxEXPAND | wxALL, 6);
  auto* rows = new wxBoxSizer(wxHORIZONTAL);
  rows->Add(new wxButton(this, kAppend, "Append Row"), 0, wxRIGHT, 4);
  rows->Add(new wxButton(this, kInsert, "Insert Row"), 0, wxRIGHT, 4);
  rows->Add(new wxButton(this, kCopy, "Copy Row"), 0, wxRIGHT, 4);
  rows->Add(new wxButton(this, kDelete, "Delete Row"), 0);
  rows->AddStretchSpacer();
  rows->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 4);
  rows->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  top->Add(rows, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);
  gridWindow_ = widgets::CUGWindow::AttachToDialogItem(this, kGrid, &grid);
  Layout();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOpen(); }, kOpen);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveAs(); }, kSaveAs);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheck(); }, kCheck);
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) { GetApp().ShowHelpTopic(4); }, kHelp);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAppend(); }, kAppend);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInsert(); }, kInsert);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); }, kCopy);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kDelete);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  // The close box goes through OnCancel, so it too offers to save changes.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
  // Switching units changes what is written, so it counts as an edit.
  units->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { MarkChanged(); });
}

// The grid window goes before the grid it shows, which is a member of this dialog.
CAtmDialog::~CAtmDialog() { delete gridWindow_; }

// Prepare runs on every showing, so it picks up the run and path set after construction.
int CAtmDialog::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

void CAtmDialog::Prepare() {
  // Times are shown as hhmm by multiplying hours by 100: a first start hour of 13 appears as 1300.
  if (run && run->hasBurnPeriod) {
    periodBox->ChangeValue(platform::FormatC("%d/%d : %04d - %d/%d : %04d", run->firstMonth, run->firstDay,
                                             run->firstStartHour * 100, run->lastMonth, run->lastDay,
                                             run->lastEndHour * 100));
  } else {
    periodBox->ChangeValue("No Burn Periods Set!");
  }
  // With a path, the folder is taken from it and copied into the grid before loading. changed is
  // cleared even if the load fails.
  if (!path.empty()) {
    folder = AtmFolderOf(path);
    grid.folder = folder;
    LoadFile(path);
    changed = false;
  }
  // The folder box shows the folder even when it is empty, clearing any text left from an earlier
  // showing.
  folderBox->ChangeValue(wxString::FromUTF8(folder));
}

void CAtmDialog::NumberRows() {
  // Row numbers in the side heading are 1-based and are rewritten in full after every change to
  // the number or order of rows.
  for (long r = 0; r < grid.GetRowCount(); ++r) grid.SetCellText(-1, r, std::to_string(r + 1));
  grid.RedrawAll();
}

bool CAtmDialog::LoadFile(const std::string& file) {
  CAtmFile atm;
  const AtmRunContext none;
  // Reading needs a run context; without a run a default-constructed one is used.
  const int code = atm.Read(run ? *run : none, file);
  // A failed read only reports the error; the grid and units keep what they had.
  if (code != kAtmOk) {
    platform::Tell(platform::FormatC("Error: %s", atm.GetErrorText(code).c_str()));
    return false;
  }
  // A units code of 1 selects Metric; any other value shows English.
  units->SetSelection(atm.GetUnits() == 1 ? 1 : 0);
  const auto entries = atm.GetEntries();
  // The row count is set to the file's entry count, so rows left from a previous file are dropped.
  grid.SetRowCount(static_cast<long>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AtmEntry& e = *entries[i];
    // The stored time is split as hhmm: 1430 gives hour 14 and minute 30.
    AtmRow r = AtmRowAt(e.GetMonth(), e.GetDay(), e.GetTime() / 100, e.GetTime() % 100);
    r.speed = e.GetSpeedFileName();
    r.direction = e.GetDirectionFileName();
    grid.SetRow(static_cast<long>(i), r);
  }
  NumberRows();
  return true;
}

void CAtmDialog::OnOpen() {
  platform::FileDialogOptions o;
  o.filter = "Atmosphere Files (*.atm)|*.atm|All Files (*.*)|*.*||";
  const auto chosen = platform::CurrentDialogs().ChooseOpenFile(o);
  // A cancelled choice or failed load keeps the current path, folder and changed flag.
  if (!chosen || !LoadFile(*chosen)) return;
  changed = false;
  path = *chosen;
  folder = AtmFolderOf(path);
  grid.folder = folder;
  folderBox->ChangeValue(wxString::FromUTF8(folder));
}

bool CAtmDialog::Write(const std::string& target) {
  // The units choice index is passed as written, 0 for English and 1 for Metric.
  if (!WriteAtmFile(target, units->GetSelection(), grid.Rows())) {
    platform::Tell(platform::FormatC("Error creating %s as output", target.c_str()));
    return false;
  }
  changed = false;
  return true;
}

bool CAtmDialog::OnSaveAs() {
  platform::FileDialogOptions o;
  o.filter = "Atmosphere Files (*.atm)|*.atm|All Files (*.*)|*.*||";
  o.defaultExt = "atm";
  o.overwritePrompt = true;
  const auto chosen = platform::CurrentDialogs().ChooseSaveFile(o);
  if (!chosen) return false;
  const std::string to = AtmFolderOf(*chosen);
  // Saving into another folder needs every referenced grid copied there, and a refusal ends the
  // save before anything is written.
  if (to != folder) {
    if (!platform::AskYesNo("ATM files require all referenced grids be present in the same directory as the ATM "
                            "file.\nCopy all referenced grids to?:\n" + to)) {
      platform::Tell("File not saved");
      return false;
    }
    // Names are collected from both file columns without repeats, so a grid used by several rows
    // is copied once.
    std::vector<std::string> names;
    for (const AtmRow& r : grid.Rows())
      for (const std::string* n : {&r.speed, &r.direction})
        if (!n->empty() && std::find(names.begin(), names.end(), *n) == names.end()) names.push_back(*n);
    std::vector<std::string> failed;
    for (const std::string& n : names) {
      std::error_code ec;
      // Existing copies in the target are overwritten, and a failure is recorded per name without
      // throwing.
      std::filesystem::copy_file(JoinFolder(folder, n), JoinFolder(to, n),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) failed.push_back(n);
    }
    // A grid left behind would make the saved file unreadable: say which.
    if (!failed.empty()) {
      std::string list;
      for (const std::string& n : failed) list += "\n" + n;
      platform::Tell("These grids could not be copied to " + to + ":" + list);
    }
  }
  // The file is written even when some copies failed. path and folder change only after the write
  // succeeds.
  if (!Write(*chosen)) return false;
  folder = to;
  folderBox->ChangeValue(wxString::FromUTF8(folder));
  path = *chosen;
  return true;
}

std::string CAtmDialog::OnCheck() {
  wxBusyCursor wait;
  const AtmRunContext none;
  // The verdict is shown to the user and also returned to the caller.
  const std::string verdict = AtmCheckVerdict(grid.Rows(), units->GetSelection(), folder, run ? *run : none);
  platform::Tell(verdict);
  return verdict;
}

void CAtmDialog::OnAppend() {
  const long n = grid.GetRowCount();
  AtmRow r;
  // The first row comes from the run and the conditioning fields; each later row is derived from
  // the last row by AtmRowAfter.
  if (n == 0) r = AtmFirstRow(run, condMonth, condDay, condHour, condMinute);
  else AtmRowAfter(grid.Rows().back(), r);
  grid.SetRowCount(n + 1);
  grid.SetRow(n, r);
  NumberRows();
  MarkChanged();
}

void CAtmDialog::OnInsert() {
  const long cur = grid.GetCurrentRow();
  // With no current row, Insert behaves as Append.
  if (cur < 0 || cur >= grid.GetRowCount()) return OnAppend();
  AtmRow r;
  // The values for the new row are derived from the current row before the insert. If that fails,
  // the new row is blank.
  const bool ok = AtmRowBefore(grid.Rows()[static_cast<std::size_t>(cur)], r);
  // The row is inserted at the current index, so the current row moves down one.
  grid.InsertRow(cur);
  grid.SetRow(cur, ok ? r : AtmRow{});
  MarkChanged();
  NumberRows();
}

void CAtmDialog::OnCopy() {
  const long cur = grid.GetCurrentRow();
  if (cur < 0 || cur >= grid.GetRowCount()) return;
  // The copy goes to the end of the grid, not next to the row it was taken from.
  const AtmRow r = grid.Rows()[static_cast<std::size_t>(cur)];
  const long n = grid.GetRowCount();
  grid.SetRowCount(n + 1);
  grid.SetRow(n, r);
  MarkChanged();
  NumberRows();
}

void CAtmDialog::OnDelete() {
  const long cur = grid.GetCurrentRow();
  if (cur < 0 || cur >= grid.GetRowCount()) return;
  grid.DeleteRow(cur);
  NumberRows();
  MarkChanged();
}

// Only the two file columns of an existing row can be picked for.
void CAtmDialog::PickFile(long row, int col, const std::string& from) {
  if (row < 0 || row >= grid.GetRowCount() || (col != 3 && col != 4)) return;
  const std::string current = grid.GetCellText(col, row);
  CFileSelectDialog pick(this, from, current, col == 3 ? "Select a Wind Speed File" : "Select a Wind Direction File");
  std::optional<std::string> chosen;
  // When fileChooser is set it replaces the modal dialog and is given the sorted list of names.
  if (fileChooser) chosen = fileChooser(pick.names);
  else if (pick.ShowModal() == wxID_OK) chosen = pick.selected;
  // No choice, or the same name ignoring case, leaves the cell and the changed flag alone.
  if (!chosen || wxString::FromUTF8(*chosen).IsSameAs(wxString::FromUTF8(current), false)) return;
  grid.SetCellText(col, row, *chosen);
  grid.RedrawRow(row);
  MarkChanged();
}

bool CAtmDialog::SaveChanges() {
  // Without a path, saving goes through Save As, with its folder check and grid copying.
  if (path.empty()) {
    if (!OnSaveAs()) return false;
  } else if (!WriteAtmFile(path, units->GetSelection(), grid.Rows())) {
    platform::Tell("Error opening " + path + " as output");
    return false;
  }
  changed = false;
  return true;
}

void CAtmDialog::OnOK() {
  // Yes with a failed save keeps the dialog open; No closes it without saving.
  if (changed && platform::AskYesNo(kSaveQuestion) && !SaveChanges()) return;
  EndModal(wxID_OK);
}

void CAtmDialog::OnCancel() {
  // Cancel, Escape and the close box may also keep the dialog and its rows.
  if (changed) {
    const platform::Answer a = platform::AskYesNoCancel(kSaveQuestion);
    if (a == platform::Answer::Cancel) return;
    // A successful save ends with wxID_OK rather than wxID_CANCEL, so the caller sees the result
    // as accepted.
    if (a == platform::Answer::Yes) {
      if (!SaveChanges()) return;
      return EndModal(wxID_OK);
    }
  }
  EndModal(wxID_CANCEL);
}

}  // namespace weather::ui
