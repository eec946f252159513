#pragma once
// Elementary functions over arrays of doubles, four or eight lanes at a time where the processor
// has them. An element's result depends on that element alone, never on its neighbours or on how
// many are passed, so a cell worked out in a batch and on its own gets the same bits.
namespace engines {

void PowEach(const double* x, const double* y, double* out, int n);  // x^y, x > 0
void ExpEach(const double* x, double* out, int n);
void Atan2Each(const double* y, const double* x, double* out, int n);
void CbrtEach(const double* x, double* out, int n);

}  // namespace engines
