/*
 * Answers the platform's message, dialog, shell and clipboard interfaces with wxWidgets. Each
 * public method runs its work through OnUiThread: a worker thread blocks on a future until the UI
 * thread has run the lambda, and the UI thread runs it inline. Dialogs take the application's top
 * window as parent.
 */
#include "platform/ui/wx_platform.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <future>

#include "platform/paths.h"

namespace platform::ui {
namespace {

// Runs fn on the UI thread and returns its result; directly when already there.
template <class Fn>
auto OnUiThread(Fn fn) -> decltype(fn()) {
  // On the main thread, posting and then waiting would block the loop that has to run the lambda.
  // Without an application object there is nothing to post to.
  if (wxIsMainThread() || !wxTheApp) return fn();
  std::promise<decltype(fn())> done;
  auto result = done.get_future();
  // done and fn are captured by reference; this holds because result.get() keeps the frame alive
  // until set_value has run.
  wxTheApp->CallAfter([&] { done.set_value(fn()); });
  return result.get();
}

wxWindow* Parent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

void SplitInitial(const std::string& initial, wxString& dir, wxString& file) {
  if (initial.empty()) return;
  if (IsDirectory(initial)) {
    dir = wxString::FromUTF8(initial);
  } else {
    // The directory comes from the path after '\' becomes '/', so "C:\data\x.lcp" splits into
    // "C:/data" and "x.lcp".
    dir = wxString::FromUTF8(Directory(ToNative(initial)));
    file = wxString::FromUTF8(FileName(initial));
  }
}

std::optional<std::string> RunFileDialog(const FileDialogOptions& o, bool save) {
  wxString dir, file;
  SplitInitial(o.initialPath, dir, file);
  // A save dialog asks before overwriting only if overwritePrompt is set. An open dialog accepts
  // only a file that exists.
  long style = save ? wxFD_SAVE | (o.overwritePrompt ? wxFD_OVERWRITE_PROMPT : 0) : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  std::string wildcard = FilterToWildcard(o.filter);
  wxFileDialog dlg(Parent(), wxString::FromUTF8(o.title), dir, file,
                   wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString::FromUTF8(wildcard), style);
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  std::string path = dlg.GetPath().utf8_string();
  // Only a saved path goes through WithDefaultExtension; an opened path is returned as chosen.
  return save ? WithDefaultExtension(path, o.defaultExt) : path;
}

}  // namespace

Answer WxMessages::Show(MessageKind kind, const std::string& text, const std::string& caption) {
  return OnUiThread([&] {
    long style = kind == MessageKind::Tell ? wxOK | wxICON_EXCLAMATION
                 : kind == MessageKind::AskYesNo ? wxYES_NO | wxICON_QUESTION
                                                 : wxYES_NO | wxCANCEL | wxICON_QUESTION;
    // The caption heads the box as well as naming the window: desktops that draw no title bar
    // on dialogs (or no window manager at all) would otherwise lose it, and a short message
    // would leave the box too narrow for it.
    wxMessageDialog box(Parent(), wxString::FromUTF8(caption), wxString::FromUTF8(caption), style);
    box.SetExtendedMessage(wxString::FromUTF8(text));
    const int r = box.ShowModal();
    // Tell answers Ok however the box closed. Any other close counts as No for a Yes/No box and as
    // Cancel for the three-button box.
    if (kind == MessageKind::Tell) return Answer::Ok;
    if (r == wxID_YES) return Answer::Yes;
    if (r == wxID_NO) return Answer::No;
    return kind == MessageKind::AskYesNo ? Answer::No : Answer::Cancel;
  });
}

std::optional<std::string> WxDialogs::ChooseOpenFile(const FileDialogOptions& options) {
  return OnUiThread([&] { return RunFileDialog(options, false); });
}

std::optional<std::string> WxDialogs::ChooseSaveFile(const FileDialogOptions& options) {
  return OnUiThread([&] { return RunFileDialog(options, true); });
}

std::optional<std::string> WxDialogs::ChooseFolder(const std::string& title, const std::string& initialFolder) {
  return OnUiThread([&]() -> std::optional<std::string> {
    wxDirDialog dlg(Parent(), wxString::FromUTF8(title), wxString::FromUTF8(initialFolder));
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    return dlg.GetPath().utf8_string();
  });
}

std::optional<std::uint32_t> WxDialogs::ChooseColour(std::uint32_t initial) {
  return OnUiThread([&]() -> std::optional<std::uint32_t> {
    wxColourData data;
    data.SetChooseFull(true);
    // The colour is packed as 0x00BBGGRR: 0x00FF8000 means red 0, green 128 and blue 255. The
    // return below packs it the same way.
    data.SetColour(wxColour(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF));
    wxColourDialog dlg(Parent(), &data);
    if (dlg.ShowModal() != wxID_OK) return std::nullopt;
    wxColour c = dlg.GetColourData().GetColour();
    return std::uint32_t(c.Red()) | (std::uint32_t(c.Green()) << 8) | (std::uint32_t(c.Blue()) << 16);
  });
}

bool WxShell::OpenUrl(const std::string& url) {
  return OnUiThread([&] { return wxLaunchDefaultBrowser(wxString::FromUTF8(url)); });
}

bool WxShell::OpenFile(const std::string& path) {
  return OnUiThread([&] { return wxLaunchDefaultApplication(wxString::FromUTF8(ToNative(path))); });
}

bool WxClipboard::SetText(const std::string& text) {
  return OnUiThread([&] {
    wxClipboardLocker lock;
    // If the clipboard cannot be opened, nothing is set and false is returned.
    if (!lock) return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
  });
}

std::optional<std::string> WxClipboard::GetText() {
  return OnUiThread([&]() -> std::optional<std::string> {
    wxClipboardLocker lock;
    if (!lock || !(wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)))
      return std::nullopt;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return std::nullopt;
    return data.GetText().utf8_string();
  });
}

void InstallWxPlatform() {
  // Function-local statics are built on the first call and live until the process exits, so the
  // pointers given to the Install functions stay valid.
  static WxMessages messages;
  static WxDialogs dialogs;
  static WxShell shell;
  static WxClipboard clipboard;
  InstallMessages(&messages);
  InstallDialogs(&dialogs);
  InstallShell(&shell);
  InstallClipboard(&clipboard);
}

}  // namespace platform::ui
