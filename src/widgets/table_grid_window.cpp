/*
 * Connects the grid model to a wx window. The window acts as the grid's host: it reports its size,
 * lays out its own two scroll bars, repaints, sets the cursor, captures the mouse, runs a timer
 * and opens the in-place editors. It turns paint, mouse, key, scroll and timer events into calls
 * on grid_. At most one editor (a text box or a combo box) is open at a time; it registers with
 * OpenCellEdit while open, reports its end once through EditorEnded and then schedules its own
 * destruction. Printing uses a wxPrintout that lays pages out in points and scales them to printer
 * pixels.
 */
#include "widgets/table_grid_window.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>

#include "gridmodel/table_print.h"
#include "platform/messages.h"

namespace widgets {

using namespace gridmodel;

namespace {

// Only Shift and Ctrl reach the grid; Alt and other modifiers are dropped.
unsigned Modifiers(const wxKeyboardState& state) {
  return (state.ShiftDown() ? kModShift : 0u) | (state.ControlDown() ? kModCtrl : 0u);
}

// The grid's key for a wx key code; 0 for keys the grid leaves alone.
unsigned GridKeyOf(int code) {
  // Both Enter keys become the grid's Return, so the grid sees no difference between them.
  switch (code) {
    case WXK_LEFT: return kKeyLeft;
    case WXK_RIGHT: return kKeyRight;
    case WXK_UP: return kKeyUp;
    case WXK_DOWN: return kKeyDown;
    case WXK_PAGEUP: return kKeyPrior;
    case WXK_PAGEDOWN: return kKeyNext;
    case WXK_HOME: return kKeyHome;
    case WXK_END: return kKeyEnd;
    case WXK_DELETE: return kKeyDelete;
    case WXK_F2: return kKeyF2;
    case WXK_TAB: return kKeyTab;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return kKeyReturn;
    case WXK_ESCAPE: return kKeyEscape;
    default: return 0;
  }
}

// Where the caret goes by the key that began the editing: a click or Return keeps the text
// with the caret at its end, Backspace removes its last character, Tab, space and the
// navigation keys select it all, and any other character replaces it.
bool ReplacesText(unsigned ch) {
  // A first key of 0 replaces nothing, and neither does any key in the range kKeySpace to
  // kKeyDown, which is treated as one block here.
  return ch != 0 && ch != kKeyLButton && ch != kKeyReturn && ch != kKeyBack && ch != kKeyTab &&
         !(ch >= kKeySpace && ch <= kKeyDown);
}

// The tests run in the same order as in ReplacesText, so the last branch only sees characters that
// replace the text. For example, text "abc" becomes "ab" on Backspace and "x" on 'x'. Backspace on
// empty text leaves it empty. ChangeValue sends no text-changed event.
void ApplyFirstChar(wxTextEntry& entry, unsigned ch) {
  if (ch == kKeyLButton || ch == kKeyReturn) {
    entry.SetInsertionPointEnd();
  } else if (ch == kKeyBack) {
    wxString v = entry.GetValue();
    if (!v.empty()) v.RemoveLast();
    entry.ChangeValue(v);
    entry.SetInsertionPointEnd();
  } else if (ch == kKeyTab || (ch >= kKeySpace && ch <= kKeyDown)) {
    entry.SelectAll();
  } else if (ReplacesText(ch)) {
    entry.ChangeValue(wxString(static_cast<wxChar>(ch)));
    entry.SetInsertionPointEnd();
  }
}

// The grid's rectangles include their right and bottom edges, so the width is right - left + 1:
// left 10 and right 19 give a width of 10.
wxRect ToWxRect(const Rect& inclusive) {
  return wxRect(inclusive.left, inclusive.top, inclusive.right - inclusive.left + 1, inclusive.bottom - inclusive.top + 1);
}

}  // namespace

// wxWANTS_CHARS lets Tab, Return and the arrow keys reach this window. The paint background style
// is what wxAutoBufferedPaintDC in OnPaint expects.
TableGridWindow::TableGridWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxWindow(parent, id, pos, size, style | wxWANTS_CHARS), timer_(this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // A memory DC on a small bitmap gives the grid a painter for measuring text at any time, not
  // only during a paint.
  measureBitmap_ = std::make_unique<wxBitmap>(4, 4);
  measureDc_ = std::make_unique<wxMemoryDC>(*measureBitmap_);
  measurer_ = std::make_unique<WxPainter>(*measureDc_);
  // The scroll bars are children of this window and stay hidden until LayoutBars shows them.
  hbar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  vbar_ = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  hbar_->Hide();
  vbar_->Hide();
  FontDesc font = FontFromWx(GetFont().IsOk() ? GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  SetDefaultMessageFont(font);
  grid_.SetHost(this);
  grid_.SetDefaultFont(font);

  Bind(wxEVT_PAINT, &TableGridWindow::OnPaint, this);
  Bind(wxEVT_SIZE, &TableGridWindow::OnSize, this);
  // Every mouse event goes to OnMouse, which tells the types apart.
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION, wxEVT_RIGHT_UP, wxEVT_MOUSEWHEEL})
    Bind(type, &TableGridWindow::OnMouse, this);
  Bind(wxEVT_KEY_DOWN, &TableGridWindow::OnKeyDown, this);
  Bind(wxEVT_CHAR, &TableGridWindow::OnChar, this);
  Bind(wxEVT_TIMER, &TableGridWindow::OnTimer, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &TableGridWindow::OnCaptureLost, this);
  // Both bars share one handler, which uses the event object to tell them apart.
  for (wxScrollBar* bar : {hbar_, vbar_}) {
    for (auto type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                      wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM})
      bar->Bind(type, &TableGridWindow::OnScroll, this);
  }
}

