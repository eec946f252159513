// Every dialog of the program that holds an editable grid or number field, driven with the
// keyboard and mouse under the window manager: Escape in a cell, a button clicked while a cell
// is being edited, Escape and the window manager's close with unsaved edits, and a refused
// value followed by OK. The table names every dialog class of the source tree, so a new
// dialog fails here until it has its row.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "dialog_helpers.h"
#include "window_manager.h"
#include "program_fixture.h"
#include "runs_gui_support.h"
#include "app/application.h"
#include "app/command_rules.h"
#include "app/layer_types.h"
#include "app/preference_records.h"
#include "app/ui/preferences_sheet.h"
#include "landscape/rules.h"
#include "landscape/ui/generate_dialog.h"
#include "landscape/ui/landscape_editor.h"
#include "platform/numbers.h"
#include "project/document.h"
#include "runs/run.h"
#include "runs/run_commands.h"
#include "runs/ui/editor_dialog.h"
#include "runs/ui/embrith_gustforge_dialog.h"
#include "runs/ui/embrith_perimeters_dialog.h"
#include "runs/ui/embrith_sheet.h"
#include "runs/ui/fuel_moistures_dialog.h"
#include "runs/ui/gustforge_dialog.h"
#include "runs/ui/input_file_actions.h"
#include "runs/ui/run_sheet.h"
#include "themes/ui/color_ramp_dialogs.h"
#include "themes/ui/overlay_dialogs.h"
#include "themes/vector_theme.h"
#include "themes/legend.h"
#include "themes/theme.h"
#include "themes/wind_vector_theme.h"
#include "themes/wv_legend.h"
#include "views/view_commands.h"
#include "views/ui/legend_creator_dialog.h"
#include "views/ui/predefined_legends_dialog.h"
#include "views/ui/terrain_options.h"
#include "views/ui/terrain_view.h"
#include "views/ui/wv_legend_creator_dialog.h"
#include "weather/ui/atm_dialog.h"
#include "weather/ui/wxs_bulk_edit_dialog.h"
#include "weather/ui/wxs_edit_dialog.h"
#include "weather/ui/wxs_graph_dialog.h"
#include "weather/wx_records.h"
#include "weather/wx_graph.h"
#include "widgets/cellgrid/ug_window.h"
#include "widgets/table_grid_window.h"

namespace fs = std::filesystem;

namespace {

const char* const kDataChanged = "Data has changed. Would you like to save your changes?";
const char* const kAtmNotSaved = "Changes have not been saved. Save before closing?";

class DialogEdits;

// One dialog: how the program opens it, two cells (or fields) the user types into, a value it
// keeps and one it refuses, and where OK leaves what was typed.
struct Row {
  const char* cls;
  // Opens the dialog as the program does; `script` runs while it is shown modally.
  std::function<void(DialogEdits&, const std::function<void(wxDialog&)>&)> open;
  std::function<wxPoint(wxDialog&, int k)> at;  // screen point of cell k (0 or 1)
  std::function<std::string(wxDialog&, int k)> text;
  std::string typed, refused;  // refused empty: no refused value is driven in this row
  // The saved result after OK, and what it must hold for the typed value.
  std::function<std::string(DialogEdits&)> saved;
  std::string inSaved;
  const char* okQuestion;     // asked by OK when there are changes (answered Yes), or null
  const char* closeQuestion;  // asked by Escape and the close box when there are changes
  // Brings the cells into view (a page of a sheet) before the user works them.
  std::function<void(wxDialog&)> show = [](wxDialog&) {};
  // False for a dialog of plain fields: the first Escape is the dialog's own.
  bool cells = true;
  // The button that takes what was typed, and whether it ends the dialog.
  int ok = wxID_OK;
  bool okCloses = true;
  // Names a second row of one dialog class, opened another way.
  const char* way = nullptr;
};

// A dialog class of the source tree without such a row, and why.
struct Exempt {
  const char* cls;
  const char* why;
};

void Pump(int rounds = 4) { widgets::FlushEvents(rounds); }

class DialogEdits : public program_test::SampleProgramTest, public ::testing::WithParamInterface<const Row*> {
 protected:
  DialogEdits() : SampleProgramTest("test-dialog-edits") {}
  void SetUp() override {
    SampleProgramTest::SetUp();
    folder = fs::path(PV_BINARY_DIR) / "test-dialog-edits" / "files";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }

