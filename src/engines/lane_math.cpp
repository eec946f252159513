#include "engines/lane_math.h"

#include <cmath>

#include "engines/lane_math_lanes.h"

namespace engines {

namespace {

// Decided once per process: every cell of every run takes the same functions.
int LaneWidth() {
  __builtin_cpu_init();  // this runs among the constructors, perhaps before the library's own
  if (__builtin_cpu_supports("avx512f")) return 8;
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? 4 : 1;
}
const int kWidth = LaneWidth();

}  // namespace

void PowEach(const double* x, const double* y, double* out, int n) {
  if (kWidth == 8) return lanes8::Pow(x, y, out, n);
  if (kWidth == 4) return lanes4::Pow(x, y, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::pow(x[k], y[k]);
}

void ExpEach(const double* x, double* out, int n) {
  if (kWidth == 8) return lanes8::Exp(x, out, n);
  if (kWidth == 4) return lanes4::Exp(x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::exp(x[k]);
}

void Atan2Each(const double* y, const double* x, double* out, int n) {
  if (kWidth == 8) return lanes8::Atan2(y, x, out, n);
  if (kWidth == 4) return lanes4::Atan2(y, x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::atan2(y[k], x[k]);
}

void CbrtEach(const double* x, double* out, int n) {
  if (kWidth == 8) return lanes8::Cbrt(x, out, n);
  if (kWidth == 4) return lanes4::Cbrt(x, out, n);
  for (int k = 0; k < n; ++k) out[k] = std::cbrt(x[k]);
}

}  // namespace engines
