/*
 * Implements the archive object on top of a storage layer (m_storage) and a central directory
 * (m_centralDir). It opens and closes archives, adds entries with optional deflate compression and
 * encryption, and reads entries back through zlib inflate. Writing runs StartNewEntry, then
 * WriteEntryData any number of times, then FinishNewEntry; reading runs StartReadingEntry,
 * ReadEntryData, then FinishReadingEntry. m_iFileOpened keeps these apart: it is 1 while writing,
 * -1 while reading and 0 otherwise, and most setters refuse to act when it is non-zero. Stream,
 * buffer, CRC and byte counters live in m_info. Sizes are checked against the 32-bit limit, and an
 * entry that would pass it is cut off with the directory rewritten.
 */
#include "zip/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>

namespace {

// The largest value a 32-bit size or offset field can hold; every size check compares against it.
constexpr std::uint64_t kMaxZipSize = 0xFFFFFFFFull;

// Worst-case size of raw deflate output (zlib's bound plus a margin for the block headers).
std::uint64_t DeflateBound(std::uint64_t n) { return n + (n >> 12) + (n >> 14) + (n >> 25) + 64; }

}  // namespace

// Names compare case-insensitively until SetCaseSensitivity is called; the directory is bound to
// this object's storage.
CZipArchive::CZipArchive() : m_pZipCompare(GetZipStringCompareFunction(false, true)) {
  m_centralDir.Init(&m_storage);
}

CZipArchive::~CZipArchive() {
  // Releases the extraction folder, then any kept inflater, then every zlib block still on the
  // allocation list.
  ForgetExtractFolder();
  DropKeptInflater();
  if (m_info.streamActive) {
    // zlib's blocks go with the allocation list below.
    m_info.streamActive = false;
  }
  FreeAllocations();
}

// ---- zlib allocation hooks ------------------------------------------------------------

void* CZipArchive::ZAlloc(void* opaque, unsigned items, unsigned size) {
  // zlib initialises what it reads; zeroing its large windows for every entry would cost more
  // than compressing a small file.
  if (size && items > SIZE_MAX / size) return nullptr;
  // The check above makes items×size fit in size_t. With a non-null opaque (leak detection on),
  // each block is recorded for FreeAllocations.
  void* p = std::malloc(static_cast<std::size_t>(items) * size);
  if (p && opaque) {
    auto* self = static_cast<CZipArchive*>(opaque);
    self->m_info.allocations.push_back(p);
  }
  return p;
}

void CZipArchive::ZFree(void* opaque, void* address) {
  if (opaque) {
    auto& list = static_cast<CZipArchive*>(opaque)->m_info.allocations;
    // Taking the block off the list keeps FreeAllocations from freeing it a second time.
    auto it = std::find(list.begin(), list.end(), address);
    if (it != list.end()) list.erase(it);
  }
  std::free(address);
}

void CZipArchive::DropKeptInflater() {
  // A kept inflater is one left from an earlier read for reuse; ending it releases its zlib
  // memory.
  if (!m_info.inflaterKept) return;
  inflateEnd(&m_info.stream);
  m_info.inflaterKept = false;
}

// A failed read leaves no inflater to keep.
void CZipArchive::EndActiveInflater() {
  if (!m_info.streamActive) return;
  inflateEnd(&m_info.stream);
  m_info.streamActive = false;
}

void CZipArchive::FreeAllocations() {
  // Frees blocks zlib never released, which are only tracked when opaque was set. The stream is
  // then marked inactive because its memory is gone.
  for (void* p : m_info.allocations) std::free(p);
  m_info.allocations.clear();
  m_info.streamActive = false;
}

void CZipArchive::ThrowError(int code, bool zlib) const {
  // A zlib code is translated to the library's own cause before the throw, which carries the
  // archive path.
  if (zlib) code = CZipException::ZlibErrToZip(code);
  ZipThrow(code, GetArchivePath());
}

void CZipArchive::CheckZlib(int result) const {
  // Z_NEED_DICT is let through as success.
  if (result != Z_OK && result != Z_NEED_DICT) ThrowError(result, true);
}

// ---- opening and closing --------------------------------------------------------------

void CZipArchive::Open(const std::string& path, int mode, int volumeSize) {
  // Opening an object that is already open is silently ignored.
  if (!IsClosed()) return;
  m_storage.Open(path, mode, volumeSize);
  CommonOpen(mode);
}

void CZipArchive::OpenInMemory(CZipMemFile& file, int mode) {
  // Memory files refuse modes numbered above zipCreate.
  if (!IsClosed() || mode > zipCreate) return;
  m_storage.OpenMemory(file, mode);
  CommonOpen(mode);
}

void CZipArchive::CommonOpen(int mode) {
  // Each open starts from defaults: no password, no entry open, an empty directory, the platform's
  // own system and no root path.
  m_iUmask = -1;
  m_pszPassword.Release();
  m_iFileOpened = 0;
  m_centralDir.Reset();
  m_centralDir.Clear(true);
  m_iArchiveSystCompatib = zipsys::kPlatform;
  m_szRootPath.clear();
  // A new archive has no directory to read.
  if (mode == zipCreate || mode == zipCreateSpan) return;
  try {
    m_centralDir.ReadDirectory();
  } catch (...) {
    // A file that is not a readable archive is let go at once: the object stays closed.
    m_centralDir.Clear(true);
    m_centralDir.Reset();
    m_storage.Close(true);
    throw;
  }
  if (m_centralDir.GetCount() > 0) {
    // The archive's system follows the first entry when that system is supported, so entries added
    // later match it.
    int sys = m_centralDir[0]->GetSystemCompatibility();
    if (ZipIsSystemSupported(sys)) m_iArchiveSystCompatib = sys;
  }
}

