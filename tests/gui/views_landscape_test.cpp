// The Landscape commands and the LCP to GeoTIFF dialog, with scripted file choices and GDAL's
// own reader as the judge of what was written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <gdal_priv.h>
#include <wx/button.h>

#include <filesystem>
#include <fstream>

#include "landscape/ui/convert_dialog.h"
#include "landscape/ui/landscape_commands.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "project/document.h"
#include "themes/theme.h"
#include "widgets/screenshot.h"

namespace landscape::ui {
namespace {

namespace fs = std::filesystem;

// Builds a path under the source tree's data/sample directory, so the sample landscape and
// projection are read in place and are never written by these tests.
std::string Sample(const char* name) { return std::string(PV_SOURCE_DIR) + "/data/sample/" + name; }

class LandscapeCommandsTest : public ::testing::Test {
 protected:
  // Removing and recreating the directory under the build tree keeps leftovers from an earlier
  // run, such as the FIFO or a copy, from making mkfifo or copy_file fail; GDALAllRegister must
  // run before Bands can open any file.
  void SetUp() override {
    dir_ = fs::path(PV_BINARY_DIR) / "views_landscape_test";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    GDALAllRegister();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Band count GDAL sees, 0 when it cannot open the file.
  static int Bands(const std::string& path) {
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!ds) return 0;
    const int n = ds->GetRasterCount();
    GDALClose(ds);
    return n;
  }
  fs::path dir_;
};

// The scripted answers are used in order: a cancel (nullopt) returns -1, a file that is not a
// landscape also returns -1 and leaves no area or theme, and then the sample loads and returns 0.
TEST_F(LandscapeCommandsTest, OpenLandscapeCancelledFailedAndOpened) {
  CPVN4Doc doc;
  platform::ScopedScriptedDialogs dialogs;
  platform::ScopedRecordingMessages messages;
  dialogs.AnswerOpenFile(std::nullopt);
  EXPECT_EQ(BrowseAndOpenLandscape(doc), -1);
  std::ofstream(Path("broken.lcp")) << "not a landscape";
  dialogs.AnswerOpenFile(Path("broken.lcp"));
  EXPECT_EQ(BrowseAndOpenLandscape(doc), -1);
  EXPECT_FALSE(doc.IsLandscapeLoaded());
  EXPECT_EQ(doc.currentArea, nullptr);
  EXPECT_EQ(doc.GetVisibleTheme(), nullptr);
  EXPECT_FALSE(messages.Texts().empty());  // the loader said why

  dialogs.AnswerOpenFile(Sample("sample.lcp"));
  EXPECT_EQ(BrowseAndOpenLandscape(doc), 0);
  ASSERT_NE(doc.currentArea, nullptr);
  EXPECT_EQ(doc.currentArea->name, "Entire Landscape (Default)");
  EXPECT_EQ(doc.GetVisibleTheme()->layerType, 3);
  const auto requests = dialogs.Requests();
  // The three requests are the cancel, the broken file and the sample; the count staying at three
  // after OnOpenLandscape shows that the loaded document opened no dialog.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].options.filter, kOpenLandscapeFilter);
  // Once loaded, Open asks nothing.
  OnOpenLandscape(doc);
  EXPECT_EQ(dialogs.Requests().size(), 3u);
}

TEST_F(LandscapeCommandsTest, SaveAndCreateLandscapeByExtension) {
  CPVN4Doc doc;
  ASSERT_EQ(doc.OpenLandscape(Sample("sample.lcp")), 1);
  platform::ScopedScriptedDialogs dialogs;
  platform::ScopedRecordingMessages messages;

  // The landscape's own file in another case is refused, for both commands.
  std::string own = doc.landscape.path;
  // Replacing the last four characters expects a four-character extension such as ".lcp", so the
  // result names the same file with only its case changed; each command refuses it with one
  // message.
  own.replace(own.size() - 4, 4, ".LCP");
  dialogs.AnswerSaveFile(own);
  OnSaveLandscape(doc);
  dialogs.AnswerSaveFile(own);
  OnCreateLandscape(doc);
  const std::string refusal = "Error! " + doc.landscape.path + " is already in use";
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{refusal, refusal}));
  messages.Clear();

