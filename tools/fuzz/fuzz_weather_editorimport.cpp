// The stream editor opening a file: read into its grid, checked, copied back and written as the
// editor writes it. Any bytes must open or be refused, without crashing or hanging.
// fuzz-seconds: 30
#include <optional>

#include "fuzz_themes_input.h"
#include "platform/messages.h"
#include "weather/wx_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = WriteFuzzInput(data, size, "stream.wxs");
  platform::ScopedRecordingMessages quiet;
  weather::WxEditorModel m;
  m.grid.SetClientSize(800, 400);
  m.grid.InitGrid(std::nullopt);
  m.path = path;
  m.Load();
  std::string message, text;
  if (m.ValidateGrid(message)) m.GridText(text, message);
  return 0;
}