// The timer and the capture are released before the window goes. grid_ is a member and outlives
// this body, so it is left with no owner or host to call.
TableGridWindow::~TableGridWindow() {
  timer_.Stop();
  if (HasCapture()) ReleaseMouse();
  grid_.SetOwner(nullptr);
  grid_.SetHost(nullptr);
}

// ---- host services

Size TableGridWindow::ViewSize() {
  wxSize s = GetClientSize();
  return Size{s.x, s.y};
}

int TableGridWindow::ScrollBarThickness() {
  // The larger of the two bars' best sizes, so both bars get the same thickness.
  return std::max(vbar_->GetBestSize().x, hbar_->GetBestSize().y);
}

void TableGridWindow::LayoutBars() {
  const int state = grid_.GetScrollBarState();
  const wxSize client = GetClientSize();
  const int t = ScrollBarThickness();
  // Bit 1 of the state asks for the horizontal bar and bit 2 for the vertical one.
  const bool h = state & 1, v = state & 2;
  hbar_->Show(h);
  vbar_->Show(v);
  if (h) {
    // When both bars show, each is shortened by the other's thickness so they do not overlap in
    // the corner.
    hbar_->SetSize(0, client.y - t, client.x - (v ? t : 0), t);
    // wx takes a range, not a maximum, so it is max + 1. A maximum of 99 with a page of 10 gives a
    // range of 100 and a thumb of 10.
    hbar_->SetScrollbar(grid_.GetScrollPos32(0), grid_.GetScrollPage(0), grid_.GetScrollMax(0) + 1,
                        grid_.GetScrollPage(0));
  }
  if (v) {
    vbar_->SetSize(client.x - t, 0, t, client.y - (h ? t : 0));
    vbar_->SetScrollbar(grid_.GetScrollPos32(1), grid_.GetScrollPage(1), grid_.GetScrollMax(1) + 1,
                        grid_.GetScrollPage(1));
  }
}

void TableGridWindow::ScrollBarsChanged() { LayoutBars(); }