bool CZipArchive::IsClosed(bool archive) const {
  // With archive true, this asks whether an archive is open (the current volume is -1 when none
  // is). With false, it asks only whether the storage file is open; the two can differ after an
  // exception.
  if (archive) return m_storage.GetCurrentVolume() == -1;
  return !const_cast<CZipStorage&>(m_storage).IsOpen();
}

void CZipArchive::Close(int afterException, bool updateTime) {
  if (IsClosed()) {
    // A normal close of a closed archive does nothing. After an exception, cleanup still runs
    // while the storage file is open.
    if (afterException == closeNormal || IsClosed(false)) return;
  }
  // An entry still being read was given up: nothing is checked.
  if (m_iFileOpened == -1) FinishReadingEntry(nullptr, true);
  if (m_iFileOpened == 1) FinishNewEntry(afterException != closeNormal);
  bool savedThenCancelled = false;
  // The directory is written unless closing after an exception, and only while the file is open.
  if (afterException != closeAfterException && !IsClosed(false)) {
    try {
      m_centralDir.WriteDirectory(GetCallback(CZipActionCallback::cbSave));
    } catch (const CZipException& e) {
      // A cancel that came while the directory was written still left it whole: the archive
      // is kept as written, then the cancel is reported.
      if (e.m_iCause != CZipException::abortedSafely) throw;
      savedThenCancelled = true;
    }
  }
  std::time_t newest = 0;
  if (updateTime)
    for (std::size_t i = 0; i < m_centralDir.GetCount(); ++i) newest = std::max(newest, m_centralDir[i]->GetTime());
  m_centralDir.Clear(true);
  m_centralDir.Reset();
  ForgetExtractFolder();
  m_extractBuffer.Release();
  DropKeptInflater();
  FreeAllocations();
  m_info.buffer.Release();
  m_iFileOpened = 0;
  // Storage close returns the path, which is used to set the file's time after it is closed.
  std::string path = m_storage.Close(afterException == closeAfterException);
  if (updateTime && !path.empty()) ZipSetFileModTime(path, newest);
  // The cancel is reported only after every buffer has been released and the file closed.
  if (savedThenCancelled) ZipThrow(CZipException::abortedSafely, path);
}

void CZipArchive::Flush() {
  // A directory written in the middle of an entry would describe half of it.
  if (IsClosed() || m_iFileOpened || m_storage.IsReadingMultiVolume()) return;
  if (m_storage.IsNewMultiVolume()) {
    // A finished set of volumes can only be read: close it and open it again.
    std::string path = GetArchivePath();
    Close();
    // The reopened archive is read-only, at the same path.
    Open(path, zipOpenReadOnly);
    return;
  }
  m_centralDir.WriteDirectory(GetCallback(CZipActionCallback::cbSave));
  m_storage.Flush();
  // In-memory or read-only storage has no file to flush.
  if (!m_storage.IsInMemory() && !m_storage.IsReadOnly()) m_storage.File()->Flush();
}

void CZipArchive::SetAutoFlush(bool autoFlush) {
  // Auto flush is not available for multi-volume archives.
  if (IsClosed() || IsMultiVolume()) return;
  m_bAutoFlush = autoFlush;
}

void CZipArchive::SetBufferSizes(int writeBuffer, int generalBuffer, int searchBuffer) {
  if (!IsClosed()) return;
  // Each size is at least 1024 bytes. The sizes can only change while closed, so buffers in use
  // keep theirs.
  m_storage.SetWriteBufferSize(std::max(writeBuffer, 1024));
  m_info.generalBufferSize = static_cast<std::uint32_t>(std::max(generalBuffer, 1024));
  m_centralDir.m_iBufferSize = std::max(searchBuffer, 1024);
}

void CZipArchive::SetCaseSensitivity(bool caseSensitive) {
  m_bCaseSensitive = caseSensitive;
  // The compare function is replaced to match.
  m_pZipCompare = GetZipStringCompareFunction(caseSensitive, true);
}

bool CZipArchive::SetSystemCompatibility(int system) {
  // Refused only while an entry is being written; changing it during a read (m_iFileOpened == -1)
  // is allowed.
  if (IsClosed() || m_iFileOpened == 1 || !ZipIsSystemSupported(system)) return false;
  m_iArchiveSystCompatib = system;
  return true;
}

void CZipArchive::SetRootPath(const char* path) {
  if (IsClosed() || m_iFileOpened) return;
  // Trailing separators are dropped, so root "/data/" and "/data" match the same paths; null
  // clears the root.
  m_szRootPath = path ? ZipRemoveTrailingSeparators(path) : std::string();
}

std::string CZipArchive::GetGlobalComment() const { return IsClosed() ? std::string() : m_centralDir.m_pszComment; }

bool CZipArchive::SetGlobalComment(const std::string& comment) {
  // The comment must fit the ZIP format's 16-bit length, 65535 bytes.
  if (IsClosed() || m_storage.IsReadOnly() || m_storage.IsReadingMultiVolume() || comment.size() > 0xFFFF ||
      m_iFileOpened)
    return false;
  m_centralDir.m_pszComment = comment;
  // The directory on disk is dropped so that the next write puts it back with the new comment.
  m_centralDir.RemoveFromDisk();
  AutoFlush();
  return true;
}

std::string CZipArchive::GetArchivePath() const { return IsClosed(false) ? std::string() : m_storage.GetArchivePath(); }

// One-based volume number; it is 0 when nothing is open, because storage then reports -1.
int CZipArchive::GetCurrentVolume() const { return m_storage.GetCurrentVolume() + 1; }

