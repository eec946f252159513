// Unit conversions of raster themes, by layer type: stored code <-> display units.
#include <algorithm>
#include <cmath>

#include "landscape/units.h"
#include "themes/theme.h"

namespace {

constexpr double kFeetPerMetre = 3.2808;
constexpr double kMetresPerFoot = 0.30480370641307;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// Linear membership test of a layer type in a brace list; an empty list gives false.
bool In(int layer, std::initializer_list<int> set) {
  for (int v : set)
    if (v == layer) return true;
  return false;
}

// These layer types have a display code 2 that is handled by special branches in both directions
// before any table lookup, because neither table has rows for code 2 of these layers.
bool IsRate(int t) { return In(t, {12, 20, 22, 23, 24, 35}); }

// Plain factors: layer types, from code, to code, factor.
struct Factor {
  std::initializer_list<int> layers;
  int from, to;
  double factor;
};

// Each row applies to every layer type it lists, and Find takes the first row that matches. A pair
// with no row leaves the value unchanged. For example, layer 0 from code 0 to 1 turns 10 into 10 ×
// 3.2808 = 32.808.
const Factor kForward[] = {
    {{0, 11, 32, 12, 20, 22, 23, 24, 35}, 0, 1, kFeetPerMetre},
    {{0, 11, 32, 12, 20, 22, 23, 24, 35}, 1, 0, kMetresPerFoot},
    {{5, 6}, 1, 1, kFeetPerMetre},
    {{5, 6}, 3, 1, kFeetPerMetre},
    {{5, 6}, 2, 0, kMetresPerFoot},
    {{5, 6}, 4, 0, kMetresPerFoot},
    {{8}, 1, 1, 0.446088250343865},
    {{8}, 2, 0, 2.2417088978002777},
    {{13, 38}, 0, 1, 0.2889087914945252},
    {{13, 38}, 1, 0, 3.4613},
    {{14}, 0, 1, 0.08806},
    {{14}, 1, 0, 11.355893708834886},
    {{19, 34}, 0, 1, 1.60934},
    {{19, 34}, 0, 2, 0.44704},
    {{19, 34}, 0, 3, 88.0002},
    {{19, 34}, 1, 0, 0.621371},
    {{19, 34}, 1, 2, 0.277778},
    {{19, 34}, 1, 3, 54.68064},
    {{19, 34}, 2, 0, 2.23694},
    {{19, 34}, 2, 1, 3.6},
    {{19, 34}, 2, 3, 196.8504},
    {{19, 34}, 3, 0, 0.011363633333333335},
    {{19, 34}, 3, 1, 0.018288},
    {{19, 34}, 3, 2, 0.00508},
    {{21}, 1, 0, kDegToRad},
    {{17, 18, 26, 27}, 0, 1, 100.0},
    {{43}, 0, 1, 0.0880550918},
    {{43}, 1, 0, 11.356526687534497},
};

// Display index d back to stored code u: layer types, u, d, factor.
const Factor kBackward[] = {
    {{0, 11, 32, 12, 20, 22, 23, 24, 35}, 0, 1, kMetresPerFoot},
    {{0, 11, 32, 12, 20, 22, 23, 24, 35}, 1, 0, kFeetPerMetre},
    {{13, 38}, 0, 1, 3.4613},
    {{13, 38}, 1, 0, 0.2889087914945252},
    {{14}, 0, 1, 11.355893708834886},
    {{14}, 1, 0, 0.08806},
    {{21}, 0, 1, kDegToRad},
    {{17, 18, 26, 27}, 0, 1, 0.01},
    {{43}, 0, 1, 11.356526687534497},
    {{43}, 1, 0, 0.0880550918},
};

// Scans rows in order and returns null when no row matches the layer and the from/to pair; callers
// then return the value as it came.
const Factor* Find(const Factor* begin, const Factor* end, int layer, int from, int to) {
  for (const Factor* f = begin; f != end; ++f)
    if (f->from == from && f->to == to && In(layer, f->layers)) return f;
  return nullptr;
}

// Rounds half up to a whole degree when the angle is positive: 100% gives atan(1) = 45°, and 50%
// gives 26.565°, whose fraction 0.565 rounds it to 27. For a negative angle the fraction is never
// at least 0.5, so the angle is truncated towards zero.
double PercentToDegrees(double v) {
  const double d = std::atan(v * 0.01) * kRadToDeg;
  const double whole = std::trunc(d);
  return d - whole >= 0.5 ? whole + 1 : whole;
}

// 45 degrees gives tan(π/4) × 100 = 100 percent.
double DegreesToPercent(double v) { return std::tan(v * kDegToRad) * 100.0; }

// Bulk density from stored code u to display index d (cells already unscaled).
double BulkDensityForward(double v, int u, int d) {
  if (u == 1 || u == 3) {
    if (d == 1) return v * 100;
    if (d == 2) return v * 0.06242781783562756;
    if (d == 3) return v * 0.06242781783562756 * 1000;
  } else if (u == 2 || u == 4) {
    if (d == 0) return v * 16.0185;
    if (d == 1) return v * 16.0185 * 100;
    if (d == 3) return v * 1000;
  }
  return v;
}

// Each branch multiplies by the inverse of the matching forward factor, so u = 1, d = 1 undoes
// ×100 with ×0.01.
double BulkDensityBackward(double v, int u, int d) {
  if (u == 1 || u == 3) {
    if (d == 1) return v * 0.01;
    if (d == 2) return v * 16.0185;
    if (d == 3) return v * 16.0185 * 0.001;
    return v;
  }
  if (u == 2 || u == 4) {
    if (d == 0) return v * 0.06242781783562756;
    if (d == 1) return v * 0.06242781783562756 * 0.01;
    if (d == 3) return v * 0.001;
  }
  return v;
}

// Stored cells per unit of a layer's code: heights in codes 3 and 4 are tenths, density in
// code 3 hundredths and in code 4 thousandths, duff always tenths; the others whole units.
double StoredScale(int layer, int code) {
  // Divide a stored cell by this before converting it for display; ConvertFromDisplayUnits
  // multiplies by it again. Layer 7 in code 4 stores 1500 for 1.5.
  switch (layer) {
    case 5:
    case 6:
      return code == 3 || code == 4 ? 10.0 : 1.0;
    case 7:
      return code == 3 ? 100.0 : code == 4 ? 1000.0 : 1.0;
    case 8:
      return 10.0;
  }
  return 1.0;
}

// Special layers are handled first. Case 21 for pairs other than 0→1, and every other layer, fall
// through to kForward.
float ConvertForLayer(int layer, float value, int from, int to) {
  // kNoData and layer types outside 0–43 pass through untouched.
  if (value == kNoData || layer < 0 || layer > 43) return value;
  const double v = value;
  switch (layer) {
    case 1:
      if (from == 0 && to == 1) return static_cast<float>(DegreesToPercent(v));
      if (from == 1 && to == 0) return static_cast<float>(PercentToDegrees(v));
      return value;
    // Aspect and cover follow the landscape files' own rules, so a theme and a written file
    // never disagree on a cell.
    case 2:
      // From-codes other than 0 and 1 are passed to the landscape rule as 2.
      return static_cast<float>(landscape::AspectToAzimuth(from == 0 || from == 1 ? from : 2, v));
    case 4:
      // Only values in code 0 are converted; every other code returns the value unchanged.
      return from == 0 ? static_cast<float>(landscape::CoverClassToPercent(v)) : value;
    case 7:
      return static_cast<float>(BulkDensityForward(v, from, to));
    case 21:
      if (from == 0 && to == 1) return static_cast<float>(static_cast<double>(value * 180.0f) * 0.3183098861837907);
      break;
    default:
      // Metres to feet, then scaled in float, for the display code that kForward lacks.
      if (IsRate(layer) && from == 0 && to == 2)
        return static_cast<float>(v * kFeetPerMetre) * 0.90909094f;
  }
  if (const Factor* f = Find(std::begin(kForward), std::end(kForward), layer, from, to))
    return static_cast<float>(v * f->factor);
  return value;
}

}  // namespace

