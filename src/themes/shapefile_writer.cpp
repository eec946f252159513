/*
 * Writes a shapefile through shapelib into a uniquely named temporary base beside the target, then
 * renames its three parts over the target on Commit. Custom I/O hooks route shapelib's writes
 * through stdio and record any short write, failed flush or failed close in a thread-local flag,
 * which each write method checks after its shapelib call. The first failure is kept as the error,
 * and every later call returns false or -1 at once. The destructor's Discard closes the handles
 * and deletes whatever temporary parts Commit has not renamed.
 */
#include "themes/shapefile_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "landscape/geo.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace {

// shapelib reports short writes only through its hooks; they carry no context, so the
// writer of the current thread collects them here.
thread_local bool tWriteFailed = false;
thread_local std::string tHookMessage;

SAOffset HookWrite(void* p, SAOffset size, SAOffset count, SAFile file) {
  const SAOffset done = std::fwrite(p, size, count, reinterpret_cast<std::FILE*>(file));
  // shapelib only sees the returned count, so a short write is also recorded here for the writer
  // to notice.
  if (done != count) tWriteFailed = true;
  return done;
}
int HookFlush(SAFile file) {
  const int r = std::fflush(reinterpret_cast<std::FILE*>(file));
  if (r != 0) tWriteFailed = true;
  return r;
}
// Flushes, checks the stream's error flag and syncs to disk before closing, so data lost in
// buffering or on the device still marks the write failed.
int HookClose(SAFile file) {
  std::FILE* f = reinterpret_cast<std::FILE*>(file);
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  // fsync is evaluated before "&& ok", so it runs even when the flush already failed; fclose below
  // likewise always runs so the stream is released.
  ok = ::fsync(fileno(f)) == 0 && ok;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) tWriteFailed = true;
  return ok ? 0 : -1;
}
void HookError(const char* message) { tHookMessage = message ? message : ""; }

// Default hooks with writing, flushing, closing and error reports redirected to the functions
// above; the .shp and .dbf handles are both created with it.
SAHooks WritingHooks() {
  SAHooks h;
  SASetupDefaultHooks(&h);
  h.FWrite = HookWrite;
  h.FFlush = HookFlush;
  h.FClose = HookClose;
  h.Error = HookError;
  return h;
}

// The parts renamed on Commit and deleted on Discard, in this order; the .prj is handled
// separately.
const char* const kParts[] = {".shp", ".shx", ".dbf"};

}  // namespace

// Both cases are checked because either spelling may exist on a case-sensitive file system; a part
// that does not exist passes.
bool ShapefilePartsAreFiles(const std::string& path) {
  for (const char* ext : {".shp", ".SHP", ".shx", ".SHX", ".dbf", ".DBF"}) {
    const std::string part = platform::ReplaceExtension(path, ext);
    if (platform::FileExists(part) && !platform::IsRegularFile(part)) return false;
  }
  return true;
}

bool IsNullProjection(const std::string& p) { return p.empty() || p == "(null)" || p == "[\"null\"]"; }

ShapefileWriter::ShapefileWriter(std::string path, int shapeType) : path_(std::move(path)), type_(shapeType) {}

ShapefileWriter::~ShapefileWriter() { Discard(); }

// Keeps only the first reason, so a follow-on error does not hide the cause; always returns false
// so callers can write "return Fail(...)".
bool ShapefileWriter::Fail(const std::string& why) {
  if (!failed_) error_ = why;
  failed_ = true;
  return false;
}

bool ShapefileWriter::Open() {
  if (!platform::HasExtension(path_, ".shp"))
    return Fail(platform::FormatC("%s: a shapefile's name must end in .shp", path_.c_str()));
  // Drops the four characters of the extension whatever their case, so "Map.SHP" gives the base
  // "Map".
  base_ = path_.substr(0, path_.size() - 4);
  // A free temporary base beside the target: its reserved ".shp" is taken over by shapelib.
  std::random_device rd;
  // Up to 100 random suffixes; O_CREAT with O_EXCL makes the reservation atomic, so a taken name
  // (EEXIST) just tries the next one and any other error stops at once. Base "roads" and a random
  // 0x1a2b give "roads.tmp00001a2b.shp".
  for (int attempt = 0; attempt < 100 && tempBase_.empty(); ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(rd()));
    const std::string candidate = base_ + suffix;
    const int fd = ::open((candidate + ".shp").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(platform::FormatC("Unable to create %s: %s", path_.c_str(), std::strerror(errno)));
    }
    ::close(fd);
    tempBase_ = candidate;
  }
  if (tempBase_.empty()) return Fail(platform::FormatC("Unable to create %s", path_.c_str()));
  // Reset just before shapelib opens its files through the hooks, so an earlier failure on this
  // thread does not count against this writer.
  tWriteFailed = false;
  SAHooks hooks = WritingHooks();
  // shapelib creates the matching .shx beside this .shp under the same temporary base.
  shp_ = SHPCreateLL((tempBase_ + ".shp").c_str(), type_, &hooks);
  if (!shp_) return Fail(platform::FormatC("Unable to create %s", path_.c_str()));
  dbf_ = DBFCreateLL((tempBase_ + ".dbf").c_str(), nullptr, &hooks);
  if (!dbf_) return Fail(platform::FormatC("Unable to create %s", (base_ + ".dbf").c_str()));
  return true;
}