void CZipArchive::GetCentralDirectoryInfo(CZipDirectoryInfo& info) const {
  if (IsClosed()) return;
  info = m_centralDir;
  // While volumes are being written this field tells the current one.
  if (m_storage.IsNewMultiVolume()) info.m_uDiskEntriesNo = static_cast<std::uint16_t>(m_storage.GetCurrentVolume());
}

// ---- callbacks ------------------------------------------------------------------------

void CZipArchive::SetCallback(CZipActionCallback* callback, int kindMask) {
  // Visits the bits 1, 2, 4 … 1024. Each bit set in the mask gets the callback, or loses its
  // callback if null; mask 5 touches kinds 1 and 4.
  for (int kind = 1; kind <= 1024; kind <<= 1) {
    if (!(kindMask & kind)) continue;
    if (callback)
      m_callbacks[kind] = callback;
    else
      m_callbacks.erase(kind);
  }
}

CZipActionCallback* CZipArchive::GetCallback(int kind) {
  auto it = m_callbacks.find(kind);
  if (it == m_callbacks.end()) return nullptr;
  // One callback may serve several kinds, so its type is set to the kind asked for at each lookup.
  it->second->m_iType = kind;
  return it->second;
}

// ---- names ----------------------------------------------------------------------------

std::string CZipArchive::NormalizeEntryName(const std::string& name) const {
  // Example: "\\dir\\a.txt" becomes "/dir/a.txt" and then "dir/a.txt".
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  // An absolute path given as a name is stored relative.
  std::size_t i = 0;
  while (i < n.size() && n[i] == '/') ++i;
  return n.substr(i);
}

std::string CZipArchive::StripRootPath(const std::string& path) const {
  CZipPathComponent pc(path);
  // Without a root path, only the file name is kept.
  if (m_szRootPath.empty()) return pc.GetFileName();
  std::string root = ZipRemoveTrailingSeparators(m_szRootPath);
  std::string p = path;
  // Example: with root "/data", "/data/sub/a.txt" gives "sub/a.txt", "/database/a.txt" fails the
  // separator test and gives "a.txt", and "/data" itself gives an empty name.
  if (p.size() >= root.size() && m_pZipCompare(p.substr(0, root.size()), root.c_str()) == 0) {
    if (p.size() == root.size()) return {};
    if (ZipIsSeparator(p[root.size()])) {
      std::size_t i = root.size();
      while (i < p.size() && ZipIsSeparator(p[i])) ++i;
      return p.substr(i);
    }
  }
  return pc.GetFileName();
}

bool CZipArchive::RemovePathStart(const std::string& beginning, std::string& path, ZIPSTRINGCOMPARE compare) {
  std::string b = ZipRemoveTrailingSeparators(beginning);
  // The prefix must end at a separator, so "/a/b" is not removed from "/a/bc". On success, path
  // starts after the run of separators that follows.
  if (path.size() < b.size() || compare(path.substr(0, b.size()), b.c_str()) != 0) return false;
  if (path.size() > b.size() && !ZipIsSeparator(path[b.size()])) return false;
  std::size_t i = b.size();
  while (i < path.size() && ZipIsSeparator(path[i])) ++i;
  path.erase(0, i);
  return true;
}

void CZipArchive::SetEntryAttributes(CZipFileHeader& header, std::uint32_t attr) const {
  // The high byte of version-made-by becomes the archive's system; the low byte is kept.
  header.m_uVersionMadeBy = static_cast<std::uint16_t>((m_iArchiveSystCompatib << 8) | (header.m_uVersionMadeBy & 0xFF));
  header.SetSystemAttr(attr);
}

// ---- adding ---------------------------------------------------------------------------

// The three short forms always add with the default smartness, whatever they are given.
bool CZipArchive::AddNewFile(const std::string& filePath, const std::string& nameInZip, int level, int,
                             std::uint32_t bufferSize) {
  // This form requires an explicit name.
  if (nameInZip.empty()) return false;
  CZipNewEntryRequest r{filePath, nameInZip, false, level, zipsmSafeSmart, -1, bufferSize, nullptr};
  return AddNewFileEx(r);
}

bool CZipArchive::AddNewFileFromPath(const std::string& filePath, int level, bool fullPath, int,
                                     std::uint32_t bufferSize) {
  // The name is left empty so AddNewFileEx derives it from the path, whole or relative to the root
  // depending on fullPath.
  CZipNewEntryRequest r{filePath, {}, fullPath, level, zipsmSafeSmart, -1, bufferSize, nullptr};
  return AddNewFileEx(r);
}

bool CZipArchive::AddNewFileFromMemory(CZipAbstractFile* source, const std::string& nameInZip, int level, int,
                                       std::uint32_t bufferSize) {
  if (!source) return false;
  // The data is read from the source's current position to its end.
  CZipNewEntryRequest r{{}, nameInZip, true, level, zipsmSafeSmart, -1, bufferSize, source};
  return AddNewFileEx(r);
}

// Returns -1 to append, -3 to refuse, or the index to overwrite. -2 means find the entry by name,
// and a missing name becomes an append. Multi-volume archives refuse any replacement. Replacing
// the last entry is done by deleting it and appending, so no room has to be made.
int CZipArchive::ResolveReplaceIndex(int replaceIndex, const std::string& name) {
  if (replaceIndex == -1) return -1;
  if (IsMultiVolume()) return -3;
  if (replaceIndex == -2) {
    replaceIndex = m_centralDir.FindFile(NormalizeEntryName(name), m_bCaseSensitive, false, false);
    if (replaceIndex < 0) return -1;
  }
  if (!m_centralDir.IsValidIndex(replaceIndex)) return -3;
  if (replaceIndex == static_cast<int>(m_centralDir.GetCount()) - 1) {
    RemoveLastEntry();
    return -1;
  }
  return replaceIndex;
}

