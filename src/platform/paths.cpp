/*
 * Splits, joins and tests paths as plain strings, taking '/' and '\' alike as separators, and asks
 * stat what a path names. FileName, FileTitle, Directory and Extension all rest on LastSeparator,
 * so changing how it finds separators moves all of them.
 */
#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace platform {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::size_t LastSeparator(std::string_view path) {
  // The test i-- > 0 runs before the decrement, so the loop reaches index 0 and ends at once on an
  // empty path.
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsSeparator(path[i])) return i;
  return std::string_view::npos;
}

std::string FileName(std::string_view path) {
  auto p = LastSeparator(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string FileTitle(std::string_view path) {
  std::string name = FileName(path);
  auto dot = name.rfind('.');
  // dot > 0 keeps a name that starts with a dot whole: ".profile" stays ".profile", while
  // "c.tar.gz" becomes "c.tar".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string Directory(std::string_view path) {
  auto p = LastSeparator(path);
  if (p == std::string_view::npos) return {};
  // A separator at position 0 is the root, so "/etc" gives "/" rather than "".
  if (p == 0) return "/";
  return std::string(path.substr(0, p));
}

std::string Extension(std::string_view path) {
  std::string name = FileName(path);
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string ReplaceExtension(std::string_view path, std::string_view newExt) {
  std::string ext = Extension(path);
  // The extension is a suffix of path, so cutting its length leaves the rest: "a/b.txt" with
  // ".csv" gives "a/b.csv". With no extension nothing is cut and newExt is appended.
  std::string out(path.substr(0, path.size() - ext.size()));
  out += newExt;
  return out;
}

std::string Join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  // dir gets '/' only if it lacks a final separator, and name's leading separators are dropped, so
  // "a/" and "/b" give "a/b".
  if (!IsSeparator(out.back())) out += '/';
  while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  out += name;
  return out;
}

std::string ToNative(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool HasExtension(std::string_view path, std::string_view ext) {
  std::string e = Extension(path);
  if (e.size() != ext.size()) return false;
  for (std::size_t i = 0; i < e.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(e[i])) != std::tolower(static_cast<unsigned char>(ext[i])))
      return false;
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