 public:
  // Runs the script while the next modal dialog (of class D) is shown; false when none came.
  template <class D = wxDialog, class Show>
  bool WhileShown(const std::function<void(wxDialog&)>& script, Show show) {
    bool seen = false;
    dialog_test::WhenModal<D>([&](D& d) {
      // The window manager places the dialog after it shows: the user clicks once it stays.
      wxPoint last(-1, -1);
      for (int i = 0; i < 40 && d.GetScreenPosition() != last; ++i) {
        last = d.GetScreenPosition();
        Pump(3);
      }
      script(d);
    }, &seen);
    show();
    return seen;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The user's hands.
  void ClickAt(const wxPoint& p) {
    sim.MouseMove(p);
    Pump(2);
    sim.MouseClick();
    Pump();
  }
  void ClickButton(wxDialog& d, int id) {
    wxWindow* b = d.FindWindow(id);
    ASSERT_TRUE(b) << id;
    ClickAt(b->GetScreenRect().GetPosition() + b->GetSize() / 2);
  }
  void Key(int code) {
    sim.Char(code);
    Pump();
  }
  // A cell made current with a click, then typed into: the first character opens its editor.
  // A field's text is selected first, so the typing replaces it.
  void TypeInto(wxDialog& d, int k, const std::string& text) {
    ClickAt(row().at(d, k));
    if (!row().cells) {
      sim.Char('a', wxMOD_CONTROL);
      Pump();
    }
    sim.Text(text.c_str());
    Pump();
  }
  std::string Told() {
    const auto texts = messages_->Texts();
    return texts.empty() ? "" : texts.back();
  }
  // Every message so far, for failure reports.
  std::string AllTold() {
    std::string s;
    for (const std::string& t : messages_->Texts()) s += "[" + t + "] ";
    return s;
  }
  const Row& row() const { return *GetParam(); }

  using SampleProgramTest::dialogs_;
  using SampleProgramTest::doc_;
  using SampleProgramTest::frame_;
  fs::path folder;
  std::string path;    // the file a dialog saves to
  std::string result;  // what the opener took from a dialog that ended with OK
  CRun* run = nullptr;
  wxUIActionSimulator sim;
};

// ---- the rows ----------------------------------------------------------------------------

std::string Records() {
  std::string s = "RAWS_ELEVATION: 2100\nRAWS_UNITS: English\nRAWS: 24\n";
  for (int h = 0; h < 24; ++h) s += "2011 8 7 " + std::to_string(h * 100) + " 70 30 0.00 5 90 0\n";
  return s;
}

wxPoint CellGridPoint(widgets::CUGWindow* w, gridmodel::CUGCtrl& g, int col, long row) {
  gridmodel::UGRect r;
  g.GetCellRect(col, row, &r);
  return w->CellArea()->ClientToScreen(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

wxPoint TableGridPoint(widgets::TableGridWindow* w, int row, int col) {
  gridmodel::Rect r;
  w->Grid().GetCellRect(row, col, r);
  return w->ClientToScreen(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// A legend's values as " v1 v2 ... ".
template <class Legend>
std::string LegendValues(const Legend* legend) {
  std::string s = " ";
  for (int i = 0; legend && i < legend->GetCount(); ++i)
    s += std::to_string(static_cast<int>(legend->GetEntry(i).GetValue())) + " ";
  return s;
}

const Row kWxs{
    "CWXSEditDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      t.path = t.Write("stream.wxs", Records());
      weather::ui::CWXSEditDialog d(nullptr);
      d.path() = t.path;
      EXPECT_TRUE(t.WhileShown(script, [&] { d.ShowModal(); }));
    },
    [](wxDialog& d, int k) {
      auto& e = static_cast<weather::ui::CWXSEditDialog&>(d);
      return CellGridPoint(e.GridWindow(), e.model.grid, k == 0 ? e.model.grid.colTemp : e.model.grid.colRH, k + 1);
    },
    [](wxDialog& d, int k) {
      auto& e = static_cast<weather::ui::CWXSEditDialog&>(d);
      return e.model.grid.GetCellText(k == 0 ? e.model.grid.colTemp : e.model.grid.colRH, k + 1);
    },
    // The numeric edit takes no letters; a fraction in a whole-number column is the grid's to refuse.
    "88", "7.5",
    [](DialogEdits& t) { return DialogEdits::Read(t.path); },
    "  88 ",
    nullptr,
    kDataChanged};

const Row kAtm{
    "CAtmDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      const std::string grid = "ncols 4\nnrows 3\nxllcorner 1000\nyllcorner 1880\ncellsize 40\nNODATA_value -9999\n"
                               "5 5 5 5\n5 5 5 5\n5 5 5 5\n";
      t.Write("s1.asc", grid);
      t.Write("d1.asc", grid);
      t.path = t.Write("winds.atm", "WINDS\nENGLISH\n7 15 1000 \"s1.asc\" \"d1.asc\"\n"
                                    "7 15 1100 \"s1.asc\" \"d1.asc\"\n");
      weather::AtmRunContext area;  // a run over the grids' extent
      area.west = 1000, area.east = 1160, area.south = 1880, area.north = 2000;
      area.distanceResolution = 30;
      weather::ui::CAtmDialog d(nullptr);
      d.run = &area;
      d.path = t.path;
      EXPECT_TRUE(t.WhileShown(script, [&] { d.ShowModal(); }));
    },
    [](wxDialog& d, int k) {
      auto& a = static_cast<weather::ui::CAtmDialog&>(d);
      auto* w = dynamic_cast<widgets::CUGWindow*>(a.FindWindow(weather::ui::CAtmDialog::kGrid));
      return w ? CellGridPoint(w, a.grid, 1, k) : wxPoint();
    },
    [](wxDialog& d, int k) { return static_cast<weather::ui::CAtmDialog&>(d).grid.GetCellText(1, k); },
    "19", "",
    [](DialogEdits& t) { return DialogEdits::Read(t.path); },
    "7 19 1000",
    kAtmNotSaved,
    kAtmNotSaved};

const Row kWvLegend{
    "CWVLegendCreatorDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      CRun* run = runs::NewRun(*t.doc_);
      const CTheme* aspect = t.doc_->GetThemeByLayerType(2);
      ASSERT_TRUE(run && aspect);
      run->windVectors = new CWindVectorTheme();
      ASSERT_TRUE(run->windVectors->CreateWindVectors(aspect, aspect));
      run->windVectors->name = "Wind Vectors";
      run->host->AdoptWindVectorTheme(run->windVectors);
      t.run = run;
      EXPECT_TRUE(t.WhileShown(script, [&] { views::ui::EditWindVectorLegend(t.frame_, *t.doc_, *run->windVectors); }));
    },
    [](wxDialog& d, int k) {
      auto* table = static_cast<views::ui::CWVLegendCreatorDialog&>(d).Table();
      const int last = table->Grid().GetRowCount() - 1;
      return TableGridPoint(table, k == 0 ? last : 1, 0);
    },
    [](wxDialog& d, int k) {
      auto* table = static_cast<views::ui::CWVLegendCreatorDialog&>(d).Table();
      const int last = table->Grid().GetRowCount() - 1;
      return table->Grid().GetItemText(k == 0 ? last : 1, 0);
    },
    "5000", "9999",
    [](DialogEdits& t) {
      return LegendValues(t.doc_->FindWindVectorLegend(t.run->windVectors));
    },
    " 5000 ",
    nullptr,
    kDataChanged};

const Row kEmbrithSheet{
    "CEmbrithRunSheet",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      t.run = runs::NewEmbrithRun(*t.doc_);
      ASSERT_TRUE(t.run);
      t.run->inputs.weatherStreamFile = t.Write("periods.wxs", Records());
      t.run->embrith.burnPeriods = {{8, 7, 10, 18}};
      EXPECT_TRUE(t.WhileShown(script, [&] { runs::ui::EditEmbrithRunProperties(t.frame_, *t.run); }));
    },
    [](wxDialog& d, int k) {
      auto* page = static_cast<runs::ui::CEmbrithRunSheet&>(d).streamPage;
      auto* w = dynamic_cast<widgets::CUGWindow*>(page->FindWindow(1378));
      // The month left of the start hour: the open editor grows over the cells to its right.
      return w ? CellGridPoint(w, page->grid, k == 0 ? 2 : 0, 0) : wxPoint();
    },
    [](wxDialog& d, int k) {
      // The month's numeric edit stores two places: its whole part is what was typed.
      const std::string t = static_cast<runs::ui::CEmbrithRunSheet&>(d).streamPage->grid.GetCellText(k == 0 ? 2 : 0, 0);
      return k == 0 ? t : t.substr(0, t.find(".00"));
    },
    "7", "13",
    [](DialogEdits& t) {
      std::string s;
      for (const BurnPeriod& b : t.run->embrith.burnPeriods)
        s += std::to_string(b.startHour) + "-" + std::to_string(b.endHour) + " ";
      return s;
    },
    "7-18",
    nullptr,
    kDataChanged,
    [](wxDialog& d) {
      static_cast<runs::ui::CEmbrithRunSheet&>(d).SelectPage(1);
      Pump();
    }};


const Row kLegend{
    "CLegendCreatorDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      ASSERT_TRUE(t.doc_->GetVisibleThemeLegend());
      EXPECT_TRUE(t.WhileShown(script, [&] { views::ui::EditVisibleLegend(t.frame_, *t.doc_); }));
    },
    [](wxDialog& d, int k) {
      // The last class is below the table's fold: the user scrolls to the row first.
      auto* table = static_cast<views::ui::CLegendCreatorDialog&>(d).Table();
      const int row = k == 0 ? table->Grid().GetRowCount() - 1 : 2;
      table->Grid().EnsureVisible(row, 0);
      table->Refresh();
      Pump();
      return TableGridPoint(table, row, 0);
    },
    [](wxDialog& d, int k) {
      auto* table = static_cast<views::ui::CLegendCreatorDialog&>(d).Table();
      const int last = table->Grid().GetRowCount() - 1;
      return table->Grid().GetItemText(k == 0 ? last : 2, 0);
    },
    "5000", "high",
    [](DialogEdits& t) { return LegendValues(t.doc_->GetVisibleThemeLegend()); },
    " 5000 ",
    nullptr,
    kDataChanged};

// ---- dialogs of plain fields ----

// What a field shows: a text box, a combo box's text or a spin box's.
std::string FieldText(wxWindow* w) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->GetValue().utf8_string();
  if (auto* c = dynamic_cast<wxComboBox*>(w)) return c->GetValue().utf8_string();
  if (auto* s = dynamic_cast<wxSpinCtrl*>(w)) return s->GetTextValue().utf8_string();
  return "";
}

