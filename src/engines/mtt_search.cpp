#include "engines/mtt_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <numeric>
#include <random>
#include <utility>

#include "engines/parallel_rows.h"

namespace engines::mtt {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The cells a segment from the centre of cell (0, 0) to the centre of cell (dr, dc) passes
// through, with the share of its length in each. Crossings of the cell borders split the
// segment; the midpoint of each piece names its cell, so a border touched only at a corner
// gives no piece.
std::vector<Piece> Pieces(int dr, int dc) {
  std::vector<double> t = {0.0, 1.0};
  const int ar = std::abs(dr), ac = std::abs(dc);
  for (int j = 1; j <= ac; ++j) t.push_back((j - 0.5) / ac);
  for (int k = 1; k <= ar; ++k) t.push_back((k - 0.5) / ar);
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    const double mid = 0.5 * (t[i] + t[i + 1]);
    Piece p;
    p.dr = static_cast<int>(std::floor(mid * dr + 0.5));
    p.dc = static_cast<int>(std::floor(mid * dc + 0.5));
    p.share = t[i + 1] - t[i];
    pieces.push_back(p);
  }
  return pieces;
}

// The flat-ground terms of a cell's slowness in single precision. Along is never below
// P - Q cos - S sin (its stretch is at least 1, and every step of it is monotonic); the margin
// taken off P is far above what rounding P, Q and S to floats and summing them in floats can
// lose.
SearchModel::Flat FlatOf(const Slowness& s) {
  if (!std::isfinite(s.P)) return {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
  const double scale = s.P + std::abs(s.Q) + std::abs(s.S);
  // Beyond what floats hold with room to spare: no bound.
  if (!(scale < 1e30 && scale > 1e-30)) return {0.0f, 0.0f, 0.0f};
  return {static_cast<float>(s.P - 1e-5 * scale), static_cast<float>(s.Q), static_cast<float>(s.S)};
}

// Uniform value in [0, 1) from 53 bits of the generator.
double Uniform(std::mt19937_64& g) { return static_cast<double>(g() >> 11) * 0x1.0p-53; }

}  // namespace

std::vector<Offset> BuildStencil(int lateral, int vertical) {
  lateral = std::max(lateral, 1);
  vertical = std::max(vertical, 1);
  std::vector<Offset> out;
  for (int dr = -vertical; dr <= vertical; ++dr)
    for (int dc = -lateral; dc <= lateral; ++dc) {
      if ((dr == 0 && dc == 0) || std::gcd(std::abs(dr), std::abs(dc)) != 1) continue;
      Offset o;
      o.dr = dr;
      o.dc = dc;
      o.length = std::hypot(static_cast<double>(dr), static_cast<double>(dc));
      // Rows run south, so travel north is -dr.
      o.sinAz = dc / o.length;
      o.cosAz = -dr / o.length;
      o.pieces = Pieces(dr, dc);
      out.push_back(std::move(o));
    }
  return out;
}

double RateAlong(double b, double c, double dir, double azimuth) {
  return (b * b - c * c) / (b - c * std::cos(azimuth - dir));
}

