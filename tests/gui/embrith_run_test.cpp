// A fire-growth run as a user makes one on the sample landscape: New Embrith Run, the four
// pages with a drawn ignition, the status line following what is missing, values the pages
// refuse, the wind sources, the progress dialog with the monitor's counts (cancelled once,
// then run to its end), and the perimeters, spots, grids and fire growth report under the run;
// a run with generated winds keeps its wind grids, draws, saves and exports them.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/command_rules.h"
#include "app/ui/main_frame.h"
#include "app/ui/project_window.h"
#include "engines/pyrvane.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "legend_sight.h"
#include "program_fixture.h"
#include "project/document.h"
#include "project/work_area.h"
#include "run_window_fixture.h"
#include "runs/run.h"
#include "runs/ui/embrith_perimeters_dialog.h"
#include "runs/ui/embrith_sheet.h"
#include "runs/ui/wind_grid_dialog.h"
#include "runs_gui_support.h"
#include "themes/theme.h"
#include "themes/ui/theme_commands.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "views/ui/kmz_commands.h"
#include "views/legend_picture.h"
#include "views/ui/legend_window.h"
#include "views/ui/map_view.h"
#include "views/ui/project_tree.h"
#include "views/view_commands.h"

namespace fs = std::filesystem;
using namespace app;
using namespace app::ui;
using runs::ui::CEmbrithPage;
using runs::ui::CEmbrithRunSheet;
using runs::ui::CEmbrithWxBpPage;
using runs_gui::LaunchAndWatch;
using runs_gui::Use;
using runs_gui::WhenShown;

namespace {

class EmbrithRunWindow : public program_test::RunWindowTest {
 protected:
  EmbrithRunWindow() : RunWindowTest("test-embrith-run") {}

  // The ignition: a small square drawn on the map in the sample's middle.
  static void DrawIgnition(CPVN4Doc* doc) {
    // ASSERT_TRUE returns only from this helper, not from the test, so each caller wraps
    // DrawIgnition in ASSERT_NO_FATAL_FAILURE to stop when the shape cannot be started.
    ASSERT_TRUE(doc->ChooseShapeKind(6));
    // Four corners of a square 120 units on a side, centred on 614400, 4509600; it lies inside the
    // work area of 613800–615000 by 4509000–4510200 that the generated-winds test creates.
    doc->shapeInProgress = {{614340, 4509540}, {614460, 4509540}, {614460, 4509660}, {614340, 4509660}};
    doc->FinishShape();
  }
  // The weather page opens the stream file (its editor cancelled) and adds a burn period.
  CEmbrithWxBpPage* OpenStream(CEmbrithRunSheet* sheet, const std::string& wxs) {
    // The stream page is read only after page 1 is selected, and the queued file answer and editor
    // handler are set before the click, because both dialogs are modal and shown while the wxs
    // button is being used.
    sheet->SelectPage(1);
    CEmbrithWxBpPage* stream = sheet->streamPage;
    dialogs_->AnswerOpenFile(wxs);
    WhenShown("Edit WXS File: " + wxs, [](wxDialog* editor) { editor->EndModal(wxID_CANCEL); });
    // Whatever menu the wxs button pops up, the chooser ignores its argument and picks the
    // open-file entry.
    stream->menuChooser = [](int) { return static_cast<int>(CEmbrithWxBpPage::kOpenWxs); };
    Use(stream->wxsButton);
    // Adds one burn-period row, which the second test checks as a grid row count of 1 and which
    // the callers then fill in through grid cells.
    Use(stream->addButton);
    return stream;
  }
};

// Two days of hourly weather, a steady south-west wind.
std::string TwoDayStream() {
  // The RAWS count of 48 is two days of 24 hourly records. In each record the fifth and sixth
  // numbers are the wind speed and direction, as the first test's asserted input speeds and
  // directions show.
  std::string s = "RAWS_ELEVATION: 2100\nRAWS_UNITS: English\nRAWS: 48\n";
  for (int d = 7; d <= 8; ++d)
    for (int h = 0; h < 24; ++h)
      s += "2011 8 " + std::to_string(d) + " " + std::to_string(h * 100) + " 85 15 0.00 12 225 0\n";
  return s;
}

// A day of hourly weather: a south-west wind until noon, then a stronger west wind.
std::string WindShiftStream() {
  std::string s = "RAWS_ELEVATION: 2100\nRAWS_UNITS: English\nRAWS: 24\n";
  for (int h = 0; h < 24; ++h)
    s += "2011 8 7 " + std::to_string(h * 100) + (h < 12 ? " 85 15 0.00 10 225 0\n" : " 85 15 0.00 20 270 0\n");
  return s;
}

// Runs the command through popen and gathers all of its standard output in 4096-byte reads.
// Standard error is not captured unless the command redirects it, and the exit status is dropped.
// If popen fails, an empty string comes back and the caller's comparison fails.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The tree item of a run's overlay.
wxTreeItemId RunOverlayItem(views::ui::CPVN4View& tree, const void* theme) {
  // The recursive search goes through std::function so the lambda can call itself. It goes
  // depth-first from the root and returns the first item that holds this wind-vector theme and
  // whose parent is a run item. An item for the same theme elsewhere in the tree is passed over,
  // and an invalid id means none was found.
  std::function<wxTreeItemId(wxTreeItemId)> find = [&](wxTreeItemId item) -> wxTreeItemId {
    const views::ui::CTreeItem* d = tree.Data(item);
    const views::ui::CTreeItem* parent = tree.Data(tree.GetItemParent(item));
    if (d && d->windVector == theme && parent && parent->type == views::ui::kTreeRun) return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
      if (const wxTreeItemId found = find(c); found.IsOk()) return found;
    return wxTreeItemId();
  };
  return find(tree.GetRootItem());
}

}  // namespace