using Opener = std::function<void(DialogEdits&, const std::function<void(wxDialog&)>&)>;

// A dialog of fields: `field` finds field k (the same one twice in a dialog of one field);
// the opener leaves " value " in the test's result when the dialog ended with OK.
template <class D>
Row Fields(const char* cls, Opener open, std::function<wxWindow*(D&, int)> field, const char* typed,
           const char* refused) {
  Row r{cls, std::move(open),
        [field](wxDialog& d, int k) {
          const wxRect rect = field(static_cast<D&>(d), k)->GetScreenRect();
          // Left in the box: clear of a combo box's button and a spin box's arrows.
          return wxPoint(rect.x + std::min(rect.width / 2, 16), rect.y + rect.height / 2);
        },
        [field](wxDialog& d, int k) { return FieldText(field(static_cast<D&>(d), k)); },
        typed, refused,
        [](DialogEdits& t) { return t.result; },
        std::string(" ") + typed + " ",
        nullptr,
        nullptr};
  r.cells = false;
  return r;
}

std::string Spaced(double v) { return " " + platform::FormatC("%g", v) + " "; }

const Row kContour = Fields<themes::ui::CContourDialog>(
    "CContourDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      themes::ui::CContourDialog d(t.frame_, t.doc_->GetVisibleTheme(), nullptr, 0, 1000);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(d.interval);
      }));
    },
    [](themes::ui::CContourDialog& d, int k) { return k == 0 ? d.intervalEdit : d.distanceEdit; }, "40", "far");

const Row kFuelMoistures = Fields<runs::ui::CFuelMoisturesDialog>(
    "CFuelMoisturesDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      runs::ui::CFuelMoisturesDialog d(t.frame_);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(d.oneHour);
      }));
    },
    [](runs::ui::CFuelMoisturesDialog& d, int k) { return d.edits[k]; }, "13", "wet");

const Row kRampLength = Fields<themes::ui::CRampRelLengthDialog>(
    "CRampRelLengthDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      themes::ui::CRampRelLengthDialog d(t.frame_, 10, 50, 5);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(d.startValue);
      }));
    },
    [](themes::ui::CRampRelLengthDialog& d, int k) { return k == 0 ? d.startEdit : d.endEdit; }, "20", "500");

