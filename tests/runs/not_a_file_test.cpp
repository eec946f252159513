// Paths that name a FIFO, a device or a folder where a file is expected, handed to every reader
// that opens a file by name: each must come back at once. A FIFO blocks an open until a writer
// comes, and a device such as /dev/zero is read for ever, so each read runs in a child process
// that the test stops when it is late.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "engines/landscape_source.h"
#include "engines/mtt_shapes.h"
#include "landscape/generate.h"
#include "platform/atomic_file.h"
#include "platform/date_time.h"
#include "platform/messages.h"
#include "project/document.h"
#include "project/project_archive.h"
#include "project/project_file.h"
#include "project/work_area.h"
#include "runs/run.h"
#include "runs/gustforge_options.h"
#include "themes/theme.h"
#include "weather/atm_file.h"
#include "weather/temp_dir.h"

namespace {

// Runs `read` in a child; true when the child ended by itself, having used under a second of
// processor time. A reader blocked on a pipe uses none and never ends: it is given ten seconds
// of the clock, so that a busy machine's slow start of the child does not count as a hang.
bool ReturnsWithinASecond(const std::function<void()>& read) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(30);  // never outlives the test by long
    read();
    ::_exit(0);
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  struct rusage used {};
  while (std::chrono::steady_clock::now() < limit) {
    if (::wait4(child, &status, WNOHANG, &used) == child) {
      const double seconds = used.ru_utime.tv_sec + used.ru_stime.tv_sec +
                             (used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 && seconds < 1.0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

TEST(NotAFile, EveryReaderByNameRefusesFifosDevicesAndFoldersAtOnce) {
  TempDir dir;
  platform::ScopedRecordingMessages quiet;
  // One of each kind under every name a reader looks for; the archive of a project file that is
  // real is a FIFO, and an atmosphere file that is real names grids of each kind.
  for (const char* extension : {".asc", ".lcp", ".tif", ".pvt", ".wtr", ".shp", ".atm"}) {
    ASSERT_EQ(::mkfifo(dir.File(std::string("pipe") + extension).c_str(), 0600), 0) << extension;
    std::filesystem::create_directory(dir.File(std::string("folder") + extension));
  }
  ASSERT_EQ(::mkfifo(dir.File("real.pzp").c_str(), 0600), 0);
  dir.Write("real.pvn", "Pyrvane6 Project File Version 16\n\n");
  const std::string kinds[] = {"pipe", "folder", "/dev/zero"};
  auto named = [&](const std::string& kind, const char* extension) {
    return kind == "/dev/zero" ? kind : dir.File(kind + extension);
  };

  struct Reader {
    const char* name;
    std::function<bool(const std::string& kind)> refuses;
  };
  const Reader readers[] = {
      {"grid theme", [&](const std::string& k) { return CTheme().LoadGridFile(10, named(k, ".asc")) == 0; }},
      {"theme file", [&](const std::string& k) { return CTheme().LoadThemeFile(named(k, ".pvt")) == 0; }},
      {"engines' landscape",
       [&](const std::string& k) {
         std::string error;
         return engines::OpenLandscape(named(k, ".lcp"), &error) == nullptr;
       }},
      {"engines' ignitions",
       [&](const std::string& k) {
         std::vector<engines::mtt::Shape> shapes;
         std::string error;
         return !engines::mtt::ReadShapes(named(k, ".shp"), shapes, error);
       }},
      {"generation's grid",
       [&](const std::string& k) {
         landscape::GenerationSettings s;
         return !landscape::CheckAsciiGridHeader(s, named(k, ".asc"));
       }},
      {"generation's source landscape",
       [&](const std::string& k) {
         landscape::GenerationSettings s;
         return !landscape::ChooseSourceLandscape(s, named(k, ".lcp"));
       }},
      {"generation's source GeoTIFF",
       [&](const std::string& k) {
         landscape::GenerationSettings s;
         return !landscape::ChooseSourceLandscape(s, named(k, ".tif"));
       }},
      {"daily weather of gridded winds",
       [&](const std::string& k) {
         runs::WtrAirTemperatureAt(named(k, ".wtr"), platform::OleDateTime(2011, 8, 1, 12, 0, 0));
         return true;
       }},
      {"atmosphere file",
       [&](const std::string& k) {
         weather::CAtmFile f;
         return f.Read(weather::AtmRunContext{}, named(k, ".atm")) != weather::kAtmOk;
       }},
      {"atmosphere file's grids",
       [&](const std::string& k) {
         const std::string grid = named(k, ".asc");
         const std::string atm = dir.Write("real.atm", "WINDS\nENGLISH\n7 15 1000 " + grid + " " + grid + "\n");
         weather::CAtmFile f;
         return f.Read(weather::AtmRunContext{}, atm) != weather::kAtmOk;
       }},
      {"project archive", [&](const std::string&) {
         CPVN4Doc doc;
         projectfile::ReadProject(doc, dir.File("real.pvn"));
         return true;
       }},
      {"project save's atmosphere file",
       [&](const std::string& k) {
         CPVN4Doc doc;
         doc.areas.push_back(std::make_unique<CPyrvane2WorkArea>(&doc));
         doc.areas[0]->runs.push_back(std::make_unique<CRun>());
         doc.areas[0]->runs[0]->embrith.atmFile = named(k, ".atm");
         projectarchive::ArchiveItems(doc, dir.File("saved.pvn"));
         return true;
       }},
  };
  for (const Reader& r : readers) {
    for (const std::string& kind : kinds) {
      SCOPED_TRACE(std::string(r.name) + ", " + kind);
      EXPECT_TRUE(ReturnsWithinASecond([&] { ::_exit(r.refuses(kind) ? 0 : 1); }));
    }
  }
}

}  // namespace