void TableGridWindow::Invalidate(const Rect* rect) {
  // A null rectangle repaints the whole window. Neither path erases the background.
  if (!rect) Refresh(false);
  else RefreshRect(wxRect(rect->left, rect->top, rect->Width(), rect->Height()), false);
}

Painter& TableGridWindow::Measurer() { return *measurer_; }

void TableGridWindow::ShowCursor(GridCursor cursor) {
  switch (cursor) {
    case GridCursor::SizeWE: wxWindow::SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    case GridCursor::SizeNS: wxWindow::SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case GridCursor::Wait: wxWindow::SetCursor(wxCursor(wxCURSOR_WAIT)); break;
    // wxNullCursor puts back the window's default cursor.
    case GridCursor::Arrow: wxWindow::SetCursor(wxNullCursor); break;
  }
}

void TableGridWindow::Capture(bool capture) {
  // Checking HasCapture first keeps captures from nesting, so a repeated request does nothing.
  if (capture && !HasCapture()) wxWindow::CaptureMouse();
  else if (!capture && HasCapture()) ReleaseMouse();
}

void TableGridWindow::StartTimer(int ms) { timer_.Start(ms); }
void TableGridWindow::StopTimer() { timer_.Stop(); }
void TableGridWindow::TakeFocus() { SetFocus(); }

void TableGridWindow::ShowTracker(bool vertical, int pos) {
  // The tracker is drawn over the cells by the paint; moving it repaints both strips.
  wxSize client = GetClientSize();
  // A strip 4 pixels wide starting one pixel before pos covers the band OnPaint fills from pos to
  // pos + 2.
  auto strip = [&](bool v, int p) { return v ? wxRect(p - 1, 0, 4, client.y) : wxRect(0, p - 1, client.x, 4); };
  // The old band is repainted first so it disappears. A negative pos only hides the tracker.
  if (trackerPos_ >= 0) RefreshRect(strip(trackerVertical_, trackerPos_), false);
  trackerVertical_ = vertical;
  trackerPos_ = pos;
  if (pos >= 0) RefreshRect(strip(vertical, pos), false);
}

std::string TableGridWindow::WindowTitle() {
  // The nearest ancestor with a non-empty label gives the title, as UTF-8. The result is empty
  // when no ancestor has one.
  for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
    wxString label = w->GetLabel();
    if (!label.empty()) return label.ToStdString(wxConvUTF8);
  }
  return "";
}

bool TableGridWindow::OpenEditor(int row, int col, Rect rect, unsigned align, const std::string& text,
                                 unsigned firstChar) {
  // While an editor is open, a new request only passes the key to it, even if it is the other kind
  // of editor. Both open calls always return true.
  if (editor_) {
    editor_->Type(firstChar);
    return true;
  }
  // editor_ does not own the editor: the editor schedules its own destruction, and EditorEnded
  // clears editor_ before that.
  editor_ = new CInPlaceEdit(this, ToWxRect(rect), align, row, col, text, firstChar);
  return true;
}

bool TableGridWindow::OpenListEditor(int row, int col, Rect rect, unsigned style, const std::vector<std::string>& options,
                                     const std::string& text, unsigned firstChar) {
  if (editor_) {
    editor_->Type(firstChar);
    return true;
  }
  editor_ = new CInPlaceList(this, ToWxRect(rect), style, row, col, options, text, firstChar);
  return true;
}

// dynamic_cast gives null when no editor is open or when the open one is the other kind.
CInPlaceEdit* TableGridWindow::Editor() const { return dynamic_cast<CInPlaceEdit*>(editor_); }
CInPlaceList* TableGridWindow::ListEditor() const { return dynamic_cast<CInPlaceList*>(editor_); }

void TableGridWindow::CloseEditor() {
  // Ending goes through EndEdit, so the grid is told through EditorEnded like any other end.
  if (editor_) editor_->EndEdit();
}