const Row kGustforge = Fields<runs::ui::CGustforgeDialog>(
    "CGustforgeDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      CRun* run = runs::NewRun(*t.doc_);
      ASSERT_TRUE(run);
      run->inputs.diurnalGriddedWinds = true;  // the air temperature box is live
      runs::ui::CGustforgeDialog d(t.frame_, run);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(run->inputs.griddedWindsResolution);
      }));
    },
    [](runs::ui::CGustforgeDialog& d, int k) { return k == 0 ? d.resolutionEdit : d.airEdit; }, "120", "hot");

const Row kEmbrithGustforge = Fields<runs::ui::CEmbrithGustforgeDialog>(
    "CEmbrithGustforgeDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      CRun* run = runs::NewEmbrithRun(*t.doc_);
      ASSERT_TRUE(run);
      runs::ui::CEmbrithGustforgeDialog d(t.frame_, run);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(run->inputs.griddedWindsResolution);
      }));
    },
    [](runs::ui::CEmbrithGustforgeDialog& d, int) { return d.resolutionEdit; }, "150", "");

const Row kRecordDate = Fields<weather::ui::CRecordDateDlg>(
    "CRecordDateDlg",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      weather::ui::CRecordDateDlg d(t.frame_, true);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(d.count);
      }));
    },
    [](weather::ui::CRecordDateDlg& d, int) { return d.countEdit; }, "5", "");

const Row kPerimeters = Fields<runs::ui::CEmbrithPerimetersPropertiesDlg>(
    "CEmbrithPerimetersPropertiesDlg",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      CVectorTheme theme;
      theme.perimeterDisplayMode = 1;  // every Nth step: the interval box is live
      runs::ui::CEmbrithPerimetersPropertiesDlg d(t.frame_, &theme);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(theme.perimeterInterval);
      }));
    },
    [](runs::ui::CEmbrithPerimetersPropertiesDlg& d, int) { return d.interval; }, "7", "");

// The run sheet's wind boxes; Escape and the close box ask before edits not yet applied go.
const Row kRunSheet = [] {
  Row r = Fields<runs::ui::CRunSheet>(
      "CRunSheet",
      [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
        CRun* run = runs::NewRun(*t.doc_);
        ASSERT_TRUE(run);
        EXPECT_TRUE(t.WhileShown(script, [&] {
          if (runs::ui::EditRunProperties(t.frame_, *run) == wxID_OK) t.result = Spaced(run->inputs.windSpeed);
        }));
      },
      [](runs::ui::CRunSheet& d, int k) { return k == 0 ? d.inputsPage->speedEdit : d.inputsPage->azimuthEdit; },
      "12", "abc");
  r.closeQuestion = kDataChanged;
  return r;
}();

// The generic grid page's class count; Cancel takes back every change of the sheet.
const Row kPreferences = [] {
  Row r = Fields<app::ui::CPreferencesSheet>(
      "CPreferencesSheet",
      [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
        CPVN4App& app = GetApp();
        const int before = app.themePrefs[kGenericGridLayerType].numClasses;
        EXPECT_TRUE(t.WhileShown(script, [&] { app::ui::EditPreferences(t.frame_); }));
        const int after = app.themePrefs[kGenericGridLayerType].numClasses;
        if (after != before) t.result = Spaced(after);
        app.themePrefs[kGenericGridLayerType].numClasses = before;
      },
      [](app::ui::CPreferencesSheet& d, int) {
        return static_cast<app::ui::CThemePreferencesPage*>(d.Page(1))->legend.classes;
      },
      "37", "");
  r.show = [](wxDialog& d) {
    static_cast<app::ui::CPreferencesSheet&>(d).SelectPage(1);
    Pump();
  };
  return r;
}();

// ---- graph options, 3D options, bulk edit, file editor ----

// Graph Options from a graph window: two curve widths; the settings are the program's, put
// back once the dialog is gone.
const Row kGraphOptions = Fields<weather::ui::CWxsGraphPropertiesDlg>(
    "CWxsGraphPropertiesDlg",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      const weather::WxGraphSettings before = weather::AppGraphSettings();
      weather::ui::CWxsGraphPropertiesDlg d(t.frame_);
      EXPECT_TRUE(t.WhileShown(script, [&] {
        if (d.ShowModal() == wxID_OK) t.result = Spaced(weather::AppGraphSettings().curveWidth[0]);
      }));
      weather::SetAppGraphSettings(before);
    },
    [](weather::ui::CWxsGraphPropertiesDlg& d, int k) { return d.width[static_cast<std::size_t>(k)]; }, "4", "40");

// Options > Options of an open 3D window: the vertical exaggeration and the light's azimuth.
const Row k3DOptions = Fields<views::ui::C3DPropertySheet>(
    "C3DPropertySheet",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      views::ui::C3DDialog::On3DWindow(t.frame_, *t.doc_);
      views::ui::C3DDialog* view = views::ui::C3DDialog::Of(*t.doc_);
      ASSERT_TRUE(view);
      for (int i = 0; i < 100 && !view->Ready(); ++i) Pump(1);
      const float before = view->exaggeration;
      EXPECT_TRUE(t.WhileShown(script, [&] {
        wxCommandEvent options(wxEVT_MENU, app::MenuIdFor(views::ui::C3DDialog::kOptions));
        view->GetEventHandler()->ProcessEvent(options);
      }));
      if (view->exaggeration != before) t.result = Spaced(view->exaggeration);
      view->Close(true);
      Pump();
    },
    [](views::ui::C3DPropertySheet& d, int k) { return k == 0 ? d.Page()->Exaggeration() : d.Page()->Azimuth(); },
    "2.5", "tall");

