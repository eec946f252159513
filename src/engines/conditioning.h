#pragma once
// Dead fuel moisture conditioning: hourly weather lapsed to each cell, solar radiation on the
// cell's slope and aspect under cloud and canopy, and a cylindrical stick for each of the 1-,
// 10-, 100- and 1000-hour fuels that carries heat and bound water along its radius, with a
// sorption isotherm at its surface, exchange with the air, and rain.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "engines/inputs_file.h"

namespace engines {

struct HourlyWeather {
  int dayOfYear = 1;       // 1-366 (no leap days: the inputs carry no year for daily files)
  double hour = 0;         // local hour 0-24
  double temperatureC = 20, humidityPct = 30, precipMm = 0, cloudPct = 0;
};

// The hourly weather of the conditioning period from the inputs file (weather stream, or daily
// weather and wind lines). Empty when the inputs do not cover the period.
std::vector<HourlyWeather> ConditioningWeather(const PyrvaneInputs& in, double* stationElevationM);

// Weather samples of the inputs in time order, each stamped in hours from the start of the first
// sample's year ((day of year - 1) x 24 + hour). Empty without a weather stream or daily weather.
struct StampedWeather {
  double stamp = 0;
  HourlyWeather w;
};
std::vector<StampedWeather> WeatherSamples(const PyrvaneInputs& in, double* stationElevationM);
// The stamp of a month, day and hhmm of a 365-day year.
double HourStampOf(int month, int day, int hhmm);
// The weather of the hour at stamp: the latest sample at or before it (the first before any),
// with the hour's own day and clock time.
HourlyWeather WeatherOfHour(const std::vector<StampedWeather>& samples, double stamp);

struct ConditioningCells {
  int count = 0;
  const float* elevationM = nullptr;
  const float* slopeDeg = nullptr;
  const float* aspectDeg = nullptr;
  const float* coverPct = nullptr;
  double latitudeDeg = 45;
};

struct ConditioningResult {
  std::vector<float> m1, m10, m100, m1000;  // fractions
  std::vector<float> solar;                // W/m2 at the last hour
  // When cells share their moistures by site: each cell's site (-1 none) and the number of sites.
  std::vector<std::int32_t> site;
  std::size_t sites = 0;
};

// Equilibrium moisture content (fraction) of the sticks' wood at temperature (C) and relative
// humidity (%): the isotherm m = c1 (-ln(1 - H))^c2, c1 = 0.1253 - 0.000396 T, c2 = 0.657, at most
// fibre saturation.
double EquilibriumMoisture(double temperatureC, double humidityPct);

// Solar radiation (W/m2) on a surface of given slope and aspect at the day and hour.
double SolarRadiation(int dayOfYear, double hour, double latitudeDeg, double slopeDeg, double aspectDeg,
                      double cloudPct, double coverPct);

// The air around a stick over one step.
struct StickAir {
  double temperatureC = 20, humidityPct = 30;
  double solarWm2 = 0;      // on the ground plane under the canopy
  double rainMm = 0;        // over the step
  double skyView = 0;       // share of the stick's view that is open sky (0: none, 0.5: bare ground)
  double cloudPct = 100;
};

// Nodes of W sticks of one size class side by side, node by node across the sticks, so that
// one pass of the solver steps them all and the compiler can vectorise across them.
template <int W>
struct StickNodes {
  static constexpr int kNodes = 11;
  double moist[kNodes][W];  // fraction, centre to surface
  double temp[kNodes][W];   // C
  double vapourOut[W];      // kg/m2/s leaving the surface in the last sub-step
  bool warmed[W];           // temperatures are set from the first air they see
};

// One stick of a size class (0: 1-h, 1: 10-h, 2: 100-h, 3: 1000-h), stepped hour by hour.
class FuelStick {
 public:
  static constexpr int kNodes = StickNodes<1>::kNodes;
  FuelStick(int sizeClass, double initialMoisture);
  // Advances by hours under the given air; returns the mean moisture (fraction). Throws
  // std::invalid_argument when a value is not a number.
  double Step(double hours, const StickAir& air);
  // The same with no open sky (no long-wave loss): the surface sees air temperature all round.
  double Step(double hours, double temperatureC, double humidityPct, double solarWm2, double rainMm);
  double Moisture() const;
  double SurfaceTemperature() const { return nodes_.temp[kNodes - 1][0]; }

