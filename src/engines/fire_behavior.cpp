#include "engines/fire_behavior.h"

#include <algorithm>
#include <cmath>

#include "engines/lane_math.h"

namespace engines {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kTonsAcreToLbFt2 = 2000.0 / 43560.0;
constexpr double kParticleDensity = 32.0;  // lb/ft3
constexpr double kTotalMineral = 0.0555;
constexpr double kEffectiveMineral = 0.010;
constexpr double kSav10h = 109.0, kSav100h = 30.0;
constexpr double kFtToM = 0.3048;

struct Particle {
  double load = 0, sav = 0, moisture = 0, heat = 0;
};

int SizeClass(double sav) {
  if (sav >= 1200) return 0;
  if (sav >= 192) return 1;
  if (sav >= 96) return 2;
  if (sav >= 48) return 3;
  if (sav >= 16) return 4;
  return 5;
}

double MoistureDamping(double m, double mx) {
  if (mx <= 0) return 0;
  double r = m / mx;
  if (r >= 1.0) return 0;
  return 1.0 - 2.59 * r + 5.11 * r * r - 3.52 * r * r * r;
}

// Weighted sums over one category (dead or live).
struct Category {
  double area = 0, netLoad = 0, moisture = 0, heat = 0, sav = 0, sink = 0, load = 0;
};

Category Summarise(const Particle* p, int n) {
  Category c;
  double area[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    area[i] = p[i].sav * p[i].load / kParticleDensity;
    c.area += area[i];
    c.load += p[i].load;
  }
  if (c.area <= 0) return c;
  double f[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) f[i] = area[i] / c.area;
  for (int i = 0; i < n; ++i) {
    double g = 0;  // weight of the particle's size class
    for (int j = 0; j < n; ++j)
      if (SizeClass(p[j].sav) == SizeClass(p[i].sav)) g += f[j];
    c.netLoad += g * p[i].load * (1.0 - kTotalMineral);
    c.moisture += f[i] * p[i].moisture;
    c.heat += f[i] * p[i].heat;
    c.sav += f[i] * p[i].sav;
    if (p[i].sav > 0) c.sink += f[i] * std::exp(-138.0 / p[i].sav) * (250.0 + 1116.0 * p[i].moisture);
  }
  return c;
}

// The per-cell path calls these several times a cell: kept inline there.
[[gnu::always_inline]] inline double WindFactorOf(const FuelBedState& s, double u) {
  if (u <= 0) return 0;
  if (u == s.cachedWind) return s.cachedWindFactor;
  return s.windC * std::pow(u, s.windB) / s.ratioPowE;
}

[[gnu::always_inline]] inline double WindForFactorOf(const FuelBedState& s, double phi) {
  if (phi <= 0) return 0;
  return std::pow(phi * s.ratioPowE / s.windC, s.invWindB);
}

[[gnu::always_inline]] inline double LengthToBreadthOf(double effectiveWindFtMin) {
  // The fit's coefficients are for the wind in m/s (ft/min x 0.3048 / 60).
  const double u = std::max(effectiveWindFtMin, 0.0) * kFtToM / 60.0;
  const double lb = 0.936 * std::exp(0.2566 * u) + 0.461 * std::exp(-0.1548 * u) - 0.397;
  return std::clamp(lb, 1.0, 8.0);
}

double Eccentricity(double lb) { return std::sqrt(lb * lb - 1.0) / lb; }

}  // namespace

bool FuelModel::Burnable() const {
  return number > 0 && !(number >= 90 && number <= 99) && depth > 0 &&
         (load[0] + load[1] + load[2] + load[3]) > 0;
}

FuelModel FuelModel::FromStandard(const StandardFuelModel& m) {
  FuelModel f;
  f.number = m.number;
  for (int i = 0; i < 5; ++i) f.load[i] = m.load[i];
  f.sav1 = m.sav[0];
  f.savHerb = m.sav[1];
  f.savWoody = m.sav[2];
  f.depth = m.depth;
  f.extinction = m.extinction;
  f.heatDead = m.heatDead;
  f.heatLive = m.heatLive;
  f.dynamic = m.dynamic != 0;
  return f;
}