bool TableGridWindow::EditorEnded(GridCellEditor* editor, int row, int col, const std::string& text, unsigned lastKey) {
  // The pointer is cleared only when the report comes from the current editor.
  if (editor_ == editor) editor_ = nullptr;
  // An edit ended by a key hands the focus back to the grid. An edit ended by losing the focus
  // (lastKey 0) leaves the focus where it went. The grid's answer becomes the editor's taken_.
  if (lastKey != 0) SetFocus();
  return grid_.OnEndInPlaceEdit(row, col, text, lastKey);
}

// ---- events

void TableGridWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  // Drawing is clipped to the box around the update region. The tracker is drawn after the cells
  // so it stays on top.
  wxRect box = GetUpdateRegion().GetBox();
  dc.SetClippingRegion(box);
  WxPainter painter(dc);
  grid_.OnDraw(painter);
  if (trackerPos_ >= 0) {
    wxSize client = GetClientSize();
    Rect band = trackerVertical_ ? Rect{trackerPos_, 0, trackerPos_ + 2, client.y}
                                 : Rect{0, trackerPos_, client.x, trackerPos_ + 2};
    painter.FillRect(band, Colour::System(SysColour::ButtonText));
  }
}

void TableGridWindow::OnSize(wxSizeEvent& event) {
  // The toolkit also sends sizes that did not change (a child appearing): editing goes on.
  wxSize now = GetClientSize();
  // An unchanged size is passed on without relayout, so an open editor is not disturbed.
  if (now == lastSize_) {
    event.Skip();
    return;
  }
  lastSize_ = now;
  grid_.OnSize();
  LayoutBars();
  Refresh(false);
  event.Skip();
}

void TableGridWindow::OnMouse(wxMouseEvent& event) {
  Point p{event.GetX(), event.GetY()};
  wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    grid_.OnLButtonDown(p, Modifiers(event));
  } else if (type == wxEVT_LEFT_UP) {
    grid_.OnLButtonUp(p);
  } else if (type == wxEVT_LEFT_DCLICK) {
    grid_.OnLButtonDblClk(p);
  } else if (type == wxEVT_MOTION) {
    grid_.OnMouseMove(p, event.LeftIsDown());
  } else if (type == wxEVT_RIGHT_UP) {
    grid_.OnRButtonUp(p);
  } else if (type == wxEVT_MOUSEWHEEL) {
    // The wheel is scaled to 120 per notch. Rotation 240 with delta 120 gives 240, and rotation 60
    // with delta 60 gives 120. A zero delta gives 0.
    int delta = event.GetWheelDelta() > 0 ? event.GetWheelRotation() * 120 / event.GetWheelDelta() : 0;
    grid_.OnMouseWheel(delta);
  }
  // Only left-down stops here; every other mouse event goes on to further handlers.
  event.Skip(type != wxEVT_LEFT_DOWN);
}

void TableGridWindow::OnKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const unsigned mods = Modifiers(event);
  // Ctrl+A reaches the grid as 'A', whatever case the key code has.
  if (event.ControlDown() && (code == 'A' || code == 'a')) {
    grid_.OnKeyDown('A', mods);
    return;
  }
  unsigned key = GridKeyOf(code);
  // Ctrl+Tab is treated as unmapped, so it is skipped like any other unmapped key.
  if (key == kKeyTab && event.ControlDown()) key = 0;
  // Return and Escape are skipped here; Return reaches the grid through OnChar instead. Tab does
  // not come through OnChar, so it is handled here.
  if (key == 0 || key == kKeyReturn || key == kKeyEscape) {
    event.Skip();
    return;
  }
  grid_.OnKeyDown(key, mods);
}

