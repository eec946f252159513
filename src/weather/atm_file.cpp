/*
 * Turns atmosphere text into dated pairs of wind grids, checks them against a run, and picks the
 * pair in force at a given minute. Each line with five scanned fields becomes an AtmEntry whose
 * Load resolves both grid names against the file's folder. The two grids are read through an
 * AtmGridCache shared by the whole read, and the pair is checked once per pair of paths. CAtmFile
 * keeps the entries, sorts them by minutes after the run start, and remembers the line, file and
 * grids of the last refusal for GetErrorText. The editor's typed rows go through the same Load in
 * CheckAtmRows and are written back by AtmFileText.
 */
#include "weather/atm_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "engines/embrith_inputs.h"
#include "platform/atomic_file.h"
#include "platform/date_time.h"
#include "platform/numbers.h"
#include "landscape/landscape.h"
#include "themes/theme.h"
#include "weather/scan.h"

namespace weather {

namespace {

constexpr int kGenericGrid = 10;
// ATM files are a few lines per time step; anything far larger is not one.
constexpr std::uintmax_t kMaxAtmFileBytes = 64u << 20;

bool ReadableFile(const std::string& path) {
  // Any filesystem error lands in ec and yields false instead of throwing.
  std::error_code ec;
  // A folder or a device is no grid file, whatever access says about it.
  return !path.empty() && std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// The checks of a speed and direction pair against each other and the run.
int CheckPair(const AtmRunContext& run, const CTheme& s, const CTheme& d) {
  // Only the two grids' cell sizes, west and south edges, and column and row counts are compared,
  // so any difference there is a mismatch before coverage is looked at.
  if (s.cellWidth != d.cellWidth || s.west != d.west || s.south != d.south || s.columns != d.columns ||
      s.rows != d.rows)
    return kAtmMismatch;
  // For example, a distance resolution of 30 gives a tolerance of 10, so a grid whose west edge
  // lies up to 10 units east of the area's west edge still covers it.
  const double tol = run.distanceResolution / 3.0;
  if (s.west > run.west + tol || s.east < run.east - tol || s.south > run.south + tol || s.north < run.north - tol)
    return kAtmCoverage;
  // A negative column count reads as zero columns, so no cell is checked.
  std::vector<float> sr(static_cast<std::size_t>(std::max(s.columns, 0)));
  std::vector<float> dr(sr.size());
  for (int r = 0; r < s.rows; ++r) {
    s.ReadRow(r, sr.data());
    d.ReadRow(r, dr.data());
    for (std::size_t c = 0; c < sr.size(); ++c) {
      // NaN counts as below 0: it is no wind.
      if (!(sr[c] >= 0)) return kAtmSpeedNoData;
      if (!(dr[c] >= 0)) return kAtmDirectionNoData;
      // Each cell is tested for no-data before range, and speed before direction, so the first
      // failing cell in row order decides the code.
      if (sr[c] > 300) return kAtmSpeedInvalid;
      if (dr[c] > 360) return kAtmDirectionInvalid;
    }
  }
  return kAtmOk;
}

// Start of the first burn period in minutes from 1 January 00:00, computed as
// (DaysBeforeMonth(firstMonth) + firstDay) * 1440 + firstStartHour * 60; without a burn period the
// reference is month 1 at minute 0.
int ReferenceMinutes(const AtmRunContext& run, int& refMonth) {
  if (!run.hasBurnPeriod) {
    refMonth = 1;
    return 0;
  }
  refMonth = run.firstMonth;
  return (engines::DaysBeforeMonth(run.firstMonth) + run.firstDay) * 1440 + run.firstStartHour * 60;
}

std::string_view StripCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

int IntOfText(const std::string& text) {
  std::size_t pos = 0;
  int v = 0;
  // Text that does not start as an integer becomes 0.
  return ReadIntAt(text, pos, v) ? v : 0;
}

}  // namespace

int32_t AtmEntryMinutes(const AtmRunContext& run, int month, int day, int hhmm) {
  int refMonth = 1;
  const int ref = ReferenceMinutes(run, refMonth);
  // CalendarMinutes turns the entry's calendar moment into minutes relative to the reference
  // computed above.
  return static_cast<int32_t>(engines::CalendarMinutes(month, day, hhmm, refMonth, ref));
}

std::string AtmFolderOf(const std::string& path) {
  // Either separator counts: "a/b\\w.atm" gives "a/b", "w.atm" gives "", and "/w.atm" also gives
  // "".
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string AtmResolveGridName(const std::string& folder, const std::string& name) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  // Backslashes become slashes; a name starting with '/' or an empty folder leaves the name
  // unjoined, while folder "d\\w" with "s.asc" gives "d/w/s.asc".
  if (n.empty() || n[0] == '/' || folder.empty()) return n;
  std::string f = folder;
  std::replace(f.begin(), f.end(), '\\', '/');
  return f + "/" + n;
}

// ---- entries -----------------------------------------------------------------------------

AtmEntry::AtmEntry() = default;
AtmEntry::~AtmEntry() = default;

void AtmEntry::Free() {
  // Only this entry's references go; a grid held by a cache or another entry stays alive.
  speed_.reset();
  direction_.reset();
}

std::string AtmEntry::GetSpeedFileName() const { return speed_ ? speedName_ : std::string(); }
std::string AtmEntry::GetDirectionFileName() const { return direction_ ? directionName_ : std::string(); }

int AtmEntry::Load(const AtmRunContext& run, int month, int day, int hhmm, std::string speedFile,
                   std::string directionFile, const std::string& folder, AtmGridCache* cache) {
  // Freeing first means a reused entry never keeps grids from an earlier Load.
  Free();
  month_ = static_cast<int16_t>(month);
  day_ = static_cast<int16_t>(day);
  time_ = static_cast<int16_t>(hhmm);
  std::erase(speedFile, '"');
  std::erase(directionFile, '"');
  speedName_ = speedFile;
  directionName_ = directionFile;
  speedPath_ = AtmResolveGridName(folder, speedFile);
  directionPath_ = AtmResolveGridName(folder, directionFile);
  // Every failure goes through here, so a refused entry holds no grid.
  auto fail = [&](int code) {
    Free();
    return code;
  };
  AtmGridCache own;
  // Without a caller's cache a local one is used; grids loaded into it stay alive through the
  // entry's shared pointers.
  AtmGridCache& c = cache ? *cache : own;
  // Each grid is read once however many entries name it.
  auto grid = [&](const std::string& path, std::shared_ptr<const CTheme>& out) {
    // The path is inserted holding null; a path already present, including one that failed before,
    // is reused and never read again from this cache.
    auto [at, added] = c.grids.try_emplace(path);
    if (added && ReadableFile(path)) {
      auto theme = std::make_shared<CTheme>();
      if (theme->LoadGridFile(kGenericGrid, path) == 1) {
        // Cell bytes are added once per grid, and the budget check below sees the total for every
        // grid in the cache, not just this entry's.
        c.bytes += static_cast<std::uint64_t>(std::max(theme->rows, 0)) *
                   static_cast<std::uint64_t>(std::max(theme->columns, 0)) * sizeof(float);
        at->second = std::move(theme);
      }
    }
    out = at->second;
    return out != nullptr;
  };
  if (!grid(speedPath_, speed_)) return fail(kAtmSpeedGrid);
  if (!grid(directionPath_, direction_)) return fail(kAtmDirectionGrid);
  if (c.bytes > landscape::LandscapeMemoryBudget()) return fail(kAtmMemory);

  // A failing code is stored too, so later entries with the same ordered pair of paths get the
  // same code without the pair being checked again.
  auto [check, first] = c.checks.try_emplace({speedPath_, directionPath_}, kAtmOk);
  if (first) check->second = CheckPair(run, *speed_, *direction_);
  return check->second == kAtmOk ? kAtmOk : fail(check->second);
}

// ---- the file ----------------------------------------------------------------------------

CAtmFile::CAtmFile() = default;
CAtmFile::~CAtmFile() { Clear(); }

void CAtmFile::Clear() {
  while (!entries_.empty()) entries_.pop_back();
  entries_.shrink_to_fit();
}

int CAtmFile::Read(const AtmRunContext& run, const std::string& path) {
  errorLine_ = 0;
  errorGrids_.clear();
  errorFile_ = path;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::string text;
  // The size limit is checked before the file is read into memory.
  if (ec || !ReadableFile(path) || size > kMaxAtmFileBytes || !platform::ReadWholeFile(path, text)) return kAtmOpen;
  const int code = ReadText(run, text, AtmFolderOf(path));
  // ReadText clears errorFile_, so it is set again here for GetErrorText to name the file.
  errorFile_ = path;
  return code;
}

int CAtmFile::ReadText(const AtmRunContext& run, std::string_view text, const std::string& folder) {
  errorLine_ = 0;
  errorFile_.clear();
  errorGrids_.clear();
  AtmGridCache cache;
  std::vector<std::string_view> lines;
  // Lines split at '\n' with a trailing '\r' removed; text ending in '\n' yields no empty last
  // line.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(StripCr(text.substr(at, end - at)));
    // The whole text is refused before any entry is loaded, naming the 1-based line.
    if (lines.back().size() > kAtmMaxLine) {
      errorLine_ = static_cast<int>(lines.size());
      return kAtmLineTooLong;
    }
    at = end + 1;
  }
  // The first line whose first word is METRIC or ENGLISH sets the units; with neither, units_
  // keeps its previous value.
  for (std::string_view line : lines) {
    std::size_t after = 0;
    const std::string w = FirstWord(line, after);
    if (w == "METRIC" || w == "ENGLISH") {
      units_ = w == "METRIC" ? 1 : 0;
      break;
    }
  }
  std::vector<ScanValue> f;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    // Lines that do not scan as five fields, such as the WINDS and units lines, are skipped
    // silently.
    if (ScanFields(lines[li], "dddss", f) != 5) continue;
    std::string speed, direction;
    // The grid names are parsed from the whole line rather than taken from the scanned fields.
    engines::AtmParseGridNames(lines[li], speed, direction);
    auto entry = std::make_unique<AtmEntry>();
    const int code =
        entry->Load(run, ScanInt(f[0]), ScanInt(f[1]), ScanInt(f[2]), speed, direction, folder, &cache);
    if (code != kAtmOk) {
      errorLine_ = static_cast<int>(li + 1);
      // A failure belonging to one grid names that grid's path; mismatch, coverage and memory
      // failures name both, as "speed and direction".
      const bool speedOnly = code == kAtmSpeedGrid || code == kAtmSpeedNoData || code == kAtmSpeedInvalid;
      const bool directionOnly =
          code == kAtmDirectionGrid || code == kAtmDirectionNoData || code == kAtmDirectionInvalid;
      errorGrids_ = speedOnly       ? entry->speedPath_
                    : directionOnly ? entry->directionPath_
                                    : entry->speedPath_ + " and " + entry->directionPath_;
      // This return comes before UpdateTimes, so entries already appended keep minutes of -1 and
      // their file order.
      return code;
    }
    entries_.push_back(std::move(entry));
  }
  UpdateTimes(run);
  return kAtmOk;
}