FuelBedState ComputeFuelBed(const FuelModel& fuel, const Moistures& m) {
  FuelBedState s;
  if (!fuel.Burnable()) return s;
  double herb = fuel.load[3] * kTonsAcreToLbFt2;
  double cured = 0;
  if (fuel.dynamic && herb > 0) cured = std::clamp((1.20 - m.herb) / 0.90, 0.0, 1.0);
  Particle dead[4] = {
      {fuel.load[0] * kTonsAcreToLbFt2, fuel.sav1, m.m1, fuel.heatDead},
      {fuel.load[1] * kTonsAcreToLbFt2, kSav10h, m.m10, fuel.heatDead},
      {fuel.load[2] * kTonsAcreToLbFt2, kSav100h, m.m100, fuel.heatDead},
      {herb * cured, fuel.savHerb, m.m1, fuel.heatDead},
  };
  Particle live[2] = {
      {herb * (1.0 - cured), fuel.savHerb, m.herb, fuel.heatLive},
      {fuel.load[4] * kTonsAcreToLbFt2, fuel.savWoody, m.woody, fuel.heatLive},
  };
  Category d = Summarise(dead, 4), l = Summarise(live, 2);
  double totalArea = d.area + l.area;
  if (d.area <= 0 || totalArea <= 0) return s;
  double fd = d.area / totalArea, fl = l.area / totalArea;

  double sigma = fd * d.sav + fl * l.sav;
  double bulk = (d.load + l.load) / fuel.depth;
  double beta = bulk / kParticleDensity;
  double betaOpt = 3.348 * std::pow(sigma, -0.8189);
  double ratio = beta / betaOpt;
  double aExp = 133.0 * std::pow(sigma, -0.7913);
  double s15 = std::pow(sigma, 1.5);
  double gammaMax = s15 / (495.0 + 0.0594 * s15);
  double gamma = gammaMax * std::pow(ratio, aExp) * std::exp(aExp * (1.0 - ratio));

  // Live moisture of extinction from the fine dead and live loads.
  double liveMx = fuel.extinction;
  if (l.load > 0) {
    double wDead = 0, wDeadM = 0, wLive = 0;
    for (const auto& p : dead)
      if (p.sav > 0) {
        double w = p.load * std::exp(-138.0 / p.sav);
        wDead += w;
        wDeadM += w * p.moisture;
      }
    for (const auto& p : live)
      if (p.sav > 0) wLive += p.load * std::exp(-500.0 / p.sav);
    if (wLive > 0) {
      double fineDeadM = wDead > 0 ? wDeadM / wDead : 0;
      liveMx = 2.9 * (wDead / wLive) * (1.0 - fineDeadM / fuel.extinction) - 0.226;
      liveMx = std::max(liveMx, fuel.extinction);
    }
  }
  double etaS = std::min(0.174 * std::pow(kEffectiveMineral, -0.19), 1.0);
  double ir = gamma * (d.netLoad * d.heat * MoistureDamping(d.moisture, fuel.extinction) * etaS +
                       l.netLoad * l.heat * MoistureDamping(l.moisture, liveMx) * etaS);
  double xi = std::exp((0.792 + 0.681 * std::sqrt(sigma)) * (beta + 0.1)) / (192.0 + 0.2595 * sigma);
  double sink = bulk * (fd * d.sink + fl * l.sink);

  s.burnable = true;
  s.sigma = sigma;
  s.betaRatio = ratio;
  s.reactionIntensity = ir;
  s.ros0 = sink > 0 ? ir * xi / sink : 0;
  s.heatPerArea = ir * 384.0 / sigma;
  s.windC = 7.47 * std::exp(-0.133 * std::pow(sigma, 0.55));
  s.windB = 0.02526 * std::pow(sigma, 0.54);
  s.invWindB = 1.0 / s.windB;
  s.windE = 0.715 * std::exp(-3.59e-4 * sigma);
  s.ratioPowE = std::pow(ratio, s.windE);
  s.slopeK = 5.275 * std::pow(beta, -0.3);
  s.depth = fuel.depth;
  s.phiLimit = WindFactor(s, 0.9 * ir);
  s.lbAtLimit = LengthToBreadth(0.9 * ir);
  s.eccAtLimit = Eccentricity(s.lbAtLimit);
  return s;
}


double WindFactor(const FuelBedState& s, double u) { return WindFactorOf(s, u); }

void CacheWindFactor(FuelBedState& s, double u) {
  s.cachedWind = -1;
  s.cachedWindFactor = WindFactor(s, u);
  s.cachedWind = u;
}