void TableGridWindow::OnChar(wxKeyEvent& event) {
  wxChar ch = event.GetUnicodeKey();
  // Control characters are skipped, except Backspace and Return. Tab and Escape are skipped as
  // well, and so is WXK_NONE, which a key with no character gives.
  if (ch == WXK_NONE || ch == WXK_TAB || ch == WXK_ESCAPE || (ch < 32 && ch != WXK_BACK && ch != WXK_RETURN)) {
    event.Skip();
    return;
  }
  grid_.OnChar(static_cast<unsigned>(ch), Modifiers(event));
}

void TableGridWindow::OnScroll(wxScrollEvent& event) {
  const bool horizontal = event.GetEventObject() == hbar_;
  // kEndScroll is only a default; each of the eight bound scroll types maps to its own code.
  CGridCtrl::ScrollCode code = CGridCtrl::kEndScroll;
  wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLL_LINEUP) code = CGridCtrl::kLineUp;
  else if (type == wxEVT_SCROLL_LINEDOWN) code = CGridCtrl::kLineDown;
  else if (type == wxEVT_SCROLL_PAGEUP) code = CGridCtrl::kPageUp;
  else if (type == wxEVT_SCROLL_PAGEDOWN) code = CGridCtrl::kPageDown;
  else if (type == wxEVT_SCROLL_THUMBTRACK || type == wxEVT_SCROLL_THUMBRELEASE) code = CGridCtrl::kThumbTrack;
  else if (type == wxEVT_SCROLL_TOP) code = CGridCtrl::kTop;
  else if (type == wxEVT_SCROLL_BOTTOM) code = CGridCtrl::kBottom;
  if (horizontal) grid_.OnHScroll(code, event.GetPosition());
  else grid_.OnVScroll(code, event.GetPosition());
}

void TableGridWindow::OnTimer(wxTimerEvent&) {
  // A timer event carries no position, so the mouse is read from the screen and converted into
  // client coordinates.
  wxPoint p = ScreenToClient(wxGetMousePosition());
  grid_.OnTimer(Point{p.x, p.y});
}

void TableGridWindow::OnCaptureLost(wxMouseCaptureLostEvent&) { grid_.OnCaptureLost(); }

// ---- printing

namespace {

// Lays the grid out over pages in OnPreparePrinting, then draws one page per OnPrintPage. The
// layout's page count drives both the page range and HasPage.
class GridPrintout : public wxPrintout {
 public:
  GridPrintout(CGridCtrl& grid, const PrintTexts& texts) : wxPrintout(texts.windowTitle.empty() ? "Table" : texts.windowTitle), grid_(grid), texts_(texts) {}

  void OnPreparePrinting() override {
    wxDC* dc = GetDC();
    // error_ keeps the reason; Print shows it when printing fails.
    if (!dc) {
      error_ = "the printer gives nothing to draw on";
      return;
    }
    // The page in points, as the PDF pages are laid out; the DC scales points to the device.
    int wmm = 0, hmm = 0;
    GetPageSizeMM(&wmm, &hmm);
    PrintSetup setup;
    // Millimetres become points: an A4 width of 210 mm gives 595 points.
    setup.paper = Size{static_cast<int>(wmm * 72.0 / 25.4), static_cast<int>(hmm * 72.0 / 25.4)};
    int ppiX = 72, ppiY = 72;
    GetPPIPrinter(&ppiX, &ppiY);
    int sppiX = 96, sppiY = 96;
    GetPPIScreen(&sppiX, &sppiY);
    // The layout is given 72 dpi because the DC's user scale turns points into device pixels. A
    // 600 dpi printer gives a scale of about 8.33.
    setup.printerDpiX = 72;
    setup.printerDpiY = 72;
    setup.screenDpiX = sppiX;
    setup.screenDpiY = sppiY;
    scale_ = ppiX > 0 ? ppiX / 72.0 : 1.0;
    dc->SetUserScale(scale_, scale_);
    WxPainter painter(*dc, true);
    setup.charSize = MeasurePrintCharSize(painter);
    // A failed layout leaves no pages and the reason in error_.
    if (!ComputePrintLayout(grid_, setup, layout_, error_)) layout_.pageCount = 0;
  }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = std::max(1, layout_.pageCount);
  }
  bool HasPage(int page) override { return page >= 1 && page <= layout_.pageCount; }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    if (!dc || layout_.pageCount == 0) return false;
    WxPainter painter(*dc, true);
    // The layout works in points; the painter's transform takes them to printer pixels.
    PrintLayout scaled = layout_;
    // Only the paper size is scaled by scale_; for example, 595 points at a scale of 8.33 gives
    // about 4958.
    scaled.paper = Size{static_cast<int>(layout_.paper.cx * scale_), static_cast<int>(layout_.paper.cy * scale_)};
    PrintPage(grid_, painter, scaled, page, texts_);
    return true;
  }
  const std::string& Error() const { return error_; }

 private:
  CGridCtrl& grid_;
  PrintTexts texts_;
  PrintLayout layout_;
  double scale_ = 1.0;
  std::string error_;
};

}  // namespace

