/*
 * Runs a work function on a worker thread while a modal progress dialog shows a status text, a bar
 * and a Cancel button. The worker reaches the dialog only through UPDialogLink, which, under a
 * mutex, queues wxThreadEvents to the attached window; OnMessage applies them on the UI thread.
 * Both sides share one UPDialogWorkerBlock: the dialog sets terminateRequested for the work
 * function to read, and the worker sets running and done. DoModal resets the block, attaches the
 * window, starts the thread and shows the dialog. The dialog ends only after both an end request
 * and the worker's done notice; DoModal then detaches and joins.
 */
#include "widgets/up_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <system_error>

#include "platform/numbers.h"

namespace widgets {
namespace {

// One event type carries every worker notice; the message number travels as the event id and the
// argument as the extra long.
wxDEFINE_EVENT(EVT_UPDIALOG, wxThreadEvent);

// Event id of the worker's own "work has returned" notice; not one of the UPDM_ numbers.
constexpr int kWorkerDoneId = 1;

// A modal window driven entirely by queued events; it keeps a reference to the block owned by
// CUPDialog.
class UPDialogWindow : public wxDialog {
 public:
  UPDialogWindow(wxWindow* parent, UPDialogWorkerBlock& block)
      : wxDialog(parent, wxID_ANY, "Pyrvane Progress", wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
        block_(block) {
    // Laid out in dialog units so that the proportions follow the font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    // The start size is 244×110 dialog units; it is grown below if the buttons need more height.
    SetClientSize(size(244, 110));
    status_ = new wxStaticText(this, kUPDialogStatusId, "", at(7, 14), size(230, 40),
                               wxST_NO_AUTORESIZE | wxALIGN_LEFT);
    gauge_ = new wxGauge(this, kUPDialogProgressId, 100, at(24, 59), size(196, 14),
                         long(wxGA_HORIZONTAL) | wxBORDER_SIMPLE);
    cancel_ = new wxButton(this, wxID_CANCEL, "Cancel", at(97, 89), size(50, 14));
    auto* bench = new wxButton(this, kUPDialogBenchmarkId, "Benchmark Info", at(154, 89),
                               size(83, 14));
    // Buttons are never lower, nor narrower, than the theme draws their text.
    int bottom = 0;
    // Each button grows to its best size, and the lowest bottom edge among them is kept.
    for (wxButton* b : {cancel_, bench}) {
      wxSize fit = b->GetSize();
      fit.IncTo(b->GetBestSize());
      b->SetSize(fit);
      bottom = std::max(bottom, b->GetRect().GetBottom());
    }
    wxSize client = GetClientSize();
    // IncTo only grows, so the client area gets 7 dialog units below the lowest button and never
    // shrinks below its start size.
    client.IncTo(wxSize(0, bottom + size(0, 7).y));
    SetClientSize(client);
    bench->Disable();
    // The benchmark button exists with its id but stays hidden and disabled.
    bench->Hide();
    CentreOnParent();

    Bind(EVT_UPDIALOG, &UPDialogWindow::OnMessage, this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CancelRequest(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &UPDialogWindow::OnClose, this);
  }

  void DisableCancel() {
    cancel_->Disable();
    // Also disables the title-bar close box, which OnClose would otherwise treat as Cancel.
    EnableCloseButton(false);
  }
  void SetStatus(const std::string& text) {
    status_->SetLabelText(wxString::FromUTF8(text));
    // The text wraps at the label's width, so long messages break into lines within the
    // 40-unit-high area.
    status_->Wrap(status_->GetClientSize().GetWidth());
  }
  void SetPos(long position) {
    position_ = position;
    // The position is kept unclamped, so a later larger range can show it. For example, 150 with
    // range 100 shows full; after SetRange(200) it shows 75%.
    gauge_->SetValue(static_cast<int>(std::clamp<long>(position_, 0, gauge_->GetRange())));
  }
  void SetRange(long range) {
    // A zero range would divide by zero inside the bar; it shows empty instead.
    gauge_->SetRange(range > 0 ? static_cast<int>(range) : 1);
    // A range of zero or less also resets the kept position, so the bar shows 0 of 1.
    if (range <= 0) position_ = 0;
    SetPos(position_);
  }

 private:
  void OnMessage(wxThreadEvent& event) {
    const long wParam = event.GetExtraLong();
    switch (event.GetId()) {
      case UPDM_DISABLECANCEL: DisableCancel(); break;
      // Once a completion has set success, the end code is kUPDialogEndedAfterCompletion, whatever
      // the worker sent.
      case UPDM_END: RequestEnd(block_.success ? kUPDialogEndedAfterCompletion : wParam); break;
      case UPDM_SETPOS: SetPos(wParam); break;
      case UPDM_SETTEXT: SetStatus(event.GetString().utf8_string()); break;
      case UPDM_CANCEL: CancelRequest(); break;
      case UPDM_COMPLETE: Complete(wParam); break;
      // Only the low 16 bits of the argument are taken as the range, so 0x10064 becomes 100.
      case UPDM_SETRANGE: SetRange(wParam & 0xFFFF); break;
      case kWorkerDoneId:
        // Records that the work function has returned. If an end was already requested, the dialog
        // ends now with that code.
        workerFinished_ = true;
        if (pendingEnd_) EndModal(static_cast<int>(*pendingEnd_));
        break;
      default: break;
    }
  }

  void OnClose(wxCloseEvent& event) {
    // The close box acts as Cancel, and like Cancel it does nothing while disabled.
    if (event.CanVeto()) event.Veto();
    if (cancel_->IsEnabled()) CancelRequest();
  }

  void CancelRequest() {
    // Nothing here interrupts the thread; the work function has to read this flag itself.
    block_.terminateRequested = true;
    if (!block_.done) SetStatus("Termination Initiated... Please wait");
    DisableCancel();
    // After a successful completion, the button (now labelled Ok) ends with 1; otherwise it ends
    // with kUPDialogStopped.
    RequestEnd(block_.success ? 1 : kUPDialogStopped);
  }

  void Complete(long wParam) {
    cancel_->SetLabel("Ok");
    // Run time replaces the status only if done was already set and the low 16 bits of the
    // argument are non-zero. The worker's failure path passes 0, so the failure text stays.
    if (block_.done && (wParam & 0xFFFF) != 0) {
      std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - block_.startClock;
      SetStatus(FormatRunTime(elapsed.count()));
    }
    block_.done = true;
    block_.success = true;
    wxBell();
  }

  // The dialog never closes under a running work function: its block and user data must
  // stay valid, so the end waits (without blocking this thread) for the worker's notice.
  void RequestEnd(long code) {
    // Only the first end request counts; a later UPDM_END or Cancel is ignored.
    if (pendingEnd_) return;
    pendingEnd_ = code;
    // While the worker is still running, ending waits for the kWorkerDoneId notice in OnMessage.
    if (workerFinished_) EndModal(static_cast<int>(code));
  }

  UPDialogWorkerBlock& block_;
  wxStaticText* status_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxButton* cancel_ = nullptr;
  long position_ = 0;
  bool workerFinished_ = false;
  // The code of the first end request; it stays empty until one is made.
  std::optional<long> pendingEnd_;
};

}  // namespace

bool UPDialogLink::IsWindow() const {
  std::lock_guard lock(mutex_);
  // True only while a window is attached.
  return target_ != nullptr;
}

bool UPDialogLink::Post(int message, long wParam, const std::string& text) const {
  std::lock_guard lock(mutex_);
  // After Detach, posts are dropped and return false. Because the mutex is held through the
  // queuing, Detach cannot slip in between the check and the queue.
  if (!target_) return false;
  // wxQueueEvent takes ownership of the heap-allocated event.
  auto* event = new wxThreadEvent(EVT_UPDIALOG, message);
  event->SetExtraLong(wParam);
  if (!text.empty()) event->SetString(wxString::FromUTF8(text));  // deep copy for the UI thread
  wxQueueEvent(target_, event);
  return true;
}

bool UPDialogLink::PostWorkerDone() const { return Post(kWorkerDoneId); }

void UPDialogLink::Attach(wxEvtHandler* target) {
  std::lock_guard lock(mutex_);
  target_ = target;
}

void UPDialogLink::Detach() { Attach(nullptr); }

CUPDialog::CUPDialog(wxWindow* parent, UPDialogWorkFunction work, void* userData,
                     const std::string& caption, bool allowCancel)
    : parent_(parent), allowCancel_(allowCancel), caption_(caption.substr(0, 255)) {
  block_.userData = userData;
  block_.workFunction = std::move(work);
}

CUPDialog::~CUPDialog() { StopWorker(); }

void CUPDialog::StopWorker() {
  block_.terminateRequested = true;
  // Any earlier run is told to stop and waited for, then the block is reset. startClock restarts
  // here, so the reported run time counts from this point.
  if (workerThread_.joinable()) workerThread_.join();
  block_.running = false;
  block_.terminateRequested = false;
  block_.done = false;
  block_.success = false;
  block_.dialog.Detach();
  block_.startClock = std::chrono::steady_clock::now();
}

long CUPDialog::DoModal() {
  StopWorker();
  UPDialogWindow window(parent_, block_);
  window.SetTitle(wxString::FromUTF8(caption_));
  // With cancel not allowed, both the button and the close box are disabled from the start.
  if (!allowCancel_) window.DisableCancel();
  window.SetStatus("");
  window.SetPos(0);
  // Attached before the thread starts, so the worker's first notices reach the window.
  block_.dialog.Attach(&window);
  try {
    workerThread_ = std::thread(&CUPDialog::WorkerThreadProc, &block_);
  } catch (const std::system_error&) {
    block_.dialog.Detach();
    // If no thread can be created, nothing is shown and kUPDialogNoWorker is returned.
    return kUPDialogNoWorker;
  }
  window_ = &window;
  // Returns the code given to EndModal, which is only called once the worker's done notice has
  // arrived.
  const long code = window.ShowModal();
  window_ = nullptr;
  block_.dialog.Detach();
  // The worker has posted its last notice; this join only reaps the thread.
  if (workerThread_.joinable()) workerThread_.join();
  return code;
}

int CUPDialog::WorkerThreadProc(UPDialogWorkerBlock* block) {
  // A stop requested before the thread began skips the work but still sends the done notice;
  // without that notice the dialog could not end.
  const bool skip = block->terminateRequested;
  block->running = true;
  if (!skip && block->workFunction) {
    // An escaping exception would end the program; it becomes a failed completion instead.
    std::string failure;
    try {
      block->workFunction(block);
    } catch (const std::exception& e) {
      failure = e.what();
      if (failure.empty()) failure = "Unexpected error";
    } catch (...) {
      failure = "Unexpected error";
    }
    if (!failure.empty()) {
      block->done = false;
      // A failure is shown as the status text, and the completion argument of 0 keeps the run time
      // from replacing it.
      block->dialog.SetText(failure);
      block->dialog.Complete(0);
    }
  }
  block->running = false;
  block->done = true;
  // This is the worker's last notice; after it the thread no longer touches the dialog.
  block->dialog.PostWorkerDone();
  return 0;
}

std::string FormatRunTime(double seconds) {
  if (seconds > 3600.0) {
    double hours = 0.0;
    double minutes = 0.0;
    const double minuteFraction = std::modf(seconds / 3600.0, &hours) * 60.0;
    const double secondFraction = std::modf(minuteFraction, &minutes) * 60.0;
    return platform::FormatC("Execution complete. Run time: %.0lf hours, %.0lf mins, %.3lf seconds",
                             hours, minutes, secondFraction);
  } else if (seconds > 60.0) {
    double minutes = 0.0;
    const double secondFraction = std::modf(seconds / 60.0, &minutes) * 60.0;
    return platform::FormatC("Execution complete. Run time: %.0lf mins, %.3lf seconds", minutes,
                             secondFraction);
  }
  return platform::FormatC("Execution complete. Run time: %.3lf seconds", seconds);
}

}  // namespace widgets
