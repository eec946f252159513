#include "engines/fire_behavior.h"

#include <gtest/gtest.h>

#include "engines/lane_math.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace engines;

namespace {

struct Case {
  const StandardFuelModel* model;
  Moistures m;
  double wind20Mph, slopePct;
  double cc, shM, cbhM, cbd;
  int method;
  double windTo = 45.0;
};

constexpr double kUpslope = 0.0, kFmc = 100.0;

// A spread direction per case, all round the compass.
double AzimuthOf(size_t i) { return static_cast<double>((i * 37) % 360); }

FireResult RunCase(const Case& c) {
  FuelModel fm = FuelModel::FromStandard(*c.model);
  FuelBedState bed = ComputeFuelBed(fm, c.m);
  FuelBedState bed10 = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(10)), c.m);
  double waf = WindAdjustmentFactor(fm.depth, c.cc, c.shM * kFtPerM);
  CrownInput crown{c.cbhM, c.cbd, c.shM, kFmc, c.method};
  return ComputeFire(bed, bed10, c.wind20Mph * 88.0, waf, c.windTo, c.slopePct / 100.0, kUpslope, crown);
}

}  // namespace

// Every burnable standard model under three moisture scenarios, three winds and three slopes,
// without a canopy and under two canopies (one per crown method), against the numpy oracle:
// spread, intensities, flame, crown, the ellipse and the rate along a direction per case.
TEST(FireBehavior, AgreesWithIndependentNumpyImplementation) {
  const Moistures scenarios[] = {{0.03, 0.04, 0.05, 0.30, 0.60},
                                 {0.06, 0.07, 0.08, 0.60, 0.90},
                                 {0.12, 0.13, 0.14, 1.20, 1.50}};
  struct Canopy { double cc, sh, cbh, cbd; int method; } canopies[] = {
      {0, 0, 0, 0, 1}, {50, 15, 2, 0.15, 1}, {60, 20, 1, 0.25, 0}};
  std::vector<Case> cases;
  for (const auto& fm : StandardFuelModels()) {
    if (!FuelModel::FromStandard(fm).Burnable()) continue;
    for (const auto& m : scenarios)
      for (double w : {0.0, 5.0, 15.0})
        for (double s : {0.0, 30.0, 60.0})
          for (const auto& cn : canopies) cases.push_back({&fm, m, w, s, cn.cc, cn.sh, cn.cbh, cn.cbd, cn.method});
    // Wind blowing down the slope, where more wind first slows the fire: passive crowns there.
    for (const auto& m : scenarios)
      for (double w : {2.0, 5.0, 10.0})
        for (double s : {30.0, 60.0}) {
          const auto& cn = canopies[1];
          cases.push_back({&fm, m, w, s, cn.cc, cn.sh, cn.cbh, cn.cbd, cn.method, 180.0});
        }
  }
  ASSERT_EQ(cases.size(), 53u * 3 * 3 * (3 * 3 + 2));

  auto dir = std::filesystem::temp_directory_path() / ("pv_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto in = dir / "cases.txt", out = dir / "out.txt";
  {
    std::ofstream f(in);
    f.precision(17);
    f << "l1 l10 l100 lh lw s1 sh sw depth mx hd hl dyn m1 m10 m100 mh mw wind20_mph slope_pct "
         "wind_to upslope cc sh_m cbh cbd fmc method adjust azimuth\n";
    for (const auto& c : cases) {
      const auto& p = *c.model;
      f << p.load[0] << ' ' << p.load[1] << ' ' << p.load[2] << ' ' << p.load[3] << ' ' << p.load[4] << ' '
        << p.sav[0] << ' ' << p.sav[1] << ' ' << p.sav[2] << ' ' << p.depth << ' ' << p.extinction << ' '
        << p.heatDead << ' ' << p.heatLive << ' ' << p.dynamic << ' ' << c.m.m1 << ' ' << c.m.m10 << ' '
        << c.m.m100 << ' ' << c.m.herb << ' ' << c.m.woody << ' ' << c.wind20Mph << ' ' << c.slopePct << ' '
        << c.windTo << ' ' << kUpslope << ' ' << c.cc << ' ' << c.shM << ' ' << c.cbhM << ' ' << c.cbd << ' '
        << kFmc << ' ' << c.method << " 1 " << AzimuthOf(&c - cases.data()) << '\n';
    }
  }
  std::string cmd = std::string(PV_PYTHON) + " " + PV_SOURCE_DIR + "/tests/engines/fire_oracle.py " +
                    in.string() + " " + out.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream r(out);
  int crowning = 0, active = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    double ros, ir, hpa, fli, fl, cfb, lb, ellA, ellB, ellC, along;
    int cls;
    ASSERT_TRUE(r >> ros >> ir >> hpa >> fli >> fl >> cfb >> cls >> lb >> ellA >> ellB >> ellC >> along) << "line " << i;
    FireResult c = RunCase(cases[i]);
    auto near = [&](double a, double b, const char* what) {
      EXPECT_LE(std::fabs(a - b), 1e-6 * std::max(std::fabs(b), 1e-12))
          << what << " case " << i << " model " << cases[i].model->number << ": " << a << " vs " << b;
    };
    near(c.rosMMin, ros, "ros");
    near(c.reactionKWm2, ir, "reaction intensity");
    near(c.hpaKJm2, hpa, "heat per area");
    near(c.fliKWm, fli, "fireline intensity");
    near(c.flameM, fl, "flame length");
    EXPECT_NEAR(c.cfb, cfb, 1e-6) << "cfb case " << i;
    EXPECT_EQ(c.crownClass, cls) << "class case " << i;
    near(c.lengthToBreadth, lb, "length-to-breadth");
    near(c.ellA, ellA, "ellipse a");
    near(c.ellB, ellB, "ellipse b");
    near(c.ellC + 1e-9 * c.rosMMin, ellC + 1e-9 * c.rosMMin, "ellipse c");
    near(RateAlong(c, AzimuthOf(i)), along, "rate along the azimuth");
    crowning += cls == kCrownPassive || cls == kCrownActive;
    active += cls == kCrownActive;
  }
  // The table must reach every crown branch to mean anything.
  EXPECT_GT(crowning, 100);
  EXPECT_GT(active, 20);
  std::filesystem::remove_all(dir);
}