std::string CAtmFile::GetErrorText(int code) const {
  std::string text = BaseErrorText(code);
  if (code == kAtmOpen && !errorFile_.empty()) return text + " " + errorFile_;
  // Line-too-long already carries its line number in the base text, and a code with no recorded
  // line gets no suffix.
  if (code == kAtmOk || code == kAtmLineTooLong || errorLine_ <= 0) return text;
  if (!errorGrids_.empty()) text += ": " + errorGrids_;
  return text + platform::FormatC(" (line %d", errorLine_) + (errorFile_.empty() ? "" : " of " + errorFile_) + ")";
}

std::string CAtmFile::BaseErrorText(int code) const {
  switch (code) {
    case kAtmOk: return "ATM OK";
    case kAtmSpeedGrid: return "Error creating Wind Speed grid";
    case kAtmDirectionGrid: return "Error creating Wind Direction grid";
    case kAtmMismatch: return "Speed and Direction grid dimension mismatch";
    case kAtmCoverage: return "Grids do not cover Analysis Area";
    case kAtmSpeedNoData: return "Wind Speed Grid contains NODATA value(s)";
    case kAtmDirectionNoData: return "Wind Direction Grid contains NODATA value(s)";
    case kAtmSpeedInvalid: return "Wind Speed Grid contains invalid value(s)";
    case kAtmDirectionInvalid: return "Wind Direction Grid contains invalid value(s)";
    case kAtmOpen: return "Error opening ATM file";
    case kAtmBlankMonth: return "Month can not be blank";
    case kAtmBlankDay: return "Day can not be blank";
    case kAtmBlankTime: return "Time (hhmm) can not be blank";
    case kAtmNoSpeedFile: return "No Wind Speed file selected";
    case kAtmNoDirectionFile: return "No Wind Direction file selected";
    case kAtmLineTooLong:
      return platform::FormatC("Line %d is longer than %d characters", errorLine_, static_cast<int>(kAtmMaxLine));
    case kAtmMemory: return "The wind grids need more memory than can be spared";
    default: return "Unknown Error";
  }
}

