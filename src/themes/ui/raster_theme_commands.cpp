/*
 * Runs the main window's raster-theme commands: it adds a grid theme read from an ASCII grid or a
 * GDAL-readable raster, saves the visible theme as an ASCII grid, a GeoTIFF or a picture of the
 * map, deletes grid themes after asking, and shows statistics for the visible theme. Menu handlers
 * open a file dialog and hand the chosen path to AddGridThemeFromFile or SaveVisibleThemeAs, which
 * act on the document. BindRasterThemeCommands ties command ids to those handlers, and each
 * handler looks up the active document only when its command fires.
 */
#include "themes/ui/raster_theme_commands.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

#include "app/layer_types.h"
#include "app/ui/main_frame.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/ui/wx_image.h"
#include "project/document.h"
#include "project/work_area.h"
#include "themes/theme.h"
#include "themes/ui/theme_stats_sheet.h"
#include "views/ui/map_view.h"

namespace themes::ui {

namespace {

// Gives the path's extension without a leading dot and in lower case, so "Map.ASC" gives "asc";
// when platform::Extension gives nothing, the result is empty.
std::string LowerExtension(const std::string& path) {
  std::string ext = platform::Extension(path);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // The cast to unsigned char keeps std::tolower away from negative char values, which it cannot
  // take.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Picture formats the toolkit can write; icons and TIFF are left out (".tif" is the GeoTIFF).
bool OffersPictureFormat(wxImageHandler* handler) {
  const wxString ext = handler->GetExtension().Lower();
  if (ext == "ico" || ext == "cur" || ext == "ani" || ext == "tif" || ext == "tiff") return false;
  // wxLogNull keeps the probe quiet while it is in scope; a handler that cannot write logs an
  // error here, and that error is not meant for the user.
  wxLogNull quiet;
  wxImage probe(1, 1);
  wxMemoryOutputStream out;
  // Writing a 1x1 image to memory tests whether the handler can save at all, because some handlers
  // only read.
  return handler->SaveFile(&probe, out, false);
}

}  // namespace

// The document keeps ownership of these themes, so the pointers are valid only until a theme is
// deleted; the order is the order of doc.gridThemes.
std::vector<CTheme*> AuxiliaryGridThemes(const CPVN4Doc& doc) {
  std::vector<CTheme*> out;
  for (const auto& t : doc.gridThemes)
    if (t->layerType == kGenericGridLayerType) out.push_back(t.get());
  return out;
}

// Returns true only when the theme joined the document. An ".asc" file goes to the ASCII reader
// and every other extension goes to GDAL, where 1 means read, -2 means the reader has already told
// the user, -1 means the raster has no georeference, and anything else is a plain failure.
bool AddGridThemeFromFile(CPVN4Doc& doc, const std::string& path) {
  // Opening a FIFO to test it would block; a folder or a device is no grid either.
  if (!platform::IsRegularFile(path) || !std::ifstream(path, std::ios::binary)) {
    platform::Tell(platform::FormatC("Error opening %s", path.c_str()));
    return false;
  }
  auto theme = std::make_unique<CTheme>();
  if (LowerExtension(path) == "asc") {
    // The ASCII reader names what is wrong with a file it refuses.
    if (theme->LoadGridFile(kGenericGridLayerType, path) != 1) return false;
  } else {
    const int read = theme->LoadGdalRaster(kGenericGridLayerType, path);
    if (read == -2) return false;  // refused with its reason
    if (read == -1) {
      platform::Tell(platform::FormatC("Error reading %s: the raster has no map coordinates.", path.c_str()));
      return false;
    }
    if (read != 1) {
      platform::Tell(platform::FormatC("Error reading %s: it is not a raster that can be read.", path.c_str()));
      return false;
    }
  }
  // A reader can succeed and still report zero rows or columns; such a grid is refused before it
  // reaches the document.
  if (theme->rows <= 0 || theme->columns <= 0) {
    platform::Tell(platform::FormatC("Error reading %s: the grid holds no cells.", path.c_str()));
    return false;
  }
  theme->layerType = kGenericGridLayerType;
  // This is checked before the add, so only the project's first grid with no work area yet sets
  // the default area from the theme's bounds.
  const bool firstArea = doc.areas.empty();
  CTheme* added = doc.AddGridTheme(std::move(theme));
  if (firstArea &&
      doc.CreateWorkArea(added->north, added->east, added->south, added->west, "Entire Landscape (Default)")) {
    doc.visibleTheme = added;  // shown straight from its store
    doc.NotifyChanged();
  }
  // This refresh runs whether or not a work area was created.
  doc.RefreshLegendAndPointWindows();
  return true;
}

void OnNewGridTheme(wxWindow*, CPVN4Doc& doc) {
  if (!doc.IsLandscapeLoaded()) return;
  platform::FileDialogOptions o;
  o.filter = "Ascii Grid Files (*.asc)|*.asc|GeoTiff Files (*.tif)|*.tif;*.tiff|All Files (*.*)|*.*||";
  const std::optional<std::string> path = platform::CurrentDialogs().ChooseOpenFile(o);
  if (!path) return;
  wxBusyCursor wait;
  // The result is ignored because AddGridThemeFromFile reports its own failures.
  AddGridThemeFromFile(doc, *path);
}

// Returns the three raster entries followed by one entry for each image handler that can write. A
// handler named N with extension "jpg" and alternate "jpeg" adds "N (*.jpg;*.jpeg)|*.jpg;*.jpeg|".
// The final "|" closes the filter with "||", as the other filters do.
std::string GridThemeSaveFilter() {
  // The static lambda runs once per process and registers all handlers only if PNG has not been
  // registered yet.
  static const bool handlers = [] {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    return true;
  }();
  (void)handlers;
  std::string filter =
      "Ascii Grid and GeoTIFF Files (*.asc;*.tif)|*.tif;*.asc|Ascii Grid Files (*.asc)|*.asc|GeoTIFF Files "
      "(*.tif)|*.tif|";
  for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
    auto* handler = static_cast<wxImageHandler*>(node->GetData());
    if (!OffersPictureFormat(handler)) continue;
    std::string patterns = "*." + handler->GetExtension().Lower().utf8_string();
    for (const wxString& alt : handler->GetAltExtensions())
      if (alt.Lower() != handler->GetExtension().Lower()) patterns += ";*." + alt.Lower().utf8_string();
    filter += handler->GetName().utf8_string() + " (" + patterns + ")|" + patterns + "|";
  }
  return filter + "|";
}

// Picks the writer from the extension: "asc" exports the current area's cells, "tif" writes a
// GeoTIFF with the projection (empty when there is none) and the legend, and any other extension
// saves the map view's current picture. Only the picture branch reports its own failure here.
bool SaveVisibleThemeAs(CPVN4Doc& doc, const std::string& path) {
  CTheme* theme = doc.GetVisibleTheme();
  if (!theme || !doc.currentArea) return false;
  const std::string ext = LowerExtension(path);
  if (ext == "asc") return doc.currentArea->ExportAsciiGrid(theme, path);
  if (ext == "tif")
    return theme->SaveGeoTiff(doc.HasProjection() ? doc.landscape.projection : std::string(), path,
                              doc.GetVisibleThemeLegend());
  const views::ui::CMapView* map = views::ui::FindMapView(&doc);
  const bool saved = map && !map->MapImage().IsEmpty() &&
                     (ext == "png" ? map->MapImage().SavePng(path) : platform::ui::SaveImageFile(map->MapImage(), path));
  if (!saved) platform::Tell("Save image failed.");
  return saved;
}

void OnGridThemeSaveAs(wxWindow*, CPVN4Doc& doc) {
  if (!doc.GetVisibleTheme() || !doc.currentArea) return;
  platform::FileDialogOptions o;
  o.filter = GridThemeSaveFilter();
  o.defaultExt = "tif";
  o.overwritePrompt = true;
  const std::optional<std::string> chosen = platform::CurrentDialogs().ChooseSaveFile(o);
  if (!chosen) return;
  wxBusyCursor wait;
  // The name passes through WithDefaultExtension with "tif" before SaveVisibleThemeAs picks a
  // writer from its extension.
  SaveVisibleThemeAs(doc, platform::WithDefaultExtension(*chosen, o.defaultExt));
}

// Returns false when the theme is null or the user declines; label is used only in the question.
bool DeleteGridThemeAsked(CPVN4Doc& doc, CTheme* theme, const std::string& label) {
  if (!theme) return false;
  if (!platform::AskYesNo(platform::FormatC("Delete Theme '%s'?", label.c_str()))) return false;
  wxBusyCursor wait;
  // The document's removal notice takes the theme's items out of the tree and the windows.
  doc.DeleteGridTheme(theme);
  doc.RefreshLegendAndPointWindows();
  doc.SetModifiedFlag(true);
  return true;
}

bool DeleteAllGridThemesAsked(CPVN4Doc& doc) {
  // Taking pointers first matters because each DeleteGridTheme changes doc.gridThemes, which would
  // break a loop over the live container.
  const std::vector<CTheme*> all = AuxiliaryGridThemes(doc);
  if (all.empty()) return false;
  if (!platform::AskYesNo("Delete all grid themes?")) return false;
  wxBusyCursor wait;
  for (CTheme* t : all) doc.DeleteGridTheme(t);
  doc.UpdateAllViews();
  doc.RefreshLegendAndPointWindows();
  doc.SetModifiedFlag(true);
  return true;
}

void OnThemeStatistics(wxWindow*, CPVN4Doc& doc) {
  CTheme* theme = doc.GetVisibleTheme();
  CThemeLegendData* legend = doc.GetVisibleThemeLegend();
  if (!theme || !legend || !doc.currentArea) return;
  // Statistics cover only the theme's cells inside the current work area.
  const CellWindow window = doc.currentArea->GetThemeRect(theme).Window();
  CpropSheetThemeStats sheet(*theme, *legend, window, doc.landscape.header.gridUnits, doc.landscape.projection,
                             theme->name + " Statistics", nullptr);
  sheet.ShowModal();
}

// Names the command ids whose enabled state IsRasterThemeCommandEnabled decides.
bool RulesRasterThemeCommand(int command) {
  return command == kCmdNewGridTheme || command == kCmdGridThemeSaveAs || command == kCmdLayerSaveAs ||
         command == kCmdThemeStatistics;
}

bool IsRasterThemeCommandEnabled(int command, const CPVN4Doc* doc) {
  // With no document every command is disabled; ids this switch does not know stay enabled.
  if (!doc) return false;
  switch (command) {
    case kCmdNewGridTheme: return doc->IsLandscapeLoaded();
    case kCmdGridThemeSaveAs:
    case kCmdLayerSaveAs: return doc->GetVisibleTheme() && doc->currentArea;
    case kCmdThemeStatistics: return doc->GetVisibleThemeLegend() != nullptr;
    default: return true;
  }
}

// The bind helper captures by reference only while this function runs; each bound command keeps
// its own copies of the frame pointer, the active getter and the handler. kCmdGridThemeSaveAs and
// kCmdLayerSaveAs share one handler, and a command does nothing when active() gives null.
void BindRasterThemeCommands(app::ui::MainFrame& frame, std::function<CPVN4Doc*()> active) {
  app::ui::MainFrame* f = &frame;
  auto bind = [&](int command, void (*handler)(wxWindow*, CPVN4Doc&)) {
    frame.BindCommand(command, [f, active, handler] {
      if (CPVN4Doc* doc = active()) handler(f, *doc);
    });
  };
  bind(kCmdNewGridTheme, OnNewGridTheme);
  bind(kCmdGridThemeSaveAs, OnGridThemeSaveAs);
  bind(kCmdLayerSaveAs, OnGridThemeSaveAs);
  bind(kCmdThemeStatistics, OnThemeStatistics);
}

}  // namespace themes::ui