double WindForFactor(const FuelBedState& s, double phi) { return WindForFactorOf(s, phi); }

namespace {

// The wind and slope factors added as vectors, capped at the effective-wind limit.
using Factors = WindSlopeFactors;

// Bearings of the double-typed entry points, remembered: callers ask again and again for the
// same wind direction, and for the same upslope within a cell.
const Bearing& Remembered(Bearing& b, double azimuth) {
  if (azimuth != b.deg) b = Bearing(azimuth);
  return b;
}
thread_local Bearing tWind, tUp;

// With the wind factor phiW already worked out.
[[gnu::always_inline]] inline Factors CombineWith(const FuelBedState& s, double phiW, const Bearing& wind,
                                                 double slopeTan, const Bearing& up) {
  Factors f;
  f.phiS = s.slopeK * slopeTan * slopeTan;
  f.x = phiW * wind.sin + f.phiS * up.sin;
  f.y = phiW * wind.cos + f.phiS * up.cos;
  f.phi = f.unlimited = std::sqrt(f.x * f.x + f.y * f.y);
  if (f.phi > s.phiLimit) {
    f.phi = s.phiLimit;
    f.limited = true;
  }
  return f;
}

[[gnu::always_inline]] inline Factors Combine(const FuelBedState& s, double u, const Bearing& wind, double slopeTan,
                                             const Bearing& up) {
  return CombineWith(s, WindFactorOf(s, u), wind, slopeTan, up);
}

// Azimuth (degrees) of the head: along the combined factor, or up the slope, or downwind.
[[gnu::always_inline]] inline double HeadDirection(const Factors& f, double windTo, double upslope) {
  const double dir = f.unlimited > 0 ? std::atan2(f.x, f.y) / kDeg : (f.phiS > 0 ? upslope : windTo);
  return dir < 0 ? dir + 360.0 : dir;
}

// The wind for a total factor up to its last step: false with the wind itself, or true with the
// base that the wind is a power (1 / windB) of.
[[gnu::always_inline]] inline bool WindForTotalFactorBase(const FuelBedState& s, double phi, double slopeTan,
                                                         const Bearing& wind, const Bearing& up, double& out) {
  out = -1;
  if (!s.burnable || !std::isfinite(phi)) return false;
  const double phiS = s.slopeK * slopeTan * slopeTan;
  out = 0;
  if (phiS >= phi) return false;  // the slope alone is enough
  out = -1;
  if (phi > s.phiLimit) return false;  // beyond the effective-wind limit
  // |phiW w + phiS u| = phi for unit vectors w (wind) and u (upslope): the positive root.
  const double cosT = wind.cos * up.cos + wind.sin * up.sin;  // of the angle between them
  const double sinT = wind.sin * up.cos - wind.cos * up.sin;
  const double phiW = -phiS * cosT + std::sqrt(phi * phi - phiS * phiS * sinT * sinT);
  out = 0;
  if (phiW <= 0) return false;
  out = phiW * s.ratioPowE / s.windC;
  return true;
}

double WindForTotalFactor(const FuelBedState& s, double phi, double slopeTan, const Bearing& wind, const Bearing& up) {
  double v;
  return WindForTotalFactorBase(s, phi, slopeTan, wind, up, v) ? std::pow(v, s.invWindB) : v;
}

}  // namespace

SurfaceSpread ComputeSpread(const FuelBedState& s, double u, double windTo, double slopeTan,
                            double upslope, double adjust) {
  SurfaceSpread r;
  if (!s.burnable) return r;
  const Factors f = Combine(s, u, Remembered(tWind, windTo), slopeTan, Remembered(tUp, upslope));
  double phi = f.phi;
  const double dir = HeadDirection(f, windTo, upslope);
  const double ue = f.limited ? 0.9 * s.reactionIntensity : WindForFactorOf(s, phi);
  r.ros = s.ros0 * (1.0 + phi) * adjust;
  r.direction = dir;
  r.effectiveWind = ue;
  r.lengthToBreadth = f.limited ? s.lbAtLimit : LengthToBreadthOf(ue);
  r.eccentricity = f.limited ? s.eccAtLimit : Eccentricity(r.lengthToBreadth);
  r.backRos = r.ros * (1.0 - r.eccentricity) / (1.0 + r.eccentricity);
  return r;
}