void CAtmFile::AddEntry(std::unique_ptr<AtmEntry> entry) {
  if (entry) entries_.push_back(std::move(entry));
}

std::vector<AtmEntry*> CAtmFile::GetEntries() const {
  std::vector<AtmEntry*> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.get());
  return out;
}

void CAtmFile::UpdateTimes(const AtmRunContext& run) {
  for (auto& e : entries_) e->minutes = AtmEntryMinutes(run, e->GetMonth(), e->GetDay(), e->GetTime());
  // A stable sort keeps the file order among entries of equal minutes.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a->minutes < b->minutes; });
}

// The earliest entry must begin at or before the run start, minute 0.
bool CAtmFile::HasGridAtStart() const { return !entries_.empty() && entries_.front()->minutes <= 0; }

void CAtmFile::GetWindAt(double minutes, double x, double y, double* speed, double* direction) const {
  *speed = 0;
  *direction = 0;
  if (entries_.empty()) return;
  const AtmEntry* pick = entries_.front().get();
  // Relies on the sorted order: entries at 0, 60 and 120 with minutes 90 pick the one at 60, and
  // among equal minutes the later-listed one wins.
  for (const auto& e : entries_)
    if (e->minutes <= minutes) pick = e.get();
  if (pick->Speed()) *speed = pick->Speed()->GetValueAt(x, y);
  if (pick->Direction()) *direction = pick->Direction()->GetValueAt(x, y);
}

