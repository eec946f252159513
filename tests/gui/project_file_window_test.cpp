// Projects saved and reopened through the window: File > Save As, close, the recent files,
// and the question on closing a changed project.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/treectrl.h>

#include <filesystem>
#include <functional>
#include <set>

#include "app/command_rules.h"
#include "app/ui/child_frame.h"
#include "app/ui/main_frame.h"
#include "app/ui/project_window.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "project/document.h"
#include "themes/theme.h"
#include "views/ui/legend_window.h"
#include "views/ui/map_view.h"
#include "views/ui/shader_bar.h"
#include "views/view_commands.h"
#include "legend_sight.h"
#include "program_fixture.h"
#include "widgets/screenshot.h"

namespace fs = std::filesystem;
using namespace app;
using namespace app::ui;
using program_test::Command;
using program_test::SampleLcp;

namespace {

// Walks the tree depth first from the given item and gathers its own text and every descendant's
// text into a multiset. Sibling order is lost, but duplicates are counted. A root "P" with
// children "A" and "A" gives {"A", "A", "P"}, so two trees compare equal when they hold the same
// labels the same number of times.
std::multiset<std::string> TreeTexts(const wxTreeCtrl& tree, wxTreeItemId item) {
  std::multiset<std::string> out{tree.GetItemText(item).utf8_string()};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
    out.merge(TreeTexts(tree, c));
  return out;
}

class ProjectFileWindow : public program_test::ProgramTest {
 protected:
  ProjectFileWindow() : ProgramTest("test-project-file") {}
  // Makes the folder on every call; create_directories does nothing when it already exists. Tests
  // can therefore build paths in it without a setup step.
  std::string Folder() const {
    const fs::path f = fs::path(PV_BINARY_DIR) / "test-project-file" / "projects";
    fs::create_directories(f);
    return f.string();
  }
  // Yields null when the active child is not a CChildFrame or its tree pane is not a wxTreeCtrl,
  // so every caller asserts on the result before using it.
  wxTreeCtrl* Tree(MainFrame* frame) {
    auto* child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
    return child ? dynamic_cast<wxTreeCtrl*>(child->TreePane()) : nullptr;
  }
};

TEST_F(ProjectFileWindow, SaveAsCloseAndReopenFromTheRecentFilesShowsTheSameProject) {
  MainFrame* frame = Start({SampleLcp()});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = ActiveProject(*frame);
  ASSERT_TRUE(doc);
  const CHeaderData& h = doc->landscape.header;
  // The work area sits 600 in from each edge of the landscape header's bounds. As the second area,
  // it lands at index 1 of areas, which the reopened project is checked against.
  ASSERT_TRUE(doc->CreateWorkArea(h.north - 600, h.east - 600, h.south + 600, h.west + 600, "Ridge"));
  // The shading settings and the zoom below move the project away from its start-up state, so the
  // reopened project can only match if they were written to the file.
  doc->reliefShading = 1;
  doc->shadingAzimuth = 200;
  doc->UpdateAllViews();
  Command(frame, views::cmd::kZoomIn);
  widgets::FlushEvents();
  auto* map = views::ui::FindMapView(doc);
  ASSERT_TRUE(map);
  // The view geometry is taken after the zoom has been processed, so scale and scroll hold the
  // values that Save As should store.
  const views::ViewGeometry before = map->Geometry();

  const std::string path = (fs::path(Folder()) / "ridge.pvn").string();
  // Removing an earlier run's file first means the existence check below proves that this Save As
  // wrote it.
  fs::remove(path);
  dialogs_->AnswerSaveFile(path);
  Command(frame, cmd::kSaveAs);
  widgets::FlushEvents();
  ASSERT_TRUE(fs::exists(path)) << ::testing::PrintToString(messages_->Texts());
  // Save As leaves a .pzp companion next to the .pvn in the same folder.
  EXPECT_TRUE(fs::exists((fs::path(Folder()) / "ridge.pzp")));
  EXPECT_FALSE(doc->IsModified());
  // Index 0 of the wx file history is the most recently added file, so the saved project has to be
  // the newest entry.
  EXPECT_EQ(frame->DocManager()->GetHistoryFile(0), wxString::FromUTF8(path));
  wxTreeCtrl* tree = Tree(frame);
  ASSERT_TRUE(tree);
  // These labels are the reference that the reopened project's tree must reproduce exactly.
  const auto texts = TreeTexts(*tree, tree->GetRootItem());
  EXPECT_EQ(texts.count("ridge"), 1u);

  // A saved, unchanged project closes without a question.
  messages_->Clear();
  ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
  widgets::FlushEvents();
  EXPECT_TRUE(messages_->Texts().empty()) << ::testing::PrintToString(messages_->Texts());
  EXPECT_TRUE(frame->DocManager()->GetDocumentsVector().empty());

  // The menu event is built by hand with the id mapped from kRecentFile, as if the user had picked
  // the recent-files entry.
  wxCommandEvent recent(wxEVT_MENU, MainFrame::WxIdFor(cmd::kRecentFile));
  frame->ProcessWindowEvent(recent);
  widgets::FlushEvents();
  ASSERT_EQ(frame->DocManager()->GetDocumentsVector().size(), 1u) << ::testing::PrintToString(messages_->Texts());
  CPVN4Doc* reopened = ActiveProject(*frame);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(messages_->Texts().empty()) << ::testing::PrintToString(messages_->Texts());
  EXPECT_FALSE(reopened->IsModified());
  // Two areas: the default one at index 0 and "Ridge", restored at index 1.
  ASSERT_EQ(reopened->areas.size(), 2u);
  EXPECT_EQ(reopened->areas[1]->name, "Ridge");
  EXPECT_EQ(reopened->reliefShading, 1);
  EXPECT_EQ(reopened->shadingAzimuth, 200);
  tree = Tree(frame);
  ASSERT_TRUE(tree);
  EXPECT_EQ(TreeTexts(*tree, tree->GetRootItem()), texts);
  auto* reopenedMap = views::ui::FindMapView(reopened);
  ASSERT_TRUE(reopenedMap);
  EXPECT_NEAR(reopenedMap->Geometry().scale, before.scale, 1e-6);  // kept with six decimals
  EXPECT_EQ(reopenedMap->Geometry().scrollX, before.scrollX);
  EXPECT_EQ(reopenedMap->Geometry().scrollY, before.scrollY);
  // A non-empty map image shows that the reopened view drew its map, not just that it restored its
  // geometry.
  EXPECT_FALSE(reopenedMap->MapImage().IsEmpty());
}

// The first Save of a new project starts in the working folder with an empty name, so the
// name the user types is the file's (no made-up name in front of the extension); Save As of a
// saved project starts at its file.
TEST_F(ProjectFileWindow, TheFirstSaveStartsInTheWorkingFolderWithoutAMadeUpName) {
  MainFrame* frame = Start({SampleLcp()});
  ASSERT_TRUE(frame);
  Command(frame, cmd::kSave);  // cancelled
  widgets::FlushEvents();
  ASSERT_FALSE(dialogs_->Requests().empty());
  // The cancelled first Save still leaves a recorded dialog request, and its options show where
  // the dialog started.
  EXPECT_EQ(dialogs_->Requests().back().options.initialPath, GetApp().workingFolder);
  const std::string path = (fs::path(Folder()) / "analysis1.pvn").string();
  fs::remove(path);
  // The answer has no extension; the check below expects "analysis1.pvn", so Save adds the project
  // extension itself.
  dialogs_->AnswerSaveFile((fs::path(Folder()) / "analysis1").string());
  Command(frame, cmd::kSave);
  widgets::FlushEvents();
  ASSERT_TRUE(fs::exists(path)) << ::testing::PrintToString(messages_->Texts());
  Command(frame, cmd::kSaveAs);  // cancelled
  widgets::FlushEvents();
  // Once the project has a file, Save As starts at that full path rather than at the folder.
  EXPECT_EQ(dialogs_->Requests().back().options.initialPath, path);
}

// Whichever way a saved project comes back (from its file or its archive), its window shows
// what was saved: the tree as wide, relief shading ticked (and kept by Apply), the theme, and
// a legend window of it.
TEST_F(ProjectFileWindow, AReopenedProjectLooksAsItWasSaved) {
  const std::string path = (fs::path(Folder()) / "looks.pvn").string();
  const std::string archive = (fs::path(Folder()) / "looks.pza").string();
  const fs::path elsewhere = fs::path(Folder()) / "extracted";
  // A width unlikely to be the default, so a reopened tree at about this width shows the value
  // came from the file. The checks below allow 5 pixels of slack.
  constexpr int kTreeWidth = 310;
  // Filled in while the first project is open, then compared with each reopened legend window.
  wxRect legendSaved;
  {
    MainFrame* frame = Start({SampleLcp()});
    ASSERT_TRUE(frame);
    CPVN4Doc* doc = ActiveProject(*frame);
    ASSERT_TRUE(doc);
    auto* child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
    ASSERT_TRUE(child);
    child->SetTreeWidth(kTreeWidth);
    doc->reliefShading = 1;
    // The visible theme is set to the one with layer type 0; after each reopen the visible theme
    // must again have layer type 0.
    CTheme* elevation = doc->GetThemeByLayerType(0);
    ASSERT_TRUE(elevation);
    doc->SetVisibleTheme(elevation);
    doc->RefreshMap();
    Command(frame, views::cmd::kViewLegend);
    widgets::FlushEvents();
    // Confirms the width took effect before saving, so a later mismatch points at saving or
    // loading.
    ASSERT_EQ(child->TreeWidth(), kTreeWidth);
    views::ui::CLegendDialog* legend = views::ui::CLegendDialog::Of(*doc);
    ASSERT_TRUE(legend);
    ASSERT_TRUE(legend_test::EveryClassInSight(*legend)) << legend_test::RowsText(*legend);
    ASSERT_TRUE(legend_test::Settled(*legend, wxRect()));
    // Recorded only after the legend has shown every class and settled, so the saved placement is
    // its final one.
    legendSaved = legend->GetRect();

    fs::remove(path);
    dialogs_->AnswerSaveFile(path);
    Command(frame, cmd::kSaveAs);
    widgets::FlushEvents();
    ASSERT_TRUE(fs::exists(path)) << ::testing::PrintToString(messages_->Texts());
    // The same project is also packed into an archive so that Extract and Open has something to
    // reopen.
    fs::remove(archive);
    dialogs_->AnswerSaveFile(archive);
    Command(frame, cmd::kSaveAndArchive);
    widgets::FlushEvents();
    ASSERT_TRUE(fs::exists(archive)) << ::testing::PrintToString(messages_->Texts());
    // Closing leaves no project open, so each way below opens the project from scratch.
    ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
    widgets::FlushEvents();
  }
  // Each entry pairs a label for the trace with the action that opens the project. A null action
  // stands for starting the program with the file as its argument, and it has to come last: it
  // restarts the fixture, and its window is kept for the screenshot.
  const std::vector<std::pair<std::string, std::function<void(MainFrame*)>>> ways = {
      {"File > Open", [&](MainFrame* frame) {
         dialogs_->AnswerOpenFile(path);
         Command(frame, cmd::kOpen);
       }},
      {"recent files", [&](MainFrame* frame) {
         wxCommandEvent recent(wxEVT_MENU, MainFrame::WxIdFor(cmd::kRecentFile));
         frame->ProcessWindowEvent(recent);
       }},
      {"Extract and Open", [&](MainFrame* frame) {
         // Clearing the extraction folder each time keeps a stale copy from being opened in place
         // of the fresh extraction.
         fs::remove_all(elsewhere);
         fs::create_directories(elsewhere);
         dialogs_->AnswerOpenFile(archive);
         dialogs_->AnswerFolder(elsewhere.string());
         Command(frame, cmd::kExtractAndOpenArchive);
       }},
      {"command line", nullptr},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    // The frame is fetched anew on every pass because the previous pass may have closed or
    // replaced the project.
    MainFrame* frame = shell_.Frame();
    if (!open) {
      // TearDown and SetUp restart the whole program, so Start receives the project path just as a
      // command line would pass it.
      TearDown();
      SetUp();
      frame = Start({path});
    } else {
      open(frame);
    }
    ASSERT_TRUE(frame);
    widgets::FlushEvents(5);
    CPVN4Doc* doc = ActiveProject(*frame);
    ASSERT_TRUE(doc) << ::testing::PrintToString(messages_->Texts());
    auto* child = dynamic_cast<CChildFrame*>(frame->GetActiveChild());
    ASSERT_TRUE(child);
    // Both the stored width and the pane's real width are checked, since either one could come
    // back right while the other does not.
    EXPECT_NEAR(child->TreeWidth(), kTreeWidth, 5);
    EXPECT_NEAR(child->TreePane()->GetSize().GetWidth(), kTreeWidth, 5);
    auto* bar = dynamic_cast<views::ui::CShaderBar*>(frame->ShaderBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Document(), doc);
    EXPECT_TRUE(bar->ShadingBox()->GetValue());
    // Apply reads the checkbox back into the document. If the box had come up unticked, Apply
    // would clear reliefShading.
    bar->Apply();
    EXPECT_EQ(doc->reliefShading, 1);
    ASSERT_TRUE(doc->GetVisibleTheme());
    EXPECT_EQ(doc->GetVisibleTheme()->layerType, 0);
    views::ui::CLegendDialog* legend = views::ui::CLegendDialog::Of(*doc);
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->IsShown());
    // The title comes from the file name "looks", whichever way the project was opened.
    EXPECT_EQ(legend->GetTitle().utf8_string(), "looks Legend");
    EXPECT_EQ(legend->Content().themeName, doc->GetVisibleTheme()->name);
    // Where and as large as it was saved: it already showed every class, so nothing grows.
    EXPECT_TRUE(legend_test::EveryClassInSight(*legend)) << legend_test::RowsText(*legend);
    EXPECT_TRUE(legend_test::Settled(*legend, legendSaved)) << legend_test::RectText(legend->GetRect()) << " saved "
                                                            << legend_test::RectText(legendSaved);
    // Reopening, showing the windows and pressing Apply must not leave the project marked as
    // changed.
    EXPECT_FALSE(doc->IsModified());
    // Projects opened from the menus are closed so the next way starts with nothing open. The
    // command-line pass is last and keeps its window for the picture.
    if (open) {
      ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
      widgets::FlushEvents();
    } else {
      // The README's picture of a reopened project (copied from the build's screenshots folder).
      fs::create_directories(fs::path(PV_BINARY_DIR) / "screenshots");
      const wxImage shot = widgets::CaptureWindow(frame);
      ASSERT_TRUE(shot.IsOk());
      EXPECT_TRUE(shot.SaveFile(std::string(PV_BINARY_DIR) + "/screenshots/reopened-project.png", wxBITMAP_TYPE_PNG));
    }
  }
}