void CZipArchive::RemoveLastEntry() {
  std::size_t n = m_centralDir.GetCount();
  if (n == 0) return;
  CZipFileHeader* h = m_centralDir[n - 1];
  m_centralDir.RemoveFromDisk();
  // The file is truncated at the entry's local header, removing its data.
  m_storage.File()->SetLength(m_centralDir.AbsolutePos(h->m_uOffset));
  m_centralDir.RemoveHeader(static_cast<std::uint16_t>(n - 1));
}

void CZipArchive::CheckRoom(std::uint64_t dataBound, std::uint32_t headerSizes) const {
  // A dataBound over the limit fails at once. For single-file archives, the current end, the
  // headers, the data, 16 bytes and the directory must also fit together.
  if (dataBound > kMaxZipSize) ThrowError(CZipException::tooLarge);
  if (IsMultiVolume()) return;
  std::uint64_t end;
  // With the directory on disk, new data goes where it starts. Otherwise the end is the file
  // length plus buffered bytes, minus the bytes before the zip.
  if (m_centralDir.m_bOnDisk)
    end = m_centralDir.m_uOffset;
  else
    end = static_cast<std::uint64_t>(const_cast<CZipStorage&>(m_storage).File()->GetLength() +
                                     m_storage.BufferedBytes() - m_centralDir.m_uBytesBeforeZip);
  std::uint64_t total = end + headerSizes + dataBound + 16 + m_centralDir.GetDirectorySize(true);
  if (total > kMaxZipSize) ThrowError(CZipException::tooLarge);
}

