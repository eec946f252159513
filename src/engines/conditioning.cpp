#include "engines/conditioning.h"

#include "engines/parallel_rows.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace engines {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLapseCPerM = -0.0065;
const int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The sticks: radius (m) of the 1-, 10-, 100- and 1000-hour classes; the radii grow by sqrt(10)
// from class to class so that diffusion times grow tenfold. Sub-steps per hour keep the
// implicit steps short beside each class's fastest change.
constexpr double kRadiusM[4] = {0.0020, 0.0064, 0.0200, 0.0640};
constexpr int kStepsPerHour[4] = {6, 3, 2, 1};
constexpr int kRainStepsPerHour = 45;  // 80 s

constexpr double kWoodDensity = 400.0;      // kg/m3, oven dry
constexpr double kWaterDensity = 1000.0;    // kg/m3
constexpr double kGasConstant = 8.314;      // J/mol/K
constexpr double kLatentHeat = 2.45e6;      // J/kg
constexpr double kStefan = 5.67e-8;         // W/m2/K4
constexpr double kEmissivity = 0.9;         // of weathered wood
constexpr double kAbsorptivity = 0.6;       // of sunlight
constexpr double kFibreSaturation = 0.30;   // bound water ends here
constexpr double kMaxMoisture = 0.35;       // the most rain brings the surface to
constexpr double kVapourTransfer = 1.0e-6;  // m/s, surface towards the isotherm
constexpr double kLiquidTransfer = 1.0e-5;  // m/s, surface towards kMaxMoisture in rain
// Bound-water diffusion across the grain: the cell-wall activation energy (38500 - 29000 m)
// J/mol with a prefactor that makes the 0.64 cm stick's lag about ten hours at 25 C and 12 %.
constexpr double kDiffusionPrefactor = 2.8e-4;  // m2/s
constexpr double kNearFuelWind = 1.0;           // m/s, sheltered air among surface fuels
// The sunlit ground warms the air among the fuels lying on it: with the stick's own absorbed sun
// this puts a 1-h stick in full sun (1000 W/m2) about 14 K above the air, the 25 F that
// fire-danger practice adds to fine fuels under clear skies.
constexpr double kGroundWarming = 0.0115;       // K per W/m2 of sun on the ground

int DayOfYear(int month, int day) { return (month >= 1 && month <= 12) ? kDaysBefore[month] + day : day; }

double FtoC(double f) { return (f - 32.0) / 1.8; }

// The sticks' exponentials and logarithms from additions, multiplications and bit operations
// only, so that a loop of them vectorises (the library's are a call per value); each is within
// a few ulps of the library's.

// e^x: x = k ln 2 + r with |r| <= ln 2 / 2, e^r by its series to r^13, and 2^k put in the
// exponent bits. The bounds keep 2^k a normal number (e^708 is 3e307).
inline double ExpOf(double x) {
  x = std::max(x, -708.0);
  x = std::min(x, 708.0);
  constexpr double kLog2e = 1.4426950408889634, kShift = 0x1.8p52;  // adding kShift rounds to an integer
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  const double shifted = x * kLog2e + kShift;
  const double k = shifted - kShift;
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;
  double p = 1.0 / 6227020800.0;
  for (const double c : {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0,
                         1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0})
    p = p * r + c;
  // The low bits of shifted hold k; the shift drops kShift's own bits.
  return p * std::bit_cast<double>((std::bit_cast<std::uint64_t>(shifted) + 1023) << 52);
}

// ln x for x > 0 (normal): x = 2^e m with m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| < 0.172, by its series to s^23.
inline double LogOf(double x) {
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1, kOne = std::uint64_t{1023} << 52;
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  double m = std::bit_cast<double>((bits & kMantissa) | kOne);
  // The exponent as a double through the 2^52 trick (no integer conversion instruction needed).
  double e = std::bit_cast<double>((bits >> 52) | (std::uint64_t{0x433} << 52)) - 0x1p52 - 1023.0;
  const bool above = m > 1.4142135623730951;
  m = above ? 0.5 * m : m;
  e = above ? e + 1.0 : e;
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double p = 1.0 / 23.0;
  for (const double c : {1.0 / 21.0, 1.0 / 19.0, 1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0,
                         1.0 / 5.0, 1.0 / 3.0, 1.0})
    p = p * s2 + c;
  return e * kLn2Hi + (e * kLn2Lo + 2.0 * s * p);
}

// ln(1 + x) for x > -1, exact to the rounding of 1 + x for small x.
inline double Log1pOf(double x) {
  const double u = 1.0 + x;
  return LogOf(u) - ((u - 1.0) - x) / u;
}

// x^y for x >= 0 and y > 0.
inline double PowOf(double x, double y) {
  return x > 0 ? ExpOf(y * LogOf(std::max(x, 1e-300))) : 0.0;
}

// Saturation vapour pressure (hPa).
double SatVapour(double tC) { return 6.1078 * ExpOf(17.269 * tC / (tC + 237.3)); }

// Hours since the start of the year 1, wrapping at the year end so that a period over New Year
// keeps its order.
double HourStamp(int doy, double hour) { return (doy - 1) * 24.0 + hour; }

// Fitted to the fire-danger equilibrium relations over 0-40 C and 10-90 % (within half a point);
// temperature matters little beside humidity. Dew holds the surface at fibre saturation.
double Isotherm(double tC, double h) {
  h = std::min(std::max(h, 0.0), 0.995);
  const double c1 = 0.1253 - 0.000396 * tC, c2 = 0.657;
  return std::min(std::max(c1 * PowOf(-Log1pOf(-h), c2), 0.0), kFibreSaturation);
}

// Thermal conductivity (W/m/K) and volumetric heat capacity (J/m3/K) of moist wood.
double Conductivity(double m) {
  return 0.4 * (0.1941 + 0.4064 * std::min(m, kFibreSaturation)) + 0.01864;
}
double HeatCapacity(double tC, double m) {
  return kWoodDensity * (103.1 + 3.867 * (tC + 273.15) + 4186.0 * m);
}

// Convective transfer (W/m2/K) to a cylinder of the radius across a light wind.
double Convection(double radius) {
  double re = kNearFuelWind * 2.0 * radius / 1.6e-5, c, e;
  if (re < 40) c = 0.911, e = 0.385;
  else if (re < 4000) c = 0.683, e = 0.466;
  else c = 0.193, e = 0.618;
  return 0.026 * c * std::pow(re, e) / (2.0 * radius);
}

// Control areas of the radial nodes (per radian, so that they sum to a^2/2) for node spacing dr.
struct Geometry {
  double dr, area[FuelStick::kNodes], face[FuelStick::kNodes];  // face[j]: radius between j and j+1
  double conduct[FuelStick::kNodes];                             // face[j] / dr
  explicit Geometry(double radius) {
    const int n = FuelStick::kNodes;
    dr = radius / (n - 1);
    for (int j = 0; j < n; ++j) {
      area[j] = j == 0 ? dr * dr / 8 : (j == n - 1 ? radius * dr / 2 - dr * dr / 8 : j * dr * dr);
      face[j] = (j + 0.5) * dr;
      conduct[j] = face[j] / dr;
    }
  }
};

const Geometry& GeometryOf(int size) {
  static const Geometry g[4] = {Geometry(kRadiusM[0]), Geometry(kRadiusM[1]), Geometry(kRadiusM[2]),
                                Geometry(kRadiusM[3])};
  return g[size];
}

double ConvectionOf(int size) {
  static const double h[4] = {Convection(kRadiusM[0]), Convection(kRadiusM[1]), Convection(kRadiusM[2]),
                              Convection(kRadiusM[3])};
  return h[size];
}

// The solver below steps W sticks of one class at once: every loop runs over the sticks
// innermost, so the divisions of the tridiagonal solves, whose chain along the radius a single
// stick waits on, overlap across sticks. Each stick sees exactly the operations that it would
// alone (no fused or reordered arithmetic), so its results do not depend on its neighbours.
constexpr int kN = FuelStick::kNodes;