TEST_F(ProjectFileWindow, ANewProjectsTreeShowsItsName) {
  MainFrame* frame = Start({});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = ActiveProject(*frame);
  ASSERT_TRUE(doc);
  wxTreeCtrl* tree = Tree(frame);
  ASSERT_TRUE(tree);
  EXPECT_FALSE(doc->title.empty());
  // The tree's root label is the title of a new project that has never been saved.
  EXPECT_EQ(tree->GetItemText(tree->GetRootItem()).utf8_string(), doc->title);
}

TEST_F(ProjectFileWindow, ClosingAChangedProjectOffersToSaveAndYesSavesAndCloses) {
  MainFrame* frame = Start({SampleLcp()});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = ActiveProject(*frame);
  // A project just built from the sample landscape already counts as modified, so closing it must
  // ask.
  ASSERT_TRUE(doc && doc->IsModified());
  const std::string path = (fs::path(Folder()) / "closing.pvn").string();
  fs::remove(path);
  // The scripted Yes answers the close question. The save dialog then receives the path, so Yes
  // leads straight to a save and the close.
  messages_->Script({platform::Answer::Yes});
  dialogs_->AnswerSaveFile(path);
  ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
  widgets::FlushEvents();
  // Exactly one question is asked, and it names the project.
  EXPECT_EQ(messages_->Texts(), std::vector<std::string>{"Save changes to Pyrvane1?"});
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(frame->DocManager()->GetDocumentsVector().empty());

  // The command line opens a project file.
  const std::string reopened = frame->OpenFile(wxString::FromUTF8(path)) ? "opened" : "refused";
  EXPECT_EQ(reopened, "opened") << ::testing::PrintToString(messages_->Texts());
  CPVN4Doc* again = ActiveProject(*frame);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->IsLandscapeLoaded());
}

