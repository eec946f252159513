// The time picker as a user drives it: clicks on a field, arrow keys and clicks on the
// arrows, typed digits and AM/PM letters.
#include <gtest/gtest.h>
#include <wx/dateevt.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <string>

#include "widgets/screenshot.h"
#include "widgets/time_picker.h"

using widgets::TimePicker;

namespace {

struct PickerFixture {
  PickerFixture() {
    frame = new wxFrame(nullptr, wxID_ANY, "time picker", wxPoint(40, 40), wxSize(300, 120));
    picker = new TimePicker(frame, 1424);
    picker->SetTime(6, 30, 15);
    picker->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent& e) {
      ++changes;
      EXPECT_EQ(e.GetId(), 1424);
    });
    frame->Show();
    frame->Raise();
    widgets::FlushEvents();
  }
  ~PickerFixture() {
    frame->Destroy();
    widgets::FlushEvents(2);
  }
  std::string Text() const { return picker->Text()->GetValue().utf8_string(); }
  // A click on the n-th character of the text.
  void ClickAt(int n) {
    wxTextCtrl* t = picker->Text();
    const int x = t->GetTextExtent(t->GetValue().Left(n)).x + t->GetTextExtent("0").x / 2;
    const wxRect r = t->GetScreenRect();
    const int pad = (t->GetSizeFromTextSize(100).x - 100) / 2;  // the box's margin before its text
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + pad + x, r.y + r.height / 2);
    widgets::FlushEvents(2);
    sim.MouseClick();
    widgets::FlushEvents(5);
  }
  void Keys(std::initializer_list<int> keys) {
    wxUIActionSimulator sim;
    for (int k : keys) {
      sim.Char(k);
      widgets::FlushEvents(2);
    }
    widgets::FlushEvents(3);
  }

  wxFrame* frame;
  TimePicker* picker;
  int changes = 0;
};

}  // namespace

TEST(TimePicker, ShowsHoursMinutesAndTheHalfOfTheDay) {
  struct Case {
    int h, m;
    const char* text;
  } cases[] = {{0, 0, "00:00 AM"}, {7, 5, "07:05 AM"}, {11, 59, "11:59 AM"}, {12, 0, "12:00 PM"}, {23, 59, "23:59 PM"}};
  for (const Case& c : cases) EXPECT_EQ(TimePicker::Format(c.h, c.m), c.text);

  PickerFixture f;
  EXPECT_EQ(f.Text(), "06:30 AM");
  // A time that is none is refused and the shown one kept.
  EXPECT_FALSE(f.picker->SetTime(24, 0, 0));
  EXPECT_FALSE(f.picker->SetTime(1, 60, 0));
  EXPECT_EQ(f.Text(), "06:30 AM");
  f.picker->SetValue(wxDateTime(1, wxDateTime::Jan, 2020, 18, 7, 42));
  int h, m, s;
  f.picker->GetTime(&h, &m, &s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 180742);
  EXPECT_EQ(f.Text(), "18:07 PM");
  EXPECT_EQ(f.changes, 0);  // only the user's changes are told
}

TEST(TimePicker, KeysAndClicksChangeTheFieldUnderTheCaret) {
  PickerFixture f;
  // A click on the minutes, then Up: one minute on, the seconds kept.
  f.ClickAt(4);
  ASSERT_EQ(f.picker->CurrentField(), TimePicker::kMinutes);
  f.Keys({WXK_UP});
  EXPECT_EQ(f.Text(), "06:31 AM");
  int h, m, s;
  f.picker->GetTime(&h, &m, &s);
  EXPECT_EQ(s, 15);
  EXPECT_EQ(f.changes, 1);
  // Two digits replace the minutes and move on to AM/PM; "P" turns the afternoon.
  f.Keys({'4', '5'});
  EXPECT_EQ(f.Text(), "06:45 AM");
  EXPECT_EQ(f.picker->CurrentField(), TimePicker::kHalf);
  f.Keys({'p'});
  EXPECT_EQ(f.Text(), "18:45 PM");
  // Back to the hours: Down steps and wraps, a digit past 2 fills the field alone, a typed
  // pair past 23 keeps its last digit.
  f.Keys({WXK_LEFT, WXK_LEFT});
  EXPECT_EQ(f.picker->CurrentField(), TimePicker::kHours);
  f.picker->SetTime(0, 45, 15);
  f.Keys({WXK_DOWN});
  EXPECT_EQ(f.Text(), "23:45 PM");
  f.Keys({'9'});
  EXPECT_EQ(f.Text(), "09:45 AM");
  EXPECT_EQ(f.picker->CurrentField(), TimePicker::kMinutes);
  f.Keys({WXK_LEFT, '2', '7'});
  EXPECT_EQ(f.Text(), "07:45 AM");
  // Letters and other keys change nothing.
  f.Keys({WXK_LEFT, 'x', WXK_BACK, WXK_DELETE});
  EXPECT_EQ(f.Text(), "07:45 AM");

  // The arrows step the current field: on this toolkit down lies left, up right.
  f.ClickAt(1);
  ASSERT_EQ(f.picker->CurrentField(), TimePicker::kHours);
  const wxRect r = f.picker->Arrows()->GetScreenRect();
  for (bool up : {true, true, false}) {
    wxUIActionSimulator sim;
    sim.MouseMove(r.x + (up ? 3 : 1) * r.width / 4, r.y + r.height / 2);
    widgets::FlushEvents(2);
    sim.MouseClick();
    widgets::FlushEvents(5);
  }
  EXPECT_EQ(f.Text(), "08:45 AM");
}
