/*
 * Four pages of a run sheet edit one run: weather inputs and wind choice, the weather stream with
 * its conditioning start and burn periods, model settings with their files, and outputs. Each page
 * keeps its own copy of the run's values. LoadFromRun fills the page with `loading_` set, so
 * filling it counts as no edit, and user edits go through MarkChanged, which tells the sheet
 * through PageEdited. ApplyToRun writes the copy back and clears `changed`. The inputs page builds
 * its controls in its constructor; the other three build on their first OnSetActive, and until
 * then ApplyToRun does nothing while the ready checks read the run's stored values. Each file
 * button opens a menu built for that button's id, and the chosen item is passed to RunMenuCommand.
 */
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include "widgets/time_picker.h"
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

#include "app/application.h"
#include "gridmodel/ug_cell.h"
#include "gridmodel/ug_headings.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "project/document.h"
#include "project/work_area.h"
#include "runs/run_host.h"
#include "runs/run_exec_editor_checks.h"
#include "runs/run_outputs.h"
#include "runs/ui/date_pickers.h"
#include "runs/ui/editor_dialog.h"
#include "runs/ui/embrith_gustforge_dialog.h"
#include "runs/ui/embrith_sheet.h"
#include "runs/ui/input_file_actions.h"
#include "runs/ui/page_menus.h"
#include "themes/vector_theme.h"
#include "weather/atm_file.h"
#include "weather/ui/atm_dialog.h"
#include "weather/ui/wxs_edit_dialog.h"
#include "weather/wx_editor.h"
#include "weather/wx_records.h"
#include "weather/wx_stream.h"
#include "widgets/cellgrid/ug_window.h"
#include "widgets/num_spin_ctrl.h"

namespace runs::ui {

using platform::FormatC;
using platform::OleDateTime;

namespace {

// The windType value for each wind radio button, by index. SetWindControls searches this table for
// windType, so a windType not listed here checks no radio button.
constexpr int kWindTypes[3] = {0, 4, 5};

// Today's local date at the current hour, with minute and second zero; the stream page starts its
// conditioning start from this before a run or stream gives one.
OleDateTime CurrentHourToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return OleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, 0, 0);
}

// The leading digits of a cell's text (with its sign), -1 when there are none.
int LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long v = 0;
  bool any = false;
  // Digits stop being taken once the value reaches 100000, so at most six digits count and `long`
  // cannot overflow: "1234567" gives 123456.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000) {
    v = v * 10 + (text[i++] - '0');
    any = true;
  }
  // A bare sign or text with no digits gives -1, as in "-" or "abc"; " -12h" gives -12.
  if (!any) return -1;
  return static_cast<int>(negative ? -v : v);
}

// A read-only box 300 pixels wide that shows a file path; the pages fill it through Shortened,
// except the ROS box, which shows the full path.
wxTextCtrl* FileBox(wxWindow* parent, int id) {
  return new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
}

}  // namespace

// ==== Weather Inputs ===========================================================================

CEmbrithFbInputsPage::CEmbrithFbInputsPage(wxWindow* parent, CEmbrithRunSheet* s, CRun* r)
    : wxPanel(parent, 283), CFuelFileCommands(this, r), run(r), sheet(s) {
  // The layout is a name row, a two-column grid of file buttons and path boxes, and a Winds box
  // whose controls are children of the static box.
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Run Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  nameEdit = new wxTextCtrl(this, 1055, "", wxDefaultPosition, wxSize(300, -1));
  row->Add(nameEdit, 1);
  top->Add(row, 0, wxEXPAND | wxALL, 6);
  fmsButton = new wxButton(this, 1477, "Fuel Moisture File");
  fmsBox = FileBox(this, 1056);
  customFuels = new wxCheckBox(this, 1045, "Use Custom Fuels (*.fmd)");
  fmdButton = new wxButton(this, 1478, "Fuel Model File");
  fmdBox = FileBox(this, 1027);
  auto* files = new wxFlexGridSizer(2, 4, 6);
  files->AddGrowableCol(1);
  files->Add(fmsButton);
  files->Add(fmsBox, 1, wxEXPAND);
  files->Add(customFuels, 0, wxALIGN_CENTER_VERTICAL);
  files->AddSpacer(0);
  files->Add(fmdButton);
  files->Add(fmdBox, 1, wxEXPAND);
  top->Add(files, 0, wxEXPAND | wxALL, 6);
  auto* winds = new wxStaticBoxSizer(wxVERTICAL, this, "Winds");
  wxWindow* wb = winds->GetStaticBox();
  // wxRB_GROUP on the first radio button starts the group, so the three wind choices exclude each
  // other.
  windRadios[0] = new wxRadioButton(wb, 1381, "Wind Direction From Weather Inputs", wxDefaultPosition, wxDefaultSize,
                                    wxRB_GROUP);
  windRadios[1] = new wxRadioButton(wb, 1334, "Generate Gridded Wind From Weather Inputs");
  gustforge = new wxButton(wb, 1341, "Gustforge Options");
  windRadios[2] = new wxRadioButton(wb, 1029, "Gridded Winds From ATM File");
  atmButton = new wxButton(wb, 1479, "Atmosphere Grid File");
  atmBox = FileBox(wb, 1410);
  winds->Add(windRadios[0], 0, wxALL, 3);
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(windRadios[1], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(gustforge);
  winds->Add(row, 0, wxALL, 3);
  winds->Add(windRadios[2], 0, wxALL, 3);
  row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(atmButton, 0, wxRIGHT, 6);
  row->Add(atmBox, 1);
  winds->Add(row, 0, wxEXPAND | wxALL, 3);
  top->Add(winds, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);

  // Loading comes before any handler is bound, and `loading_` also blocks MarkChanged, so filling
  // the controls marks no change.
  LoadFromRun();

  nameEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { MarkChanged(); });
  customFuels->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    // The stored flag follows the checkbox, and the model file button is enabled only while custom
    // fuels are ticked.
    useCustomFuels = customFuels->GetValue() ? 1 : 0;
    MarkChanged();
    fmdButton->Enable(useCustomFuels != 0);
  });
  for (int i = 0; i < 3; ++i)
    windRadios[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) {
      // The radio button's index picks the windType from kWindTypes; SetWindControls then enables
      // the controls that go with that wind type.
      windType = kWindTypes[i];
      MarkChanged();
      SetWindControls();
    });
  gustforge->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGustforgeOptions(); });
  for (wxButton* b : {fmsButton, fmdButton, atmButton})
    b->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) {
      // A new menu is built for each click and freed when the handler returns; a zero from
      // ChooseMenuCommand means nothing was chosen, so nothing runs.
      std::unique_ptr<wxMenu> menu(BuildMenu(b->GetId()));
      if (int id = ChooseMenuCommand(b, *menu, menuChooser)) RunMenuCommand(id);
    });
  Bind(wxEVT_HELP, [](wxHelpEvent&) { GetApp().ShowHelpTopic(15); });
}

// Copies the run's values into the page's members and then into the controls. `changed` is cleared
// at the end because loading is not an edit.
void CEmbrithFbInputsPage::LoadFromRun() {
  loading_ = true;
  runName = run->name;
  fmdFile = run->inputs.customFuelsFile;
  fmsFile = run->inputs.fuelMoistureFile;
  windType = run->inputs.windType;
  useCustomFuels = run->inputs.useCustomFuelModels ? 1 : 0;
  atmFile = run->embrith.atmFile;
  // ChangeValue sends no wxEVT_TEXT, unlike SetValue, so the name handler does not fire.
  nameEdit->ChangeValue(wxString::FromUTF8(runName));
  customFuels->SetValue(useCustomFuels != 0);
  fmdButton->Enable(useCustomFuels != 0);
  ShowFiles();
  SetWindControls();
  changed = false;
  loading_ = false;
}

