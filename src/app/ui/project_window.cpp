/*
 * Wires the main frame to project windows. It registers the document templates, creates the shader
 * bar, and binds handlers, enable/check rules and a status provider for the project menus. Every
 * handler resolves the project through ActiveProject at the moment it runs, so commands act on
 * whichever project child window is active and do nothing when none is. The shader bar follows
 * project activation through the shader-reload callback. An idle handler detaches the bar once its
 * project is no longer the active document.
 */
#include "app/ui/project_window.h"

#include <wx/docmdi.h>
#include <wx/utils.h>

#include <memory>

#include "app/ui/main_frame.h"
#include "app/ui/progress_dialog.h"
#include "app/ui/project_template.h"
#include "landscape/ui/generate_dialog.h"
#include "landscape/ui/landscape_commands.h"
#include "landscape/ui/landscape_editor.h"
#include "project/critique.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "project/document.h"
#include "project/project_archive.h"
#include "zip/zip_callback.h"
#include "runs/run_commands.h"
#include "runs/run_import.h"
#include "runs/ui/run_commands_ui.h"
#include "themes/ui/raster_theme_commands.h"
#include "themes/ui/theme_commands.h"
#include "views/ui/legend_window.h"
#include "views/ui/map_view.h"
#include "views/ui/point_dialog.h"
#include "views/ui/project_panes.h"
#include "views/ui/shader_bar.h"
#include "views/ui/terrain_view.h"
#include "views/view_commands.h"

