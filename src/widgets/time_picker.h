#pragma once
// A time of day shown as "HH:mm tt" (hours 00-23, minutes, AM or PM) with up-down arrows.
// One field at a time is current: a click or Left/Right chooses it, the arrows and the
// Up/Down keys step it (wrapping), digits type into it and "A"/"P" set the half of the day.
// Seconds are kept as given but neither shown nor changed. Every change by the user sends
// wxEVT_TIME_CHANGED with the control's id.
#include <wx/datetime.h>
#include <wx/panel.h>

#include <string>

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

namespace widgets {

class TimePicker : public wxPanel {
 public:
  enum Field { kHours, kMinutes, kHalf };

  TimePicker(wxWindow* parent, wxWindowID id, const wxDateTime& value = wxDefaultDateTime);

  // The text of a time in this control's form, e.g. "07:05 AM", "13:30 PM".
  static std::string Format(int hour, int minute);

  void SetValue(const wxDateTime& time);
  // Today's date at the time shown.
  wxDateTime GetValue() const;
  bool SetTime(int hour, int minute, int second);
  bool GetTime(int* hour, int* minute, int* second) const;

  Field CurrentField() const { return field_; }
  void SelectField(Field field);
  // One step of the current field up (delta 1) or down (-1), as an arrow click does.
  void Step(int delta);
  wxTextCtrl* Text() const { return text_; }
  wxSpinButton* Arrows() const { return arrows_; }

 private:
  void ShowTime();
  void Changed();
  void OnKeyDown(wxKeyEvent& e);
  void OnChar(wxKeyEvent& e);
  void TypeDigit(int digit);
  void FieldAtCaret();

  wxTextCtrl* text_ = nullptr;
  wxSpinButton* arrows_ = nullptr;
  int hour_ = 0, minute_ = 0, second_ = 0;
  Field field_ = kHours;
  int typed_ = -1;  // the first digit typed into the current field, or -1
};

}  // namespace widgets