double LengthToBreadth(double effectiveWindFtMin) { return LengthToBreadthOf(effectiveWindFtMin); }

double WindForTotalFactor(const FuelBedState& s, double phi, double slopeTan, double windTo, double upslope) {
  return WindForTotalFactor(s, phi, slopeTan, Remembered(tWind, windTo), Remembered(tUp, upslope));
}

double SpreadAlong(const SurfaceSpread& sp, double azimuth) {
  double theta = (azimuth - sp.direction) * kDeg;
  double e = sp.eccentricity;
  return sp.ros * (1.0 - e) / (1.0 - e * std::cos(theta));
}

double RateAlong(const FireResult& f, double azimuth) {
  const double lb = f.lengthToBreadth, e = std::sqrt(lb * lb - 1.0) / lb;
  return f.rosMMin * (1.0 - e) / (1.0 - e * std::cos((azimuth - f.direction) * kDeg));
}

double CrownFill(double cc) { return cc / 100.0 * kPi / 12.0; }

double WafLogTerm(double h) { return std::log((20.0 + 0.36 * h) / (0.13 * h)); }

double UnshelteredWaf(double h) {
  if (h <= 0) return 0;
  return 1.83 / WafLogTerm(h);
}

double ShelteredWaf(double cc, double h) {
  const double f = CrownFill(cc);
  if (f <= 0 || h <= 0) return 0;
  return ShelteredWafOf(f, h, WafLogTerm(h));
}

bool ShelteredByCanopy(double cc, double standHeightFt) { return CrownFill(cc) >= 0.05 && standHeightFt > 0; }

double WindAdjustmentFactor(double depth, double cc, double standHeightFt) {
  return ShelteredByCanopy(cc, standHeightFt) ? ShelteredWaf(cc, standHeightFt) : UnshelteredWaf(depth);
}

double SurfaceFlameLength(double fli) { return fli > 0 ? 0.0775 * std::pow(fli, 0.46) : 0; }

double CrownFlameLength(double fli) {
  const double x = fli / kKWmPerBtuFtS;
  return fli > 0 ? 0.2 * std::cbrt(x * x) * kFtToM : 0;
}

double CrownInitiationIntensity(double cbh, double fmc) {
  const double x = 0.010 * std::max(cbh, 0.0) * (460.0 + 25.9 * fmc);
  return x * std::sqrt(x);
}

FireResult ComputeFire(const FuelBedState& s, const FuelBedState& s10, double wind20,
                       double waf, double windTo, double slopeTan, double upslope,
                       const CrownInput& crown, double adjust, bool shape) {
  return ComputeFire(s, s10, wind20, waf, Remembered(tWind, windTo), slopeTan, Remembered(tUp, upslope), crown,
                     adjust, shape);
}

FireResult ComputeFire(const FuelBedState& s, const FuelBedState& s10, double wind20,
                       double waf, const Bearing& windTo, double slopeTan, const Bearing& upslope,
                       const CrownInput& crown, double adjust, bool shape) {
  FireWork w{&s, &s10, wind20, waf, windTo, slopeTan, &upslope, crown, adjust, shape, {}, {}, {}, {}};
  ComputeFires(&w, 1);
  return w.r;
}