// Each path is shortened to fit its own box.
void CEmbrithFbInputsPage::ShowFiles() {
  fmsBox->ChangeValue(Shortened(fmsFile, fmsBox));
  fmdBox->ChangeValue(Shortened(fmdFile, fmdBox));
  atmBox->ChangeValue(Shortened(atmFile, atmBox));
}

// Checks the radio button whose kWindTypes entry equals windType. Gustforge options are enabled
// only for type 4, and the ATM button and box only for type 5.
void CEmbrithFbInputsPage::SetWindControls() {
  for (int i = 0; i < 3; ++i)
    if (kWindTypes[i] == windType) windRadios[i]->SetValue(true);
  gustforge->Enable(windType == 4);
  atmButton->Enable(windType == 5);
  atmBox->Enable(windType == 5);
}

// Reads the name and the custom fuels checkbox into the members without marking a change;
// OnOpenAtm calls it before its dialog opens.
void CEmbrithFbInputsPage::Exchange() {
  runName = nameEdit->GetValue().utf8_string();
  useCustomFuels = customFuels->GetValue() ? 1 : 0;
}

// A snapshot of the page's own values for the run checks. `areaNeedsCustomFuels` is false when the
// run has no work area.
runs::EmbrithInputsState CEmbrithFbInputsPage::State() const {
  runs::EmbrithInputsState s;
  s.fmsFile = fmsFile;
  s.fmdFile = fmdFile;
  s.atmFile = atmFile;
  s.windType = windType;
  s.areaNeedsCustomFuels = run->area && run->area->customFuels;
  return s;
}

void CEmbrithFbInputsPage::ApplyToRun() {
  run->name = runName;
  run->inputs.customFuelsFile = fmdFile;
  run->inputs.fuelMoistureFile = fmsFile;
  run->inputs.windType = windType;
  run->inputs.useCustomFuelModels = useCustomFuels != 0;
  run->embrith.atmFile = atmFile;
  // The results are marked out of date only when the page was edited since it was last loaded or
  // applied.
  if (changed) run->fireBehaviorUpToDate = run->mttUpToDate = run->tomUpToDate1 = run->tomUpToDate2 = false;
  changed = false;
}

// The ATM file is needed only with wind type 5; any other wind type passes once the fuel moisture
// file passes CheckFmsFile.
bool CEmbrithFbInputsPage::IsReady() {
  // The page's own choice of winds, so Launch and the status line agree before it is applied.
  if (!run->CheckFmsFile(fmsFile)) return false;
  return windType != 5 || !atmFile.empty();
}

// Ignored during LoadFromRun, so filling the controls is not counted as an edit.
void CEmbrithFbInputsPage::MarkChanged() {
  if (loading_) return;
  changed = true;
  // Launch and the status line follow every edit, as on the other pages.
  if (sheet) sheet->PageEdited(this);
}

// The fuel-file items come first; when AppendFuelFileItems fills the menu for this button, that
// menu is returned as it is. Only the ATM button adds items here, with Edit disabled while no file
// is set; any other id gets an empty menu.
wxMenu* CEmbrithFbInputsPage::BuildMenu(int buttonId) {
  auto* menu = new wxMenu;
  if (AppendFuelFileItems(*menu, buttonId)) return menu;
  switch (buttonId) {
    case 1479:
      menu->Append(MenuId(kOpenAtm), "&Open Atmosphere Grid File...");
      menu->Append(MenuId(kNewAtm), "&New Atmosphere Grid File");
      menu->Append(MenuId(kEditAtm), "&Edit Atmosphere Grid File")->Enable(!atmFile.empty());
      break;
    default: break;
  }
  return menu;
}

// Unknown ids do nothing.
void CEmbrithFbInputsPage::RunMenuCommand(int id) {
  switch (id) {
    case kOpenFms: OnOpenFms(); break;
    case kEditFms: OnEditFms(); break;
    case kCreateFms: OnCreateFms(); break;
    case kOpenFmd: OnOpenFmd(); break;
    case kEditFmd: OnEditFmd(); break;
    case kOpenAtm: OnOpenAtm(); break;
    case kEditAtm: OnEditAtm(); break;
    case kNewAtm: OnNewAtm(); break;
    default: break;
  }
}

// Refreshes the path boxes and counts an edit after a fuel file has been taken.
void CEmbrithFbInputsPage::FuelFileTaken() {
  ShowFiles();
  MarkChanged();
}

void CEmbrithFbInputsPage::OnCreateFms() {
  // Only fuel model numbers from 0 to 256, both ends included, are accepted.
  CreateFms([](int model) { return model >= 0 && model <= 256; });
}

// Reads the chosen file against the run's ATM context before taking it. On a read error the code
// is shown and the old file stays; on success the file is taken and the editor opens at once.
void CEmbrithFbInputsPage::OnOpenAtm() {
  Exchange();
  platform::FileDialogOptions options;
  options.filter = "Atmosphere Grid Files (*.atm)|*.atm|All Files (*.*)|*.*||";
  const auto chosen = platform::CurrentDialogs().ChooseOpenFile(options);
  if (!chosen) return;
  // The busy cursor lasts until the function returns, so it covers the read and the error message.
  wxBusyCursor wait;
  weather::CAtmFile atm;
  const int code = atm.Read(runs::AtmContextOf(*run), *chosen);
  if (code != weather::kAtmOk) {
    platform::Tell(FormatC("ATM file error: %s", atm.GetErrorText(code).c_str()));
    return;
  }
  atmFile = *chosen;
  ShowFiles();
  MarkChanged();
  OnEditAtm();
}

// Opens the ATM editor on the current file with the run's context, then takes back the path it
// returns only if that file reads without error.
void CEmbrithFbInputsPage::OnEditAtm() {
  // The editor checks against the burn periods on the stream page, applied first.
  if (sheet && sheet->streamPage) sheet->streamPage->ApplyToRun();
  const weather::AtmRunContext context = runs::AtmContextOf(*run);
  weather::ui::CAtmDialog editor(this);
  editor.path = atmFile;
  editor.run = &context;
  // The editor gets the conditioning month, day, hour and minute only when the run has a valid
  // start; otherwise those fields keep the editor's defaults.
  if (run->inputs.conditioningStart.IsValid()) {
    const OleDateTime& c = run->inputs.conditioningStart;
    editor.condMonth = c.GetMonth();
    editor.condDay = c.GetDay();
    editor.condHour = c.GetHour();
    editor.condMinute = c.GetMinute();
  }
  {
    // The busy cursor is scoped to the modal call alone.
    wxBusyCursor wait;
    editor.ShowModal();
  }
  // An empty path means the editor was closed without a file, and the page keeps what it had.
  if (editor.path.empty()) return;
  weather::CAtmFile atm;
  // A file the editor left invalid is not taken.
  if (atm.Read(context, editor.path) != weather::kAtmOk) return;
  atmFile = editor.path;
  ShowFiles();
  MarkChanged();
}

