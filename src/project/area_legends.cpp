// The legends an analysis area first gives its themes: from the theme's cells inside the
// area, or from the landscape header; both follow the layer type's theme preference and the
// predefined legend it may name.
#include <algorithm>

#include "app/application.h"
#include "project/document.h"
#include "project/work_area.h"
#include "themes/legend.h"
#include "themes/theme.h"

namespace {

// Layer types outside 0..kLayerTypeCount-1 all get one default-constructed preference, so a bad
// layer type never indexes past the application's table.
const CThemePreference& PreferenceOf(int layerType) {
  static const CThemePreference fallback;
  if (layerType < 0 || layerType >= kLayerTypeCount) return fallback;
  return GetApp().themePrefs[static_cast<std::size_t>(layerType)];
}

// Classes a legend can hold beside its "No Data" entry; the preference may say anything.
int ClassCount(const CThemePreference& p) {
  // A preference of 0 or less gives 1 class. The upper bound keeps one entry free for No Data, so
  // the legend never holds more than kMaxLegendEntries entries.
  return std::clamp(p.numClasses, 1, kMaxLegendEntries - 1);
}

// The predefined legend the preference names for this layer type, if it exists.
const CPredefinedThemeLegend* NamedPredefinedLegend(const CThemePreference& p, int layerType) {
  // The flag and a non-empty name are both needed. Among the application's predefined legends, the
  // first that matches both the layer type and the name is used.
  if (!p.usePredefinedLegend || p.predefinedLegendName.empty()) return nullptr;
  for (const auto& pre : GetApp().predefinedLegends)
    if (pre->layerType == layerType && pre->name == p.predefinedLegendName) return pre.get();
  return nullptr;
}

// N classes spaced evenly above low, converted into the legend's display units.
void AddEvenClasses(CThemeLegendData& legend, const CTheme& theme, double low, float step,
                    int n, COLORREF colour) {
  // Class k lies at low + k*step, so there is no class at low itself and the last class sits at
  // low + n*step. For example, low 0 and step 25 with n 4 give 25, 50, 75, 100: the top when step
  // is (high - low)/n.
  for (int k = 1; k <= n; ++k) {
    const float stored = static_cast<float>(static_cast<float>(k * step) + low);
    legend.AddEntry(CLegendEntry(theme.ConvertToDisplayUnits(stored, legend), colour));
  }
}

}  // namespace

// Finds the area's window for the theme by scanning themeRects; the last matching rect wins.
// Without a match the window stays 0,0,0,0, which is only the corner cell. Cells are taken from
// the cells array when one is passed, laid out row by row at theme->columns per row; otherwise
// each row is read from the theme.
std::unique_ptr<CThemeLegendData> CPyrvane2WorkArea::CreateLegendData(CTheme* theme,
                                                                      const float* cells) const {
  auto legend = std::make_unique<CThemeLegendData>();
  if (!theme) return legend;
  CellWindow window{0, 0, 0, 0};
  for (const CThemeRect& r : themeRects)
    if (r.theme == theme) window = r.Window();

  const CThemePreference& pref = PreferenceOf(theme->layerType);
  const int n = ClassCount(pref);
  // Slot 0 holds the theme's own no-data value. The find below therefore skips it like any repeat,
  // and it never becomes a class or moves the minimum or maximum.
  std::vector<float> values{theme->noData};
  // These starting values are what the legend gets as its minimum and maximum when no cell in the
  // window holds a value.
  double minimum = 1e8, maximum = -9999;
  bool overflow = false;
  // The window is clipped to the theme's grid at both ends, so a window reaching past the grid
  // reads no cells outside it.
  const int lastColumn = std::min(window.lastColumn, theme->columns - 1);
  const int lastRow = std::min(window.lastRow, theme->rows - 1);
  std::vector<float> row(static_cast<std::size_t>(std::max(theme->columns, 0)));
  for (int y = std::max(window.firstRow, 0); y <= lastRow; ++y) {
    // The comma expression reads row y into the buffer before yielding its pointer.
    const float* line = cells ? cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(theme->columns)
                              : (theme->ReadRow(y, row.data()), row.data());
    for (int x = std::max(window.firstColumn, 0); x <= lastColumn; ++x) {
      const float v = line[x];
      if (v != v) continue;  // NaN is no value at all
      // Only new values reach here. The first n are kept as classes. Any later new value only sets
      // overflow, but it still widens the minimum and maximum.
      if (std::find(values.begin(), values.end(), v) != values.end()) continue;
      if (static_cast<int>(values.size()) - 1 < n)
        values.push_back(v);
      else
        overflow = true;
      minimum = std::min<double>(v, minimum);
      if (!(maximum > v)) maximum = v;
    }
  }
  legend->SetTheme(theme);
  legend->SetMinValue(minimum);
  legend->SetMaxValue(maximum);

  // A named predefined legend is copied over the legend and returned at once, without the units,
  // decimals, entries or ramp that are set below.
  if (const CPredefinedThemeLegend* pre = NamedPredefinedLegend(pref, theme->layerType)) {
    legend->Copy(*pre);
    return legend;
  }
  legend->SetUnits(pref.units);
  legend->SetDecimals(theme->ShownDecimals(pref.units, pref.decimals));
  // More than n distinct values: n even classes span minimum to maximum. For example, 10..50 with
  // n 4 gives step 10 and classes 20, 30, 40, 50. This branch's No Data entry carries the theme's
  // own noData value, while the other branch uses kNoData.
  if (overflow) {
    legend->SetUniqueValues(false);
    legend->AddEntry(CLegendEntry(theme->noData, pref.noDataColor));
    const float step = static_cast<float>((maximum - minimum) / n);
    AddEvenClasses(*legend, *theme, minimum, step, n, pref.noDataColor);
  } else {
    // The sort starts at index 1 so that the no-data slot stays first. Each distinct value then
    // becomes one entry, converted to display units.
    std::sort(values.begin() + 1, values.end());
    legend->AddEntry(CLegendEntry(kNoData, pref.noDataColor));
    legend->SetUniqueValues(true);
    for (std::size_t i = 1; i < values.size(); ++i)
      legend->AddEntry(CLegendEntry(theme->ConvertToDisplayUnits(values[i], *legend), pref.noDataColor));
  }
  // Every entry was added with the preference's no-data colour; after that the preference's ramp
  // is applied to the legend.
  legend->ApplyColorRamp(pref.ramp);
  return legend;
}