// Backward Euler on the radial nodes: cap_j (u'_j - u_j)/dt = sum of face fluxes + surface.
// cond[j] is the conductance between j and j+1; the surface adds sDiag u' and sRhs. Each pivot
// is divided once and its reciprocal reused.
template <int W>
inline void ImplicitRadial(double (*u)[W], const double (*cap)[W], const double (*cond)[W],
                                                 const double* sDiag, const double* sRhs, const double* perSecond) {
  constexpr int n = kN;
  double di[n][W], rhs[n][W], inv[n][W];
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < W; ++l) {
      const double left = j > 0 ? cond[j - 1][l] : 0.0, right = j < n - 1 ? cond[j][l] : 0.0;
      const double c = cap[j][l] * perSecond[l];
      di[j][l] = c + left + right;
      rhs[j][l] = c * u[j][l];
    }
  for (int l = 0; l < W; ++l) {
    di[n - 1][l] += sDiag[l];
    rhs[n - 1][l] += sRhs[l];
    inv[0][l] = 1.0 / di[0][l];
  }
  // Sub-diagonal j is -cond[j - 1], super-diagonal j is -cond[j].
  for (int j = 1; j < n; ++j)
    for (int l = 0; l < W; ++l) {
      const double f = -cond[j - 1][l] * inv[j - 1][l];
      di[j][l] += f * cond[j - 1][l];
      rhs[j][l] -= f * rhs[j - 1][l];
      inv[j][l] = 1.0 / di[j][l];
    }
  for (int l = 0; l < W; ++l) u[n - 1][l] = rhs[n - 1][l] * inv[n - 1][l];
  for (int j = n - 2; j >= 0; --j)
    for (int l = 0; l < W; ++l) u[j][l] = (rhs[j][l] + cond[j][l] * u[j + 1][l]) * inv[j][l];
}

// One implicit water step of seconds[l] for each stick. Wetter wood moves water much faster,
// so the diffusivities are taken at the moisture halfway through the step (found by
// re-solving), not at its start: otherwise a long step under rain sees the dry wood's slow
// diffusion throughout.
template <int W>
inline void SolveWater(double (*m)[W], const double (*temp)[W], const Geometry& g,
                                             const double* sDiag, const double* sRhs, const double* seconds) {
  constexpr int n = kN;
  double start[n][W], cap[n][W], cond[n][W], rtInv[n][W], arg[n][W], perSecond[W], faceDiffusion[n];
  for (int l = 0; l < W; ++l) perSecond[l] = 1.0 / seconds[l];
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < W; ++l) {
      start[j][l] = m[j][l];
      cap[j][l] = g.area[j];
    }
  // 1 / R T at the faces: the temperatures hold over the step.
  for (int j = 0; j < n - 1; ++j) {
    faceDiffusion[j] = g.conduct[j] * kDiffusionPrefactor;
    for (int l = 0; l < W; ++l) rtInv[j][l] = 1.0 / (kGasConstant * (0.5 * (temp[j][l] + temp[j + 1][l]) + 273.15));
  }
  for (int pass = 0; pass < 3; ++pass) {
    for (int j = 0; j < n - 1; ++j)
      for (int l = 0; l < W; ++l) {
        const double mid = 0.25 * (start[j][l] + start[j + 1][l] + m[j][l] + m[j + 1][l]);
        const double eb = 38500.0 - 29000.0 * std::clamp(mid, 0.0, kFibreSaturation);
        arg[j][l] = -eb * rtInv[j][l];
      }
    // The bound-water diffusivity of each face.
    for (int j = 0; j < n - 1; ++j)
      for (int l = 0; l < W; ++l) arg[j][l] = ExpOf(arg[j][l]);
    for (int j = 0; j < n - 1; ++j)
      for (int l = 0; l < W; ++l) {
        cond[j][l] = faceDiffusion[j] * arg[j][l];
        m[j][l] = start[j][l];
      }
    for (int l = 0; l < W; ++l) m[n - 1][l] = start[n - 1][l];
    ImplicitRadial<W>(m, cap, cond, sDiag, sRhs, perSecond);
  }
}

// The air of each stick over a step, with what holds for the whole step worked out once.
template <int W>
struct LaneAir {
  double rainRate[W];   // m/s
  double vapour[W];     // hPa
  double fuelAirC[W];   // C, the air among the fuels
  double sDiag[W];      // the surface's heat exchange, linearised about the air
  double qFixed[W];     // absorbed sun less the long-wave loss to the open sky, W/m2
  double h[W];          // W/m2/K
};

// One sub-step of seconds for every stick; every stick takes rain or none alike.
template <int W>
inline void SubStep(StickNodes<W>& s, int size, const LaneAir<W>& air, bool raining, double dt) {
  const Geometry& g = GeometryOf(size);
  const double a = kRadiusM[size];
  constexpr int n = kN;
  double cap[n][W], cond[n][W], sRhs[W], sDiag[W], seconds[W];
  for (int l = 0; l < W; ++l) seconds[l] = dt;

  // Heat: conduction along the radius; at the surface, absorbed sun, long-wave loss to the open
  // sky, convection and radiation exchange with the air (linearised about it), and the latent
  // heat of the water leaving.
  for (int l = 0; l < W; ++l) {
    const double q = air.qFixed[l] - kLatentHeat * s.vapourOut[l];
    sRhs[l] = a * (q + air.h[l] * air.fuelAirC[l]);
  }
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < W; ++l) {
      cap[j][l] = HeatCapacity(s.temp[j][l], s.moist[j][l]) * g.area[j];
      if (j < n - 1) cond[j][l] = g.conduct[j] * Conductivity(0.5 * (s.moist[j][l] + s.moist[j + 1][l]));
    }
  double perSecond[W];
  for (int l = 0; l < W; ++l) perSecond[l] = 1.0 / dt;
  ImplicitRadial<W>(s.temp, cap, cond, air.sDiag, sRhs, perSecond);

  // Bound water: diffusion along the radius; the surface moves towards the isotherm of the air
  // at its own temperature (same vapour pressure), or takes up rain.
  if (!raining) {
    double target[W];
    for (int l = 0; l < W; ++l) {
      const double ts = s.temp[n - 1][l];
      target[l] = Isotherm(ts, air.vapour[l] / SatVapour(ts));
      sDiag[l] = a * kVapourTransfer;
      sRhs[l] = a * kVapourTransfer * target[l];
    }
    SolveWater<W>(s.moist, s.temp, g, sDiag, sRhs, seconds);
    for (int l = 0; l < W; ++l)
      s.vapourOut[l] = std::max(0.0, -kVapourTransfer * (target[l] - s.moist[n - 1][l])) * kWoodDensity;
    return;
  }
  // Rain: the stick catches it across its width and its surface takes all of it while it can
  // (below wet), then only what the transfer towards kMaxMoisture lets in; the rest runs off.
  // Where the surface reaches wet within the sub-step, the sub-step is split there, so that
  // the uptake does not depend on the sub-step's length. Sticks that need no part of it solve
  // it all the same and keep their own nodes.
  double wet[W], soak[W], zero[W], catchRhs[W];
  bool soaking = false;
  for (int l = 0; l < W; ++l) {
    const double caught = kWaterDensity / kWoodDensity * air.rainRate[l] / kPi;
    wet[l] = kMaxMoisture - caught / kLiquidTransfer;
    soak[l] = 0;  // seconds of the sub-step taking the whole catch
    zero[l] = 0.0;
    catchRhs[l] = a * caught;
    soaking = soaking || s.moist[n - 1][l] < wet[l];
  }
  if (soaking) {
    double trial[n][W];
    std::copy(&s.moist[0][0], &s.moist[0][0] + n * W, &trial[0][0]);
    SolveWater<W>(trial, s.temp, g, zero, catchRhs, seconds);
    bool split = false;
    for (int l = 0; l < W; ++l) {
      const double ms = s.moist[n - 1][l];
      if (!(ms < wet[l])) continue;
      soak[l] = trial[n - 1][l] <= wet[l] ? dt : dt * (wet[l] - ms) / (trial[n - 1][l] - ms);
      if (soak[l] >= dt)
        for (int j = 0; j < n; ++j) s.moist[j][l] = trial[j][l];
      else
        split = split || soak[l] > 0;
    }
    if (split) {
      double part[n][W], partSeconds[W];
      std::copy(&s.moist[0][0], &s.moist[0][0] + n * W, &part[0][0]);
      for (int l = 0; l < W; ++l) partSeconds[l] = soak[l] > 0 && soak[l] < dt ? soak[l] : dt;
      SolveWater<W>(part, s.temp, g, zero, catchRhs, partSeconds);
      for (int l = 0; l < W; ++l)
        if (soak[l] > 0 && soak[l] < dt)
          for (int j = 0; j < n; ++j) s.moist[j][l] = part[j][l];
    }
  }
  bool rest = false;
  for (int l = 0; l < W; ++l) {
    rest = rest || soak[l] < dt;
    sDiag[l] = a * kLiquidTransfer;
    sRhs[l] = a * kLiquidTransfer * kMaxMoisture;
    seconds[l] = soak[l] < dt ? dt - soak[l] : dt;
  }
  if (rest) {
    double after[n][W];
    std::copy(&s.moist[0][0], &s.moist[0][0] + n * W, &after[0][0]);
    SolveWater<W>(after, s.temp, g, sDiag, sRhs, seconds);
    for (int l = 0; l < W; ++l)
      if (soak[l] < dt)
        for (int j = 0; j < n; ++j) s.moist[j][l] = after[j][l];
  }
  for (int j = 0; j < n; ++j)
    for (int l = 0; l < W; ++l) s.moist[j][l] = std::min(s.moist[j][l], kMaxMoisture);
  for (int l = 0; l < W; ++l) s.vapourOut[l] = 0;
}