bool TableGridWindow::Print() {
  // Typed text is ended into the grid first, so the open edit is printed.
  grid_.EndEditing();
  PrintTexts texts;
  texts.windowTitle = WindowTitle();
  texts.dateTime = PrintDateTime();
  GridPrintout printout(grid_, texts);
  wxPrinter printer;
  // The print dialog is shown first. A cancel returns false without a message; any other failure
  // is told to the user, with the printout's own reason when it has one.
  if (printer.Print(this, &printout, true)) return true;
  if (wxPrinter::GetLastError() == wxPRINTER_CANCELLED) return false;
  std::string reason = printout.Error().empty() ? "the printer reported an error" : printout.Error();
  platform::Tell("The table could not be printed: " + reason + ".");
  return false;
}

// ---- the in-place editor

CInPlaceEdit::CInPlaceEdit(TableGridWindow* grid, const wxRect& rect, unsigned align, int row, int col,
                           const std::string& text, unsigned firstChar)
    : wxTextCtrl(grid, 8, wxString::FromUTF8(text), rect.GetPosition(), rect.GetSize(),
                 wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB | wxBORDER_SIMPLE |
                     ((align & kAlignRight) ? wxTE_RIGHT : (align & kAlignCenter) ? wxTE_CENTRE : wxTE_LEFT)),
      grid_(grid), row_(row), col_(col), initial_(text), exitOnArrows_(firstChar != kKeyLButton), rect_(rect) {
  // exitOnArrows_ is false only when a mouse click began the edit. Then arrows move the caret, and
  // only Ctrl with an arrow ends the edit.
  SetFont(grid->GetFont());
  // Escape ends this edit only; a dialog would otherwise take it as its own Cancel.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    // The hook sees Escape before the dialog does and ends the edit. The later key-down finds the
    // edit already ended.
    if (e.GetKeyCode() == WXK_ESCAPE) OnKeyDown(e);
    else e.Skip();
  });
  Bind(wxEVT_KEY_DOWN, &CInPlaceEdit::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CInPlaceEdit::OnChar, this);
  Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    // focused_ becomes true only once this control has really had the focus; OnKillFocus ignores
    // losses before that.
    focused_ = true;
    e.Skip();
  });
  // The editor registers first, then takes the focus, then applies the first key, so the text it
  // starts with already reflects that key.
  EditOpened();
  SetFocus();
  Type(firstChar);
}

void CInPlaceEdit::Type(unsigned ch) {
  ApplyFirstChar(*this, ch);
  // Only a replacing key can make the text longer than the cell, so only then is the width
  // checked.
  if (ReplacesText(ch)) Grow();
}

