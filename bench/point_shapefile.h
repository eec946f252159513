#pragma once
// A one-point shapefile for the benchmarks' ignitions, written through GDAL.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>

namespace benchfixture {

// Writes path (a .shp) holding one point at (x, y); false when GDAL cannot write it.
inline bool WritePointShapefile(const std::string& path, double x, double y) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  if (!driver) return false;
  std::unique_ptr<GDALDataset> ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!ds) return false;
  OGRLayer* layer = ds->CreateLayer("ign", nullptr, wkbPoint, nullptr);
  if (!layer) return false;
  OGRFeature f(layer->GetLayerDefn());
  f.SetGeometryDirectly(new OGRPoint(x, y));
  return layer->CreateFeature(&f) == OGRERR_NONE;
}

}  // namespace benchfixture
