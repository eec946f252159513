/*
 * Grows fire perimeters over a landscape by driving an inner fire-behaviour engine (CPyrvane) and
 * a growth front of wavelets. The inputs are loaded first: the text is parsed for this engine's
 * own keys, then again, under the inner engine's header, for the shared keys, plus an optional ATM
 * wind file. A launch then walks the burn periods in time steps. At each step it makes sure a fire
 * behaviour for the current wind, ATM entry and conditioned fuel-moisture hour is in force,
 * building an inputs text, running the inner engine and copying its grids into a small cache. It
 * advances the front with wavelets read from those grids, records arrival times and behaviour
 * outputs per cell, launches and lands spot fires, and keeps perimeter snapshots that the writers
 * turn into files.
 */
#include "engines/embrith_engine.h"

#include "engines/parallel_rows.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

#include "engines/conditioning.h"
#include "engines/inputs_file.h"
#include "engines/mtt_shapes.h"
#include "engines/pyrvane.h"
#include "landscape/units.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "themes/shapefile_writer.h"

namespace growth = engines::growth;
using platform::FormatC;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Marks a cell with no value, both when reading the landscape and in every output grid before the
// fire reaches the cell.
constexpr double kNoData = -9999.0;

// The inner engine's grids a growth step reads.
enum Layer { kA, kB, kC, kDir, kFlame, kRos, kFli, kHpa, kCrown, kSpotDx, kSpotDir, kReaction, kLayers };
// Indexed by Layer, so its order must follow the enum: kSource[k] is the inner engine's output
// that fills Behavior::g[k].
constexpr int kSource[kLayers] = {engines::kOutEllipseA,  engines::kOutEllipseB,   engines::kOutEllipseC,
                                  engines::kOutMaxSpreadDir, engines::kOutFlameLength, engines::kOutSpreadRate,
                                  engines::kOutIntensity, engines::kOutHeatArea,   engines::kOutCrownState,
                                  engines::kOutMaxSpotDx, engines::kOutMaxSpotDir, engines::kOutReactionIntensity};
// The inputs-file keys of the grids; the reaction intensity has none and is selected directly.
constexpr const char* kKeys[kLayers] = {"ELLIPSEDIM_A", "ELLIPSEDIM_B", "ELLIPSEDIM_C", "MAXSPREADDIR",
                                        "FLAMELENGTH",  "SPREADRATE",   "INTENSITY",    "HEATAREA",
                                        "CROWNSTATE",   "MAXSPOT_DX",   "MAXSPOT_DIR",  "REACTION_INTENSITY"};
// For example, a reaction intensity of 10 kW/m2 becomes 600 kJ/min/m2.
constexpr double kKJMinPerKW = 60.0;  // kW/m2 to kJ/min/m2, the unit of the reaction intensity theme

// One wind from the weather stream or a daily wind line: minutes from the run's reference, speed
// and direction as given, units 1 when the source is metric, else 0.
struct WindChange {
  double minutes = 0, speed = 0, direction = 0;
  int units = 0;
};

// Month, day and hhmm of a moment given as minutes of a 365-day year (wrapping).
void DateOf(double minutesOfYear, int& month, int& day, int& hhmm) {
  // Wraps into one 365-day year and makes negative moments positive before splitting into day and
  // minute.
  double m = std::fmod(minutesOfYear, 525600.0);
  if (m < 0) m += 525600.0;
  int dayOfYear = static_cast<int>(m / 1440.0);  // DaysBeforeMonth + day, day from 1
  const int minuteOfDay = static_cast<int>(std::lround(m - dayOfYear * 1440.0));
  // Starts at December and steps back while the days before a month are at least dayOfYear, which
  // finds the month that holds it.
  month = 12;
  while (month > 1 && engines::DaysBeforeMonth(month) >= dayOfYear) --month;
  day = dayOfYear - engines::DaysBeforeMonth(month);
  // Minutes below 1440 give day 0, which is clamped to the first day.
  if (day < 1) day = 1;
  // Minute of day 615 becomes 10 * 100 + 15 = 1015.
  hhmm = minuteOfDay / 60 * 100 + minuteOfDay % 60;
}

// Backslashes are turned into slashes first, so "runs\in.txt" gives "runs"; a name with no
// separator gives an empty folder.
std::string FolderOf(const std::string& file) {
  std::string f = file;
  std::replace(f.begin(), f.end(), '\\', '/');
  const std::size_t at = f.rfind('/');
  return at == std::string::npos ? std::string() : f.substr(0, at);
}

}  // namespace

// The fire behaviour of one weather: the inner engine's grids, copied.
struct CEmbrith::Behavior {
  // Left unset when sized: the copy of the inner engine's grids first touches them on every thread.
  std::vector<float, platform::GridAllocator<float>> g[kLayers];
  // -1 marks a behaviour whose weather has not been set yet.
  double speed = -1, direction = -1;
  int units = -1;
  double moistureHour = -1;  // the conditioned hour whose fuel moistures it burns in, -1 held moistures
  // The ATM entry whose gridded winds it was computed with, null when none was in force.
  const engines::AtmEntryFiles* atm = nullptr;
  int windGrid = -1;  // with generated winds, its grid in the run's wind series
};

CEmbrith::CEmbrith() : pyrvane_(std::make_unique<CPyrvane>()) { pyrvane_->SetUseDiskForLCP(0); }
CEmbrith::~CEmbrith() = default;

// Gives 1 only when a path is given and the inner engine accepts it, 0 otherwise.
int CEmbrith::SetLandscapeFile(const char* path) { return path && pyrvane_->SetLandscapeFile(path) == 1 ? 1 : 0; }

void CEmbrith::SetLandscape(std::unique_ptr<engines::LandscapeSource> source) {
  pyrvane_->SetLandscape(std::move(source));
}

