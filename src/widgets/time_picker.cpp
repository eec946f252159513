/*
 * Implements a time-of-day control made of a text box that always shows "HH:mm tt" and a vertical
 * spin button. The hour, minute and second live in members of the panel. Every edit path (arrow
 * keys, spin clicks, digits, A/P) changes those members and then rewrites the text through
 * ShowTime; Changed also sends wxEVT_TIME_CHANGED. Any other change to the text is undone, because
 * the wxEVT_TEXT handler compares the box with Format and puts the time back. The current field
 * decides which part of the text is selected and what a step or a digit changes.
 */
#include "widgets/time_picker.h"

#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace widgets {

namespace {

// Where each field stands in "HH:mm tt".
constexpr long kFieldStart[] = {0, 3, 6};
// Offsets are half-open and indexed by Field, so kMinutes selects characters 3 and 4 of "07:05
// AM".
constexpr long kFieldEnd[] = {2, 5, 8};

}  // namespace

// The half of the day comes from the 24-hour value alone, so 13:30 gives "13:30 PM" and 7:05 gives
// "07:05 AM". The 16-byte buffer holds the 8 characters and the terminator for any in-range hour
// and minute.
std::string TimePicker::Format(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d %s", hour, minute, hour < 12 ? "AM" : "PM");
  return text;
}

TimePicker::TimePicker(wxWindow* parent, wxWindowID id, const wxDateTime& value)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
  text_ = new wxTextCtrl(this, wxID_ANY, "");
  // The width is measured from a sample that is as long as every formatted time.
  text_->SetInitialSize(text_->GetSizeFromTextSize(text_->GetTextExtent("00:00 PM").x));
  arrows_ = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  // The arrows' own position means nothing: it is put back to the middle after every step.
  arrows_->SetRange(-1000, 1000);
  arrows_->SetValue(0);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(text_, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(arrows_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  SetSizer(row);
  // An invalid value, which is the default, leaves 00:00. ShowTime still runs, so the box never
  // starts empty.
  if (value.IsValid()) SetValue(value);
  ShowTime();
  row->SetSizeHints(this);

  text_->Bind(wxEVT_KEY_DOWN, &TimePicker::OnKeyDown, this);
  text_->Bind(wxEVT_CHAR, &TimePicker::OnChar, this);
  // Typing is done by the fields: pasted, cut or otherwise changed text goes back.
  text_->Bind(wxEVT_TEXT_PASTE, [](wxClipboardTextEvent&) {});
  text_->Bind(wxEVT_TEXT_CUT, [](wxClipboardTextEvent&) {});
  text_->Bind(wxEVT_MIDDLE_DOWN, [](wxMouseEvent&) {});
  // ShowTime writes with ChangeValue, which raises no wxEVT_TEXT, so only edits from elsewhere
  // reach this check. The restore runs after the event has been handled.
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (text_->GetValue().utf8_string() != Format(hour_, minute_)) CallAfter([this] { ShowTime(); });
  });
  text_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    // The caret has moved only once the click is processed, so the field under it is read
    // afterwards.
    CallAfter([this] { FieldAtCaret(); });
  });
  text_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // Reselects the current field after the default focus handling has run, so a focused box
    // always shows its field selected.
    CallAfter([this] { SelectField(field_); });
  });
  auto step = [this](int delta) {
    Step(delta);
    // The spin value has moved one step. Putting it back to 0 keeps it far from both ends of its
    // range, so up and down events keep arriving.
    CallAfter([this] { arrows_->SetValue(0); });
  };
  arrows_->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
  arrows_->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
}

void TimePicker::SetValue(const wxDateTime& time) {
  if (!time.IsValid()) return;
  // Values from a valid wxDateTime are always in range, so this SetTime call succeeds. Unlike user
  // edits, it sends no wxEVT_TIME_CHANGED.
  SetTime(time.GetHour(), time.GetMinute(), time.GetSecond());
}

wxDateTime TimePicker::GetValue() const {
  // The date part is taken at each call, so two calls on either side of midnight return different
  // dates.
  wxDateTime t = wxDateTime::Today();
  t.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour_));
  t.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minute_));
  t.SetSecond(static_cast<wxDateTime::wxDateTime_t>(second_));
  return t;
}

bool TimePicker::SetTime(int hour, int minute, int second) {
  // One part out of range rejects the whole call and keeps the old time.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  hour_ = hour, minute_ = minute, second_ = second;
  // Forgets a half-typed two-digit entry, so the next digit starts the field afresh.
  typed_ = -1;
  ShowTime();
  return true;
}

bool TimePicker::GetTime(int* hour, int* minute, int* second) const {
  if (hour) *hour = hour_;
  if (minute) *minute = minute_;
  if (second) *second = second_;
  // Null pointers are skipped, and the result is always true.
  return true;
}

