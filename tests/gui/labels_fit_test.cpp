// Every label, button, choice and grid heading of the dialogs and pages is as large as its
// text needs: nothing the user must read is clipped at the sizes they open with.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/notebook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/command_rules.h"
#include "app/ui/about_dialog.h"
#include "landscape/rules.h"
#include "landscape/ui/convert_dialog.h"
#include "landscape/ui/generate_dialog.h"
#include "project/ui/property_dialog.h"
#include "runs/ui/editor_dialog.h"
#include "runs/ui/embrith_perimeters_dialog.h"
#include "runs/ui/fuel_moistures_dialog.h"
#include "themes/contour_theme.h"
#include "themes/ui/color_ramp_dialogs.h"
#include "themes/ui/overlay_dialogs.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "themes/wv_legend.h"
#include "views/ui/point_dialog.h"
#include "views/ui/predefined_legends_dialog.h"
#include "views/ui/wv_legend_creator_dialog.h"
#include "weather/ui/atm_dialog.h"
#include "weather/ui/wtr_wnd_dialog.h"
#include "weather/ui/wxs_bulk_edit_dialog.h"
#include "weather/ui/wxs_graph_dialog.h"
#include "app/ui/main_frame.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/progress_dialog.h"
#include "app/ui/project_window.h"
#include "gridmodel/ug_cell.h"
#include "gridmodel/ug_ctrl.h"
#include "landscape/ui/landscape_editor.h"
#include "program_fixture.h"
#include "project/work_area.h"
#include "runs/ui/embrith_gustforge_dialog.h"
#include "runs/ui/embrith_sheet.h"
#include "runs/ui/gustforge_dialog.h"
#include "themes/legend.h"
#include "themes/theme.h"
#include "themes/ui/theme_stats_sheet.h"
#include "views/ui/legend_creator_dialog.h"
#include "views/ui/legend_window.h"
#include "views/ui/terrain_options.h"
#include "views/ui/terrain_view.h"
#include "weather/ui/wxs_edit_dialog.h"
#include "widgets/cellgrid/ug_window.h"
#include "runs/ui/run_sheet.h"
#include "runs_gui_support.h"
#include "views/ui/map_view.h"
#include "views/ui/measure_dialog.h"
#include "views/view_commands.h"
#include "weather/wx_records.h"
#include "widgets/screenshot.h"
#include "widgets/up_dialog.h"