template <int W>
inline void MeanMoisture(const StickNodes<W>& s, int size, double* out) {
  const Geometry& g = GeometryOf(size);
  double sum[W] = {};
  for (int j = 0; j < kN; ++j)
    for (int l = 0; l < W; ++l) sum[l] += g.area[j] * s.moist[j][l];
  for (int l = 0; l < W; ++l) out[l] = sum[l] / (kRadiusM[size] * kRadiusM[size] / 2);
}

// A value that is not a number would spread through every node: refuse it.
void CheckAir(double hours, const StickAir& air) {
  const struct { double v; const char* name; } fields[] = {
      {air.temperatureC, "air temperature"}, {air.humidityPct, "relative humidity"}, {air.solarWm2, "solar radiation"},
      {air.rainMm, "rain"}, {air.skyView, "sky view"}, {air.cloudPct, "cloud cover"}, {hours, "step length"}};
  for (const auto& f : fields)
    if (!std::isfinite(f.v)) throw std::invalid_argument(std::string(f.name) + " is not a number");
}

// Air and sun within what the stick's physics holds, as humidity and cloud are: below absolute
// zero, or far beyond any weather, the radiation terms give no number. Air lapsed from a station
// far above or below the place can come out there.
inline double AirC(const StickAir& x) { return std::clamp(x.temperatureC, -273.0, 1e4); }
inline double SunWm2(const StickAir& x) { return std::clamp(x.solarWm2, 0.0, 1e5); }

// Advances W sticks of one class by hours, each under its own air (checked), and leaves their
// mean moistures in out; every stick must take rain or none alike.
template <int W>
inline void StepSticks(StickNodes<W>& s, int size, double hours, const StickAir* const* air,
                                             double* out) {
  for (int l = 0; l < W; ++l)
    if (!s.warmed[l]) {
      for (int j = 0; j < kN; ++j) s.temp[j][l] = AirC(*air[l]);
      s.warmed[l] = true;
    }
  if (!(hours > 0)) return MeanMoisture<W>(s, size, out);
  LaneAir<W> la;
  for (int l = 0; l < W; ++l) {
    const StickAir& x = *air[l];
    la.rainRate[l] = std::max(x.rainMm, 0.0) / 1000.0 / (hours * 3600.0);
    const double airC = AirC(x), sun = SunWm2(x);
    la.vapour[l] = std::clamp(x.humidityPct, 0.0, 100.0) / 100.0 * SatVapour(airC);
    la.fuelAirC[l] = airC + kGroundWarming * sun;
    const double taK = airC + 273.15;
    const double skyEmissivity = std::min(1.0, 9.2e-6 * taK * taK);
    const double cloud = std::clamp(x.cloudPct, 0.0, 100.0) / 100.0;
    const double sky = skyEmissivity + cloud * (1.0 - skyEmissivity);
    const double hr = 4.0 * kEmissivity * kStefan * taK * taK * taK;
    la.h[l] = ConvectionOf(size) + hr;
    la.sDiag[l] = kRadiusM[size] * la.h[l];
    la.qFixed[l] = kAbsorptivity * sun / kPi -
                   kEmissivity * kStefan * std::clamp(x.skyView, 0.0, 1.0) * (1.0 - sky) * taK * taK * taK * taK;
  }
  const bool raining = la.rainRate[0] > 0;
  // Wetting from a soaked surface inwards is fastest at its start: rain takes shorter sub-steps.
  const double perHour = raining ? std::max<double>(kStepsPerHour[size], kRainStepsPerHour) : kStepsPerHour[size];
  const int steps = std::max(1, static_cast<int>(std::ceil(hours * perHour - 1e-9)));
  const double dt = hours * 3600.0 / steps;
  for (int k = 0; k < steps; ++k) SubStep<W>(s, size, la, raining, dt);
  MeanMoisture<W>(s, size, out);
}

// The pack's width gains from wider vectors where the processor has them; results are the same.
// Everything it calls is inlined into each version (clang takes the versions alone).
// Under the race check one version: the chooser between versions runs while the program is
// loaded, before the sanitizer is ready, and its instrumented entry crashes.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PV_RACE_CHECK 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(PV_RACE_CHECK)
#define PV_STICK_VERSIONS
#elif defined(__clang__)
#define PV_STICK_VERSIONS gnu::target_clones("avx512f", "avx2", "default")
#else
#define PV_STICK_VERSIONS gnu::flatten, gnu::target_clones("avx512f", "avx2", "default")
#endif
[[PV_STICK_VERSIONS]] void StepPackClass(
    StickNodes<StickPack::kLanes>& s, int size, double hours, const StickAir* const* air, double* out) {
  StepSticks<StickPack::kLanes>(s, size, hours, air, out);
}

// The air of a place for one hour of weather; solar gets the sun on its ground (W/m2).
StickAir AirOfHour(const HourlyWeather& w, double elevationM, double slopeDeg, double aspectDeg, double coverPct,
                   double stationElevationM, double latitudeDeg, double* solar) {
  // Lapse the air to the place with a constant dew point.
  const double t = w.temperatureC + kLapseCPerM * (elevationM - stationElevationM);
  const double rh = std::clamp(w.humidityPct * SatVapour(w.temperatureC) / SatVapour(t), 1.0, 100.0);
  *solar = SolarRadiation(w.dayOfYear, w.hour, latitudeDeg, slopeDeg, aspectDeg, w.cloudPct, coverPct);
  StickAir air;
  // A stick on the ground sees half the sky, less what the canopy hides.
  air.skyView = 0.5 * (1.0 - std::clamp(coverPct, 0.0, 100.0) / 100.0);
  air.temperatureC = t;
  air.humidityPct = rh;
  air.solarWm2 = *solar;
  air.rainMm = w.precipMm;
  air.cloudPct = w.cloudPct;
  return air;
}

// Terrain of the places of a pack.
struct Terrain {
  double elevationM, slopeDeg, aspectDeg, coverPct;
};

// One hour of weather for the places of a pack; m gets their moistures, solar (when given)
// the sun on their ground (W/m2).
void StepHour(StickPack& pack, const Terrain* at, const HourlyWeather& w, double stationElevationM,
              double latitudeDeg, double (*m)[4], double* solar) {
  StickAir air[StickPack::kLanes];
  for (int k = 0; k < pack.Places(); ++k) {
    double sun;
    air[k] = AirOfHour(w, at[k].elevationM, at[k].slopeDeg, at[k].aspectDeg, at[k].coverPct, stationElevationM,
                       latitudeDeg, &sun);
    if (solar) solar[k] = sun;
  }
  pack.Step(1.0, air, m);
}

bool HasTerrain(const ConditioningCells& cells, std::size_t i) {
  return cells.elevationM[i] != -9999.0f && cells.slopeDeg[i] != -9999.0f && cells.aspectDeg[i] != -9999.0f;
}

// Conditions up to a pack of places each on its own through the hours from the initial
// moistures; m gets their moistures, solar (when given) the last hour's sun on their ground.
void ConditionPlaces(const Terrain* at, int count, const std::vector<HourlyWeather>& weather,
                     double stationElevationM, double latitudeDeg, const double initial[4], double (*m)[4],
                     double* solar) {
  for (int k = 0; k < count; ++k) {
    std::copy(initial, initial + 4, m[k]);
    if (solar) solar[k] = 0;
  }
  StickPack pack(count, initial);
  for (const HourlyWeather& w : weather) StepHour(pack, at, w, stationElevationM, latitudeDeg, m, solar);
}

// The same for cells (which must have terrain).
void ConditionCells(const ConditioningCells& cells, const std::size_t* which, int count,
                    const std::vector<HourlyWeather>& weather, double stationElevationM, const double initial[4],
                    double (*m)[4], double* solar) {
  Terrain at[StickPack::kLanes];
  for (int k = 0; k < count; ++k) {
    const std::size_t i = which[k];
    at[k] = {cells.elevationM[i], cells.slopeDeg[i], cells.aspectDeg[i], cells.coverPct[i]};
  }
  ConditionPlaces(at, count, weather, stationElevationM, cells.latitudeDeg, initial, m, solar);
}

}  // namespace

double EquilibriumMoisture(double tC, double rh) { return Isotherm(tC, std::clamp(rh, 0.0, 100.0) / 100.0); }