// A horizontal unit step d = (along the upslope u, across it w) is the slope-plane step
// v = (k d_u, d_w), k = sqrt(1 + t^2), of length L = sqrt(1 + t^2 d_u^2); the head H is the
// engine's horizontal head direction stretched the same way and made a unit vector (divided by
// M = sqrt(1 + t^2 cos^2 delta), delta = dir - up). Its time is L (b - c e.H) / (b^2 - c^2)
// with e = v / L, i.e. (b L - c v.H) / (b^2 - c^2), and
// v.H = (cos(phi - dir) + t^2 cos(delta) cos(phi - up)) / M: linear in (cos phi, sin phi).
namespace {

// The same with the cosines and sines of dir and upslope given.
Slowness SlownessFrom(double b, double c, double dir, double cosDir, double sinDir, double slopeTan, double upslope,
                      double cosUp, double sinUp) {
  const double k = 1.0 / (b * b - c * c);
  const double t2 = slopeTan * slopeTan, cosDelta = std::cos(dir - upslope);
  const double kappa = c * k / std::sqrt(1.0 + t2 * cosDelta * cosDelta);
  return {b * k, kappa * (cosDir + t2 * cosDelta * cosUp), kappa * (sinDir + t2 * cosDelta * sinUp),
          static_cast<float>(slopeTan * cosUp), static_cast<float>(slopeTan * sinUp)};
}

// Cosines and sines remembered by the exact angle: a landscape has a few hundred upslope
// azimuths and many cells share a spread direction, and these take a good part of a model.
class Turns {
 public:
  Turns() {
    for (Slot& s : slots_) s.key = ~std::uint64_t{0};  // a no-number, which no angle here is
  }
  void Of(double angle, double& c, double& s) {
    std::uint64_t key;
    std::memcpy(&key, &angle, sizeof key);
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> 54];
    if (slot.key != key) slot = {key, std::cos(angle), std::sin(angle)};
    c = slot.cos;
    s = slot.sin;
  }

 private:
  struct Slot {
    std::uint64_t key;
    double cos, sin;
  };
  Slot slots_[1024];
};

}  // namespace

Slowness SlownessOf(double b, double c, double dir, double slopeTan, double upslope) {
  return SlownessFrom(b, c, dir, std::cos(dir), std::sin(dir), slopeTan, upslope, std::cos(upslope),
                      std::sin(upslope));
}