 private:
  int size_;
  StickNodes<1> nodes_;
};

// The four sticks of up to kLanes places, stepped together; a place's sticks give exactly
// what FuelSticks of its own would.
class StickPack {
 public:
  static constexpr int kLanes = 32;
  StickPack() : StickPack(0, nullptr) {}
  // places <= kLanes; initial: the four classes' moistures (fractions).
  StickPack(int places, const double initial[4]);
  int Places() const { return places_; }
  // A place's whole state: every node's moisture and temperature of its four sticks, the vapour
  // leaving their surfaces and whether they have met air (1 or 0), kStateSize values.
  static constexpr int kStateSize = 4 * (2 * StickNodes<1>::kNodes + 2);
  void Save(int place, double* state) const;
  void Load(int place, const double* state);
  // Advances every place by hours under its own air (air[k] for place k); m[k] gets the
  // place's four mean moistures. Throws std::invalid_argument when a value is not a number.
  void Step(double hours, const StickAir* air, double (*m)[4]);

 private:
  int places_;
  StickNodes<kLanes> nodes_[4];
};

// Dead fuel moistures carried hour by hour through a fire-growth run. Cells are grouped into
// sites of one elevation band, slope, aspect and cover class, whose sticks see the class's
// central values (flat sites face north), so the work grows with the sites, not the cells.
// Widths of 0 group only cells of the very same terrain, whose moistures are then each cell's own.
class HourlyConditioner {
 public:
  struct Classes {
    double elevationM = 20, slopeDeg = 5, aspectDeg = 15, coverPct = 10;
  };
  static constexpr Classes kExact{0, 0, 0, 0};
  // Throws std::bad_alloc when memory runs out.
  HourlyConditioner(const ConditioningCells& cells, double stationElevationM, const double initial[4],
                    const Classes& classes);
  std::size_t Sites() const { return sites_.size(); }
  // Steps every site through one hour of weather; false when cancelled.
  bool Step(const HourlyWeather& w, int threads, const std::atomic<bool>& cancel);
  // Every cell's moistures (fractions) after the hours stepped so far, and the last hour's solar
  // radiation; cells without terrain are -9999.
  void Fill(ConditioningResult& out, int threads) const;

 private:
  struct Site {
    float elevationM, slopeDeg, aspectDeg, coverPct;
  };
  struct State {
    double m[4];
    double solar = 0;
  };
  std::vector<std::int32_t> siteOf_;  // per cell, -1 without terrain
  std::vector<Site> sites_;
  std::vector<State> states_;
  std::vector<StickPack> packs_;  // the sites' sticks, kLanes sites to a pack
  double stationElevationM_, latitudeDeg_;
};

// Dead fuel moistures conditioned at the nodes of a grid over elevation, slope direction and
// cover, and read at each cell by interpolation between the nodes around it. The slope
// direction is the horizontal part of the ground's normal (sine of the slope towards the
// aspect): sun on the ground is nearly linear in it and it has no seam at north or on flat
// ground. Cover takes the cells' own values when they have few, so that no moisture is read
// across covers. Each column of nodes (one slope direction and cover) carries its own
// elevations: where air nears saturation the moistures bend sharply with elevation, and the
// column's steps are halved there until the interpolation's estimated error is within the
// tolerance. Cells the grid still cannot serve (a bend across slope directions or covers,
// ground beyond the grid's range) are conditioned each on its own. Only columns next to some
// cell are stepped, over the cells' elevations, so the work follows the spread of the terrain,
// not the number of cells. The nodes stop kOwnHours before the end: each cell takes their
// sticks' whole state by interpolation and steps the last hours under its own air, so that the
// low sun at the end, which bends moistures sharply across slope directions, is every cell's
// own and not read between nodes.
class GridConditioner {
 public:
  struct Spacing {
    double elevationM = 80, direction = 0.05, coverPct = 10;  // elevation: before any halving
  };
  static constexpr double kTolerance = 0.0005;  // the interpolation's estimated error, fraction
  static constexpr double kCellTolerance = 0.001;  // beyond it a cell is conditioned on its own
  static constexpr int kHalvings = 6;           // of a column's elevation steps, at most
  static constexpr int kOwnCovers = 16;         // at most this many covers are taken as they are
  static constexpr int kOwnHours = 1;           // the last hours every cell steps under its own air
  // The cells' arrays must outlive the conditioner. Throws std::bad_alloc when memory runs out.
  GridConditioner(const ConditioningCells& cells, double stationElevationM, const double initial[4],
                  const Spacing& spacing, int threads);
  // Nodes so far: before a run those of the first elevation steps, after it all it stepped.
  std::size_t Nodes() const { return nodes_.size(); }
  // Cells conditioned on their own through every hour after the last run.
  std::size_t ExactCells() const { return exactCell_.size(); }
  // Steps the nodes through the hours, halving the columns' steps where they bend, then the
  // cells the grid cannot serve; progress runs from 0 to 1 (called from one thread at a time).
  // Runs once. False when cancelled.
  bool Run(const std::vector<HourlyWeather>& weather, int threads, const std::atomic<bool>& cancel,
           const std::function<void(double)>& progress);
  // Every cell's moistures (fractions) and its own solar radiation at the last hour; cells
  // without terrain are -9999. Cells share no site. Steps the cells the grid serves through the
  // last hours, which takes a while on a large landscape: false when cancelled (the moistures
  // are then incomplete); progress runs from 0 to 1, called from one thread.
  bool Fill(ConditioningResult& out, int threads, const std::atomic<bool>& cancel,
            const std::function<void(double)>& progress) const;
  void Fill(ConditioningResult& out, int threads) const {
    const std::atomic<bool> never{false};
    Fill(out, threads, never, nullptr);
  }