bool ShapefileWriter::AddField(const char* name, DBFFieldType type, int width, int decimals) {
  if (failed_ || !dbf_) return false;
  if (DBFAddField(dbf_, name, type, width, decimals) < 0)
    return Fail(platform::FormatC("Unable to add the field %s to %s", name, (base_ + ".dbf").c_str()));
  return true;
}

int ShapefileWriter::WriteShape(int type, int n, const double* x, const double* y, const double* z,
                                const int* partStart, int partCount, bool rewind) {
  if (failed_ || !shp_) return -1;
  // With part starts a multi-part object is built; otherwise a single simple part. The -1 shape id
  // leaves numbering to shapelib.
  SHPObject* o = partStart ? SHPCreateObject(type, -1, partCount, partStart, nullptr, n, x, y, z, nullptr)
                           : SHPCreateSimpleObject(type, n, x, y, z);
  if (!o) {
    Fail(platform::FormatC("Unable to write a shape to %s", path_.c_str()));
    return -1;
  }
  // A single vertex has no ring to orient, so rewinding needs at least two.
  if (rewind && n > 1) SHPRewindObject(shp_, o);
  const int record = SHPWriteObject(shp_, -1, o);
  SHPDestroyObject(o);
  // The hook flag catches short writes that shapelib's own return value may not show.
  if (record < 0 || tWriteFailed) {
    Fail(platform::FormatC("Unable to write a shape to %s", path_.c_str()));
    return -1;
  }
  return record;
}

bool ShapefileWriter::WriteInteger(int record, int field, int value) {
  if (failed_ || !dbf_) return false;
  if (!DBFWriteIntegerAttribute(dbf_, record, field, value) || tWriteFailed)
    return Fail(platform::FormatC("Unable to write record %d of %s", record, (base_ + ".dbf").c_str()));
  return true;
}

bool ShapefileWriter::WriteDouble(int record, int field, double value) {
  if (failed_ || !dbf_) return false;
  if (!DBFWriteDoubleAttribute(dbf_, record, field, value) || tWriteFailed)
    return Fail(platform::FormatC("Unable to write record %d of %s", record, (base_ + ".dbf").c_str()));
  return true;
}

bool ShapefileWriter::WriteString(int record, int field, const std::string& value) {
  if (failed_ || !dbf_) return false;
  // An empty text is written as blanks (shapelib would otherwise mark the value null).
  if (!DBFWriteStringAttribute(dbf_, record, field, value.c_str()) || tWriteFailed)
    return Fail(platform::FormatC("Unable to write record %d of %s", record, (base_ + ".dbf").c_str()));
  return true;
}

bool ShapefileWriter::Commit(const std::string& projection) {
  // Closing runs the final flushes through HookClose, so their failures appear in the flag only
  // now; the handles are cleared so Discard does not close them again.
  if (shp_) SHPClose(shp_);
  if (dbf_) DBFClose(dbf_);
  shp_ = nullptr;
  dbf_ = nullptr;
  if (tWriteFailed) Fail(platform::FormatC("Unable to write %s", path_.c_str()));
  if (failed_) return false;
  // A rename failing midway leaves the earlier parts already replaced and keeps tempBase_, so
  // Discard deletes the remaining temporaries.
  for (const char* ext : kParts) {
    // The ".shp" keeps the name as typed, capitals included.
    const std::string target = std::strcmp(ext, ".shp") == 0 ? path_ : base_ + ext;
    if (std::rename((tempBase_ + ext).c_str(), target.c_str()) != 0)
      return Fail(platform::FormatC("Unable to write %s: %s", target.c_str(), std::strerror(errno)));
  }
  // An empty temporary base tells Discard there is nothing left to delete.
  tempBase_.clear();
  // An older ".prj" of that name would misdescribe the new shapes.
  if (IsNullProjection(projection)) std::remove((base_ + ".prj").c_str());
  else if (!landscape::WritePrjFile(path_, projection))
    return Fail(platform::FormatC("Unable to write %s", (base_ + ".prj").c_str()));
  return true;
}

// Runs from the destructor, and also after Commit; both handles and the base are cleared, so a
// second call does nothing.
void ShapefileWriter::Discard() {
  if (shp_) SHPClose(shp_);
  if (dbf_) DBFClose(dbf_);
  shp_ = nullptr;
  dbf_ = nullptr;
  if (tempBase_.empty()) return;
  // Removal results are ignored; a part already renamed or never created simply is not found.
  for (const char* ext : kParts) std::remove((tempBase_ + ext).c_str());
  tempBase_.clear();
}