double SolarRadiation(int doy, double hour, double lat, double slopeDeg, double aspectDeg, double cloud,
                      double cover) {
  double decl = 23.45 * kPi / 180.0 * std::sin(2.0 * kPi * (284.0 + doy) / 365.0);
  double ha = (hour - 12.0) * 15.0 * kPi / 180.0;
  double phi = lat * kPi / 180.0;
  double cosZ = std::sin(phi) * std::sin(decl) + std::cos(phi) * std::cos(decl) * std::cos(ha);
  if (cosZ <= 0) return 0;
  double zen = std::acos(cosZ);
  // Sun azimuth, clockwise from north.
  double az = std::atan2(std::sin(ha), std::cos(ha) * std::sin(phi) - std::tan(decl) * std::cos(phi)) + kPi;
  double s = std::max(slopeDeg, 0.0) * kPi / 180.0, a = aspectDeg * kPi / 180.0;
  double cosI = std::cos(zen) * std::cos(s) + std::sin(zen) * std::sin(s) * std::cos(az - a);
  double airMass = 1.0 / std::max(cosZ, 0.05);
  double direct = 1367.0 * std::pow(0.75, airMass) * std::max(cosI, 0.0);
  double diffuse = 0.1 * 1367.0 * cosZ * 0.75;
  double clouds = 1.0 - 0.75 * std::pow(std::clamp(cloud, 0.0, 100.0) / 100.0, 3.4);
  double canopy = 1.0 - 0.9 * std::clamp(cover, 0.0, 100.0) / 100.0;
  return (direct + diffuse) * clouds * canopy;
}

FuelStick::FuelStick(int sizeClass, double initial) : size_(std::clamp(sizeClass, 0, 3)) {
  for (int j = 0; j < kNodes; ++j) {
    nodes_.moist[j][0] = initial;
    nodes_.temp[j][0] = 20.0;
  }
  nodes_.vapourOut[0] = 0;
  nodes_.warmed[0] = false;
}

double FuelStick::Moisture() const {
  double m;
  MeanMoisture<1>(nodes_, size_, &m);
  return m;
}

double FuelStick::Step(double hours, double tC, double rh, double solar, double rain) {
  StickAir air;
  air.temperatureC = tC;
  air.humidityPct = rh;
  air.solarWm2 = solar;
  air.rainMm = rain;
  return Step(hours, air);
}

double FuelStick::Step(double hours, const StickAir& air) {
  CheckAir(hours, air);
  const StickAir* lane = &air;
  double m;
  StepSticks<1>(nodes_, size_, hours, &lane, &m);
  return m;
}

StickPack::StickPack(int places, const double initial[4]) : places_(std::clamp(places, 0, kLanes)) {
  for (int c = 0; c < 4; ++c) {
    StickNodes<kLanes>& s = nodes_[c];
    for (int l = 0; l < kLanes; ++l) {
      for (int j = 0; j < kN; ++j) {
        s.moist[j][l] = initial ? initial[c] : 0.0;
        s.temp[j][l] = 20.0;
      }
      s.vapourOut[l] = 0;
      s.warmed[l] = false;
    }
  }
}

void StickPack::Save(int place, double* state) const {
  for (int c = 0; c < 4; ++c) {
    const StickNodes<kLanes>& s = nodes_[c];
    for (int j = 0; j < kN; ++j) {
      *state++ = s.moist[j][place];
      *state++ = s.temp[j][place];
    }
    *state++ = s.vapourOut[place];
    *state++ = s.warmed[place] ? 1.0 : 0.0;
  }
}

void StickPack::Load(int place, const double* state) {
  for (int c = 0; c < 4; ++c) {
    StickNodes<kLanes>& s = nodes_[c];
    for (int j = 0; j < kN; ++j) {
      s.moist[j][place] = *state++;
      s.temp[j][place] = *state++;
    }
    s.vapourOut[place] = *state++;
    s.warmed[place] = *state++ >= 0.5;
  }
}

void StickPack::Step(double hours, const StickAir* air, double (*m)[4]) {
  if (places_ == 0) return;
  for (int k = 0; k < places_; ++k) CheckAir(hours, air[k]);
  // Lanes beyond the places step under the first place's air and are not read. Places in rain
  // and places without take different sub-steps: each group steps on its own copy.
  const auto rains = [&](int k) { return std::max(air[k].rainMm, 0.0) / 1000.0 / (hours * 3600.0) > 0; };
  const StickAir* lanes[kLanes];
  double out[kLanes];
  bool mixed = false;
  for (int l = 0; l < kLanes; ++l) {
    lanes[l] = &air[l < places_ ? l : 0];
    mixed = mixed || rains(l < places_ ? l : 0) != rains(0);
  }
  for (int c = 0; c < 4; ++c) {
    if (!mixed) {
      StepPackClass(nodes_[c], c, hours, lanes, out);
      for (int k = 0; k < places_; ++k) m[k][c] = out[k];
      continue;
    }
    for (const bool wet : {false, true}) {
      StickNodes<kLanes> group = nodes_[c];
      const StickAir* groupLanes[kLanes];
      int first = 0;
      while (rains(first) != wet) ++first;
      for (int l = 0; l < kLanes; ++l) groupLanes[l] = l < places_ && rains(l) == wet ? lanes[l] : &air[first];
      StepPackClass(group, c, hours, groupLanes, out);
      for (int k = 0; k < places_; ++k) {
        if (rains(k) != wet) continue;
        m[k][c] = out[k];
        for (int j = 0; j < kN; ++j) {
          nodes_[c].moist[j][k] = group.moist[j][k];
          nodes_[c].temp[j][k] = group.temp[j][k];
        }
        nodes_[c].vapourOut[k] = group.vapourOut[k];
        nodes_[c].warmed[k] = group.warmed[k];
      }
    }
  }
}

double HourStampOf(int month, int day, int hhmm) { return HourStamp(DayOfYear(month, day), hhmm / 100); }

std::vector<StampedWeather> WeatherSamples(const PyrvaneInputs& in, double* stationElev) {
  using Sample = StampedWeather;
  std::vector<Sample> samples;
  if (in.hasRaws && !in.raws.empty()) {
    *stationElev = in.rawsMetric ? in.rawsElevation : in.rawsElevation * 0.3048;
    int baseYear = in.raws.front().year;
    for (const auto& r : in.raws) {
      HourlyWeather w;
      w.dayOfYear = DayOfYear(r.month, r.day);
      w.hour = r.hhmm / 100 + (r.hhmm % 100) / 60.0;
      w.temperatureC = in.rawsMetric ? r.temperature : FtoC(r.temperature);
      w.humidityPct = r.humidity;
      w.precipMm = in.rawsMetric ? r.precipitation : r.precipitation * 25.4;
      w.cloudPct = r.cloudCover;
      samples.push_back({HourStamp(w.dayOfYear, w.hour) + (r.year - baseYear) * 365 * 24.0, w});
    }
  } else if (!in.weather.empty()) {
    *stationElev = in.weather.front().elevation * (in.weatherMetric ? 1.0 : 0.3048);
    // Hourly values from each day's extremes: temperature rises from the minimum to the maximum
    // as a half cosine and falls back towards the next day's minimum; humidity mirrors it.
    double yearShift = 0;
    int prevMonth = 0;
    for (size_t d = 0; d < in.weather.size(); ++d) {
      const auto& w = in.weather[d];
      if (prevMonth == 12 && w.month == 1) yearShift += 365 * 24.0;
      prevMonth = w.month;
      const auto& next = d + 1 < in.weather.size() ? in.weather[d + 1] : w;
      double tMin = in.weatherMetric ? w.tMin : FtoC(w.tMin), tMax = in.weatherMetric ? w.tMax : FtoC(w.tMax);
      double tNext = in.weatherMetric ? next.tMin : FtoC(next.tMin);
      double hMin = w.tMinTime / 100.0, hMax = std::max(w.tMaxTime / 100.0, hMin + 1);
      double precip = w.precip / 100.0 * (in.weatherMetric ? 1.0 : 25.4);
      double pStart = w.precipStart / 100.0, pEnd = w.precipEnd / 100.0;
      if (!(pEnd > pStart)) pStart = 0, pEnd = 24;
      for (int hr = 0; hr < 24; ++hr) {
        // f: 0 at the day's minimum, 1 at its maximum; after the maximum the temperature falls
        // towards the next day's minimum.
        double f;
        double tLow = tMin;
        if (hr < hMin) {
          f = 0.5 - 0.5 * std::cos(kPi * (1.0 - (hr + 24 - hMax) / (24 + hMin - hMax)));
        } else if (hr <= hMax) {
          f = 0.5 - 0.5 * std::cos(kPi * (hr - hMin) / (hMax - hMin));
        } else {
          f = 0.5 + 0.5 * std::cos(kPi * (hr - hMax) / (24 + hMin - hMax));
          tLow = tNext;
        }
        HourlyWeather h;
        h.dayOfYear = DayOfYear(w.month, w.day);
        h.hour = hr;
        h.temperatureC = tLow + f * (tMax - tLow);
        h.humidityPct = w.rhMax + f * (w.rhMin - w.rhMax);
        h.precipMm = (hr >= pStart && hr < pEnd) ? precip / (pEnd - pStart) : 0.0;
        samples.push_back({HourStamp(h.dayOfYear, hr) + yearShift, h});
      }
    }
    // Cloud cover from the wind lines at or before each hour.
    std::vector<std::pair<double, int>> clouds;
    double ys = 0;
    int pm = 0;
    for (const auto& r : in.winds) {
      if (pm == 12 && r.month == 1) ys += 365 * 24.0;
      pm = r.month;
      clouds.push_back({HourStamp(DayOfYear(r.month, r.day), r.hhmm / 100 + (r.hhmm % 100) / 60.0) + ys, r.cloudCover});
    }
    for (auto& s : samples) {
      int cc = clouds.empty() ? 0 : clouds.front().second;
      for (const auto& c : clouds)
        if (c.first <= s.stamp) cc = c.second;
      s.w.cloudPct = cc;
    }
  }
  std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.stamp < b.stamp; });
  return samples;
}

