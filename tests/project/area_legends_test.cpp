/*
 * Checks how an area builds theme legends and which preferences shape them. The fuel-model layer
 * (type 3) gets one class per distinct value when few exist and even classes otherwise, whether
 * cells are read from the theme or passed in by the caller. A named predefined legend replaces the
 * computed one only on an exact, case-sensitive name match. The header legends of a freshly opened
 * landscape reflect the shared application preferences at the moment it opens, so every test sets
 * preferences before building or opening one.
 */
#include "project_test_support.h"

#include <gdal.h>
#include <gdal_utils.h>

#include <filesystem>

#include "app/preference_pages.h"

namespace project_test {
namespace {

// Entry values in legend order, so comparisons also check the order, with the no-data entry first.
std::vector<float> Values(const CThemeLegendData& l) {
  std::vector<float> v;
  for (int i = 0; i < l.GetCount(); ++i) v.push_back(l.GetEntry(i).GetValue());
  return v;
}

// A one-row fuel-model theme over the default area of a 1 x n landscape.
struct FuelRow {
  CPVN4Doc* doc;
  CTheme* fuel;
};

class AreaLegendTest : public ProjectTest {
 protected:
  // Builds one row with one column per value: layer 3 takes fuels[c] and every other layer is
  // filled with 1.
  FuelRow Fuels(const std::vector<float>& fuels) {
    CPVN4Doc& doc = MakeLandscape(1, static_cast<int>(fuels.size()), 30, 30, [&](int layer, int, int c) {
      return layer == 3 ? fuels[static_cast<std::size_t>(c)] : 1.0f;
    });
    return {&doc, doc.GetThemeByLayerType(3)};
  }
  CThemePreference& FuelPreference() { return GetApp().themePrefs[3]; }
};

// Values {5,1,-9999,2,5,1} hold three distinct data values (1, 2, 5), fewer than the 10 classes,
// so each gets its own entry after the no-data entry; the first and last classes take the ramp's
// two end colours.
TEST_F(AreaLegendTest, FewDistinctValuesGiveOneClassEach) {
  FuelPreference().numClasses = 10;
  FuelPreference().noDataColor = 0x00FF00;
  FuelPreference().ramp = CColorRamp({0x0000FF, 0xFF0000});
  FuelRow f = Fuels({5, 1, -9999, 2, 5, 1});
  auto legend = f.doc->DefaultArea()->CreateLegendData(f.fuel, nullptr);
  EXPECT_TRUE(legend->IsUniqueValues());
  EXPECT_EQ(Values(*legend), (std::vector<float>{-9999, 1, 2, 5}));
  EXPECT_EQ(legend->GetEntry(0).GetColor(), 0x00FF00u);
  EXPECT_EQ(legend->GetEntry(1).GetColor(), 0x0000FFu);
  EXPECT_EQ(legend->GetEntry(3).GetColor(), 0xFF0000u);
  // No-data cells move neither end of the range.
  EXPECT_EQ(legend->GetMinValue(), 1.0);
  EXPECT_EQ(legend->GetMaxValue(), 5.0);
  EXPECT_EQ(legend->GetTheme(), f.fuel);

  // The caller's copy of the whole grid gives the same legend as reading the theme.
  const std::vector<float> cells{5, 1, -9999, 2, 5, 1};
  // A non-null second argument is the caller's copy of the whole grid, read instead of the theme's
  // cells.
  auto fromCells = f.doc->DefaultArea()->CreateLegendData(f.fuel, cells.data());
  EXPECT_EQ(Values(*fromCells), Values(*legend));
}

TEST_F(AreaLegendTest, ManyDistinctValuesGiveEvenClassesUpToTheMaximum) {
  FuelPreference().numClasses = 4;
  // Six distinct data values exceed the 4 classes, so the range 10 to 90 is split into steps of 80
  // / 4 = 20, and each entry is an upper bound: 30, 50, 70, 90.
  FuelRow f = Fuels({10, 20, -9999, 30, 40, 50, 90});
  auto legend = f.doc->DefaultArea()->CreateLegendData(f.fuel, nullptr);
  EXPECT_FALSE(legend->IsUniqueValues());
  EXPECT_EQ(Values(*legend), (std::vector<float>{-9999, 30, 50, 70, 90}));
  EXPECT_EQ(legend->GetMinValue(), 10.0);
  EXPECT_EQ(legend->GetMaxValue(), 90.0);

  // A theme the area has no window in is examined at its first cell alone.
  auto stray = MakeTheme(3, 1, 3, 30, 30, {7, 8, 9});
  auto one = f.doc->DefaultArea()->CreateLegendData(stray.get(), nullptr);
  EXPECT_EQ(Values(*one), (std::vector<float>{-9999, 7}));
}

// The predefined legend has entries -9999, 3 and 200, none of which occur in the data, so a match
// is visible in the values alone.
TEST_F(AreaLegendTest, NamedPredefinedLegendIsTakenOnlyWhenItMatchesExactly) {
  auto pre = std::make_unique<CPredefinedThemeLegend>();
  pre->name = "Fuel Classes";
  pre->layerType = 3;
  pre->RemoveAllEntries();
  pre->AddEntry(CLegendEntry(-9999, 0xFFFFFF));
  pre->AddEntry(CLegendEntry(3, 0x111111));
  pre->AddEntry(CLegendEntry(200, 0x222222));
  pre->SetUniqueValues(false);
  GetApp().predefinedLegends.push_back(std::move(pre));
  FuelPreference().usePredefinedLegend = 1;
  FuelPreference().numClasses = 10;

  struct Case {
    const char* name;
    bool taken;
  };
  // Only the exact name matches: a lowercase spelling and an unrelated name both fall back to the
  // computed legend.
  for (const Case& c : {Case{"Fuel Classes", true}, Case{"fuel classes", false}, Case{"Other", false}}) {
    FuelPreference().predefinedLegendName = c.name;
    FuelRow f = Fuels({1, 2, 5});
    auto legend = f.doc->DefaultArea()->CreateLegendData(f.fuel, nullptr);
    const CThemeLegendData& area = *f.doc->DefaultArea()->GetLegendDataByLayerType(3);
    if (c.taken) {
      EXPECT_EQ(Values(*legend), (std::vector<float>{-9999, 3, 200})) << c.name;
      EXPECT_EQ(legend->GetEntry(2).GetColor(), 0x222222u);
      EXPECT_EQ(Values(area), (std::vector<float>{-9999, 3, 200})) << "header legend";
    } else {
      EXPECT_EQ(Values(*legend), (std::vector<float>{-9999, 1, 2, 5})) << c.name;
      // Unmatched, the header legend splits its range into the 10 preferred classes plus the
      // no-data entry, giving 11.
      EXPECT_EQ(area.GetCount(), 11) << c.name;
    }
  }
}

TEST_F(AreaLegendTest, LandscapeLegendsSplitTheHeaderRange) {
  GetApp().themePrefs[0].numClasses = 4;
  GetApp().themePrefs[0].noDataColor = 0x00FF00;
  // The 2 x 2 elevations are 1000, 1100, 1200, 1300; with 4 classes the 300-wide range gives steps
  // of 75, so the bounds are 1075, 1150, 1225 and 1300.
  CPVN4Doc& doc = MakeLandscape(2, 2, 30, 30, [](int layer, int r, int c) {
    return layer == 0 ? static_cast<float>(1000 + 100 * (2 * r + c)) : 1.0f;
  });
  const CThemeLegendData& elevation = *doc.DefaultArea()->legends[0];
  EXPECT_EQ(elevation.GetTheme(), doc.gridThemes[0].get());
  EXPECT_FALSE(elevation.IsUniqueValues());
  EXPECT_EQ(Values(elevation), (std::vector<float>{-9999, 1075, 1150, 1225, 1300}));
  EXPECT_EQ(elevation.GetEntry(0).GetColor(), 0xFFFFFFu);  // white, not the preference's
  EXPECT_EQ(elevation.GetMinValue(), 1000.0);
  EXPECT_EQ(elevation.GetMaxValue(), 1300.0);
  // One header legend per grid theme.
  EXPECT_EQ(doc.DefaultArea()->legends.size(), doc.gridThemes.size());
}

// What the Theme preferences page stores reaches the legends of the next landscape opened.
TEST_F(AreaLegendTest, ThemePageChangesReachANewlyOpenedLandscape) {
  GDALAllRegister();
  const std::string sample = std::string(PV_SOURCE_DIR) + "/data/sample/sample.lcp";
  // Index 0 is a default ramp and index 1 the two-colour ramp that the "ramp" case selects.
  GetApp().colorRamps.clear();
  GetApp().colorRamps.push_back(std::make_unique<CColorRamp>());
  GetApp().colorRamps.push_back(std::make_unique<CColorRamp>(std::vector<COLORREF>{0x0000FF, 0x00FF00}));
  // A one-decimal legend for layer 0, so the "predefined legend" case can see both its decimals
  // and its last colour.
  auto pre = std::make_unique<CPredefinedThemeLegend>();
  pre->name = "Two classes";
  pre->layerType = 0;
  pre->SetDecimals(1);
  pre->AddEntry(CLegendEntry(2000.0f, 0x123456));
  GetApp().predefinedLegends.push_back(std::move(pre));

  struct Case {
    const char* what;
    int layerType;
    std::function<void(app::ThemePageFields&)> edit;
    std::function<void(const CThemeLegendData&)> check;
  };
  const Case cases[] = {
      {"decimals", 1, [](app::ThemePageFields& f) { f.decimals.selected = 4; },
       [](const CThemeLegendData& l) { EXPECT_EQ(l.GetDecimals(), 4); }},
      {"ramp", 4, [](app::ThemePageFields& f) { f.ramps.selected = 1; f.classes = "3"; },
       [](const CThemeLegendData& l) {
         EXPECT_EQ(l.GetEntry(1).GetColor(), 0x0000FFu);
         EXPECT_EQ(l.GetEntry(l.GetCount() - 1).GetColor(), 0x00FF00u);
       }},
      {"predefined legend", 0, [](app::ThemePageFields& f) { f.usePredefinedLegend = 1; },
       [](const CThemeLegendData& l) {
         EXPECT_EQ(l.GetDecimals(), 1);
         EXPECT_EQ(l.GetEntry(l.GetCount() - 1).GetColor(), 0x123456u);
       }},
  };
  for (const Case& c : cases) {
    CThemePreference& pref = GetApp().themePrefs[static_cast<std::size_t>(c.layerType)];
    // LoadThemePage and ApplyThemePage work on the preference for this layer type, so its
    // layerType must match the slot.
    pref.layerType = c.layerType;  // as start-up numbers them
    app::ThemePageFields f = app::LoadThemePage(pref, GetApp());
    c.edit(f);
    // The test goes on only when applying returns false; the edited preference then applies to the
    // document opened next.
    ASSERT_FALSE(app::ApplyThemePage(f, pref)) << c.what;
    CPVN4Doc doc;
    // OpenLandscape returns 1 when the landscape opens, which every case needs before its legend
    // is checked.
    ASSERT_EQ(doc.OpenLandscape(sample), 1);
    const CThemeLegendData* legend = doc.DefaultArea()->GetLegendDataByLayerType(c.layerType);
    ASSERT_NE(legend, nullptr) << c.what;
    SCOPED_TRACE(c.what);
    c.check(*legend);
  }
}

// Heights show the tenths their band stores and no digit more: the sample's bands hold
// tenths of metres, a copy labelled in whole metres holds whole ones; shown in feet, either
// keeps the preference's decimals.
TEST_F(AreaLegendTest, HeightDecimalsFollowWhatTheBandStores) {
  GDALAllRegister();
  const std::string sample = std::string(PV_SOURCE_DIR) + "/data/sample/sample.lcp";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "area-legends-heights";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string whole = (dir / "whole-metres.lcp").string(), source = (dir / "tenths.lcp").string();
  std::filesystem::copy_file(sample, source);  // read from a copy: the shipped folder stays as it is
  {
    // LCP output with canopy height and canopy base height labelled in metres, which per the
    // test's comment yields whole-metre bands for layers 5 and 6.
    const char* args[] = {"-of", "LCP", "-co", "CANOPY_HT_UNIT=METERS", "-co", "CBH_UNIT=METERS", nullptr};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(const_cast<char**>(args), nullptr);
    GDALDatasetH tenths = GDALOpen(source.c_str(), GA_ReadOnly);
    ASSERT_TRUE(tenths);
    // The tenths copy is closed only after GDALTranslate has written and returned the whole-metre
    // dataset.
    GDALDatasetH copy = GDALTranslate(whole.c_str(), tenths, options, nullptr);
    GDALTranslateOptionsFree(options);
    ASSERT_TRUE(copy);
    GDALClose(copy);
    GDALClose(tenths);
  }
  struct Case {
    std::string path;
    int displayUnits, preferred, shown;
  } cases[] = {{source, 0, 1, 1}, {source, 0, 3, 1}, {whole, 0, 1, 0}, {whole, 0, 0, 0},
               {source, 1, 2, 2}, {whole, 1, 2, 2}};
  for (const Case& c : cases) {
    // Layers 5 and 6 are set alike so one case covers both height bands.
    for (int layer : {5, 6}) {
      CThemePreference& pref = GetApp().themePrefs[static_cast<std::size_t>(layer)];
      pref.layerType = layer;
      pref.units = c.displayUnits;
      pref.decimals = c.preferred;
    }
    CPVN4Doc doc;
    ASSERT_EQ(doc.OpenLandscape(c.path), 1);
    for (int layer : {5, 6}) {
      SCOPED_TRACE(c.path + " layer " + std::to_string(layer) + " units " + std::to_string(c.displayUnits) +
                   " preferred " + std::to_string(c.preferred));
      const CThemeLegendData* legend = doc.DefaultArea()->GetLegendDataByLayerType(layer);
      ASSERT_NE(legend, nullptr);
      EXPECT_EQ(legend->GetDecimals(), c.shown);
    }
  }
  // Removes the copies so the next run starts from an empty folder, which copy_file needs because
  // it fails when the target exists.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace project_test