namespace {

// Cells a stage takes at a time, and the arguments of its elementary functions gathered from
// those that need them (three a cell at most).
constexpr int kLanes = 64;
struct Gathered {
  int at[3 * kLanes];
  double x[3 * kLanes], y[3 * kLanes], r[3 * kLanes];
  int n = 0;
  void Add(int k, double a, double b = 0) {
    at[n] = k;
    x[n] = a;
    y[n] = b;
    ++n;
  }
};

// The wind factor (as WindFactorOf) of each cell k for which wind(k, bed, u) names a bed and a
// midflame wind, into phiW[k]: zero and cached ones at once, the others as powers side by side.
template <typename Wind>
void WindFactors(int n, double* phiW, Wind&& wind) {
  Gathered g;
  const FuelBedState* bed[kLanes];
  for (int k = 0; k < n; ++k) {
    double u;
    if (!wind(k, bed[k], u)) continue;
    const FuelBedState& s = *bed[k];
    if (u <= 0) phiW[k] = 0;
    else if (u == s.cachedWind) phiW[k] = s.cachedWindFactor;
    else g.Add(k, u, s.windB);
  }
  PowEach(g.x, g.y, g.r, g.n);
  for (int j = 0; j < g.n; ++j) {
    const FuelBedState& s = *bed[g.at[j]];
    phiW[g.at[j]] = s.windC * g.r[j] / s.ratioPowE;
  }
}

// Wind and slope factors, head rate.
void SpreadStage(FireWork* w, int n) {
  double phiW[kLanes];
  WindFactors(n, phiW, [w](int k, const FuelBedState*& bed, double& u) {
    bed = w[k].s;
    u = w[k].wind20 * w[k].waf;
    return bed->burnable;
  });
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    const FuelBedState& s = *c.s;
    if (!s.burnable) continue;
    Factors& f = c.f;
    const Bearing &wind = c.windTo, &up = *c.upslope;
    f.phiS = s.slopeK * c.slopeTan * c.slopeTan;
    f.x = phiW[k] * wind.sin + f.phiS * up.sin;
    f.y = phiW[k] * wind.cos + f.phiS * up.cos;
    f.phi = f.unlimited = std::sqrt(f.x * f.x + f.y * f.y);
    if (f.phi > s.phiLimit) {
      f.phi = s.phiLimit;
      f.limited = true;
    }
    c.sp.ros = s.ros0 * (1.0 + f.phi) * c.adjust;
  }
}

// The head's azimuth (degrees): along the combined factor, or up the slope, or downwind.
void DirectionStage(FireWork* w, int n) {
  Gathered g;
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    if (!c.s->burnable) continue;
    if (c.f.unlimited > 0) g.Add(k, c.f.x, c.f.y);
    else c.sp.direction = c.f.phiS > 0 ? c.upslope->deg : c.windTo.deg;
  }
  Atan2Each(g.x, g.y, g.r, g.n);
  for (int j = 0; j < g.n; ++j) w[g.at[j]].sp.direction = g.r[j] / kDeg;
  for (int k = 0; k < n; ++k)
    if (w[k].s->burnable && w[k].sp.direction < 0) w[k].sp.direction += 360.0;
}

// The effective wind and length-to-breadth (only for cells that ask for the fire's shape).
void ShapeStage(FireWork* w, int n) {
  Gathered g;
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    const FuelBedState& s = *c.s;
    if (!s.burnable || !c.shape) continue;
    if (c.f.limited) c.sp.effectiveWind = 0.9 * s.reactionIntensity;
    else if (c.f.phi <= 0) c.sp.effectiveWind = 0;
    else g.Add(k, c.f.phi * s.ratioPowE / s.windC, s.invWindB);
  }
  PowEach(g.x, g.y, g.r, g.n);
  for (int j = 0; j < g.n; ++j) w[g.at[j]].sp.effectiveWind = g.r[j];
  // The fit's coefficients are for the wind in m/s (ft/min x 0.3048 / 60).
  g.n = 0;
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    const FuelBedState& s = *c.s;
    if (!s.burnable || !c.shape) continue;
    if (c.f.limited) {
      c.sp.lengthToBreadth = s.lbAtLimit;
      c.sp.eccentricity = s.eccAtLimit;
      continue;
    }
    const double u = std::max(c.sp.effectiveWind, 0.0) * kFtToM / 60.0;
    g.Add(k, 0.2566 * u);
    g.Add(k, -0.1548 * u);
  }
  ExpEach(g.x, g.r, g.n);
  for (int j = 0; j < g.n; j += 2) {
    SurfaceSpread& sp = w[g.at[j]].sp;
    sp.lengthToBreadth = std::clamp(0.936 * g.r[j] + 0.461 * g.r[j + 1] - 0.397, 1.0, 8.0);
    sp.eccentricity = Eccentricity(sp.lengthToBreadth);
  }
}

void CrownStage(FireWork* w, int n);
void CrownFractionStage(FireWork* w, int n);

