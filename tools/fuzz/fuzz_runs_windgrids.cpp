// A gridded-wind layer set: the input is split into the GeoTIFF of its bands and the XML that
// describes them. Any bytes must load or be refused with a reason, without crashing, hanging,
// recursing without bound or allocating beyond what the files can hold. fuzz-seconds: 30
#include <cstdlib>

#include "fuzz_input_split.h"
#include "platform/messages.h"
#include "runs/wind_grids.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto paths = WriteFuzzFiles(data, size, {"winds.tif", "winds.xml"});
  if (paths.empty()) return 0;
  platform::ScopedRecordingMessages quiet;
  runs::WindGridSet set;
  std::string why;
  const int rc = runs::LoadWindGrids(paths[0], paths[1], set, &why);
  if (rc != 1 && (why.empty() || set.count != 0)) std::abort();
  return 0;
}