// Edit Wx of the weather stream editor, Temperature chosen as the target: the constant, and
// Apply To All (which asks, applies and keeps the dialog for the next assignment). What the
// editor's stream holds after it closes is the result.
const Row kBulkEdit = [] {
  Row r = Fields<weather::ui::CWxsBulkEditDlg>(
      "CWxsBulkEditDlg",
      [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
        t.path = t.Write("bulk.wxs", Records());
        weather::ui::CWXSEditDialog editor(nullptr);
        editor.path() = t.path;
        EXPECT_TRUE(t.WhileShown([&](wxDialog&) {
          EXPECT_TRUE(t.WhileShown<weather::ui::CWxsBulkEditDlg>([&](wxDialog& d) {
            auto& bulk = static_cast<weather::ui::CWxsBulkEditDlg&>(d);
            bulk.target->SetStringSelection("Temperature");
            wxCommandEvent chosen(wxEVT_CHOICE, bulk.target->GetId());
            bulk.target->GetEventHandler()->ProcessEvent(chosen);
            script(d);
          }, [&] { t.ClickButton(editor, weather::ui::CWXSEditDialog::kBulkEdit); }));
          if (editor.model.modified) t.result = Spaced(editor.model.stream->records.front().temperature);
        }, [&] { editor.ShowModal(); }));
      },
      [](weather::ui::CWxsBulkEditDlg& d, int) { return d.constant; }, "55", "hot");
  r.okQuestion = "24 records will be modified. Apply changes?";
  r.ok = weather::ui::CWxsBulkEditDlg::kApplyAll;
  r.okCloses = false;
  return r;
}();

// An FMS file in the run pages' file editor: its text, and Save (which keeps the editor open).
// Escape and the close box ask before the changed text goes. The editor takes any text; its
// format check runs on Validate and on closing.
const Row kFileEditor = [] {
  Row r = Fields<runs::ui::CEditorDialog>(
      "CEditorDialog",
      [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
        const std::string original = "0 5 6 7 80 100\n";
        t.path = t.Write("moistures.fms", original);
        EXPECT_TRUE(t.WhileShown(script, [&] { runs::ui::EditFmsFile(t.frame_, t.path, ""); }));
        if (const std::string now = DialogEdits::Read(t.path); now != original) t.result = " " + now + " ";
      },
      [](runs::ui::CEditorDialog& d, int) { return d.FindWindow(runs::ui::CEditorDialog::kTextId); },
      "1 3 4 6 60 90", "");
  r.closeQuestion = "File has been changed. Would you like to save it?";
  r.ok = runs::ui::CEditorDialog::kSaveId;
  r.okCloses = false;
  return r;
}();

// Create WXS File of the run pages: a new stream of blank records from the chosen start, saved
// through the save dialog by Save and Close.
const Row kNewWxs = [] {
  Row r = kWxs;
  r.way = "NewStream";
  r.open = [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
    t.path = (t.folder / "new.wxs").string();
    t.dialogs_->AnswerSaveFile(t.path);
    weather::ui::CWXSEditDialog d(nullptr);
    d.model.stream = std::make_unique<CWxStream>();
    std::string message;
    ASSERT_TRUE(weather::AppendBlankRecords(*d.model.stream, platform::OleDateTime(2011, 8, 7, 0, 0, 0), 24, message));
    EXPECT_TRUE(t.WhileShown(script, [&] { d.ShowModal(); }));
  };
  return r;
}();

// ---- landscape generation, landscape rules and predefined legends ----

// The landscape editor's rule grid and its Create Rule and Edit Rule buttons.
constexpr int kRuleGridId = 1387, kCreateRuleId = 1386, kEditRuleId = 1388;

// A click where the user clicks: the middle of the control.
void ClickOn(wxWindow* w) {
  wxUIActionSimulator sim;
  sim.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
  Pump(2);
  sim.MouseClick();
  Pump();
}

// A field's text replaced by typing.
void TypeOver(wxWindow* w, const char* text) {
  ClickOn(w);
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  Pump();
  sim.Text(text);
  Pump();
}

// The lower-left Y of a written landscape as GDAL reads it, " y ", or "" when none was written.
std::string LowerLeftYByGdal(const fs::path& lcp) {
  if (!fs::exists(lcp)) return "";
  const fs::path out = lcp.string() + ".y";
  const std::string cmd = std::string(PV_PYTHON) + " -c \"from osgeo import gdal; d = gdal.Open('" + lcp.string() +
                          "'); g = d.GetGeoTransform(); open('" + out.string() +
                          "', 'w').write(repr(g[3] + g[5] * d.RasterYSize))\"";
  if (std::system(cmd.c_str()) != 0) return "GDAL could not read " + lcp.string();
  return " " + DialogEdits::Read(out.string()) + " ";
}

// File > Create Landscape File with every layer constant, so the grid's geometry is typed. Save
// As writes the landscape and the dialog stays for the next file; Escape and the close box leave.
const Row kGenerate = [] {
  using landscape::ui::CGenerateLCPDialog;
  Row r = Fields<CGenerateLCPDialog>(
      "CGenerateLCPDialog",
      [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
        t.path = (t.folder / "typed.lcp").string();
        t.dialogs_->AnswerSaveFile(t.path);
        EXPECT_TRUE(t.WhileShown(script, [&] { program_test::Command(t.frame_, app::cmd::kCreateLandscapeFile); }));
      },
      // Lower Left Y, Lower Left X.
      [](CGenerateLCPDialog& d, int k) { return d.GeneralEdit(k == 0 ? 3 : 2); }, "4507215.5", "east");
  r.saved = [](DialogEdits& t) { return LowerLeftYByGdal(t.path); };
  r.show = [](wxDialog& w) {
    auto& d = static_cast<CGenerateLCPDialog&>(w);
    for (int layer = 0; layer < 5; ++layer) ClickOn(d.LayerRow(layer).constantBox);
    TypeOver(d.GeneralEdit(0), "3");
    TypeOver(d.GeneralEdit(1), "4");
    TypeOver(d.GeneralEdit(4), "30");
  };
  r.okCloses = false;
  return r;
}();

