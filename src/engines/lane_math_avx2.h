#pragma once
// The four-lane forms of lane_math.h, built for processors with AVX2 and FMA: call them only
// where the processor has both.
namespace engines::lanes {

void Pow(const double* x, const double* y, double* out, int n);
void Exp(const double* x, double* out, int n);
void Atan2(const double* y, const double* x, double* out, int n);
void Cbrt(const double* x, double* out, int n);

}  // namespace engines::lanes