 private:
  struct Node {
    float elevationM, slopeDeg, aspectDeg, coverPct;
  };
  // A node of a column and the estimated error of interpolating from it to the next one up.
  struct Entry {
    double elevationM;
    std::int32_t node;
    double error;
  };
  struct Column {
    long at[3];
    std::vector<Entry> entries;
  };
  // The columns below a cell's values (lowest index and fraction on the slope direction and
  // cover axes) and its elevation; false without terrain.
  bool Place(std::size_t i, long base[3], double frac[3], double* elevation) const;
  static bool CornerOf(const long base[3], const double frac[3], int corner, long at[3]);
  long Slot(const long at[3]) const;
  bool Physical(const long at[3]) const;
  // The entry of a column below an elevation, and the elevation's fraction of the way to the next.
  std::size_t Interval(std::int32_t column, double elevation, double* t) const;
  // A column's moistures at an elevation; returns the interval's estimated error.
  double Read(std::int32_t column, double elevation, double m[4]) const;
  // The nodes' stick states read at a cell's values.
  void StateAt(const long base[3], const double frac[3], double elevation, double* state) const;
  double EstimatedError(const long base[3], const double frac[3], double elevation) const;
  void AddNode(const long at[3], double elevation);
  bool StepNodes(std::size_t from, const std::vector<HourlyWeather>& weather, int threads,
                 const std::atomic<bool>& cancel, const std::function<void(double)>& report);
  ConditioningCells cells_;
  Spacing spacing_;
  double origin_[3] = {0, 0, 0}, step_[3] = {1, 1, 1};
  long dims_[3] = {0, 0, 0};
  std::vector<double> covers_;          // the cells' own covers when they have few, else empty
  std::vector<std::int32_t> columnAt_;  // dense over the axes, -1 where no cell needs a column
  std::vector<Column> columns_;
  std::vector<Node> nodes_;
  std::vector<std::array<double, 4>> moisture_;  // per node, after the hours stepped
  std::vector<float> state_;                     // per node, its sticks' whole state then
  std::vector<HourlyWeather> tail_;              // the hours the cells step on their own
  double initial_[4];
  HourlyWeather last_;
  bool ran_ = false;
  double stationElevationM_;
  std::vector<std::int32_t> exactCell_;  // cells conditioned on their own
  std::vector<unsigned char> alone_;  // per cell, 1 when conditioned on its own
  ConditioningResult exact_;             // their moistures, in that order
};

// Conditions every cell; initial moistures are fractions (the fuel-moisture file's default
// record). threads <= 0 uses all processors. Stops early (returning false) when cancel is set.
bool ConditionFuels(const ConditioningCells& cells, const std::vector<HourlyWeather>& weather,
                    double stationElevationM, const double initial[4], int threads,
                    const std::atomic<bool>& cancel, std::atomic<double>& progress, ConditioningResult& out);

}  // namespace engines