HourlyWeather WeatherOfHour(const std::vector<StampedWeather>& samples, double t) {
  auto after = std::upper_bound(samples.begin(), samples.end(), t + 1e-9,
                                [](double v, const StampedWeather& s) { return v < s.stamp; });
  HourlyWeather w = (after == samples.begin() ? after : after - 1)->w;
  w.hour = std::fmod(t, 24.0);
  w.dayOfYear = static_cast<int>(std::fmod(std::floor(t / 24.0), 365.0)) + 1;
  return w;
}

std::vector<HourlyWeather> ConditioningWeather(const PyrvaneInputs& in, double* stationElev) {
  std::vector<HourlyWeather> out;
  if (!in.conditioningStart.Valid() || !in.conditioningEnd.Valid()) return out;
  double t0 = HourStampOf(in.conditioningStart.month, in.conditioningStart.day, in.conditioningStart.hhmm);
  double t1 = HourStampOf(in.conditioningEnd.month, in.conditioningEnd.day, in.conditioningEnd.hhmm);
  if (t1 < t0) t1 += 365 * 24;  // over New Year
  if (t1 - t0 > 24.0 * 366) return out;
  const std::vector<StampedWeather> samples = WeatherSamples(in, stationElev);
  if (samples.empty()) return out;
  // Anchor the period at the first sample's year.
  if (samples.front().stamp > t0 + 24.0 * 180) t0 += 365 * 24.0, t1 += 365 * 24.0;
  if (samples.front().stamp > t0 + 1e-9 || samples.back().stamp + 24.0 < t1) return out;
  for (double t = t0; t <= t1 + 1e-9; t += 1.0) out.push_back(WeatherOfHour(samples, t));
  return out;
}

bool ConditionFuels(const ConditioningCells& cells, const std::vector<HourlyWeather>& weather, double stationElev,
                    const double initial[4], int threads, const std::atomic<bool>& cancel,
                    std::atomic<double>& progress, ConditioningResult& out) {
  const int n = cells.count;
  out.m1.assign(n, -9999.0f);
  out.m10.assign(n, -9999.0f);
  out.m100.assign(n, -9999.0f);
  out.m1000.assign(n, -9999.0f);
  out.solar.assign(n, -9999.0f);
  if (threads <= 0) threads = omp_get_num_procs();
  std::atomic<long> done{0};
  const int chunk = 256;
  const int chunks = (n + chunk - 1) / chunk;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (int b = 0; b < chunks; ++b) {
    if (cancel.load(std::memory_order_relaxed)) continue;
    // The chunk's cells with terrain, a pack at a time.
    const std::size_t end = static_cast<std::size_t>(std::min(n, (b + 1) * chunk));
    for (std::size_t i = static_cast<std::size_t>(b * chunk); i < end;) {
      if (cancel.load(std::memory_order_relaxed)) break;
      std::size_t which[StickPack::kLanes];
      int count = 0;
      for (; i < end && count < StickPack::kLanes; ++i)
        if (HasTerrain(cells, i)) which[count++] = i;
      double m[StickPack::kLanes][4], solar[StickPack::kLanes];
      ConditionCells(cells, which, count, weather, stationElev, initial, m, solar);
      for (int k = 0; k < count; ++k) {
        const std::size_t c = which[k];
        out.m1[c] = static_cast<float>(m[k][0]);
        out.m10[c] = static_cast<float>(m[k][1]);
        out.m100[c] = static_cast<float>(m[k][2]);
        out.m1000[c] = static_cast<float>(m[k][3]);
        out.solar[c] = static_cast<float>(solar[k]);
      }
    }
    progress.store(static_cast<double>(++done) / chunks, std::memory_order_relaxed);
  }
  return !cancel.load();
}

