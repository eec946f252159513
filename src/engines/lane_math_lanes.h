#pragma once
// The forms of lane_math.h for processors with AVX2 and FMA (lanes4, four doubles at a time) and
// with AVX-512 (lanes8, eight), each built for its instruction set in a file of its own: call one
// only where the processor has that set.
namespace engines {

namespace lanes4 {
void Pow(const double* x, const double* y, double* out, int n);
void Exp(const double* x, double* out, int n);
void Atan2(const double* y, const double* x, double* out, int n);
void Cbrt(const double* x, double* out, int n);
}  // namespace lanes4

namespace lanes8 {
void Pow(const double* x, const double* y, double* out, int n);
void Exp(const double* x, double* out, int n);
void Atan2(const double* y, const double* x, double* out, int n);
void Cbrt(const double* x, double* out, int n);
}  // namespace lanes8

// For those two files: whole vectors V straight from the arrays, the last part vector through a
// padded copy (padding 1, a value every function takes without a special case).
template <typename V, typename F>
inline void EachLane(const double* x, double* out, int n, F f) {
  constexpr int w = sizeof(V) / sizeof(double);
  int k = 0;
  for (V a; k + w <= n; k += w) {
    __builtin_memcpy(&a, x + k, sizeof a);
    const V r = f(a);
    __builtin_memcpy(out + k, &r, sizeof r);
  }
  if (k == n) return;
  V a, r;
  for (int j = 0; j < w; ++j) a[j] = k + j < n ? x[k + j] : 1.0;
  r = f(a);
  for (int j = k; j < n; ++j) out[j] = r[j - k];
}

template <typename V, typename F>
inline void EachLane(const double* x, const double* y, double* out, int n, F f) {
  constexpr int w = sizeof(V) / sizeof(double);
  int k = 0;
  for (V a, b; k + w <= n; k += w) {
    __builtin_memcpy(&a, x + k, sizeof a);
    __builtin_memcpy(&b, y + k, sizeof b);
    const V r = f(a, b);
    __builtin_memcpy(out + k, &r, sizeof r);
  }
  if (k == n) return;
  V a, b, r;
  for (int j = 0; j < w; ++j) {
    a[j] = k + j < n ? x[k + j] : 1.0;
    b[j] = k + j < n ? y[k + j] : 1.0;
  }
  r = f(a, b);
  for (int j = k; j < n; ++j) out[j] = r[j - k];
}

}  // namespace engines