// Landscape > Edit Landscape on a project with one rule (Fuel Model set to 10): the user makes
// the rule's row current and clicks Edit Rule. The rule dialog works on a copy, so the editor's
// rule changes only when the dialog ends with OK.
const Row kRuleDialog = Fields<landscape::ui::CLcpRuleDialog>(
    "CLcpRuleDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      auto rule = std::make_unique<CLcpRule>();
      rule->targetLayer = 3;
      rule->constantValue = "10";
      rule->GetDescription();
      t.doc_->landscapeRules.push_back(std::move(rule));
      EXPECT_TRUE(t.WhileShown<landscape::ui::CLandscapeEditDialog>([&](wxDialog& w) {
        auto& editor = static_cast<landscape::ui::CLandscapeEditDialog&>(w);
        auto* grid = dynamic_cast<widgets::CUGWindow*>(editor.FindWindow(kRuleGridId));
        ASSERT_TRUE(grid);
        t.ClickAt(CellGridPoint(grid, editor.Grid(), 1, 0));
        EXPECT_TRUE(t.WhileShown<landscape::ui::CLcpRuleDialog>(script, [&] { t.ClickButton(editor, kEditRuleId); }));
        EXPECT_TRUE(editor.IsModal()) << "the rule dialog's keys closed the editor";
        if (const std::string now = editor.Rules()[0]->constantValue; now != "10") t.result = " " + now + " ";
        // The editor leaves as Cancel with Escape from its grid, where no cell is ever edited.
        t.ClickAt(CellGridPoint(grid, editor.Grid(), 1, 0));
        t.Key(WXK_ESCAPE);
        EXPECT_TRUE(runs_gui::PumpUntil([&] { return !editor.IsModal(); }, 40)) << "Escape in the rule grid";
      }, [&] { program_test::Command(t.frame_, views::cmd::kEditLandscape); }));
    },
    [](landscape::ui::CLcpRuleDialog& d, int) { return d.ConstantEdit(); }, "40", "abc");

// The editor's Create Rule: the rule the user types goes to the project when the editor ends
// with OK. The rule dialog's refusals are its own row's.
const Row kLandscapeEditor = Fields<landscape::ui::CLcpRuleDialog>(
    "CLandscapeEditDialog",
    [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
      EXPECT_TRUE(t.WhileShown<landscape::ui::CLandscapeEditDialog>([&](wxDialog& editor) {
        EXPECT_TRUE(t.WhileShown<landscape::ui::CLcpRuleDialog>(script, [&] { t.ClickButton(editor, kCreateRuleId); }));
        EXPECT_TRUE(editor.IsModal()) << "the rule dialog's keys closed the editor";
        t.ClickButton(editor, wxID_OK);
        EXPECT_FALSE(editor.IsModal());
      }, [&] { program_test::Command(t.frame_, views::cmd::kEditLandscape); }));
      for (const auto& rule : t.doc_->landscapeRules) t.result += " " + rule->constantValue + " ";
    },
    [](landscape::ui::CLcpRuleDialog& d, int) { return d.ConstantEdit(); }, "25", "");

// Options > Predefined Legends, Wind Vectors, a legend of three classes chosen, Edit: the arrow
// legend creator on a theme without cells and on the application's legend itself, which keeps
// what a confirmed creator changed.
const Row kPredefined = [] {
  Row r = kWvLegend;
  r.cls = "CPredefinedLegendsDialog";
  r.open = [](DialogEdits& t, const std::function<void(wxDialog&)>& script) {
    CPVN4App& app = GetApp();
    auto seeded = std::make_unique<CPredefinedWVThemeLegend>();
    seeded->name = "Three classes";
    for (int v : {5, 10, 15}) seeded->legend.AddEntry(CWVLegendEntry(static_cast<float>(v), 0x0000ff, v));
    CWVLegendData& legend = seeded->legend;
    const std::string before = LegendValues(&legend);
    app.predefinedWVLegends.push_back(std::move(seeded));
    EXPECT_TRUE(t.WhileShown<views::ui::CPredefinedLegendsDialog>([&](wxDialog& w) {
      auto& legends = static_cast<views::ui::CPredefinedLegendsDialog&>(w);
      ASSERT_TRUE(legends.types->SetStringSelection("Wind Vectors"));
      wxCommandEvent chosen(wxEVT_CHOICE, legends.types->GetId());
      legends.types->GetEventHandler()->ProcessEvent(chosen);
      ASSERT_EQ(legends.list->GetCount(), 1u);
      legends.list->SetSelection(0);
      wxCommandEvent picked(wxEVT_LISTBOX, legends.list->GetId());
      legends.list->GetEventHandler()->ProcessEvent(picked);
      EXPECT_TRUE(t.WhileShown<views::ui::CWVLegendCreatorDialog>(script, [&] {
        t.ClickButton(legends, views::ui::CPredefinedLegendsDialog::kEdit);
      }));
      EXPECT_TRUE(legends.IsModal()) << "the creator's keys closed the list of legends";
      t.ClickButton(legends, wxID_CANCEL);
    }, [&] { program_test::Command(t.frame_, app::cmd::kPredefinedLegends); }));
    if (LegendValues(&legend) != before) t.result = LegendValues(&legend);
    app.predefinedWVLegends.pop_back();
  };
  r.saved = [](DialogEdits& t) { return t.result; };
  return r;
}();


const Row* const kRows[] = {&kWxs, &kAtm, &kWvLegend, &kLegend, &kEmbrithSheet, &kContour,
                            &kFuelMoistures, &kRampLength, &kGustforge, &kEmbrithGustforge, &kRecordDate, &kPerimeters,
                            &kRunSheet, &kPreferences,
                            // graph options, 3D options, bulk edit, file editor
                            &kGraphOptions, &k3DOptions, &kBulkEdit, &kFileEditor, &kNewWxs,
                            // landscape generation, landscape rules and predefined legends
                            &kGenerate, &kRuleDialog, &kLandscapeEditor, &kPredefined};