bool CZipArchive::AddNewFileEx(CZipNewEntryRequest& info) {
  // Refused while any entry is open or when either buffer size is zero.
  if (IsClosed() || m_storage.IsReadOnly() || m_iFileOpened || m_info.generalBufferSize == 0 || info.m_nBufSize == 0)
    return false;
  const std::string path = ZipRemoveTrailingSeparators(info.m_szFilePath);
  if (path.empty() && !info.m_pFile) return false;
  std::string name = info.m_szFileNameInZip;
  if (!path.empty() && name.empty()) {
    if (!info.m_bFullPath) {
      name = StripRootPath(path);
    } else {
      CZipPathComponent pc(path);
      name = m_bRemoveDriveLetter ? pc.GetNoDrive() : pc.GetFullPath();
    }
  }
  const int smart = info.m_iSmartLevel;
  // zipsmInternal01 marks the stored re-add made below after poor compression.
  const bool secondPass = (smart & zipsmInternal01) != 0;
  int replace = ResolveReplaceIndex(info.m_iReplaceIndex, name);
  if (replace == -3) return false;

  std::uint32_t attr = zipsys::kDefaultFileAttr;
  std::time_t mtime = std::time(nullptr);
  if (!info.m_pFile) {
    if (!ZipGetFileAttr(path, attr)) return false;
    // Only files and folders: reading a pipe or a device could block or never end.
    const std::uint32_t type = (attr >> 16) & 0170000;
    if (type != 0100000 && type != 0040000) return false;
    // The entry time falls back to now when the file's time cannot be read.
    if (!ZipGetFileModTime(path, mtime)) mtime = std::time(nullptr);
  } else if (!name.empty() && (name.back() == '/' || name.back() == '\\')) {
    // A folder entry made in memory: unpacked with a file's mode it could not be entered.
    attr = zipsys::kNewFolderAttr;
  }
  CZipFileHeader header;
  header.SetFileName(name);
  SetEntryAttributes(header, attr);
  header.SetTime(mtime);

  // The second pass reports through cbAddStore (set further down), so cbAdd is not initialised
  // twice.
  CZipActionCallback* cb = secondPass ? nullptr : GetCallback(CZipActionCallback::cbAdd);
  if (cb) cb->Init(name, path);

  // Folders and empty files may go without the password; it comes back however the add ends.
  struct PasswordGuard {
    CZipAutoBuffer& password;
    CZipAutoBuffer saved;
    void Drop() {
      saved = password;
      password.Release();
    }
    // Runs on every exit, including a throw, but restores only if Drop saved a non-empty password.
    ~PasswordGuard() {
      if (saved.GetSize()) password = saved;
    }
  } passwordGuard{m_pszPassword, {}};

  // A directory carries no data, so its entry is started and finished at once.
  if (header.IsDirectory()) {
    if (cb) cb->SetTotal(0);
    if (smart & zipsmCPassDir) passwordGuard.Drop();
    // StartNewEntry reads and clears these, so the replacement applies only to the next entry.
    m_iPendingReplace = replace;
    m_uReplaceSize = 0;
    bool ok = StartNewEntry(header, 0);
    if (ok) FinishNewEntry(false);
    if (cb) cb->CallbackEnd();
    return ok;
  }

  int level = info.m_iComprLevel;
  // An out-of-range level means the default, -1.
  if (level < -1 || level > 9) level = -1;
  const bool efficiency = (smart & zipsmCheckForEff) && level != 0;
  CZipFile ownFile;
  CZipAbstractFile* src = info.m_pFile;
  if (!src) {
    if (!ownFile.Open(path, CZipFile::modeRead, false)) {
      if (cb) cb->CallbackEnd();
      return false;
    }
    src = &ownFile;
  }
  // For a caller's source, only the bytes from its current position count; a file opened here is
  // read whole.
  const std::uint64_t size = static_cast<std::uint64_t>(src->GetLength() - (info.m_pFile ? src->GetPosition() : 0));
  // The size is checked before any header is written, so the archive is unchanged.
  if (size >= kMaxZipSize) {
    if (cb) cb->CallbackEnd();
    ThrowError(CZipException::tooLarge);
  }
  // With zipsmCPFile0, an empty file is added unencrypted.
  if ((smart & zipsmCPFile0) && m_pszPassword.GetSize() && size == 0) passwordGuard.Drop();
  // With zipsmNotCompSmall, files under 5 bytes are stored.
  if ((smart & zipsmNotCompSmall) && level != 0 && size < 5) level = 0;

  const bool replacing = replace >= 0;
  // A temporary archive is used in two cases. The first is when an efficiency check in a
  // multi-volume archive could need a written entry taken back. The second is when a compressed
  // entry replaces one, because the room made for a replacement is its uncompressed size plus
  // headers.
  if ((efficiency && IsMultiVolume()) || (replacing && level != 0)) {
    ownFile.Close();
    CZipNewEntryRequest resolved = info;
    resolved.m_iReplaceIndex = replace;
    resolved.m_iComprLevel = level;
    bool r = AddViaTemporaryArchive(resolved, header, size, efficiency);
    if (cb) cb->CallbackEnd();
    return r;
  }

  const bool encrypted = m_pszPassword.GetSize() > 0;
  // Example: 100000 bytes deflated give a bound of 100000+24+6+0+64 = 100094, or 100122 with
  // encryption's 28.
  const std::uint64_t bound = (level == 0 ? size : DeflateBound(size)) + (encrypted ? 28 : 0);
  int abortCode = 0;
  // The header allowance is twice 46 plus the stored name length.
  CheckRoom(bound, 2 * static_cast<std::uint32_t>(46 + header.StoredName().size()));
  m_iPendingReplace = replace;
  // The room for a replacement is based on the uncompressed size.
  m_uReplaceSize = static_cast<std::uint32_t>(size);
  if (!StartNewEntry(header, level)) {
    if (cb) cb->CallbackEnd();
    return false;
  }
  if (secondPass) {
    cb = GetCallback(CZipActionCallback::cbAddStore);
    if (cb) cb->Init(name, path);
  }
  if (cb) cb->SetTotal(size);
  CZipAutoBuffer buf(info.m_nBufSize);
  // A replaced entry fills exactly the room made for it, even if the file grows meanwhile.
  std::uint64_t limit = replacing ? size : ~0ull;
  for (;;) {
    // For a replacement, want reaches 0 once its room is used. The zero read then counts as a
    // short read and finishes the entry.
    std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(info.m_nBufSize, limit));
    std::uint32_t n = want ? src->Read(buf.data(), want) : 0;
    limit -= n;
    if (n) {
      WriteEntryData(buf.data(), n);
      if (cb && !cb->RequestCallback(n)) {
        // A full buffer with data still left means the entry is unfinished. In a single-file
        // archive that is not replacing, it is cut off and the abort is reported as abortedSafely;
        // otherwise it is reported as abortedAction. A cancel on the last chunk finishes the entry
        // and keeps it.
        if (n == info.m_nBufSize && src->GetPosition() < src->GetLength()) {
          if (!IsMultiVolume() && !replacing) {
            CutOpenNewEntry();
            abortCode = CZipException::abortedSafely;
          } else {
            abortCode = CZipException::abortedAction;
          }
        } else {
          FinishNewEntry(false);
          abortCode = CZipException::abortedSafely;
        }
        break;
      }
    }
    // A short read marks the end of the source, or of a replacement's room.
    if (n < info.m_nBufSize) {
      FinishNewEntry(false);
      break;
    }
  }
  if (cb) cb->CallbackEnd();
  // The abort is thrown only after the callback has been ended.
  if (abortCode) ZipThrow(abortCode);

  if (efficiency) {
    ownFile.Close();
    CZipFileHeader* last = m_centralDir[m_centralDir.GetCount() - 1];
    // The 12-byte encryption header is not counted when compressed size is compared with the
    // original.
    std::uint32_t comp = last->m_uComprSize - (last->IsEncrypted() ? 12 : 0);
    // Example: 120 compressed bytes for 100 original means the entry, which is the last, is
    // removed and added again at level 0. The internal flag routes progress to cbAddStore in that
    // pass.
    if (comp > last->m_uUncomprSize) {
      RemoveLastEntry();
      CZipNewEntryRequest again = info;
      again.m_iComprLevel = 0;
      again.m_iSmartLevel = smart | zipsmInternal01;
      again.m_iReplaceIndex = -1;
      again.m_szFileNameInZip = name;
      // A caller's source is rewound before the second read; a file opened here is reopened by the
      // recursive call.
      if (info.m_pFile) info.m_pFile->SeekToBegin();
      return AddNewFileEx(again);
    }
  }
  return true;
}