void TimePicker::ShowTime() {
  const wxString text = wxString::FromUTF8(Format(hour_, minute_));
  if (text_->GetValue() != text) text_->ChangeValue(text);
  // The selection is reset only while the box has focus. On focus, the handler bound in the
  // constructor selects the field.
  if (text_->HasFocus()) text_->SetSelection(kFieldStart[field_], kFieldEnd[field_]);
}

void TimePicker::SelectField(Field field) {
  field_ = field;
  // Changing field drops any first digit already typed.
  typed_ = -1;
  text_->SetSelection(kFieldStart[field_], kFieldEnd[field_]);
}

void TimePicker::FieldAtCaret() {
  const long at = text_->GetInsertionPoint();
  // Caret offsets 0-2 select hours, 3-5 minutes, and 6 onward the half. For example, a click just
  // after the colon (offset 3) selects minutes.
  SelectField(at < kFieldStart[kMinutes] ? kHours : at < kFieldStart[kHalf] ? kMinutes : kHalf);
}

void TimePicker::Changed() {
  ShowTime();
  wxDateEvent e(this, GetValue(), wxEVT_TIME_CHANGED);
  // The event carries GetValue(), so its date is today's.
  ProcessWindowEvent(e);
}

void TimePicker::Step(int delta) {
  typed_ = -1;
  // Adding the modulus after % keeps negatives in range: hour 0 with delta -1 gives
  // ((-1)%24+24)%24 = 23. In the half field the sign of delta is ignored and 12 hours are added,
  // so 09 becomes 21 and 21 becomes 09.
  if (field_ == kHours) hour_ = ((hour_ + delta) % 24 + 24) % 24;
  else if (field_ == kMinutes) minute_ = ((minute_ + delta) % 60 + 60) % 60;
  else hour_ = (hour_ + 12) % 24;
  Changed();
}

void TimePicker::TypeDigit(int digit) {
  if (field_ == kHalf) return;
  // Hours take a lone first digit of 3-9 as final, and minutes a lone 6-9, because no valid
  // two-digit value starts with it.
  const int largestFirst = field_ == kHours ? 2 : 5;  // a first digit past it fills the field
  int& value = field_ == kHours ? hour_ : minute_;
  bool done = true;
  if (typed_ < 0) {
    value = digit;
    done = digit > largestFirst;
    // Example: typing 1 then 7 in hours sets hour 1 and keeps typed_ = 1; then both = 17 ≤ 23, so
    // the hour becomes 17 and minutes are selected. Typing 2 then 5 gives 25 > 23, so the hour
    // becomes 5.
    typed_ = done ? -1 : digit;
  } else {
    const int both = typed_ * 10 + digit;
    value = both <= (field_ == kHours ? 23 : 59) ? both : digit;
    typed_ = -1;
  }
  Changed();
  // kHalf returns early, so field_ + 1 is at most kHalf.
  if (done) SelectField(static_cast<Field>(field_ + 1));
}

void TimePicker::OnKeyDown(wxKeyEvent& e) {
  switch (e.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      Step(1);
      return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      Step(-1);
      return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      SelectField(field_ == kHours ? kHours : static_cast<Field>(field_ - 1));
      return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      SelectField(field_ == kHalf ? kHalf : static_cast<Field>(field_ + 1));
      return;
    case WXK_HOME:
      SelectField(kHours);
      return;
    case WXK_END:
      SelectField(kHalf);
      return;
    case WXK_BACK:
    case WXK_DELETE:
      // Backspace and Delete are swallowed, so no character can be removed.
      return;
    default:
      // Other keys go on to the text control, which produces the wxEVT_CHAR that OnChar handles.
      e.Skip();
  }
}

void TimePicker::OnChar(wxKeyEvent& e) {
  const int key = e.GetKeyCode();
  // Tab, Enter, Escape and Ctrl/Alt combinations keep their default handling; clipboard edits are
  // blocked by the handlers bound in the constructor.
  if (key == WXK_TAB || key == WXK_RETURN || key == WXK_ESCAPE || e.ControlDown() || e.AltDown()) {
    e.Skip();
    return;
  }
  // Characters not handled below are not skipped, so the text control never inserts them.
  if (key >= '0' && key <= '9') {
    TypeDigit(key - '0');
  } else if (field_ == kHalf && (key == 'a' || key == 'A' || key == 'p' || key == 'P')) {
    const bool pm = key == 'p' || key == 'P';
    // The hour flips only when the half differs, so pressing A at 09:00 changes nothing and sends
    // no event.
    if (pm != (hour_ >= 12)) {
      hour_ = (hour_ + 12) % 24;
      Changed();
    }
  } else if ((key == ':' || key == ' ') && field_ != kHalf) {
    // A colon or space moves on, as two typed digits would; in the half field it is ignored.
    SelectField(static_cast<Field>(field_ + 1));
  }
}

}  // namespace widgets