namespace {

// The cells' slowness terms, row by row on up to `threads` threads; the grids are read as
// doubles whatever they are held in.
template <class T>
SearchModel Model(int rows, int cols, double cell, const T* fb, const T* fc, const T* fdir, const T* ftan,
                  const T* fup, int lateral, int vertical, const std::vector<char>& removed, SpotSettings spots,
                  int threads) {
  SearchModel m;
  m.rows = std::max(rows, 0);
  m.cols = std::max(cols, 0);
  m.cell = cell;
  const std::size_t n = m.Nodes();
  m.slowness.resize(n);
  m.head.resize(n);
  m.flat.resize(n + 1);
  m.flat[n] = {0.0f, 0.0f, 0.0f};
  std::vector<std::size_t> burnable(static_cast<std::size_t>(m.rows), 0);
  ForEachRow(m.rows, std::max(threads, 1), [&](int row) {
    const std::size_t from = static_cast<std::size_t>(row) * static_cast<std::size_t>(m.cols);
    std::size_t count = 0;
    for (std::size_t i = from; i < from + static_cast<std::size_t>(m.cols); ++i) {
      const double b = fb[i], fcv = fc[i], fd = fdir[i];
      m.head[i] = b + fcv;
      m.slowness[i] = {kInf, 0.0, 0.0, 0.0f, 0.0f};
      m.flat[i] = {std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
      if (!(b > 0) || !std::isfinite(b) || (!removed.empty() && removed[i])) continue;
      double c = std::isfinite(fcv) ? std::clamp(fcv, 0.0, b * (1 - 1e-9)) : 0.0;
      const double d = std::isfinite(fd) ? fd : 0.0;
      double t = ftan ? static_cast<double>(ftan[i]) : 0.0, up = fup ? static_cast<double>(fup[i]) : 0.0;
      if (!(t > 0 && std::isfinite(t) && std::isfinite(up))) t = up = 0.0;
      thread_local Turns dirs, ups;
      double cosDir, sinDir, cosUp, sinUp;
      dirs.Of(d, cosDir, sinDir);
      ups.Of(up, cosUp, sinUp);
      m.slowness[i] = SlownessFrom(b, c, d, cosDir, sinDir, t, up, cosUp, sinUp);
      m.flat[i] = FlatOf(m.slowness[i]);
      ++count;
    }
    burnable[static_cast<std::size_t>(row)] = count;
  });
  for (std::size_t count : burnable) m.burnable += count;
  m.blocked.assign((n + 63) / 64, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (!m.Burnable(i)) m.blocked[i / 64] |= std::uint64_t{1} << (i % 64);
  std::vector<Offset> stencil = BuildStencil(lateral, vertical);
  // The bound of an edge runs over its pieces: edges of one number of pieces together let
  // that loop be laid out in full, the same for each.
  std::stable_sort(stencil.begin(), stencil.end(),
                   [](const Offset& a, const Offset& b) { return a.pieces.size() < b.pieces.size(); });
  for (const Offset& o : stencil) {
    // With both parts odd the segment crosses the corner at its middle, between the cells
    // (dr - 1)/2 or (dr + 1)/2 rows and (dc + 1)/2 or (dc - 1)/2 columns on.
    const bool corner = o.dr % 2 != 0 && o.dc % 2 != 0;
    const int hr = (o.dr - (o.dr > 0 ? 1 : -1)) / 2, hc = (o.dc - (o.dc > 0 ? 1 : -1)) / 2;
    const int sr = o.dr > 0 ? 1 : -1, sc = o.dc > 0 ? 1 : -1;
    SearchModel::Edge e{o.dr, o.dc, static_cast<long long>(o.dr) * m.cols + o.dc, o.length * cell, o.sinAz,
                        o.cosAz, m.pieces.size(), o.pieces.size(), corner,
                        static_cast<long long>(hr + sr) * m.cols + hc, static_cast<long long>(hr) * m.cols + hc + sc};
    const float cosAz = static_cast<float>(o.cosAz), sinAz = static_cast<float>(o.sinAz);
    for (const Piece& p : o.pieces) {
      const float share = static_cast<float>(p.share);
      const int step = p.dr * m.cols + p.dc;
      m.pieces.push_back({step, step * static_cast<int>(sizeof(SearchModel::Flat)), p.share,
                          {share, share * -cosAz, share * -sinAz, 0.0f}});
    }
    if (!m.edges.empty() && m.edges.back().count != e.count) m.groups.push_back(m.edges.size());
    m.edges.push_back(e);
  }
  if (!m.edges.empty()) m.groups.push_back(m.edges.size());
  m.spotting = spots.probability > 0 && spots.distance.size() == n && spots.azimuth.size() == n &&
               spots.speed.size() == n;
  m.spots = std::move(spots);
  return m;
}

}  // namespace

SearchModel BuildModel(const SpreadField& f, int lateral, int vertical, const std::vector<char>& removed,
                       SpotSettings spots, int threads) {
  const std::size_t n = static_cast<std::size_t>(std::max(f.rows, 0)) * static_cast<std::size_t>(std::max(f.cols, 0));
  const bool terrain = f.slopeTan.size() == n && f.upslope.size() == n;
  return Model(f.rows, f.cols, f.cell, f.b.data(), f.c.data(), f.dir.data(), terrain ? f.slopeTan.data() : nullptr,
               terrain ? f.upslope.data() : nullptr, lateral, vertical, removed, std::move(spots), threads);
}

SearchModel BuildModel(const SpreadGrids& g, int lateral, int vertical, const std::vector<char>& removed,
                       SpotSettings spots, int threads) {
  const bool terrain = g.slopeTan && g.upslope;
  return Model(g.rows, g.cols, g.cell, g.b, g.c, g.dir, terrain ? g.slopeTan : nullptr, terrain ? g.upslope : nullptr,
               lateral, vertical, removed, std::move(spots), threads);
}

void SearchWorkspace::Reset(std::size_t n) {
  if (tent_.size() != n) {
    // Whole blocks on huge pages where granted: a lattice's worth of fresh pages is what a
    // single fire's search pays most for.
    tent_.assign(n, kInf);
    rate_.assign(n, -1.0);
    parent_.assign(n, -1);
    settled_.assign((n + 63) / 64, 0);
  } else {
    // The nodes the last fire touched: those that burned and those still queued.
    auto clear = [this](int v) {
      tent_[v] = kInf;
      rate_[v] = -1.0;
      parent_[v] = -1;
      settled_[static_cast<std::size_t>(v) / 64] = 0;
    };
    for (int v : order_) clear(v);
    for (const auto& b : buckets_)
      for (const Entry& e : b) clear(e.node);
  }
  for (auto& b : buckets_) b.clear();
  filled_ = 0;
  last_ = 0;
  order_.clear();
  spots_.clear();
}

namespace {

// Non-negative doubles order as their bit patterns do.
std::uint64_t Bits(double time) {
  std::uint64_t b;
  std::memcpy(&b, &time, sizeof b);
  return b;
}

// Bucket 0 is a min-heap by node.
struct LaterNode {
  template <class E>
  bool operator()(const E& a, const E& b) const {
    return a.node > b.node;
  }
};

}  // namespace

std::size_t SearchWorkspace::Bucket(double time) const {
  const std::uint64_t b = Bits(time);
  // A time below the last taken (only a negative one can be) comes up next.
  if (!(time > 0) || b <= last_) return 0;
  return static_cast<std::size_t>(64 - std::countl_zero(b ^ last_));
}

// Offers node v the time `time` from `link` (see Entry).
void SearchWorkspace::Offer(int v, double time, int link) {
  double& tent = tent_[static_cast<std::size_t>(v)];
  if (!(time < tent)) return;
  tent = time;
  const std::size_t k = Bucket(time);
  std::vector<Entry>& b = buckets_[k];
  b.push_back({time, v, link});
  if (k == 0)
    std::push_heap(b.begin(), b.end(), LaterNode{});
  else
    filled_ |= std::uint64_t{1} << (k - 1);
}

// The queued entry of the earliest time (the lowest node of equal times), or null.
const SearchWorkspace::Entry* SearchWorkspace::Top() {
  const LaterNode later;
  std::vector<Entry>& zero = buckets_[0];
  for (;;) {
    while (!zero.empty()) {
      if (Live(zero.front())) return &zero.front();
      std::pop_heap(zero.begin(), zero.end(), later);
      zero.pop_back();
    }
    if (filled_ == 0) return nullptr;
    const int k = std::countr_zero(filled_) + 1;
    filled_ &= filled_ - 1;
    std::vector<Entry>& from = buckets_[k];
    double least = kInf;
    std::size_t live = 0;
    for (const Entry& e : from)
      if (Live(e)) {
        from[live++] = e;
        least = std::min(least, e.time);
      }
    from.resize(live);
    if (live == 0) continue;
    last_ = Bits(least);
    // Every entry moves to a lower bucket.
    for (const Entry& e : from) {
      const std::size_t to = Bucket(e.time);
      buckets_[to].push_back(e);
      if (to > 0) filled_ |= std::uint64_t{1} << (to - 1);
    }
    from.clear();
    std::make_heap(zero.begin(), zero.end(), later);
  }
}

// Settles the node of the entry Top gave, from where that entry came.
void SearchWorkspace::Pop() {
  std::vector<Entry>& zero = buckets_[0];
  const Entry e = zero.front();
  std::pop_heap(zero.begin(), zero.end(), LaterNode{});
  zero.pop_back();
  const int v = e.node;
  parent_[static_cast<std::size_t>(v)] = e.From();
  settled_[static_cast<std::size_t>(v) / 64] |= std::uint64_t{1} << (v % 64);
  order_.push_back(v);
}

namespace {

// The time (min) an edge takes: its length over the rates of the cells it crosses, summed
// piece by piece in order. Two pieces at a time share one square root instruction; each
// lane does the very operations of Slowness::Along.
inline double EdgeTime(const SearchModel& m, int u, const SearchModel::Edge& e, std::size_t count) {
  const SearchModel::Slowness* slow = m.slowness.data();
  const SearchModel::LinearPiece* pc = &m.pieces[e.first];
  double sum = 0;
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128d cosAz = _mm_set1_pd(e.cosAz), sinAz = _mm_set1_pd(e.sinAz), one = _mm_set1_pd(1.0);
  for (; k + 1 < count; k += 2) {
    const SearchModel::Slowness& a = slow[u + pc[k].step];
    const SearchModel::Slowness& b = slow[u + pc[k + 1].step];
    const __m128d g = _mm_add_pd(_mm_mul_pd(_mm_set_pd(b.Tn, a.Tn), cosAz), _mm_mul_pd(_mm_set_pd(b.Te, a.Te), sinAz));
    const __m128d root = _mm_sqrt_pd(_mm_add_pd(one, _mm_mul_pd(g, g)));
    const __m128d along = _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(_mm_set_pd(b.P, a.P), root), _mm_mul_pd(_mm_set_pd(b.Q, a.Q), cosAz)),
                                     _mm_mul_pd(_mm_set_pd(b.S, a.S), sinAz));
    const __m128d w = _mm_mul_pd(_mm_set_pd(pc[k + 1].share, pc[k].share), along);
    sum += _mm_cvtsd_f64(w);
    sum += _mm_cvtsd_f64(_mm_unpackhi_pd(w, w));
  }
#endif
  for (; k < count; ++k) sum += pc[k].share * slow[u + pc[k].step].Along(e.cosAz, e.sinAz);
  return e.scale * sum;
}

// A lower bound of the sum in EdgeTime (before its scale): the flat-ground slowness of each
// piece, in floats. Two sums halve the chain of dependent additions; the fourth lane holds the
// next cell's p times 0, which may be no number, and is left out.
inline double FlatBound(const SearchModel::Flat* flat, int u, const SearchModel::LinearPiece* pc, std::size_t count) {
#if defined(__SSE2__)
  const char* base = reinterpret_cast<const char*>(flat + u);
  auto term = [&](std::size_t k) {
    return _mm_mul_ps(_mm_loadu_ps(reinterpret_cast<const float*>(base + pc[k].flatOffset)), _mm_load_ps(pc[k].weight));
  };
  __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
  std::size_t k = 0;
  for (; k + 1 < count; k += 2) {
    even = _mm_add_ps(even, term(k));
    odd = _mm_add_ps(odd, term(k + 1));
  }
  if (k < count) even = _mm_add_ps(even, term(k));
  const __m128 acc = _mm_add_ps(even, odd);
  const __m128 sum = _mm_add_ss(_mm_add_ss(acc, _mm_shuffle_ps(acc, acc, 1)), _mm_movehl_ps(acc, acc));
  return static_cast<double>(_mm_cvtss_f32(sum));
#else
  float sum = 0.0f;
  for (std::size_t k = 0; k < count; ++k) {
    const SearchModel::Flat& f = flat[u + pc[k].step];
    const float* w = pc[k].weight;
    sum += f.p * w[0] + f.q * w[1] + f.s * w[2];
  }
  return static_cast<double>(sum);
#endif
}

}  // namespace

