#include "engines/lane_math.h"

#include <cmath>

#include "engines/lane_math_avx2.h"

namespace engines {

namespace {

// Decided once per process: every cell of every run takes the same functions.
const bool kLanes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");

}  // namespace

void PowEach(const double* x, const double* y, double* out, int n) {
  if (kLanes) return lanes::Pow(x, y, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::pow(x[k], y[k]);
}

void ExpEach(const double* x, double* out, int n) {
  if (kLanes) return lanes::Exp(x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::exp(x[k]);
}

void Atan2Each(const double* y, const double* x, double* out, int n) {
  if (kLanes) return lanes::Atan2(y, x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::atan2(y[k], x[k]);
}

void CbrtEach(const double* x, double* out, int n) {
  if (kLanes) return lanes::Cbrt(x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::cbrt(x[k]);
}

}  // namespace engines