// ---- writing and the editor's rows -------------------------------------------------------

std::string AtmFileText(int units, const std::vector<AtmRow>& rows) {
  std::string t = "WINDS\n";
  t += units == 1 ? "METRIC\n" : "ENGLISH\n";
  for (const AtmRow& r : rows)
    t += r.month + " " + r.day + " " + r.time + " \"" + r.speed + "\" \"" + r.direction + "\"\n";
  return t;
}

bool WriteAtmFile(const std::string& path, int units, const std::vector<AtmRow>& rows) {
  return platform::WriteFileAtomically(path, AtmFileText(units, rows));
}

int CheckAtmRows(const std::vector<AtmRow>& rows, int units, const std::string& folder,
                 const AtmRunContext& run, CAtmFile& out, int& badRow) {
  out.Clear();
  out.SetUnits(units);
  badRow = -1;
  AtmGridCache cache;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const AtmRow& r = rows[i];
    int code = kAtmOk;
    // Only the first blank field is reported, checked in the order month, day, time, speed,
    // direction.
    if (r.month.empty()) code = kAtmBlankMonth;
    else if (r.day.empty()) code = kAtmBlankDay;
    else if (r.time.empty()) code = kAtmBlankTime;
    else if (r.speed.empty()) code = kAtmNoSpeedFile;
    else if (r.direction.empty()) code = kAtmNoDirectionFile;
    if (code == kAtmOk) {
      auto e = std::make_unique<AtmEntry>();
      // Non-numeric month, day or time texts load as 0; the shared cache lets rows naming the same
      // grids reuse them.
      code = e->Load(run, IntOfText(r.month), IntOfText(r.day), IntOfText(r.time), r.speed, r.direction, folder,
                     &cache);
      if (code == kAtmOk) out.AddEntry(std::move(e));
    }
    if (code != kAtmOk) {
      badRow = static_cast<int>(i);
      // Entries of earlier rows stay in out, and UpdateTimes has not run on them.
      return code;
    }
  }
  out.UpdateTimes(run);
  return kAtmOk;
}