HourlyConditioner::HourlyConditioner(const ConditioningCells& cells, double stationElevationM, const double initial[4],
                                     const Classes& classes)
    : stationElevationM_(stationElevationM), latitudeDeg_(cells.latitudeDeg) {
  // The class of each cell, as the index of its central values; flat ground has no aspect. A
  // width of 0 keys the value itself.
  auto index = [](float v, double width) -> std::int64_t {
    if (width <= 0) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      return bits;
    }
    return static_cast<std::int64_t>(std::floor(v / width + 0.5));
  };
  auto central = [](std::int64_t key, float v, double width) {
    return width <= 0 ? v : static_cast<float>(key * width);
  };
  const bool exactAspect = classes.aspectDeg <= 0;
  struct KeyHash {
    std::size_t operator()(const std::array<std::int64_t, 4>& k) const {
      std::uint64_t h = 0;
      for (std::int64_t v : k) h = (h ^ static_cast<std::uint64_t>(v)) * 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  // Sites are numbered in the order cells first meet them; neighbours often share one, so the
  // last site found is tried first (a landscape of millions of cells).
  std::unordered_map<std::array<std::int64_t, 4>, std::int32_t, KeyHash> known;
  siteOf_.assign(static_cast<std::size_t>(std::max(cells.count, 0)), -1);
  std::array<std::int64_t, 4> lastKey{};
  std::int32_t lastSite = -1;
  for (int i = 0; i < cells.count; ++i) {
    if (cells.elevationM[i] == -9999.0f || cells.slopeDeg[i] == -9999.0f || cells.aspectDeg[i] == -9999.0f) continue;
    const std::int64_t slope = index(cells.slopeDeg[i], classes.slopeDeg);
    const std::int64_t aspect = exactAspect ? index(cells.aspectDeg[i], 0)
                                : slope == 0
                                    ? 0
                                    : index(cells.aspectDeg[i], classes.aspectDeg) %
                                          index(360.0f, classes.aspectDeg);
    const std::array<std::int64_t, 4> key = {index(cells.elevationM[i], classes.elevationM), slope, aspect,
                                             index(cells.coverPct[i], classes.coverPct)};
    if (lastSite < 0 || key != lastKey) {
      auto [it, added] = known.emplace(key, static_cast<std::int32_t>(sites_.size()));
      if (added)
        sites_.push_back({central(key[0], cells.elevationM[i], classes.elevationM),
                          central(key[1], cells.slopeDeg[i], classes.slopeDeg),
                          central(key[2], cells.aspectDeg[i], classes.aspectDeg),
                          central(key[3], cells.coverPct[i], classes.coverPct)});
      lastKey = key;
      lastSite = it->second;
    }
    siteOf_[static_cast<std::size_t>(i)] = lastSite;
  }
  states_.assign(sites_.size(), State{{initial[0], initial[1], initial[2], initial[3]}, 0.0});
  for (std::size_t k = 0; k < sites_.size(); k += StickPack::kLanes)
    packs_.emplace_back(static_cast<int>(std::min<std::size_t>(StickPack::kLanes, sites_.size() - k)), initial);
}

bool HourlyConditioner::Step(const HourlyWeather& w, int threads, const std::atomic<bool>& cancel) {
  if (threads <= 0) threads = omp_get_num_procs();
  const long sites = static_cast<long>(sites_.size());
  // Each site steps on its own, so the moistures are the same at any thread count.
  // On the task pool: a run steps every clock hour, and short loops on busy processors
  // must not wait for helpers that get no turn.
  constexpr long kBlock = StickPack::kLanes;
  ForEachTask(static_cast<int>((sites + kBlock - 1) / kBlock), threads, [&](int block) {
    for (long first = block * kBlock; first < std::min(sites, block * kBlock + kBlock); first += StickPack::kLanes) {
      if (cancel.load(std::memory_order_relaxed)) return;
      StickPack& pack = packs_[static_cast<std::size_t>(first / StickPack::kLanes)];
      Terrain at[StickPack::kLanes];
      double m[StickPack::kLanes][4], solar[StickPack::kLanes];
      for (int k = 0; k < pack.Places(); ++k) {
        const Site& s = sites_[static_cast<std::size_t>(first + k)];
        at[k] = {s.elevationM, s.slopeDeg, s.aspectDeg, s.coverPct};
      }
      StepHour(pack, at, w, stationElevationM_, latitudeDeg_, m, solar);
      for (int k = 0; k < pack.Places(); ++k) {
        State& st = states_[static_cast<std::size_t>(first + k)];
        std::copy(m[k], m[k] + 4, st.m);
        st.solar = solar[k];
      }
    }
  });
  return !cancel.load();
}

void HourlyConditioner::Fill(ConditioningResult& out, int threads) const {
  const std::size_t n = siteOf_.size();
  for (auto* g : {&out.m1, &out.m10, &out.m100, &out.m1000, &out.solar}) g->resize(n);
  if (out.site.size() != n) out.site = siteOf_;
  out.sites = sites_.size();
  if (threads <= 0) threads = omp_get_num_procs();
  ForEachRange(static_cast<long>(n), threads, [&](long from, long to, int) {
    for (std::size_t i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
      const std::int32_t k = siteOf_[i];
      if (k < 0) {
        out.m1[i] = out.m10[i] = out.m100[i] = out.m1000[i] = out.solar[i] = -9999.0f;
        continue;
      }
      const State& st = states_[static_cast<std::size_t>(k)];
      out.m1[i] = static_cast<float>(st.m[0]);
      out.m10[i] = static_cast<float>(st.m[1]);
      out.m100[i] = static_cast<float>(st.m[2]);
      out.m1000[i] = static_cast<float>(st.m[3]);
      out.solar[i] = static_cast<float>(st.solar);
    }
  });
}

GridConditioner::GridConditioner(const ConditioningCells& cells, double stationElevationM, const double initial[4],
                                 const Spacing& spacing, int threads)
    : cells_(cells), spacing_(spacing), stationElevationM_(stationElevationM) {
  std::copy(initial, initial + 4, initial_);
  if (threads <= 0) threads = omp_get_num_procs();
  const long n = std::max(cells.count, 0);
  // The covers the cells hold, while they are few.
  bool any = false, fewCovers = true;
  for (long i = 0; i < n; ++i) {
    if (cells.elevationM[i] == -9999.0f || cells.slopeDeg[i] == -9999.0f || cells.aspectDeg[i] == -9999.0f)
      continue;
    any = true;
    if (!fewCovers) break;
    const double cover = std::clamp<double>(cells.coverPct[i], 0.0, 100.0);
    if (std::find(covers_.begin(), covers_.end(), cover) != covers_.end()) continue;
    covers_.push_back(cover);
    fewCovers = covers_.size() <= static_cast<std::size_t>(kOwnCovers);
  }
  if (!any) return;
  if (!fewCovers) covers_.clear();
  std::sort(covers_.begin(), covers_.end());
  // One node beyond the values on every side, for the second differences.
  step_[0] = step_[1] = spacing_.direction;
  origin_[0] = origin_[1] = -1.0 - step_[0];
  dims_[0] = dims_[1] = static_cast<long>(std::floor(2.0 / step_[0])) + 4;
  if (covers_.empty()) {
    step_[2] = spacing_.coverPct;
    origin_[2] = -step_[2];
    dims_[2] = static_cast<long>(std::floor(100.0 / step_[2])) + 4;
  } else {
    dims_[2] = static_cast<long>(covers_.size());
  }
  // The columns some cell leans on, and their neighbours along the axes it lies between
  // columns on, with the elevations they must cover.
  const std::size_t slots = static_cast<std::size_t>(dims_[0] * dims_[1] * dims_[2]);
  std::vector<float> low(slots, std::numeric_limits<float>::infinity()), high(slots, -std::numeric_limits<float>::infinity());
#pragma omp parallel num_threads(threads)
  {
    std::vector<float> lo(slots, std::numeric_limits<float>::infinity()), hi(slots, -std::numeric_limits<float>::infinity());
#pragma omp for schedule(static)
    for (long i = 0; i < n; ++i) {
      long base[3];
      double frac[3], e;
      if (!Place(static_cast<std::size_t>(i), base, frac, &e)) continue;
      const auto mark = [&](const long at[3]) {
        const std::size_t k = static_cast<std::size_t>(Slot(at));
        lo[k] = std::min(lo[k], static_cast<float>(e));
        hi[k] = std::max(hi[k], static_cast<float>(e));
      };
      for (int corner = 0; corner < 8; ++corner) {
        long at[3];
        if (!CornerOf(base, frac, corner, at)) continue;
        mark(at);
        for (int d = 0; d < 3; ++d) {
          if (!(frac[d] > 0)) continue;
          const long keep = at[d];
          at[d] = keep == base[d] ? keep - 1 : keep + 1;
          mark(at);
          at[d] = keep;
        }
      }
    }
#pragma omp critical
    for (std::size_t k = 0; k < slots; ++k) low[k] = std::min(low[k], lo[k]), high[k] = std::max(high[k], hi[k]);
  }
  // Each column's first nodes: the elevation steps over its cells and one beyond on each side.
  const double step = spacing_.elevationM;
  columnAt_.assign(slots, -1);
  for (std::size_t k = 0; k < slots; ++k) {
    if (!(low[k] <= high[k])) continue;
    columnAt_[k] = static_cast<std::int32_t>(columns_.size());
    Column c{{static_cast<long>(k) / (dims_[1] * dims_[2]), static_cast<long>(k) / dims_[2] % dims_[1],
              static_cast<long>(k) % dims_[2]},
             {}};
    const long first = static_cast<long>(std::floor(low[k] / step)) - 1,
               last = static_cast<long>(std::floor(high[k] / step)) + 2;
    for (long j = first; j <= last; ++j) {
      c.entries.push_back({static_cast<double>(j) * step, static_cast<std::int32_t>(nodes_.size()), 0.0});
      AddNode(c.at, static_cast<double>(j) * step);
    }
    columns_.push_back(std::move(c));
  }
}

void GridConditioner::AddNode(const long at[3], double elevation) {
  // Nodes beyond the ground's range step with the nearest values it has.
  const double gx = origin_[0] + at[0] * step_[0], gy = origin_[1] + at[1] * step_[1];
  const double g = std::min(1.0, std::hypot(gx, gy));
  double aspect = g > 0 ? std::atan2(gx, gy) * 180.0 / kPi : 0.0;
  if (aspect < 0) aspect += 360.0;
  const double cover = covers_.empty() ? std::clamp(origin_[2] + at[2] * step_[2], 0.0, 100.0)
                                       : covers_[static_cast<std::size_t>(at[2])];
  nodes_.push_back({static_cast<float>(elevation), static_cast<float>(std::asin(g) * 180.0 / kPi),
                    static_cast<float>(aspect), static_cast<float>(cover)});
}

// The column at a corner of a cell's grid cell; false when the cell lies on the column's face
// along some axis and the corner takes no part.
bool GridConditioner::CornerOf(const long base[3], const double frac[3], int corner, long at[3]) {
  bool used = true;
  for (int d = 0; d < 3; ++d) {
    at[d] = base[d] + ((corner >> d) & 1);
    used = used && (at[d] == base[d] || frac[d] > 0);
  }
  return used;
}

long GridConditioner::Slot(const long at[3]) const { return (at[0] * dims_[1] + at[1]) * dims_[2] + at[2]; }

// Whether a column stands for ground that can exist (the ones beyond are clamped and would
// show a bend that is not there).
bool GridConditioner::Physical(const long at[3]) const {
  const double gx = origin_[0] + at[0] * step_[0], gy = origin_[1] + at[1] * step_[1];
  if (std::hypot(gx, gy) > 1.0 + 1e-9) return false;
  if (!covers_.empty()) return true;
  const double cover = origin_[2] + at[2] * step_[2];
  return cover >= -1e-9 && cover <= 100.0 + 1e-9;
}

bool GridConditioner::Place(std::size_t i, long base[3], double frac[3], double* elevation) const {
  const float e = cells_.elevationM[i], s = cells_.slopeDeg[i], a = cells_.aspectDeg[i];
  if (e == -9999.0f || s == -9999.0f || a == -9999.0f) return false;
  const double sine = std::sin(std::max(0.0f, s) * kPi / 180.0);
  const double cover = std::clamp<double>(cells_.coverPct[i], 0.0, 100.0);
  const double value[3] = {sine * std::sin(a * kPi / 180.0), sine * std::cos(a * kPi / 180.0), cover};
  for (int d = 0; d < 3; ++d) {
    if (d == 2 && !covers_.empty()) {
      base[2] = std::lower_bound(covers_.begin(), covers_.end(), cover) - covers_.begin();
      frac[2] = 0;
      continue;
    }
    const double f = std::clamp((value[d] - origin_[d]) / step_[d], 1.0, static_cast<double>(dims_[d] - 2));
    base[d] = std::min(static_cast<long>(f), dims_[d] - 3);
    frac[d] = f - static_cast<double>(base[d]);
  }
  *elevation = e;
  return true;
}

std::size_t GridConditioner::Interval(std::int32_t column, double elevation, double* t) const {
  const std::vector<Entry>& entries = columns_[static_cast<std::size_t>(column)].entries;
  const auto above = std::upper_bound(entries.begin(), entries.end(), elevation,
                                      [](double v, const Entry& x) { return v < x.elevationM; });
  const std::size_t j = std::clamp<std::size_t>(static_cast<std::size_t>(above - entries.begin()), 1,
                                                entries.size() - 1) - 1;
  const Entry &a = entries[j], &b = entries[j + 1];
  *t = std::clamp((elevation - a.elevationM) / (b.elevationM - a.elevationM), 0.0, 1.0);
  return j;
}

double GridConditioner::Read(std::int32_t column, double elevation, double m[4]) const {
  const std::vector<Entry>& entries = columns_[static_cast<std::size_t>(column)].entries;
  double t;
  const std::size_t j = Interval(column, elevation, &t);
  const Entry &a = entries[j], &b = entries[j + 1];
  const auto& ma = moisture_[static_cast<std::size_t>(a.node)];
  const auto& mb = moisture_[static_cast<std::size_t>(b.node)];
  for (int k = 0; k < 4; ++k) m[k] = ma[k] + t * (mb[k] - ma[k]);
  return a.error;
}

void GridConditioner::StateAt(const long base[3], const double frac[3], double elevation, double* state) const {
  std::fill(state, state + StickPack::kStateSize, 0.0);
  for (int corner = 0; corner < 8; ++corner) {
    long at[3];
    double weight = 1;
    for (int d = 0; d < 3; ++d) {
      const bool up = (corner >> d) & 1;
      at[d] = base[d] + up;
      weight *= up ? frac[d] : 1.0 - frac[d];
    }
    if (!(weight > 0)) continue;
    const std::int32_t column = columnAt_[static_cast<std::size_t>(Slot(at))];
    double t;
    const std::size_t j = Interval(column, elevation, &t);
    const std::vector<Entry>& entries = columns_[static_cast<std::size_t>(column)].entries;
    const float* a = &state_[static_cast<std::size_t>(entries[j].node) * StickPack::kStateSize];
    const float* b = &state_[static_cast<std::size_t>(entries[j + 1].node) * StickPack::kStateSize];
    const double wa = weight * (1.0 - t), wb = weight * t;
    for (int k = 0; k < StickPack::kStateSize; ++k) state[k] += wa * a[k] + wb * b[k];
  }
}

// The interpolation's error bound: the elevation interval's own in each column the cell reads,
// and from the second differences between columns along each axis the cell lies between
// columns on. A bend of slope change J inside a step h puts linear interpolation off by at most
// J h / 4 and shows as J h / 2 at least in one of the two second differences beside it; a
// smooth curve is off by an eighth of them.
double GridConditioner::EstimatedError(const long base[3], const double frac[3], double elevation) const {
  // A corner beyond the ground's range steps with clamped values: on near-vertical slopes the
  // interpolation leans on ground that is not where the grid puts it, and no second
  // difference shows it.
  double total = 0, m[4];
  for (int corner = 0; corner < 8; ++corner) {
    long at[3];
    if (!CornerOf(base, frac, corner, at)) continue;
    const std::int32_t column = columnAt_[static_cast<std::size_t>(Slot(at))];
    if (!Physical(at) || column < 0) return std::numeric_limits<double>::infinity();
    total = std::max(total, Read(column, elevation, m));
  }
  // The second differences along an axis at a column, at the cell's elevation.
  const auto bendAt = [&](long at[3], int d, double bend[4]) {
    const long mid = at[d];
    std::int32_t column[3];
    bool ok = true;
    for (int side = 0; side < 3; ++side) {
      at[d] = mid + side - 1;
      column[side] = columnAt_[static_cast<std::size_t>(Slot(at))];
      ok = ok && column[side] >= 0 && Physical(at);
    }
    at[d] = mid;
    if (!ok) return false;
    double b[4], c[4], a[4];
    Read(column[0], elevation, b);
    Read(column[1], elevation, c);
    Read(column[2], elevation, a);
    for (int k = 0; k < 4; ++k) bend[k] = a[k] - 2.0 * c[k] + b[k];
    return true;
  };
  for (int d = 0; d < 3; ++d) {
    if (!(frac[d] > 0)) continue;
    double worst = 0, bend[4];
    for (int corner = 0; corner < 8; ++corner) {
      long at[3];
      if (!CornerOf(base, frac, corner, at) || !bendAt(at, d, bend)) continue;
      for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(bend[k]));
    }
    total += 0.5 * worst;
  }
  return total;
}

