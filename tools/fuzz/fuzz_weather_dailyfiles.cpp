// A .wtr and .wnd pair converted into a stream file, as the conversion dialog does: the input
// is split into the two files. Any bytes must convert or be refused, without crashing or
// hanging, lines without ends included. fuzz-seconds: 30
#include "fuzz_input_split.h"
#include "platform/messages.h"
#include "weather/daily_weather.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto paths = WriteFuzzFiles(data, size, {"days.wtr", "days.wnd"});
  if (paths.empty()) return 0;
  platform::ScopedRecordingMessages quiet;
  ConvertWtrWndToWxs(paths[0], paths[1], paths[0].substr(0, paths[0].size() - 4) + ".wxs");
  return 0;
}
