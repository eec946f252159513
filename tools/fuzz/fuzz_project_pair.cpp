// A project file with its companion archive: the input is split into the text and the archive,
// written side by side and opened as the window opens them. Any pair must open, be refused or
// be reported as not belonging together, without crashing or hanging. Files the text names
// are treated as missing. fuzz-seconds: 30
#include "fuzz_input_split.h"
#include "platform/messages.h"
#include "project/document.h"
#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto paths = WriteFuzzFiles(data, size, {"input.pvn", "input.pzp"});
  if (paths.empty()) return 0;
  platform::ScopedRecordingMessages quiet;
  projectfile::SetExternalFilesForTests(false);
  CPVN4Doc doc;
  projectfile::ReadProject(doc, paths[0]);
  return 0;
}