TEST_F(EmbrithRunWindow, GeneratedWindsAreKeptDrawnSavedAndExported) {
  MainFrame* frame = Start({});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = OpenSample(frame);
  ASSERT_TRUE(doc->IsLandscapeLoaded());
  // A small area round the ignition keeps the wind solves short.
  CPyrvane2WorkArea* area = doc->CreateWorkArea(4510200, 615000, 4509000, 613800, "Winds");
  ASSERT_TRUE(area);
  // Creating the area makes it current, so the new run lands in area->runs and can be read from
  // there after the command.
  ASSERT_EQ(doc->currentArea, area);
  views::ui::FindMapView(doc)->ZoomToFullExtent();  // as a drawn area is shown
  const std::string wxs = (folder / "shift.wxs").string();
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the sheet opens it.
  std::ofstream(wxs, std::ios::binary) << WindShiftStream();
  const std::string drawn = (folder / "winds_ignition.shp").string();
  ASSERT_NO_FATAL_FAILURE(DrawIgnition(doc));

  // The handler is registered before the command at the end opens the sheet modally. All work on
  // the sheet happens inside it, while the command's modal loop is running.
  WhenShown(" Embrith Run : New Embrith Run", [&](wxDialog* d) {
    auto* sheet = dynamic_cast<CEmbrithRunSheet*>(d);
    ASSERT_TRUE(sheet);
    sheet->timing = {std::chrono::milliseconds(1), std::chrono::milliseconds(300)};
    OpenFms(sheet->inputsPage, runs::ui::CEmbrithFbInputsPage::kOpenFms);
    Use(sheet->inputsPage->windRadios[1]);  // Generate Gridded Wind From Weather Inputs
    // Registered before the gustforge button is used, since that button opens the options dialog
    // modally; the 120 set here comes back as griddedWindsResolution.
    WhenShown("Embrith Gustforge Options", [](wxDialog* options) {
      auto* g = dynamic_cast<runs::ui::CWindGridDialog*>(options);
      ASSERT_TRUE(g);
      g->resolutionEdit->SetValue("120");
      Use(g->FindWindow(wxID_OK));
    });
    Use(sheet->inputsPage->gustforge);
    CEmbrithWxBpPage* stream = OpenStream(sheet, wxs);
    // Column 2 holds the start hour and column 3 the end hour (the second test reads 10 back as
    // startHour), so this burn period runs from 10 to 14 and meets the noon wind shift.
    stream->grid.SetCellText(2, 0, "10");
    stream->grid.SetCellText(3, 0, "14");
    sheet->SelectPage(2);
    CEmbrithPage* model = sheet->modelPage;
    // Loading the current shape as the ignition asks where to save it, and this answer becomes the
    // run's ignition file.
    dialogs_->AnswerSaveFile(drawn);
    model->menuChooser = [](int) { return static_cast<int>(CEmbrithPage::kLoadCurrentShape); };
    Use(model->ignitionButton);
    runs_gui::Choose(model->crownCombo, 0);
    sheet->SelectPage(3);
    for (int id : {1366, 1054}) Use(sheet->outputsPage->FindWindow(id));  // arrival time, wind vectors
    Use(sheet->applyButton);
    // With false the launch is left to run to its end; the returned status lines end with the
    // completion text. rfind(prefix, 0) == 0 tests that a line starts with the prefix.
    const std::vector<std::string> finished = LaunchAndWatch(sheet, false, "Embrith Progress...");
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(finished.back().rfind("Execution complete. Run time: ", 0), 0u) << finished.back();
    // OK closes the sheet, so the modal command returns and the run is kept in the area.
    Use(sheet->FindWindow(wxID_OK));
  });
  program_test::Command(frame, cmd::kNewEmbrithRun);
  // The streamed front() is evaluated only when the expectation fails, that is, when at least one
  // message exists.
  EXPECT_TRUE(messages_->Texts().empty()) << messages_->Texts().front();
  ASSERT_EQ(area->runs.size(), 1u);
  CRun& run = *area->runs[0];
  ASSERT_EQ(run.inputs.windType, 4);
  ASSERT_EQ(run.inputs.griddedWindsResolution, 120);

  // One step per wind the fire met: the morning's from the burn period's start, the
  // afternoon's from noon; each grid the wind model's for that wind over the area.
  const runs::WindGridSet& set = run.windGrids;
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.dateTimes, (std::vector<std::string>{"08/07 1000", "08/07 1200"}));
  // End times are minutes from the burn period's start: 10:00 + 120 = 12:00, where the wind
  // shifts, and 10:00 + 240 = 14:00, the period's end hour.
  EXPECT_EQ(set.endTimes, (std::vector<double>{120, 240}));
  EXPECT_EQ(set.inputSpeeds, (std::vector<float>{10, 20}));
  EXPECT_EQ(set.inputDirections, (std::vector<std::int16_t>{225, 270}));
  EXPECT_EQ(set.inputSpeedUnits, (std::vector<std::string>{"mph", "mph"}));
  const int resolution = run.inputs.griddedWindsResolution;
  EXPECT_DOUBLE_EQ(set.cellSize, resolution);
  // Only the west and north edges are matched; the south edge follows from rows × cellSize, so it
  // need not equal area->south.
  EXPECT_DOUBLE_EQ(set.xll, area->west);
  EXPECT_NEAR(set.yll + set.rows * set.cellSize, area->north, 1e-6);
  for (int i = 0; i < set.count; ++i) {
    // Each step is solved again on its own by a fresh engine on the sample landscape and the same
    // area, with that step's speed and direction. Its wind layers must then match the stored grids
    // cell for cell.
    CPyrvane wind;
    ASSERT_EQ(wind.SetLandscapeFile(program_test::SampleLcp().c_str()), 1);
    wind.SetAnalysisArea(area->east, area->west, area->north, area->south);
    const std::string inputs = "Pyrvane-Inputs-File-Version-1\nFUEL_MOISTURES_DATA: 1\n0 3 4 5 40 60\n\n" +
                               platform::FormatC("WIND_SPEED: %g\nWIND_DIRECTION: %d\n", set.inputSpeeds[i],
                                                 set.inputDirections[i]) +
                               "WIND_SPEED_UNITS: 0\nCROWN_FIRE_METHOD: Hallett\nGRIDDED_WINDS_GENERATE: Yes\n" +
                               platform::FormatC("GRIDDED_WINDS_RESOLUTION: %d\n", resolution) +
                               "#SELECTED PYRVANE OUTPUTS\nFLAMELENGTH:\n#END SELECTED PYRVANE OUTPUTS\n";
    ASSERT_EQ(wind.CommandTextLoad(inputs), 1) << wind.CommandFileError(0);
    ASSERT_EQ(wind.LaunchPyrvane(0), 1);
    ASSERT_EQ(wind.GetNumWindRows(), set.rows);
    ASSERT_EQ(wind.GetNumWindCols(), set.columns);
    const float* speed = wind.GetOutputLayer(engines::kOutWindSpeed);
    const float* direction = wind.GetOutputLayer(engines::kOutWindDir);
    ASSERT_TRUE(speed && direction);
    int differ = 0;
    for (std::size_t c = 0; c < set.speed[i].size(); ++c)
      differ += set.speed[i][c] != speed[c] || set.direction[i][c] != std::lround(direction[c]) % 360;
    EXPECT_EQ(differ, 0) << "step " << i;
  }
  // The two steps' speed grids differ, showing each wind got its own solve rather than one grid
  // being repeated.
  EXPECT_NE(set.speed[0], set.speed[1]);

  // The arrows: on the map, under the run, in the legend window, and in the run's KMZ.
  ASSERT_NE(run.embrithWindVectors, nullptr);
  EXPECT_EQ(run.embrithWindVectors->name, "Embrith Wind Vectors");
  EXPECT_GT(run.embrithWindVectors->count, 0);
  EXPECT_TRUE(std::any_of(doc->drawPriority.begin(), doc->drawPriority.end(),
                          [&](const CVectorThemeItem& i) { return i.windVectorTheme == run.embrithWindVectors; }));
  EXPECT_NE(doc->FindWindVectorLegend(run.embrithWindVectors), nullptr);
  program_test::Command(frame, views::cmd::kViewLegend);
  widgets::FlushEvents(2);
  views::ui::CLegendDialog* legend = views::ui::CLegendDialog::Of(*doc);
  ASSERT_NE(legend, nullptr);
  const std::vector<views::LegendArrowColumn>& legendColumns = legend->Content().arrows;
  EXPECT_TRUE(std::any_of(legendColumns.begin(), legendColumns.end(), [&](const views::LegendArrowColumn& c) {
    return c.theme == run.embrithWindVectors && !c.classes.empty();
  }));
  views::ui::CPVN4View* tree = views::ui::FindTreeView(doc);
  ASSERT_TRUE(tree);
  const wxTreeItemId arrows = RunOverlayItem(*tree, run.embrithWindVectors);
  ASSERT_TRUE(arrows.IsOk());
  // Double-clicking their item takes the arrows off the map; again, and they are back.
  views::ui::CMapView* map = views::ui::FindMapView(doc);
  ASSERT_TRUE(map);
  // A pixel snapshot with the arrows shown. Hiding and showing them again must redraw exactly the
  // same bytes.
  const auto shown = map->MapImage().ToRgbaBytes();
  EXPECT_TRUE(tree->ActivateItem(arrows));
  widgets::FlushEvents();
  EXPECT_FALSE(run.embrithWindVectors->visible);
  EXPECT_NE(map->MapImage().ToRgbaBytes(), shown);
  EXPECT_TRUE(tree->ActivateItem(arrows));
  widgets::FlushEvents();
  EXPECT_EQ(map->MapImage().ToRgbaBytes(), shown);
  // Opens the item's context menu in the tree and chooses the command; whether it was offered.
  auto treeCommand = [&](views::ui::CPVN4View& t, wxTreeItemId item, int command) {
    t.EnsureVisible(item);
    wxRect r;
    EXPECT_TRUE(t.GetBoundingRect(item, r, true));
    bool offered = false;
    t.SetMenuChooser([&](wxMenu& menu, wxPoint) {
      const wxMenuItem* i = menu.FindItem(app::MenuIdFor(command));
      offered = i && i->IsEnabled();
      return command;
    });
    t.ShowContextMenu(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    t.SetMenuChooser(nullptr);
    return offered;
  };
  const std::string kmz = (folder / "winds.kmz").string();
  // Removed first so only a KMZ written by this command can pass the check below.
  fs::remove(kmz);
  dialogs_->AnswerSaveFile(kmz);
  EXPECT_TRUE(treeCommand(*tree, wxTreeItemId(run.treeItem), views::ui::kCmdKmzOutput));
  EXPECT_TRUE(messages_->Texts().empty()) << messages_->Texts().front();
  // Python's print adds a newline, so success reads "True\n"; the check looks for the theme's name
  // in the archive's doc.kml.
  EXPECT_EQ(Shell(std::string(PV_PYTHON) + " -c \"import zipfile; print('Embrith Wind Vectors' in zipfile.ZipFile('" +
                  kmz + "').read('doc.kml').decode())\""),
            "True\n");

  // GDAL reads every band of a wind GeoTIFF as the grids in memory (speeds in mph, the arrows'
  // units): odd bands the speeds, even bands the directions of one step.
  const runs::WindGridSet kept = set;  // the project is closed and opened again below
  const std::string runName = run.name;
  const int arrowCount = run.embrithWindVectors->count;
  // The script prints the band, row and column counts, then each band flattened row by row, with
  // %.9g so every float prints exactly. Reading with >> skips the line breaks. For two steps,
  // bands 1 to 4 are speed 0, direction 0, speed 1 and direction 1.
  auto expectBandsAreTheGrids = [&](const std::string& gdalPath) {
    const std::string bands = Shell(std::string(PV_PYTHON) + " -c \"from osgeo import gdal; d = gdal.Open('" + gdalPath +
                                    "'); print(d.RasterCount, d.RasterYSize, d.RasterXSize); "
                                    "[print(' '.join('%.9g' % v for v in d.GetRasterBand(k).ReadAsArray().ravel())) "
                                    "for k in range(1, d.RasterCount + 1)]\"");
    std::istringstream in(bands);
    int count = 0, rows = 0, columns = 0;
    in >> count >> rows >> columns;
    // ASSERTs inside the lambda return only from the lambda, so the failing path still reports and
    // the test goes on.
    ASSERT_EQ(count, 2 * kept.count) << gdalPath << ": " << bands.substr(0, 300);
    ASSERT_EQ(rows, kept.rows);
    ASSERT_EQ(columns, kept.columns);
    for (int k = 0; k < count; ++k) {
      int differ = 0;
      for (std::size_t c = 0; c < kept.speed[0].size(); ++c) {
        float v = 0;
        in >> v;
        differ += k % 2 == 0 ? v != kept.speed[k / 2][c] : v != kept.direction[k / 2][c];
      }
      EXPECT_EQ(differ, 0) << gdalPath << " band " << k + 1;
    }
  };

  // File > Save As keeps the grids in the project's archive (GDAL knows archives by their
  // extension: a .pzp is named in braces); closed and opened again from File > Open, the run
  // has them and its arrows, and saving again gives the same bytes, the legend window open
  // throughout.
  ASSERT_TRUE(legend->IsShown());
  ASSERT_TRUE(legend_test::Settled(*legend, wxRect()));
  const std::string a = (folder / "winds_a.pvn").string(), b = (folder / "winds_b.pvn").string();
  const std::string pzpA = (folder / "winds_a.pzp").string(), pzpB = (folder / "winds_b.pzp").string();
  // Old outputs are removed so fs::exists on the .pzp proves this Save As wrote it beside the
  // .pvn.
  for (const std::string& p : {a, b, pzpA, pzpB}) fs::remove(p);
  dialogs_->AnswerSaveFile(a);
  program_test::Command(frame, cmd::kSaveAs);
  widgets::FlushEvents();
  ASSERT_TRUE(fs::exists(pzpA)) << ::testing::PrintToString(messages_->Texts());
  // end='' keeps the member name free of a newline, so it can be appended to the archive path.
  const std::string tifInArchive =
      Shell(std::string(PV_PYTHON) + " -c \"import zipfile; print([n for n in zipfile.ZipFile('" + pzpA +
            "').namelist() if n.endswith('.tif')][0], end='')\"");
  expectBandsAreTheGrids("/vsizip/{" + pzpA + "}/" + tifInArchive);
  // The legend window's state is checked again on the reopened project, which must show it without
  // the View Legend command being given again.
  ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
  widgets::FlushEvents();
  dialogs_->AnswerOpenFile(a);
  program_test::Command(frame, cmd::kOpen);
  widgets::FlushEvents();
  CPVN4Doc* reopened = ActiveProject(*frame);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(messages_->Texts().empty()) << messages_->Texts().front();
  // The run is read from the reopened project's second area; at() throws rather than reading past
  // the end if the area or run is missing.
  CRun& back = *reopened->areas.at(1)->runs.at(0);
  EXPECT_EQ(back.windGrids.speed, kept.speed);
  EXPECT_EQ(back.windGrids.direction, kept.direction);
  ASSERT_NE(back.embrithWindVectors, nullptr);
  EXPECT_EQ(back.embrithWindVectors->count, arrowCount);
  views::ui::CLegendDialog* reopenedLegend = views::ui::CLegendDialog::Of(*reopened);
  ASSERT_TRUE(reopenedLegend && reopenedLegend->IsShown());
  EXPECT_TRUE(legend_test::Settled(*reopenedLegend, wxRect()));
  dialogs_->AnswerSaveFile(b);
  program_test::Command(frame, cmd::kSaveAs);
  widgets::FlushEvents();
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  // Saving the reopened project must reproduce the first save byte for byte, so nothing read back
  // is changed or lost.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(fa), {}) == std::string(std::istreambuf_iterator<char>(fb), {}));
  // The archives are compared by member order and by every member's bytes, not by the zip files'
  // raw bytes.
  EXPECT_EQ(Shell(std::string(PV_PYTHON) + " -c \"import zipfile; a = zipfile.ZipFile('" + pzpA +
                  "'); b = zipfile.ZipFile('" + pzpB +
                  "'); print(a.namelist() == b.namelist() and all(a.read(n) == b.read(n) for n in a.namelist()))\""),
            "True\n");

  // Save Source Grids As on the opened run's arrows writes the GeoTIFF and its description;
  // a file that cannot be written is said and leaves nothing behind.
  views::ui::CPVN4View* reopenedTree = views::ui::FindTreeView(reopened);
  ASSERT_TRUE(reopenedTree);
  reopenedTree->ExpandEverything();
  const wxTreeItemId backArrows = RunOverlayItem(*reopenedTree, back.embrithWindVectors);
  ASSERT_TRUE(backArrows.IsOk());
  const std::string tif = (folder / "source.tif").string(), xml = (folder / "source.xml").string();
  fs::remove(tif);
  fs::remove(xml);
  dialogs_->AnswerSaveFile((folder / "source").string());  // typed without its extension
  EXPECT_TRUE(treeCommand(*reopenedTree, backArrows, themes::ui::kCmdSaveSourceGrids));
  EXPECT_TRUE(messages_->Texts().empty()) << messages_->Texts().front();
  // Standard error is merged in so a gdalinfo failure message shows in the failure output.
  const std::string info = Shell("gdalinfo " + tif + " 2>&1");
  // Four bands are two steps, each with a speed band and a direction band.
  EXPECT_NE(info.find("Band 4 Block="), std::string::npos) << info.substr(0, 400);
  EXPECT_NE(info.find("Description = Wind Direction"), std::string::npos);
  expectBandsAreTheGrids(tif);
  // xmllint --noout prints nothing and exits 0 only when the description parses as XML.
  EXPECT_EQ(std::system(("xmllint --noout " + xml).c_str()), 0);
  fs::create_directories(folder / "taken.tif");  // a folder where the GeoTIFF would go
  // A recursive listing of every path under the folder, compared before and after the failing
  // saves.
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.insert(e.path().string());
    return names;
  };
  const std::set<std::string> before = listing();
  // One target's parent folder does not exist and the other is taken by a directory. Each must
  // give exactly one message, and messages are cleared first so each count is that target's own.
  for (const fs::path& path : {folder / "no such folder" / "source.tif", folder / "taken.tif"}) {
    messages_->Clear();
    dialogs_->AnswerSaveFile(path.string());
    EXPECT_TRUE(treeCommand(*reopenedTree, backArrows, themes::ui::kCmdSaveSourceGrids));
    ASSERT_EQ(messages_->Texts().size(), 1u) << path;
    EXPECT_EQ(messages_->Texts()[0].rfind("The gridded winds of the run " + runName + " could not be saved: ", 0), 0u)
        << messages_->Texts()[0];
  }
  // The failed saves must leave no file or folder behind.
  EXPECT_EQ(listing(), before);
}