bool CZipArchive::StartNewEntry(CZipFileHeader& templ, int level, const char* sourcePath, std::uint32_t) {
  // The replace request is taken and cleared first, so an early return does not leave it behind
  // for the next entry.
  const int replace = m_iPendingReplace;
  const std::uint32_t replaceSize = m_uReplaceSize;
  m_iPendingReplace = -1;
  m_uReplaceSize = 0;
  if (IsClosed() || m_storage.IsReadOnly() || m_iFileOpened) return false;
  if (IsMultiVolume() && !m_storage.IsNewMultiVolume()) return false;
  // An appended entry may not raise the count past 65535.
  if (replace < 0 && m_centralDir.GetCount() >= 0xFFFF) ThrowError(CZipException::tooManyEntries);
  if (sourcePath) {
    std::uint32_t attr;
    std::time_t t;
    if (!ZipGetFileAttr(sourcePath, attr)) return false;
    if (!ZipGetFileModTime(sourcePath, t)) t = std::time(nullptr);
    templ.SetTime(t);
    SetEntryAttributes(templ, attr);
  }
  templ.m_uVersionMadeBy = static_cast<std::uint16_t>((m_iArchiveSystCompatib << 8) | (templ.m_uVersionMadeBy & 0xFF));
  std::string name = NormalizeEntryName(templ.GetFileName());
  // A directory name always ends in '/', so "docs" becomes "docs/".
  if (templ.IsDirectory() && (name.empty() || name.back() != '/')) name += '/';
  // An empty name is generated from the entry count; with 3 entries it becomes "file3".
  if (name.empty() || name == "/") name = "file" + std::to_string(m_centralDir.GetCount());
  templ.SetFileName(name);
  if (level < -1 || level > 9) level = -1;
  const bool encrypted = m_pszPassword.GetSize() > 0;
  // A failed Prepare is reported as a file name that is too long.
  if (!templ.Prepare(level, m_storage.IsNewMultiVolume(), encrypted)) ThrowError(CZipException::tooLongFileName);
  // Room for both headers is checked before anything is written.
  if (!m_storage.IsMultiVolume()) CheckRoom(0, templ.GetSize(true) + templ.GetSize(false));
  m_info.buffer.Allocate(m_info.generalBufferSize);
  // The header is placed at the replaced index, or at the end.
  CZipFileHeader* h = m_centralDir.InsertHeader(templ, replace);
  if (replace >= 0)
    MakeSpaceForReplace(replace, templ.GetSize(true) + static_cast<std::uint64_t>(replaceSize) + (encrypted ? 28 : 0), name);
  h->WriteLocal(m_storage);
  // For single-file archives, offsets are stored without the bytes that come before the zip.
  if (!m_storage.IsMultiVolume()) h->m_uOffset = static_cast<std::uint32_t>(h->m_uOffset - m_centralDir.m_uBytesBeforeZip);
  m_iFileOpened = 1;
  // The encryption header is written right after the local header, before any data.
  if (h->IsEncrypted()) CryptWriteHeader(*h);
  // A kept inflater shares m_info.stream, which is overwritten next, so it is ended first.
  DropKeptInflater();
  z_stream& s = m_info.stream;
  s = z_stream{};
  s.next_out = reinterpret_cast<Bytef*>(m_info.buffer.data());
  s.avail_out = m_info.generalBufferSize;
  m_info.crc = 0;
  m_info.written = 0;
  m_info.uncomprLeft = 0;
  m_info.streamEnded = false;
  if (h->m_uMethod == 8) {
    s.zalloc = &ZAlloc;
    s.zfree = &ZFree;
    s.opaque = m_bDetectZlibMemoryLeaks ? this : nullptr;
    // A negative window size gives raw deflate with no zlib header or trailer; memLevel 8 is
    // zlib's default.
    int r = deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) {
      // Writing is marked finished before the throw, so the object is not left half-open.
      m_iFileOpened = 0;
      CheckZlib(r);
    }
    m_info.streamActive = true;
  }
  return true;
}

void CZipArchive::FlushOutputIfFull() {
  z_stream& s = m_info.stream;
  // Output is written only once the buffer is completely full.
  if (s.avail_out != 0) return;
  WriteOutBuffer(m_info.generalBufferSize);
  s.next_out = reinterpret_cast<Bytef*>(m_info.buffer.data());
  s.avail_out = m_info.generalBufferSize;
}

void CZipArchive::WriteOutBuffer(std::uint32_t count) {
  if (count == 0) return;
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  // written counts bytes after compression, without the encryption header.
  m_info.written += count;
  // No entry or archive may reach 4 GiB: give the entry up while the archive is still whole.
  std::uint64_t total = m_info.written + (h->IsEncrypted() ? 12 : 0);
  bool tooLarge = total >= kMaxZipSize;
  if (!tooLarge && !m_storage.IsMultiVolume())
    tooLarge = h->m_uOffset + static_cast<std::uint64_t>(h->GetSize(true)) + total + 16 + h->GetSize(false) +
                   m_centralDir.GetDirectorySize(true) > kMaxZipSize;
  if (tooLarge) {
    // Only the last entry can be cut by truncation; cutting also writes the directory back.
    if (!m_storage.IsMultiVolume() && m_centralDir[m_centralDir.GetCount() - 1] == h) CutOpenNewEntry();
    ThrowError(CZipException::tooLarge);
  }
  // The buffer is encrypted in place just before it is written.
  if (h->IsEncrypted()) CryptEncodeBuffer(m_info.buffer.data(), count);
  m_storage.Write(m_info.buffer.data(), count, false);
}

bool CZipArchive::WriteEntryData(const void* data, std::uint32_t count) {
  if (m_iFileOpened != 1) return false;
  if (count == 0) return true;
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  // The CRC is computed over the uncompressed input.
  m_info.crc = static_cast<std::uint32_t>(crc32(m_info.crc, static_cast<const Bytef*>(data), count));
  m_info.uncomprLeft += count;  // counts the input while writing
  if (m_info.uncomprLeft >= kMaxZipSize) {
    if (!m_storage.IsMultiVolume() && m_centralDir[m_centralDir.GetCount() - 1] == h) CutOpenNewEntry();
    ThrowError(CZipException::tooLarge);
  }
  z_stream& s = m_info.stream;
  if (h->m_uMethod == 8) {
    s.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    s.avail_in = count;
    // deflate is called until all input is taken, with the output buffer emptied whenever it
    // fills.
    while (s.avail_in > 0) {
      FlushOutputIfFull();
      CheckZlib(deflate(&s, Z_NO_FLUSH));
    }
    return true;
  }
  const char* p = static_cast<const char*>(data);
  // Stored data is copied in chunks that fit the free buffer space.
  while (count) {
    FlushOutputIfFull();
    std::uint32_t n = std::min(count, static_cast<std::uint32_t>(s.avail_out));
    std::memcpy(s.next_out, p, n);
    s.next_out += n;
    s.avail_out -= n;
    p += n;
    count -= n;
  }
  return true;
}