const Exempt kWithoutEdits[] = {
    {"CAboutDlg", "text and a button"},
    {"CProgressDialog", "a progress bar and Cancel"},
    {"UPDialogWindow", "a progress bar and Cancel"},
    {"CLaunchSheet", "the run sheets' base, never shown itself"},
    {"OverlayPropertiesDialog", "the overlay property dialogs' base, never shown itself"},
    {"VectorPropertiesDialog", "the vector property dialogs' base, never shown itself"},
    {"CFileSelectDialog", "a list of file names"},
    {"CDrawPriorityDialog", "a list of overlays put in order"},
    {"CGetLegendNameDialog", "a name, no number"},
    {"CPointDialog", "read-only tables"},
    {"CLegendDialog", "the legend picture"},
    {"CWxsGraphDlg", "a graph paged by day"},
    {"CProjectPropertyDialog", "read-only values"},
    {"CMeasureDialog", "read-only measurements"},
    {"CDialogWtrWndToWxs", "file names chosen with buttons"},
    {"CConvertLCPtoGeoTiffDlg", "file names chosen with buttons"},
    {"CColorRampsDialog", "a list of ramps"},
    {"CRampColorsDialog", "a list of colours"},
    {"CRampDialog", "two colour swatches"},
    {"CContourPropertiesDialog", "a title and lists, no number"},
    {"CPointVectorPropertiesDialog", "a title and lists, no number"},
    {"CVectorThemePropertiesDialog", "a title and lists, no number"},
    {"CPolyThemePropertiesDialog", "a title and lists, no number"},
    {"CCreateRasterThemeDlg", "a field list and a name, no number"},
    {"CWindGridDialog", "the gridded-wind dialogs' base, never shown itself"},
    {"CpropSheetThemeStats", "read-only statistics and classes"},
};

// The dialog classes of the source tree: classes deriving, directly or through each other,
// from the toolkit's dialog classes.
std::set<std::string> DialogClassesInSource() {
  const std::regex decl(R"(class\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{)");
  const std::regex base(R"((?:public|protected|private)\s+(?:\w+::)*(\w+))");
  std::vector<std::pair<std::string, std::vector<std::string>>> classes;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(PV_SOURCE_DIR) / "src")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string text = DialogEdits::Read(e.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), decl), end; m != end; ++m) {
      std::vector<std::string> bases;
      const std::string list = (*m)[2];
      for (std::sregex_iterator b(list.begin(), list.end(), base); b != end; ++b) bases.push_back((*b)[1]);
      classes.emplace_back((*m)[1], bases);
    }
  }
  std::set<std::string> dialogs = {"wxDialog", "wxPropertySheetDialog"};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [name, bases] : classes)
      for (const std::string& b : bases)
        if (dialogs.count(b) && dialogs.insert(name).second) grew = true;
  }
  dialogs.erase("wxDialog");
  dialogs.erase("wxPropertySheetDialog");
  return dialogs;
}

std::string RowName(const ::testing::TestParamInfo<const Row*>& info) {
  return std::string(info.param->cls) + (info.param->way ? std::string("_") + info.param->way : "");
}

}  // namespace

// Escape in a cell cancels that edit only; the next Escape is the dialog's own. A field has
// no edit of its own: Escape leaves the dialog (after its question) and nothing typed is taken.
TEST_P(DialogEdits, EscapeInACellRestoresItAndTheNextEscapeClosesTheDialog) {
  if (!row().cells) {
    row().open(*this, [&](wxDialog& d) {
      row().show(d);
      TypeInto(d, 0, row().typed);
      ASSERT_EQ(row().text(d, 0), row().typed);
      Key(WXK_ESCAPE);
      EXPECT_TRUE(runs_gui::PumpUntil([&] { return !d.IsModal(); }, 40)) << "Escape left it open";
    });
    // Answered No where the dialog asks.
    EXPECT_EQ(AllTold(), row().closeQuestion ? "[" + std::string(row().closeQuestion) + "] " : "");
    EXPECT_EQ(row().saved(*this), "");
    return;
  }
  row().open(*this, [&](wxDialog& d) {
    row().show(d);
    const std::string before = row().text(d, 0);
    TypeInto(d, 0, row().typed);
    Key(WXK_ESCAPE);
    EXPECT_EQ(row().text(d, 0), before);
    EXPECT_TRUE(d.IsModal());
    Key(WXK_ESCAPE);
    EXPECT_TRUE(runs_gui::PumpUntil([&] { return !d.IsModal(); }, 40)) << "the second Escape left it open";
  });
  EXPECT_TRUE(messages_->Texts().empty()) << AllTold();
}

// A button clicked while a cell is being edited stores the edit first, then runs.
TEST_P(DialogEdits, OkClickedWhileEditingSavesTheTypedValue) {
  messages_->SetDefaultAnswer(platform::Answer::Yes);
  row().open(*this, [&](wxDialog& d) {
    row().show(d);
    TypeInto(d, 0, row().typed);
    ClickButton(d, row().ok);
    if (row().okCloses) {
      EXPECT_TRUE(runs_gui::PumpUntil([&] { return !d.IsModal(); }, 40)) << Told();
    } else {
      Pump(6);
      EXPECT_TRUE(d.IsModal());
    }
  });
  if (row().okQuestion) {
    EXPECT_NE(AllTold().find("[" + std::string(row().okQuestion) + "]"), std::string::npos) << AllTold();
  }
  EXPECT_NE(row().saved(*this).find(row().inSaved), std::string::npos) << row().saved(*this) << AllTold();
}