// Warns that grids must sit beside the file, asks for a save path, writes a two-line header into
// it (truncating any old file), and opens the editor on the new file.
void CEmbrithFbInputsPage::OnNewAtm() {
  platform::Tell(
      "ATM files require that all grids are located in the same directory as the ATM file.\n"
      "Please create an ATM file where the desired wind grid files are located.");
  platform::FileDialogOptions options;
  options.filter = "Atmosphere Grid Files (*.atm)|*.atm|All Files (*.*)|*.*||";
  options.defaultExt = "atm";
  options.overwritePrompt = true;
  const auto chosen = platform::CurrentDialogs().ChooseSaveFile(options);
  if (!chosen) return;
  {
    std::ofstream out(*chosen, std::ios::binary | std::ios::trunc);
    out << "WINDS\nENGLISH\n";
    // A failed flush reports the path and leaves atmFile as it was.
    if (!out.flush()) {
      platform::Tell(FormatC("Error creating %s as output.", chosen->c_str()));
      return;
    }
  }
  // Set before the editor opens, so the editor works on the new file; OnEditAtm marks the change
  // only when the file then reads without error.
  atmFile = *chosen;
  ShowFiles();
  OnEditAtm();
}

// The dialog edits the run directly. On OK the sheet gets NoteChange rather than MarkChanged, so
// this page's `changed` flag is not set.
void CEmbrithFbInputsPage::OnGustforgeOptions() {
  CEmbrithGustforgeDialog dialog(this, run);
  if (dialog.ShowModal() == wxID_OK && sheet) sheet->NoteChange();
}

// ==== Weather Stream and Burn Periods ==========================================================

void BpCUG::OnInitGrid() {
  // Sets up four columns with headings plus a "BP#" side heading.
  SetCurrentCellStyle(2);
  SetColCount(4);
  SetUniformRowHeight(true);
  SetOffscreenDrawing(1);
  SetVScrollMode(1);
  const char* headings[4] = {"Month", "Day", "Start Hour", "End Hour"};
  for (int c = 0; c < 4; ++c) SetCellText(c, -1, headings[c]);
  SetCellText(-1, -1, "BP#");
  // Each column takes a fifth of the client width less 5, with at least 400 used for the width: a
  // client 600 wide gives 115, and one 300 wide gives 75.
  const int w = std::max(GetClientWidth(), 400) / 5 - 5;
  SetSideHeadingWidth(w);
  std::string starts, ends;
  for (int h = 0; h <= 23; ++h) starts += (h ? "\n" : "") + std::to_string(h);
  for (int h = 1; h <= 24; ++h) ends += (h > 1 ? "\n" : "") + std::to_string(h);
  gridmodel::CUGCell cell;
  for (int c = 0; c < 4; ++c) {
    SetColWidth(c, w);
    GetColDefault(c, &cell);
    // The two hour columns get a cell type whose label holds the choices, one per line: 0 to 23
    // for the start and 1 to 24 for the end. Month and day are numeric cells.
    if (c >= 2) {
      cell.SetCellType(1);
      cell.SetCellTypeParam(512);
      cell.SetLabelText(c == 2 ? starts : ends);
    } else {
      cell.SetParam(gridmodel::kNumericCellParam);
    }
    SetColDefault(c, &cell);
  }
  gridmodel::FitColumnsToHeadings(*this);
}

void BpCUG::OnGridKeyDown(unsigned* vkey, bool) {
  // Tab moves to the next cell instead of leaving the grid.
  if (*vkey == gridmodel::UG_VK_TAB) weather::TabToNextCell(*this);
}

int BpCUG::OnCellTypeEvent(int, int, long, int msg, long) {
  // A choice picked from an hour list counts as an edit; every cell type event returns 1.
  if (msg == gridmodel::UGCT_DROPLISTSELECT) page_->MarkChanged();
  return 1;
}

int BpCUG::OnEndCellEdit(int col, long row, gridmodel::CUGEditor*, const std::string& text, bool cancelled) {
  // Edits are compared by their leading numbers, so "12" changed to "12 " or "12x" is not an edit.
  if (!cancelled && LeadingNumber(text) != LeadingNumber(GetCellText(col, row))) {
    // Counted at once (a button may be running this commit); the pages are judged once the
    // grid holds the text.
    page_->changed = true;
    if (page_->sheet) page_->sheet->NoteChange();
    // The weak reference turns the deferred call into a no-op if the page is destroyed before it
    // runs.
    wxTheApp->CallAfter([page = wxWeakRef<CEmbrithWxBpPage>(page_)] {
      if (page) page->MarkChanged();
    });
  }
  return 1;
}

int BpCUG::OnBeginCellEdit(int col, long row, gridmodel::CUGEditor** editor) {
  // The numeric editor is used where NumericEditorFor gives one; otherwise the grid's default
  // editor is kept.
  if (gridmodel::CUGEditor* numeric = NumericEditorFor(col, row)) *editor = numeric;
  return 1;
}

// One period per row, each cell read through LeadingNumber, so an empty or non-numeric cell
// becomes -1.
std::vector<BurnPeriod> BpCUG::Periods() {
  std::vector<BurnPeriod> out;
  for (long r = 0; r < GetRowCount(); ++r)
    out.push_back({LeadingNumber(GetCellText(0, r)), LeadingNumber(GetCellText(1, r)),
                   LeadingNumber(GetCellText(2, r)), LeadingNumber(GetCellText(3, r))});
  return out;
}

void BpCUG::SetPeriod(long row, const BurnPeriod& b) {
  SetCellText(0, row, std::to_string(b.month));
  SetCellText(1, row, std::to_string(b.day));
  SetCellText(2, row, std::to_string(b.startHour));
  SetCellText(3, row, std::to_string(b.endHour));
}

// Controls are not made here but in Build on the first OnSetActive; until then conditioningStart
// holds the current hour.
CEmbrithWxBpPage::CEmbrithWxBpPage(wxWindow* parent, CEmbrithRunSheet* s, CRun* r)
    : wxPanel(parent, 310), run(r), sheet(s), conditioningStart(CurrentHourToday()) {
  Bind(wxEVT_HELP, [](wxHelpEvent&) { GetApp().ShowHelpTopic(5); });
}

// The grid window goes before the grid it shows, which is a member of this page.
CEmbrithWxBpPage::~CEmbrithWxBpPage() { delete gridWindow_; }

// Builds the stream row, the conditioning day and time pickers, and the burn period box, then puts
// the grid window on the panel with id 1378.
void CEmbrithWxBpPage::Build() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxsButton = new wxButton(this, 1476, "WXS File");
  wxsBox = FileBox(this, 1049);
  row->Add(wxsButton, 0, wxRIGHT, 6);
  row->Add(wxsBox, 1);
  top->Add(row, 0, wxEXPAND | wxALL, 6);
  row = new wxBoxSizer(wxHORIZONTAL);
  dayPicker = new wxDatePickerCtrl(this, 1038);
  timePicker = new widgets::TimePicker(this, 1425);
  row->Add(new wxStaticText(this, wxID_ANY, "Fuel Moisture Conditioning Start Day:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(dayPicker, 0, wxRIGHT, 8);
  row->Add(new wxStaticText(this, wxID_ANY, "Time:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(timePicker);
  top->Add(row, 0, wxALL, 6);
  auto* periods = new wxStaticBoxSizer(wxVERTICAL, this, "Burn Periods");
  wxWindow* pb = periods->GetStaticBox();
  auto* placeholder = new wxPanel(pb, 1378, wxDefaultPosition, wxSize(420, 180));
  periods->Add(placeholder, 1, wxEXPAND | wxALL, 4);
  row = new wxBoxSizer(wxHORIZONTAL);
  addButton = new wxButton(pb, 1373, "Add Burn Period");
  deleteButton = new wxButton(pb, 1374, "Delete Burn Period");
  row->Add(addButton, 0, wxRIGHT, 6);
  row->Add(deleteButton);
  periods->Add(row, 0, wxALL, 4);
  rangeText = new wxStaticText(pb, 1495, "", wxDefaultPosition, wxSize(480, -1));
  periods->Add(rangeText, 0, wxEXPAND | wxALL, 4);
  top->Add(periods, 1, wxEXPAND | wxALL, 6);
  SetSizer(top);
  // Layout runs first so the panel with id 1378 has its place and size when the grid window is
  // attached to it.
  Layout();
  gridWindow_ = widgets::CUGWindow::AttachToDialogItem(pb, 1378, &grid);

  wxsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    std::unique_ptr<wxMenu> menu(BuildMenu());
    if (int id = ChooseMenuCommand(wxsButton, *menu, menuChooser)) RunMenuCommand(id);
  });
  addButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddBurnPeriod(); });
  deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteBurnPeriod(); });
  // The day and time pickers share this handler: the pickers are read into conditioningStart, then
  // the edit is counted.
  auto changedPicker = [this](wxDateEvent&) {
    SyncConditioningStart(true);
    MarkChanged();
  };
  dayPicker->Bind(wxEVT_DATE_CHANGED, changedPicker);
  timePicker->Bind(wxEVT_TIME_CHANGED, changedPicker);
}