void CInPlaceEdit::OnKeyDown(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  switch (code) {
    case WXK_RETURN: case WXK_NUMPAD_ENTER:
      lastKey_ = kKeyReturn;
      EndEdit();
      return;
    case WXK_TAB:
      lastKey_ = kKeyTab;
      EndEdit();
      return;
    case WXK_ESCAPE:
      // Escape restores the initial text first, so the grid is handed the cell's old value.
      ChangeValue(wxString::FromUTF8(initial_));
      lastKey_ = kKeyEscape;
      EndEdit();
      return;
    case WXK_PAGEUP: case WXK_PAGEDOWN: case WXK_LEFT: case WXK_RIGHT: case WXK_UP: case WXK_DOWN:
      // Page and arrow keys end the edit with the grid's matching key, so the grid can move on
      // from the cell.
      if (exitOnArrows_ || event.ControlDown()) {
        lastKey_ = GridKeyOf(code);
        EndEdit();
        return;
      }
      break;
    default:
      break;
  }
  event.Skip();
}

void CInPlaceEdit::OnChar(wxKeyEvent& event) {
  // Growing waits until the control has inserted the character, so the new text is what gets
  // measured.
  event.Skip();
  CallAfter([this] { Grow(); });
}

void CInPlaceEdit::Grow() {
  // Once ended, the editor stays the size it had.
  if (ended_) return;
  // Two spaces of slack go into the measurement. The box only widens, never shrinks, and stops at
  // the grid's right edge: at x 100 in a 200-pixel grid, a 150-pixel text gives a width of 100.
  wxSize text = GetTextExtent(GetValue() + "  ");
  if (text.x <= rect_.width) return;
  int limit = grid_->GetClientSize().x;
  rect_.width = std::min(text.x, limit - rect_.x);
  SetSize(rect_);
}

void CInPlaceEdit::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  // A focus change still in flight when the editor opened is not a loss of its focus.
  if (!focused_) return;
  // When the new owner of the focus is known, a button of the same window delays the end until its
  // click. Any other window ends the edit now.
  if (wxWindow* to = event.GetWindow()) {
    if (!LeaveToButtonClick(to)) EndEdit();
    return;
  }
  // The window taking the focus is not known yet (a button the user is clicking, often):
  // decide once it has the focus. A click that comes first ends the edit through its button.
  CallAfter([this] {
    wxWindow* to = wxWindow::FindFocus();
    // When the deferred check runs, the edit may have ended already or the focus may have come
    // back; both cases are skipped.
    if (!ended_ && to != this && !LeaveToButtonClick(to)) EndEdit();
  });
}

void CInPlaceEdit::EndEdit() {
  if (ended_) return;
  // ended_ is set first so that calls made while ending return at once. EditClosed runs before the
  // report so the commit filter does not end this edit again.
  ended_ = true;
  EditClosed();
  // The text is read before Hide, and the grid's answer is stored for CommitOpenEdit.
  std::string text = GetValue().ToStdString(wxConvUTF8);
  Hide();
  taken_ = grid_->EditorEnded(this, row_, col_, text, lastKey_);
  // Gone once the events in hand are done.
  if (wxTheApp) wxTheApp->ScheduleForDestruction(this);
  else Destroy();
}

// ---- the drop-down list editor

