// Built with AVX-512 (see CMakeLists.txt). The only shared code it holds is instantiated
// with this file's own types, so nothing built here runs on a processor without it.
#include "engines/lane_math_lanes.h"

namespace {
typedef double V8 __attribute__((vector_size(64)));
}  // namespace

// The C library's vector math: each lane within an ulp or so of the scalar functions.
extern "C" {
V8 _ZGVeN8vv_pow(V8, V8);
V8 _ZGVeN8v_exp(V8);
V8 _ZGVeN8vv_atan2(V8, V8);
V8 _ZGVeN8v_cbrt(V8);
}

namespace engines::lanes8 {

void Pow(const double* x, const double* y, double* out, int n) {
  EachLane<V8>(x, y, out, n, [](V8 a, V8 b) { return _ZGVeN8vv_pow(a, b); });
}
void Exp(const double* x, double* out, int n) {
  EachLane<V8>(x, out, n, [](V8 a) { return _ZGVeN8v_exp(a); });
}
void Atan2(const double* y, const double* x, double* out, int n) {
  EachLane<V8>(y, x, out, n, [](V8 a, V8 b) { return _ZGVeN8vv_atan2(a, b); });
}
void Cbrt(const double* x, double* out, int n) {
  EachLane<V8>(x, out, n, [](V8 a) { return _ZGVeN8v_cbrt(a); });
}

}  // namespace engines::lanes8