// Steps nodes from `from` on through the hours from the initial moistures, a pack on one
// thread: no thread waits for another between hours. Packs are small beside the run, so a
// thread the rest of the desktop holds up delays little, and all threads take part on a busy
// machine.
bool GridConditioner::StepNodes(std::size_t from, const std::vector<HourlyWeather>& weather, int threads,
                                const std::atomic<bool>& cancel, const std::function<void(double)>& report) {
  moisture_.resize(nodes_.size());
  state_.resize(nodes_.size() * StickPack::kStateSize);
  constexpr long kBlock = StickPack::kLanes;
  const long first = static_cast<long>(from), nodes = static_cast<long>(nodes_.size());
  const long blocks = (nodes - first + kBlock - 1) / kBlock;
  std::mutex reporting;
  std::atomic<long> done{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (long block = 0; block < blocks; ++block) {
    if (cancel.load(std::memory_order_relaxed)) continue;
    const long start = first + block * kBlock;
    const int count = static_cast<int>(std::min(kBlock, nodes - start));
    Terrain at[StickPack::kLanes];
    double m[StickPack::kLanes][4];
    for (int k = 0; k < count; ++k) {
      const Node& s = nodes_[static_cast<std::size_t>(start + k)];
      at[k] = {s.elevationM, s.slopeDeg, s.aspectDeg, s.coverPct};
    }
    StickPack pack(count, initial_);
    for (int k = 0; k < count; ++k) std::copy(initial_, initial_ + 4, m[k]);
    for (const HourlyWeather& w : weather) StepHour(pack, at, w, stationElevationM_, cells_.latitudeDeg, m, nullptr);
    double state[StickPack::kStateSize];
    for (int k = 0; k < count; ++k) {
      const std::size_t node = static_cast<std::size_t>(start + k);
      std::copy(m[k], m[k] + 4, moisture_[node].begin());
      pack.Save(k, state);
      std::copy(state, state + StickPack::kStateSize, state_.begin() + static_cast<long>(node * StickPack::kStateSize));
    }
    const long k = ++done;
    std::lock_guard lock(reporting);
    report(static_cast<double>(k) / static_cast<double>(blocks));
  }
  return !cancel.load();
}

bool GridConditioner::Run(const std::vector<HourlyWeather>& weather, int threads, const std::atomic<bool>& cancel,
                          const std::function<void(double)>& progress) {
  if (threads <= 0) threads = omp_get_num_procs();
  exactCell_.clear();
  if (weather.empty()) return true;
  // The nodes stop short of the last hours, which every cell the grid serves steps on its own.
  const std::size_t own = std::min<std::size_t>(kOwnHours, weather.size());
  const std::vector<HourlyWeather> head(weather.begin(), weather.end() - static_cast<long>(own));
  tail_.assign(weather.end() - static_cast<long>(own), weather.end());
  // Each round of nodes takes an equal share of the first 70 %.
  constexpr double kShare = 0.7 / (kHalvings + 1);
  if (!StepNodes(0, head, threads, cancel, [&](double f) { progress(kShare * f); })) return false;
  // Each step's error from how far the nodes at its ends are off the lines between their
  // neighbours: a bend of slope change J inside a step h puts linear interpolation off by at
  // most J h / 4 and puts one of its ends off by J h / 4 at least (with steps of h beside), and a
  // narrow ramp anywhere in the step puts an end off as well.
  const auto estimate = [&](Column& c) {
    std::vector<Entry>& e = c.entries;
    std::vector<double> off(e.size(), 0.0);
    for (std::size_t j = 1; j + 1 < e.size(); ++j) {
      const double below = e[j].elevationM - e[j - 1].elevationM, above = e[j + 1].elevationM - e[j].elevationM;
      const auto& lo = moisture_[static_cast<std::size_t>(e[j - 1].node)];
      const auto& mid = moisture_[static_cast<std::size_t>(e[j].node)];
      const auto& hi = moisture_[static_cast<std::size_t>(e[j + 1].node)];
      for (int k = 0; k < 4; ++k)
        off[j] = std::max(off[j], std::fabs(mid[k] - (above * lo[k] + below * hi[k]) / (below + above)));
    }
    for (std::size_t j = 0; j + 1 < e.size(); ++j) e[j].error = std::max(off[j], off[j + 1]);
  };
  for (Column& c : columns_) estimate(c);
  // Halve the steps whose error may be above the tolerance.
  for (int round = 1; round <= kHalvings; ++round) {
    const std::size_t first = nodes_.size();
    std::vector<std::pair<std::int32_t, std::size_t>> split;  // column, entry
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const std::vector<Entry>& e = columns_[c].entries;
      for (std::size_t j = 0; j + 1 < e.size(); ++j) {
        if (!(e[j].error > kTolerance)) continue;
        split.emplace_back(static_cast<std::int32_t>(c), j);
        AddNode(columns_[c].at, 0.5 * (e[j].elevationM + e[j + 1].elevationM));
      }
    }
    if (split.empty()) break;
    const double at = kShare * round;
    if (!StepNodes(first, head, threads, cancel, [&](double f) { progress(at + kShare * f); })) return false;
    for (std::size_t s = 0; s < split.size();) {
      Column& c = columns_[static_cast<std::size_t>(split[s].first)];
      const std::int32_t column = split[s].first;
      std::vector<Entry> entries;
      entries.reserve(c.entries.size() * 2);
      for (std::size_t j = 0; j < c.entries.size(); ++j) {
        entries.push_back(c.entries[j]);
        if (s == split.size() || split[s].first != column || split[s].second != j) continue;
        entries.push_back({nodes_[first + s].elevationM, static_cast<std::int32_t>(first + s), 0.0});
        ++s;
      }
      c.entries = std::move(entries);
      estimate(c);
    }
  }
  if (cancel.load()) return false;
  last_ = weather.back();
  ran_ = true;
  // The cells the grid cannot serve, each conditioned on its own. The estimate bounds the error
  // of the state a cell reads; its own last hours carry that error on or damp it.
  const long n = std::max(cells_.count, 0);
  alone_.assign(static_cast<std::size_t>(n), 0);
  std::vector<unsigned char>& flagged = alone_;
  ForEachRange(n, threads, [&](long from, long to, int) {
    long base[3];
    double frac[3], e;
    for (long i = from; i < to; ++i)
      if (Place(static_cast<std::size_t>(i), base, frac, &e))
        flagged[static_cast<std::size_t>(i)] = EstimatedError(base, frac, e) > kCellTolerance;
  });
  for (long i = 0; i < n; ++i)
    if (flagged[static_cast<std::size_t>(i)]) exactCell_.push_back(static_cast<std::int32_t>(i));
  for (auto* g : {&exact_.m1, &exact_.m10, &exact_.m100, &exact_.m1000}) g->assign(exactCell_.size(), 0.0f);
  constexpr long kBlock = StickPack::kLanes;
  const long exact = static_cast<long>(exactCell_.size()), exactBlocks = (exact + kBlock - 1) / kBlock;
  std::mutex reporting;
  std::atomic<long> done{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (long block = 0; block < exactBlocks; ++block) {
    if (cancel.load(std::memory_order_relaxed)) continue;
    const long first = block * kBlock;
    const int count = static_cast<int>(std::min(kBlock, exact - first));
    std::size_t which[StickPack::kLanes];
    for (int k = 0; k < count; ++k) which[k] = static_cast<std::size_t>(exactCell_[static_cast<std::size_t>(first + k)]);
    double m[StickPack::kLanes][4], solar[StickPack::kLanes];
    ConditionCells(cells_, which, count, weather, stationElevationM_, initial_, m, solar);
    for (int k = 0; k < count; ++k) {
      const std::size_t at = static_cast<std::size_t>(first + k);
      exact_.m1[at] = static_cast<float>(m[k][0]);
      exact_.m10[at] = static_cast<float>(m[k][1]);
      exact_.m100[at] = static_cast<float>(m[k][2]);
      exact_.m1000[at] = static_cast<float>(m[k][3]);
    }
    const long k = ++done;
    std::lock_guard lock(reporting);
    progress(0.7 + 0.3 * static_cast<double>(k) / static_cast<double>(exactBlocks));
  }
  if (cancel.load()) return false;
  progress(1.0);
  return true;
}

bool GridConditioner::Fill(ConditioningResult& out, int threads, const std::atomic<bool>& cancel,
                           const std::function<void(double)>& progress) const {
  const std::size_t n = static_cast<std::size_t>(std::max(cells_.count, 0));
  for (auto* g : {&out.m1, &out.m10, &out.m100, &out.m1000, &out.solar}) g->resize(n);
  out.site.clear();
  out.sites = 0;
  if (threads <= 0) threads = omp_get_num_procs();
  // Chunks taken one at a time, so that a thread the rest of the desktop holds up delays little.
  constexpr long kChunk = 32 * StickPack::kLanes;
  const long chunks = (static_cast<long>(n) + kChunk - 1) / kChunk;
  std::atomic<long> done{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (long chunk = 0; chunk < chunks; ++chunk) {
    if (cancel.load(std::memory_order_relaxed)) continue;
    if (progress && omp_get_thread_num() == 0)
      progress(static_cast<double>(done.load(std::memory_order_relaxed)) / static_cast<double>(chunks));
    Terrain at[StickPack::kLanes];
    std::size_t which[StickPack::kLanes];
    static thread_local std::vector<double> states(StickPack::kLanes * StickPack::kStateSize);
    int count = 0;
    // The cells gathered so far step through the last hours from the nodes' states.
    const auto step = [&] {
      if (count == 0) return;
      StickPack pack(count, initial_);
      double m[StickPack::kLanes][4];
      for (int k = 0; k < count; ++k) pack.Load(k, &states[static_cast<std::size_t>(k) * StickPack::kStateSize]);
      for (const HourlyWeather& w : tail_) StepHour(pack, at, w, stationElevationM_, cells_.latitudeDeg, m, nullptr);
      for (int k = 0; k < count; ++k) {
        const std::size_t i = which[k];
        out.m1[i] = static_cast<float>(m[k][0]);
        out.m10[i] = static_cast<float>(m[k][1]);
        out.m100[i] = static_cast<float>(m[k][2]);
        out.m1000[i] = static_cast<float>(m[k][3]);
      }
      count = 0;
    };
    long base[3];
    double frac[3], e;
    const std::size_t end = std::min(n, static_cast<std::size_t>((chunk + 1) * kChunk));
    for (std::size_t i = static_cast<std::size_t>(chunk * kChunk); i < end; ++i) {
      if (!Place(i, base, frac, &e)) {
        out.m1[i] = out.m10[i] = out.m100[i] = out.m1000[i] = out.solar[i] = -9999.0f;
        continue;
      }
      if (!ran_) {  // nothing stepped yet
        out.m1[i] = static_cast<float>(initial_[0]);
        out.m10[i] = static_cast<float>(initial_[1]);
        out.m100[i] = static_cast<float>(initial_[2]);
        out.m1000[i] = static_cast<float>(initial_[3]);
        out.solar[i] = 0.0f;
        continue;
      }
      out.solar[i] = static_cast<float>(SolarRadiation(last_.dayOfYear, last_.hour, cells_.latitudeDeg,
                                                       cells_.slopeDeg[i], cells_.aspectDeg[i], last_.cloudPct,
                                                       cells_.coverPct[i]));
      if (alone_[i]) continue;
      at[count] = {cells_.elevationM[i], cells_.slopeDeg[i], cells_.aspectDeg[i], cells_.coverPct[i]};
      which[count] = i;
      StateAt(base, frac, e, &states[static_cast<std::size_t>(count) * StickPack::kStateSize]);
      if (++count == StickPack::kLanes) step();
    }
    step();
    done.fetch_add(1, std::memory_order_relaxed);
  }
  if (cancel.load()) return false;
  // The cells conditioned on their own take their own moistures.
  for (std::size_t k = 0; k < exactCell_.size(); ++k) {
    const std::size_t i = static_cast<std::size_t>(exactCell_[k]);
    out.m1[i] = exact_.m1[k];
    out.m10[i] = exact_.m10[k];
    out.m100[i] = exact_.m100[k];
    out.m1000[i] = exact_.m1000[k];
  }
  if (progress) progress(1.0);
  return true;
}

}  // namespace engines