std::string AtmCheckVerdict(const std::vector<AtmRow>& rows, int units, const std::string& folder,
                            const AtmRunContext& run) {
  CAtmFile file;
  int bad = -1;
  const int code = CheckAtmRows(rows, units, folder, run, file, bad);
  // badRow is 0-based, so the shown row number adds one.
  if (code != kAtmOk) return platform::FormatC("Error, row %d, %s", bad + 1, file.GetErrorText(code).c_str());
  if (file.HasGridAtStart()) return "File appears to be a valid ATM file";
  std::string t = "No active wind grids at Simulation Start.";
  if (!run.hasBurnPeriod) t += "Please set burn periods.";
  return t;
}

AtmRow AtmRowAt(int month, int day, int hour, int minute) {
  AtmRow r;
  r.month = std::to_string(month);
  r.day = std::to_string(day);
  // Hour 9 and minute 5 give "0905".
  r.time = platform::FormatC("%04d", hour * 100 + minute);
  return r;
}

namespace {

// The row's moment in `year`, shifted by `hours`; false when it is no date.
bool ShiftedRow(int month, int day, int hhmm, int year, double hours, AtmRow& out) {
  // 2230 splits into hour 22 and minute 30; a day or time the calendar lacks makes t invalid.
  platform::OleDateTime t(year, month, day, hhmm / 100, hhmm % 100, 0);
  if (!t.IsValid()) return false;
  t = t.AddHours(hours);
  // The year is dropped, so 31 December 23:30 plus one hour gives month 1, day 1, "0030".
  out = AtmRowAt(t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute());
  return true;
}

}  // namespace

bool AtmRowAfter(const AtmRow& last, AtmRow& out) {
  out = AtmRow{};
  // 2016 is a leap year, so a last row of 2 29 still has a successor, 3 1.
  return ShiftedRow(IntOfText(last.month), IntOfText(last.day), IntOfText(last.time), 2016, 1.0, out);
}

bool AtmRowBefore(const AtmRow& current, AtmRow& out) {
  out = AtmRow{};
  const int m = current.month.empty() ? 2 : IntOfText(current.month);
  const int d = current.day.empty() ? 11 : IntOfText(current.day);
  const int t = current.time.empty() ? 1000 : IntOfText(current.time);
  // 2018 is not a leap year, so a row of 2 29 has no predecessor; all-empty fields give 2 11 0900.
  return ShiftedRow(m, d, t, 2018, -1.0, out);
}

AtmRow AtmFirstRow(const AtmRunContext* run, int condMonth, int condDay, int condHour, int condMinute) {
  // A burn-period start always gives minute 0; the conditioning moment is used only with a run and
  // condMonth of at least 1.
  if (run && run->hasBurnPeriod) return AtmRowAt(run->firstMonth, run->firstDay, run->firstStartHour, 0);
  if (run && condMonth >= 1) return AtmRowAt(condMonth, condDay, condHour, condMinute);
  return AtmRowAt(2, 11, 22, 0);
}

}  // namespace weather