void CZipArchive::CutOpenNewEntry() {
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  if (h) {
    // Bytes still buffered are discarded so that they are not written after the truncation.
    m_storage.DropBuffer();
    m_storage.File()->SetLength(m_centralDir.AbsolutePos(h->m_uOffset));
    m_centralDir.RemoveHeader(static_cast<std::uint16_t>(m_centralDir.GetCount() - 1));
  }
  // FinishEntryInternal below frees any remaining zlib blocks.
  if (m_info.streamActive) deflateEnd(&m_info.stream);
  FinishEntryInternal();
  // The archive stays complete on disk.
  m_centralDir.WriteDirectory(nullptr);
  m_storage.Flush();
}

void CZipArchive::FinishEntryInternal() {
  m_info.crcOnWriter = false;
  if (m_iFileOpened == 1 && m_centralDir.m_pOpenedFile) m_centralDir.InvalidateSize();
  m_centralDir.m_pOpenedFile = nullptr;
  // The read buffer stays for the next entry; writing releases it (entries may be large).
  if (m_iFileOpened != -1) m_info.buffer.Release();
  m_iFileOpened = 0;
  // FreeAllocations also clears streamActive.
  FreeAllocations();
}

bool CZipArchive::FinishNewEntry(bool afterException) {
  if (m_iFileOpened != 1) return false;
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  if (!afterException) {
    z_stream& s = m_info.stream;
    const std::uint32_t size = m_info.generalBufferSize;
    // Z_FINISH is repeated, emptying the output buffer whenever it fills, until zlib reports the
    // end of the stream; Z_BUF_ERROR here only means it needed room.
    if (h->m_uMethod == 8) {
      for (;;) {
        FlushOutputIfFull();
        int r = deflate(&s, Z_FINISH);
        if (r == Z_STREAM_END) break;
        if (r != Z_OK && r != Z_BUF_ERROR) ThrowError(r, true);
      }
    }
    // The partly filled buffer is written last; for stored entries this is the final chunk.
    WriteOutBuffer(size - s.avail_out);
    if (h->m_uMethod == 8) {
      int r = deflateEnd(&s);
      m_info.streamActive = false;
      CheckZlib(r);
    }
    // The compressed size includes the 12-byte encryption header.
    h->m_uComprSize = static_cast<std::uint32_t>(m_info.written + (h->IsEncrypted() ? 12 : 0));
    h->m_uUncomprSize = static_cast<std::uint32_t>(m_info.uncomprLeft);
    h->m_uCrc32 = m_info.crc;
    m_centralDir.CloseNewFile();
  } else if (h && !m_storage.IsMultiVolume() && m_centralDir.GetCount() && m_centralDir[m_centralDir.GetCount() - 1] == h) {
    // Half an entry is not kept: it goes, and the archive stays readable.
    try {
      CutOpenNewEntry();
    } catch (...) {
      FinishEntryInternal();
    }
    // No auto flush follows the cut.
    return true;
  }
  FinishEntryInternal();
  if (!afterException) AutoFlush();
  return true;
}

// ---- reading --------------------------------------------------------------------------

bool CZipArchive::StartReadingEntry(std::uint16_t index) {
  // Refused while a new multi-volume archive is being written or while any entry is open.
  if (IsClosed() || !m_centralDir.IsValidIndex(index) || m_storage.IsNewMultiVolume() || m_iFileOpened) return false;
  m_info.buffer.Allocate(m_info.generalBufferSize);
  // This is set before the inner start, so FinishReadingEntry can clean up if it throws.
  m_iFileOpened = -1;
  try {
    StartReadingInternal(index);
  } catch (...) {
    FinishReadingEntry(nullptr, true);
    throw;
  }
  return true;
}

void CZipArchive::StartReadingInternal(std::uint16_t index) {
  m_centralDir.OpenFile(index);
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  // The position where the data starts is recorded, so unread data can be skipped later.
  m_info.dataStart = m_storage.File()->GetPosition();
  if (h->IsEncrypted()) {
    // Throws badPassword when no password is set or the header check fails.
    if (m_pszPassword.GetSize() == 0 || !CryptCheckHeader(*h)) ThrowError(CZipException::badPassword);
  }
  const std::uint32_t encLen = h->IsEncrypted() ? 12 : 0;
  // The compressed size must at least hold the encryption header.
  if (h->m_uComprSize < encLen) ThrowError(CZipException::badZipFile);
  m_info.comprLeft = h->m_uComprSize - encLen;
  m_info.uncomprLeft = h->m_uUncomprSize;
  // A stored entry whose sizes disagree cannot be read to its end.
  if (h->m_uMethod == 0 && m_info.comprLeft != m_info.uncomprLeft) ThrowError(CZipException::badZipFile);
  m_info.crc = 0;
  m_info.streamEnded = false;
  z_stream& s = m_info.stream;
  if (h->m_uMethod == 8 && m_info.inflaterKept) {
    // Input is cleared so that no bytes left over from the previous entry are read.
    s.next_in = nullptr;
    s.avail_in = 0;
    m_info.inflaterKept = false;
    CheckZlib(inflateReset(&s));
    m_info.streamActive = true;
  } else if (h->m_uMethod == 8) {
    s = z_stream{};
    s.zalloc = &ZAlloc;
    s.zfree = &ZFree;
    s.opaque = m_bDetectZlibMemoryLeaks ? this : nullptr;
    int r = inflateInit2(&s, -MAX_WBITS);
    CheckZlib(r);
    m_info.streamActive = true;
  } else if (h->m_uMethod == 0) {
    // A stored entry reads through next_in/avail_in only; a kept inflater stays as it is.
    if (!m_info.inflaterKept) s = z_stream{};
    s.next_in = nullptr;
    s.avail_in = 0;
  } else {
    // Only methods 0 (stored) and 8 (deflate) are read.
    ThrowError(CZipException::badZipFile);
  }
}