// Converts using this theme's own layer type.
float CTheme::ConvertUnits(float value, int from, int to) const {
  return ConvertForLayer(layerType, value, from, to);
}

// Removes the stored scale first, then converts from the theme's code to the legend's. For layer 5
// in code 3, a cell of 125 becomes 12.5, and legend code 1 then gives 12.5 × 3.2808 ≈ 41.01.
float CTheme::ConvertToDisplayUnits(float value, const CThemeLegendData& legend) const {
  if (value == kNoData) return value;
  const double scale = StoredScale(layerType, units);
  if (scale != 1.0) value = static_cast<float>(value / scale);
  return ConvertUnits(value, units, legend.GetUnits());
}

// Only heights are capped. When the display unit equals the stored unit, decimals are limited to
// the stored precision: 1 for codes 3 and 4 (tenths), 0 for codes 1 and 2. So preferred 3 with
// units 3 and display 0 gives 1.
int CTheme::ShownDecimals(int displayUnits, int preferred) const {
  if (layerType != 5 && layerType != 6) return preferred;
  // Heights: codes 1 and 3 hold metres, 2 and 4 feet; display 0 is metres, 1 feet.
  const bool metres = units == 1 || units == 3, feet = units == 2 || units == 4;
  const bool sameUnit = (metres && displayUnits == 0) || (feet && displayUnits == 1);
  if (!sameUnit) return preferred;
  return std::min(preferred, StoredScale(layerType, units) > 1.0 ? 1 : 0);
}