TEST(FireBehavior, HandCheckedReferences) {
  EXPECT_NEAR(CrownInitiationIntensity(2.0, 100.0), 476.4, 0.5);
  EXPECT_DOUBLE_EQ(CriticalActiveRate(0.15), 20.0);
  EXPECT_NEAR(SurfaceFlameLength(1000.0), 1.86, 0.01);
}

// The length-to-breadth fit takes the effective midflame wind in m/s; hand values in mph.
TEST(FireBehavior, LengthToBreadthHandValues) {
  const struct { double mph, lb; } cases[] = {
      {0, 1.0}, {2, 1.1818}, {5, 1.5901}, {10, 2.7813}, {15, 4.9968}, {20, 8.0}, {40, 8.0}};
  const auto bed = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(4)), Moistures{});
  for (const auto& c : cases) {
    EXPECT_NEAR(LengthToBreadth(c.mph * 88.0), c.lb, 1e-4) << c.mph << " mph";
    // On flat ground the effective wind is the midflame wind, below this bed's wind limit.
    const SurfaceSpread sp = ComputeSpread(bed, c.mph * 88.0, 90.0, 0.0, 0.0);
    if (c.mph <= 20) {
      ASSERT_NEAR(sp.effectiveWind, c.mph * 88.0, 1e-6 * (1 + c.mph));
      EXPECT_NEAR(sp.lengthToBreadth, c.lb, 1e-4) << c.mph << " mph";
    }
  }
}

TEST(FireBehavior, EllipseIdentities) {
  auto bed = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(102)), Moistures{});
  for (double wind : {0.0, 200.0, 800.0}) {
    SurfaceSpread sp = ComputeSpread(bed, wind, 90.0, 0.3, 0.0);
    EXPECT_NEAR(SpreadAlong(sp, sp.direction), sp.ros, 1e-9 * sp.ros);
    EXPECT_NEAR(SpreadAlong(sp, sp.direction + 180.0), sp.backRos, 1e-9 * sp.ros);
    EXPECT_GT(SpreadAlong(sp, sp.direction + 30.0), SpreadAlong(sp, sp.direction + 90.0));
    // Wind east, slope north: the head lies between them.
    if (wind > 0) {
      EXPECT_GT(sp.direction, 0.0);
      EXPECT_LT(sp.direction, 90.0);
    }
  }
  SurfaceSpread calm = ComputeSpread(bed, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(calm.lengthToBreadth, 1.0);
  EXPECT_DOUBLE_EQ(SpreadAlong(calm, 123.0), calm.ros);

  CrownInput none;
  FireResult r = ComputeFire(bed, bed, 880.0, 0.4, 0, 0, 0, none);
  EXPECT_NEAR(r.ellB + r.ellC, r.rosMMin, 1e-12);
  EXPECT_GT(r.ellB, r.ellA);
}