namespace {
long ListStyle(unsigned style) {
  // The low two bits of the style choose the kind. A drop-list is read-only; otherwise the text
  // can be typed and Enter reaches the control.
  return (style & 3) == kComboDropDownList ? wxCB_READONLY : (wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
}
wxArrayString Choices(const std::vector<std::string>& options) {
  wxArrayString out;
  for (const std::string& o : options) out.Add(wxString::FromUTF8(o));
  return out;
}
}  // namespace

CInPlaceList::CInPlaceList(TableGridWindow* grid, const wxRect& rect, unsigned style, int row, int col,
                           const std::vector<std::string>& options, const std::string& text, unsigned firstChar)
    : wxComboBox(grid, 8, wxEmptyString, rect.GetPosition(), rect.GetSize(), Choices(options), ListStyle(style)),
      grid_(grid), row_(row), col_(col), initial_(text), dropList_((style & 3) == kComboDropDownList) {
  SetFont(grid->GetFont());
  // Only a case-sensitive match selects an option. Otherwise a drop-down keeps the text as typed,
  // and a drop-list starts with nothing selected.
  const int match = FindString(wxString::FromUTF8(text), true);
  if (match != wxNOT_FOUND) SetSelection(match);
  else if (!dropList_) ChangeValue(wxString::FromUTF8(text));
  // A drop-list handles its keys and focus on itself; a drop-down gets a CComboEdit pushed onto
  // its handlers for that.
  if (dropList_) {
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (!EndingKey(e.GetKeyCode(), e.ControlDown())) e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, &CInPlaceList::OnKillFocus, this);
  } else {
    edit_ = new CComboEdit(this);
  }
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_ESCAPE || !EndingKey(WXK_ESCAPE, false)) e.Skip();
  });
  EditOpened();
  SetFocus();
  Type(firstChar);
  // Dropped once the list is on screen.
  CallAfter([this] {
    // The popup waits until the control is shown, and it is skipped if the edit ended first.
    if (!ended_) Popup();
  });
}

CInPlaceList::~CInPlaceList() {
  // The handler pushed by CComboEdit is popped before the combo box is destroyed; wx expects
  // pushed handlers to be removed first.
  if (edit_) {
    RemoveEventHandler(edit_);
    delete edit_;
  }
}

void CInPlaceList::Type(unsigned ch) {
  // A drop-list has no text to type, so the key is ignored.
  if (!dropList_) ApplyFirstChar(*this, ch);
}

bool CInPlaceList::EndingKey(int code, bool ctrl) {
  switch (code) {
    case WXK_ESCAPE:
      if (!dropList_) ChangeValue(wxString::FromUTF8(initial_));
      else SetSelection(FindString(wxString::FromUTF8(initial_), true));
      lastKey_ = kKeyEscape;
      break;
    case WXK_TAB: lastKey_ = kKeyTab; break;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: lastKey_ = kKeyReturn; break;
    case WXK_PAGEUP: case WXK_PAGEDOWN: case WXK_LEFT: case WXK_RIGHT: case WXK_UP: case WXK_DOWN:
      // Without Ctrl, arrows and page keys return false and are passed on, so the combo box moves
      // through its choices.
      if (!ctrl) return false;
      lastKey_ = GridKeyOf(code);
      break;
    default: return false;
  }
  EndEdit();
  return true;
}

void CInPlaceList::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  // The list's own popup takes the focus for a moment: that is not leaving the editor.
  wxWindow* to = event.GetWindow();
  // A loss with no known target does not end the edit. Only a window outside the combo box ends
  // it.
  if (to && to != this && !IsDescendant(to)) EndEdit();
}

void CInPlaceList::EndEdit() {
  if (ended_) return;
  ended_ = true;
  EditClosed();
  // The popup is closed before the text is read and the control is hidden.
  Dismiss();
  std::string text = GetValue().ToStdString(wxConvUTF8);
  Hide();
  taken_ = grid_->EditorEnded(this, row_, col_, text, lastKey_);
  if (wxTheApp) wxTheApp->ScheduleForDestruction(this);
  else Destroy();
}

CComboEdit::CComboEdit(CInPlaceList* list) : list_(list) {
  // Being pushed onto the list's handlers, this sees the list's key and focus events before the
  // list's own handlers. Keys that do not end the edit are passed on.
  Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (!list_->EndingKey(e.GetKeyCode(), e.ControlDown())) e.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    wxWindow* to = e.GetWindow();
    // As in CInPlaceList::OnKillFocus, only a known target outside the list ends the edit.
    if (to && to != list_ && !list_->IsDescendant(to)) list_->EndEdit();
  });
  list->PushEventHandler(this);
}

}  // namespace widgets
