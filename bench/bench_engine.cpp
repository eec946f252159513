// The whole fire-behaviour run as the window does it (the landscape file read, the inputs file
// loaded, the launch: constant wind, surface and crown, no conditioning; flame length, spread
// rate, intensity, crown activity, spread direction and midflame wind), against a fair vectorised
// numpy baseline (bench/fire_baseline.py: the same landscape file read, each fuel model's bed
// once, per cell only wind, slope, aspect and canopy) run in the same benchmark run, best of three
// runs each, with the ratios printed at the end (wall; CPU seconds beside them, steadier on a
// shared machine). The engine runs twice: as shipped, and with the open cells' shared fires off,
// so that every cell pays for its own fire as the cells of a gridded-wind or ellipse run do.
// Then a run conditioned over a 72-hour weather stream, and the cost of conditioning one cell on
// its own per cell-hour.
// Default 500 x 500 cells; PYRVANE_BENCH_FULL=1 runs 4000 x 4000.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engines/conditioning.h"
#include "engines/pyrvane.h"
#include "engines/standard_fuels.h"
#include "engine_fixture.h"

namespace {

using benchfixture::kFuels;

int Side() {
  const char* full = std::getenv("PYRVANE_BENCH_FULL");
  return (full && std::string(full) == "1") ? 4000 : 500;
}

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("pv_bench_engine_" + std::to_string(::getpid()) + "_" + name);
}

// The landscape file both sides read, written on first use.
std::string gLandscape;
const std::string& LandscapeFile() {
  if (gLandscape.empty()) {
    gLandscape = Scratch("landscape.lcp").string();
    if (!benchfixture::WriteLandscapeFile(gLandscape, Side(), Side()))
      std::fprintf(stderr, "cannot write %s\n", gLandscape.c_str());
  }
  return gLandscape;
}

double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// shape: the fire's ellipse too (what a travel-time run asks for).
std::string Inputs(int threads, bool shape = false) {
  return "Pyrvane-Inputs-File-Version-1\nFUEL_MOISTURES_DATA: 1\n0 6 7 8 60 90\n"
         "WIND_SPEED: 15\nWIND_DIRECTION: 225\nWIND_SPEED_UNITS: 0 (mph @ 20')\n"
         "FOLIAR_MOISTURE_CONTENT: 100.000000\nCROWN_FIRE_METHOD: MarlowBrenner\nNUMBER_PROCESSORS: " +
         std::to_string(threads) +
         "\nFLAMELENGTH:\nSPREADRATE:\nINTENSITY:\nCROWNSTATE:\nMAXSPREADDIR:\nMIDFLAME:\n" +
         (shape ? "ELLIPSEDIM_A:\nELLIPSEDIM_B:\nELLIPSEDIM_C:\n" : "");
}

// Best wall and CPU seconds per run, for the ratios printed after the benchmarks: the machine is
// shared, and the best run is the least disturbed.
// Indexed [shared fires off/on][1 thread / 8 threads].
double gEngineSeconds[2][2] = {}, gEngineCpu[2][2] = {}, gBaselineSeconds = 0, gBaselineCpu = 0;