// The inverse of ConvertToDisplayUnits: it returns a value in the theme's stored cell code, with
// StoredScale applied again.
float CTheme::ConvertFromDisplayUnits(float value, const CThemeLegendData& legend) const {
  if (value == kNoData || layerType < 0 || layerType > 43) return value;
  const int u = units, d = legend.GetUnits();
  const double v = value;
  switch (layerType) {
    case 1:
      if (u == 1 && d == 0) return static_cast<float>(DegreesToPercent(v));
      if (u == 0 && d == 1) return static_cast<float>(PercentToDegrees(v));
      return value;
    case 2:
    case 4:
      return ConvertUnits(value, u, d);
    case 5:
    case 6:
      // Layers 5 and 6 share one scale, so StoredScale(5, u) serves both. For units 3 and display
      // 1, 41.01 × 0.3048 × 10 ≈ 125.
      if ((u == 1 || u == 3) && d == 1) return static_cast<float>(v * kMetresPerFoot * StoredScale(5, u));
      if ((u == 2 || u == 4) && d == 0) return static_cast<float>(v * kFeetPerMetre * StoredScale(5, u));
      return static_cast<float>(v * StoredScale(5, u));
    case 7:
      return static_cast<float>(BulkDensityBackward(v, u, d) * StoredScale(7, u));
    case 8:
      // Layer 8 is always stored in tenths, matching StoredScale(8, …) = 10.
      if (u == 1 && d == 1) return static_cast<float>(v * 2.2417088978002777 * 10);
      if (u == 2 && d == 0) return static_cast<float>(v * 0.446088250343865 * 10);
      return static_cast<float>(v * 10);
    case 19:
    case 34:
      // kForward holds every ordered pair of codes 0–3 for these layers, so swapping the arguments
      // converts backwards.
      return ConvertUnits(value, d, u);
    case 21:
      if (u == 1 && d == 0) return static_cast<float>(v * 180 * 0.3183098861837907);
      break;
    default:
      if (IsRate(layerType) && u == 0 && d == 2)
        return static_cast<float>(static_cast<double>(value * 1.1f) * kMetresPerFoot);
  }
  // Any remaining pair comes from kBackward; with no row, the value is returned unchanged.
  if (const Factor* f = Find(std::begin(kBackward), std::end(kBackward), layerType, u, d))
    return static_cast<float>(v * f->factor);
  return value;
}