// Appends one legend to legends for each grid theme of the document, in the document's order.
// Layer types below kLandscapeLayerCount take their range and classes from the landscape header's
// layer statistics; any other type is built from its cells by CreateLegendData.
void CPyrvane2WorkArea::CreateLandscapeLegends() {
  if (!document) return;
  const CHeaderData& header = document->landscape.header;
  for (const auto& owned : document->gridThemes) {
    CTheme* theme = owned.get();
    if (theme->layerType < 0 || theme->layerType >= kLandscapeLayerCount) {
      // The header does not describe other grids: their cells do.
      legends.push_back(CreateLegendData(theme));
      continue;
    }
    const LcpLayerStats& stats = header.layerStats[static_cast<std::size_t>(theme->layerType)];
    auto legend = std::make_unique<CThemeLegendData>();
    legend->SetTheme(theme);
    legend->SetMinValue(stats.low);
    legend->SetMaxValue(stats.high);
    const CThemePreference& pref = PreferenceOf(theme->layerType);
    if (const CPredefinedThemeLegend* pre = NamedPredefinedLegend(pref, theme->layerType)) {
      legend->Copy(*pre);
      legends.push_back(std::move(legend));
      continue;
    }
    legend->SetUnits(pref.units);
    legend->SetDecimals(theme->ShownDecimals(pref.units, pref.decimals));
    legend->AddEntry(CLegendEntry(kNoData, 0xFFFFFF));
    // A count of zero or less means the header lists no distinct values, so n even classes from
    // low to high are used instead.
    if (stats.count <= 0) {
      legend->SetUniqueValues(false);
      const int n = ClassCount(pref);
      const float step = static_cast<float>(stats.high - stats.low) / static_cast<float>(n);
      AddEvenClasses(*legend, *theme, stats.low, step, n, 0xFFFFFF);
    } else {
      legend->SetUniqueValues(true);
      // The header's values are read from index 1 up to the count, capped so that the entries plus
      // No Data fit the legend; values[0] is not read.
      const int c = std::min<int>(stats.count, kMaxLegendEntries - 1);
      for (int i = 1; i <= c; ++i)
        legend->AddEntry(CLegendEntry(
            theme->ConvertToDisplayUnits(static_cast<float>(stats.values[static_cast<std::size_t>(i)]), *legend),
            0xFFFFFF));
    }
    legend->ApplyColorRamp(pref.ramp);
    legends.push_back(std::move(legend));
  }
}