// Flame length and the ellipse.
void FlameStage(FireWork* w, int n) {
  Gathered g, crowning;
  for (int k = 0; k < n; ++k) {
    FireResult& r = w[k].r;
    if (!w[k].s->burnable) continue;
    r.flameM = 0;
    if (!(r.fliKWm > 0)) continue;
    if (r.crownClass == kCrownPassive || r.crownClass == kCrownActive) {
      const double x = r.fliKWm / kKWmPerBtuFtS;
      crowning.Add(k, x * x);
    } else {
      g.Add(k, r.fliKWm, 0.46);
    }
  }
  PowEach(g.x, g.y, g.r, g.n);
  for (int j = 0; j < g.n; ++j) w[g.at[j]].r.flameM = 0.0775 * g.r[j];
  // As CrownFlameLength: 0.2 (I / 3.4613)^(2/3) ft.
  CbrtEach(crowning.x, crowning.r, crowning.n);
  for (int j = 0; j < crowning.n; ++j) w[crowning.at[j]].r.flameM = 0.2 * crowning.r[j] * kFtToM;
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    if (!c.s->burnable || !c.shape) continue;
    FireResult& r = c.r;
    const double ros = r.rosMMin;
    const double e = c.sp.eccentricity;
    const double back = ros * (1.0 - e) / (1.0 + e);
    r.ellB = (ros + back) / 2.0;
    r.ellC = r.ellB - back;
    r.ellA = r.ellB / c.sp.lengthToBreadth;
  }
}

}  // namespace

void ComputeFires(FireWork* w, int n) {
  for (int b = 0; b < n; b += kLanes) {
    FireWork* c = w + b;
    const int m = std::min(kLanes, n - b);
    SpreadStage(c, m);
    DirectionStage(c, m);
    ShapeStage(c, m);
    CrownStage(c, m);
    CrownFractionStage(c, m);
    FlameStage(c, m);
  }
}

namespace {

// Surface intensity, crown thresholds, torching and crowning winds.
void CrownStage(FireWork* w, int n) {
  // Crowning and torching winds: powers.
  enum Kind { kCrowning, kTorching };
  Gathered g;
  int kind[3 * kLanes];
  auto add = [&](int k, Kind what, double x, double y) {
    kind[g.n] = what;
    g.Add(k, x, y);
  };
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    const FuelBedState &s = *c.s, &s10 = *c.s10;
    if (!s.burnable) continue;
    const SurfaceSpread& sp = c.sp;
    const CrownInput& crown = c.crown;
    FireResult& r = c.r;
    CrownThresholds& t = c.t;
    t.rs = sp.ros * kFtToM;
    t.hpa = s.heatPerArea * kKJm2PerBtuFt2;
    const double rs = t.rs, hpa = t.hpa;
    double fli = hpa * rs / 60.0;
    r.surfaceRosMMin = rs;
    r.surfaceFliKWm = fli;
    r.reactionKWm2 = s.reactionIntensity * kKJm2PerBtuFt2 / 60.0;
    r.direction = sp.direction;
    r.lengthToBreadth = sp.lengthToBreadth;
    r.effectiveWindFtMin = sp.effectiveWind;
    r.crownClass = kCrownSurface;
    t.present = crown.cbdKgM3 > 0 && crown.standHeightM > 0 && s10.burnable;
    if (!t.present) continue;
    double i0 = CrownInitiationIntensity(crown.cbhM, crown.foliarMoisturePct);
    t.rInit = hpa > 0 ? 60.0 * i0 / hpa : 0;
    t.rac = CriticalActiveRate(crown.cbdKgM3);
    t.initiated = fli > 0 && fli >= i0;  // a fire that does not spread lights no crown
    // Torching index: the 20-ft wind at which the surface fire reaches the initiation rate;
    // crowning index: the one at which the active crown rate reaches the critical rate.
    const bool needW10 = crown.crowningIndex || (crown.method != 0 && t.initiated);
    t.w10 = -1;
    double base;
    if (needW10 && WindForTotalFactorBase(s10, t.rac / (3.34 * s10.ros0 * kFtToM) - 1.0, c.slopeTan, c.windTo,
                                          *c.upslope, base))
      add(k, kCrowning, base, s10.invWindB);
    else if (needW10)
      t.w10 = base;
    if (crown.torchingIndex && s.ros0 > 0 && c.waf > 0) {
      if (WindForTotalFactorBase(s, t.rInit / (s.ros0 * c.adjust * kFtToM) - 1.0, c.slopeTan, c.windTo, *c.upslope,
                                 base))
        add(k, kTorching, base, s.invWindB);
      else if (base >= 0)
        r.torchingIndexMph = base / c.waf / 88.0;
    }
  }
  PowEach(g.x, g.y, g.r, g.n);
  for (int j = 0; j < g.n; ++j) {
    FireWork& c = w[g.at[j]];
    if (kind[j] == kCrowning) c.t.w10 = g.r[j];
    else c.r.torchingIndexMph = g.r[j] / c.waf / 88.0;
  }
  // Fuel model 10's wind factors at 0.4 x the 20-ft wind.
  double phiW10[kLanes];
  WindFactors(n, phiW10, [w](int k, const FuelBedState*& bed, double& u) {
    bed = w[k].s10;
    u = 0.4 * w[k].wind20;
    return w[k].s->burnable && w[k].t.present;
  });
  for (int k = 0; k < n; ++k) {
    FireWork& c = w[k];
    if (!c.s->burnable || !c.t.present) continue;
    const FuelBedState& s10 = *c.s10;
    c.t.rc = 3.34 * (s10.ros0 * (1.0 + CombineWith(s10, phiW10[k], c.windTo, c.slopeTan, *c.upslope).phi) * 1.0) *
             kFtToM;
    if (c.t.w10 >= 0 && c.crown.crowningIndex) c.r.crowningIndexMph = c.t.w10 / 0.4 / 88.0;
  }
}