TEST_F(ProjectFileWindow, SaveAndArchiveThenExtractAndOpenElsewhere) {
  MainFrame* frame = Start({SampleLcp()});
  ASSERT_TRUE(frame);
  CPVN4Doc* doc = ActiveProject(*frame);
  ASSERT_TRUE(doc);
  const CHeaderData& h = doc->landscape.header;
  ASSERT_TRUE(doc->CreateWorkArea(h.north - 600, h.east - 600, h.south + 600, h.west + 600, "Packed"));
  const fs::path folder = Folder();
  const std::string project = (folder / "packed.pvn").string(), archive = (folder / "packed.pza").string();
  const fs::path elsewhere = folder / "unpacked";
  // remove_all clears files and the extraction folder alike, so nothing from an earlier run is
  // counted as output.
  for (const fs::path& p : {fs::path(project), fs::path(archive), elsewhere}) fs::remove_all(p);
  fs::create_directories(elsewhere);

  // Save and Archive stays enabled even while the project has no file yet.
  EXPECT_TRUE(program_test::StateOf(frame, cmd::kSaveAndArchive).enabled);
  // A project without a file is saved first, then packed.
  dialogs_->AnswerSaveFile(project);
  dialogs_->AnswerSaveFile(archive);
  Command(frame, cmd::kSaveAndArchive);
  widgets::FlushEvents();
  const auto requests = dialogs_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].options.title, "Save Pyrvane2 Project First");
  EXPECT_EQ(requests[1].options.title, "Archive Pyrvane2 Project");
  // The archive dialog starts at the project's path without its extension, in the same folder.
  EXPECT_EQ(requests[1].options.initialPath, (folder / "packed").string());
  ASSERT_TRUE(fs::exists(archive)) << ::testing::PrintToString(messages_->Texts());
  EXPECT_TRUE(messages_->Texts().empty()) << ::testing::PrintToString(messages_->Texts());
  EXPECT_FALSE(doc->IsModified());
  ASSERT_TRUE(frame->DocManager()->CloseDocument(frame->DocManager()->GetCurrentDocument()));
  widgets::FlushEvents();

  // Extract and Open works without a project window.
  ASSERT_TRUE(frame->DocManager()->GetDocumentsVector().empty());
  // With no project open, Extract and Open remains enabled.
  EXPECT_TRUE(program_test::StateOf(frame, cmd::kExtractAndOpenArchive).enabled);
  dialogs_->AnswerOpenFile(archive);
  dialogs_->AnswerFolder(elsewhere.string());
  Command(frame, cmd::kExtractAndOpenArchive);
  widgets::FlushEvents();
  // The last dialog the command opened starts in the folder where the project was saved.
  EXPECT_EQ(dialogs_->Requests().back().options.initialPath, folder.string());
  ASSERT_EQ(frame->DocManager()->GetDocumentsVector().size(), 1u) << ::testing::PrintToString(messages_->Texts());
  CPVN4Doc* opened = ActiveProject(*frame);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(messages_->Texts().empty()) << ::testing::PrintToString(messages_->Texts());
  // After extraction the landscape path points into the folder chosen for extraction, not at the
  // landscape's original location.
  EXPECT_EQ(opened->landscape.path, (elsewhere / "sample.lcp").string());
  EXPECT_TRUE(opened->IsLandscapeLoaded());
  ASSERT_EQ(opened->areas.size(), 2u);
  EXPECT_EQ(opened->areas[1]->name, "Packed");
  // The archive carried the project, its companion file and the landscape with its .prj, and all
  // four were unpacked.
  for (const char* f : {"packed.pvn", "packed.pzp", "sample.lcp", "sample.prj"})
    EXPECT_TRUE(fs::exists(elsewhere / f)) << f;
}

}  // namespace
