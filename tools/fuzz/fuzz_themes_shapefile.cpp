// Vector themes from shapefiles: the input is split into the ".shp", ".shx" and ".dbf" files.
// Any bytes must load or be refused naming the file, without crashing, hanging or allocating
// beyond the files' sizes. fuzz-seconds: 30
#include "fuzz_input_split.h"
#include "platform/messages.h"
#include "themes/vector_theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto paths = WriteFuzzFiles(data, size, {"theme.shp", "theme.shx", "theme.dbf"});
  if (paths.empty()) return 0;
  platform::ScopedRecordingMessages quiet;
  CVectorTheme theme;
  theme.LoadShapefile(paths[0], "");
  return 0;
}