namespace {

// Pumps until the toolkit has laid the top-level window out at the size it asked of the
// window manager (bounded): pages and controls have their sizes only then, and a busy window
// manager answers a sheet that grows for a new page well after the page is selected.
bool Settle(wxWindow* top) {
  using Allocated = int (*)(void*);
  // The two size functions are looked up by name once, at first call, among the symbols already
  // loaded in the process. They report the size the toolkit actually gave the widget, which can
  // lag behind the size wxWidgets asked for. Where they are not found, Settle returns false and
  // the callers' assertions fail instead of measuring an unsettled window.
  static const auto width = reinterpret_cast<Allocated>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
  static const auto height = reinterpret_cast<Allocated>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
  // Pending size and layout events run first, so the client size compared below is the one the
  // window has asked for.
  widgets::FlushEvents(3);
  if (!width || !height) return false;
  // Bounded to 1000 rounds of one flush each, so a window manager that never answers ends the wait
  // with false instead of hanging the test.
  for (int i = 0; i < 1000; ++i) {
    const wxSize want = top->GetClientSize();
    // Both dimensions must match at once: a sheet allocated 600x400 whose client size is 640x400
    // keeps waiting.
    if (width(top->GetHandle()) == want.x && height(top->GetHandle()) == want.y) return true;
    widgets::FlushEvents(1);
  }
  return false;
}

// Saves a PNG under the build directory's screenshots folder, named by the caller (for example
// "run_sheet_2"), for looking at by eye. It checks nothing and never fails a test.
void Shot(wxWindow* w, const std::string& name) {
  const wxImage shot = widgets::CaptureWindow(w);
  std::filesystem::create_directories(std::filesystem::path(PV_BINARY_DIR) / "screenshots");
  // A capture that fails is skipped silently, with no file written.
  if (shot.IsOk()) shot.SaveFile(std::string(PV_BINARY_DIR) + "/screenshots/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// The shown controls of a window whose text could be cut, each narrower or lower than it needs.
std::vector<std::string> Clipped(wxWindow* top) {
  // One line per clipped control, for example "wxButton 'Apply' 60x25 < 72x30", so a failing
  // comparison shows what was cut and by how much.
  std::vector<std::string> out;
  // A std::function, not a bare lambda, so the visitor can call itself for nested panels and
  // pages.
  std::function<void(wxWindow*)> visit = [&](wxWindow* w) {
    for (wxWindow* c : w->GetChildren()) {
      // A hidden child is skipped together with everything under it, because this comes before the
      // recursion. Controls on unselected notebook pages are therefore not measured until their
      // page is shown.
      if (!c->IsShown()) continue;
      // Only controls that draw their own text are held to their best size. Text edits and other
      // controls are still descended into, but are not measured themselves.
      const bool worded = dynamic_cast<wxButton*>(c) || dynamic_cast<wxStaticText*>(c) ||
                          dynamic_cast<wxCheckBox*>(c) || dynamic_cast<wxRadioButton*>(c) ||
                          dynamic_cast<wxChoice*>(c) || dynamic_cast<wxSpinCtrl*>(c);
      if (worded) {
        const wxSize best = c->GetBestSize(), size = c->GetSize();
        // Either dimension falling short is enough. A 90x30 button whose best size is 95x28 is
        // reported for its width alone.
        if (size.x < best.x || size.y < best.y)
          out.push_back(wxString(c->GetClassInfo()->GetClassName()).utf8_string() + " '" + c->GetLabel().utf8_string() +
                        "' " + std::to_string(size.x) + "x" + std::to_string(size.y) + " < " +
                        std::to_string(best.x) + "x" + std::to_string(best.y));
      }
      // A grid's headings fit their columns.
      if (auto* grid = dynamic_cast<widgets::CUGWindow*>(c)) {
        // Headings are read from row -1 of the grid model, the row the cell lookup uses for column
        // titles.
        gridmodel::CUGCtrl& g = grid->Grid();
        for (int col = 0; col < g.GetColCount(); ++col) {
          gridmodel::CUGCell cell;
          g.GetCell(col, -1, &cell);
          // A heading cell without text counts as empty, and empty headings are never reported.
          const std::string heading = cell.GetText() ? cell.GetText() : "";
          // A cell font index below zero means none was set, so the grid's default font is used
          // for the measurement.
          const int need = grid->MeasureTextWidth(heading, cell.GetFont() >= 0 ? cell.GetFont() : g.GetDefaultFont());
          if (!heading.empty() && g.GetColWidth(col) < need)
            out.push_back("heading '" + heading + "' " + std::to_string(g.GetColWidth(col)) + " < " +
                          std::to_string(need));
        }
      }
      // The recursion runs for every shown child, worded or not, so controls inside panels, grids
      // and notebook pages are all reached.
      visit(c);
    }
  };
  visit(top);
  return out;
}

// Each page of a notebook dialog, shown in turn, has nothing clipped.
void ExpectEveryPageFits(wxWindow* dialog, wxBookCtrlBase* book, const std::string& name) {
  // Sizes are only meaningful once the dialog is shown and the toolkit has laid it out.
  dialog->Show();
  widgets::FlushEvents(3);
  // Without a notebook, the dialog is checked once as it stands.
  const size_t pages = book ? book->GetPageCount() : 1;
  for (size_t i = 0; i < pages; ++i) {
    // Selecting a page can make the sheet grow, so Settle waits for the window manager before
    // anything is measured.
    if (book) book->SetSelection(i);
    // A failed assertion leaves only this helper. The caller still destroys the dialog, and later
    // dialogs are still checked.
    ASSERT_TRUE(Settle(dialog)) << name;
    // Failures below are labelled with the dialog's name and, for notebooks, the page's tab text.
    SCOPED_TRACE(name + (book ? " / " + book->GetPageText(i).utf8_string() : std::string()));
    // Comparing with an empty vector makes a failure print the whole clipped list.
    EXPECT_EQ(Clipped(dialog), std::vector<std::string>{});
    Shot(dialog, name + "_" + std::to_string(i));
  }
}

TEST(LabelsFit, EveryPageOfTheRunSheet) {
  runs_gui::Project p;
  auto* sheet = new runs::ui::CRunSheet(nullptr, p.run);
  sheet->Show();
  widgets::FlushEvents(3);
  // Pages are chosen through the sheet's own SelectPage, not by setting the book's selection
  // directly.
  for (size_t i = 0; i < sheet->book->GetPageCount(); ++i) {
    sheet->SelectPage(static_cast<int>(i));
    ASSERT_TRUE(Settle(sheet));
    SCOPED_TRACE(sheet->book->GetPageText(i).utf8_string());
    EXPECT_EQ(Clipped(sheet), std::vector<std::string>{});
    Shot(sheet, "run_sheet_" + std::to_string(i));
  }
  // Destroy only queues deletion, so events are flushed to remove the sheet before the next test.
  sheet->Destroy();
  widgets::FlushEvents(2);
}

// Every page: Application, each layer type, vector themes, wind vectors. Every control also
// lies inside its page.
TEST(LabelsFit, EveryPageOfThePreferencesSheet) {
  auto* sheet = new app::ui::CPreferencesSheet(nullptr, "Preferences", 0);
  sheet->Show();
  widgets::FlushEvents(3);
  for (int i = 0; i < sheet->PageCount(); ++i) {
    // SelectPage reports failure, and a page that cannot be selected stops the test.
    ASSERT_TRUE(sheet->SelectPage(i));
    ASSERT_TRUE(Settle(sheet));
    SCOPED_TRACE(sheet->PageTitle(i));
    EXPECT_EQ(Clipped(sheet), std::vector<std::string>{});
    wxWindow* page = sheet->Page(i);
    // Child rectangles are in the page's client coordinates, so a control reaching past the page's
    // right or bottom edge, or above or left of its origin, fails.
    const wxRect inside(wxPoint(0, 0), page->GetClientSize());
    // Only direct children of the page are checked against its bounds, not controls nested in
    // panels.
    for (wxWindow* c : page->GetChildren())
      EXPECT_TRUE(inside.Contains(c->GetRect())) << wxString(c->GetClassInfo()->GetClassName()).utf8_string()
                                                 << " '" << c->GetLabel().utf8_string() << "'";
    Shot(sheet, "preferences_" + std::to_string(i));
  }
  sheet->Destroy();
  widgets::FlushEvents(2);
}

// The run progress window while it runs and once it tells the run time.
TEST(LabelsFit, TheRunProgressWindow) {
  // The worker waits on this flag while the callback below sets it, so the dialog can be checked
  // mid-run. It is atomic because it is read in one loop and written from another.
  std::atomic<bool> release{false};
  auto work = [&release](widgets::UPDialogWorkerBlock* block) {
    block->dialog.SetText("Loading inputs & landscape");
    block->dialog.SetPos(40);
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    block->done = true;
    // The 1 passed to Complete is the value DoModal is expected to return at the end of the test.
    block->dialog.Complete(1);
    return true;
  };
  widgets::CUPDialog dialog(nullptr, work, nullptr, "Pyrvane Progress...");
  // DoModal blocks, so the checks are queued to run inside its event loop once the dialog is up.
  wxTheApp->CallAfter([&] {
    wxDialog* shown = dialog.GetWindow();
    auto status = [shown] { return shown->FindWindow(widgets::kUPDialogStatusId)->GetLabel(); };
    // Waits up to 400 flushes for the worker's status text to reach the label before measuring it.
    for (int i = 0; i < 400 && status().empty(); ++i) widgets::FlushEvents(1);
    EXPECT_TRUE(Settle(shown));
    EXPECT_EQ(Clipped(shown), std::vector<std::string>{});
    Shot(shown, "run_progress_0");
    release = true;
    // Once released, the worker finishes, and the status label changes to the longer completion
    // text, which must also fit.
    for (int i = 0; i < 400 && !status().StartsWith("Execution complete"); ++i) widgets::FlushEvents(1);
    EXPECT_TRUE(status().StartsWith("Execution complete"));
    EXPECT_EQ(Clipped(shown), std::vector<std::string>{});
    Shot(shown, "run_progress_1");
    // A cancel button event ends the modal loop, letting DoModal return.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_CANCEL);
    shown->GetEventHandler()->ProcessEvent(ok);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
}

class MeasureLabels : public program_test::ProgramTest {
 protected:
  MeasureLabels() : ProgramTest("test-labels-fit") {}
};

TEST_F(MeasureLabels, TheMeasureWindowInBothModes) {
  app::ui::MainFrame* frame = Start({program_test::SampleLcp()});
  ASSERT_TRUE(frame);
  views::ui::CMapView* map = views::ui::FindMapView(app::ui::ActiveProject(*frame));
  ASSERT_TRUE(map);
  // The measure command opens the map view's measure window, which is then found through the map
  // view.
  map->DoCommand(views::cmd::kMeasure);
  widgets::FlushEvents(3);
  views::ui::CMeasureDialog* measure = map->MeasureWindow();
  ASSERT_TRUE(measure);
  for (int mode : {views::ui::CMeasureDialog::kLine, views::ui::CMeasureDialog::kPolygon}) {
    // Each mode can show different controls, so the window is settled and measured again after
    // every switch.
    measure->ChooseMode(mode);
    ASSERT_TRUE(Settle(measure));
    SCOPED_TRACE(mode);
    EXPECT_EQ(Clipped(measure), std::vector<std::string>{});
    Shot(measure, "measure_" + std::to_string(mode));
  }
}

// The dialogs a run opens, each at the size it opens with.
TEST(LabelsFit, TheRunDialogsAndTheFireGrowthSheet) {
  // The test project supplies the run each dialog is built on. Each dialog is destroyed in its own
  // block before the next one is made.
  runs_gui::Project p;
  {
    auto* sheet = new runs::ui::CEmbrithRunSheet(nullptr, p.run);
    ExpectEveryPageFits(sheet, sheet->book, "embrith_sheet");
    sheet->Destroy();
  }
  {
    auto* d = new runs::ui::CEmbrithGustforgeDialog(nullptr, p.run);
    ExpectEveryPageFits(d, nullptr, "embrith_gustforge");
    d->Destroy();
  }
  {
    auto* d = new runs::ui::CGustforgeDialog(nullptr, p.run);
    ExpectEveryPageFits(d, nullptr, "gustforge");
    d->Destroy();
  }
  {
    auto* d = new weather::ui::CWXSEditDialog(nullptr);
    ExpectEveryPageFits(d, nullptr, "wxs_editor");
    d->Destroy();
  }
  widgets::FlushEvents(2);
}

class ProjectLabels : public program_test::SampleProgramTest {
 protected:
  ProjectLabels() : SampleProgramTest("test-labels-fit") {}
};

// The windows of a project: legend window and legend creator, statistics, landscape editor
// and the 3D window's options.
TEST_F(ProjectLabels, TheLegendStatisticsEditorAnd3DWindows) {
  // The legend window belongs to the project and is looked up by project, not created here, and it
  // is not destroyed by the test.
  program_test::Command(frame_, views::cmd::kViewLegend);
  widgets::FlushEvents(3);
  views::ui::CLegendDialog* legend = views::ui::CLegendDialog::Of(*doc_);
  ASSERT_TRUE(legend);
  ExpectEveryPageFits(legend, nullptr, "legend_window");
  {
    // The visible theme and its legend are dereferenced unchecked, so the sample project must open
    // with a visible theme.
    auto* d = new views::ui::CLegendCreatorDialog(frame_, *doc_->GetVisibleTheme(), *doc_->GetVisibleThemeLegend(),
                                                  doc_->currentArea);
    ExpectEveryPageFits(d, nullptr, "legend_creator");
    d->Destroy();
  }
  {
    auto* d = new views::ui::CGetLegendNameDialog(frame_, {});
    ExpectEveryPageFits(d, nullptr, "legend_name");
    d->Destroy();
  }
  {
    CTheme& theme = *doc_->GetVisibleTheme();
    // The statistics sheet covers the theme's window within the current area and passes the
    // landscape's projection. Its page book is exposed so every page is checked.
    auto* d = new themes::ui::CpropSheetThemeStats(theme, *doc_->GetVisibleThemeLegend(),
                                                   doc_->currentArea->GetThemeRect(&theme).Window(), 0, doc_->landscape.projection,
                                                   theme.name + " Statistics", frame_);
    ExpectEveryPageFits(d, d->Pages(), "statistics");
    d->Destroy();
  }
  {
    auto* d = new landscape::ui::CLandscapeEditDialog(frame_, *doc_);
    ExpectEveryPageFits(d, nullptr, "landscape_editor");
    d->Destroy();
  }
  GetApp().threeDAvailable = 1;  // what the start-up probe finds on this display
  views::ui::C3DDialog::On3DWindow(frame_, *doc_);
  views::ui::C3DDialog* view = views::ui::C3DDialog::Of(*doc_);
  ASSERT_TRUE(view);
  // Waits up to 100 flushes for the 3D view to report ready before the options sheet is built on
  // it.
  for (int i = 0; i < 100 && !view->Ready(); ++i) widgets::FlushEvents(1);
  {
    auto* sheet = new views::ui::C3DPropertySheet(view, *view);
    ExpectEveryPageFits(sheet, nullptr, "3d_options");
    sheet->Destroy();
  }
  widgets::FlushEvents(2);
}

// The other dialogs of the program, each at the size it opens with: tools of the main
// window, of the landscape and the weather files, and the property dialogs of themes.
TEST_F(ProjectLabels, EveryOtherDialogAtItsOpeningSize) {
  CTheme& theme = *doc_->GetVisibleTheme();
  const CThemeLegendData& legend = *doc_->GetVisibleThemeLegend();
  CVectorTheme line, point, polygon;
  // Each vector theme gets a name and a shape type here so that its property dialog opens with
  // text in its fields.
  line.name = "Roads", line.shapeType = 3;
  point.name = "Lookouts", point.shapeType = 1;
  polygon.name = "Treatment Units", polygon.shapeType = 5;
  CContourTheme contour;
  contour.name = "Elevation contours";
  CWindVectorTheme arrows;
  arrows.name = "Winds";
  CWVLegendData arrowLegend;
  CColorRamp ramp({0x0000FF, 0x00FF00, 0xFF0000});
  CLcpRule rule;
  std::vector<CVectorThemeItem> priority;
  const CHeaderData& h = doc_->landscape.header;
  CWxStream stream;
  const platform::OleDateTime wxsStart(2011, 6, 5, 0, 0, 0);
  std::string refused;
  // Adds 72 blank records from the start date, so the weather graph dialog has a stream with data.
  // On refusal, the reason is printed with the failure.
  ASSERT_TRUE(weather::AppendBlankRecords(stream, wxsStart, 72, refused)) << refused;
  using Make = std::function<wxDialog*()>;
  // The factories run only inside the loop, so each dialog is built just before it is checked and
  // destroyed before the next one exists.
  const std::pair<const char*, Make> dialogs[] = {
      {"about", [&] { return new app::ui::CAboutDlg(frame_, ""); }},
      {"convert_landscape", [&] { return new landscape::ui::CConvertLCPtoGeoTiffDlg(frame_); }},
      {"generate_landscape", [&] { return new landscape::ui::CGenerateLCPDialog(frame_); }},
      {"landscape_rule", [&] { return new landscape::ui::CLcpRuleDialog(frame_, *doc_, rule); }},
      {"project_properties", [&] { return new project::ui::CProjectPropertyDialog(frame_, *doc_, doc_->currentArea); }},
      {"input_file_editor", [&] { return new runs::ui::CEditorDialog(frame_); }},
      {"perimeters_properties", [&] { return new runs::ui::CEmbrithPerimetersPropertiesDlg(frame_, &line); }},
      {"fuel_moistures", [&] { return new runs::ui::CFuelMoisturesDialog(frame_); }},
      {"color_ramps", [&] { return new themes::ui::CColorRampsDialog(frame_); }},
      {"ramp_colors", [&] { return new themes::ui::CRampColorsDialog(frame_, &ramp); }},
      {"ramp", [&] { return new themes::ui::CRampDialog(frame_, 0x0000FF, 0xFF0000); }},
      {"ramp_lengths", [&] { return new themes::ui::CRampRelLengthDialog(frame_, 1, 5, 10); }},
      {"contour", [&] { return new themes::ui::CContourDialog(frame_, &theme, &legend, 1200, 2600); }},
      {"contour_properties", [&] { return new themes::ui::CContourPropertiesDialog(frame_, contour); }},
      {"line_properties", [&] { return new themes::ui::CVectorThemePropertiesDialog(frame_, line); }},
      {"point_properties", [&] { return new themes::ui::CPointVectorPropertiesDialog(frame_, point); }},
      {"polygon_properties", [&] { return new themes::ui::CPolyThemePropertiesDialog(frame_, polygon); }},
      {"draw_priority", [&] { return new themes::ui::CDrawPriorityDialog(frame_, priority); }},
      {"create_raster_theme", [&] { return new themes::ui::CCreateRasterThemeDlg(frame_, polygon); }},
      {"point_values", [&] {
         // The point dialog is opened at the middle of the landscape header's extent.
         return new views::ui::CPointDialog(frame_, *doc_, doc_->currentArea, (h.west + h.east) / 2, (h.south + h.north) / 2);
       }},
      {"predefined_legends", [&] { return new views::ui::CPredefinedLegendsDialog(frame_); }},
      {"arrow_legend_creator", [&] { return new views::ui::CWVLegendCreatorDialog(frame_, arrows, arrowLegend); }},
      {"wtr_wnd_conversion", [&] { return new weather::ui::CDialogWtrWndToWxs(frame_); }},
      {"atm_editor", [&] { return new weather::ui::CAtmDialog(frame_); }},
      {"atm_file_select", [&] { return new weather::ui::CFileSelectDialog(frame_, PV_SOURCE_DIR, "", "Select File"); }},
      {"weather_bulk_edit", [&] { return new weather::ui::CWxsBulkEditDlg(frame_); }},
      {"record_date", [&] { return new weather::ui::CRecordDateDlg(frame_, true); }},
      {"graph_options", [&] { return new weather::ui::CWxsGraphPropertiesDlg(frame_); }},
      {"weather_graph", [&] { return new weather::ui::CWxsGraphDlg(frame_, &stream, {}, wxsStart, wxsStart); }},
      {"progress", [&] {
         // A path and a position are set so that the progress dialog's labels carry text to be
         // measured.
         auto* d = new app::ui::CProgressDialog(frame_, "Adding Files");
         d->SetPath("/data/projects/Tract/Tract.lcp");
         d->SetPos(40);
         return d;
       }},
  };
  for (const auto& [name, make] : dialogs) {
    wxDialog* d = make();
    ExpectEveryPageFits(d, nullptr, name);
    // Each dialog is destroyed and the events flushed before the next is made, so no dialog stays
    // open behind another while it is measured.
    d->Destroy();
    widgets::FlushEvents(2);
  }
}

}  // namespace