// The flag stops the growth loop, the conditioner and any wait on them; the inner engine is
// cancelled too, so a behaviour being computed also ends.
void CEmbrith::CancelEmbrith() {
  cancel_.store(true);
  pyrvane_->CancelPyrvane();
}

// Keeps the code and detail for CommandFileError and returns the code, so callers can write return
// Fail(...).
int CEmbrith::Fail(int code, std::string detail) {
  lastCode_ = code;
  lastDetail_ = std::move(detail);
  return code;
}

// Code 0 stands for an output that could not be written. The text lives in errorText_, so the
// pointer holds only until the next call.
const char* CEmbrith::CommandFileError(int code) {
  switch (code) {
    case 0: errorText_ = "A fire growth output could not be written."; break;
    case kEmbrithNotAvailable: errorText_ = "The fire growth engine is not available."; break;
    case kEmbrithCannotOpenInputs: errorText_ = "Cannot open the inputs file."; break;
    case kEmbrithBadInputs: errorText_ = "The fire growth inputs file holds an invalid setting."; break;
    case kEmbrithNoLandscape: errorText_ = "No landscape is loaded."; break;
    case kEmbrithFireBehavior: errorText_ = "The fire behaviour could not be computed."; break;
    case kEmbrithIgnitionFile: errorText_ = "The ignition file cannot be read."; break;
    case kEmbrithBarrierFile: errorText_ = "The barrier file cannot be read."; break;
    case kEmbrithNoIgnition: errorText_ = "No ignition lies on a burnable cell of the landscape."; break;
    case kEmbrithCancelled: errorText_ = "The run was cancelled."; break;
    case kEmbrithNoInputs: errorText_ = "No inputs file has been loaded."; break;
    case kEmbrithAtmFile: errorText_ = "The ATM file cannot be read."; break;
    case kEmbrithMemory: errorText_ = "Not enough memory for the run."; break;
    default: errorText_ = "Unknown fire growth error."; break;
  }
  // The detail is appended only when the code asked about is the last failure recorded, so an
  // older detail never attaches to another error.
  if (code == lastCode_ && !lastDetail_.empty()) errorText_ += "\n" + lastDetail_;
  return errorText_.c_str();
}

// Every value comes from an atomic, so another thread can poll the clock while a launch runs; the
// minute is taken from the same hhmm load, so it always agrees with the time.
void CEmbrith::GetSimTimes(int* elapsed, int* month, int* day, int* time, int* minute) const {
  const int hhmm = simTime_.load();
  if (elapsed) *elapsed = simElapsed_.load();
  if (month) *month = simMonth_.load();
  if (day) *day = simDay_.load();
  if (time) *time = hhmm;
  if (minute) *minute = hhmm % 100;
}

int CEmbrith::LoadEmbrithInputs(const char* file) {
  // Cleared first: a failed load leaves no inputs loaded, even when an earlier load succeeded.
  loaded_ = false;
  std::string text;
  std::error_code ec;
  // Inputs are capped at 256 MiB. A size that cannot be read comes back as the largest unsigned
  // value, which exceeds the cap, so that case also fails.
  constexpr std::uintmax_t kLargestInputs = 256u << 20;
  if (!file || std::filesystem::file_size(file, ec) > kLargestInputs || ec || !platform::ReadWholeFile(file, text))
    return Fail(kEmbrithCannotOpenInputs, file ? file : "");
  return LoadEmbrithText(text, FolderOf(file));
}

int CEmbrith::LoadEmbrithText(const std::string& text, const std::string& folder) {
  loaded_ = false;
  engines::EmbrithInputs in;
  std::string detail;
  // This engine's own keys are parsed first; a failure keeps the parser's detail for the error
  // text.
  if (engines::ParseEmbrithInputs(text, in, detail) != 1) return Fail(kEmbrithBadInputs, detail);
  // The keys shared with the fire-behaviour engine are checked by its own parser.
  const std::size_t eol = text.find('\n');
  // The body is the text without its first, version line; a text with no line break gives an empty
  // body.
  const std::string body = eol == std::string::npos ? std::string() : text.substr(eol + 1);
  engines::PyrvaneInputs common;
  // The inner engine's header is put in front so its parser reads the shared keys as it would its
  // own inputs file.
  if (engines::ParsePyrvaneInputs("Pyrvane-Inputs-File-Version-1\n" + body, common, detail) != engines::kEngineOk)
    return Fail(kEmbrithBadInputs, detail);
  engines::AtmWinds atm;
  if (!in.atmFile.empty()) {
    std::string atmText;
    std::error_code ec;
    // ATM files are capped at 64 MiB, with the same handling of an unreadable size as the inputs.
    if (std::filesystem::file_size(in.atmFile, ec) > (64u << 20) || ec || !platform::ReadWholeFile(in.atmFile, atmText))
      return Fail(kEmbrithAtmFile, in.atmFile);
    // The reference month and minutes are passed so the ATM entries' times can be compared with
    // run minutes later.
    if (engines::ParseAtmText(atmText, FolderOf(in.atmFile), in.refMonth, in.refMinutes, atm, detail) != 1)
      return Fail(kEmbrithAtmFile, in.atmFile + ": " + detail);
  }
  // The analysis area goes to the inner engine as soon as the shared keys parse, before the rest
  // of the inputs are kept.
  if (common.hasArea) pyrvane_->SetAnalysisArea(common.areaEast, common.areaWest, common.areaNorth, common.areaSouth);
  // Members change only after every check has passed, so loaded_ is true only with a full,
  // consistent set.
  in_ = std::move(in);
  atm_ = std::move(atm);
  // Kept without its header: each launch re-parses it and appends it to every behaviour's inputs
  // text.
  text_ = body;
  folder_ = folder;
  loaded_ = true;
  return 1;
}