std::uint32_t CZipArchive::ReadEntryData(void* buffer, std::uint32_t size) {
  if (m_iFileOpened != -1 || !buffer || size == 0) return 0;
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  z_stream& s = m_info.stream;
  Bytef* out = static_cast<Bytef*>(buffer);
  // Never asks for more than the remaining uncompressed bytes: with size 4096 and 1000 left, at
  // most 1000 come back.
  std::uint32_t room = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, m_info.uncomprLeft));
  std::uint32_t produced = 0;
  while (room > 0) {
    // Input is refilled only once it is drained, at most one general buffer at a time.
    if (s.avail_in == 0 && m_info.comprLeft > 0) {
      std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_info.comprLeft, m_info.generalBufferSize));
      m_storage.Read(m_info.buffer.data(), n, false);
      if (h->IsEncrypted()) CryptDecodeBuffer(m_info.buffer.data(), n);
      m_info.comprLeft -= n;
      s.next_in = reinterpret_cast<Bytef*>(m_info.buffer.data());
      s.avail_in = n;
    }
    std::uint32_t got;
    if (h->m_uMethod == 8) {
      // After the stream's end, nothing more is produced.
      if (m_info.streamEnded) break;
      s.next_out = out + produced;
      s.avail_out = room;
      int r = inflate(&s, Z_SYNC_FLUSH);
      got = room - s.avail_out;
      if (r == Z_STREAM_END) {
        m_info.streamEnded = true;
      } else if (r == Z_BUF_ERROR) {
        // No progress was possible: the compressed data ran out before its end.
        if (got == 0 && s.avail_in == 0 && m_info.comprLeft == 0) ThrowError(CZipException::badZipFile);
      } else if (r != Z_OK && r != Z_NEED_DICT) {
        ThrowError(r, true);
      } else if (got == 0 && s.avail_in == 0 && m_info.comprLeft == 0) {
        ThrowError(CZipException::badZipFile);
      }
    } else {
      // A stored entry with no input left is truncated.
      if (s.avail_in == 0) ThrowError(CZipException::badZipFile);
      got = std::min(room, static_cast<std::uint32_t>(s.avail_in));
      std::memcpy(out + produced, s.next_in, got);
      s.next_in += got;
      s.avail_in -= got;
    }
    // The CRC is skipped while crcOnWriter is set.
    if (!m_info.crcOnWriter) m_info.crc = static_cast<std::uint32_t>(crc32(m_info.crc, out + produced, got));
    produced += got;
    room -= got;
    m_info.uncomprLeft -= got;
    if (m_info.streamEnded) break;
  }
  return produced;
}

int CZipArchive::FinishReadingEntry(const char* path, bool afterException) {
  // Returns 0 when no entry is being read.
  if (m_iFileOpened != -1) return 0;
  CZipFileHeader* h = m_centralDir.m_pOpenedFile;
  int result = 1;
  try {
    if (!afterException) {
      // The result is 1 when all data was read and the CRC matches. It is -1 when data was left
      // unread, in which case the CRC is not checked. It becomes -2 when the file's time or
      // attributes cannot be set, replacing -1. A wrong CRC throws badCrc.
      if (m_info.uncomprLeft > 0) {
        result = -1;
      } else if (m_info.crc != h->m_uCrc32) {
        ThrowError(CZipException::badCrc);
      }
      if (m_info.streamActive) {
        // Blocks tracked for leak detection are freed per entry, so only an untracked
        // inflater is kept for the next entry.
        if (m_bDetectZlibMemoryLeaks)
          inflateEnd(&m_info.stream);
        else
          m_info.inflaterKept = true;
        m_info.streamActive = false;
      }
      if (path) {
        if (!ZipSetFileModTime(path, h->GetTime()) || !ZipSetFileAttr(path, h->GetSystemAttr())) result = -2;
      }
      bool atDataEnd = m_info.comprLeft == 0 && m_info.stream.avail_in == 0;
      if (!atDataEnd && !m_storage.IsMultiVolume()) {
        // Data left unread (a stream that ended early): its descriptor follows the data.
        m_storage.File()->Seek(m_info.dataStart + h->m_uComprSize, CZipAbstractFile::begin);
        atDataEnd = true;
      }
      // CloseFile is told the data end was reached only when nothing was left unread.
      m_centralDir.CloseFile(atDataEnd && result != -1);
    } else {
      // After an exception, nothing is checked and no inflater is kept.
      EndActiveInflater();
      m_centralDir.CloseFile(false);
    }
  } catch (...) {
    // Any failure still closes the entry and frees its buffers, then is rethrown.
    EndActiveInflater();
    m_centralDir.CloseFile(false);
    FinishEntryInternal();
    throw;
  }
  FinishEntryInternal();
  return result;
}

int CZipArchive::FinishReadingFile(CZipFile& file) {
  std::string path = file.GetFilePath();
  // The file is closed first so that its time and attributes can be set by path.
  file.Close();
  return FinishReadingEntry(path.c_str(), false);
}

int CZipArchive::CopyLocalExtraField(char* buffer, std::uint16_t size) const {
  if (m_iFileOpened != -1) return -1;
  const std::string& e = m_centralDir.m_pLocalExtraField;
  std::size_t n = std::min<std::size_t>(size, e.size());
  if (buffer && n) std::memcpy(buffer, e.data(), n);
  // Copies at most size bytes but returns the full field length, or -1 when no entry is being
  // read. For example, a 30-byte field with size 10 copies 10 and returns 30.
  return static_cast<int>(e.size());
}