// Escape and the window manager's close ask before unsaved edits go; Cancel keeps them. A
// dialog of fields without such a question closes as Cancel: none traps the user.
TEST_P(DialogEdits, EscapeAndTheCloseBoxAskBeforeDroppingEdits) {
  messages_->SetDefaultAnswer(platform::Answer::Cancel);
  if (!row().cells) {
    row().open(*this, [&](wxDialog& d) {
      row().show(d);
      TypeInto(d, 0, row().typed);
      ASSERT_TRUE(window_manager::Close(d)) << "no window manager lists " << d.GetTitle();
      if (row().closeQuestion) {
        // Cancel keeps the dialog and what was typed.
        EXPECT_TRUE(runs_gui::PumpUntil([&] { return !messages_->Texts().empty(); }, 40));
        EXPECT_EQ(AllTold(), "[" + std::string(row().closeQuestion) + "] ");
        EXPECT_TRUE(d.IsModal());
        EXPECT_EQ(row().text(d, 0), row().typed);
        messages_->Clear();
      } else {
        EXPECT_TRUE(runs_gui::PumpUntil([&] { return !d.IsModal(); }, 40)) << "the close box left it open";
      }
    });
    EXPECT_TRUE(messages_->Texts().empty()) << AllTold();
    EXPECT_EQ(row().saved(*this), "");
    return;
  }
  row().open(*this, [&](wxDialog& d) {
    row().show(d);
    TypeInto(d, 0, row().typed);
    Key(WXK_RETURN);
    ASSERT_EQ(row().text(d, 0), row().typed);
    ASSERT_TRUE(d.IsModal()) << "Enter closed the dialog";
    // Enter may have opened the next cell's editor: its Escape ends that edit only.
    Key(WXK_ESCAPE);
    if (messages_->Texts().empty()) Key(WXK_ESCAPE);
    EXPECT_EQ(Told(), row().closeQuestion) << AllTold();
    EXPECT_TRUE(d.IsModal());
    messages_->Clear();
    ASSERT_TRUE(window_manager::Close(d)) << "no window manager lists " << d.GetTitle();
    EXPECT_TRUE(runs_gui::PumpUntil([&] { return !messages_->Texts().empty(); }, 40));
    EXPECT_EQ(Told(), row().closeQuestion);
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(row().text(d, 0), row().typed);
    // With the typed text still in the editor, the close stores it before asking.
    messages_->Clear();
    TypeInto(d, 1, row().typed);
    ASSERT_TRUE(window_manager::Close(d));
    EXPECT_TRUE(runs_gui::PumpUntil([&] { return !messages_->Texts().empty(); }, 40));
    EXPECT_EQ(row().text(d, 1), row().typed);
    EXPECT_TRUE(d.IsModal());
  });
}

// A refused value keeps the dialog open with its message, said once; the other edits stay.
TEST_P(DialogEdits, ARefusedValueKeepsTheDialogAndTheOtherEdits) {
  if (row().refused.empty()) GTEST_SKIP() << "no refused value is driven for " << row().cls;
  messages_->SetDefaultAnswer(platform::Answer::No);
  row().open(*this, [&](wxDialog& d) {
    row().show(d);
    TypeInto(d, 0, row().typed);
    if (row().cells) Key(WXK_RETURN);  // in a field, Enter is the dialog's OK
    TypeInto(d, 1, row().refused);
    ClickButton(d, row().ok);
    Pump(6);
    EXPECT_EQ(messages_->Texts().size(), 1u) << AllTold();
    EXPECT_TRUE(d.IsModal()) << AllTold();
    // In a dialog of one field the refused text stays for the user to mend.
    const bool oneField = row().at(d, 0) == row().at(d, 1);
    EXPECT_EQ(row().text(d, 0), oneField ? row().refused : row().typed);
  });
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogEdits, ::testing::ValuesIn(kRows), RowName);

TEST(DialogTable, NamesEveryDialogClassOfTheProgram) {
  const std::set<std::string> found = DialogClassesInSource();
  ASSERT_GT(found.size(), 30u);
  std::set<std::string> listed;
  for (const Row* r : kRows) listed.insert(r->cls);
  for (const Exempt& e : kWithoutEdits) listed.insert(e.cls);
  for (const std::string& c : found) EXPECT_TRUE(listed.count(c)) << c << " has no row in the dialog table";
  for (const std::string& c : listed) EXPECT_TRUE(found.count(c)) << c << " is no longer a dialog of the program";
}

// Graph Options: OK with a width out of range names the field and keeps the dialog with every
// other change; nothing is applied until the width is mended.
TEST(GraphOptions, ARefusedWidthKeepsTheDialogAndItsOtherChanges) {
  platform::ScopedRecordingMessages messages;
  const weather::WxGraphSettings before = weather::AppGraphSettings();
  auto* graph = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(40, 40), wxSize(300, 200));
  graph->Show();
  Pump();
  auto* d = new weather::ui::CWxsGraphPropertiesDlg(graph);
  int told = 0;
  bool open = false, kept = false;
  dialog_test::WithModal<weather::ui::CWxsGraphPropertiesDlg>([&] { d->ShowModal(); }, [&](auto& g) {
    g.width[1]->SetValue("3");
    g.width[0]->SetValue("40");
    wxUIActionSimulator sim;
    wxWindow* ok = g.FindWindow(wxID_OK);
    sim.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
    Pump(2);
    sim.MouseClick();
    Pump(6);
    told = static_cast<int>(messages.Texts().size());
    open = g.IsModal();
    kept = g.width[1]->GetValue() == "3";
  });
  ASSERT_EQ(told, 1);
  EXPECT_EQ(messages.Texts()[0], "Temperature width: \"40\" is not a width from 1 to 20 pixels");
  EXPECT_TRUE(open);
  EXPECT_TRUE(kept);
  EXPECT_EQ(weather::AppGraphSettings().curveWidth[1], before.curveWidth[1]);
  d->Destroy();
  graph->Destroy();
  Pump();
}