// Builds and loads only on the first activation. `changed` is cleared afterwards, so the load is
// not treated as an edit.
void CEmbrithWxBpPage::OnSetActive() {
  if (!created_) {
    Build();
    created_ = true;
    LoadFromRun();
    changed = false;
  }
}

// Reads the run's stream to find its first and last records, and fills the grid from the run's
// burn periods only when a stream file is named. A stream that fails to read or validate is
// reported, but its periods are still loaded.
void CEmbrithWxBpPage::LoadFromRun() {
  loading_ = true;
  wxsFile = run->inputs.weatherStreamFile;
  if (run->inputs.conditioningStart.IsValid()) conditioningStart = run->inputs.conditioningStart;
  grid.SetRowCount(0);
  if (!wxsFile.empty()) {
    CWxStream stream;
    std::string message;
    OleDateTime first, last;
    if (stream.Read(wxsFile) >= 0 && stream.Validate(first, last, message)) {
      firstRecord = first;
      lastRecord = last;
    } else {
      // Validate may leave no message; a generic one naming the file is used then.
      if (message.empty()) message = "The file " + wxsFile + " holds no weather records.";
      platform::Tell(message + "\nThis needs to be fixed before the file can be used in a run.");
    }
    for (const BurnPeriod& b : run->embrith.burnPeriods) AddBurnPeriodRow(b, -1);
  }
  RenumberRows();
  wxsBox->ChangeValue(Shortened(wxsFile, wxsBox));
  // The picker range is set only for a stream whose first record is earlier than its last.
  if (firstRecord.IsValid() && lastRecord.IsValid() && firstRecord < lastRecord) SetConditioningRange();
  // The start is clamped before it is pushed to the pickers, so the pickers show the clamped time.
  ClampConditioningStart();
  SyncConditioningStart(false);
  EnableBurnControls();
  loading_ = false;
}

// With fromControls, the pickers are read into conditioningStart, seconds dropped; a picker value
// that makes no date leaves it unchanged. Otherwise the pickers are set from it. The range text is
// refreshed either way.
void CEmbrithWxBpPage::SyncConditioningStart(bool fromControls) {
  if (fromControls) {
    const OleDateTime t = FromPickers(dayPicker, timePicker);
    if (t.IsValid()) conditioningStart = t;
  } else {
    ToPickers(conditioningStart, dayPicker, timePicker);
  }
  UpdateRangeText();
}

void CEmbrithWxBpPage::UpdateRangeText() {
  // rangeText is null until Build runs.
  if (!rangeText) return;
  const OleDateTime& c = conditioningStart;
  const OleDateTime& l = lastRecord;
  if (!c.IsValid() || !l.IsValid()) {
    rangeText->SetLabel("Must load a Weather Stream to set Burn Periods");
    return;
  }
  // Month, day, year and hour are padded to two digits, and a literal "00" follows the hour, so
  // hour 7 shows as "0700".
  rangeText->SetLabel(FormatC("Burn Periods must be between %02d/%02d/%02d:%02d00 and %02d/%02d/%02d:%02d00",
                              c.GetMonth(), c.GetDay(), c.GetYear(), c.GetHour(), l.GetMonth(), l.GetDay(),
                              l.GetYear(), l.GetHour()));
}

void CEmbrithWxBpPage::EnableBurnControls() {
  // Adding and deleting periods and setting the conditioning start need a named stream with valid
  // first and last records.
  const bool on = !wxsFile.empty() && firstRecord.IsValid() && lastRecord.IsValid();
  for (wxWindow* w : std::initializer_list<wxWindow*>{addButton, deleteButton, dayPicker, timePicker}) w->Enable(on);
}

// With a usable record span, the day picker is limited to the days from the first to the last
// record (the time of day is dropped) and both pickers are enabled. Otherwise conditioningStart
// moves to the fixed day in the code at the current hour, the day picker is disabled and false is
// returned.
bool CEmbrithWxBpPage::SetConditioningRange() {
  if (firstRecord.IsValid() && lastRecord.IsValid() && firstRecord < lastRecord) {
    const auto wx = [](const OleDateTime& t) {
      return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.GetDay()),
                        static_cast<wxDateTime::Month>(t.GetMonth() - 1), t.GetYear());
    };
    dayPicker->SetRange(wx(firstRecord), wx(lastRecord));
    dayPicker->Enable(true);
    timePicker->Enable(true);
    return true;
  }
  const OleDateTime now = CurrentHourToday();
  conditioningStart = OleDateTime(1899, 12, 30, now.GetHour(), 0, 0);
  dayPicker->Enable(false);
  return false;
}

void CEmbrithWxBpPage::ClampConditioningStart() {
  const OleDateTime& f = firstRecord;
  OleDateTime& c = conditioningStart;
  // Acts only when the start falls on the first record's day, moving it forward to that record's
  // time: with the first record at 06:30, a start of 06:10 becomes 06:30.
  if (f.IsValid() && lastRecord.IsValid() && c.IsValid() && c.GetYear() == f.GetYear() &&
      c.GetDayOfYear() == f.GetDayOfYear()) {
    if (c.GetHour() < f.GetHour())
      c = OleDateTime(c.GetYear(), c.GetMonth(), c.GetDay(), f.GetHour(), 0, 0);
    else if (c.GetHour() == f.GetHour() && c.GetMinute() < f.GetMinute())
      c = OleDateTime(c.GetYear(), c.GetMonth(), c.GetDay(), f.GetHour(), f.GetMinute(), 0);
  }
  UpdateRangeText();
}

void CEmbrithWxBpPage::AddBurnPeriodRow(const BurnPeriod& b, long position) {
  long row = grid.GetRowCount();
  // Inserts only at a position strictly between 0 and the row count; any other position, including
  // 0 and -1, appends a row.
  if (position > 0 && position < grid.GetRowCount()) {
    grid.InsertRow(position);
    row = position;
  } else {
    grid.SetRowCount(row + 1);
  }
  grid.SetPeriod(row, b);
}

void CEmbrithWxBpPage::RenumberRows() {
  // The side heading shows each row's 1-based number.
  for (long r = 0; r < grid.GetRowCount(); ++r) grid.SetCellText(-1, r, std::to_string(r + 1));
  grid.RedrawAll();
}