// Sums every ring snapshotted at that elapsed minute, within 1e-6; a time with no snapshot gives
// 0.
double CEmbrith::GetBurnedArea(double elapsed) const {
  // Fires run counter-clockwise and enclaves clockwise, so the signed areas add up to the
  // burned ground.
  double area = 0;
  // An enclave's negative area subtracts from its surrounding fire: a ring of 100 around a hole of
  // 30 gives 70.
  for (const EmbrithPerimeter& p : perimeters_)
    if (std::fabs(p.elapsed - elapsed) < 1e-6) area += growth::SignedArea(p.ring);
  return area;
}

int CEmbrith::WriteSpotDataFile(const char* path) {
  // Comma-separated with CRLF line ends; with no spots the file holds the header alone.
  std::string text = "Launch_X, Launch_Y, Land_X, Land_Y, Launch_Time, Land_Time\r\n";
  for (int i = 0; i < spots_.GetNumSpots(); ++i) {
    const CEmbrithSpot* s = spots_.GetSpot(i);
    text += FormatC("%.2f, %.2f, %.2f, %.2f, %.2f, %.2f\r\n", s->GetLaunchX(), s->GetLaunchY(), s->GetLandX(),
                    s->GetLandY(), s->GetLaunchTime(), s->GetLandTime());
  }
  // Written atomically; a failure records code 0 so the error text reads as an output that could
  // not be written, and returns 0.
  if (!path || !platform::WriteFileAtomically(path, text)) {
    Fail(0, std::string("Cannot write the spot data file ") + (path ? path : "") + ".");
    return 0;
  }
  return 1;
}

