// Built with AVX2 and FMA (see CMakeLists.txt). The only shared code it holds is instantiated
// with this file's own types, so nothing built here runs on a processor without them.
#include "engines/lane_math_lanes.h"

namespace {
typedef double V4 __attribute__((vector_size(32)));
}  // namespace

// The C library's vector math: each lane within an ulp or so of the scalar functions.
extern "C" {
V4 _ZGVdN4vv_pow(V4, V4);
V4 _ZGVdN4v_exp(V4);
V4 _ZGVdN4vv_atan2(V4, V4);
V4 _ZGVdN4v_cbrt(V4);
}

namespace engines::lanes4 {

void Pow(const double* x, const double* y, double* out, int n) {
  EachLane<V4>(x, y, out, n, [](V4 a, V4 b) { return _ZGVdN4vv_pow(a, b); });
}
void Exp(const double* x, double* out, int n) {
  EachLane<V4>(x, out, n, [](V4 a) { return _ZGVdN4v_exp(a); });
}
void Atan2(const double* y, const double* x, double* out, int n) {
  EachLane<V4>(y, x, out, n, [](V4 a, V4 b) { return _ZGVdN4vv_atan2(a, b); });
}
void Cbrt(const double* x, double* out, int n) {
  EachLane<V4>(x, out, n, [](V4 a) { return _ZGVdN4v_cbrt(a); });
}

}  // namespace engines::lanes4
