// The ignitions and barriers of the travel-time and growth engines, read from shapefiles split
// out of the input (".shp", ".shx", ".dbf"), then marked on a small node grid. Any bytes must be
// read or refused with a reason, without crashing or hanging. fuzz-seconds: 30
#include <cstdlib>

#include "engines/mtt_shapes.h"
#include "fuzz_input_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto paths = WriteFuzzFiles(data, size, {"fire.shp", "fire.shx", "fire.dbf"});
  if (paths.empty()) return 0;
  std::vector<engines::mtt::Shape> shapes;
  std::string error;
  if (!engines::mtt::ReadShapes(paths[0], shapes, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  engines::mtt::NodeGrid g;
  g.rows = 16;
  g.cols = 16;
  g.cell = 10;
  g.west = 0;
  g.north = 160;
  std::vector<char> mask;
  engines::mtt::MarkShapes(shapes, g, true, mask);
  return 0;
}