namespace {

// Runs body over each group's part [from, to) of a list of edges (ends[g] where group g's part
// ends), with the group's number of pieces as kCount where it is a common one (0 otherwise),
// so that the loops over pieces are laid out in full; after(g) follows each group.
template <class Body, class After>
inline void ForGroups(const SearchModel::Edge* const* list, const std::size_t* ends, std::size_t groups, Body&& body,
                      After&& after) {
  std::size_t from = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t to = ends[g];
    if (from < to) switch (list[from]->count) {
      case 1: body.template operator()<1>(from, to); break;
      case 2: body.template operator()<2>(from, to); break;
      case 3: body.template operator()<3>(from, to); break;
      case 4: body.template operator()<4>(from, to); break;
      case 5: body.template operator()<5>(from, to); break;
      case 6: body.template operator()<6>(from, to); break;
      case 7: body.template operator()<7>(from, to); break;
      case 8: body.template operator()<8>(from, to); break;
      case 9: body.template operator()<9>(from, to); break;
      case 10: body.template operator()<10>(from, to); break;
      default: body.template operator()<0>(from, to); break;
    }
    after(g);
    from = to;
  }
}

}  // namespace

// Offers node u's arrival t to the nodes of its stencil. Each step keeps what passes in a list
// without a branch: which neighbours have burned, and which bounds pass, follow no pattern.
template <bool kBounds>
void SearchWorkspace::Relax(const SearchModel& m, int u, int r, int c, double t) {
  const SearchModel::Flat* flat = m.flat.data();
  const std::uint64_t* settled = settled_.data();
  const std::uint64_t* blocked = m.blocked.data();
  const SearchModel::Edge** open = open_.data();
  std::size_t opened = 0, groupOpen = 0;
  std::size_t* groupEnds = groupEnds_.data();
  const SearchModel::Edge* edges = m.edges.data();
  for (std::size_t g = 0, i = 0; g < m.groups.size(); ++g) {
    for (; i < m.groups[g]; ++i) {
      const SearchModel::Edge& e = edges[i];
      if constexpr (kBounds) {
        const int r2 = r + e.dr, c2 = c + e.dc;
        if (r2 < 0 || r2 >= m.rows || c2 < 0 || c2 >= m.cols) continue;
      }
      const std::size_t v = static_cast<std::size_t>(u + e.step);
      open[opened] = &e;
      opened += ((settled[v / 64] | blocked[v / 64]) >> (v % 64) & 1) ^ 1;
    }
    groupEnds[groupOpen++] = opened;
  }
  const SearchModel::Edge** due = due_.data();
  std::size_t* dueEnds = dueEnds_.data();
  std::size_t passed = 0;
  ForGroups(open, groupEnds, groupOpen, [&]<std::size_t kCount>(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const SearchModel::Edge& e = *open[i];
      // The bound's arrival is never later than the edge's own.
      due[passed] = &e;
      passed += t + e.scale * FlatBound(flat, u, &m.pieces[e.first], kCount ? kCount : e.count) <
                tent_[static_cast<std::size_t>(u + e.step)];
    }
  }, [&](std::size_t g) { dueEnds[g] = passed; });
  // All the times first, free of the queue's branches, so that their square roots overlap.
  double* times = times_.data();
  ForGroups(due, dueEnds, groupOpen, [&]<std::size_t kCount>(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) times[i] = t + EdgeTime(m, u, *due[i], kCount ? kCount : due[i]->count);
  }, [](std::size_t) {});
  for (std::size_t i = 0; i < passed; ++i) {
    const SearchModel::Edge& e = *due[i];
    // Two cells that cannot burn, touching at the corner the edge passes, close it.
    if (e.corner && !std::isfinite(flat[u + e.side1].p) && !std::isfinite(flat[u + e.side2].p)) continue;
    Offer(u + static_cast<int>(e.step), times[i], u);
  }
}