// With an empty grid the new period is the conditioning start's day, from 0 to 24, or 1/1 when
// there is no valid start. Otherwise it takes the hours of the current row (the last row when none
// is current) on the day after that row's day.
void CEmbrithWxBpPage::OnAddBurnPeriod() {
  BurnPeriod b{1, 1, 0, 24};
  if (conditioningStart.IsValid()) b = {conditioningStart.GetMonth(), conditioningStart.GetDay(), 0, 24};
  long current = grid.GetCurrentRow();
  if (grid.GetRowCount() > 0) {
    if (current < 0 || current >= grid.GetRowCount()) current = grid.GetRowCount() - 1;
    const BurnPeriod at = grid.Periods()[static_cast<std::size_t>(current)];
    // The next day on a leap year's calendar; a row that is no date gives -1 and -1.
    OleDateTime day;
    b = {-1, -1, at.startHour, at.endHour};
    // Leap year 2016 is used so every month and day can be stepped over: 2/28 gives 2/29 and 12/31
    // gives 1/1. A row whose month or day is not a date keeps -1 for both.
    if (day.SetDateTime(2016, at.month, at.day, 12, 0, 0)) {
      const OleDateTime next = day.AddDays(1.0);
      b.month = next.GetMonth();
      b.day = next.GetDay();
    }
  }
  // Within the range the page states: from the conditioning start's hour on its day, to the
  // last record's hour on the last day.
  auto sameDay = [&b](const OleDateTime& t) { return t.IsValid() && t.GetMonth() == b.month && t.GetDay() == b.day; };
  BurnPeriod fitted = b;
  // The new period is trimmed to the stated range: a period from 0 to 24 on the conditioning
  // start's day at hour 8 becomes 8 to 24. If the trim leaves start at or past end, the untrimmed
  // period is used.
  if (sameDay(conditioningStart)) fitted.startHour = std::max(fitted.startHour, conditioningStart.GetHour());
  if (sameDay(lastRecord)) fitted.endHour = std::min(fitted.endHour, lastRecord.GetHour());
  if (fitted.startHour < fitted.endHour) b = fitted;
  // The row goes after the current row; when that is the last row, the position equals the count
  // and AddBurnPeriodRow appends.
  const long position = grid.GetRowCount() > 0 ? current + 1 : -1;
  AddBurnPeriodRow(b, position);
  grid.GotoRow(position > 0 && position < grid.GetRowCount() ? position : grid.GetRowCount() - 1);
  RenumberRows();
  MarkChanged();
}

void CEmbrithWxBpPage::OnDeleteBurnPeriod() {
  // With no current row nothing is deleted, but the rows are still renumbered and an edit is still
  // counted.
  const long current = grid.GetCurrentRow();
  if (current >= 0 && current < grid.GetRowCount()) grid.DeleteRow(current);
  RenumberRows();
  MarkChanged();
}

// Before Build nothing is written. The pickers are read first, so a time typed but not yet
// committed is included. The run is always set to use a weather stream, and the periods are stored
// as the grid parses them.
void CEmbrithWxBpPage::ApplyToRun() {
  if (!created_) return;
  SyncConditioningStart(true);
  run->inputs.weatherStreamFile = wxsFile;
  // The conditioning end is the last record's full time, or invalid when no stream has been read.
  run->inputs.conditioningEnd = lastRecord.IsValid() ? OleDateTime(lastRecord.GetYear(), lastRecord.GetMonth(),
                                                                   lastRecord.GetDay(), lastRecord.GetHour(),
                                                                   lastRecord.GetMinute(), lastRecord.GetSecond())
                                                     : OleDateTime::Invalid();
  run->inputs.conditioningStart = conditioningStart;
  run->inputs.useWeatherStream = true;
  run->embrith.burnPeriods = grid.Periods();
  if (changed) run->fireBehaviorUpToDate = run->mttUpToDate = run->tomUpToDate1 = run->tomUpToDate2 = false;
  changed = false;
  UpdateRangeText();
}

std::optional<std::string> CEmbrithWxBpPage::BurnPeriodsProblem() {
  // Before Build no problem is reported; after it, BurnPeriodProblem judges the rows as the grid
  // holds them.
  if (!created_) return std::nullopt;
  return runs::BurnPeriodProblem(grid.Periods());
}

bool CEmbrithWxBpPage::IsReady() const {
  // Before Build the run's stored periods and conditioning times decide.
  if (!created_) return !run->embrith.burnPeriods.empty() && run->inputs.conditioningStart.IsValid() &&
                        run->inputs.conditioningEnd.IsValid();
  // The page's own period, so Launch follows an opened stream before it is applied.
  return const_cast<BpCUG&>(grid).GetRowCount() > 0 && conditioningStart.IsValid() && lastRecord.IsValid();
}

// Ignored during LoadFromRun, so filling the page is not counted as an edit.
void CEmbrithWxBpPage::MarkChanged() {
  if (loading_) return;
  changed = true;
  if (sheet) sheet->PageEdited(this);
}

wxMenu* CEmbrithWxBpPage::BuildMenu() {
  auto* menu = new wxMenu;
  menu->Append(MenuId(kOpenWxs), "&Open WXS File...");
  menu->Append(MenuId(kCreateWxs), "&Create WXS File...");
  menu->AppendSeparator();
  // Edit is disabled while no stream file is set.
  menu->Append(MenuId(kEditWxs), "&Edit WXS File")->Enable(!wxsFile.empty());
  return menu;
}

void CEmbrithWxBpPage::RunMenuCommand(int id) {
  switch (id) {
    case kOpenWxs: OnOpenWxs(); break;
    case kEditWxs: OnEditWxs(); break;
    case kCreateWxs: OnCreateWxs(); break;
    default: break;
  }
}

// When OpenWxsFile gives nothing, only the controls and range text are refreshed. A file that did
// not validate gets first and last both set to the same fixed day, so SetConditioningRange sees no
// span and disables the day picker.
void CEmbrithWxBpPage::OnOpenWxs() {
  const auto chosen = OpenWxsFile();
  if (!chosen) {
    EnableBurnControls();
    UpdateRangeText();
    return;
  }
  wxsFile = chosen->path;
  wxsBox->ChangeValue(Shortened(wxsFile, wxsBox));
  firstRecord = chosen->valid ? chosen->first : OleDateTime(1899, 12, 30, 0, 0, 0);
  lastRecord = chosen->valid ? chosen->last : OleDateTime(1899, 12, 30, 0, 0, 0);
  // The start begins at the first record and is clamped; the pickers are set after the page
  // enables them, and the stream editor then opens.
  conditioningStart = firstRecord;
  SetConditioningRange();
  ClampConditioningStart();
  MarkChanged();
  EnableBurnControls();
  SyncConditioningStart(false);
  OnEditWxs();
}

// Takes the editor's file only if ReadEditedStream accepts it; otherwise any message is shown and
// the page keeps its old stream. On success the grid's rows are replaced by the editor's burn
// periods.
void CEmbrithWxBpPage::TakeEditedStream(weather::ui::CWXSEditDialog& editor) {
  OleDateTime first, last;
  std::string message;
  if (!ReadEditedStream(editor, first, last, message)) {
    if (!message.empty()) platform::Tell(message + "\nThis needs to be fixed before the file can be used in a run.");
    return;
  }
  wxsFile = editor.model.path;
  wxsBox->ChangeValue(Shortened(wxsFile, wxsBox));
  firstRecord = first;
  lastRecord = last;
  SetConditioningRange();
  // A valid conditioning start from the editor overrides the one the page holds.
  if (editor.model.condStart.IsValid()) conditioningStart = editor.model.condStart;
  SyncConditioningStart(false);
  grid.SetRowCount(0);
  for (const weather::WxBurnPeriod& p : editor.GetBurnPeriods())
    AddBurnPeriodRow({p.month, p.day, p.startHour, p.endHour}, -1);
  RenumberRows();
  MarkChanged();
}