TEST(FireBehavior, EffectiveWindLimitCapsSpread) {
  auto bed = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(8)), Moistures{});
  SurfaceSpread a = ComputeSpread(bed, 50000.0, 0, 0, 0), b = ComputeSpread(bed, 90000.0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(a.ros, b.ros);
  EXPECT_DOUBLE_EQ(a.effectiveWind, 0.9 * bed.reactionIntensity);
}

TEST(FireBehavior, DynamicCuringAndNonBurnable) {
  auto gr2 = FuelModel::FromStandard(*FindStandardFuelModel(102));
  Moistures green{0.06, 0.07, 0.08, 1.5, 0.9}, cured{0.06, 0.07, 0.08, 0.3, 0.9};
  EXPECT_GT(ComputeFuelBed(gr2, cured).ros0, 3 * ComputeFuelBed(gr2, green).ros0);
  for (int n : {91, 92, 93, 98, 99}) {
    EXPECT_FALSE(FuelModel::FromStandard(*FindStandardFuelModel(n)).Burnable()) << n;
    EXPECT_FALSE(ComputeFire(ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(n)), {}),
                             ComputeFuelBed(gr2, {}), 800, 0.4, 0, 0, 0, {}).rosMMin > 0);
  }
  // Dead fuel wetter than extinction does not spread, and lights no crown even from the ground.
  Moistures wet{0.5, 0.5, 0.5, 0.3, 0.9};
  auto wetBed = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(1)), wet);
  EXPECT_EQ(wetBed.ros0, 0.0);
  CrownInput ladder{0.0, 0.3, 20.0, 100.0, 1};
  FireResult r = ComputeFire(wetBed, ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(10)), wet), 1760,
                             0.4, 0, 0, 0, ladder);
  EXPECT_EQ(r.rosMMin, 0.0);
  EXPECT_EQ(r.crownClass, kCrownSurface);
}

// The torching and crowning indices are the 20-ft winds at the two crown thresholds: spreading
// at them puts the surface fire at the initiation intensity and the crown at the critical rate.
TEST(FireBehavior, TorchingAndCrowningIndicesSitOnTheThresholds) {
  const Moistures m{0.05, 0.06, 0.07, 0.70, 1.00};
  const auto bed10 = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(10)), m);
  struct Case {
    int model;
    double slopeTan, windTo, upslope, cbh, cbd;
  } cases[] = {{10, 0.0, 0, 0, 3.0, 0.10}, {165, 0.4, 90, 0, 2.0, 0.15}, {8, 0.7, 200, 20, 1.0, 0.12},
               {183, 0.2, 0, 180, 4.0, 0.08}};
  int checked = 0;
  for (const auto& c : cases) {
    const auto bed = ComputeFuelBed(FuelModel::FromStandard(*FindStandardFuelModel(c.model)), m);
    const double waf = WindAdjustmentFactor(bed.depth, 50.0, 20.0 * kFtPerM);
    CrownInput crown{c.cbh, c.cbd, 20.0, 100.0, 1};
    FireResult r = ComputeFire(bed, bed10, 880.0, waf, c.windTo, c.slopeTan, c.upslope, crown);
    auto surfaceFli = [&](double wind20Mph) {
      SurfaceSpread sp = ComputeSpread(bed, wind20Mph * 88.0 * waf, c.windTo, c.slopeTan, c.upslope);
      return bed.heatPerArea * kKJm2PerBtuFt2 * sp.ros * 0.3048 / 60.0;
    };
    const double i0 = CrownInitiationIntensity(c.cbh, 100.0);
    if (r.torchingIndexMph > 0) {
      EXPECT_NEAR(surfaceFli(r.torchingIndexMph), i0, 1e-6 * i0) << c.model;
      ++checked;
    } else if (r.torchingIndexMph == 0) {
      EXPECT_GE(surfaceFli(0), i0) << c.model;  // torches without wind
      ++checked;
    } else {
      EXPECT_LT(surfaceFli(200), i0) << c.model;  // the wind limit keeps it below initiation
      ++checked;
    }
    if (r.crowningIndexMph > 0) {
      SurfaceSpread sp = ComputeSpread(bed10, 0.4 * r.crowningIndexMph * 88.0, c.windTo, c.slopeTan, c.upslope);
      EXPECT_NEAR(3.34 * sp.ros * 0.3048, CriticalActiveRate(c.cbd), 1e-6 * CriticalActiveRate(c.cbd)) << c.model;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 8);
  // No canopy, no indices.
  FireResult bare = ComputeFire(bed10, bed10, 880.0, 0.4, 0, 0, 0, CrownInput{});
  EXPECT_EQ(bare.torchingIndexMph, -9999.0);
  EXPECT_EQ(bare.crowningIndexMph, -9999.0);
}