bool SearchWorkspace::Run(const SearchModel& m, const std::vector<int>& ignitions, double maxTime,
                          std::uint64_t seed, const std::atomic<bool>* cancel, std::atomic<double>* progress) {
  const std::size_t n = m.Nodes();
  Reset(n);
  if (n == 0) return true;
  const int rows = m.rows, cols = m.cols;
  for (int v : ignitions) {
    if (v < 0 || static_cast<std::size_t>(v) >= n || !m.Burnable(static_cast<std::size_t>(v))) continue;
    Offer(v, 0.0, -1);
  }
  // Room for every node that can burn, taken once and on huge pages where granted: grown as the
  // fire spread, the list was copied and faulted in afresh at every doubling.
  if (order_.capacity() < m.burnable) {
    order_.reserve(m.burnable);
    platform::PreferHugePages(order_.data(), order_.capacity() * sizeof(int));
  }
  open_.resize(m.edges.size());
  due_.resize(m.edges.size());
  groupEnds_.resize(m.groups.size());
  dueEnds_.resize(m.groups.size());
  times_.resize(m.edges.size());
  const SpotSettings& sp = m.spots;
  std::mt19937_64 gen(seed);
  const double limit = maxTime > 0 ? maxTime : kInf;
  const SearchModel::Slowness* slow = m.slowness.data();

  int reachRows = 0, reachCols = 0;
  for (const SearchModel::Edge& e : m.edges) {
    reachRows = std::max(reachRows, std::abs(e.dr));
    reachCols = std::max(reachCols, std::abs(e.dc));
  }
  std::size_t settled = 0;
  for (;;) {
    const Entry* next = Top();
    if (!next) break;
    const Entry top = *next;
    const int u = top.node;
    const double t = top.time;
    if (t > limit) break;
    Pop();
    if ((++settled & 4095) == 0) {
      if (cancel && cancel->load(std::memory_order_relaxed)) return false;
      if (progress) {
        double p = static_cast<double>(settled) / static_cast<double>(m.burnable);
        if (maxTime > 0) p = std::max(p, t / maxTime);
        progress->store(std::min(p, 0.999));
      }
    }
    const int parent = top.From();
    if (top.Ember()) {
      spots_.push_back({parent, u, tent_[parent], t - sp.delay});
      rate_[u] = m.head[u];
    } else if (parent < 0) {
      rate_[u] = m.head[u];
    } else {
      const double dr = u / cols - parent / cols, dc = u % cols - parent % cols;
      const double len = std::sqrt(dr * dr + dc * dc);
      // The fire's own rate along the edge: the slope-plane length over the time.
      rate_[u] = slow[u].Stretch(-dr / len, dc / len) / slow[u].Along(-dr / len, dc / len);
    }

    const int r = u / cols, c = u % cols;
    // Nodes far enough from the edges of the lattice need no bounds check.
    // (Asking ahead for the stencil's rows of times and bound terms measured slower: near the
    // front they are mostly in cache, and the requests crowd out those for the edge terms.)
    if (r >= reachRows && r < rows - reachRows && c >= reachCols && c < cols - reachCols)
      Relax<false>(m, u, r, c, t);
    else
      Relax<true>(m, u, r, c, t);

    // Embers from this node: whether one catches, then how far it flies (both drawn for
    // every launching node, so the draws follow the order in which nodes burn).
    if (m.spotting && sp.distance[u] > 0) {
      const double catches = Uniform(gen), reach = Uniform(gen);
      if (catches >= sp.probability || !(sp.speed[u] > 0)) continue;
      const double d = reach * sp.distance[u];
      const double x = c + 0.5 + d / m.cell * std::sin(sp.azimuth[u]);
      const double y = r + 0.5 - d / m.cell * std::cos(sp.azimuth[u]);
      if (!(x >= 0 && x < cols && y >= 0 && y < rows)) continue;
      const int v = static_cast<int>(std::floor(y)) * cols + static_cast<int>(std::floor(x));
      if (Settled(static_cast<std::size_t>(v)) || !m.Burnable(static_cast<std::size_t>(v))) continue;
      Offer(v, t + d / sp.speed[u] + sp.delay, -2 - u);
    }
  }
  if (progress) progress->store(1.0);
  return true;
}

