#pragma once
// The minimum-travel-time search: nodes at cell centres, edges to every offset of the stencil,
// edge times from the spread ellipses of the cells an edge crosses, and a shortest-path search
// from the ignition nodes, with embers that may start new fires ahead of the front.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/grid_memory.h"

namespace engines::mtt {

// One cell crossed by an edge: its offset from the edge's start cell and the share of the
// edge's length that lies in it.
struct Piece {
  int dr = 0, dc = 0;
  double share = 0;
};

// One edge of the stencil: to the node dr rows south and dc columns east.
struct Offset {
  int dr = 0, dc = 0;
  double length = 0;          // in cells
  double sinAz = 0, cosAz = 0;  // azimuth of travel, clockwise from north
  std::vector<Piece> pieces;
};

// Every offset with |dc| <= lateral and |dr| <= vertical whose two parts have no common
// divisor (a depth of 0 or less counts as 1).
std::vector<Offset> BuildStencil(int lateral, int vertical);

// The spread ellipse of every cell (row 0 north, m/min): b and c as the fire-behaviour engine
// gives them on the slope plane (head rate b + c, backing rate b - c), dir the azimuth of the
// head in radians. A cell whose b is not above 0 (or not a number) does not burn. slopeTan and
// upslope (radians) give the terrain (empty: flat): the lattice spreads at the ellipse's
// horizontal image, as a map measures it.
struct SpreadField {
  int rows = 0, cols = 0;
  double cell = 0;  // metres (map units) per cell
  std::vector<double> b, c, dir;
  std::vector<double> slopeTan, upslope;
};

// Spread rate (m/min) of an ellipse along an azimuth: the polar form about the rear focus,
// (b^2 - c^2) / (b - c cos(theta)), theta measured from the head.
double RateAlong(double b, double c, double dir, double azimuth);

// The slowness terms of a cell on ground of slope tangent t rising towards azimuth up (radians):
// the horizontal slowness along azimuth phi is P sqrt(1 + (Tn cos phi + Te sin phi)^2)
// - Q cos phi - S sin phi (min/m), with Tn = t cos(up), Te = t sin(up). A horizontal step of
// direction d is the slope-plane step (d stretched by sqrt(1 + t^2) up the slope), crossed at
// the slope-plane ellipse's rate; on flat ground it is the ellipse's own polar form.
struct Slowness {
  double P, Q, S;
  float Tn, Te;
  double Along(double cosAz, double sinAz) const {
    const double g = Tn * cosAz + Te * sinAz;
    return P * std::sqrt(1.0 + g * g) - Q * cosAz - S * sinAz;
  }
  // The stretch of a horizontal step along the azimuth onto the slope plane.
  double Stretch(double cosAz, double sinAz) const {
    const double g = Tn * cosAz + Te * sinAz;
    return std::sqrt(1.0 + g * g);
  }
};
Slowness SlownessOf(double b, double c, double dir, double slopeTan, double upslope);

struct SpotSettings {
  double probability = 0;  // of an ember igniting where it lands
  double delay = 0;        // minutes from landing to ignition
  std::uint64_t seed = 0;
  // Per cell: the longest spotting distance (m, 0 = the cell launches no ember), its azimuth
  // (radians, downwind) and the speed (m/min) the ember drifts at.
  std::vector<float> distance, azimuth, speed;
};

struct SearchSettings {
  double maxTime = 0;  // minutes; 0 or less: unlimited
  int lateral = 6, vertical = 4;
  std::vector<int> ignitions;  // node indices
  std::vector<char> removed;   // barrier nodes (empty: none)
  SpotSettings spots;
  const std::atomic<bool>* cancel = nullptr;
  std::atomic<double>* progress = nullptr;
};

struct SpotEvent {
  int from = -1, to = -1;  // launching and igniting nodes
  double launch = 0, land = 0;
};

// A lattice-sized array on huge pages where granted (see GridAllocator).
template <class T>
using Grid = std::vector<T, platform::GridAllocator<T>>;

struct SearchResult {
  Grid<double> arrival;     // minutes; -1 for a node never reached within the time
  Grid<int> parent;         // the node the fire came from; -1 for ignitions
  std::vector<int> order;   // nodes in the order they burned
  Grid<double> rate;        // m/min along the arriving edge on the slope plane (head rate for ignitions and spots)
  std::vector<SpotEvent> spots;  // embers that started a fire, in the order those fires started
  bool cancelled = false;
};

SearchResult RunSearch(const SpreadField& field, const SearchSettings& settings);

// What every fire on one lattice shares, built once and only read afterwards: the slowness
// terms of each cell, the stencil as linear offsets and the ember reach of each cell.
struct SearchModel {
  int rows = 0, cols = 0;
  double cell = 0;
  // Horizontal slowness along an azimuth (see Slowness); P is infinite where the cell cannot
  // burn (or is a barrier). The terms lie together: an edge reads them all for each cell it
  // crosses. head is the head-fire rate b + c.
  using Slowness = mtt::Slowness;
  std::vector<Slowness, platform::GridAllocator<Slowness>> slowness;
  std::vector<double, platform::GridAllocator<double>> head;
  // The slowness on flat ground in single precision, its p less a margin (p - q cos - s sin),
  // a lower bound of Along in every direction: an edge whose bound already arrives no earlier
  // than its end node's time is never computed. p is infinite where P is. Twelve bytes, as the
  // bounds of a burning node's edges read them for every cell around it; one more at the end,
  // as a cell's terms are read four floats at a time.
  struct Flat {
    float p, q, s;
  };
  std::vector<Flat, platform::GridAllocator<Flat>> flat;
  // Cells that cannot burn, a bit each: most edges out of a burning node that are not yet
  // burned end at such cells near a fire's edges, and are dropped before their bound.
  std::vector<std::uint64_t> blocked;
  bool Burnable(std::size_t i) const { return std::isfinite(slowness[i].P); }
  // Bytes the model takes per lattice node (the spotting grids aside).
  static constexpr std::size_t kBytesPerNode = sizeof(Slowness) + sizeof(double) + sizeof(Flat) + 1;
  // An edge through a cell corner (both parts odd: through its middle) passes between the two
  // side cells there, by their steps from the edge's start; none when corner is false.
  struct Edge {
    int dr, dc;
    long long step;
    double scale, sinAz, cosAz;
    std::size_t first, count;
    bool corner;
    long long side1, side2;
  };
  struct LinearPiece {
    int step;
    int flatOffset;  // step x sizeof(Flat), in bytes
    double share;
    // What the bound multiplies a cell's Flat terms by: share x (1, -cos, -sin), then 0.
    alignas(16) float weight[4];
  };
  // Edges in order of their number of pieces; groups[g] is where the g-th run of one number ends.
  std::vector<Edge> edges;
  std::vector<std::size_t> groups;
  std::vector<LinearPiece> pieces;
  std::size_t burnable = 0;
  SpotSettings spots;  // its seed is not used: each fire brings its own
  bool spotting = false;
  std::size_t Nodes() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
};

// The model of a field with the stencil of the given depths; removed nodes (empty: none) and
// the ember reach of spots (may be empty) go into it. Its rows are shared out to `threads`.
SearchModel BuildModel(const SpreadField& field, int lateral, int vertical, const std::vector<char>& removed,
                       SpotSettings spots = {}, int threads = 1);
// The same, read in place from the fire-behaviour engine's single-precision grids (row 0
// north, rows x cols each): the model of the same values held as doubles.
struct SpreadGrids {
  int rows = 0, cols = 0;
  double cell = 0;
  const float *b = nullptr, *c = nullptr, *dir = nullptr;
  const float *slopeTan = nullptr, *upslope = nullptr;  // null: flat
};
SearchModel BuildModel(const SpreadGrids& grids, int lateral, int vertical, const std::vector<char>& removed,
                       SpotSettings spots = {}, int threads = 1);

// The per-thread state of a search: node arrays sized once, and before each fire only the
// nodes the previous fire touched are reset, so a fire costs what it burns, not the lattice.
class SearchWorkspace {
 public:
  // Grows fire from the ignitions (nodes that cannot burn are left out) until maxTime
  // (minutes; 0 or less: unlimited). Returns false when cancelled.
  bool Run(const SearchModel& model, const std::vector<int>& ignitions, double maxTime, std::uint64_t seed,
           const std::atomic<bool>* cancel = nullptr, std::atomic<double>* progress = nullptr);
  // Nodes in the order they burned, with their arrival (minutes) and rate (m/min).
  const std::vector<int>& Order() const { return order_; }
  // Unburned nodes answer -1.
  double Arrival(int v) const { return Burned(v) ? tent_[static_cast<std::size_t>(v)] : -1.0; }
  double Rate(int v) const { return rate_[static_cast<std::size_t>(v)]; }
  int Parent(int v) const { return parent_[static_cast<std::size_t>(v)]; }
  const std::vector<SpotEvent>& Spots() const { return spots_; }
  bool Burned(int v) const { return Settled(static_cast<std::size_t>(v)); }