// The pickers are read first so the editor gets the current conditioning start, along with the
// grid's periods. The result is taken only on OK with a path, and the controls are refreshed
// whatever the outcome.
void CEmbrithWxBpPage::OnEditWxs() {
  SyncConditioningStart(true);
  weather::ui::CWXSEditDialog editor(this, true);
  editor.model.path = wxsFile;
  editor.model.condStart = conditioningStart;
  std::vector<weather::WxBurnPeriod> periods;
  for (const BurnPeriod& b : grid.Periods()) periods.push_back({b.month, b.day, b.startHour, b.endHour});
  editor.SetBurnPeriods(periods);
  if (editor.ShowModal() == wxID_OK && !editor.model.path.empty()) TakeEditedStream(editor);
  EnableBurnControls();
  UpdateRangeText();
}

void CEmbrithWxBpPage::OnCreateWxs() {
  // Asks for a start and a record count, then opens the stream editor on a new stream filled with
  // that many blank records and no path yet.
  weather::ui::CRecordDateDlg ask(this);
  if (ask.ShowModal() != wxID_OK) return;
  weather::ui::CWXSEditDialog editor(this, true);
  editor.model.stream = std::make_unique<CWxStream>();
  std::string message;
  weather::AppendBlankRecords(*editor.model.stream, ask.start, ask.count, message);
  // Only a stream the user saved to a path is taken.
  if (editor.ShowModal() == wxID_OK && !editor.model.path.empty()) TakeEditedStream(editor);
  EnableBurnControls();
  UpdateRangeText();
}

// ==== Model Settings ===========================================================================

namespace {

// Control ids for one field's edit box and spin button, with its label; `name` is what CheckFields
// reports in a FieldProblem.
struct ModelField {
  int edit, spin;
  const char* label;
  const char* name;  // as the status line names it
};

// Indexed by the field constants, so its order must match those constants and the `values` array
// in LoadFromRun.
constexpr ModelField kFields[CEmbrithPage::kFieldCount] = {
    {1368, 1369, "Perimeter Resolution (m):", "Perimeter Resolution"},
    {1234, 1235, "Distance Resolution (m):", "Distance Resolution"},
    {1236, 1237, "Time Step (min):", "Time Step"},
    {1244, 1245, "Minimum Spot Distance (m):", "Minimum Spot Distance"},
    {1248, 1249, "Background Spotting Grid Resolution:", "Background Spotting Grid Resolution"},
    {1238, 1239, "Ember Spot Probability:", "Ember Spot Probability"},
    {1240, 1241, "Spot Delay (min):", "Spot Delay"},
    {1071, 1074, "Foliar Moisture Content (%):", "Foliar Moisture Content"},
};

}  // namespace

// Controls are made in Build on the first OnSetActive, not here.
CEmbrithPage::CEmbrithPage(wxWindow* parent, CEmbrithRunSheet* s, CRun* r) : wxPanel(parent, 282), run(r), sheet(s) {
  Bind(wxEVT_HELP, [](wxHelpEvent&) { GetApp().ShowHelpTopic(17); });
}

CEmbrithPage::~CEmbrithPage() = default;

// Bounds for each field. Some scale with the landscape cell width, truncated to whole numbers:
// with cells 30 wide, both resolutions run from 3 to 10000, the minimum spot distance from 0 to
// 300, and the spotting grid from 3 to 300. Any field not named in the switch, such as foliar
// moisture, gets 20 to 200.
void CEmbrithPage::FieldRange(int field, double& lo, double& hi) const {
  const double x = cellWidth;
  const int tenth = static_cast<int>(0.1 * x), ten = static_cast<int>(10 * x);
  switch (field) {
    case kPerimeterRes:
    case kDistanceRes: lo = tenth, hi = 10000; break;
    case kTimeStep: lo = 5, hi = 120; break;
    case kMinSpotDistance: lo = 0, hi = ten; break;
    case kSpotGridRes: lo = tenth, hi = ten; break;
    case kSpotProbability: lo = 0, hi = 1; break;
    case kSpotDelay: lo = 0, hi = 120; break;
    default: lo = 20, hi = 200; break;
  }
}