// Crown fraction burned, class, final rate and intensity.
void CrownFractionStage(FireWork* w, int n) {
  // The surface rate at the crowning wind, where the crown fraction needs it.
  double phiWsa[kLanes];
  bool wantSa[kLanes];
  WindFactors(n, phiWsa, [w, &wantSa](int k, const FuelBedState*& bed, double& u) {
    const FireWork& c = w[k];
    bed = c.s;
    u = c.t.w10 / 0.4 * c.waf;
    wantSa[k] = bed->burnable && c.t.present && c.crown.method != 0 && c.t.initiated && c.t.w10 >= 0;
    return wantSa[k];
  });
  for (int k = 0; k < n; ++k) {
    FireWork& fw = w[k];
    const FuelBedState& s = *fw.s;
    if (!s.burnable) continue;
    const CrownInput& crown = fw.crown;
    const CrownThresholds& t = fw.t;
    FireResult& r = fw.r;
    const double rs = t.rs, hpa = t.hpa;
    double ros = rs;
    double hpaTotal = hpa;
    if (t.present) {
      const double rInit = t.rInit, rc = t.rc, rac = t.rac;
      const bool initiated = t.initiated;
      bool active = rc >= rac;
      double cfb = 0;
      if (crown.method == 0) {
        if (initiated) {
          cfb = std::max(0.0, 1.0 - std::exp(-0.23 * (rs - rInit)));
          r.crownClass = active ? kCrownActive : kCrownPassive;
        }
      } else if (!initiated) {
        r.crownClass = active ? kCrownConditional : kCrownSurface;
      } else {
        r.crownClass = active ? kCrownActive : kCrownPassive;
        // Surface rate at which the active crown rate would reach the critical rate: the 20-ft
        // wind behind the fuel-model-10 factor that gives 3.34 * R10 = rac (the crowning index).
        double rSA = HUGE_VAL;
        if (wantSa[k])
          rSA = s.ros0 * (1.0 + CombineWith(s, phiWsa[k], fw.windTo, fw.slopeTan, *fw.upslope).phi) * fw.adjust *
                kFtToM;
        if (!active && rSA <= rs) {
          // More wind lowers this fire (it runs against the wind, downslope wind): the crowning
          // index belongs to a fire running the other way, so the crown is full only at the
          // critical active rate. Linear from initiation up to it.
          cfb = rac > rInit ? std::clamp((rs - rInit) / (rac - rInit), 0.0, 1.0) : 1.0;
        } else if (rSA <= rInit) {
          cfb = 1.0;
        } else if (std::isfinite(rSA)) {
          // Linear between initiation and the rate at which the crown fire becomes fully active.
          cfb = std::clamp((rs - rInit) / (rSA - rInit), 0.0, 1.0);
        }
      }
      cfb = std::min(cfb, 1.0);
      if (initiated) {
        if (rc > rs) ros = rs + cfb * (rc - rs);
        double cfl = crown.cbdKgM3 * std::max(crown.standHeightM - crown.cbhM, 0.0);
        hpaTotal = hpa + cfb * cfl * 18000.0;
      }
      r.cfb = cfb;
    }
    r.rosMMin = ros;
    r.hpaKJm2 = hpaTotal;
    r.fliKWm = hpaTotal * ros / 60.0;
  }
}

}  // namespace

}  // namespace engines
