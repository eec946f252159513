// Built with AVX2 and FMA (see CMakeLists.txt); nothing here may be called on a processor
// without them, so this file includes no header with inline code other files share.
#include "engines/lane_math_avx2.h"

#include <immintrin.h>

// The C library's vector math: each lane as its own call would give it, to within an ulp or so.
extern "C" {
__m256d _ZGVdN4vv_pow(__m256d, __m256d);
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4vv_atan2(__m256d, __m256d);
__m256d _ZGVdN4v_cbrt(__m256d);
}

namespace engines::lanes {

namespace {

// Whole groups of four straight from the arrays; the last part group through a padded copy
// (padding 1: a value every function takes without a special case).
template <typename F>
inline void Unary(const double* x, double* out, int n, F f) {
  int k = 0;
  for (; k + 4 <= n; k += 4) _mm256_storeu_pd(out + k, f(_mm256_loadu_pd(x + k)));
  if (k == n) return;
  alignas(32) double a[4] = {1, 1, 1, 1}, r[4];
  for (int j = k; j < n; ++j) a[j - k] = x[j];
  _mm256_store_pd(r, f(_mm256_load_pd(a)));
  for (int j = k; j < n; ++j) out[j] = r[j - k];
}

template <typename F>
inline void Binary(const double* x, const double* y, double* out, int n, F f) {
  int k = 0;
  for (; k + 4 <= n; k += 4) _mm256_storeu_pd(out + k, f(_mm256_loadu_pd(x + k), _mm256_loadu_pd(y + k)));
  if (k == n) return;
  alignas(32) double a[4] = {1, 1, 1, 1}, b[4] = {1, 1, 1, 1}, r[4];
  for (int j = k; j < n; ++j) a[j - k] = x[j], b[j - k] = y[j];
  _mm256_store_pd(r, f(_mm256_load_pd(a), _mm256_load_pd(b)));
  for (int j = k; j < n; ++j) out[j] = r[j - k];
}

}  // namespace

void Pow(const double* x, const double* y, double* out, int n) {
  Binary(x, y, out, n, [](__m256d a, __m256d b) { return _ZGVdN4vv_pow(a, b); });
}
void Exp(const double* x, double* out, int n) {
  Unary(x, out, n, [](__m256d a) { return _ZGVdN4v_exp(a); });
}
void Atan2(const double* y, const double* x, double* out, int n) {
  Binary(y, x, out, n, [](__m256d a, __m256d b) { return _ZGVdN4vv_atan2(a, b); });
}
void Cbrt(const double* x, double* out, int n) {
  Unary(x, out, n, [](__m256d a) { return _ZGVdN4v_cbrt(a); });
}

}  // namespace engines::lanes