// A fresh engine per run, as the window makes one: landscape file, inputs file, launch.
// Arguments: threads, shared fires (1 on; 0 off, and the fire's shape asked for as well, so that
// the engine does per cell all that the numpy baseline does).
void BM_EngineSurfaceAndCrown(benchmark::State& state) {
  const int side = Side(), threads = static_cast<int>(state.range(0));
  const bool shared = state.range(1) != 0;
  const std::string landscape = LandscapeFile(), inputs = Scratch("inputs.txt").string();
  std::ofstream(inputs) << Inputs(threads, !shared);
  double best = 1e30, bestCpu = 1e30, read = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    CPyrvane e;
    if (e.SetLandscapeFile(landscape.c_str()) != 1) state.SkipWithError("landscape");
    const double readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (e.CommandFileLoad(inputs.c_str()) != engines::kEngineOk) state.SkipWithError("inputs");
    e.SetSharedFires(shared);
    e.ResetPyrvaneProgress();
    if (e.LaunchPyrvane(0) != engines::kEngineOk) state.SkipWithError("launch");
    benchmark::DoNotOptimize(e.GetOutputLayer(0));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (seconds < best) best = seconds, read = readSeconds;
    bestCpu = std::min(bestCpu, CpuSeconds() - c0);
  }
  std::filesystem::remove(inputs);
  gEngineSeconds[shared][threads == 1 ? 0 : 1] = best;
  gEngineCpu[shared][threads == 1 ? 0 : 1] = bestCpu;
  state.counters["cells_per_s"] = static_cast<double>(side) * side / best;
  state.counters["cpu_s"] = bestCpu;
  state.counters["read_s"] = read;  // of the best run: the landscape file into memory
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(side) * side);
}
BENCHMARK(BM_EngineSurfaceAndCrown)->ArgNames({"threads", "shared"})->Args({1, 1})->Args({8, 1})->Args({1, 0})->Args({8, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The fair numpy baseline over the same cells, timed inside python (start-up excluded; reading
// the landscape file and converting its layers included, as in the engine). It always works out
// the fire's shape.
void BM_NumpyFairBaseline(benchmark::State& state) {
  const int side = Side();
  const auto table = Scratch("models.txt");
  {
    std::ofstream f(table);
    f.precision(17);
    for (int n : kFuels) {
      const auto* m = engines::FindStandardFuelModel(n);
      f << n;
      for (double v : m->load) f << ' ' << v;
      f << ' ' << m->sav[0] << ' ' << m->sav[1] << ' ' << m->sav[2] << ' ' << m->depth << ' ' << m->extinction << ' '
        << m->heatDead << ' ' << m->heatLive << ' ' << m->dynamic << '\n';
    }
  }
  std::string cmd = std::string(PV_PYTHON) + " " + PV_SOURCE_DIR + "/bench/fire_baseline.py " + std::to_string(side) +
                    " " + std::to_string(side) + " " + table.string() + " " + LandscapeFile();
  double best = 1e30, bestCpu = 1e30;
  for (auto _ : state) {
    FILE* p = ::popen(cmd.c_str(), "r");
    double seconds = -1, cpu = -1;
    if (!p || std::fscanf(p, "%lf %lf", &seconds, &cpu) != 2) seconds = -1;
    if (p) ::pclose(p);
    if (seconds < 0) {
      state.SkipWithError("numpy baseline failed");
      break;
    }
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
    bestCpu = std::min(bestCpu, cpu);
  }
  std::filesystem::remove(table);
  gBaselineSeconds = best < 1e30 ? best : 0;
  gBaselineCpu = bestCpu < 1e30 ? bestCpu : 0;
  state.counters["cpu_s"] = gBaselineCpu;
  state.counters["cells_per_s"] = best < 1e30 ? static_cast<double>(side) * side / best : 0;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(side) * side);
}
BENCHMARK(BM_NumpyFairBaseline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Three days of hourly weather-stream records (English units): dry sunny afternoons, humid nights,
// a shower on the second evening, cloud coming and going.
std::string SeventyTwoHourStream() {
  std::string t = "CONDITIONING_PERIOD_START: 08 07 0600\nCONDITIONING_PERIOD_END: 08 10 0600\n"
                  "RAWS_ELEVATION: 4000\nRAWS_UNITS: English\nRAWS: 74\n";
  for (int k = 0; k < 74; ++k) {
    const int day = 7 + (5 + k) / 24, hour = (5 + k) % 24;
    const int temp = 55 + static_cast<int>(std::lround(15 * std::max(0.0, std::sin((hour - 6) / 14.0 * 3.14159))));
    const int rh = 75 - (temp - 55) * 3;
    const double rain = (k >= 36 && k < 39) ? 0.05 : 0.0;
    char line[96];
    std::snprintf(line, sizeof line, "2026 8 %d %d %d %d %.2f 8 225 %d\n", day, hour * 100, temp, rh, rain, k % 4 * 20);
    t += line;
  }
  return t;
}

double gConditionedSeconds[2] = {0, 0};

// The whole run conditioned over the stream: fire outputs and the four moistures.
void BM_ConditionedRun(benchmark::State& state) {
  const int side = Side(), threads = static_cast<int>(state.range(0));
  const std::string landscape = LandscapeFile(), inputs = Scratch("inputs_conditioned.txt").string();
  std::ofstream(inputs) << Inputs(threads) << "FUELMOISTURE1:\nFUELMOISTURE10:\nFUELMOISTURE100:\nFUELMOISTURE1000:\n"
                        << SeventyTwoHourStream();
  double best = 1e30;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CPyrvane e;
    if (e.SetLandscapeFile(landscape.c_str()) != 1) state.SkipWithError("landscape");
    if (e.CommandFileLoad(inputs.c_str()) != engines::kEngineOk) state.SkipWithError("inputs");
    e.ResetPyrvaneProgress();
    if (const int rc = e.LaunchPyrvane(0); rc != engines::kEngineOk) state.SkipWithError(e.CommandFileError(rc));
    benchmark::DoNotOptimize(e.GetOutputLayer(engines::kOutMoisture1));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::filesystem::remove(inputs);
  gConditionedSeconds[threads == 1 ? 0 : 1] = best;
  state.counters["cells_per_s"] = static_cast<double>(side) * side / best;
}
BENCHMARK(BM_ConditionedRun)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Fuel conditioning: 24 hours over a block of cells; the figure is the time per cell-hour.
void BM_ConditioningPerCellHour(benchmark::State& state) {
  const int n = 20000, hours = 24;
  std::vector<float> elev(n), slope(n), aspect(n), cover(n);
  for (int i = 0; i < n; ++i) {
    elev[i] = 500.0f + i % 1500;
    slope[i] = static_cast<float>(i % 40);
    aspect[i] = static_cast<float>((i * 37) % 360);
    cover[i] = static_cast<float>((i % 5) * 20);
  }
  std::vector<engines::HourlyWeather> weather;
  for (int h = 0; h < hours; ++h)
    weather.push_back({219, static_cast<double>(h), 15.0 + 10.0 * std::sin(h / 24.0 * 6.283), 60.0 - 30.0 * std::sin(h / 24.0 * 6.283), 0.0, 20.0});
  engines::ConditioningCells cells{n, elev.data(), slope.data(), aspect.data(), cover.data(), 45.0};
  const double initial[4] = {0.06, 0.07, 0.08, 0.09};
  std::atomic<bool> cancel{false};
  std::atomic<double> progress{0};
  engines::ConditioningResult out;
  for (auto _ : state) {
    engines::ConditionFuels(cells, weather, 1000.0, initial, static_cast<int>(state.range(0)), cancel, progress, out);
    benchmark::DoNotOptimize(out.m1.data());
  }
  // Seconds per cell-hour (printed with an SI prefix, e.g. 1.5u).
  state.counters["s_per_cell_hour"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n * hours, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConditioningPerCellHour)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!gLandscape.empty()) std::filesystem::remove(gLandscape);
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) < 1) load[0] = -1;
  for (int shared : {1, 0}) {
    if (gBaselineSeconds <= 0 || gEngineSeconds[shared][0] <= 0 || gEngineSeconds[shared][1] <= 0) continue;
    std::printf("engine (%s) against the fair numpy baseline: %.2fx on 1 thread, %.2fx on 8 threads "
                "(wall; load average %.1f)\n",
                shared ? "shared fires on, no shape" : "shared fires off, with the shape", gBaselineSeconds / gEngineSeconds[shared][0],
                gBaselineSeconds / gEngineSeconds[shared][1], load[0]);
    std::printf("CPU seconds: numpy %.2f, engine %.2f on 1 thread, %.2f on 8 threads\n", gBaselineCpu,
                gEngineCpu[shared][0], gEngineCpu[shared][1]);
  }
  if (gConditionedSeconds[0] > 0 || gConditionedSeconds[1] > 0)
    std::printf("conditioned run, %d x %d cells, 72-hour stream: %.2f s on 1 thread, %.2f s on 8 threads "
                "(load average %.1f)\n",
                Side(), Side(), gConditionedSeconds[0], gConditionedSeconds[1], load[0]);
  return 0;
}