namespace app::ui {

namespace {

namespace v = views::cmd;
// The rules below test cmd::kNewRun while the run handlers use runs::ui::kCmdNewRun. The build
// fails if the two ids ever differ.
static_assert(cmd::kNewRun == runs::ui::kCmdNewRun);

// The project-menu commands whose state the view rules decide.
bool IsViewRuled(int command) {
  // Covers the listed commands plus any command for which ZoomFactorOf returns a positive factor.
  switch (command) {
    case v::kFullView:
    case v::kZoomIn:
    case v::kZoomOut:
    case v::kViewBack:
    case v::kViewForward:
    case v::kMeasure:
    case v::kOpenLandscape:
    case v::kEditLandscape:
    case v::kReloadLandscape:
    case v::kSaveLandscape:
    case v::kLandscapeProperties:
    case v::kBeginNewAnalysisArea:
    case v::kShapeSaveToFile:
    case v::kShapeClear:
    case v::kShapeDeleteCurrent:
    case v::kShapeDeleteLast: return true;
    default: return views::ZoomFactorOf(command) > 0;
  }
}


}  // namespace

// The static remembers the chosen archive's folder for the rest of the process. Cancelling either
// dialog ends the command.
void ExtractAndOpenArchive(MainFrame& frame) {
  // The folder of the archive last chosen, where the folder choice starts next time.
  static std::string archiveFolder;
  platform::FileDialogOptions o;
  o.title = "Open Pyrvane2 Archive";
  o.filter = "Pyrvane2 Archives (*.pza)|*.pza||";
  o.defaultExt = "pza";
  const auto archive = platform::CurrentDialogs().ChooseOpenFile(o);
  if (!archive) return;
  archiveFolder = platform::Directory(*archive);
  const auto folder =
      platform::CurrentDialogs().ChooseFolder("Select a Directory to Extract the Pyrvane6 Project", archiveFolder);
  if (!folder) return;
  std::string project;
  {
    // The busy cursor and progress window live only in this block, so they are gone before the
    // extracted project is opened. An empty result means nothing is opened.
    wxBusyCursor wait;
    LateProgressWindow progress(&frame, "Extracting Files");
    CZipProgressData callback(progress);
    project = projectarchive::ExtractArchive(*archive, *folder, &callback);
  }
  if (!project.empty()) frame.OpenFile(wxString::FromUTF8(project));
}

// Returns null when there is no active child, when the child is not a document MDI frame, or when
// its document is not a project.
CPVN4Doc* ActiveProject(const MainFrame& frame) {
  auto* child = dynamic_cast<wxDocMDIChildFrame*>(frame.GetActiveChild());
  return child ? ModelOf(child->GetDocument()) : nullptr;
}

void InstallProjectWindows(MainFrame& frame) {
  AddProjectTemplates(frame.DocManager());
  MainFrame* f = &frame;
  auto active = [f] { return ActiveProject(*f); };

  auto* bar = new views::ui::CShaderBar(&frame);
  frame.AttachShaderBar(bar);
  // raised is the lambda's own state and remembers the last model whose legend was raised. Each
  // reload also sets the global active document and reloads the bar's controls for that model, or
  // for null.
  frame.SetShaderReload([bar, f, raised = static_cast<CPVN4Doc*>(nullptr)](wxDocument* doc) mutable {
    CPVN4Doc* model = ModelOf(doc);
    SetActiveDocument(model);
    bar->SetDocument(model);
    bar->UpdateData(false);
    // Only a change of project raises its legend window: raising hands the keyboard back to
    // the main window, which activates the same project again.
    if (model && model != raised) views::ui::CLegendDialog::RaiseOf(*model, f);
    raised = model;
  });
  // A closing project leaves the bar (the model lives on only until its window has gone).
  frame.Bind(wxEVT_IDLE, [f, bar](wxIdleEvent& e) {
    // Acts only while the bar still shows a project. For example, after the last project closes,
    // the active document is null, so the bar is set to null.
    if (bar->Document() && ModelOf(f->ActiveDocument()) != bar->Document()) {
      bar->SetDocument(ModelOf(f->ActiveDocument()));
      bar->UpdateData(false);
    }
    e.Skip();
  });

  views::ui::BindMapTools(frame, active);
  frame.SetCommandStateProvider([active] {
    CommandState s;
    views::ui::FillCommandState(s, active());
    return s;
  });
  frame.SetStatusProvider([active] { return views::ui::MapStatus(active()); });
  // Each rule only narrows enabled, never turns it on, and the first matching group returns.
  // checked is set only for the legend command and for zoom-factor commands.
  frame.SetProjectRules([active](int command, bool& enabled, bool& checked) {
    if (themes::ui::RulesThemeCommand(command)) {
      enabled = enabled && themes::ui::IsThemeCommandEnabled(command, active());
      return;
    }
    if (themes::ui::RulesRasterThemeCommand(command)) {
      enabled = enabled && themes::ui::IsRasterThemeCommandEnabled(command, active());
      return;
    }
    if (command == cmd::kNewRun || command == cmd::kNewEmbrithRun) {
      const CPVN4Doc* doc = active();
      enabled = enabled && doc && runs::CanCreateRun(*doc);
      return;
    }
    if (command == cmd::kImportRun) {
      const CPVN4Doc* doc = active();
      enabled = enabled && doc && runs::CanImportRun(*doc);
      return;
    }
    if (command == v::kDeleteAnalysisArea) {
      const CPVN4Doc* doc = active();
      enabled = enabled && doc && doc->currentArea;
      return;
    }
    if (command == v::kViewLegend) {
      const CPVN4Doc* doc = active();
      enabled = enabled && doc && views::ui::CLegendDialog::IsViewLegendEnabled(*doc);
      checked = doc && views::ui::CLegendDialog::IsViewLegendChecked(*doc);
      return;
    }
    if (command == views::ui::C3DDialog::kCommand) {
      const CPVN4Doc* doc = active();
      enabled = enabled && doc && views::ui::C3DDialog::Is3DWindowEnabled(*doc);
      return;
    }
    if (!IsViewRuled(command)) return;
    const CPVN4Doc* doc = active();
    enabled = enabled && doc && views::IsViewCommandEnabled(command, *doc);
    // A zoom-factor command is checked only while the IsViewCommandChecked test, called with 0,
    // holds for the active project.
    if (views::ZoomFactorOf(command) > 0) checked = doc && views::IsViewCommandChecked(command, *doc, 0);
  });

  // View menu: the map's own commands.
  auto onMap = [active](int command) {
    return [active, command] {
      if (views::ui::CMapView* map = views::ui::FindMapView(active())) map->DoCommand(command);
    };
  };
  frame.BindCommand(v::kFullView, onMap(v::kFullView));
  frame.BindCommand(v::kViewLegend, [f, active] {
    if (CPVN4Doc* doc = active()) views::ui::CLegendDialog::OnViewLegend(f, *doc);
  });
  // Binds every id from kZoomFactor10 through kZoomFactor50 inclusive to the map command of the
  // same id.
  for (int c = v::kZoomFactor10; c <= v::kZoomFactor50; ++c) frame.BindCommand(c, onMap(c));
  frame.BindCommand(views::ui::C3DDialog::kCommand, [f, active] {
    if (CPVN4Doc* doc = active(); doc && views::ui::C3DDialog::Is3DWindowEnabled(*doc))
      views::ui::C3DDialog::On3DWindow(f, *doc);
  });
  frame.BindCommand(v::kBeginNewAnalysisArea, [active] {
    if (views::ui::CMapView* map = views::ui::FindMapView(active())) map->BeginAreaTracker();
  });

  frame.BindCommand(v::kPointAttributes, [f, active] {
    CPVN4Doc* doc = active();
    const views::ui::CMapView* map = views::ui::FindMapView(doc);
    if (!doc || !map) return;
    // The point is taken in client coordinates from IdentifyPoint and converted to map coordinates
    // before the dialog opens.
    const wxPoint at = map->IdentifyPoint();
    const views::MapPoint p = map->ClientToMap(at.x, at.y);
    views::ui::CPointDialog::OnPointAttributes(f, *doc, p.x, p.y);
  });

  // Theme menu and the map's Contour.
  themes::ui::BindThemeCommands(frame, active);
  themes::ui::BindRasterThemeCommands(frame, active);

  // Analysis Area menu: the runs of the current area.
  runs::ui::BindRunCommands(frame, active);

  // File menu: project archives.
  frame.BindCommand(cmd::kSaveAndArchive, [f] {
    // Works on the document rather than the model, because archiving may first have to save the
    // project through the document.
    auto* child = dynamic_cast<wxDocMDIChildFrame*>(f->GetActiveChild());
    if (auto* project = child ? dynamic_cast<ProjectDocument*>(child->GetDocument()) : nullptr)
      project->SaveAndArchive(f);
  });
  frame.BindCommand(cmd::kExtractAndOpenArchive, [f] { ExtractAndOpenArchive(*f); });

  // Landscape menu.
  frame.BindCommand(v::kOpenLandscape, [active] {
    if (CPVN4Doc* doc = active()) landscape::ui::OnOpenLandscape(*doc);
  });
  frame.BindCommand(v::kEditLandscape, [f, active] {
    if (CPVN4Doc* doc = active()) landscape::ui::OnEditLandscape(f, *doc);
  });
  frame.BindCommand(v::kReloadLandscape, [active] {
    if (CPVN4Doc* doc = active()) landscape::ui::OnReloadLandscape(*doc);
  });
  // The critique of the current analysis area.
  frame.BindCommand(cmd::kCritiquePdf, [active] {
    CPVN4Doc* doc = active();
    if (!doc) return;
    wxBusyCursor wait;
    critique::OnCritiquePdf(*doc);
  });
  frame.BindCommand(cmd::kCritiqueHtml, [active] {
    CPVN4Doc* doc = active();
    if (!doc) return;
    wxBusyCursor wait;
    critique::OnCritiqueHtml(*doc);
  });
  frame.BindCommand(v::kLandscapeProperties, [f, active] {
    CPVN4Doc* doc = active();
    if (!doc || !doc->IsLandscapeLoaded()) return;
    // Opens a modal dialog on the loaded landscape's path; it does nothing when no landscape is
    // loaded.
    landscape::ui::CGenerateLCPDialog dialog(f, doc->landscape.path);
    dialog.ShowModal();
  });
  frame.BindCommand(v::kSaveLandscape, [f, active] {
    CPVN4Doc* doc = active();
    if (!doc) return;
    // The progress window lives only for the duration of the save.
    LateProgressWindow progress(f, "Saving Landscape");
    landscape::ui::OnSaveLandscape(*doc, &progress);
  });
  // From an area's tree menu, which makes that area current first.
  frame.BindCommand(v::kCreateLandscape, [f, active] {
    CPVN4Doc* doc = active();
    if (!doc || !doc->currentArea) return;
    LateProgressWindow progress(f, "Saving Landscape");
    landscape::ui::OnCreateLandscape(*doc, &progress);
  });
  // The current area; the default one is refused with its message.
  frame.BindCommand(v::kDeleteAnalysisArea, [active] {
    CPVN4Doc* doc = active();
    if (!doc || !doc->currentArea) return;
    doc->OnDeleteAnalysisArea(doc->currentArea, doc->currentArea->name);
  });
}

}  // namespace app::ui