  // Unknown extension: nothing written, and the reason said.
  dialogs.AnswerSaveFile(Path("out.asc"));
  OnSaveLandscape(doc);
  EXPECT_FALSE(fs::exists(Path("out.asc")));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Cannot write " + Path("out.asc") +
                                                       ": a landscape is written as a .lcp or a .tif file."});
  messages.Clear();

  // The extension is matched without regard to case, so copy.LCP is written as a landscape with as
  // many bands as the loaded one.
  dialogs.AnswerSaveFile(Path("copy.LCP"));
  OnSaveLandscape(doc);
  EXPECT_EQ(Bands(Path("copy.LCP")), doc.landscape.bandCount);
  dialogs.AnswerSaveFile(Path("layers.tif"));
  OnSaveLandscape(doc);
  EXPECT_EQ(Bands(Path("layers.tif")), 8);
  dialogs.AnswerSaveFile(Path("area.tif"));
  OnCreateLandscape(doc);
  EXPECT_EQ(Bands(Path("area.tif")), 8);
  // The last request is Create's, so these are the options of its save dialog.
  const auto requests = dialogs.Requests();
  EXPECT_EQ(requests.back().options.title, "Select Destination file");
  EXPECT_EQ(requests.back().options.defaultExt, "lcp");
  EXPECT_TRUE(requests.back().options.overwritePrompt);
}

// OnOK stays false until source, projection and destination are all set, and each failed check
// adds one message; the messages are matched in sequence at the end.
TEST_F(LandscapeCommandsTest, ConvertDialogChecksInOrderAndConverts) {
  platform::ScopedScriptedDialogs dialogs;
  platform::ScopedRecordingMessages messages;
  auto* dlg = new CConvertLCPtoGeoTiffDlg(nullptr);
  dlg->Show();
  EXPECT_FALSE(dlg->ProjectionButton()->IsEnabled());

  // OK checks: source, then projection, then destination.
  EXPECT_FALSE(dlg->OnOK());
  std::ofstream(Path("junk.lcp")) << "junk";
  dialogs.AnswerOpenFile(Path("junk.lcp"));
  dlg->OnSourceLcp();
  EXPECT_TRUE(dlg->SourcePath().empty());
  // A FIFO chosen as the source is refused without waiting for a writer.
  ASSERT_EQ(::mkfifo(Path("pipe.lcp").c_str(), 0600), 0);
  dialogs.AnswerOpenFile(Path("pipe.lcp"));
  dlg->OnSourceLcp();
  EXPECT_TRUE(dlg->SourcePath().empty());

  // A source without projection asks for a projection file.
  fs::copy_file(Sample("sample.lcp"), Path("bare.lcp"));
  dialogs.AnswerOpenFile(Path("bare.lcp"));
  dlg->OnSourceLcp();
  EXPECT_TRUE(dlg->ProjectionButton()->IsEnabled());
  EXPECT_FALSE(dlg->OnOK());
  std::ofstream(Path("bad.prj")) << "NOT A PROJECTION";
  dialogs.AnswerOpenFile(Path("bad.prj"));
  dlg->OnSourceProjection();
  EXPECT_TRUE(dlg->ProjectionPath().empty());
  dialogs.AnswerOpenFile(Sample("sample.prj"));
  dlg->OnSourceProjection();
  EXPECT_EQ(dlg->ProjectionPath(), Sample("sample.prj"));
  EXPECT_FALSE(dlg->OnOK());
  // The answer has no extension; the dialog appends .tif, as DestinationPath shows.
  dialogs.AnswerSaveFile(Path("converted"));
  dlg->OnDestination();
  EXPECT_EQ(dlg->DestinationPath(), Path("converted.tif"));
  EXPECT_TRUE(dlg->OnOK());
  EXPECT_FALSE(dlg->IsShown());

  // "Invalid LCP file" appears twice, once for the junk file and once for the pipe.
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{
                "Error. No source LCP file selected. Select an LCP file.",
                "Invalid LCP file\n",
                "Invalid LCP file\n",
                "No projection information found.\nPlease select the appropriate ESRI projection file (*.prj)",
                "Error. No projection information. Please select an appropriate source projection file.",
                "Unrecognized projection.",
                "Error. No destination GeoTIFF file selected. Select a destination file.",
                "Successfully created GeoTIFF landscape:\n" + Path("converted.tif"),
            }));
  dlg->Destroy();

  // The independent reader accepts the output, with its projection.
  std::string info;
  {
    // gdalinfo runs as a separate process with stderr merged into the output, so a nonzero exit
    // status fails the test with its whole output printed.
    FILE* p = popen(("gdalinfo " + Path("converted.tif") + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) info.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << info;
  }
  EXPECT_NE(info.find("Band 8"), std::string::npos);
  // The source had no projection of its own, so this zone can only have come from the projection
  // file chosen.
  EXPECT_NE(info.find("UTM zone 11N"), std::string::npos);

  // A source that has its projection needs no file; its button stays disabled.
  auto* again = new CConvertLCPtoGeoTiffDlg(nullptr);
  dialogs.AnswerOpenFile(Sample("sample.lcp"));
  again->OnSourceLcp();
  EXPECT_TRUE(again->HasProjection());
  EXPECT_FALSE(again->ProjectionButton()->IsEnabled());
  again->Destroy();
  // Destroy on a top-level window is deferred, so events are flushed to let both dialogs be
  // deleted before the test ends.
  widgets::FlushEvents();
}

}  // namespace
}  // namespace landscape::ui
