/*
 * Joins the wxWidgets document/view framework to the project model. Two templates, one for project
 * files and one for landscape rasters, each create a ProjectDocument and a ProjectWindowView.
 * ProjectDocument owns a shared CPVN4Doc and forwards new, open, close, save and the modified flag
 * to it. Opening a project file reads it and then RestoreWindows reapplies the saved frame, tree,
 * legend and map state. Saving goes through DoSaveDocument, which installs StoreWindows as a
 * callback just for the write so that this window state is captured. Each view builds a child
 * frame whose panes share the model, and it watches the model to keep the caption current.
 */
#include "app/ui/project_template.h"

#include <algorithm>
#include <cctype>

#include <wx/filename.h>
#include <wx/utils.h>

#include "app/application.h"
#include "app/ui/child_frame.h"
#include "app/ui/main_frame.h"
#include "app/ui/progress_dialog.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "project/document.h"
#include "project/project_archive.h"
#include "project/project_file.h"
#include "zip/zip_callback.h"
#include "views/ui/legend_window.h"
#include "views/ui/map_view.h"
#include "views/ui/project_panes.h"
#include "views/ui/project_tree.h"

namespace app::ui {

namespace {

// Matches extensions whatever their case: files written elsewhere often say ".LCP".
class ProjectTemplate : public wxDocTemplate {
 public:
  using wxDocTemplate::wxDocTemplate;
  // The filter is split on ';', so "*.lcp;*.tif" becomes two patterns, and MatchesPatterns decides
  // the match.
  bool FileMatchesTemplate(const wxString& path) override {
    std::vector<std::string> patterns;
    wxString filter = GetFileFilter();
    for (const wxString& p : wxSplit(filter, ';')) patterns.push_back(p.utf8_string());
    return platform::MatchesPatterns(path.utf8_string(), patterns);
  }
};

}  // namespace

// Each template is created with new and handed to the manager in its constructor; the manager
// keeps and deletes it. The landscape template's default extension is "lcp", but whichever file
// opens, the resulting document is always a ProjectDocument.
void AddProjectTemplates(wxDocManager* manager) {
  // Same document and view names, so File > New never asks which kind to make.
  new ProjectTemplate(manager, "Pyrvane Project Files", "*.pvn", wxEmptyString, "pvn",
                      "Pyrvane.Document", "Pyrvane Project", CLASSINFO(ProjectDocument),
                      CLASSINFO(ProjectWindowView));
  new ProjectTemplate(manager, "LCP and GeoTIFF Files", "*.lcp;*.tif", wxEmptyString, "lcp",
                      "Pyrvane.Document", "Pyrvane Project", CLASSINFO(ProjectDocument),
                      CLASSINFO(ProjectWindowView));
}

// Decides whether OnOpenDocument reads a project or loads a landscape, and whether SaveAndArchive
// must first ask for a project name.
bool IsProjectFilePath(const std::string& path) {
  return platform::MatchesPatterns(path, {"*.pvn"});
}

wxIMPLEMENT_DYNAMIC_CLASS(ProjectDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(ProjectWindowView, wxView);

// The model is held by shared pointer so the view's pane factories, the frame and the caption
// watcher can keep it alive after this document has gone.
ProjectDocument::ProjectDocument() : model_(std::make_shared<CPVN4Doc>()) {}

// Clears the global active document only if it still names this document's model, so that it is
// not left pointing at a model this document no longer manages.
ProjectDocument::~ProjectDocument() {
  if (GetActiveDocument() == model_.get()) SetActiveDocument(nullptr);
}

// Returns null for a null document or for any document that is not a ProjectDocument.
CPVN4Doc* ModelOf(wxDocument* doc) {
  auto* project = dynamic_cast<ProjectDocument*>(doc);
  return project ? &project->Model() : nullptr;
}

// The model is reset before the base call, which assigns the default "unnamedN" title. The title
// is copied into the model only after that call. If the base call fails, the model stays reset.
bool ProjectDocument::OnNewDocument() {
  model_->OnNewDocument();
  if (!wxDocument::OnNewDocument()) return false;
  model_->title = GetTitle().utf8_string();
  model_->UpdateAllViews();  // the tree was filled before the project had its name
  return true;
}

// For a project file, the window title becomes the file name without its extension. SetFilename(…,
// true) notifies the views, which refreshes the caption. The modified flag is read before
// RestoreWindows and written back afterwards, so nothing done while restoring the windows counts
// as an unsaved change.
bool ProjectDocument::OnOpenDocument(const wxString& wxPath) {
  const std::string path = wxPath.utf8_string();
  if (IsProjectFilePath(path)) {
    model_->OnNewDocument();
    if (!model_->OnOpenDocument(path, [](CPVN4Doc& doc, const std::string& p) {
          return projectfile::ReadProject(doc, p);
        })) {
      Modify(false);  // nothing to ask about when the failed window closes
      return false;
    }
    SetTitle(wxFileName(wxPath).GetName());
    SetFilename(wxPath, true);
    SetDocumentSaved(true);
    model_->title = GetUserReadableName().utf8_string();
    const bool modified = model_->IsModified();
    RestoreWindows();
    Modify(modified);
    return true;
  }
  // The landscape goes into a new, unnamed project: the project is not the landscape's file,
  // so Save never writes over it.
  if (!OnNewDocument()) return false;
  // Only a return of 1 from OpenLandscape counts as success; any other value fails the open.
  if (model_->OpenLandscape(path) != 1) {
    Modify(false);  // nothing to ask about when the failed window closes
    return false;
  }
  return true;
}

// Returns the first view frame that is a CChildFrame. This is null before OnCreate has set the
// frame and after OnClose has destroyed it.
CChildFrame* ProjectDocument::Frame() const {
  for (wxObject* object : GetViews())
    if (auto* view = dynamic_cast<wxView*>(object))
      if (auto* frame = dynamic_cast<CChildFrame*>(view->GetFrame())) return frame;
  return nullptr;
}

// showCmd is stored as 3 for maximized, 2 for iconized and 1 otherwise. wxRect::GetRight is left +
// width − 1, so right and bottom are stored one past the edge. For example, x=10 with width 200
// stores left 10 and right 210. Without a legend window, only its visibility is cleared and the
// old placement is kept. Map state is taken only when a map view exists.
void ProjectDocument::StoreWindows() {
  CPVN4Doc& m = *model_;
  if (CChildFrame* frame = Frame()) {
    const wxRect r = frame->GetRect();
    m.framePlacement.showCmd = frame->IsMaximized() ? 3 : frame->IsIconized() ? 2 : 1;
    m.framePlacement.left = r.GetLeft(), m.framePlacement.top = r.GetTop();
    m.framePlacement.right = r.GetRight() + 1, m.framePlacement.bottom = r.GetBottom() + 1;
    m.treePlacement.left = 0, m.treePlacement.right = frame->TreeWidth();
  }
  views::ui::CLegendDialog* legend = views::ui::CLegendDialog::Of(m);
  m.legendWindowVisible = legend && legend->IsShown();
  if (legend) {
    const wxRect r = legend->GetRect();
    m.legendPlacement.left = r.GetLeft(), m.legendPlacement.top = r.GetTop();
    m.legendPlacement.right = r.GetRight() + 1, m.legendPlacement.bottom = r.GetBottom() + 1;
  }
  if (views::ui::CMapView* map = views::ui::FindMapView(&m)) {
    const auto& g = map->Geometry();
    m.mapView = MapViewState{g.scrollX, g.scrollY, g.totalWidth, g.totalHeight, g.scale};
  }
}

// Views are first updated with kHintLandscapeOpened so the panes exist before sizes are applied. A
// saved rectangle is used only when it is non-empty and the frame was not maximized. For example,
// top 5 and bottom 5 give zero height, so the frame keeps its current size.
void ProjectDocument::RestoreWindows() {
  CPVN4Doc& m = *model_;
  m.UpdateAllViews(kHintLandscapeOpened);
  if (CChildFrame* frame = Frame()) {
    const PanePlacement& p = m.framePlacement;
    if (p.right > p.left && p.bottom > p.top && p.showCmd != 3)
      frame->SetSize(static_cast<int>(p.left), static_cast<int>(p.top), static_cast<int>(p.right - p.left),
                     static_cast<int>(p.bottom - p.top));
    if (p.showCmd == 3) frame->Maximize();
    if (m.treePlacement.right > 0) frame->SetTreeWidth(static_cast<int>(m.treePlacement.right));
  }
  views::ui::CMapView* map = views::ui::FindMapView(&m);
  // The map view is restored only when there is a current area and the saved scroll width and
  // scale are positive; files without map state therefore keep the default view.
  if (map && m.currentArea && m.mapView.scrollWidth > 0 && m.mapView.scale > 0) {
    CViewHistoryItem view;
    view.x = m.mapView.scrollX, view.y = m.mapView.scrollY, view.scale = m.mapView.scale;
    view.area = m.currentArea;
    map->SetViewState(view, wxSize(m.mapView.scrollWidth, m.mapView.scrollHeight));
  }
  if (m.legendWindowVisible && Frame() && views::ui::CLegendDialog::IsViewLegendEnabled(m))
    views::ui::CLegendDialog::OnViewLegend(Frame(), m);
  // The window was activated before the file was read: the shader bar shows the settings read.
  auto* manager = dynamic_cast<PyrvaneDocManager*>(GetDocumentManager());
  // The shader bar is refreshed only when this project is the active document or its frame is the
  // active child, so that loading a background project does not take over the bar.
  if (MainFrame* main = manager ? manager->Frame() : nullptr;
      main && (main->ActiveDocument() == this || (Frame() && main->GetActiveChild() == Frame())))
    main->ProjectActivated(this);
}
// The model closes first, then the framework's own close runs.
bool ProjectDocument::OnCloseDocument() {
  model_->OnCloseDocument();
  return wxDocument::OnCloseDocument();
}

// The modified flag lives in the model. Modify sets both the model's flag and the framework's flag
// so the two cannot disagree.
bool ProjectDocument::IsModified() const { return model_->IsModified(); }

void ProjectDocument::Modify(bool modified) {
  model_->SetModifiedFlag(modified);
  wxDocument::Modify(modified);
}

// Yes returns whatever Save returns. No clears the flag so later checks do not ask again. Cancel,
// or any other answer, returns false, which stops the close.
bool ProjectDocument::OnSaveModified() {
  if (!IsModified()) return true;
  switch (platform::AskYesNoCancel("Save changes to " + GetUserReadableName().utf8_string() + "?")) {
    case platform::Answer::Yes: return Save();
    case platform::Answer::No: Modify(false); return true;
    default: return false;
  }
}

// Saves in place only when a file name exists and the document was marked saved. An unnamed
// project, or one started from a landscape through OnNewDocument, goes to SaveAs.
bool ProjectDocument::Save() {
  if (!GetFilename().empty() && GetDocumentSaved()) return OnSaveDocument(GetFilename());
  return SaveAs();
}

bool ProjectDocument::SaveAs() {
  platform::FileDialogOptions o;
  o.title = "Save Pyrvane Project";
  o.filter = "Pyrvane Project Files (*.pvn)|*.pvn||";
  o.defaultExt = "pvn";
  o.overwritePrompt = true;
  // A project never saved has only a made-up name ("unnamed1", no folder): the dialog starts
  // in the working folder with the name empty, so what the user types is the whole name.
  o.initialPath = GetDocumentSaved() && !GetFilename().empty() ? GetFilename().utf8_string() : GetApp().workingFolder;
  // Cancelling the dialog gives no path, so SaveAs returns false and nothing is written.
  const auto chosen = platform::CurrentDialogs().ChooseSaveFile(o);
  return chosen && SaveAsPath(wxString::FromUTF8(*chosen));
}

// The title, file name, model title and history are changed only after the write has succeeded. A
// failed save leaves the document under its old name.
bool ProjectDocument::SaveAsPath(const wxString& path) {
  if (!OnSaveDocument(path)) return false;
  SetTitle(wxFileName(path).GetName());
  SetFilename(path, true);
  model_->title = GetUserReadableName().utf8_string();
  if (wxDocManager* manager = GetDocumentManager()) manager->AddFileToHistory(path);
  model_->UpdateAllViews();
  return true;
}

// Does nothing without a landscape. A project that is not yet a saved .pvn is first given a name
// and saved. A saved project is rewritten only if it is modified. The archive dialog then starts
// with the project's folder and file title, and progress is reported through the zip callback.
void ProjectDocument::SaveAndArchive(wxWindow* owner) {
  if (!model_->IsLandscapeLoaded()) return;
  // The archive holds the project as saved; a save that fails ends the command.
  if (GetFilename().empty() || !GetDocumentSaved() || !IsProjectFilePath(GetFilename().utf8_string())) {
    platform::FileDialogOptions o;
    o.title = "Save Pyrvane2 Project First";
    o.filter = "Pyrvane Project Files (*.pvn)|*.pvn||";
    o.defaultExt = "pvn";
    o.overwritePrompt = true;
    const auto chosen = platform::CurrentDialogs().ChooseSaveFile(o);
    if (!chosen || !SaveAsPath(wxString::FromUTF8(*chosen))) return;
  } else if (IsModified() && !OnSaveDocument(GetFilename())) {
    return;
  }
  const std::string project = GetFilename().utf8_string();
  platform::FileDialogOptions o;
  o.title = "Archive Pyrvane2 Project";
  o.filter = "Pyrvane Archives (*.pza)|*.pza||";
  o.defaultExt = "pza";
  o.overwritePrompt = true;
  o.initialPath = platform::Join(platform::Directory(project), platform::FileTitle(project));
  const auto archive = platform::CurrentDialogs().ChooseSaveFile(o);
  if (!archive) return;
  wxBusyCursor wait;
  LateProgressWindow progress(owner, "Adding Files");
  CZipProgressData callback(progress);
  projectarchive::WriteArchive(*model_, project, *archive, &callback);
}

bool ProjectDocument::DoOpenDocument(const wxString& path) { return OnOpenDocument(path); }

bool ProjectDocument::DoSaveDocument(const wxString& path) {
  // StoreWindows is installed only for the duration of this write, so that SaveProject can record
  // the window state. It is cleared afterwards so the model never calls back into this document at
  // any other time.
  model_->windows.storeWindowState = [this] { StoreWindows(); };
  const bool saved = projectfile::SaveProject(*model_, path.utf8_string());
  model_->windows.storeWindowState = nullptr;
  // On success, the model's own path follows the new name and the unsaved-changes flag is cleared.
  if (saved) {
    model_->pathName = path.utf8_string();
    Modify(false);
  }
  return saved;
}

// Keeps the window's caption in step with the landscape the project shows.
struct ProjectWindowView::CaptionWatch : DocumentObserver {
  CaptionWatch(ProjectWindowView& view, std::shared_ptr<CPVN4Doc> model)
      : view(view), model(std::move(model)) {
    this->model->AddObserver(this);
  }
  ~CaptionWatch() override { model->RemoveObserver(this); }
  void OnUpdate(CPVN4Doc&, int) override { view.UpdateCaption(); }
  ProjectWindowView& view;
  std::shared_ptr<CPVN4Doc> model;
};

ProjectWindowView::ProjectWindowView() = default;
ProjectWindowView::~ProjectWindowView() = default;

// Fails unless the manager is the application's document-manager type with a main frame and the
// document is a ProjectDocument. Each pane factory captures the model by shared pointer, so panes
// built later still have it. The watcher starts only after SetFrame, because UpdateCaption needs
// the frame.
bool ProjectWindowView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* manager = dynamic_cast<PyrvaneDocManager*>(doc->GetDocumentManager());
  auto* project = dynamic_cast<ProjectDocument*>(doc);
  if (!manager || !manager->Frame() || !project) return false;
  std::shared_ptr<CPVN4Doc> model = project->SharedModel();
  auto* frame = new CChildFrame(
      doc, this, manager->Frame(),
      [model](wxWindow* parent) -> wxWindow* { return views::ui::CreateTreePane(parent, *model); },
      [model](wxWindow* parent) -> wxWindow* { return views::ui::CreateMapPane(parent, *model); });
  frame->KeepAlive(model);
  SetFrame(frame);
  watch_ = std::make_unique<CaptionWatch>(*this, model);
  frame->Show();
  return true;
}

// If the base close refuses, nothing is torn down. Dropping the watcher stops model updates from
// reaching this view before its frame is destroyed. The frame is destroyed only when deleteWindow
// is set.
bool ProjectWindowView::OnClose(bool deleteWindow) {
  if (!wxView::OnClose(deleteWindow)) return false;
  Activate(false);
  watch_.reset();
  if (deleteWindow && GetFrame()) {
    GetFrame()->Destroy();
    SetFrame(nullptr);
  }
  return true;
}

void ProjectWindowView::OnChangeFilename() { UpdateCaption(); }

// Quietly does nothing when the frame or the model is missing, for example during teardown.
void ProjectWindowView::UpdateCaption() {
  auto* frame = dynamic_cast<CChildFrame*>(GetFrame());
  CPVN4Doc* model = ModelOf(GetDocument());
  if (!frame || !model) return;
  frame->UpdateCaption(model->IsLandscapeLoaded(), model->landscape.path);
}

}  // namespace app::ui