int CEmbrith::WritePerimetersShapeFile(const char* path) {
  // The comma expression records the failure and returns 0, not the code.
  if (!path) return Fail(0, "No perimeter file name."), 0;
  ShapefileWriter w(path, SHPT_POLYGON);
  bool ok = w.Open() && w.AddField("Month", FTInteger, 4, 0) && w.AddField("Day", FTInteger, 4, 0) &&
            w.AddField("Hour", FTInteger, 6, 0) && w.AddField("Elapsed_Mi", FTDouble, 16, 4) &&
            w.AddField("Fire_Type", FTString, 64, 0);
  // Stops at the first failed field or record; the commit below is then skipped.
  for (const EmbrithPerimeter& p : perimeters_) {
    if (!ok) break;
    // Each perimeter is its own record: its ring closed and clockwise, as a shapefile's outer rings are.
    std::vector<double> x, y;
    // The ring is copied backwards, which turns a counter-clockwise fire ring clockwise; a
    // clockwise enclave ring reversed this way is counter-clockwise and is reversed back, so every
    // record is clockwise.
    for (auto it = p.ring.rbegin(); it != p.ring.rend(); ++it) x.push_back(it->x), y.push_back(it->y);
    if (growth::SignedArea(p.ring) < 0) std::reverse(x.begin(), x.end()), std::reverse(y.begin(), y.end());
    // The first vertex is repeated to close the ring.
    x.push_back(x.front());
    y.push_back(y.front());
    const int rec = w.WriteShape(SHPT_POLYGON, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
    ok = rec >= 0 && w.WriteInteger(rec, 0, p.month) && w.WriteInteger(rec, 1, p.day) &&
         w.WriteInteger(rec, 2, p.hour) && w.WriteDouble(rec, 3, p.elapsed) &&
         w.WriteString(rec, 4, p.fireType == 2 ? "Enclave Fire" : "Expanding Fire");
  }
  // Commits with the landscape's projection only when every record and field was written.
  ok = ok && w.Commit(pyrvane_->GetProjection());
  if (!ok) return Fail(0, w.Error().empty() ? std::string("Cannot write ") + path : w.Error()), 0;
  return 1;
}

int CEmbrith::LaunchEmbrith() {
  // Every result of an earlier launch is cleared first, so a failed or cancelled launch leaves
  // none behind.
  progress_.store(0.0);
  cancel_.store(false);
  arrival_.clear();
  ignition_.clear();
  for (auto& g : out_) g.clear();
  perimeters_.clear();
  spots_.SetNumSpots(0);
  winds_.Clear();
  fires_ = spotFires_ = vertices_ = 0;
  vertexSteps_ = 0;
  // The run is one immediately called lambda, so every early return passes through the cleanup
  // after it.
  const int rc = [&]() -> int {
    if (!loaded_) return Fail(kEmbrithNoInputs);
    CPyrvane& p = *pyrvane_;
    if (p.GetNumRows() <= 0 || p.GetNumCols() <= 0) return Fail(kEmbrithNoLandscape);
    grid_ = {p.GetNumRows(), p.GetNumCols(), p.GetWest(), p.GetNorth(), p.GetCellSize()};
    const std::size_t n = static_cast<std::size_t>(grid_.rows) * grid_.cols;
    engines::PyrvaneInputs common;
    std::string detail;
    // The text parsed when it was loaded, so the result is not checked again.
    engines::ParsePyrvaneInputs("Pyrvane-Inputs-File-Version-1\n" + text_, common, detail);
    // Threads come from the setter, then the inputs' processor count, then OpenMP's maximum.
    const int threads = processors_ > 0 ? processors_ : common.processors > 0 ? common.processors : omp_get_max_threads();

    // Terrain of every cell: slope tangent and upslope azimuth.
    std::vector<float> slopeTan(n, 0.0f), upslope(n, 0.0f);
    const int slopeUnits = p.GetUnits(1), aspectUnits = p.GetUnits(2);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int r = 0; r < grid_.rows; ++r)
      for (int c = 0; c < grid_.cols; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * grid_.cols + c;
        const double s = p.GetLayerValueByCell(1, c, r), a = p.GetLayerValueByCell(2, c, r);
        // No-data and flat cells keep a zero slope tangent and upslope direction.
        if (s == kNoData || s <= 0) continue;
        // Slope units 1 are percent: 100 percent gives atan(1), 45 degrees.
        const double deg = slopeUnits == 1 ? std::atan(s / 100.0) * 180.0 / kPi : s;
        const double az = landscape::AspectToAzimuth(aspectUnits, a);
        if (az == kNoData || az < 0) continue;
        slopeTan[i] = static_cast<float>(std::tan(deg * kPi / 180.0));
        // The upslope azimuth is the aspect's azimuth turned half a circle, in radians: 90 degrees
        // gives 270, about 4.71.
        upslope[i] = static_cast<float>(std::fmod(az + 180.0, 360.0) * kPi / 180.0);
      }

    // Ignitions and barriers.
    std::vector<engines::mtt::Shape> ignitions, barriers;
    if (!engines::mtt::ReadShapes(in_.ignitionFile, ignitions, detail)) return Fail(kEmbrithIgnitionFile, detail);
    std::vector<char> barrier;
    if (!in_.barrierFile.empty()) {
      if (!engines::mtt::ReadShapes(in_.barrierFile, barriers, detail)) return Fail(kEmbrithBarrierFile, detail);
      // Barriers mark grid cells, filled inside when the inputs ask for it; an empty mask means no
      // barrier anywhere.
      engines::mtt::MarkShapes(barriers, {grid_.rows, grid_.cols, grid_.west, grid_.north, grid_.cell},
                               in_.fillBarriers, barrier);
    }
    std::vector<char> ignitionMask;
    engines::mtt::MarkShapes(ignitions, {grid_.rows, grid_.cols, grid_.west, grid_.north, grid_.cell}, true,
                             ignitionMask);
    try {
      // Sizing may throw; the grids are left for the parallel fill below to set.
      arrival_.resize(n);
      ignition_.resize(n);
      for (auto& g : out_) g.resize(n);
    } catch (const std::bad_alloc&) {
      return Fail(kEmbrithMemory);
    }
    // Each thread sets its own range: arrival and outputs start as no data, and ignition is 1
    // where the mask marks the cell. The mask may be shorter than the grid, hence the size check.
    engines::ForEachRange(static_cast<long>(n), threads, [&](long from, long to, int) {
      std::fill(arrival_.begin() + from, arrival_.begin() + to, kNoData);
      for (auto& g : out_) std::fill(g.begin() + from, g.begin() + to, kNoData);
      for (long i = from; i < to; ++i)
        ignition_[i] = static_cast<std::size_t>(i) < ignitionMask.size() && ignitionMask[i] ? 1.0 : 0.0;
    });

    growth::GrowthSettings gs;
    gs.distanceRes = in_.distanceRes;
    gs.perimeterRes = in_.perimeterRes;
    gs.acceleration = in_.acceleration;
    gs.threads = threads;
    growth::Growth fire(grid_, gs);
    // Radius of the circles that stand for point ignitions and landed spots: 5 at most, or a
    // quarter of the perimeter resolution, so 12 gives 3.
    const double small = std::min(5.0, in_.perimeterRes / 4);
    for (const auto& s : ignitions) {
      if (s.kind == engines::mtt::Shape::Polygon) {
        for (std::size_t k = 0; k < s.rings.size(); ++k) {
          growth::Ring ring;
          for (auto [x, y] : s.rings[k]) ring.push_back({x, y, 0});
          // A closing vertex equal to the first is dropped; rings left with under three vertices
          // are skipped.
          if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
          if (ring.size() < 3) continue;
          const bool ccw = growth::SignedArea(ring) > 0;
          // The first ring is made counter-clockwise and any later ring clockwise: a first ring
          // with negative area is reversed.
          if (ccw != (k == 0)) std::reverse(ring.begin(), ring.end());
          growth::Resample(ring, in_.perimeterRes, 0);
          // Holes join at the first clean; outer rings are made counter-clockwise by AddRing.
          if (k == 0) fire.AddRing(std::move(ring));
        }
      } else if (s.kind == engines::mtt::Shape::Line) {
        for (const auto& line : s.rings)
          for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const double dx = line[i + 1].first - line[i].first, dy = line[i + 1].second - line[i].second;
            const double len = std::hypot(dx, dy);
            // Zero-length segments, and ones whose length is not a number, are skipped.
            if (!(len > 0)) continue;
            // Each segment becomes a rectangle one unit wide: (0,0) to (10,0) gives offsets (0,
            // 0.5) and corners (0,-0.5), (10,-0.5), (10,0.5), (0,0.5), counter-clockwise.
            const double ox = -dy / len * 0.5, oy = dx / len * 0.5;
            fire.AddRing({{line[i].first - ox, line[i].second - oy, 0},
                          {line[i + 1].first - ox, line[i + 1].second - oy, 0},
                          {line[i + 1].first + ox, line[i + 1].second + oy, 0},
                          {line[i].first + ox, line[i].second + oy, 0}});
          }
      } else {
        // Points become 12-vertex circles of the small radius.
        for (const auto& pts : s.rings)
          for (auto [x, y] : pts) fire.AddRing(growth::Circle(x, y, small, 12));
      }
    }
    fire.Clean();
    // The run goes on when at least one vertex of the cleaned rings falls on the grid.
    bool anyInside = false;
    for (const auto& r : fire.Rings())
      for (const auto& v : r) {
        int rr, cc;
        anyInside = anyInside || grid_.Cell(v.x, v.y, rr, cc);
      }
    if (!anyInside) return Fail(kEmbrithNoIgnition);

    // Winds through the run: the weather stream's hours, or the daily wind lines.
    std::vector<WindChange> winds;
    // The weather stream's winds are used when there are any; the daily wind lines only when the
    // stream has none.
    for (const auto& r : common.raws)
      winds.push_back({engines::CalendarMinutes(r.month, r.day, r.hhmm, in_.refMonth, in_.refMinutes), r.windSpeed,
                       static_cast<double>(r.windDirection), common.rawsMetric ? 1 : 0});
    if (winds.empty())
      for (const auto& w : common.winds)
        winds.push_back({engines::CalendarMinutes(w.month, w.day, w.hhmm, in_.refMonth, in_.refMinutes), w.speed,
                         static_cast<double>(w.direction), common.windsMetric ? 1 : 0});
    // A stable sort keeps listed order among equal times, so windAt takes the last one listed at a
    // time.
    std::stable_sort(winds.begin(), winds.end(), [](const WindChange& a, const WindChange& b) { return a.minutes < b.minutes; });
    // Dead fuel moistures conditioned hour by hour from the run's weather (a weather stream or
    // daily weather), from the conditioning start, or the weather's first hour, through the run.
    // Without such weather the fuel-moisture file's values hold.
    double stationElev = 0;
    // Empty without a weather stream or daily weather, and then no conditioner is made and the
    // fuel-moisture file's values hold.
    const std::vector<engines::StampedWeather> weather = engines::WeatherSamples(common, &stationElev);
    std::unique_ptr<engines::HourlyConditioner> conditioner;
    engines::ConditioningResult moistures;
    // The reference minutes count from a day before the first day, so taking off 1440 and dividing
    // by 60 gives hours of the year: 1440 + 600 gives 10, the first day at 10:00.
    double runStamp = (in_.refMinutes - 1440.0) / 60.0, nextHour = 0;  // hours of the year
    // The inner engine keeps no pointer to this launch's moistures, and its terrain only
    // while this launch calls it again and again.
    struct Given {
      CPyrvane& p;
      ~Given() {
        p.SetConditionedMoistures(nullptr);
        p.KeepTerrainBetweenLaunches(false);
      }
    } given{p};
    p.KeepTerrainBetweenLaunches(true);
    if (!weather.empty()) {
      // Weather beginning over 180 days after the run's start puts the run in the following year:
      // a run on the second day with weather from late December gets 8760 hours added.
      if (weather.front().stamp > runStamp + 24.0 * 180) runStamp += 365 * 24.0;
      // Without a conditioning start, conditioning starts at the first whole hour the weather
      // covers.
      double start = std::ceil(weather.front().stamp - 1e-9);
      if (common.conditioningStart.Valid()) {
        start = engines::HourStampOf(common.conditioningStart.month, common.conditioningStart.day,
                                     common.conditioningStart.hhmm);
        if (weather.front().stamp > start + 24.0 * 180) start += 365 * 24.0;
      }
      // Conditioning never starts after the hour the run starts in.
      start = std::min(start, std::floor(runStamp + 1e-9));
      if (weather.front().stamp > start + 1e-9)
        return Fail(kEmbrithBadInputs, "Fuel conditioning needs weather from the conditioning start and the first "
                                       "burn period on; the weather begins later.");
      // From conditioning start to run end may last at most 366 days of hours.
      if (runStamp + in_.endMinutes / 60.0 - start > 24.0 * 366)
        return Fail(kEmbrithBadInputs, "Fuel conditioning from its start to the run's end would last over a year.");
      nextHour = start;
      std::vector<float> elev, slope, aspect, cover;
      double latitude = 45;
      if (!p.GetTerrain(elev, slope, aspect, cover, latitude)) return Fail(kEmbrithMemory);
      const engines::ConditioningCells cells{static_cast<int>(n), elev.data(), slope.data(), aspect.data(),
                                             cover.data(), latitude};
      engines::FuelMoistureRecord first;
      // The default record is the first with model 0, else the first record; with no records the
      // defaults of the record type apply.
      if (!common.moistures.empty()) first = common.moistures.front();
      for (const auto& r : common.moistures)
        if (r.model == 0) {
          first = r;
          break;
        }
      // The 1000-hour class starts from the same percent as the 100-hour class, as the record's
      // third value feeds both.
      const double initial[4] = {first.percent[0] / 100.0, first.percent[1] / 100.0, first.percent[2] / 100.0,
                                 first.percent[2] / 100.0};
      try {
        // Default class widths group cells into sites of 20 m elevation, 5 degrees slope, 15
        // degrees aspect and 10 percent cover.
        conditioner = std::make_unique<engines::HourlyConditioner>(cells, stationElev, initial,
                                                                   engines::HourlyConditioner::Classes{});
      } catch (const std::bad_alloc&) {
        return Fail(kEmbrithMemory);
      }
    }
    // The conditioned hour in force at a run time, -1 without conditioning.
    auto moistureHour = [&](double minutes) {
      // For runStamp 10.5 and 45 minutes, 11.25 gives conditioned hour 11; the small epsilon keeps
      // an exact hour from flooring to the one before.
      return conditioner ? std::floor(runStamp + minutes / 60.0 + 1e-9) : -1.0;
    };

    // Times at which a new behaviour may be needed: wind changes, each whole hour of the year
    // during the run when conditioning, and ATM entries.
    std::vector<double> changes;
    for (const auto& w : winds) changes.push_back(w.minutes);
    if (conditioner)
      for (double h = std::ceil(runStamp - 1e-9); (h - runStamp) * 60.0 < in_.endMinutes; h += 1.0)
        if (h - runStamp > 1e-9) changes.push_back((h - runStamp) * 60.0);
    for (const auto& e : atm_.entries) changes.push_back(e.minutes);
    std::sort(changes.begin(), changes.end());
    // The latest wind at or before t, the first one before any; with no winds the default zero
    // wind.
    auto windAt = [&](double t) {
      WindChange w;
      if (winds.empty()) return w;
      w = winds.front();
      for (const auto& x : winds)
        if (x.minutes <= t + 1e-9) w = x;
      return w;
    };

    // The fire behaviours of the latest weathers, and the one in force.
    std::vector<std::unique_ptr<Behavior>> cache;
    Behavior* now = nullptr;
    // Generated winds: the grid the inner engine solved for a wind is kept once in the run's
    // series, and each change of the wind the fire meets is a step of it.
    WindChange stepWind{-1, -1, -1, -1};
    // Returns 1, or the failure code. A grid already kept for the same speed and direction is
    // reused, so each wind is stored once.
    auto keepWindGrid = [&](const WindChange& w, Behavior& b) -> int {
      const float speed = static_cast<float>(engines::Wind20Mph(w.speed, w.units));
      const short direction = static_cast<short>(std::lround(w.direction) % 360);
      b.windGrid = winds_.FindGrid(speed, direction);
      if (b.windGrid >= 0) return 1;
      const float* sp = p.GetOutputLayer(engines::kOutWindSpeed);
      const float* dir = p.GetOutputLayer(engines::kOutWindDir);
      if (!sp || !dir || p.GetNumWindRows() <= 0 || p.GetNumWindCols() <= 0)
        return Fail(kEmbrithFireBehavior, "The fire behaviour has no wind grid.");
      // The first grid kept sets the series' rows, columns, resolution and corner from the inner
      // engine's wind grid.
      if (winds_.Solved() == 0) {
        double west = 0, south = 0;
        p.GetWindCorners(&west, &south);
        winds_.Begin(p.GetNumWindRows(), p.GetNumWindCols(), p.GetWindsResolution(), west, south);
      }
      try {
        b.windGrid = winds_.KeepGrid(sp, dir, speed, direction);
      } catch (const std::bad_alloc&) {
        return Fail(kEmbrithMemory);
      }
      return 1;
    };
    // A wind equal to the last step's is not added again, so the series changes only when the wind
    // does.
    auto windStep = [&](double t, const WindChange& w) {
      if (!now || now->windGrid < 0) return;
      if (winds_.Count() > 0 && w.speed == stepWind.speed && w.direction == stepWind.direction &&
          w.units == stepWind.units)
        return;
      stepWind = w;
      // The previous step ends where this one begins.
      if (winds_.Count() > 0) winds_.SetEndTime(winds_.Count() - 1, t);
      int m, d, hhmm;
      DateOf(in_.refMinutes + t, m, d, hhmm);
      engines::WindHour h;
      h.dateTime = FormatC("%02d/%02d %04d", m, d, hhmm);
      // Each step ends at the run's end until the next one closes it.
      h.endTime = in_.endMinutes;
      h.speedMph = static_cast<float>(engines::Wind20Mph(w.speed, w.units));
      h.directionFrom = static_cast<short>(std::lround(w.direction) % 360);
      winds_.AddStep(h, now->windGrid);
    };

    // The fire behaviour in force, recomputed when the weather changes.
    auto behaviorAt = [&](double t) -> int {
      const WindChange w = windAt(t);
      const engines::AtmEntryFiles* atm = atm_.At(t);
      const double hour = moistureHour(t);
      for (auto& b : cache) {
        bool same = b->atm == atm && b->units == w.units && b->moistureHour == hour;
        if (in_.generateWinds) {
          // Smallest turn between two directions, 0 to 180: 350 and 10 give fmod(880, 360) = 160
          // and a turn of 20.
          const double turn = std::fabs(std::fmod(w.direction - b->direction + 540.0, 360.0) - 180.0);
          same = same && std::fabs(w.speed - b->speed) <= in_.speedBin && turn <= in_.directionBin;
        } else {
          same = same && w.speed == b->speed && w.direction == b->direction;
        }
        if (same) {
          now = b.get();
          if (in_.generateWinds) windStep(t, w);
          return 1;
        }
      }
      std::string t2 = "Pyrvane-Inputs-File-Version-1\n";
      t2 += FormatC("WIND_SPEED: %.6f\nWIND_DIRECTION: %.6f\nWIND_SPEED_UNITS: %d\nNUMBER_PROCESSORS: %d\n", w.speed,
                    w.direction, atm ? (atm_.metric ? 1 : 0) : w.units, threads);
      if (atm)
        t2 += "GRIDDED_WIND_SPEED_FILE: " + atm->speedFile + "\nGRIDDED_WINDS_DIRECTION_FILE: " + atm->directionFile + "\n";
      t2 += text_;
      t2 += "\n#SELECTED PYRVANE OUTPUTS\n";
      for (int k = 0; k < kLayers; ++k)
        if (kSource[k] != engines::kOutReactionIntensity) t2 += std::string(kKeys[k]) + ":\n";
      t2 += "#END SELECTED PYRVANE OUTPUTS\n";
      p.SelectOutputLayer(engines::kOutReactionIntensity, 1);
      if (conditioner) {
        // The sticks carry on from the last hour conditioned up to this one.
        for (; nextHour <= hour + 1e-9; nextHour += 1.0)
          if (!conditioner->Step(engines::WeatherOfHour(weather, nextHour), threads, cancel_))
            return Fail(kEmbrithCancelled);
        try {
          conditioner->Fill(moistures, threads);
        } catch (const std::bad_alloc&) {
          return Fail(kEmbrithMemory);
        }
        // The inner engine reads the moistures through this pointer while it runs; they live until
        // the launch ends, when Given clears it.
        p.SetConditionedMoistures(&moistures);
      }
      int rc = p.CommandTextLoad(t2);
      if (rc == 1) rc = p.LaunchPyrvane(0);
      // Cancellation is checked before the result, so a cancelled inner run reports cancellation
      // rather than a failure.
      if (cancel_.load()) return Fail(kEmbrithCancelled);
      if (rc != 1) return Fail(kEmbrithFireBehavior, p.CommandFileError(rc));
      // A full cache gives up its oldest behaviour, whose grids take the new one's: fresh grids
      // would have their pages cleared on this thread alone while the others wait.
      std::unique_ptr<Behavior> b;
      // The cache holds at most four behaviours. The current one is dropped with it if it is the
      // oldest, and its wind grid is reset so keepWindGrid sets it again.
      if (cache.size() >= 4) {
        b = std::move(cache.front());
        cache.erase(cache.begin());
        if (now == b.get()) now = nullptr;
        b->windGrid = -1;
      } else {
        b = std::make_unique<Behavior>();
      }
      const float* src[kLayers];
      try {
        for (int k = 0; k < kLayers; ++k) {
          src[k] = p.GetOutputLayer(kSource[k]);
          if (!src[k]) return Fail(kEmbrithFireBehavior, std::string("The fire behaviour has no ") + kKeys[k] + " grid.");
          // A reused behaviour's grids already hold n values, so resizing changes nothing.
          b->g[k].resize(n);
        }
      } catch (const std::bad_alloc&) {
        return Fail(kEmbrithMemory);
      }
      // Copied in ranges on every thread, so each thread first touches the pages of its own range.
      engines::ForEachRange(static_cast<long>(n), threads, [&](long from, long to, int) {
        for (int k = 0; k < kLayers; ++k) std::copy(src[k] + from, src[k] + to, b->g[k].data() + from);
      });
      b->speed = w.speed;
      b->direction = w.direction;
      b->units = w.units;
      b->atm = atm;
      b->moistureHour = hour;
      if (in_.generateWinds)
        if (const int kept = keepWindGrid(w, *b); kept != 1) return kept;
      cache.push_back(std::move(b));
      now = cache.back().get();
      if (in_.generateWinds) windStep(t, w);
      return 1;
    };

    const double ts = in_.timeStep;
    double t = 0;
    // The clock values are atomics read by GetSimTimes; progress stays at most 0.999 until the
    // launch ends.
    auto setClock = [&](double minutes) {
      int m, d, hhmm;
      DateOf(in_.refMinutes + minutes, m, d, hhmm);
      simElapsed_ = static_cast<int>(minutes);
      simMonth_ = m;
      simDay_ = d;
      simTime_ = hhmm;
      progress_.store(std::min(0.999, in_.endMinutes > 0 ? minutes / in_.endMinutes : 0.0));
    };
    // A cell gets an arrival only the first time the fire covers it, since no data is negative;
    // its outputs come from the behaviour then in force.
    auto fill = [&](double minutes) {
      const Behavior* b = now;
      growth::FillRegion(fire.Rings(), grid_, threads, [&](int row, int c0, int c1) {
        for (int c = c0; c <= c1; ++c) {
          const std::size_t i = static_cast<std::size_t>(row) * grid_.cols + c;
          if (arrival_[i] >= 0) continue;
          arrival_[i] = minutes;
          if (!b) continue;
          const float ros = b->g[kRos][i];
          if (ros == kNoData) continue;
          out_[0][i] = b->g[kFlame][i];
          out_[1][i] = ros;
          out_[2][i] = b->g[kFli][i];
          out_[3][i] = b->g[kHpa][i];
          // Spread direction changes from radians to degrees: pi / 2 gives 90.
          out_[4][i] = b->g[kDir][i] == kNoData ? kNoData : b->g[kDir][i] * 180.0 / kPi;
          out_[5][i] = b->g[kCrown][i];
          out_[6][i] = b->g[kReaction][i] == kNoData ? kNoData : b->g[kReaction][i] * kKJMinPerKW;
        }
      });
    };
    auto snapshot = [&](double minutes) {
      int fires = 0;
      for (const auto& r : fire.Rings()) {
        EmbrithPerimeter per;
        per.elapsed = minutes;
        DateOf(in_.refMinutes + minutes, per.month, per.day, per.hour);
        // Counter-clockwise rings are expanding fires (type 1), the others enclaves (type 2); only
        // expanding ones are counted in fires_.
        per.fireType = growth::SignedArea(r) > 0 ? 1 : 2;
        fires += per.fireType == 1;
        per.ring = r;
        perimeters_.push_back(std::move(per));
      }
      fires_ = fires;
      vertices_ = static_cast<int>(fire.VertexCount());
    };

    // Spotting: embers from torching and crowning cells along the perimeter, one draw pair per
    // spot-grid cell, in perimeter order so that a seed repeats a run.
    seedUsed_ = seed_ >= 0 ? seed_ : static_cast<int>(std::random_device{}() & 0x7fffffff);
    std::mt19937_64 rng(static_cast<std::uint64_t>(seedUsed_));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Spot-grid cells that have launched through the whole run, so each launches at most once.
    std::set<std::pair<long, long>> launched;
    struct Pending {
      double x, y, at;
    };
    std::vector<Pending> pending;
    std::vector<EngineSpot> spots;
    const double spotCell = in_.spotGridRes > 0 ? in_.spotGridRes : grid_.cell;
    // Runs after each step along every vertex in ring order, so with a fixed seed the draws fall
    // the same way.
    auto launch = [&](double minutes) {
      if (!(in_.spotProbability > 0) || !now) return;
      for (const auto& r : fire.Rings())
        for (const auto& v : r) {
          int row, col;
          if (!grid_.Cell(v.x, v.y, row, col)) continue;
          const std::size_t i = static_cast<std::size_t>(row) * grid_.cols + col;
          const double dist = now->g[kSpotDx][i];
          // Only cells with crown state 2 or more and a positive maximum spot distance no shorter
          // than the minimum can launch.
          if (now->g[kCrown][i] < 2 || !(dist > 0) || dist < in_.minSpotDistance) continue;
          const auto key = std::make_pair(static_cast<long>(std::floor((v.x - grid_.west) / spotCell)),
                                          static_cast<long>(std::floor((grid_.north - v.y) / spotCell)));
          if (!launched.insert(key).second) continue;
          // Both numbers are drawn before any test, so every launching cell uses exactly two
          // draws.
          const double u1 = uniform(rng), u2 = uniform(rng);
          if (u1 >= in_.spotProbability) continue;
          // The distance is a uniform share of the maximum: 0.4 of 500 gives 200, kept only when
          // at least the minimum.
          const double d = u2 * dist;
          if (d < in_.minSpotDistance) continue;
          const double az = now->g[kSpotDir][i] * kPi / 180.0;
          // Azimuth is clockwise from north: 90 degrees lands due east of the vertex.
          const double lx = v.x + d * std::sin(az), ly = v.y + d * std::cos(az);
          int lr, lc;
          if (!grid_.Cell(lx, ly, lr, lc)) continue;
          const std::size_t li = static_cast<std::size_t>(lr) * grid_.cols + lc;
          // A spot lands only on an unburned cell with a positive B dimension and no barrier.
          if (arrival_[li] >= 0 || !(now->g[kB][li] > 0) || (!barrier.empty() && barrier[li])) continue;
          pending.push_back({lx, ly, minutes + in_.spotDelay});
          EngineSpot s;
          s.launchX = v.x, s.launchY = v.y, s.landX = lx, s.landY = ly, s.launchTime = minutes;
          s.landTime = minutes + in_.spotDelay;
          spots.push_back(s);
        }
    };
    // Spots due by then become small circles; erasing keeps the rest in order.
    auto ignitePending = [&](double minutes) {
      for (std::size_t k = 0; k < pending.size();) {
        if (pending[k].at <= minutes + 1e-9) {
          fire.AddRing(growth::Circle(pending[k].x, pending[k].y, small, 12));
          ++spotFires_;
          pending.erase(pending.begin() + static_cast<long>(k));
        } else {
          ++k;
        }
      }
    };

    // Cells off the grid, with no positive B dimension or under a barrier give no wavelet, and the
    // front does not spread from there.
    const growth::Growth::WaveletAt wavelet = [&](double x, double y, growth::Wavelet& w) {
      int row, col;
      if (!now || !grid_.Cell(x, y, row, col)) return false;
      const std::size_t i = static_cast<std::size_t>(row) * grid_.cols + col;
      if (!(now->g[kB][i] > 0) || (!barrier.empty() && barrier[i])) return false;
      w = {now->g[kA][i], now->g[kB][i], now->g[kC][i], now->g[kDir][i], slopeTan[i], upslope[i]};
      return true;
    };
    const growth::Growth::Blocked blocked = [&](int row, int col) {
      const std::size_t i = static_cast<std::size_t>(row) * grid_.cols + col;
      return (!barrier.empty() && barrier[i]) || !now || !(now->g[kB][i] > 0);
    };

    // The first behaviour is set before the first fill, so cells inside the ignitions get outputs.
    if (const int b = behaviorAt(0); b != 1) return b;
    fill(0);
    setClock(0);
    snapshot(0);
    for (const auto& period : in_.periods) {
      // Periods ending before t are skipped; t jumps to a period's start, so gaps between periods
      // do not burn.
      if (period.to <= t) continue;
      t = std::max(t, period.from);
      while (t < period.to - 1e-9) {
        if (cancel_.load()) return Fail(kEmbrithCancelled);
        // Next multiple of the time step: t = 25 with step 10 gives 30, and t = 30 gives 40, as
        // the epsilon keeps an exact multiple from repeating itself.
        double next = std::min(period.to, (std::floor(t / ts + 1e-9) + 1) * ts);
        // changes is sorted, so the first one after t is the nearest.
        for (double c : changes)
          if (c > t + 1e-9) {
            next = std::min(next, c);
            break;
          }
        for (const auto& q : pending)
          if (q.at > t + 1e-9) next = std::min(next, q.at);
        // Spots due by t are ignited before the step, under the behaviour chosen for t.
        ignitePending(t);
        if (const int b = behaviorAt(t); b != 1) return b;
        const double from = t;
        // Progress within the step updates arrivals and the clock as the front moves.
        if (!fire.Advance(next - t, wavelet, blocked, cancel_, [&](double done) {
              fill(from + done);
              setClock(from + done);
            }))
          return Fail(kEmbrithCancelled);
        t = next;
        launch(t);
        const double k = t / ts;
        // Perimeters are kept at each multiple of the time step and at a period's end.
        if (std::fabs(k - std::round(k)) < 1e-6 || t >= period.to - 1e-9) snapshot(t);
        vertices_ = static_cast<int>(fire.VertexCount());
      }
    }
    vertexSteps_ = fire.VertexSteps();
    spots_.SetNumSpots(static_cast<int>(spots.size()));
    for (std::size_t k = 0; k < spots.size(); ++k) {
      const EngineSpot& s = spots[k];
      spots_.SetSpot(static_cast<int>(k), s.launchX, s.launchY, s.landX, s.landY, s.launchTime, s.landTime);
    }
    return 1;
  }();
  // A failed or cancelled launch leaves no arrival, output or wind series.
  if (rc != 1) {
    arrival_.clear();
    for (auto& g : out_) g.clear();
    winds_.Clear();
  }
  // Progress reaches 1 however the launch ends.
  progress_.store(1.0);
  return rc;
}