  // Bytes a workspace takes per lattice node: its node arrays alone (the rest grows with what
  // a fire burns).
  static constexpr std::size_t kBytesPerNode = 2 * sizeof(double) + sizeof(int);

 private:
  friend SearchResult RunSearch(const SpreadField& field, const SearchSettings& settings);
  // The queue holds (time, node) entries; a node whose time drops is queued again and its
  // older entries are dropped when they come up (their time is no longer the node's).
  // An entry carries where its time came from, which the node takes as it burns: link is
  // the node the fire came from, -1 for an ignition, -2 - the launching node for an ember.
  struct Entry {
    double time;
    int node;
    int link;
    int From() const { return link >= -1 ? link : -2 - link; }
    bool Ember() const { return link < -1; }
  };
  void Reset(std::size_t n);
  void Offer(int v, double time, int link);
  const Entry* Top();
  void Pop();
  template <bool kBounds>
  void Relax(const SearchModel& m, int u, int r, int c, double t);
  std::size_t Bucket(double time) const;
  bool Live(const Entry& e) const {
    const std::size_t v = static_cast<std::size_t>(e.node);
    return tent_[v] == e.time && !Settled(v);
  }

  bool Settled(std::size_t v) const { return (settled_[v / 64] >> (v % 64)) & 1; }

