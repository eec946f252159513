// The desktop's clipboard read and written through the toolkit, as another program would.
#pragma once
#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <string>

namespace desktop_clipboard {

inline std::string Text() {
  wxClipboardLocker lock;
  wxTextDataObject data;
  if (!lock || !wxTheClipboard->GetData(data)) return "(none)";
  return data.GetText().utf8_string();
}

inline void Put(const std::string& text) {
  wxClipboardLocker lock;
  ASSERT_TRUE(!!lock);
  wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

}  // namespace desktop_clipboard
