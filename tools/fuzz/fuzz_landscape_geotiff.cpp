// Landscape GeoTIFFs: any bytes must open as a landscape or be refused with a message, without
// crashing, hanging or allocating what the header claims beyond the machine. fuzz-seconds: 30
#include "fuzz_themes_input.h"
#include "landscape/landscape.h"
#include "platform/messages.h"
#include "themes/theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool budget = [] {
    landscape::SetLandscapeMemoryBudget(std::uint64_t(64) << 20);
    return true;
  }();
  (void)budget;
  const std::string path = WriteFuzzInput(data, size, "land.tif");
  platform::ScopedRecordingMessages quiet;
  landscape::LandscapeState state;
  landscape::ThemeList themes;
  landscape::OpenLandscape(state, path, themes);
  return 0;
}