  // Per node: the tentative time (a burned node's arrival), which the edge loop reads alone;
  // parent and rate, set as the node burns (-1 until then). A single fire hands them over
  // as its results instead of copying them.
  Grid<double> tent_, rate_;
  Grid<int> parent_;
  // Burned nodes, a bit each: the edges out of a burning node mostly end at burned nodes,
  // and these bits stay in cache where the times do not.
  std::vector<std::uint64_t> settled_;
  std::vector<int> order_;
  // A burning node's edges into open nodes, then those whose bound passed, to be timed.
  std::vector<const SearchModel::Edge*> open_, due_;
  std::vector<std::size_t> groupEnds_, dueEnds_;  // where each group's edges end in open_, due_
  std::vector<double> times_;                      // the times of the edges in due_
  // Times never fall below the last one taken, so entries are kept in buckets by the highest
  // bit in which their time differs from it; bucket 0 holds that very time, a heap by node
  // so that equal times burn in node order.
  std::vector<Entry> buckets_[65];
  std::uint64_t filled_ = 0;  // bit k - 1 set while bucket k (1 to 64) holds entries
  std::uint64_t last_ = 0;
  std::vector<SpotEvent> spots_;
};

// Nodes in each burned node's subtree (itself included); 0 for unburned nodes.
std::vector<double> Influence(const SearchResult& result);

}  // namespace engines::mtt