void CEmbrithPage::Build() {
  // The cell width is read only with a landscape loaded; a zero, negative or NaN width is replaced
  // by 1, since `!(x > 0)` is also true for NaN.
  if (run->document && run->document->IsLandscapeLoaded()) {
    double h = 0;
    run->document->GetCellSize(&cellWidth, &h);
    if (!(cellWidth > 0)) cellWidth = 1.0;
  }
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* files = new wxFlexGridSizer(2, 4, 6);
  files->AddGrowableCol(1);
  ignitionButton = new wxButton(this, 1480, "Ignitions File");
  ignitionBox = FileBox(this, 1243);
  barrierButton = new wxButton(this, 1481, "Barriers File");
  barrierBox = FileBox(this, 1246);
  rosButton = new wxButton(this, 1482, "ROS Adjust File");
  rosBox = FileBox(this, 1252);
  for (auto [b, box] : {std::pair{ignitionButton, ignitionBox}, {barrierButton, barrierBox}, {rosButton, rosBox}}) {
    files->Add(b);
    files->Add(box, 1, wxEXPAND);
  }
  left->Add(files, 0, wxEXPAND | wxALL, 6);
  fillBarriers = new wxCheckBox(this, 1337, "Fill Barriers");
  acceleration = new wxCheckBox(this, 1364, "Use Acceleration");
  left->Add(fillBarriers, 0, wxALL, 4);
  left->Add(acceleration, 0, wxALL, 4);
  auto* grid = new wxFlexGridSizer(3, 4, 6);
  // Makes every field before the foliar one, which goes in the canopy box below. Spot probability
  // gets a decimal spin of 3 places from 0 to 1 in steps of 0.001; each other field gets an
  // integer spin within its FieldRange bounds.
  for (int f = 0; f < kFoliarMoisture; ++f) {
    edits[f] = new wxTextCtrl(this, kFields[f].edit, "", wxDefaultPosition, wxSize(90, -1));
    double lo = 0, hi = 0;
    FieldRange(f, lo, hi);
    if (f == kSpotProbability) {
      spins[f] = new wxSpinButton(this, kFields[f].spin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
      probability_ = std::make_unique<widgets::CNumSpinCtrl>();
      probability_->Attach(spins[f]);
      probability_->SetBuddy(edits[f]);
      probability_->SetDecimalPlaces(3);
      probability_->SetStepNotifiesBuddy(true);
      probability_->SetFormatString("%.3f");  // trailing zeros kept: "0.000", not "0"
      probability_->SetRangeAndStep(0, 1, 0.001);
    } else {
      spins[f] = NumberSpin(this, kFields[f].spin, edits[f], static_cast<int>(lo), static_cast<int>(hi));
    }
    grid->Add(new wxStaticText(this, wxID_ANY, kFields[f].label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(edits[f]);
    grid->Add(spins[f]);
  }
  left->Add(grid, 0, wxALL, 6);
  top->Add(left, 1, wxEXPAND);
  auto* canopy = new wxStaticBoxSizer(wxVERTICAL, this, "Canopy Characteristics");
  wxWindow* cb = canopy->GetStaticBox();
  edits[kFoliarMoisture] = new wxTextCtrl(cb, kFields[kFoliarMoisture].edit, "", wxDefaultPosition, wxSize(90, -1));
  // The same 20 to 200 bounds that FieldRange gives the foliar field.
  spins[kFoliarMoisture] = NumberSpin(cb, kFields[kFoliarMoisture].spin, edits[kFoliarMoisture], 20, 200);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(cb, wxID_ANY, kFields[kFoliarMoisture].label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(edits[kFoliarMoisture]);
  row->Add(spins[kFoliarMoisture]);
  canopy->Add(row, 0, wxALL, 4);
  canopy->Add(new wxStaticText(cb, wxID_ANY, "Crown Fire Calculation Method:"), 0, wxALL, 4);
  crownCombo = new wxChoice(cb, 1380);
  crownCombo->Append("Hallett(2004)");
  crownCombo->Append("Marlow/Brenner(2001)");
  canopy->Add(crownCombo, 0, wxALL, 4);
  top->Add(canopy, 0, wxALL, 6);
  SetSizer(top);
  Layout();

  // Handlers are bound after the controls exist; LoadFromRun fills the boxes with ChangeValue and
  // guards with `loading_`, so loading counts as no edit.
  for (wxTextCtrl* e : edits) e->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { MarkChanged(); });
  for (wxCheckBox* c : {fillBarriers, acceleration}) c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { MarkChanged(); });
  crownCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { MarkChanged(); });
  for (wxButton* b : {ignitionButton, barrierButton, rosButton})
    b->Bind(wxEVT_BUTTON, [this, b](wxCommandEvent&) {
      std::unique_ptr<wxMenu> menu(BuildMenu(b->GetId()));
      if (int id = ChooseMenuCommand(b, *menu, menuChooser)) RunMenuCommand(id);
    });
}

void CEmbrithPage::OnSetActive() {
  if (!created_) {
    Build();
    created_ = true;
    LoadFromRun();
    changed = false;
  }
}

void CEmbrithPage::LoadFromRun() {
  loading_ = true;
  const CRunEmbrithSettings& e = run->embrith;
  // Ordered as kFields, so `values[f]` goes to `edits[f]`.
  const double values[kFieldCount] = {e.perimeterResolution, e.distanceResolution, e.timeStep,
                                      e.minimumSpotDistance, e.spotGridResolution, e.spotProbability,
                                      static_cast<double>(e.spotIgnitionDelay), run->inputs.foliarMoistureContent};
  for (int f = 0; f < kFieldCount; ++f) {
    if (f == kSpotProbability) {
      probability_->SetValue(values[f]);
    } else {
      // Every field except probability is shown as a whole number, truncated: 30.7 shows as "30".
      edits[f]->ChangeValue(wxString::Format("%ld", static_cast<long>(values[f])));
      spins[f]->SetValue(static_cast<int>(values[f]));
    }
  }
  fillBarriers->SetValue(e.fillBarriers != 0);
  acceleration->SetValue(e.accelerationOn != 0);
  const int method = run->outputs.crownFireMethod;
  // Only selections 0 and 1 exist; any other stored method leaves the choice empty.
  crownCombo->SetSelection(method == 0 || method == 1 ? method : wxNOT_FOUND);
  ignitionFile = e.ignitionFile;
  barrierFile = e.barrierFile;
  rosAdjustFile = e.rosAdjustFile;
  ShowFiles();
  loading_ = false;
}

void CEmbrithPage::ShowFiles() {
  ignitionBox->ChangeValue(Shortened(ignitionFile, ignitionBox));
  barrierBox->ChangeValue(Shortened(barrierFile, barrierBox));
  // The ROS path is shown in full, not shortened.
  rosBox->ChangeValue(wxString::FromUTF8(rosAdjustFile));
}

// Before Build there is no problem to report. Otherwise the first field out of its bounds is
// returned with its edit box and name; probability and foliar moisture are checked as decimals and
// the rest as integers.
std::optional<FieldProblem> CEmbrithPage::CheckFields() const {
  if (!created_) return std::nullopt;
  for (int f = 0; f < kFieldCount; ++f) {
    double lo = 0, hi = 0;
    FieldRange(f, lo, hi);
    // A resolution or step of 0 would never advance.
    if (f == kPerimeterRes || f == kDistanceRes || f == kSpotGridRes) lo = std::max(lo, 1.0);
    std::optional<std::string> m = f == kSpotProbability || f == kFoliarMoisture
                                       ? NumberProblem(edits[f], lo, hi)
                                       : IntegerProblem(edits[f], static_cast<int>(lo), static_cast<int>(hi));
    if (m) return FieldProblem{edits[f], kFields[f].name, *m};
  }
  return std::nullopt;
}

void CEmbrithPage::ApplyToRun() {
  // Nothing is written before Build or while any field fails its check, so all the values are
  // stored together or none is.
  if (!created_ || CheckFields()) return;
  CRunEmbrithSettings& e = run->embrith;
  double v[kFieldCount] = {};
  // A value that does not parse becomes 0, but CheckFields has already passed every field.
  for (int f = 0; f < kFieldCount; ++f) v[f] = platform::ParseDouble(edits[f]->GetValue().utf8_string()).value_or(0);
  e.perimeterResolution = v[kPerimeterRes];
  e.distanceResolution = v[kDistanceRes];
  e.timeStep = v[kTimeStep];
  e.minimumSpotDistance = v[kMinSpotDistance];
  e.spotGridResolution = v[kSpotGridRes];
  e.spotProbability = v[kSpotProbability];
  e.spotIgnitionDelay = static_cast<int>(v[kSpotDelay]);
  run->inputs.foliarMoistureContent = v[kFoliarMoisture];
  e.fillBarriers = fillBarriers->GetValue() ? 1 : 0;
  e.accelerationOn = acceleration->GetValue() ? 1 : 0;
  // With no method chosen this stores wxNOT_FOUND.
  run->outputs.crownFireMethod = crownCombo->GetSelection();
  e.ignitionFile = ignitionFile;
  e.barrierFile = barrierFile;
  e.rosAdjustFile = rosAdjustFile;
  changed = false;
}

bool CEmbrithPage::IsReady() const {
  // Before Build the run's own settings decide.
  if (!created_) return run->embrith.IsReady();
  // Once built, the page needs a crown fire method, loaded ignitions and an ignition file name.
  return crownCombo->GetSelection() != wxNOT_FOUND && run->embrithIgnitions && !ignitionFile.empty();
}

void CEmbrithPage::MarkChanged() {
  if (loading_) return;
  changed = true;
  if (sheet) sheet->PageEdited(this);
}

wxMenu* CEmbrithPage::BuildMenu(int buttonId) {
  auto* menu = new wxMenu;
  switch (buttonId) {
    // Each file button gets its own items; Edit and Clear are disabled while their file is not
    // set.
    case 1480: AppendIgnitionItems(*menu, *run, !ignitionFile.empty()); break;
    case 1481: AppendBarrierItems(*menu, !barrierFile.empty()); break;
    case 1482:
      menu->Append(MenuId(kOpenRosAdjust), "&Open ROS Adjust File...");
      menu->Append(MenuId(kEditRosAdjust), "&Edit ROS Adjust File")->Enable(!rosAdjustFile.empty());
      menu->Append(MenuId(kClearRosAdjust), "&Clear ROS Adjust File")->Enable(!rosAdjustFile.empty());
      break;
    default: break;
  }
  return menu;
}

void CEmbrithPage::RunMenuCommand(int id) {
  switch (id) {
    case kOpenIgnitions: OnOpenIgnitions(); break;
    case kLoadCurrentShape: OnLoadCurrentShape(); break;
    case kClearIgnitions: ClearShapefile(false); break;
    case kOpenBarriers: OnOpenBarriers(); break;
    case kClearBarriers: ClearShapefile(true); break;
    case kOpenRosAdjust: OnOpenRosAdjust(); break;
    case kEditRosAdjust: OnEditRosAdjust(); break;
    case kClearRosAdjust: OnClearRosAdjust(); break;
    default: break;
  }
}

// The chosen path is stored, then loaded into the run's ignition or barrier slot; if that load
// fails the path is cleared. The views are redrawn and an edit is counted either way.
void CEmbrithPage::OpenShapefile(bool barriers) {
  auto chosen = ChooseShapefile();
  if (!chosen) return;
  std::string& file = barriers ? barrierFile : ignitionFile;
  file = *chosen;
  if (!TakeRunShapefile(*run, barriers ? run->embrithBarriers : run->embrithIgnitions, file, true,
                        barriers ? "Embrith Barriers" : "Embrith Ignitions",
                        NoOverlapText(barriers)))
    file.clear();
  ShowFiles();
  if (run->document) run->document->UpdateAllViews();
  MarkChanged();
}

void CEmbrithPage::OnOpenIgnitions() { OpenShapefile(false); }

// Loads the drawn shapes as ignitions in the landscape's projection. Nothing changes when there is
// no host, no drawn shapes file, or the load fails, because the old ignitions are dropped only
// after a successful load. The host takes ownership of the new theme.
void CEmbrithPage::OnLoadCurrentShape() {
  CPVN4Doc* doc = run->document;
  if (!run->host) return;
  const std::string path = DrawnShapesFile(doc);
  if (path.empty()) return;
  auto theme = std::make_unique<CVectorTheme>();
  if (!theme->LoadShapefile(path, doc->landscape.projection)) return;
  DropRunVectorTheme(*run, run->embrithIgnitions);
  ignitionFile = path;
  theme->name = "Embrith Ignitions";
  run->embrithIgnitions = run->host->AdoptVectorTheme(std::move(theme));
  ShowFiles();
  doc->UpdateAllViews();
  MarkChanged();
}

void CEmbrithPage::OnOpenBarriers() { OpenShapefile(true); }

// The shared clear routine drops the theme and file name, and calls back to refresh the boxes and
// count the edit.
void CEmbrithPage::ClearShapefile(bool barriers) {
  ClearRunShapefile(*run, barriers ? run->embrithBarriers : run->embrithIgnitions,
                    barriers ? barrierFile : ignitionFile, barriers, [this] { ShowFiles(); },
                    [this] { MarkChanged(); });
}

// The chosen file is taken and shown at once and the editor opens on it; the edit is counted even
// if the editor does not accept the file.
void CEmbrithPage::OnOpenRosAdjust() {
  platform::FileDialogOptions options;
  options.filter = "Rate Of Spread Adjustment Files (*.adj)|*.adj|All Files (*.*)|*.*||";
  const auto chosen = platform::CurrentDialogs().ChooseOpenFile(options);
  if (!chosen) return;
  rosAdjustFile = *chosen;
  ShowFiles();
  OnEditRosAdjust();
  MarkChanged();
}

void CEmbrithPage::OnEditRosAdjust() {
  CEditorDialog editor(this);
  editor.kind = runs::kEditAdj;
  editor.path = rosAdjustFile;
  editor.ShowModal();
  // The editor's path is taken only when one is set and the editor gave a verdict.
  if (!editor.path.empty() && editor.verdict) {
    rosAdjustFile = editor.path;
    ShowFiles();
    MarkChanged();
  }
}

void CEmbrithPage::OnClearRosAdjust() {
  rosAdjustFile.clear();
  ShowFiles();
  MarkChanged();
}

// ==== Outputs ==================================================================================

CEmbrithOutputsPage::CEmbrithOutputsPage(wxWindow* parent, CEmbrithRunSheet* s, CRun* r)
    : wxPanel(parent, 289), run(r), sheet(s) {
  Bind(wxEVT_HELP, [](wxHelpEvent&) { GetApp().ShowHelpTopic(16); });
}

void CEmbrithOutputsPage::Build() {
  // Builds the 14 output checkboxes from kEmbrithOutputs, each set from the run member that the
  // table entry points to. SetValue sends no checkbox event, and the handlers are bound
  // afterwards.
  auto* top = new wxStaticBoxSizer(wxVERTICAL, this, "Outputs");
  wxWindow* ob = top->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 4, 12);
  for (int i = 0; i < 14; ++i) {
    boxes[i] = new wxCheckBox(ob, runs::kEmbrithOutputs[i].id, runs::kEmbrithOutputs[i].label);
    boxes[i]->SetValue(run->embrith.*(runs::kEmbrithOutputs[i].flag) != 0);
    grid->Add(boxes[i]);
  }
  top->Add(grid, 0, wxALL, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* all = new wxButton(ob, 1262, "Select All");
  auto* none = new wxButton(ob, 1061, "Remove All");
  buttons->Add(all, 0, wxRIGHT, 6);
  buttons->Add(none);
  top->Add(buttons, 0, wxALL, 6);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(top, 0, wxEXPAND | wxALL, 6);
  SetSizer(outer);
  Layout();
  // Indexes into kEmbrithOutputs. Unticking either of these changes no other box.
  constexpr int kSpreadVectors = 12, kWindVectors = 13;
  for (int i = 0; i < 14; ++i)
    boxes[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) {
      // The arrows are drawn from their companions: ticking them ticks those too.
      if (i == kSpreadVectors && boxes[i]->GetValue()) boxes[7]->SetValue(true), boxes[1]->SetValue(true);
      if (i == kWindVectors && boxes[i]->GetValue()) boxes[0]->SetValue(true);
      MarkChanged();
    });
  all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(); });
  none->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveAll(); });
}

