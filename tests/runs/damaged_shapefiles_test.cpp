// Shapefiles whose records lie about their part or point counts, or whose index points past
// the end, are refused whole by every reader, naming the record: a vector theme, an arrow
// theme, and the ignitions and barriers of the engines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engines/mtt_shapes.h"
#include "platform/messages.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"

namespace fs = std::filesystem;

namespace {

// Three lines written by OGR, then one damage applied to a copy of them per name.
const char* const kDamages = R"(
import struct, shutil, sys
from osgeo import ogr
ds = ogr.GetDriverByName('ESRI Shapefile').CreateDataSource('good.shp')
layer = ds.CreateLayer('good', geom_type=ogr.wkbLineString)
for k in range(3):
    f = ogr.Feature(layer.GetLayerDefn())
    f.SetGeometry(ogr.CreateGeometryFromWkt('LINESTRING (%d 0, %d 10, %d 20)' % (k, k + 1, k + 2)))
    layer.CreateFeature(f)
ds = None
shx = open('good.shx', 'rb').read()
offset = lambda i: struct.unpack('>i', shx[100 + 8 * i:104 + 8 * i])[0] * 2
def damage(name, shp_at=None, shx_at=None, value=None):
    for e in ('shp', 'shx', 'dbf'): shutil.copy('good.' + e, name + '.' + e)
    path, at = (name + '.shp', shp_at) if shp_at is not None else (name + '.shx', shx_at)
    b = bytearray(open(path, 'rb').read())
    struct.pack_into('<i' if shp_at is not None else '>i', b, at, value)
    open(path, 'wb').write(b)
damage('points', shp_at=offset(1) + 8 + 40, value=100000)
damage('parts', shp_at=offset(1) + 8 + 36, value=100000)
damage('offset', shx_at=100 + 8 * 2, value=1 << 20)
)";

TEST(DamagedShapefiles, EveryReaderRefusesTheFileNamingTheRecord) {
  const fs::path dir = fs::temp_directory_path() / ("pv_damaged_shp_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script = (dir / "make.py").string();
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(kDamages, f);
  std::fclose(f);
  ASSERT_EQ(std::system(("cd " + dir.string() + " && " PV_PYTHON " make.py").c_str()), 0);

  const struct {
    const char* name;
    int record;  // 1-based
  } cases[] = {{"points", 2}, {"parts", 2}, {"offset", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".shp")).string();
    const std::string record = "record " + std::to_string(c.record);
    platform::ScopedRecordingMessages messages;
    CVectorTheme theme;
    EXPECT_EQ(theme.LoadShapefile(path, ""), 0);
    EXPECT_TRUE(theme.shapes.empty());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Unable to read shapefile " + path + ": " + record + " of 3 is damaged.");

    CWindVectorTheme arrows;
    EXPECT_FALSE(arrows.LoadShapefile(path, -1e9, 1e9, 1e9, -1e9));
    EXPECT_EQ(arrows.Error(), "Error: " + record + " of 3 of the shapefile is damaged:\n" + path);

    std::vector<engines::mtt::Shape> shapes;
    std::string error;
    EXPECT_FALSE(engines::mtt::ReadShapes(path, shapes, error));
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(error.rfind("Cannot read the shape file " + path + ": " + record + " is damaged (", 0), 0u) << error;
  }
  // The undamaged file reads whole through each.
  const std::string good = (dir / "good.shp").string();
  CVectorTheme theme;
  EXPECT_EQ(theme.LoadShapefile(good, ""), 1);
  EXPECT_EQ(theme.shapes.size(), 3u);
  std::vector<engines::mtt::Shape> shapes;
  std::string error;
  EXPECT_TRUE(engines::mtt::ReadShapes(good, shapes, error)) << error;
  EXPECT_EQ(shapes.size(), 3u);
  fs::remove_all(dir);
}

}  // namespace