SearchResult RunSearch(const SpreadField& f, const SearchSettings& s) {
  SearchResult out;
  SearchModel m = BuildModel(f, s.lateral, s.vertical, s.removed, s.spots);
  const std::size_t n = m.Nodes();
  SearchWorkspace w;
  out.cancelled = !w.Run(m, s.ignitions, s.maxTime, s.spots.seed, s.cancel, s.progress);
  if (out.cancelled) {
    out.arrival.assign(n, -1.0);
    out.parent.assign(n, -1);
    out.rate.assign(n, -1.0);
    return out;
  }
  // The workspace's arrays become the results: parents and rates are -1 until a node burns,
  // and times of nodes that did not burn become -1.
  out.arrival = std::move(w.tent_);
  for (std::size_t v = 0; v < n; ++v)
    if (!w.Settled(v)) out.arrival[v] = -1.0;
  out.parent = std::move(w.parent_);
  out.rate = std::move(w.rate_);
  out.order = std::move(w.order_);
  out.spots = std::move(w.spots_);
  return out;
}

std::vector<double> Influence(const SearchResult& result) {
  std::vector<double> inf(result.arrival.size(), 0.0);
  for (int v : result.order) inf[v] = 1.0;
  for (auto it = result.order.rbegin(); it != result.order.rend(); ++it)
    if (result.parent[*it] >= 0) inf[result.parent[*it]] += inf[*it];
  return inf;
}

}  // namespace engines::mtt