// Passive crowns under wind blowing down a steep slope: more wind slows these fires, so the
// crowning index belongs to a fire running the other way. The crown fraction is worked out here
// by hand from the initiation intensity and the critical active rate, from the fire's own
// surface rate and heat per unit area: never forced to 1.
TEST(FireBehavior, PassiveCrownFractionUnderDownslopeWindFollowsTheHandRelation) {
  const Moistures dry{0.03, 0.04, 0.05, 0.30, 0.60};
  const double cbh = 1.0, cbd = 0.15;
  const struct { int model; double slopePct, windMph; } cells[] = {
      {188, 60, 2}, {188, 60, 8}, {165, 60, 4}, {165, 60, 12}, {145, 60, 2}, {145, 60, 8}, {122, 60, 6}};
  for (const auto& cell : cells) {
    const Case c{FindStandardFuelModel(cell.model), dry, cell.windMph, cell.slopePct, 50, 15, cbh, cbd, 1, 180.0};
    const FireResult f = RunCase(c);
    const double rs = f.surfaceRosMMin, hpa = f.surfaceFliKWm * 60.0 / rs;
    const double i0 = std::pow(0.010 * cbh * (460.0 + 25.9 * kFmc), 1.5);  // kW/m
    const double rInit = 60.0 * i0 / hpa, rActive = 3.0 / cbd;                // m/min
    const double expected = (rs - rInit) / (rActive - rInit);
    SCOPED_TRACE("model " + std::to_string(cell.model) + " wind " + std::to_string(cell.windMph));
    ASSERT_EQ(f.crownClass, kCrownPassive);
    EXPECT_NEAR(f.cfb, expected, 1e-9);
    EXPECT_GT(f.cfb, 0.0);
    EXPECT_LT(f.cfb, 0.8);
  }
  // The fire of the report: a slow surface fire just over initiation stays slow.
  const Case slow{FindStandardFuelModel(188), dry, 4, 60, 50, 15, cbh, cbd, 1, 180.0};
  const FireResult f = RunCase(slow);
  EXPECT_LT(f.rosMMin, 1.2 * f.surfaceRosMMin);
  EXPECT_LT(f.flameM, 3.0);
}

// The elementary functions a batch of cells takes in vector lanes: each element gets the result it
// gets alone, whatever its lane and however many elements come (whole and part vectors), and
// that result is the scalar function's to well within the engine's needs.
TEST(FireBehavior, LaneFunctionsGiveEachElementItsOwnResult) {
  std::vector<double> x, y;
  for (int k = 0; k < 37; ++k) {
    x.push_back(0.013 + 3.7 * k * k);
    y.push_back(-1.9 + 0.11 * k);
  }
  struct Fn {
    const char* name;
    void (*each)(const double*, const double*, double*, int);
    double (*scalar)(double, double);
  } fns[] = {
      {"pow", [](const double* a, const double* b, double* o, int n) { PowEach(a, b, o, n); },
       [](double a, double b) { return std::pow(a, b); }},
      {"exp", [](const double* a, const double* b, double* o, int n) { ExpEach(b, o, n); },
       [](double a, double b) { return std::exp(b); }},
      {"atan2", [](const double* a, const double* b, double* o, int n) { Atan2Each(b, a, o, n); },
       [](double a, double b) { return std::atan2(b, a); }},
      {"cbrt", [](const double* a, const double* b, double* o, int n) { CbrtEach(a, o, n); },
       [](double a, double b) { return std::cbrt(a); }},
  };
  for (const Fn& f : fns)
    for (int n : {1, 3, 4, 5, 8, 9, 16, 37}) {
      std::vector<double> out(static_cast<size_t>(n));
      f.each(x.data(), y.data(), out.data(), n);
      for (int k = 0; k < n; ++k) {
        double alone = 0;
        f.each(&x[static_cast<size_t>(k)], &y[static_cast<size_t>(k)], &alone, 1);
        EXPECT_EQ(out[static_cast<size_t>(k)], alone) << f.name << " " << k << " of " << n;
        const double s = f.scalar(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
        EXPECT_NEAR(alone, s, 1e-14 * std::fabs(s)) << f.name << " " << k;
      }
    }
}
