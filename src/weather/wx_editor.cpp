/*
 * Implements the weather stream editor's record grid and the model that moves records between that
 * grid and a CWxStream. WxCUG lays out one row per record and checks typed values when an edit
 * ends. It colours rows as unused, conditioning or burning from a start time, an optional end and
 * the Burn boxes, and reports back through its conditioningStart and changed callbacks.
 * WxEditorModel owns both grid and stream: StreamToGrid fills the rows and GridToStream copies
 * edits back. Each Records-menu command runs GridToStream, changes the stream, then refills the
 * grid when the change succeeded; validation and saving build a fresh stream from the grid
 * instead.
 */
#include "weather/wx_editor.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/application.h"
#include "gridmodel/ug_cell.h"
#include "gridmodel/ug_headings.h"
#include "gridmodel/ug_celltypes.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "platform/numbers.h"

namespace weather {

using gridmodel::CUGCell;
using gridmodel::Colour;
using platform::OleDateTime;

namespace {

constexpr int kCheckBoxType = 2;
const char* const kDegree = "\xC2\xB0";

}  // namespace

// Only the low 24 bits of each stored value are kept, so any high byte held in the preferences
// never reaches the grid's colours.
WxRecordColors AppRecordColors() {
  const auto& stored = GetApp().wxRecordColors;
  return {stored[0] & 0xFFFFFF, stored[1] & 0xFFFFFF, stored[2] & 0xFFFFFF};
}

void SetAppRecordColors(const WxRecordColors& colors) {
  GetApp().wxRecordColors = {colors.notUsed, colors.conditioning, colors.burning};
}

// A function-local static holding the struct's default member values, built on first use and
// shared by every caller.
const WxRecordColors& DefaultRecordColors() {
  static const WxRecordColors colors;
  return colors;
}

// Seconds are not written, and RowDate reads this same text back with ParseDateTime, so a row's
// date is whatever this format carries.
std::string WxGridDateText(const OleDateTime& t) { return t.Format("%m/%d/%y %H:%M"); }

// ---- the record grid ------------------------------------------------------------------------

WxCUG::WxCUG() : colors(AppRecordColors()) {}

// The row height follows the default font: a 10-point size gives h = (40 + 2) / 3 = 14 pixels and
// rows of 18. With no font or a zero size, h stays 14 and the default row height is left alone.
void WxCUG::OnInitGrid() {
  int h = 14;
  if (const gridmodel::FontDesc* f = GetFont(GetDefaultFont()); f && f->size > 0) {
    h = (f->size * 4 + 2) / 3;  // points to pixels
    SetDefaultRowHeight(h + 4);
  }
  normalFont_ = AddFont("Arial", h, 200);
  gridmodel::FontDesc italic{"Arial", h - 1, 200, true};
  // The italic font, one pixel smaller, marks unused rows; the normal one marks used rows.
  italicFont_ = AddFont(italic);
  SetDefaultFont(normalFont_);
  CUGCell c;
  GetColDefault(0, &c);
  // Kept so SetRowLook can give an editable Burn cell its ordinary background instead of the row
  // colour.
  defaultCellColour_ = c.GetBackColor();

  SetCurrentCellStyle(2);
  SetColCount(burnColumn ? 8 : 7);
  SetUniformRowHeight(true);
  SetOffscreenDrawing(1);
  SetVScrollMode(1);
  SetRowHighlight(false, true);
  SetMultiSelectMode(1);
  // With a Burn column it comes first. Without one, colBurn is 7, one past the last of seven
  // columns, so any col == colBurn test in a loop over the columns never matches.
  if (burnColumn) {
    colBurn = 0, colDate = 1, colTemp = 2, colRH = 3, colPrecip = 4, colSpeed = 5, colDir = 6, colCloud = 7;
  } else {
    colBurn = 7, colDate = 0, colTemp = 1, colRH = 2, colPrecip = 3, colSpeed = 4, colDir = 5, colCloud = 6;
  }
  SetCellText(-1, -1, "Record");
  SetCellText(colDate, -1, "Date");
  // English headings until Load or Open applies the stream's units.
  SetUnitHeadings(0);
  if (burnColumn) SetCellText(colBurn, -1, "Burn");

  FitColumnWidths();

  GetColDefault(colDate, &c);
  c.SetReadOnly(true);
  SetColDefault(colDate, &c);
  // Precipitation shows three decimals and every other value column whole numbers.
  for (int col : {colTemp, colRH, colSpeed, colDir, colCloud, colPrecip}) {
    GetColDefault(col, &c);
    c.SetDecimals(col == colPrecip ? 3 : 0);
    c.SetParam(gridmodel::kNumericCellParam);
    SetColDefault(col, &c);
  }
  if (burnColumn) {
    GetColDefault(colBurn, &c);
    c.SetCellType(kCheckBoxType);
    SetColDefault(colBurn, &c);
  }
}

// Returns early while the client width is not positive. With w = 800, each column is 100 wide and
// the Burn column and row headings 50.
void WxCUG::FitColumnWidths() {
  const int w = GetClientWidth();
  if (w <= 0) return;
  SetSideHeadingWidth((w / 8) / 2);
  for (int col = 0; col < GetColCount(); ++col) SetColWidth(col, col == colBurn ? (w / 8) / 2 : w / 8);
  gridmodel::FitColumnsToHeadings(*this);
}

// Units 0 is English; any other value gives the metric headings.
void WxCUG::SetUnitHeadings(int units) {
  const bool english = units == 0;
  SetCellText(colTemp, -1, std::string("Temperature (") + kDegree + (english ? "F)" : "C)"));
  SetCellText(colRH, -1, "RH (%)");
  SetCellText(colPrecip, -1, english ? "Precipitation (in)" : "Precipitation (mm)");
  SetCellText(colSpeed, -1, english ? "Wind Speed (mph)" : "Wind Speed (km/h)");
  SetCellText(colDir, -1, std::string("Wind Direction (") + kDegree + ")");
  SetCellText(colCloud, -1, "Cloud Cover (%)");
  gridmodel::FitColumnsToHeadings(*this);
  RedrawAll();
}

// Callers test IsValid on the result rather than a separate flag.
OleDateTime WxCUG::RowDate(long row) {
  OleDateTime t;
  if (!t.ParseDateTime(GetCellText(colDate, row))) return OleDateTime::Invalid();
  return t;
}

double WxCUG::RowNumber(int col, long row) {
  CUGCell c;
  GetStoredCell(col, row, &c);
  // A stored number exactly; a typed text (checked when it was typed) as its number.
  return c.GetNumber();
}

// Precipitation keeps its fraction; the other fields go through WxIntPart.
void WxCUG::RowValues(long row, WxRecord& r) {
  r.temperature = WxIntPart(RowNumber(colTemp, row));
  r.humidity = WxIntPart(RowNumber(colRH, row));
  r.precipitation = RowNumber(colPrecip, row);
  r.windSpeed = WxIntPart(RowNumber(colSpeed, row));
  r.windDirection = WxIntPart(RowNumber(colDir, row));
  r.cloudCover = WxIntPart(RowNumber(colCloud, row));
}

// Without a Burn column every row reads as unticked, so callers need not check burnColumn first.
bool WxCUG::BurnTicked(long row) {
  if (!burnColumn) return false;
  CUGCell c;
  GetStoredCell(colBurn, row, &c);
  return c.GetBool();
}

void WxCUG::SetBurn(long row, bool on) {
  if (!burnColumn) return;
  CUGCell c;
  GetStoredCell(colBurn, row, &c);
  c.SetBool(on);
  SetCell(colBurn, row, &c);
}

// Each row is added once, at its first selected cell, so the list is ascending with no repeats.
std::vector<int> WxCUG::SelectedRows() {
  std::vector<int> rows;
  for (long r = 0; r < GetRowCount(); ++r)
    for (int col = 0; col < GetColCount(); ++col)
      if (IsCellSelected(col, r)) {
        rows.push_back(static_cast<int>(r));
        break;
      }
  return rows;
}

// The date column is always read-only. An unused row is wholly read-only with its Burn box
// cleared; an editable Burn cell keeps the default background so the checkbox stands apart from
// the row colour. Only a visible row is redrawn at once.
void WxCUG::SetRowLook(long row, int font, uint32_t back, bool allReadOnly, bool clearBurn) {
  for (int col = 0; col < GetColCount(); ++col) {
    CUGCell c;
    GetStoredCell(col, row, &c);
    c.SetFont(font);
    if (col == colBurn && !allReadOnly) c.SetBackColor(defaultCellColour_);
    else c.SetBackColor(Colour::FromRef(back));
    c.SetReadOnly(allReadOnly || col == colDate);
    if (col == colBurn && clearBurn) c.SetBool(false);
    SetCell(col, row, &c);
  }
  if (row >= GetTopRow() && row <= GetBottomRow()) RedrawRow(row);
}

void WxCUG::SetRowUnused(long row) { SetRowLook(row, italicFont_, colors.notUsed, true, true); }
void WxCUG::SetRowConditioning(long row) { SetRowLook(row, normalFont_, colors.conditioning, false, false); }
void WxCUG::SetRowBurning(long row) { SetRowLook(row, normalFont_, colors.burning, false, false); }

// Painting is held off during the loop and restored to its earlier state, with one redraw at the
// end. A row is unused before the start, tested only when both dates are valid. With an end, rows
// from the end on are unused and the rest conditioning, whatever their Burn box. Without one, a
// ticked row is burning. For example, with an end at 06/03/xx 00:00, that row is unused and
// 06/02/xx 12:00 is conditioning.
void WxCUG::ColorRows(const OleDateTime& start, const OleDateTime* end) {
  const bool painting = IsPaintingEnabled();
  EnablePainting(false);
  for (long r = 0; r < GetRowCount(); ++r) {
    const OleDateTime t = RowDate(r);
    if (t.IsValid() && start.IsValid() && t < start) SetRowUnused(r);
    else if (end) {
      // The end is exclusive: a row exactly at the end counts as unused.
      if (t > *end || t == *end) SetRowUnused(r);
      else SetRowConditioning(r);
    } else if (BurnTicked(r)) {
      SetRowBurning(r);
    } else {
      SetRowConditioning(r);
    }
  }
  EnablePainting(painting);
  RedrawAll();
}

// The fonts are remade for the new row height, keeping OnInitGrid's 4-pixel margin (5 for italic).
void WxCUG::OnRowResized(long row, int* height) {
  normalFont_ = AddFont("Arial", *height - 4, 200);
  gridmodel::FontDesc italic{"Arial", *height - 5, 200, true};
  italicFont_ = AddFont(italic);
  SetDefaultFont(normalFont_);
  RedrawAll();
}

void WxCUG::OnCellDoubleClick(int, long, gridmodel::UGRect*, gridmodel::UGPoint*, bool) { BeginEdit(); }

// Only printable characters (code 32 and up) open the editor, seeded with that key; control
// characters are left to the grid.
void WxCUG::OnGridChar(unsigned* ch, bool) {
  if (*ch >= 32) BeginEditWithKey(static_cast<int>(*ch));
}

// With seven columns, Tab from column 6 of row 2 goes to column 0 of row 3. Shift+Tab from column
// 0 of row 0 gives row -1, which wraps to the last row; a move past the last row wraps to row 0.
// An empty grid is left alone.
void TabToNextCell(gridmodel::CUGCtrl& g) {
  if (g.GetRowCount() == 0) return;
  int col = g.GetCurrentCol();
  long row = g.GetCurrentRow();
  if (g.IsShiftDown()) {
    if (--col < 0) col = g.GetColCount() - 1, --row;
  } else if (++col >= g.GetColCount()) {
    col = 0, ++row;
  }
  if (row < 0) row = g.GetRowCount() - 1;
  if (row >= g.GetRowCount()) row = 0;
  // Shift only gives the direction: the move itself is a plain one, not a Shift+arrow that
  // would stretch the selection and leave the current cell where it was.
  const bool shift = g.IsShiftDown(), ctrl = g.IsCtrlDown();
  // The key state is saved, cleared for GotoCell and then restored.
  g.SetKeyState(false, false);
  g.GotoCell(col, row);
  g.SetKeyState(shift, ctrl);
}

void WxCUG::OnGridKeyDown(unsigned* vkey, bool) {
  if (*vkey == gridmodel::UG_VK_TAB) TabToNextCell(*this);
}

// Only a checkbox event in the Burn column is handled; every case returns 1. The clicked row's new
// state is copied to each selected row. The rows are then recoloured with no end, as in
// burn-period mode. When no conditioningStart callback is set, the start is invalid and no row
// counts as before it.
int WxCUG::OnCellTypeEvent(int cellTypeId, int col, long row, int, long) {
  if (cellTypeId != kCheckBoxType || !burnColumn || col != colBurn) return 1;
  const std::vector<int> rows = SelectedRows();
  const bool on = BurnTicked(row);
  for (int r : rows) {
    SetBurn(r, on);
    if (on) SetRowBurning(r);
    else SetRowConditioning(r);
  }
  ColorRows(conditioningStart ? conditioningStart() : OleDateTime::Invalid(), nullptr);
  if (changed) changed();
  return 1;
}

// Date and Burn edits pass unchecked. The value columns must parse to a finite number;
// whole-number columns must also have no fraction and fit in an int. So "12.5" is refused for
// temperature but "0.125" is accepted for precipitation. A refusal is reported and returns 0. The
// changed callback fires only when the text differs from the cell's current text.
int WxCUG::OnEndCellEdit(int col, long row, gridmodel::CUGEditor*, const std::string& text, bool cancelled) {
  if (cancelled || col == colDate || col == colBurn) return 1;
  const std::string t = WxTrim(text);
  const auto v = platform::ParseDouble(t);
  const bool whole = col != colPrecip;
  if (!v || !std::isfinite(*v) || (whole && (*v != std::trunc(*v) || std::fabs(*v) > 2147483647.0))) {
    platform::Tell(platform::FormatC("Record %ld, %s: \"%s\" is not %s", row + 1, GetCellText(col, -1).c_str(),
                                     t.c_str(), whole ? "a whole number" : "a number"));
    return 0;
  }
  if (changed && text != GetCellText(col, row)) changed();
  return 1;
}

int WxCUG::OnBeginCellEdit(int col, long row, gridmodel::CUGEditor** editor) {
  // Precipitation keeps its third decimal: two places would cut a stored 0.125 on every edit.
  if (gridmodel::CUGEditor* numeric = NumericEditorFor(col, row, col == colPrecip ? 3 : 2)) *editor = numeric;
  return 1;
}

Colour WxCUG::OnGetSectionBackColor(int) { return Colour::System(gridmodel::SysColour::ButtonFace); }

// ---- the editor -----------------------------------------------------------------------------

WxEditorModel::WxEditorModel(bool burn) : burnMode(burn) {
  // The callbacks capture this, so they read and write this model object's condStart and modified.
  grid.burnColumn = burn;
  grid.conditioningStart = [this] { return condStart; };
  grid.changed = [this] { modified = true; };
}

std::string WxEditorModel::Title() const {
  return path.empty() ? std::string("Create New WXS File") : "Edit WXS File: " + path;
}

// A stream is made only when none was handed in, and a file is read only when a path is set. The
// elevation is taken only when the file had one. StreamToGrid sets modified, so it is cleared
// afterwards.
void WxEditorModel::Load() {
  if (!stream) stream = std::make_unique<CWxStream>();
  if (!path.empty()) stream->Read(path);
  if (stream->elevationRead) elevation = stream->elevation;
  units = stream->units;
  grid.SetUnitHeadings(units);
  StreamToGrid();
  modified = false;
}

std::string WxEditorModel::RowHeading(long row) { return grid.GetCellText(-1, row); }

// Painting is held off while every row is rewritten and restored before the recolouring.
void WxEditorModel::StreamToGrid() {
  const long n = static_cast<long>(stream->records.size());
  const bool painting = grid.IsPaintingEnabled();
  grid.EnablePainting(false);
  grid.SetRowCount(n, false);
  // The first row is compared with its own day, so it gets a plain number; a row with an invalid
  // date counts as day -1.
  int dayOfYear = n ? (stream->records[0].date.IsValid() ? stream->records[0].date.GetDayOfYear() : -1) : 0;
  for (long i = 0; i < n; ++i) {
    const WxRecord& r = stream->records[static_cast<std::size_t>(i)];
    const int doy = r.date.IsValid() ? r.date.GetDayOfYear() : -1;
    // A row whose day of year differs from the row before gets " *"; records at 23:00 and 00:00
    // the next day give "1" and "2 *".
    if (doy != dayOfYear) {
      grid.SetCellText(-1, i, platform::FormatC("%ld *", i + 1));
      dayOfYear = doy;
    } else {
      grid.SetCellText(-1, i, std::to_string(i + 1));
    }
    grid.SetCellText(grid.colDate, i, WxGridDateText(r.date));
    grid.SetCellNumber(grid.colTemp, i, r.temperature);
    grid.SetCellNumber(grid.colRH, i, r.humidity);
    grid.SetCellNumber(grid.colPrecip, i, r.precipitation);
    grid.SetCellNumber(grid.colSpeed, i, r.windSpeed);
    grid.SetCellNumber(grid.colDir, i, r.windDirection);
    grid.SetCellNumber(grid.colCloud, i, r.cloudCover);
    // Row 0 seeds both bounds even when its date is invalid; later valid dates replace an invalid
    // bound or widen it.
    if (i == 0) earliest = latest = r.date;
    else if (r.date.IsValid()) {
      if (!earliest.IsValid() || r.date < earliest) earliest = r.date;
      if (!latest.IsValid() || r.date > latest) latest = r.date;
    }
  }
  // Every Burn box is cleared, then set again from the burn periods. A period covers its month and
  // day from startHour up to endHour, exclusive: month 7, day 15, hours 10 to 14 ticks the 10:00
  // to 13:00 rows. A period wholly before a row's hour clears that row's tick.
  if (burnMode) {
    for (long i = 0; i < n; ++i) {
      grid.SetBurn(i, false);
      const OleDateTime& t = stream->records[static_cast<std::size_t>(i)].date;
      const int m = t.GetMonth(), d = t.GetDay(), h = t.GetHour();
      for (const WxBurnPeriod& p : burnPeriods) {
        if (p.month == m && p.day == d && p.startHour <= h && h < p.endHour) {
          grid.SetBurn(i, true);
          grid.SetRowBurning(i);
        } else if (p.month < m || (p.month == m && p.day < d) || (p.month == m && p.day == d && p.endHour <= h)) {
          grid.SetBurn(i, false);
        }
      }
    }
  }
  grid.EnablePainting(painting);
  if (n > 0) {
    // An unset conditioning period defaults to the first fill's earliest and latest times. Once
    // set, it is kept across later refills.
    if (!condStart.IsValid()) condStart = earliest;
    if (!condEnd.IsValid()) condEnd = latest;
    ColorRows();
  }
  grid.RedrawAll();
  // Callers that load a stream clear this again afterwards.
  modified = true;
}

// In burn mode no end is passed, so rows from the start on are coloured by their Burn box.
void WxEditorModel::ColorRows() { grid.ColorRows(condStart, burnMode ? nullptr : &condEnd); }

// A row-count mismatch is reported but the common rows are still copied. A row whose parsed date
// differs from its record's keeps the record's old values. The burn periods are then rebuilt from
// the grid's ticks.
void WxEditorModel::GridToStream() {
  const long rows = grid.GetRowCount();
  const long n = static_cast<long>(stream->records.size());
  if (rows != n) platform::Tell("Number of grid rows and wxStream memory rows do not match");
  bool told = false;
  for (long i = 0; i < std::min(rows, n); ++i) {
    WxRecord& r = stream->records[static_cast<std::size_t>(i)];
    if (grid.RowDate(i) != r.date) {
      // One message for the first row that differs: the rest differ for the same reason.
      if (!told)
        platform::Tell(platform::FormatC("Time between grid and stream do not match\nGrid Time: %s, WxStream Time: %s",
                                         grid.GetCellText(grid.colDate, i).c_str(), r.date.Format().c_str()));
      told = true;
      continue;
    }
    grid.RowValues(i, r);
  }
  burnPeriods = GetBurnPeriods();
}

// Outside burn mode there are no periods. Otherwise the dates of the ticked rows, in row order, go
// to MergeBurnHours.
std::vector<WxBurnPeriod> WxEditorModel::GetBurnPeriods() {
  if (!burnMode) return {};
  std::vector<OleDateTime> ticked;
  for (long r = 0; r < grid.GetRowCount(); ++r)
    if (grid.BurnTicked(r)) ticked.push_back(grid.RowDate(r));
  return MergeBurnHours(ticked);
}

namespace {

// A new stream built from the grid rows alone, leaving the held stream untouched; a row with
// unreadable date text gives a record with an invalid date.
CWxStream StreamOfGrid(WxCUG& g, int units, int elevation) {
  CWxStream s;
  s.units = units;
  s.elevation = elevation;
  for (long i = 0; i < g.GetRowCount(); ++i) {
    WxRecord r;
    r.date = g.RowDate(i);
    g.RowValues(i, r);
    s.records.push_back(r);
  }
  return s;
}

}  // namespace

bool WxEditorModel::ValidateGrid(std::string& message) {
  OleDateTime first, last;
  // The first and last dates Validate returns are not used here.
  return StreamOfGrid(grid, units, elevation).Validate(first, last, message);
}

// Only the dates are checked here, so a record with an unreadable date never reaches the text; the
// other checks are left to ValidateGrid.
bool WxEditorModel::GridText(std::string& text, std::string& message) {
  const CWxStream s = StreamOfGrid(grid, units, elevation);
  for (std::size_t i = 0; i < s.records.size(); ++i)
    if (!s.records[i].date.IsValid()) {
      message = platform::FormatC("Record %d: \"%s\" is not a valid date and time; the file was not saved.",
                                  static_cast<int>(i + 1), grid.GetCellText(grid.colDate, static_cast<long>(i)).c_str());
      return false;
    }
  text = WxsEditorText(s);
  return true;
}

// modified is cleared only after the write succeeds; path is not changed.
bool WxEditorModel::SaveTo(const std::string& target, std::string& message) {
  std::string text;
  if (!GridText(text, message)) return false;
  if (!platform::WriteFileAtomically(target, text)) {
    message = platform::FormatC("Error opening %s as output", target.c_str());
    return false;
  }
  modified = false;
  return true;
}

// The file is read and validated into a separate stream, so on any failure the current stream,
// grid and path stay as they were. A file with no records fails in Validate.
bool WxEditorModel::Open(const std::string& file, std::string& message) {
  auto s = std::make_unique<CWxStream>();
  if (s->Read(file) < 0) {
    message = platform::FormatC("Error opening %s", file.c_str());
    return false;
  }
  OleDateTime first, last;
  if (!s->Validate(first, last, message)) return false;
  stream = std::move(s);
  path = file;
  // The conditioning period and burn periods are reset so StreamToGrid takes the new file's
  // earliest and latest times and sets no old ticks.
  condStart = condEnd = OleDateTime::Invalid();
  burnPeriods.clear();
  StreamToGrid();
  elevation = stream->elevation;
  units = stream->units;
  grid.SetUnitHeadings(units);
  modified = false;
  return true;
}

// Only the headings and the stream's unit flag change; stored values are not converted.
void WxEditorModel::SetUnits(int u) {
  modified = true;
  units = u;
  grid.SetUnitHeadings(u);
  stream->units = u;
}

// Applies to this grid only; the program-wide colours are set through SetAppRecordColors.
void WxEditorModel::SetColors(const WxRecordColors& c) {
  grid.colors = c;
  ColorRows();
}

bool WxEditorModel::HasCurrentRow() const {
  // The current row can be -1 or past the last row, for example after rows are removed.
  return grid.GetCurrentRow() >= 0 && grid.GetCurrentRow() < grid.GetRowCount();
}

template <class Op>
std::string WxEditorModel::RecordOp(Op op) {
  // Typed edits are copied into the stream first, so refilling the grid after the operation keeps
  // them. The grid is refilled only when the operation returns true, and its message is returned
  // either way.
  GridToStream();
  std::string message;
  if (op(message)) StreamToGrid();
  return message;
}

std::string WxEditorModel::AppendBlank(bool day, const OleDateTime* start, int count) {
  return RecordOp([&](std::string& m) {
    // An empty stream needs a start time to append from; without one nothing is done and the
    // message stays empty. count is used only for an empty stream.
    if (stream->records.empty()) return start ? AppendBlankRecords(*stream, *start, count, m) : false;
    return AppendBlankAfterLast(*stream, day, m);
  });
}

std::string WxEditorModel::AppendRecordBlank(const OleDateTime* start, int count) {
  return AppendBlank(false, start, count);
}

std::string WxEditorModel::AppendRecordCopyLast() {
  return RecordOp([&](std::string& m) { return AppendCopyLast(*stream, m); });
}

std::string WxEditorModel::AppendDayBlank(const OleDateTime* start, int count) { return AppendBlank(true, start, count); }

std::string WxEditorModel::AppendDayCopyLast() {
  return RecordOp([&](std::string& m) { return AppendCopyLastDay(*stream, m); });
}

std::string WxEditorModel::InsertRecord() {
  // With no current row, a blank day is appended instead.
  if (!HasCurrentRow()) return AppendDayBlank();
  const int row = static_cast<int>(grid.GetCurrentRow());
  return RecordOp([&](std::string& m) { return InsertRecordBefore(*stream, row, m); });
}

std::string WxEditorModel::DeleteRecord() {
  std::vector<int> rows;
  // The current row plus every row whose first cell is selected.
  if (HasCurrentRow()) rows.push_back(static_cast<int>(grid.GetCurrentRow()));
  for (long r = 0; r < grid.GetRowCount(); ++r)
    if (grid.IsCellSelected(0, r)) rows.push_back(static_cast<int>(r));
  if (rows.empty()) return {};
  const std::string m = RecordOp([&](std::string&) {
    DeleteRecords(*stream, rows, condStart, condEnd);
    return true;
  });
  // The selection is cleared because the row indices no longer match the refilled grid.
  grid.ClearSelection();
  return m;
}

}  // namespace weather
