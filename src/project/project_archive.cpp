// Project archives: what goes in, in which order, and how a project comes out again.
#include "project/project_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/layer_types.h"
#include "engines/embrith_inputs.h"
#include "platform/atomic_file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "project/document.h"
#include "project/project_file.h"
#include "runs/run.h"
#include "themes/theme.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "zip/zip_archive.h"

namespace projectarchive {

namespace {

// WriteArchive puts this entry into every new archive before any project file, with the single
// character "4" as its content.
constexpr const char* kVersionEntry = "ArchiveVersion.txt";
// A project file or an atmosphere file larger than this is not read from an archive.
constexpr std::uint32_t kLargestText = 64u << 20;

// An entry name as the archive compares it: '/' for separators, no leading '/', any case.
std::string NameKey(const std::string& name) {
  std::string n = name;
  // Backslashes become '/', and every other byte is lowercased through unsigned char so bytes
  // above 127 are valid for tolower. For example, "\Data\Fuel.LCP" becomes "/data/fuel.lcp" before
  // the leading separators are cut.
  for (char& c : n) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Leading separators are dropped, so "/data/fuel.lcp" and "data/fuel.lcp" give the same key. A
  // name made only of separators gives an empty key.
  const std::size_t first = n.find_first_not_of('/');
  return first == std::string::npos ? std::string() : n.substr(first);
}

// The path with everything from the last '.' of its file name replaced by ext.
std::string WithExtension(const std::string& path, const char* ext) {
  return platform::ReplaceExtension(path, ext);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while a missing path or a
  // directory does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The grid names of an atmosphere file's entry lines, in order (speed, then direction).
std::vector<std::string> AtmGridNames(std::istream& in) {
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Longer lines are skipped so that the %4096s conversions below can never overrun the
    // 4097-byte buffers.
    if (line.size() > 4096) continue;
    int month, day, time;
    char a[4097], b[4097];
    // The scan only filters lines: an entry line must start with three integers and two more
    // tokens. The values it reads are not used; the names come from engines::AtmParseGridNames,
    // and a result of 0 skips the line.
    if (std::sscanf(line.c_str(), "%d %d %d %4096s %4096s", &month, &day, &time, a, b) != 5) continue;
    std::string speed, direction;
    if (engines::AtmParseGridNames(line, speed, direction) == 0) continue;
    for (std::string* n : {&speed, &direction}) {
      // Quotes are stripped and names left empty are dropped, so a line can add zero, one or two
      // names.
      n->erase(std::remove(n->begin(), n->end(), '"'), n->end());
      if (!n->empty()) names.push_back(*n);
    }
  }
  return names;
}

// The folder part of a path with its last separator, or "" when it has none.
std::string FolderWithSeparator(const std::string& path) {
  // For example, "runs/a.atm" gives "runs/" and "a.atm" gives "". Callers then prepend the result
  // directly to names relative to that folder.
  const std::size_t s = platform::LastSeparator(path);
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

// Collects the files for an archive, each at most once. An entry whose NameKey was seen before is
// ignored, so the first addition fixes both the order and the path, and "A.shp" and "a.shp" become
// a single item.
class Collector {
 public:
  std::vector<ArchiveItem> items;

  void Add(const std::string& path, const std::string& entry) {
    // An empty path means an input that is not set and adds nothing. Keys are kept by entry name,
    // not by source path.
    if (path.empty() || !keys_.insert(NameKey(entry)).second) return;
    items.push_back({path, entry});
  }
  // The source path itself becomes the entry name, so extraction finds it again through NameKey,
  // which ignores case and leading '/'.
  void Plain(const std::string& path) { Add(path, path); }
  // The ".prj" beside a file, when there is one.
  void Projection(const std::string& path) {
    const std::string prj = WithExtension(path, ".prj");
    // Unlike Plain, the ".prj" is added only when it exists, so a missing projection is never
    // reported as a missing file.
    if (IsRegularFile(prj)) Plain(prj);
  }
  void Shapefile(const std::string& path) {
    // A shapefile already collected returns early, so its sidecars are not looked at again. For
    // "a.shp" the items are a.shp, a.shx and a.dbf, whether or not they exist, plus a.prj only
    // when it is present.
    if (path.empty() || keys_.count(NameKey(path))) return;
    Plain(path);
    Plain(WithExtension(path, ".shx"));
    Plain(WithExtension(path, ".dbf"));
    Projection(path);
  }
  // The atmosphere file and the grids it names, relative to its own folder.
  void Atmosphere(const std::string& path) {
    if (path.empty()) return;
    Plain(path);
    // The grids can only be listed from a file that can be read, but the atmosphere file itself is
    // always added first.
    if (!IsRegularFile(path)) return;  // named missing by Plain's item
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const std::string folder = FolderWithSeparator(path);
    for (const std::string& name : AtmGridNames(in)) {
      // Grid names are relative to the atmosphere file's folder. For example, "w/day.atm" naming
      // "spd.asc" adds "w/spd.asc". The grid's existence is not checked here; WriteArchive reports
      // it if it is absent.
      Plain(folder + name);
      Projection(folder + name);
    }
  }

 private:
  std::set<std::string> keys_;
};

}  // namespace

std::vector<ArchiveItem> ArchiveItems(const CPVN4Doc& doc, const std::string& projectPath) {
  Collector c;
  // The project and its companion go in under their bare file names, at the top of the archive.
  // ExtractArchive looks for the project there. Every other file keeps its full path as its entry
  // name.
  c.Add(projectPath, platform::FileName(projectPath));
  const std::string companion = projectfile::CompanionPath(projectPath);
  c.Add(companion, platform::FileName(companion));
  if (doc.IsLandscapeLoaded()) {
    c.Plain(doc.landscape.path);
    if (platform::HasExtension(doc.landscape.path, ".lcp")) c.Projection(doc.landscape.path);
  }
  // Only generic grid themes are read from a source file of their own; other grid themes are not
  // collected.
  for (const auto& t : doc.gridThemes)
    if (t->layerType == kGenericGridLayerType) c.Plain(t->sourcePath);
  for (const auto& v : doc.vectorThemes) c.Shapefile(v->sourcePath);
  for (const auto& w : doc.windVectorThemes) c.Shapefile(w->sourcePath);
  for (const auto& area : doc.areas)
    for (const auto& run : area->runs) {
      const CRunInputs& in = run->inputs;
      // Inputs that are not set are empty and are skipped by Add.
      for (const std::string* p : {&in.fuelMoistureFile, &in.customFuelsFile, &in.windFile, &in.weatherFile,
                                   &in.weatherStreamFile, &in.griddedWindDirectionFile, &in.griddedWindSpeedFile})
        c.Plain(*p);
      c.Shapefile(run->mtt.ignitionFile);
      c.Shapefile(run->mtt.barrierFile);
      c.Shapefile(run->tom.ignitionFile);
      c.Plain(run->tom.idealLandscapeFile);
      if (platform::HasExtension(run->tom.idealLandscapeFile, ".lcp")) c.Projection(run->tom.idealLandscapeFile);
      c.Plain(run->mtt.fireListFile);
      c.Shapefile(run->embrith.ignitionFile);
      c.Shapefile(run->embrith.barrierFile);
      c.Plain(run->embrith.rosAdjustFile);
      c.Atmosphere(run->embrith.atmFile);
    }
  return c.items;
}

// Returns false only when the zip library throws. Files that cannot be read are left out and
// listed to the user, and the result is still true.
bool WriteArchive(const CPVN4Doc& doc, const std::string& projectPath, const std::string& archivePath,
                  CZipActionCallback* progress) {
  std::vector<std::string> missing;
  try {
    CZipArchive zip;
    zip.Open(archivePath, CZipArchive::zipCreate);
    try {
      // The callback is set before any entry is added, so it sees every addition, including the
      // version entry.
      if (progress) zip.SetCallback(progress, CZipActionCallback::cbAdd);
      CZipMemFile version("4", 1);
      zip.AddNewFileFromMemory(&version, kVersionEntry);
      for (const ArchiveItem& item : ArchiveItems(doc, projectPath))
        if (!IsRegularFile(item.path) || !zip.AddNewFile(item.path, item.entry)) missing.push_back(item.path);
      zip.Close();
    } catch (...) {
      // The inner handler closes the archive in the library's after-exception mode and rethrows,
      // so the single outer handler reports every failure.
      zip.Close(CZipArchive::closeAfterException);
      throw;
    }
  } catch (const CZipException& e) {
    platform::Tell("Error writing the archive " + archivePath + ":\n" + e.what() +
                   "\nThe archive was not written; a previous file of that name is unchanged.");
    return false;
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += "\n" + m;
    platform::Tell("The archive " + archivePath + " was written without these files, which could not be read:" +
                   list);
  }
  return true;
}

namespace {

struct Refusal {
  std::string why;
};

// Walks the project file's lines, copying them and rewriting the paths of the files the
// archive holds so that they point into the destination folder, and notes which entries to
// extract under which file names.
class Walker {
 public:
  // The walker needs the archive open for reading for as long as it is used. Its constructor
  // indexes the entries and splits the project text into lines.
  Walker(CZipArchive& zip, std::string folder, const std::string& text) : zip_(zip), folder_(std::move(folder)) {
    // Names are looked up as the archive writes them, whatever separators or leading '/' an
    // archive made elsewhere stored; the first of equal names counts.
    for (int i = 0; i < zip_.GetCount(); ++i) {
      CZipFileHeader h;
      // An entry whose header cannot be read is left out of the index. emplace keeps the first
      // index when two names share a key.
      if (zip_.GetFileInfo(h, static_cast<std::uint16_t>(i))) names_.emplace(NameKey(h.GetFileName()), i);
    }
    std::size_t start = 0;
    while (start < text.size()) {
      // The text is split on '\n', and one trailing '\r' is cut from each line. "a\r\nb\n" gives
      // "a" and "b"; a final newline adds no empty line.
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }

  struct Planned {
    std::uint16_t index;
    std::string entry;
    std::string file;  // name in the destination folder
  };
  // Extraction order: the entries are written and then renamed into place in this order.
  std::vector<Planned> planned;
  std::vector<std::string> refused;
  // The rewritten project text. Every line written ends in '\n', so it always ends with a newline
  // and carries no '\r'.
  std::string out;

  // The walk of the whole file; the companion archive's entry name, or "" when it is missing.
  void Walk(const std::string& companionEntry, const std::string& companionFile) {
    // The header line is copied unchanged, and its version decides which records follow. A header
    // without a version, giving 0, is read as version 1.
    version_ = projectfile::VersionOfHeader(Copy());
    if (version_ == 0) version_ = 1;
    const int companion = Find(companionEntry);
    if (companion < 0) {
      platform::Tell("ERROR: Could not find pzp file in archive");
      // Without the companion or the landscape, nothing after that point is rewritten, and the
      // rest of the text is copied as it stands.
      return CopyRest();
    }
    Take(companion, companionFile);
    if (!Landscape()) return CopyRest();
    Copy();  // the window line
    // Each counted loop also stops at the end of the lines, so a truncated file cannot make it run
    // past its data. A negative count reads as 0.
    for (int g = Count(); g > 0 && !End(); --g) GridTheme();
    for (int n = Count(); n > 0 && !End(); --n) {
      // A shapefile path line followed by two lines copied as they are.
      Put(ShapefileAlways(Next()));
      Copy(2);
    }
    for (int n = Count(); n > 0 && !End(); --n) Copy(3);
    if (version_ >= 2) {
      for (int n = Count(); n > 0 && !End(); --n) {
        Put(RewriteOnly(Next()));
        Put(RewriteOnly(Next()));
        Put(ShapefileAlways(Next()));
        Copy();
        // The 15th field of the copied line counts how many further lines belong to the record.
        Copy(Field(Copy(), 15));
      }
    }
    if (version_ == 1)
      for (int n = Count(); n > 0 && !End(); --n) Copy();
    for (int areas = Count(); areas > 0 && !End(); --areas) {
      Copy(2);
      // The first line of each block gives, in its 5th field, the number of lines that follow it.
      for (int m = Count(); m > 0 && !End(); --m) Copy(Field(Copy(), 5));
      for (int r = Count(); r > 0 && !End(); --r) Run();
    }
    CopyRest();
  }

 private:
  bool End() const { return pos_ >= lines_.size(); }
  // Next consumes a line without writing it, so each caller must Put the line or its replacement.
  // Past the end it gives "".
  std::string Next() { return End() ? std::string() : lines_[pos_++]; }
  void Put(const std::string& line) {
    out += line;
    out += '\n';
  }
  // Copies the current line to the output and returns it. Past the end it writes nothing and gives
  // "".
  std::string Copy() {
    if (End()) return {};
    Put(lines_[pos_]);
    return lines_[pos_++];
  }
  void Copy(long long n) {
    for (; n > 0 && !End(); --n) Copy();
  }
  void CopyRest() {
    while (!End()) Copy();
  }
  // strtoll gives 0 for a line that does not start with a number.
  static long long Int(const std::string& line) { return std::strtoll(line.c_str(), nullptr, 10); }
  // A copied line giving a count.
  long long Count() { return std::max(0LL, Int(Copy())); }
  // The n-th blank-separated field of a line as a count (0 when absent).
  static long long Field(const std::string& line, int n) {
    std::istringstream in(line);
    std::string token;
    for (int i = 0; i < n; ++i)
      if (!(in >> token)) return 0;
    return std::max(0LL, Int(token));
  }

  // Only the file name survives, joined to the destination folder, because every extracted file
  // lands in that one folder.
  std::string Rewritten(const std::string& line) const { return platform::Join(folder_, platform::FileName(line)); }
  int Find(const std::string& name) const {
    // An empty name is never looked up. A found name gives its first matching entry index.
    const auto it = name.empty() ? names_.end() : names_.find(NameKey(name));
    return it == names_.end() ? -1 : it->second;
  }
  // Notes the entry for extraction under file (its own file name when empty), unless it is
  // not a plain file with a name of its own.
  void Take(int index, const std::string& file = {}) {
    CZipFileHeader h;
    // A missing or unreadable entry is ignored, so callers may pass Find's -1 straight in. An
    // index planned before is not planned again.
    if (index < 0 || !zip_.GetFileInfo(h, static_cast<std::uint16_t>(index))) return;
    for (const Planned& p : planned)
      if (p.index == index) return;
    const std::string& name = h.GetFileName();
    std::string why;
    const std::string leaf = file.empty() ? platform::FileName(name) : file;
    std::size_t start = 0;
    bool dotted = false;
    // Every part between separators is checked, including empty ones from "a//b" or a trailing
    // '/'. "maps/../x.shp" is caught by its ".." part.
    while (start <= name.size()) {
      std::size_t end = name.find_first_of("/\\", start);
      if (end == std::string::npos) end = name.size();
      const std::string part = name.substr(start, end - start);
      dotted = dotted || part == "." || part == "..";
      start = end + 1;
    }
    // Archives made on Unix (host system 3) keep the file mode in the upper 16 bits of the
    // external attributes, and 0120000 under the 0170000 type mask marks a symbolic link.
    const bool link = h.GetSystemCompatibility() == 3 && ((h.m_uExternalAttr >> 16) & 0170000) == 0120000;
    if (name.find('\0') != std::string::npos || dotted)
      why = "its name steps out of its folder";
    else if (h.IsDirectory() || leaf.empty())
      why = "it is a folder, not a file";
    else if (link)
      why = "it is a symbolic link";
    // A refused entry is not planned. Any refusal later stops ExtractArchive before it writes
    // anything.
    if (!why.empty()) {
      refused.push_back("\"" + name + "\": " + why);
      return;
    }
    planned.push_back({static_cast<std::uint16_t>(index), name, leaf});
  }

  bool Landscape() {
    const std::string line = Next();
    const int index = Find(line);
    if (index < 0) {
      platform::Tell("ERROR: Could not find lcp file in archive");
      // The unmatched line is written back unchanged, since Walk copies the rest without
      // rewriting.
      Put(line);
      return false;
    }
    Take(index);
    if (platform::HasExtension(line, ".lcp")) Take(Find(WithExtension(line, ".prj")));
    Put(Rewritten(line));
    return true;
  }
  // A grid from a file is its path and its name; one kept in the companion archive is its
  // entry line alone, which stays as it is.
  void GridTheme() {
    const std::string line = Next();
    // An entry kept in the companion archive is digits followed by ".tmp", for example "0012.tmp".
    // Such a line, or an empty one, has no name line after it.
    const bool entry = line.size() > 4 && platform::HasExtension(line, ".tmp") &&
                       std::all_of(line.begin(), line.end() - 4, [](unsigned char c) { return std::isdigit(c); });
    if (line.empty() || entry) return Put(line);
    // The path is rewritten even when the archive lacks it; Take ignores the -1.
    Take(Find(line));
    Put(Rewritten(line));
    Copy();
  }
  std::string RewriteOnly(const std::string& line) const { return line.empty() ? line : Rewritten(line); }
  std::string ShapefileAlways(const std::string& line) {
    if (line.empty()) return line;
    const int index = Find(line);
    if (index >= 0) {
      Take(index);
      // Sidecars are looked for only when the path has an extension. "roads.shp" adds roads.shx,
      // roads.dbf and roads.prj when the archive holds them.
      if (!platform::Extension(line).empty())
        for (const char* ext : {".shx", ".dbf", ".prj"}) Take(Find(WithExtension(line, ext)));
    }
    return Rewritten(line);
  }
  std::string ShapefileIfFound(const std::string& line) {
    // A shapefile missing from the archive is dropped from the text by an empty line, rather than
    // left pointing at a file that does not exist.
    return Find(line) < 0 ? std::string() : ShapefileAlways(line);
  }
  std::string RunFile(const std::string& line) {
    if (line.empty()) return line;
    Take(Find(line));
    return Rewritten(line);
  }
  std::string IfFound(const std::string& line) {
    const int index = Find(line);
    // A missing file becomes an empty line, clearing the reference.
    if (index < 0) return {};
    Take(index);
    return Rewritten(line);
  }
  // The ideal landscape comes with its ".prj", which the archive holds beside it.
  std::string IdealLandscape(const std::string& line) {
    const std::string rewritten = IfFound(line);
    if (!rewritten.empty() && platform::HasExtension(line, ".lcp")) Take(Find(WithExtension(line, ".prj")));
    return rewritten;
  }
  std::string GriddedWind(const std::string& line) {
    const int index = Find(line);
    // A missing gridded wind keeps its bare file name: it is neither cleared nor joined to the
    // folder.
    if (index < 0) return platform::FileName(line);
    Take(index);
    return Rewritten(line);
  }
  // An arrow or theme block: a flag line, and when set, n more lines and the legend entries.
  void FlaggedLegend(int n, int countField) {
    // A flag of 0 ends the block after its one line. Otherwise, with n of 2 and a last line whose
    // 15th field is 3, three legend lines follow.
    if (Int(Copy()) == 0) return;
    std::string last;
    for (int i = 0; i < n && !End(); ++i) last = Copy();
    Copy(Field(last, countField));
  }
  void Atmosphere(const std::string& line) {
    const int index = Find(line);
    const std::string folder = FolderWithSeparator(line);
    CZipFileHeader h;
    // Grid names are resolved against the atmosphere file's own folder in the archive, so a path
    // without a folder plans no grids.
    if (index < 0 || folder.empty() || !zip_.GetFileInfo(h, static_cast<std::uint16_t>(index))) return;
    // The size is checked before extracting to memory. A refusal here blocks the whole extraction.
    if (h.m_uUncomprSize > kLargestText) {
      refused.push_back("\"" + h.GetFileName() + "\": it is too large for an atmosphere file");
      return;
    }
    CZipMemFile bytes;
    if (!zip_.ExtractToMemory(static_cast<std::uint16_t>(index), bytes)) return;
    // An empty entry may give no data pointer, which is read as empty text.
    std::istringstream in(std::string(bytes.Data() ? bytes.Data() : "", static_cast<std::size_t>(bytes.GetLength())));
    for (const std::string& name : AtmGridNames(in)) {
      const int grid = Find(folder + name);
      if (grid < 0) continue;
      Take(grid);
      // Each grid's ".prj" comes along when the archive holds it; Take ignores it otherwise.
      Take(Find(WithExtension(folder + name, ".prj")));
    }
  }

  // One run record, laid out by the project version. Each step must consume exactly the lines that
  // version wrote, or every record after it would be read out of step.
  void Run() {
    const int v = version_;
    Copy();
    // Four run file paths, each rewritten and planned when the archive holds it.
    for (int i = 0; i < 4; ++i) Put(RunFile(Next()));
    Copy(3);
    if (v >= 11) {
      Put(RunFile(Next()));
      Copy();
    }
    // A version-1 record ends after its output themes.
    if (v >= 2) {
      Put(GriddedWind(Next()));
      Put(GriddedWind(Next()));
      if (v >= 6) Copy();
      if (v >= 7) Copy(2);
      FlaggedLegend(2, 15);
    }
    Copy();
    if (v >= 6) Copy();
    for (long long t = Count(); t > 0 && !End(); --t) {
      Copy();
      // The first line of each output theme is copied, and the 5th field of its second line counts
      // the lines that follow.
      Copy(Field(Copy(), 5));
    }
    if (v == 1) return;
    if (v >= 4) Copy();
    if (v >= 6) Copy();
    Copy();
    if (v == 2) {
      Put(ShapefileIfFound(Next()));
      Put(IdealLandscape(Next()));
    }
    if (v >= 3) {
      Put(ShapefileIfFound(Next()));
      if (v >= 4) Copy();
      if (v >= 6) {
        Put(ShapefileIfFound(Next()));
        Copy(2);
      }
      if (v >= 9) {
        Copy();
        Put(IfFound(Next()));
      }
      Copy();
      Put(ShapefileIfFound(Next()));
      if (v >= 4) Copy();
      Put(IdealLandscape(Next()));
      if (v >= 4) FlaggedLegend(2, 15);
      if (v >= 6) FlaggedLegend(2, 15);
    }
    for (int i = 0; i < 3; ++i)
      if (Int(Copy()) != 0) Copy();
    if (v >= 9) {
      if (Int(Copy()) != 0) Copy(2);
      for (long long q = Count(); q > 0 && !End(); --q) Copy(2);
    }
    Copy();
    for (int i = 0; i < 4; ++i)
      if (Copy().size() > 4) Copy(Field(Copy(), 5));
    if (v >= 12) {
      Copy(2);
      Put(ShapefileIfFound(Next()));
      Copy();
      Put(ShapefileIfFound(Next()));
      Copy();
      Put(RunFile(Next()));
      // A count line followed by that many lines, copied as they are.
      Copy(Count());
      if (v >= 14) {
        const std::string atm = Next();
        Put(RunFile(atm));
        // The atmosphere line is rewritten like any run file, and its grids are planned from the
        // copy inside the archive.
        Atmosphere(atm);
      }
      for (int i = 0; i < 2; ++i)
        if (Int(Copy()) > 0) Copy(2);
      FlaggedLegend(4, 15);
      if (v >= 15) FlaggedLegend(2, 15);  // the spread arrows of fire growth came in version 15
    }
  }

  // The archive is borrowed by reference; the Walker neither opens nor closes it.
  CZipArchive& zip_;
  std::string folder_;
  std::vector<std::string> lines_;
  std::map<std::string, int> names_;
  // The index of the next unread line. Every reader advances it, and nothing moves it back.
  std::size_t pos_ = 0;
  int version_ = 1;
};

std::string Listed(const std::vector<std::string>& items) {
  std::string list;
  // Each item goes on its own line behind a newline; no items give "".
  for (const std::string& i : items) list += "\n" + i;
  return list;
}

}  // namespace

// Returns the path of the extracted project, or "" after any refusal, decline or failure. Every
// failure has already been told to the user, except when they decline to replace files.
std::string ExtractArchive(const std::string& archivePath, const std::string& folder, CZipActionCallback* progress) {
  auto refuse = [&](const std::string& why) {
    platform::Tell("The archive " + archivePath + " cannot be extracted: " + why + "\nNothing was written.");
    return std::string();
  };
  if (!platform::IsDirectory(folder)) return refuse("the folder " + folder + " does not exist");
  CZipArchive zip;
  // Names the step reported if the zip library throws: "opened" until the staging folder exists,
  // then "extracted".
  std::string stage = "opened";
  try {
    zip.Open(archivePath, CZipArchive::zipOpenReadOnly);
    if (progress) zip.SetCallback(progress, CZipActionCallback::cbExtract);

    // The project is the one "*.pvn" entry at the top of the archive.
    std::vector<std::uint16_t> projects;
    std::vector<std::string> projectNames;
    for (int i = 0; i < zip.GetCount(); ++i) {
      CZipFileHeader h;
      zip.GetFileInfo(h, static_cast<std::uint16_t>(i));
      const std::string& name = h.GetFileName();
      // Only top-level entries count as a project. The name must be longer than ".pvn" alone.
      if (name.find_first_of("/\\") == std::string::npos && name.size() > 4 && platform::HasExtension(name, ".pvn")) {
        projects.push_back(static_cast<std::uint16_t>(i));
        projectNames.push_back(name);
      }
    }
    if (projects.empty()) return refuse("it holds no project file (*.pvn) at its top level");
    if (projects.size() > 1) return refuse("it holds more than one project file:" + Listed(projectNames));
    const std::string projectName = projectNames.front();
    CZipFileHeader ph;
    zip.GetFileInfo(ph, projects.front());
    // The size is checked before the project text is extracted to memory.
    if (ph.m_uUncomprSize > kLargestText) return refuse("its project file " + projectName + " is too large");
    CZipMemFile projectBytes;
    if (!zip.ExtractToMemory(projects.front(), projectBytes))
      return refuse("its project file " + projectName + " is damaged");
    const std::string text(projectBytes.Data() ? projectBytes.Data() : "",
                           static_cast<std::size_t>(projectBytes.GetLength()));

    // The companion name comes from the project's entry name. It is passed as both entry and file,
    // so it keeps its name in the destination.
    const std::string companion = projectfile::CompanionPath(projectName);
    Walker walker(zip, folder, text);
    walker.Walk(companion, companion);
    if (!walker.refused.empty())
      return refuse("these entries cannot be written as files:" + Listed(walker.refused));

    // Every file lands in the one folder, so two entries of the same file name would
    // overwrite each other.
    std::map<std::string, std::vector<std::string>> byFile;
    // The project is counted as well, so an entry that would land on the project's own file name
    // is a clash.
    byFile[projectName].push_back(projectName);
    // Keys compare case-sensitively here. "x/fuel.lcp" and "y/fuel.lcp" both land on fuel.lcp and
    // are reported as "fuel.lcp: "x/fuel.lcp" "y/fuel.lcp"".
    for (const auto& p : walker.planned) byFile[p.file].push_back(p.entry);
    std::vector<std::string> clashes, existing;
    for (const auto& [file, entries] : byFile) {
      if (entries.size() > 1) {
        std::string line = file + ":";
        for (const std::string& e : entries) line += " \"" + e + "\"";
        clashes.push_back(line);
      }
      struct stat st;
      // lstat counts a symbolic link, even a broken one, as an existing file.
      if (::lstat(platform::Join(folder, file).c_str(), &st) == 0) existing.push_back(file);
    }
    if (!clashes.empty())
      return refuse("these entries have the same file name, and a project needs each of them:" + Listed(clashes));
    if (!existing.empty() &&
        !platform::AskYesNo("The folder " + folder + " already holds these files:" + Listed(existing) +
                            "\nReplace them?"))
      return {};

    // Everything is unpacked into a private folder inside the destination first and moved
    // into place only when every entry has come out whole, so a damaged entry leaves the
    // folder as it was.
    std::string staging = platform::Join(folder, ".pyrvane-extract-XXXXXX");
    // mkdtemp replaces the XXXXXX in place and creates a folder only its owner can use. Staging
    // inside the destination keeps the later renames on one file system.
    if (!::mkdtemp(staging.data())) return refuse("no file can be created in the folder " + folder);
    struct RemoveStaging {
      std::string path;
      // Runs on every return and on exceptions, removing whatever was not moved into place. Errors
      // in removing it are ignored.
      ~RemoveStaging() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } removeStaging{staging};
    stage = "extracted";
    for (const auto& p : walker.planned)
      if (!zip.ExtractFile(p.index, staging, false, p.file.c_str()))
        ZipThrow(CZipException::badCrc, archivePath, "the entry \"" + p.entry + "\" is damaged");
    // The archive is closed before the staged companion is opened for writing.
    zip.Close();
    // The paths rewritten above change the project text, so its archive is marked anew, unless
    // it did not belong to the text in the first place.
    const std::string stagedCompanion = platform::Join(staging, companion);
    if (walker.out != text && platform::FileExists(stagedCompanion) &&
        projectfile::ArchiveMark(stagedCompanion) == projectfile::PairMark(text)) {
      CZipArchive marked;
      marked.Open(stagedCompanion, CZipArchive::zipOpen);
      const bool ok = marked.SetGlobalComment(projectfile::PairMark(walker.out));
      marked.Close();
      if (!ok) return refuse("its project archive " + companion + " cannot be written in the folder " + folder);
    }
    // The rewritten text, not the archived bytes, becomes the staged project file.
    if (!platform::WriteFileAtomically(platform::Join(staging, projectName), walker.out))
      return refuse("the project file " + projectName + " cannot be written in the folder " + folder);
    std::vector<std::string> files{projectName};
    for (const auto& p : walker.planned) files.push_back(p.file);
    for (const std::string& file : files)
      if (std::rename(platform::Join(staging, file).c_str(), platform::Join(folder, file).c_str()) != 0) {
        platform::Tell("Error extracting the archive " + archivePath + ": " + file + " cannot be written in the folder " +
                       folder + ": " + std::strerror(errno) + ".");
        return {};
      }
    return platform::Join(folder, projectName);
  } catch (const CZipException& e) {
    // The archive is closed in the library's after-exception mode before the failure is reported
    // with the current stage.
    zip.Close(CZipArchive::closeAfterException);
    platform::Tell("The archive " + archivePath + " could not be " + stage + ":\n" + e.what() + "\nNothing was written.");
    return {};
  }
}

}  // namespace projectarchive