TEST_F(EmbrithRunWindow, GrowsAFireFromTheSheetAndShowsItsOutputs) {
  MainFrame* frame = Start({});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = OpenSample(frame);
  ASSERT_TRUE(doc->IsLandscapeLoaded());

  const std::string wxs = (folder / "two.wxs").string();
  std::ofstream(wxs, std::ios::binary) << TwoDayStream();
  const std::string drawn = (folder / "drawn.shp").string();
  ASSERT_NO_FATAL_FAILURE(DrawIgnition(doc));

  std::vector<std::string> statuses, refusals, finished;
  std::vector<bool> launchable;
  // 99 stays only if the handler never reaches the cancelled launch, so the check against 0 fails
  // then.
  std::size_t themesAfterCancel = 99;
  WhenShown(" Embrith Run : New Embrith Run", [&](wxDialog* d) {
    auto* sheet = dynamic_cast<CEmbrithRunSheet*>(d);
    ASSERT_TRUE(sheet);
    sheet->timing = {std::chrono::milliseconds(1), std::chrono::milliseconds(300)};
    // Refreshes the status line and Launch's enabled state as the sheet does, then records both.
    // Each call adds one entry to each list, so the thirteen calls line up with the thirteen
    // expected statuses and flags.
    auto note = [&] {
      sheet->UpdateStatusBar();
      sheet->EnableLaunch(sheet->CanLaunch());
      statuses.push_back(sheet->StatusText(0));
      launchable.push_back(sheet->launchButton->IsEnabled());
    };
    note();  // nothing chosen yet
    auto* inputs = sheet->inputsPage;
    OpenFms(inputs, runs::ui::CEmbrithFbInputsPage::kOpenFms);
    note();  // a stream is wanted next

    CEmbrithWxBpPage* stream = OpenStream(sheet, wxs);
    ASSERT_EQ(stream->wxsFile, wxs);
    ASSERT_EQ(stream->grid.GetRowCount(), 1);
    stream->grid.SetCellText(2, 0, "10");
    stream->grid.SetCellText(3, 0, "18");
    // Burn periods the engine cannot run are refused on the page.
    for (auto [col, text] : {std::pair{0, "-1"}, {2, "18"}}) {
      const std::string keep = stream->grid.GetCellText(col, 0);
      stream->grid.SetCellText(col, 0, text);
      note();
      refusals.push_back(sheet->StatusText(0));
      stream->grid.SetCellText(col, 0, keep);
    }

    sheet->SelectPage(2);
    CEmbrithPage* model = sheet->modelPage;
    // A new run's probability shows its three decimals.
    EXPECT_EQ(model->edits[CEmbrithPage::kSpotProbability]->GetValue(), "0.000");
    dialogs_->AnswerSaveFile(drawn);
    model->menuChooser = [](int) { return static_cast<int>(CEmbrithPage::kLoadCurrentShape); };
    Use(model->ignitionButton);
    runs_gui::Choose(model->crownCombo, 0);
    // Values the model page refuses, each keeping Launch off.
    struct Bad {
      int field;
      const char* text;
    };
    // Each value lies outside the range its message names: 0 and -5 are below 3, 2 is below 5, 1.5
    // is above 1, and "abc" is not a number. Restoring each one leaves only one bad field at a
    // time.
    for (Bad b : {Bad{CEmbrithPage::kPerimeterRes, "0"}, Bad{CEmbrithPage::kDistanceRes, "-5"},
                  Bad{CEmbrithPage::kTimeStep, "2"}, Bad{CEmbrithPage::kSpotProbability, "1.5"},
                  Bad{CEmbrithPage::kFoliarMoisture, "abc"}}) {
      const wxString keep = model->edits[b.field]->GetValue();
      model->edits[b.field]->SetValue(b.text);
      note();
      refusals.push_back(sheet->StatusText(0));
      model->edits[b.field]->SetValue(keep);
    }

    sheet->SelectPage(3);
    for (int id : {1366, 1042, 1051, 1047, 1048, 1052}) Use(sheet->outputsPage->FindWindow(id));
    Use(sheet->applyButton);
    note();  // everything set
    // Winds from an atmosphere file need the file; generated winds need nothing more.
    sheet->SelectPage(0);
    Use(inputs->windRadios[2]);
    note();
    Use(inputs->windRadios[1]);
    note();
    Use(inputs->windRadios[0]);
    sheet->SelectPage(3);
    note();

    // The first launch is cancelled, so the output theme count read just after it must be zero.
    // The second runs to its end.
    LaunchAndWatch(sheet, true, "Embrith Progress...");
    themesAfterCancel = sheet->run->outputThemes.size();
    finished = LaunchAndWatch(sheet, false, "Embrith Progress...");
    Use(sheet->FindWindow(wxID_OK));
  });
  program_test::Command(frame, cmd::kNewEmbrithRun);

  // The statuses are in call order: two from the empty and moisture-only sheet, two burn-period
  // refusals, five model-page refusals, then the wind-source checks.
  const std::vector<std::string> wantStatuses = {
      "Need Fuel Moisture File", "Need a Weather Stream file",
      "Burn Periods: Burn period 1: month -1 and day 7 make no date.",
      "Burn Periods: Burn period 1: the start hour must be before the end hour.",
      "Perimeter Resolution: Please enter an integer between 3 and 10000.",
      "Distance Resolution: Please enter an integer between 3 and 10000.",
      "Time Step: Please enter an integer between 5 and 120.",
      "Ember Spot Probability: Please enter a number between 0 and 1.",
      "Foliar Moisture Content: Please enter a number.",
      "Inputs OK", "Need ATM File", "Inputs OK", "Inputs OK"};
  EXPECT_EQ(statuses, wantStatuses);
  // Launch is on only where the status reads "Inputs OK".
  EXPECT_EQ(launchable, (std::vector<bool>{false, false, false, false, false, false, false, false, false, true, false,
                                           true, true}));
  EXPECT_EQ(themesAfterCancel, 0u);  // a cancelled run is no success
  ASSERT_FALSE(finished.empty());
  EXPECT_EQ(finished.back().rfind("Execution complete. Run time: ", 0), 0u) << finished.back();
  bool monitored = false;
  // At least one progress line must carry both the fire count and the simulation time from the
  // monitor.
  for (const std::string& s : finished) monitored |= s.rfind("Current Fires: ", 0) == 0 && s.find("Embrith Simulation Time: ") != std::string::npos;
  EXPECT_TRUE(monitored) << "statuses seen: " << finished.size();
  EXPECT_TRUE(messages_->Texts().empty()) << messages_->Texts().front();

  // The sample's current area receives the run, as no area was created in this test.
  CRun& run = *doc->currentArea->runs.at(0);
  EXPECT_TRUE(run.isEmbrith);
  EXPECT_EQ(run.embrith.ignitionFile, drawn);
  ASSERT_EQ(run.embrith.burnPeriods.size(), 1u);
  EXPECT_EQ(run.embrith.burnPeriods[0].startHour, 10);
  std::set<std::string> names;
  for (const auto& t : run.outputThemes) names.insert(t->name);
  EXPECT_EQ(names, (std::set<std::string>{"Embrith Arrival Time", "Embrith Flame Length", "Embrith Reaction Intensity"}));
  for (const auto& t : run.outputThemes) {
    if (t->name == "Embrith Reaction Intensity") {
      EXPECT_EQ(t->layerType, 43);
    }
  }
  ASSERT_NE(run.embrithPerimeters, nullptr);
  EXPECT_EQ(run.embrithPerimeters->name, "Embrith Perimeters");
  // More than one shape, so perimeters were written at several times rather than only at the end.
  EXPECT_GT(run.embrithPerimeters->ShapeCount(), 1);
  EXPECT_TRUE(run.embrithPerimeters->hasPerimeterAttributes);
  ASSERT_NE(run.embrithIgnitions, nullptr);
  std::set<std::string> logs;
  for (const RunLogFile& log : run.runLogs) logs.insert(log.name);
  EXPECT_EQ(logs, (std::set<std::string>{"Run Log", "Fire Growth Report", "Spot Fire List"}));
  for (const RunLogFile& log : run.runLogs)
    if (log.name == "Fire Growth Report") {
      // The report has a row for elapsed 00:00 and one for 01:00 that is followed, after two tabs,
      // by the stream's 08/07 date.
      EXPECT_NE(log.text.find(" 00 00:00 \t"), std::string::npos) << log.text;
      EXPECT_NE(log.text.find(" 00 01:00 \t\t08/07 "), std::string::npos) << log.text;
    }
  bool drawnPerimeters = false;
  for (const auto& item : doc->drawPriority) drawnPerimeters |= item.vectorTheme == run.embrithPerimeters;
  EXPECT_TRUE(drawnPerimeters);
  // The perimeters dialog chooses which perimeters show, and the map's draw list follows.
  CVectorTheme& perimeters = *run.embrithPerimeters;
  // Before the dialog, every perimeter shape is in the display list.
  const std::size_t all = perimeters.displayList.size();
  EXPECT_EQ(all, static_cast<std::size_t>(perimeters.ShapeCount()));
  bool intervalFollows = false;
  // Mode 1 must enable the interval field and mode 3 must disable it; intervalFollows is true only
  // if both hold. The interval of 4 typed in between is still stored after OK.
  WhenShown("Embrith Perimeters", [&](wxDialog* d) {
    auto* dialog = dynamic_cast<runs::ui::CEmbrithPerimetersPropertiesDlg*>(d);
    ASSERT_TRUE(dialog);
    Use(dialog->modes[1]);
    intervalFollows = dialog->interval->IsEnabled();
    dialog->interval->SetValue(4);
    Use(dialog->modes[3]);
    intervalFollows = intervalFollows && !dialog->interval->IsEnabled();
    Use(dialog->FindWindow(wxID_OK));
  });
  // The selection describes the perimeters theme as the tree would pass it, so the properties
  // command opens the perimeters dialog for it.
  themes::ui::OverlaySelection selected;
  selected.type = 12;
  selected.text = perimeters.name;
  selected.vector = &perimeters;
  themes::ui::ThemeTreeCommand(frame, themes::ui::kCmdVectorProperties, *doc, selected);
  EXPECT_TRUE(intervalFollows);
  EXPECT_EQ(perimeters.perimeterDisplayMode, 3);
  EXPECT_EQ(perimeters.perimeterInterval, 4);
  ASSERT_FALSE(perimeters.displayList.empty());
  // Under mode 3 fewer shapes show, and each shown one has the largest elapsed time of all
  // perimeters.
  EXPECT_LT(perimeters.displayList.size(), all);
  double latest = 0;
  for (double e : perimeters.elapsedMinutes) latest = std::max(latest, e);
  for (int i : perimeters.displayList) EXPECT_EQ(perimeters.elapsedMinutes[static_cast<std::size_t>(i)], latest);

  // No perimeter file is left in the working folder.
  for (const auto& e : fs::directory_iterator(platform::WorkingFolder()))
    EXPECT_NE(e.path().extension(), ".shp") << e.path();
}