void CEmbrithOutputsPage::OnSetActive() {
  // No LoadFromRun step here: Build itself fills the boxes from the run.
  if (!created_) {
    Build();
    created_ = true;
  }
}

// The run's settings with the output flags taken from the boxes once built, so readiness can be
// judged before anything is applied.
CRunEmbrithSettings CEmbrithOutputsPage::Selection() const {
  CRunEmbrithSettings s = run->embrith;
  if (created_)
    for (int i = 0; i < 14; ++i) s.*(runs::kEmbrithOutputs[i].flag) = boxes[i]->GetValue() ? 1 : 0;
  return s;
}

void CEmbrithOutputsPage::ApplyToRun() {
  if (!created_) return;
  for (int i = 0; i < 14; ++i) run->embrith.*(runs::kEmbrithOutputs[i].flag) = boxes[i]->GetValue() ? 1 : 0;
  changed = false;
}

bool CEmbrithOutputsPage::IsReady() const {
  // Whether ignitions are loaded is passed in with the selection.
  return runs::EmbrithOutputsReady(Selection(), run->embrithIgnitions != nullptr);
}

// There is no `loading_` guard because this page has no loading step that sends checkbox events.
void CEmbrithOutputsPage::MarkChanged() {
  changed = true;
  if (sheet) sheet->PageEdited(this);
}

void CEmbrithOutputsPage::OnSelectAll() {
  // SetValue sends no checkbox event, so the vector links in Build are not applied here; every box
  // is ticked directly.
  for (wxCheckBox* b : boxes) b->SetValue(true);
  MarkChanged();
}

void CEmbrithOutputsPage::OnRemoveAll() {
  for (wxCheckBox* b : boxes) b->SetValue(false);
  MarkChanged();
}

}  // namespace runs::ui
