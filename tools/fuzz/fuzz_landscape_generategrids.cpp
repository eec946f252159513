// The generator's reading of a chosen grid's body: the input is an ASCII grid whose header is
// taken (or refused) as the form takes it, then the landscape is generated from it as the only
// grid layer. Any body must generate or be refused naming the grid, without crashing or
// hanging. fuzz-seconds: 30
#include "fuzz_themes_input.h"
#include "landscape/generate.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzInput(data, size, "elevation.asc");
  platform::ScopedRecordingMessages quiet;
  landscape::GenerationSettings s;
  if (!landscape::CheckAsciiGridHeader(s, path)) return 0;
  // Only small grids: the generated file is written whole on every run.
  if (static_cast<long long>(s.columns) * s.rows > 4096) return 0;
  s.layers[0].gridPath = path;
  for (std::size_t i = 1; i < s.layers.size(); ++i) {
    s.layers[i].constant = true;
    s.layers[i].constantValue = i == 3 ? 1 : 0;
  }
  landscape::GenerateLandscape(s, path.substr(0, path.size() - 4) + ".lcp");
  return 0;
}
