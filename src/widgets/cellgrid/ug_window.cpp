/*
 * Hosts a cell grid model in wxWidgets windows: CUGWindow owns four painted part windows (cells,
 * top heading, side heading, corner), a sheet-tab strip, two scroll bars, a hint popup and the
 * in-cell editors, and lays them out from the rectangles the grid keeps in its sheet. Paint,
 * mouse, key and focus events arriving at the parts are turned into the grid's own flags and
 * virtual keys and handed to one input object per section. The grid calls back into CUGWindow to
 * refresh, capture the mouse, scroll, and show drop lists, hints, menus and dialogs. The editors
 * are text controls that run each typed character through the data source's and the grid's checks
 * before inserting it, and end an edit through CUGCtrl::EndCellEdit, which can refuse and keep the
 * edit open. Drag and drop, find and replace, tracking windows and printing are thin bridges from
 * the grid's calls to the matching wxWidgets classes.
 */
#include "widgets/cellgrid/ug_window.h"

#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "gridmodel/ug_maskedit.h"
#include "gridmodel/ug_print.h"
#include "platform/messages.h"
#include "widgets/painter_wx.h"

using namespace gridmodel;

namespace widgets {

namespace {
// Window ids for the parts, scroll bars, tab strip and editors, given to each child window when it
// is created below.
enum { kCellAreaId = 1, kTopId = 2, kSideId = 3, kCornerId = 4, kTabsId = 5, kVScrollId = 6, kHScrollId = 7, kEditId = 123,
       kMaskedId = 124, kListId = 125 };

// Packs the mouse event's button and modifier state into the grid's UG_MK_* bit set; with Shift
// held and the left button down the result is UG_MK_LBUTTON | UG_MK_SHIFT.
unsigned MouseFlags(const wxMouseEvent& e) {
  unsigned f = 0;
  if (e.LeftIsDown()) f |= UG_MK_LBUTTON;
  if (e.RightIsDown()) f |= UG_MK_RBUTTON;
  if (e.ShiftDown()) f |= UG_MK_SHIFT;
  if (e.ControlDown()) f |= UG_MK_CONTROL;
  return f;
}
// Converts a grid rectangle to a wxRect, clamping an inverted width or height to 0, so left 10
// with right 5 gives a zero-wide rectangle rather than a negative size.
wxRect ToWx(const UGRect& r) { return wxRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())); }
}  // namespace

// Maps a toolkit key code to the grid's virtual key, folding the numeric-pad variants onto the
// main keys; any key with no mapping returns 0, which callers read as having no virtual key.
unsigned VirtualKey(const wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return UG_VK_LEFT;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return UG_VK_RIGHT;
    case WXK_UP: case WXK_NUMPAD_UP: return UG_VK_UP;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return UG_VK_DOWN;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return UG_VK_PRIOR;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return UG_VK_NEXT;
    case WXK_HOME: case WXK_NUMPAD_HOME: return UG_VK_HOME;
    case WXK_END: case WXK_NUMPAD_END: return UG_VK_END;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return UG_VK_RETURN;
    case WXK_TAB: return UG_VK_TAB;
    case WXK_ESCAPE: return UG_VK_ESCAPE;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return UG_VK_DELETE;
    case WXK_BACK: return UG_VK_BACK;
    case WXK_F2: return UG_VK_F2;
    default: {
      // Letters, digits and the space have virtual keys of their own code; other characters
      // (such as '(' whose code is the Down key's) come only as characters.
      const int k = event.GetKeyCode();
      if (k == ' ' || (k >= '0' && k <= '9')) return static_cast<unsigned>(k);
      // Lower-case letters are upper-cased, so 'a' and 'A' both give the virtual key 'A'.
      if ((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z')) return static_cast<unsigned>(std::toupper(k));
      return 0;
    }
  }
}

// ---- part windows ----

UGPartWnd::UGPartWnd(CUGWindow* owner, int section, wxWindowID id)
    : wxWindow(owner, id, wxDefaultPosition, wxSize(0, 0), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      owner_(owner), section_(section) {
  // The paint background style lets the paint handler use buffered DCs and fill every pixel
  // itself, with no erase pass.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &UGPartWnd::OnPaint, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION,
                    wxEVT_MOUSEWHEEL})
    Bind(type, &UGPartWnd::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &UGPartWnd::OnCaptureLost, this);
  Bind(wxEVT_HELP, &UGPartWnd::OnHelp, this);
  // Only the cell area takes keyboard input and tracks focus; the headings and the corner respond
  // only to the mouse and to help.
  if (section == UG_GRID) {
    Bind(wxEVT_KEY_DOWN, &UGPartWnd::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &UGPartWnd::OnKeyUp, this);
    Bind(wxEVT_CHAR, &UGPartWnd::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &UGPartWnd::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &UGPartWnd::OnFocus, this);
  }
}

void UGPartWnd::SetTracker(const UGRect& r) {
  if (r == tracker_) return;
  tracker_ = r;
  Refresh(false);
}

void UGPartWnd::OnPaint(wxPaintEvent&) {
  CUGCtrl& g = owner_->Grid();
  // The cell area paints through a bitmap of its own when the grid asks for off-screen drawing.
  std::unique_ptr<wxDC> dcHolder;
  // An off-screen drawing setting of exactly 1 forces a wxBufferedPaintDC on the cell area; any
  // other value, and every other part, uses wxAutoBufferedPaintDC, which buffers only where the
  // platform does not already double-buffer.
  if (section_ == UG_GRID && g.GetOffscreenDrawing() == 1) dcHolder = std::make_unique<wxBufferedPaintDC>(this);
  else dcHolder = std::make_unique<wxAutoBufferedPaintDC>(this);
  wxDC& dc = *dcHolder;
  const wxSize size = GetClientSize();
  WxPainter p(dc);
  p.SetFont(FontFromWx(GetFont()));
  // With painting switched off in the sheet the part shows only the button-face colour.
  if (!g.Sheet().paintMode) {
    p.FillRect(Rect{0, 0, size.x, size.y}, Colour::System(SysColour::ButtonFace));
    return;
  }
  switch (section_) {
    case UG_GRID: {
      wxRect box = GetUpdateRegion().GetBox();
      // An empty update box falls back to the whole client area, so every visible cell is hinted
      // for the paint.
      if (box.IsEmpty()) box = wxRect(size);
      HintCellsIn(g, UGRect{box.x, box.y, box.GetRight() + 1, box.GetBottom() + 1});
      // TakeSkipFocus is read once per cell-area paint; when it is set, the focus rectangle is
      // left out of this paint even if the part holds the focus.
      const bool skip = owner_->TakeSkipFocus();
      PaintCellArea(g, p, size.x, size.y, !skip && (HasFocus() || FindFocus() == this));
      // The tracker rectangle set by SetTracker is drawn as a solid black bar over the cells
      // whenever it has any width or height.
      if (tracker_.Width() > 0 || tracker_.Height() > 0)
        p.FillRect(Rect{tracker_.left, tracker_.top, tracker_.right, tracker_.bottom}, Colour::Rgb(0, 0, 0));
      break;
    }
    case UG_TOPHEADING:
      PaintTopHeading(g, p, size.x, size.y, owner_->TopInput().DragCol(), owner_->TopInput().DropCol());
      break;
    case UG_SIDEHEADING: PaintSideHeading(g, p, size.x, size.y); break;
    default: PaintCorner(g, p, size.x, size.y); break;
  }
}

void UGPartWnd::OnMouse(wxMouseEvent& e) {
  CUGCtrl& g = owner_->Grid();
  // The grid's Shift and Ctrl state is updated on every mouse event, so the handlers below see the
  // current modifiers.
  g.SetKeyState(e.ShiftDown(), e.ControlDown());
  const int x = e.GetX(), y = e.GetY();
  const unsigned f = MouseFlags(e);
  const wxEventType t = e.GetEventType();
  // A press ends the edit in progress before it goes anywhere: the focus change that would end
  // it comes only after the press, which the grid ignores while editing. A refused edit keeps
  // the focus and the press is dropped.
  if ((t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK || t == wxEVT_RIGHT_DOWN) && g.IsEditing() &&
      !CommitOpenEdits(this))
    return;
  if (section_ == UG_GRID) {
    // Each section routes the same event types to its own input object with the flags computed
    // above; the wheel is normalised to 120 per notch, so a rotation of 60 with a wheel delta of
    // 60 gives 120.
    UGCellAreaInput& in = owner_->CellInput();
    if (t == wxEVT_LEFT_DOWN) in.LButtonDown(x, y, f);
    else if (t == wxEVT_LEFT_UP) in.LButtonUp(x, y, f);
    else if (t == wxEVT_LEFT_DCLICK) in.LButtonDblClk(x, y, f);
    else if (t == wxEVT_RIGHT_DOWN) in.RButtonDown(x, y, f);
    else if (t == wxEVT_RIGHT_UP) in.RButtonUp(x, y, f);
    else if (t == wxEVT_MOTION) in.MouseMove(x, y, f);
    else if (t == wxEVT_MOUSEWHEEL) in.Wheel(e.GetWheelRotation() * 120 / std::max(1, e.GetWheelDelta()));
  } else if (section_ == UG_TOPHEADING) {
    UGTopHeadingInput& in = owner_->TopInput();
    if (t == wxEVT_LEFT_DOWN) in.LButtonDown(x, y, f);
    else if (t == wxEVT_LEFT_UP) in.LButtonUp(x, y, f);
    else if (t == wxEVT_LEFT_DCLICK) in.LButtonDblClk(x, y, f);
    else if (t == wxEVT_RIGHT_DOWN) in.RButtonDown(x, y, f);
    else if (t == wxEVT_RIGHT_UP) in.RButtonUp(x, y, f);
    else if (t == wxEVT_MOTION) in.MouseMove(x, y, f);
  } else if (section_ == UG_SIDEHEADING) {
    UGSideHeadingInput& in = owner_->SideInput();
    if (t == wxEVT_LEFT_DOWN) in.LButtonDown(x, y, f);
    else if (t == wxEVT_LEFT_UP) in.LButtonUp(x, y, f);
    else if (t == wxEVT_LEFT_DCLICK) in.LButtonDblClk(x, y, f);
    else if (t == wxEVT_RIGHT_DOWN) in.RButtonDown(x, y, f);
    else if (t == wxEVT_RIGHT_UP) in.RButtonUp(x, y, f);
    else if (t == wxEVT_MOTION) in.MouseMove(x, y, f);
  } else {
    UGCornerInput& in = owner_->CornerInput();
    // The corner input needs the part's size on moves, so the size is measured here for every
    // event.
    const wxSize s = GetClientSize();
    if (t == wxEVT_LEFT_DOWN) in.LButtonDown(x, y, f);
    else if (t == wxEVT_LEFT_UP) in.LButtonUp(x, y, f);
    else if (t == wxEVT_LEFT_DCLICK) in.LButtonDblClk(x, y, f);
    else if (t == wxEVT_RIGHT_DOWN) in.RButtonDown(x, y, f);
    else if (t == wxEVT_RIGHT_UP) in.RButtonUp(x, y, f);
    else if (t == wxEVT_MOTION) in.MouseMove(x, y, f, s.x, s.y);
  }
  // Hints follow the pointer only while no button is held, so a drag does not set tooltips.
  if (t == wxEVT_MOTION && !e.ButtonIsDown(wxMOUSE_BTN_ANY)) UpdateHint(x, y);
  // Wheel events outside the cell area are skipped on to the parent; the cell area consumes its
  // own.
  if (t == wxEVT_MOUSEWHEEL && section_ != UG_GRID) e.Skip();
}

// Keeps one tooltip per cell or heading under the pointer, remembering the last one in hintCol_
// and hintRow_; -2 in both means no tip is being tracked, distinct from the -1 a hit test may
// report.
void UGPartWnd::UpdateHint(int x, int y) {
  CUGCtrl& g = owner_->Grid();
  if (!g.Sheet().enableHints) {
    // Switching hints off removes a tooltip that is still set, once, and then marks none as
    // tracked.
    if (hintCol_ != -2) UnsetToolTip();
    hintCol_ = hintRow_ = -2;
    return;
  }
  int col = -1;
  long row = -1;
  UGRect r;
  bool on = true;
  // The corner section has no hit test, so there on stays true with column and row at -1.
  if (section_ == UG_GRID) {
    on = g.GetCellFromPoint(x, y, &col, &row) == 0;
  } else if (section_ == UG_TOPHEADING) {
    int hr = -1;
    on = owner_->TopInput().HitTest(x, y, &col, &hr, &r);
    row = hr;
  } else if (section_ == UG_SIDEHEADING) {
    on = owner_->SideInput().HitTest(x, y, &col, &row, &r);
  }
  // Moves within the same cell do nothing, so the tooltip is not reset on every pixel.
  if (on && col == hintCol_ && row == hintRow_) return;
  hintCol_ = on ? col : -2;
  hintRow_ = on ? row : -2;
  std::string text;
  // A tip shows for a cell the grid gives a text for; elsewhere none.
  if (on && g.OnGetHintText(col, row, section_, &text) == 1 && !text.empty()) SetToolTip(wxString::FromUTF8(text));
  else UnsetToolTip();
}

void UGPartWnd::OnHelp(wxHelpEvent& e) {
  CUGCtrl& g = owner_->Grid();
  // Help asked for from the keyboard has no pointer position, so (-1, -1) is passed down instead.
  const bool fromKey = e.GetOrigin() == wxHelpEvent::Origin_Keyboard;
  const wxPoint p = fromKey ? wxPoint(-1, -1) : ScreenToClient(e.GetPosition());
  int col = -1;
  long row = -1;
  UGRect r;
  switch (section_) {
    // The cell area handles help through its input object and never reaches RequestGridHelp here.
    case UG_GRID: owner_->CellInput().Help(fromKey, p.x, p.y); return;
    case UG_TOPHEADING: {
      int hr = -1;
      // A miss on a heading leaves column -1 with row -1, so the help request names no cell.
      if (owner_->TopInput().HitTest(p.x, p.y, &col, &hr, &r)) row = hr;
      else col = -1;
      break;
    }
    case UG_SIDEHEADING:
      if (!owner_->SideInput().HitTest(p.x, p.y, &col, &row, &r)) col = -1, row = -1;
      break;
    default: break;
  }
  RequestGridHelp(g, *owner_, col, row, section_);
}

void UGPartWnd::OnKeyDown(wxKeyEvent& e) {
  CUGCtrl& g = owner_->Grid();
  // Unmodified F1 asks for help on the current cell as from the keyboard; the event is not
  // skipped, so nothing further handles that F1.
  if (e.GetKeyCode() == WXK_F1 && !e.HasAnyModifiers()) {
    owner_->CellInput().Help(true, 0, 0);
    return;
  }
  g.SetKeyState(e.ShiftDown(), e.ControlDown());
  const unsigned key = VirtualKey(e);
  if (key == UG_VK_TAB && !g.IsEditing()) {
    // Tab is the grid's own key only when a grid takes it; otherwise it moves the focus.
    owner_->CellInput().KeyDown(key);
    return;
  }
  // Keys with a virtual key go to the cell input; those that also type characters (letters,
  // digits, space, Return, Backspace) or have no mapping are skipped so the toolkit generates the
  // char event OnChar needs, Delete and Escape are skipped too, and navigation keys are consumed
  // here.
  if (key != 0) owner_->CellInput().KeyDown(key);
  if (key == 0 || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == UG_VK_SPACE ||
      key == UG_VK_RETURN || key == UG_VK_BACK)
    e.Skip();  // characters follow as char events
  else if (key == UG_VK_DELETE || key == UG_VK_ESCAPE)
    e.Skip();
}

void UGPartWnd::OnKeyUp(wxKeyEvent& e) {
  // Key releases reach the cell input even when unmapped, as virtual key 0, and are always skipped
  // on.
  owner_->CellInput().KeyUp(VirtualKey(e));
  e.Skip();
}

void UGPartWnd::OnChar(wxKeyEvent& e) {
  // The Unicode key is preferred so non-ASCII characters arrive whole; WXK_NONE there falls back
  // to the raw key code.
  const int code = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : e.GetKeyCode();
  // Tab was already handled in OnKeyDown and is dropped here.
  if (code == WXK_TAB) return;
  // Only code points in the Unicode range reach the cell input; Delete, which can also come as a
  // char event, is left out.
  if (code > 0 && code < 0x110000 && code != WXK_DELETE) owner_->CellInput().Char(static_cast<unsigned>(code));
}

void UGPartWnd::OnFocus(wxFocusEvent& e) {
  // Gaining or losing focus changes how the current cell draws, so it is added to the cell-area
  // hints and the part repainted; the event is skipped so the toolkit still sees the focus change.
  if (e.GetEventType() == wxEVT_SET_FOCUS) owner_->CellInput().FocusGained();
  else owner_->CellInput().FocusLost();
  CUGCtrl& g = owner_->Grid();
  g.CellAreaHints().AddCell(g.GetCurrentCol(), g.GetCurrentRow());
  Refresh(false);
  e.Skip();
}

// Losing the capture mid-drag stops the auto-scroll timer, since no button release will arrive at
// this window.
void UGPartWnd::OnCaptureLost(wxMouseCaptureLostEvent&) { owner_->StopAutoScroll(); }

// ---- sheet tabs and the thumb hint ----

UGTabWnd::UGTabWnd(CUGWindow* owner)
    : wxWindow(owner, kTabsId, wxDefaultPosition, wxSize(0, 0), wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN),
      owner_(owner) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &UGTabWnd::OnPaint, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_MOTION})
    Bind(type, &UGTabWnd::OnMouse, this);
  // A lost capture ends a tab drag as a left-button release would.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { owner_->Grid().Tabs().LButtonUp(*owner_); });
  Bind(wxEVT_HELP, [this](wxHelpEvent&) {
    CUGCtrl& g = owner_->Grid();
    RequestGridHelp(g, *owner_, g.GetCurrentCol(), g.GetCurrentRow(), UG_TAB);
  });
}

void UGTabWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  WxPainter p(dc);
  if (!owner_->Grid().Sheet().paintMode) {
    p.FillRect(Rect{0, 0, size.x, size.y}, Colour::System(SysColour::ButtonFace));
    return;
  }
  owner_->Grid().Tabs().Paint(p, size.x, size.y);
}

void UGTabWnd::OnMouse(wxMouseEvent& e) {
  CUGTab& tabs = owner_->Grid().Tabs();
  const wxEventType t = e.GetEventType();
  // A double click on a tab is handled as another press.
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) tabs.LButtonDown(e.GetX(), e.GetY(), *owner_);
  else if (t == wxEVT_LEFT_UP) tabs.LButtonUp(*owner_);
  else if (t == wxEVT_RIGHT_DOWN) tabs.RButtonDown(e.GetX(), e.GetY(), *owner_);
  else if (t == wxEVT_MOTION) tabs.MouseMove(e.GetX(), e.GetY(), *owner_);
}

UGHintWnd::UGHintWnd(CUGWindow* owner) : wxPopupWindow(owner, wxBORDER_SIMPLE), owner_(owner) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &UGHintWnd::OnPaint, this);
}

// Stores the font and measures its line height from "Xy" plus 3 pixels; an invalid font leaves
// both unchanged.
void UGHintWnd::SetHintFont(const wxFont& font) {
  if (!font.IsOk()) return;
  SetFont(font);
  wxClientDC dc(this);
  dc.SetFont(font);
  textHeight_ = dc.GetTextExtent("Xy").y + 3;
}

void UGHintWnd::PlaceAt(int x, int y, int minWidth, int flags) {
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  const wxSize text = dc.GetTextExtent(wxString::FromUTF8(text_));
  // Without a hint font set through SetHintFont, the height falls back to one line of the current
  // font.
  if (textHeight_ <= 0) textHeight_ = dc.GetTextExtent("X").y;
  const int height = textHeight_ + 2;  // and the border
  const wxSize client = owner_->GetClientSize();
  // PlaceHint fits the hint rectangle into the owner's client area near (x, y), at least minWidth
  // wide and aligned by the UG_HINT_* flags; the result is moved to screen coordinates because the
  // popup is a top-level window.
  const UGRect r = PlaceHint(x, y, minWidth, text.x, height, flags, client.x, client.y);
  const wxPoint at = owner_->ClientToScreen(wxPoint(r.left, r.top));
  SetSize(at.x, at.y, r.Width(), r.Height());
  if (!IsShown()) Show();
  // Refresh followed by Update repaints at once, so a hint moved during thumb tracking shows its
  // new text before the next scroll event.
  Refresh();
  Update();
}

void UGHintWnd::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The hint paints nothing while the sheet's painting is off.
  if (!owner_->Grid().Sheet().paintMode) return;
  const wxSize size = GetClientSize();
  dc.SetBrush(wxBrush(backColour_));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(GetFont());
  dc.SetTextForeground(textColour_);
  dc.DrawLabel(wxString::FromUTF8(text_), wxRect(size), wxALIGN_CENTER);
}

// ---- the control ----

CUGWindow::CUGWindow(wxWindow* parent, wxWindowID id, CUGCtrl* grid, const wxPoint& pos, const wxSize& size,
                     bool created)
    : wxWindow(parent, id, pos, size, wxBORDER_SUNKEN | wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      grid_(grid), cellInput_(*grid, *this), topInput_(*grid, *this), sideInput_(*grid, *this),
      cornerInput_(*grid, *this), timer_(this) {
  // The children are created before the grid is given the view, so they exist for any layout the
  // grid does from then on.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  parts_[0] = new UGPartWnd(this, UG_GRID, kCellAreaId);
  parts_[1] = new UGPartWnd(this, UG_TOPHEADING, kTopId);
  parts_[2] = new UGPartWnd(this, UG_SIDEHEADING, kSideId);
  parts_[3] = new UGPartWnd(this, UG_CORNERBUTTON, kCornerId);
  tabs_ = new UGTabWnd(this);
  vbar_ = new wxScrollBar(this, kVScrollId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  hbar_ = new wxScrollBar(this, kHScrollId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  hint_ = new UGHintWnd(this);
  // Help on either scroll bar asks about the current cell, naming the bar as the section.
  for (wxScrollBar* bar : {vbar_, hbar_})
    bar->Bind(wxEVT_HELP, [this, bar](wxHelpEvent&) {
      RequestGridHelp(*grid_, *this, grid_->GetCurrentCol(), grid_->GetCurrentRow(),
                      bar == vbar_ ? UG_VSCROLL : UG_HSCROLL);
    });
  edit_ = new CUGEdit(this);
  masked_ = new CUGMaskedEdit(this);
  Bind(wxEVT_SIZE, &CUGWindow::OnSize, this);
  Bind(wxEVT_PAINT, &CUGWindow::OnPaint, this);
  Bind(wxEVT_SCROLL_TOP, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_BOTTOM, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_LINEUP, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_LINEDOWN, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_PAGEUP, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_PAGEDOWN, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_THUMBTRACK, &CUGWindow::OnScroll, this);
  Bind(wxEVT_SCROLL_THUMBRELEASE, &CUGWindow::OnScroll, this);
  Bind(wxEVT_TIMER, &CUGWindow::OnTimer, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { FocusCellArea(); });
  // The bars' preferred thickness is written to the sheet before the grid is initialised, so its
  // layout reserves their room.
  CUGGridInfo& s = grid_->Sheet();
  s.vScrollWidth = vbar_->GetBestSize().x;
  s.hScrollHeight = hbar_->GetBestSize().y;
  // SetView and SetBuiltinEditors give the grid this window and the two built-in editors; the
  // destructor and DetachGrid clear both.
  grid_->SetView(this);
  grid_->SetBuiltinEditors(edit_, masked_);
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    e.Skip();
    grid_->SystemColoursChanged();
    RefreshAllParts();
  });
  const wxFont font = parent ? parent->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // created selects InitCreatedGrid for grids built through CreateGrid; other grids are
  // initialised with the parent's font, or the default GUI font when there is no parent or its
  // font is invalid.
  if (created) grid_->InitCreatedGrid();
  else grid_->InitGrid(FontFromWx(font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)));
  const wxSize client = GetClientSize();
  // The grid learns the client size last, once the view and all parts exist.
  grid_->SetClientSize(client.x, client.y);
}

CUGWindow::~CUGWindow() {
  timer_.Stop();
  // The find dialog is deleted here if still open; otherwise its close event has already cleared
  // findDialog_.
  delete findDialog_;
  // The destroy binding on the tracking window is removed so that window's later destruction no
  // longer calls into this one.
  if (tracking_) tracking_->Unbind(wxEVT_DESTROY, &CUGWindow::OnTrackingDestroyed, this);
  // After DetachGrid the view and editors were already cleared from the grid, so the grid is not
  // touched again.
  if (detached_) return;
  // The view is cleared only while the grid still points here, leaving a view set by another
  // window alone.
  if (grid_->GetView() == this) grid_->SetView(nullptr);
  grid_->SetBuiltinEditors(nullptr, nullptr);
}

// Puts a grid window in place of a dialog's placeholder control, taking over its id, position,
// size, sizer slot and tab position; returns nullptr when there is no dialog, no child with that
// id, or the id names the dialog itself.
CUGWindow* CUGWindow::AttachToDialogItem(wxWindow* dialog, wxWindowID id, CUGCtrl* grid) {
  wxWindow* placeholder = dialog ? dialog->FindWindow(id) : nullptr;
  if (!placeholder || placeholder == dialog) return nullptr;
  wxWindow* parent = placeholder->GetParent();
  const wxRect rect = placeholder->GetRect();
  // The placeholder gives up its id first, so afterwards the grid window is the one found by that
  // id.
  placeholder->SetId(wxID_ANY);
  auto* window = new CUGWindow(parent, id, grid, rect.GetPosition(), rect.GetSize());
  if (wxSizer* sizer = placeholder->GetContainingSizer()) {
    sizer->Replace(placeholder, window);
    // The minimum size is copied so the sizer keeps giving the grid the room the placeholder had.
    window->SetMinSize(placeholder->GetMinSize());
  }
  window->MoveAfterInTabOrder(placeholder);
  // The placeholder is destroyed only after its rectangle, sizer slot and tab position have been
  // taken from it.
  placeholder->Destroy();
  if (wxSizer* top = parent->GetSizer()) top->Layout();
  return window;
}

CUGWindow* CUGWindow::CreateGrid(wxWindow* parent, wxWindowID id, const wxRect& rect, CUGCtrl* grid) {
  if (!parent || !grid) return nullptr;
  return new CUGWindow(parent, id, grid, rect.GetPosition(), rect.GetSize(), true);
}

// Cuts the grid loose and destroys this window; a second call returns false and does nothing. An
// open edit is cancelled first so no editor is left holding a cell.
bool CUGWindow::DetachGrid() {
  if (detached_) return false;
  detached_ = true;
  if (grid_->IsEditing()) grid_->CancelCellEdit();
  if (grid_->GetView() == this) grid_->SetView(nullptr);
  grid_->SetBuiltinEditors(nullptr, nullptr);
  Destroy();
  return true;
}

// Returns 1 when the layout already has the wanted direction, and 0 after switching this window
// and every child and repainting.
int CUGWindow::SetRightToLeftLayout(bool on) {
  const wxLayoutDirection want = on ? wxLayout_RightToLeft : wxLayout_LeftToRight;
  if (GetLayoutDirection() == want) return 1;
  SetLayoutDirection(want);
  for (wxWindow* w : std::initializer_list<wxWindow*>{parts_[0], parts_[1], parts_[2], parts_[3], tabs_, vbar_, hbar_,
                                                      hint_, edit_, masked_})
    if (w) {
      w->SetLayoutDirection(want);
      w->Refresh();
    }
  Refresh();
  Update();
  return 0;
}

namespace {
// The caller's window takes a part's place; the grid's own goes.
template <class W>
int ReplaceWindow(W*& slot, W* with, CUGCtrl& grid) {
  // Returns 1 and changes nothing for a null window or the one already in place; otherwise the old
  // window is destroyed, the slot takes the caller's, and the grid lays its parts out again.
  if (!with || with == slot) return 1;
  if (slot) slot->Destroy();
  slot = with;
  grid.ArrangeParts();
  return 0;
}
}  // namespace

int CUGWindow::ReplacePart(int index, UGPartWnd* part) { return ReplaceWindow(parts_[index], part, *grid_); }
int CUGWindow::ReplaceVScroll(wxScrollBar* bar) { return ReplaceWindow(vbar_, bar, *grid_); }
int CUGWindow::ReplaceHScroll(wxScrollBar* bar) { return ReplaceWindow(hbar_, bar, *grid_); }
int CUGWindow::ReplaceTabs(UGTabWnd* tabs) { return ReplaceWindow(tabs_, tabs, *grid_); }

// UG_TAB maps to the tab strip, the four part sections to their windows, and any other section to
// nullptr, which callers check.
wxWindow* CUGWindow::PartWindow(int section) const {
  if (section == UG_TAB) return tabs_;
  return Part(section);
}

UGPartWnd* CUGWindow::Part(int section) const {
  switch (section) {
    case UG_GRID: return parts_[0];
    case UG_TOPHEADING: return parts_[1];
    case UG_SIDEHEADING: return parts_[2];
    case UG_CORNERBUTTON: return parts_[3];
    default: return nullptr;
  }
}

// Each resize passes the new client size to the grid and repaints everything; skipping lets other
// size handlers run.
void CUGWindow::OnSize(wxSizeEvent& e) {
  const wxSize client = GetClientSize();
  grid_->SetClientSize(client.x, client.y);
  RefreshAllParts();
  e.Skip();
}

void CUGWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const CUGGridInfo& s = grid_->Sheet();
  // The square between the two scroll bars.
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  const wxSize c = GetClientSize();
  // rects[0] is the cell area; the block from its right and bottom edges to the client's far
  // corner is filled with the button-face colour.
  dc.DrawRectangle(s.rects[0].right, s.rects[0].bottom, c.x - s.rects[0].right, c.y - s.rects[0].bottom);
}

// Applies the grid's rectangles: 0 to 3 to the four parts, 5 to the vertical bar, 6 to the
// horizontal bar and, through TabsArranged, 4 to the tab strip; a bar or strip with an empty
// rectangle is hidden rather than sized.
void CUGWindow::PartsArranged() {
  const CUGGridInfo& s = grid_->Sheet();
  parts_[0]->SetSize(ToWx(s.rects[0]));
  parts_[1]->SetSize(ToWx(s.rects[1]));
  parts_[2]->SetSize(ToWx(s.rects[2]));
  parts_[3]->SetSize(ToWx(s.rects[3]));
  const UGRect& v = s.rects[5];
  const UGRect& h = s.rects[6];
  vbar_->Show(v.Width() > 0 && v.Height() > 0);
  hbar_->Show(h.Width() > 0 && h.Height() > 0);
  if (vbar_->IsShown()) vbar_->SetSize(ToWx(v));
  if (hbar_->IsShown()) hbar_->SetSize(ToWx(h));
  TabsArranged();
}

void CUGWindow::TabsArranged() {
  const CUGGridInfo& s = grid_->Sheet();
  const UGRect& h = s.rects[6];
  const UGRect& t = s.rects[4];
  // The horizontal bar's rectangle is reapplied here together with the tabs', so a call made on
  // its own, without PartsArranged, places both.
  hbar_->Show(h.Width() > 0 && h.Height() > 0);
  if (hbar_->IsShown()) hbar_->SetSize(ToWx(h));
  tabs_->Show(t.Width() > 0 && t.Height() > 0);
  if (tabs_->IsShown()) tabs_->SetSize(ToWx(t));
  tabs_->Refresh(false);
}

void CUGWindow::RefreshTabs() { tabs_->Refresh(false); }

// Maps the sheet's scroll position onto the two bars in one of three vertical schemes, then
// reports each change of top row or left column to the grid once through OnViewScrolled.
void CUGWindow::UpdateScrollBars() {
  const CUGGridInfo& s = grid_->Sheet();
  const long T = s.maxTopRow;
  // The vertical page is how many default-height rows fit: a 400-pixel grid with 20-pixel rows
  // gives 20, and both the divisor and the page are kept at least 1.
  const int page = std::max(1, s.gridHeight / std::max(1, s.defRowHeight));
  if (s.vScrollMode == 2) {
    // Three positions with the thumb held in the middle; a release picks row 0, 1 or 2.
    vScale_ = 1.0;
    vbar_->SetScrollbar(1, 1, 3, 1);
  } else if (T > 1000) {
    vScale_ = T * 0.001;
    vbar_->SetScrollbar(static_cast<int>(s.topRow / vScale_), 1, 1001, 1);
  } else {
    vScale_ = 1.0;
    // Here the position counts rows past the locked ones: with maxTopRow 100, 2 locked rows and a
    // page of 20, the range is 118 and top row 10 puts the thumb at 8.
    vbar_->SetScrollbar(static_cast<int>(s.topRow - s.numLockRows), page,
                        static_cast<int>(std::max(0L, T - s.numLockRows)) + page, page);
  }
  const int hpage = std::max(1, (s.gridWidth - s.lockColWidth) / std::max(1, s.defColWidth));
  // Columns always use the direct scheme, offset by the locked columns, with the page counted in
  // default column widths of the unlocked width.
  hbar_->SetScrollbar(s.leftCol - s.numLockCols, hpage, std::max(0, s.maxLeftCol - s.numLockCols) + hpage, hpage);
  // shownTop_ and shownLeft_ hold the last reported values, so repeated updates at the same
  // position send no notification.
  if (s.topRow != shownTop_) {
    const long old = shownTop_;
    shownTop_ = s.topRow;
    grid_->OnViewScrolled(UG_VSCROLL, static_cast<int>(old), static_cast<int>(s.topRow));
  }
  if (s.leftCol != shownLeft_) {
    const int old = shownLeft_;
    shownLeft_ = s.leftCol;
    grid_->OnViewScrolled(UG_HSCROLL, old, s.leftCol);
  }
}

void CUGWindow::OnScroll(wxScrollEvent& e) {
  CUGGridInfo& s = grid_->Sheet();
  // A scroll bar event first moves the focus to the cell area if it is not already there.
  if (!CellAreaHasFocus()) FocusCellArea();
  // moveType marks the moves made below as scroll moves and is set back to UG_MOVE_KEYS once they
  // are done.
  s.moveType = UG_MOVE_SCROLL;
  const wxEventType t = e.GetEventType();
  const bool vertical = e.GetOrientation() == wxVERTICAL;
  const int pos = e.GetPosition();
  // The move codes 0 to 5 stand for line up, line down, page up, page down, top and bottom,
  // matching the branches below.
  auto move = [&](int how) { vertical ? grid_->MoveTopRow(how) : grid_->MoveLeftCol(how); };
  if (t == wxEVT_SCROLL_LINEUP) move(0);
  else if (t == wxEVT_SCROLL_LINEDOWN) move(1);
  else if (t == wxEVT_SCROLL_PAGEUP) move(2);
  else if (t == wxEVT_SCROLL_PAGEDOWN) move(3);
  else if (t == wxEVT_SCROLL_TOP) move(4);
  else if (t == wxEVT_SCROLL_BOTTOM) move(5);
  else if (t == wxEVT_SCROLL_THUMBRELEASE || t == wxEVT_SCROLL_THUMBTRACK) {
    // The row or column the thumb stands for: what a release makes the first in view.
    const bool threeWay = vertical && s.vScrollMode == 2;
    // Worked through: in the scaled scheme with vScale_ 50, thumb position 50 gives row 2500; in
    // the direct scheme with 2 locked rows, position 8 gives row 10; in the three-position mode
    // the position itself, 0 to 2, is used.
    const long track = threeWay ? pos
                       : vertical ? (vScale_ > 1.0 ? static_cast<long>(pos * vScale_) : pos + s.numLockRows)
                                  : pos + s.numLockCols;
    // Mode 1 makes the view follow the thumb while it is dragged; in other modes only the release
    // moves it.
    const bool follow = (vertical ? s.vScrollMode : s.hScrollMode) == 1;
    // The thumb hint is taken away when the thumb is let go.
    if (t == wxEVT_SCROLL_THUMBRELEASE) hint_->HideHint();
    if (t == wxEVT_SCROLL_THUMBRELEASE || follow) {
      if (vertical) grid_->SetTopRow(track);
      else grid_->SetLeftCol(static_cast<int>(track));
    }
    if (t == wxEVT_SCROLL_THUMBTRACK && (vertical ? s.enableVScrollHints : s.enableHScrollHints))
      ShowThumbHint(vertical, track);
  }
  s.moveType = UG_MOVE_KEYS;
  // A thumb the view does not follow stays where the pointer holds it until released.
  const bool held = t == wxEVT_SCROLL_THUMBTRACK && (vertical ? s.vScrollMode : s.hScrollMode) != 1;
  if (!held) UpdateScrollBars();
  // The side heading is repainted after every scroll event.
  parts_[2]->Refresh(false);
}

// Asks the grid for the text of the row or column the thumb stands for and shows it beside the
// bar: left of the vertical bar at the pointer's height, or above the horizontal bar at the
// pointer's x.
void CUGWindow::ShowThumbHint(bool vertical, long track) {
  const CUGGridInfo& s = grid_->Sheet();
  const wxPoint mouse = ScreenToClient(wxGetMousePosition());
  std::string text;
  if (vertical) {
    grid_->OnGetVScrollHintText(track, &text);
    hint_->SetHintText(text);
    hint_->PlaceAt(s.rects[5].left - 1, mouse.y, 40, UG_HINT_ALIGNRIGHT | UG_HINT_ALIGNVCENTER);
  } else {
    grid_->OnGetHScrollHintText(static_cast<int>(track), &text);
    hint_->SetHintText(text);
    hint_->PlaceAt(mouse.x, s.rects[6].top - 1, 20, UG_HINT_ALIGNCENTER | UG_HINT_ALIGNBOTTOM);
  }
}

// Repaints all four parts and the tabs without erasing, then resyncs the scroll bars, which may
// also report a scroll to the grid.
void CUGWindow::RefreshAllParts() {
  for (UGPartWnd* p : parts_) p->Refresh(false);
  tabs_->Refresh(false);
  UpdateScrollBars();
}

void CUGWindow::RefreshCellArea() {
  // The hints already name the cells; the paint adds the current cell.
  parts_[0]->Refresh(false);
}

void CUGWindow::RefreshHeading(bool side) { parts_[side ? 2 : 1]->Refresh(false); }

void CUGWindow::RefreshAfterMove() {
  RefreshAllParts();
}

void CUGWindow::FocusCellArea() {
  if (parts_[0]) parts_[0]->SetFocus();
}

// Text widths are measured in this window's client DC with the given font; MeasureTextWidth below
// falls back to the window's font when the grid has no font at that index.
int CUGWindow::MeasureFontTextWidth(const std::string& text, const FontDesc& font) {
  wxClientDC dc(this);
  dc.SetFont(FontToWx(font));
  return dc.GetTextExtent(wxString::FromUTF8(text)).x;
}

int CUGWindow::MeasureTextWidth(const std::string& text, int fontIndex) {
  wxClientDC dc(this);
  const FontDesc* f = grid_->GetFont(fontIndex);
  dc.SetFont(f ? FontToWx(*f) : GetFont());
  return dc.GetTextExtent(wxString::FromUTF8(text)).x;
}

// Builds a menu from the grid's popup items, an item with empty text becoming a separator, and
// runs it at the screen point (x, y); a chosen id goes back to the grid. Returns false only when
// there are no items, and true even if nothing was chosen.
bool CUGWindow::TrackPopupMenu(int x, int y) {
  const auto& items = grid_->GetPopupMenu();
  if (items.empty()) return false;
  wxMenu menu;
  for (const UGPopupItem& item : items) {
    if (item.text.empty()) menu.AppendSeparator();
    else menu.Append(static_cast<int>(item.id), wxString::FromUTF8(item.text));
  }
  const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxPoint(x, y)));
  if (chosen != wxID_NONE) grid_->PopupMenuCommand(static_cast<unsigned>(chosen));
  return true;
}

// The drop list: a transient popup holding a list box; a choice or a dismissal reports once.
class UGDropPopup : public wxPopupTransientWindow {
 public:
  explicit UGDropPopup(CUGWindow* owner) : wxPopupTransientWindow(owner, wxBORDER_SIMPLE), owner_(owner) {}
  // A Dismiss after a choice fires OnDismiss and so Done(-1); reported_ makes that second call do
  // nothing.
  void Done(int index) {
    if (reported_) return;
    reported_ = true;
    owner_->DropListDone(index);
  }

 protected:
  void OnDismiss() override { Done(-1); }

 private:
  CUGWindow* owner_;
  bool reported_ = false;
};

// Opens a list of choices under a cell, closing any list already open; the choice or the dismissal
// comes back through DropListDone to type.
bool CUGWindow::ShowDropList(CUGDropListType* type, const UGRect& cellRect, const std::vector<std::string>& choices,
                             int fontIndex) {
  CloseDropList();
  auto* popup = new UGDropPopup(this);
  auto* list = new wxListBox(popup, kListId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  if (const FontDesc* f = grid_->GetFont(fontIndex)) list->SetFont(FontToWx(*f));
  int widest = 0;
  {
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    for (const std::string& c : choices) {
      list->Append(wxString::FromUTF8(c));
      widest = std::max(widest, dc.GetTextExtent(wxString::FromUTF8(c)).x);
    }
  }
  // Each line is taken as the character height plus 4, but never under 12 pixels.
  const int itemHeight = std::max(list->GetCharHeight() + 4, 12);
  // At most 15 lines show; with 20 choices and 16-pixel lines the height is 15 * 16 + 6 = 246.
  const int shown = std::min<int>(static_cast<int>(choices.size()), 15);
  const CUGGridInfo& s = grid_->Sheet();
  int width = std::max(cellRect.Width(), widest + 10);
  // More than 14 choices adds a vertical scroll bar's width to the list.
  if (choices.size() > 14) width += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  int height = shown * itemHeight + 6;
  // Below the cell, pushed up and left to stay inside the cell area.
  wxPoint at(cellRect.left + 10, cellRect.bottom);
  // Coordinates here are relative to the cell area; a list that would run past its bottom or right
  // edge is moved up or left, but never above or left of 0.
  if (at.y + height > s.gridHeight) at.y = std::max(0, s.gridHeight - height);
  if (at.x + width > s.gridWidth) at.x = std::max(0, s.gridWidth - width);
  list->SetSize(width, height);
  popup->SetClientSize(width, height);
  // An empty size tells Position to place the popup at the point itself.
  popup->Position(parts_[0]->ClientToScreen(at), wxSize(0, 0));
  list->Bind(wxEVT_LISTBOX_DCLICK, [popup, list](wxCommandEvent&) { popup->Done(list->GetSelection()); popup->Dismiss(); });
  list->Bind(wxEVT_LEFT_UP, [popup, list](wxMouseEvent& e) {
    e.Skip();
    // The selection is read only after the list box has handled the click, so a single click picks
    // the item under it; a click that selects nothing leaves the list open.
    list->CallAfter([popup, list] {
      if (list->GetSelection() != wxNOT_FOUND) {
        popup->Done(list->GetSelection());
        popup->Dismiss();
      }
    });
  });
  // Escape closes with no choice and Return with the current selection, which is -1 when nothing
  // is selected and then reports a close; other keys move within the list.
  list->Bind(wxEVT_KEY_DOWN, [popup, list](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_ESCAPE) {
      popup->Done(-1);
      popup->Dismiss();
    } else if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
      popup->Done(list->GetSelection());
      popup->Dismiss();
    } else {
      e.Skip();
    }
  });
  // The open list's state is kept in these members until DropListDone takes it.
  dropPopup_ = popup;
  dropList_ = list;
  dropType_ = type;
  dropChoices_ = choices;
  popup->Popup(list);
  list->SetFocus();
  return true;
}

// Takes the open list's state out of the members before calling the type, so a new list opened
// from Choose or ListClosed starts clean; the popup is destroyed later because this runs from
// inside its own event handlers.
void CUGWindow::DropListDone(int index) {
  CUGDropListType* type = dropType_;
  const std::vector<std::string> choices = std::move(dropChoices_);
  wxPopupTransientWindow* popup = dropPopup_;
  dropType_ = nullptr;
  dropPopup_ = nullptr;
  dropList_ = nullptr;
  if (popup) popup->CallAfter([popup] { popup->Destroy(); });
  if (!type) return;
  // An index inside the choices is a pick; anything else, such as -1 from a dismissal, is a close.
  if (index >= 0 && index < static_cast<int>(choices.size())) type->Choose(index, choices[index]);
  else type->ListClosed();
  FocusCellArea();
}

// Clearing dropType_ first makes the Done(-1) below close the popup without telling the type.
void CUGWindow::CloseDropList() {
  if (auto* popup = static_cast<UGDropPopup*>(dropPopup_)) {
    dropType_ = nullptr;
    popup->Done(-1);
    popup->Dismiss();
  }
}

// Captures or releases the mouse for a section's window only when its state differs, so capture
// and release stay paired.
void CUGWindow::Capture(int section, bool on) {
  wxWindow* w = PartWindow(section);
  if (!w) return;
  if (on && !w->HasCapture()) w->CaptureMouse();
  else if (!on && w->HasCapture()) w->ReleaseMouse();
}

bool CUGWindow::CellAreaHasFocus() const { return FindFocus() == parts_[0]; }

void CUGWindow::SetCursor(int section, UGCursor cursor) {
  // A cursor the grid was given is a stock cursor id; 0 keeps the standard one.
  const int which = cursor == UGCursor::SizeWE ? 1 : cursor == UGCursor::SizeNS ? 2 : 0;
  const int chosen = grid_->Sheet().cursors[which];
  const wxStockCursor standard = which == 1 ? wxCURSOR_SIZEWE : which == 2 ? wxCURSOR_SIZENS : wxCURSOR_ARROW;
  // A value outside the stock cursor range falls back to the standard cursor for the case.
  const bool known = chosen > wxCURSOR_NONE && chosen < wxCURSOR_MAX;
  if (wxWindow* w = PartWindow(section)) w->SetCursor(wxCursor(known ? static_cast<wxStockCursor>(chosen) : standard));
}

void CUGWindow::ShowTracker(const UGRect& rect) { parts_[0]->SetTracker(rect); }

// Converts from a section's client coordinates, or from this window's when the section has no
// window.
UGPoint CUGWindow::ToScreen(int section, UGPoint p) {
  wxWindow* w = PartWindow(section);
  const wxPoint s = w ? w->ClientToScreen(wxPoint(p.x, p.y)) : ClientToScreen(wxPoint(p.x, p.y));
  return UGPoint{s.x, s.y};
}

// The section is updated on every call, but the interval only when the timer starts.
void CUGWindow::StartAutoScroll(int section, int ms) {
  timerSection_ = section;
  if (!timer_.IsRunning()) timer_.Start(ms);
}

void CUGWindow::StopAutoScroll() { timer_.Stop(); }

void CUGWindow::OnTimer(wxTimerEvent&) {
  // The timer stops itself once the left button is up, so a missed release does not leave it
  // running.
  if (!wxGetMouseState().LeftIsDown()) {
    timer_.Stop();
    return;
  }
  // Only the top heading has its own auto-scroll; every other section ticks the cell area's.
  if (timerSection_ == UG_TOPHEADING) topInput_.AutoScrollTick();
  else cellInput_.AutoScrollTick();
}

void CUGWindow::RefreshPart(int section) {
  if (wxWindow* w = PartWindow(section)) w->Refresh(false);
}

// ---- editors ----

CUGEditBase::CUGEditBase(CUGWindow* owner, wxWindowID id, long style)
    : wxTextCtrl(owner, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style | wxWANTS_CHARS | wxBORDER_SIMPLE),
      owner_(owner) {
  // Editors start hidden and appear only through Show.
  wxTextCtrl::Hide();
  // The char hook runs before the key-down handler, which lets Escape be caught before a parent
  // dialog sees it.
  Bind(wxEVT_CHAR_HOOK, &CUGEditBase::OnCharHook, this);
  Bind(wxEVT_KEY_DOWN, &CUGEditBase::OnKeyDown, this);
  Bind(wxEVT_CHAR, &CUGEditBase::OnChar, this);
  Bind(wxEVT_KILL_FOCUS, &CUGEditBase::OnKillFocus, this);
  Bind(wxEVT_TEXT, &CUGEditBase::OnText, this);
}

// internal_ marks the change as made by code, so OnText does not pass it on to TextChanged.
void CUGEditBase::SetText(const std::string& text) {
  internal_ = true;
  ChangeValue(wxString::FromUTF8(text));
  internal_ = false;
}

std::string CUGEditBase::GetText() const { return GetValue().utf8_string(); }

void CUGEditBase::SetFont(int fontIndex) {
  if (const FontDesc* f = owner_->Grid().GetFont(fontIndex)) wxTextCtrl::SetFont(FontToWx(*f));
}

// rect is in the section's coordinates with inclusive right and bottom edges; placed_ moves it
// into the owner's and makes them exclusive: a cell rect {10, 5, 60, 25} in a cell area at (40,
// 20) gives placed_ {50, 25, 101, 46}.
void CUGEditBase::Show(int section, const UGRect& rect) {
  const CUGGridInfo& s = owner_->Grid().Sheet();
  const UGRect& part = section == UG_TOPHEADING ? s.rects[1] : section == UG_SIDEHEADING ? s.rects[2] : s.rects[0];
  section_ = section;
  placed_ = UGRect{rect.left + part.left, rect.top + part.top, rect.right + part.left + 1, rect.bottom + part.top + 1};
  SetSize(ToWx(placed_));
  // Each new edit starts not cancelled, with no move pending and no last key.
  cancelled_ = moveOn_ = false;
  lastKey_ = 0;
  shown_ = true;
  // EditOpened runs before the control shows and Prepared after, then the whole text is selected
  // so typing replaces it.
  EditOpened();
  wxTextCtrl::Show();
  Raise();
  Prepared();
  SetFocus();
  SelectAll();
}

// Whether the editor held the focus is read before hiding, because hiding moves it; while Finish
// runs the focus is left for Finish to place.
void CUGEditBase::Hide() {
  shown_ = false;
  EditClosed();
  const bool focused = wxWindow::FindFocus() == this;
  wxTextCtrl::Hide();
  if (focused && !ending_) owner_->FocusCellArea();
}

bool CUGEditBase::HasFocus() const { return wxWindow::FindFocus() == this; }

void CUGEditBase::SendChar(int key) {
  // The key that started editing replaces the selected text.
  unsigned k = static_cast<unsigned>(key);
  // Control characters below 32 are not inserted, and a key the checks refuse is dropped.
  if (k < 32) return;
  if (!Offer(&k)) return;
  Insert(k);
}

// The data source checks the key first and the grid only if it agreed; either may rewrite *key,
// and a refusal from either refuses it.
bool CUGEditBase::Offer(unsigned* key) {
  CUGCtrl& g = owner_->Grid();
  const int col = g.GetCurrentCol();
  const long row = g.GetCurrentRow();
  if (!g.Sheet().defDataSource->OnEditKeyCheck(col, row, this, key)) return false;
  return g.OnEditKeyCheck(col, row, this, key) != 0;
}

void CUGEditBase::Insert(unsigned ch) { WriteText(wxString(wxUniChar(ch))); }

// Records the cell to move to and ends the edit, handing that target to EndCellEdit.
void CUGEditBase::MoveTo(int col, long row) {
  newCol_ = col;
  newRow_ = row;
  moveOn_ = true;
  Finish(true);
}

void CUGEditBase::OnKeyDown(wxKeyEvent& e) {
  CUGCtrl& g = owner_->Grid();
  const unsigned key = VirtualKey(e);
  lastKey_ = key;
  // The edit's cell: the current cell while an edit is open.
  const int col = g.GetCurrentCol();
  const long row = g.GetCurrentRow();
  long from = 0, to = 0;
  GetSelection(&from, &to);
  switch (key) {
    // Tab moves one column right and Shift+Tab one left, both ending the edit.
    case UG_VK_TAB: MoveTo(e.ShiftDown() ? col - 1 : col + 1, row); return;
    case UG_VK_RETURN: {
      CUGCell cell;
      g.GetCell(col, row, &cell);
      // Ctrl+Return writes a line break in the cell only when bit 0x2 of its cell type parameter
      // is set; otherwise Return ends the edit and moves down a row.
      if (e.ControlDown() && (cell.GetCellTypeParam() & 0x2)) {
        WriteText("\n");
        return;
      }
      MoveTo(col, row + 1);
      return;
    }
    case UG_VK_DOWN: MoveTo(col, row + 1); return;
    case UG_VK_UP: MoveTo(col, row - 1); return;
    case UG_VK_ESCAPE: Cancel(); return;
    case UG_VK_LEFT:
      // Left leaves the cell only when the caret is at the start with nothing selected; otherwise
      // it moves the caret.
      if (from == 0 && to == 0) {
        MoveTo(col - 1, row);
        return;
      }
      break;
    case UG_VK_RIGHT: {
      const long n = GetLastPosition();
      // Right leaves the cell when the caret is at the end of the text or the whole text is
      // selected.
      if ((from == to && to == n) || (from == 0 && to == n)) {
        MoveTo(col + 1, row);
        return;
      }
      break;
    }
    case UG_VK_DELETE: {
      // Delete is offered as code 127; a refusal swallows it, and an accepted Delete goes on to
      // the control.
      unsigned k = 127;
      if (!Offer(&k)) return;
      break;
    }
    default: break;
  }
  // Keys not handled above, including Left and Right within the text, go on to the text control.
  e.Skip();
}

void CUGEditBase::Cancel() {
  cancelled_ = true;
  moveOn_ = false;
  Finish(true);
}

void CUGEditBase::OnCharHook(wxKeyEvent& e) {
  // Escape ends this edit only; a dialog would otherwise take it as its own Cancel.
  if (e.GetKeyCode() == WXK_ESCAPE && shown_) {
    lastKey_ = UG_VK_ESCAPE;
    Cancel();
    return;
  }
  e.Skip();
}

void CUGEditBase::OnChar(wxKeyEvent& e) {
  const int code = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : e.GetKeyCode();
  lastKey_ = static_cast<unsigned>(code);
  // Tab, Return and Escape were handled as key downs and must not be typed.
  if (code == WXK_TAB || code == WXK_RETURN || code == WXK_ESCAPE) return;
  // Other control codes, such as Backspace, and Delete take the control's default handling.
  if (code < 32 || code == WXK_DELETE) {
    e.Skip();
    return;
  }
  unsigned k = static_cast<unsigned>(code);
  if (!Offer(&k)) return;
  Insert(k);
}

void CUGEditBase::OnKillFocus(wxFocusEvent& e) {
  e.Skip();
  // Focus lost while no edit is shown, or during Finish, needs no handling.
  if (!shown_ || ending_) return;
  wxWindow* to = e.GetWindow();
  CUGCtrl& g = owner_->Grid();
  // In cancel mode, focus going outside this grid window (neither to it nor to one of its
  // children) cancels the edit instead of storing it.
  if (g.GetCancelMode() && (!to || (to != owner_ && to->GetParent() != owner_))) cancelled_ = true;
  // The grid is told where the focus went when it leaves the grid window.
  if (to && to != owner_ && to->GetParent() != owner_) g.OnFocusLostTo(UG_GRID, to);
  // When LeaveToButtonClick returns true, nothing more is done here.
  if (LeaveToButtonClick(to)) return;
  // The focus settles before the edit ends, so a refusal can take it back.
  CallAfter([this] {
    // A button's click may have ended the edit already, or had it refused (the focus is back).
    if (shown_ && !ending_ && wxWindow::FindFocus() != this) Finish(false);
  });
}

// Only changes made by the user while an edit is open reach TextChanged.
void CUGEditBase::OnText(wxCommandEvent& e) {
  e.Skip();
  if (internal_ || !shown_) return;
  TextChanged();
}

// Ends the open edit through the grid and returns false when the grid refuses; ending_ makes a
// call arriving while EndCellEdit runs, such as from the hide it causes, return true at once.
bool CUGEditBase::Finish(bool refocus) {
  if (ending_ || !shown_) return true;
  ending_ = true;
  CUGCtrl& g = owner_->Grid();
  const int col = g.GetCurrentCol();
  const long row = g.GetCurrentRow();
  // The current cell is read before EndCellEdit, since a move to newCol_, newRow_ can change it.
  const bool ok = g.EndCellEdit(GetText(), cancelled_, moveOn_, newCol_, newRow_) != 0;
  ending_ = false;
  if (!ok) {
    // Refused: the user goes on with the same text in the same cell.
    g.GotoCell(col, row);
    // The cancel and move flags are cleared so the next attempt to end starts from a plain store.
    cancelled_ = moveOn_ = false;
    SetFocus();
    return false;
  }
  // A key that ended the edit leaves the focus with the cells; a click elsewhere keeps it there.
  if (!shown_ && (refocus || wxWindow::FindFocus() == this)) owner_->FocusCellArea();
  return true;
}

// A multiline control without a vertical bar, sized to its text by FitToText.
CUGEdit::CUGEdit(CUGWindow* owner) : CUGEditBase(owner, kEditId, wxTE_MULTILINE | wxTE_NO_VSCROLL) {}

void CUGEdit::Prepared() {
  CUGCtrl& g = owner_->Grid();
  CUGCell cell;
  g.GetCell(g.GetCurrentCol(), g.GetCurrentRow(), &cell);
  // Sizing to the text is on for this edit only when autoSize_ is set and the cell's type reports
  // that it can overflow.
  autoSizeActive_ = autoSize_ && g.GetCellType(cell.GetCellType())->CanOverflow(&cell);
  FitToText();
}

// Grows the editor to fit its text, never shrinking below the rectangle it was shown with and
// never past the holding part's right and bottom edges less one pixel.
void CUGEdit::FitToText() {
  CUGCtrl& g = owner_->Grid();
  if (!autoSizeActive_ || !g.Sheet().enableCellOverflow) return;
  const CUGGridInfo& s = g.Sheet();
  const UGRect& holder = section_ == UG_TOPHEADING ? s.rects[1] : section_ == UG_SIDEHEADING ? s.rects[2] : s.rects[0];
  wxClientDC dc(this);
  dc.SetFont(wxTextCtrl::GetFont());
  // The text is measured with " X X" appended, so the editor widens before the text reaches its
  // edge.
  const wxSize need = dc.GetMultiLineTextExtent(GetValue() + " X X");
  const wxRect cur = GetRect();
  int right = cur.GetRight() + 1, bottom = cur.GetBottom() + 1;
  // Grow right in whole cells, then down in whole rows, never past the holder.
  if (cur.x + need.x + 4 > right) {
    int col;
    long row;
    UGRect cell;
    // The point just past the text is looked up in the part's coordinates and the edge set to the
    // right of the cell there: text reaching x 180 in a part at 0 with columns ending at 160 and
    // 220 widens the editor to 220.
    const int probe = std::min(cur.x + need.x + 4, holder.right - 1) - holder.left;
    if (g.GetCellFromPoint(probe, cur.y - holder.top + 1, &col, &row, &cell) == 0) right = cell.right + holder.left;
    else right = holder.right - 1;
  }
  right = std::min(std::max(right, placed_.right), holder.right - 1);
  // Height grows to the text height plus 4 once the text no longer fits.
  if (need.y + 4 > bottom - cur.y) bottom = std::min(cur.y + need.y + 4, holder.bottom - 1);
  bottom = std::max(bottom, placed_.bottom);
  if (right != cur.GetRight() + 1 || bottom != cur.GetBottom() + 1) SetSize(cur.x, cur.y, right - cur.x, bottom - cur.y);
}

CUGMaskedEdit::CUGMaskedEdit(CUGWindow* owner) : CUGEditBase(owner, kMaskedId, 0) {}

namespace {
// Builds a mask helper from the current cell's mask; a cell without one gets an empty mask.
CUGMaskEdit MaskOfCurrent(CUGCtrl& g) {
  CUGCell cell;
  g.GetCell(g.GetCurrentCol(), g.GetCurrentRow(), &cell);
  CUGMaskEdit m;
  const char* mask = cell.GetMask();
  m.SetMask(mask ? mask : "");
  return m;
}
}  // namespace

// On opening, the existing text is reshaped by the mask and the length limited to the mask's;
// without an active mask the editor works as a plain one.
void CUGMaskedEdit::Prepared() {
  CUGMaskEdit m = MaskOfCurrent(owner_->Grid());
  if (!m.Active()) return;
  SetText(m.ApplyMask(GetText()));
  SetMaxLength(static_cast<unsigned long>(m.Limit()));
}

void CUGMaskedEdit::Insert(unsigned ch) {
  CUGMaskEdit m = MaskOfCurrent(owner_->Grid());
  // Characters above 127, and any character when the cell has no active mask, are inserted
  // unchanged.
  if (!m.Active() || ch > 127) {
    CUGEditBase::Insert(ch);
    return;
  }
  // The mask helper is given the text and the selection, applies the character, and its text and
  // caret are copied back.
  m.SetText(GetText());
  long from = 0, to = 0;
  GetSelection(&from, &to);
  m.SetSel(static_cast<int>(from), static_cast<int>(to));
  m.Char(static_cast<char>(ch));
  SetText(m.Text());
  SetInsertionPoint(m.SelStart());
}

void CUGMaskedEdit::TextChanged() {
  // Pasted text, or text an input method wrote without key events, takes the mask too.
  CUGMaskEdit m = MaskOfCurrent(owner_->Grid());
  if (!m.Active()) return;
  const std::string shaped = m.ApplyMask(GetText());
  // The text is rewritten only when the mask changes it, keeping the caret where it was or at the
  // end when the text got shorter.
  if (shaped != GetText()) {
    const long pos = GetInsertionPoint();
    SetText(shaped);
    SetInsertionPoint(std::min<long>(pos, static_cast<long>(shaped.size())));
  }
}

namespace {
// Control ids of the grid's editors may lie beyond what a toolkit window id can hold.
wxWindowID WindowIdFor(int controlId) {
  // Ids from 0 to 32766, and wxID_ANY, pass through; others become wxID_ANY while controlId_ keeps
  // the grid's id.
  return controlId == wxID_ANY || (controlId >= 0 && controlId < 32767) ? controlId : wxID_ANY;
}
}  // namespace

// Without a given state object a default CUTNumericEdit is made, so state_ is never null.
CUTNumericEditWnd::CUTNumericEditWnd(CUGWindow* owner, int controlId, std::unique_ptr<CUTNumericEdit> state)
    : CUGEditBase(owner, WindowIdFor(controlId), 0),
      state_(state ? std::move(state) : std::make_unique<CUTNumericEdit>()),
      controlId_(controlId) {
  // Bound after the base class's key-down handler, so the toolkit calls this one first; keys it
  // skips go on to the base handler.
  Bind(wxEVT_KEY_DOWN, &CUTNumericEditWnd::OnKey, this);
}

// The text is set in the state and shown through Mirror, so the control and the state stay in
// step.
void CUTNumericEditWnd::SetText(const std::string& text) {
  state_->SetWindowText(text);
  Mirror();
}

// Hands the control's current text to the state to set itself up, then shows the state's result.
bool CUTNumericEditWnd::InitControl() {
  const bool ok = state_->InitControl(GetValue().utf8_string());
  Mirror();
  return ok;
}

bool CUTNumericEditWnd::SetToolTipText(const std::string& text) {
  SetToolTip(wxString::FromUTF8(text));
  return true;
}

// Copies the state's full text and selection into the control under internal_, so the copy is not
// taken back as user input by TextChanged.
void CUTNumericEditWnd::Mirror() {
  internal_ = true;
  ChangeValue(wxString::FromUTF8(state_->GetFullText()));
  SetSelection(state_->SelStart(), state_->SelEnd());
  internal_ = false;
  // The text colour follows the sign when the edit has a negative colour.
  auto wx = [](unsigned rgb) {
    // The colour holds red in the low byte, then green and blue; kUnsetColour maps to
    // wxNullColour, which gives the control its default back.
    return rgb == CUTEdit::kUnsetColour ? wxNullColour : wxColour(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  };
  // Colours are set and repainted only when they differ from the last ones shown.
  if (state_->ShownTextColor() != shownText_) {
    shownText_ = state_->ShownTextColor();
    SetForegroundColour(wx(shownText_));
    Refresh();
  }
  if (state_->BackColor() != shownBack_) {
    shownBack_ = state_->BackColor();
    SetBackgroundColour(wx(shownBack_));
    Refresh();
  }
}

void CUTNumericEditWnd::OnKey(wxKeyEvent& e) {
  // The control's selection is copied into the state before any key is applied, since the user may
  // have moved it with the mouse.
  long from = 0, to = 0;
  GetSelection(&from, &to);
  state_->SetSel(static_cast<int>(from), static_cast<int>(to));
  const bool shift = e.ShiftDown();
  switch (e.GetKeyCode()) {
    case WXK_BACK: state_->Backspace(); Mirror(); return;
    case WXK_DELETE: {
      unsigned k = 127;
      if (Offer(&k)) state_->Key(UTEditKey::Delete, shift);
      Mirror();
      return;
    }
    case WXK_HOME: state_->Key(UTEditKey::Home, shift); Mirror(); return;
    case WXK_END: state_->Key(UTEditKey::End, shift); Mirror(); return;
    default: break;
  }
  // Ctrl+X cuts through the state; Ctrl+V pastes the grid's clipboard text only when
  // GetClipboardText returns 0, and the control is mirrored either way.
  if (e.ControlDown() && (e.GetKeyCode() == 'V' || e.GetKeyCode() == 'X')) {
    if (e.GetKeyCode() == 'X') {
      state_->Cut();
      Mirror();
      return;
    }
    std::string clip;
    if (owner_->Grid().GetClipboardText(&clip) == 0) state_->Paste(clip);
    Mirror();
    return;
  }
  // Other keys go on to the base handler and, through character events, to Insert.
  e.Skip();
}

void CUTNumericEditWnd::Insert(unsigned ch) {
  long from = 0, to = 0;
  GetSelection(&from, &to);
  state_->SetSel(static_cast<int>(from), static_cast<int>(to));
  // Only ASCII characters reach the state; others are dropped, and the control is mirrored back to
  // the state's text.
  if (ch < 128) state_->Char(static_cast<char>(ch));
  Mirror();
}

// Keeps one numeric editor window per control id, made and initialised on first request and reused
// after; the state pointer, when asked for, points into that window.
gridmodel::CUGEditor* CUGWindow::NumericEditor(int controlId, CUTNumericEdit** state) {
  CUTNumericEditWnd*& edit = numericEdits_[controlId];
  if (!edit) {
    edit = new CUTNumericEditWnd(this, controlId);
    edit->InitControl();
  }
  if (state) *state = &edit->State();
  return edit;
}

int CUGWindow::ShowFindDialog(bool replace) {
  // Only one find dialog exists at a time; a second request returns 1.
  if (findDialog_) return 1;
  // Each new dialog starts with fresh search data searching downward.
  findData_ = wxFindReplaceData(wxFR_DOWN);
  findDialog_ = new wxFindReplaceDialog(this, &findData_, replace ? "Replace" : "Find",
                                        replace ? wxFR_REPLACEDIALOG : 0);
  // The whole-word box means matching the entire cell text here.
  std::function<void(wxWindow*)> relabel = [&](wxWindow* w) {
    for (wxWindow* child : w->GetChildren()) {
      if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel().Lower().Contains("whole word"))
        box->SetLabel("Match &entire cell text");
      relabel(child);
    }
  };
  relabel(findDialog_);
  findDialog_->Bind(wxEVT_FIND, &CUGWindow::OnFindEvent, this);
  findDialog_->Bind(wxEVT_FIND_NEXT, &CUGWindow::OnFindEvent, this);
  findDialog_->Bind(wxEVT_FIND_REPLACE, &CUGWindow::OnFindEvent, this);
  findDialog_->Bind(wxEVT_FIND_REPLACE_ALL, &CUGWindow::OnFindEvent, this);
  findDialog_->Bind(wxEVT_FIND_CLOSE, &CUGWindow::OnFindEvent, this);
  findDialog_->Fit();
  findDialog_->Show();
  return 0;
}

void CUGWindow::OnFindEvent(wxFindDialogEvent& e) {
  const wxEventType t = e.GetEventType();
  // Closing destroys the dialog and clears the pointer so the next ShowFindDialog can open one.
  if (t == wxEVT_FIND_CLOSE) {
    findDialog_->Destroy();
    findDialog_ = nullptr;
    Refresh();
    return;
  }
  CUGCtrl::FindRequest req;
  req.findText = e.GetFindString().utf8_string();
  req.replaceText = e.GetReplaceString().utf8_string();
  req.entireCell = (e.GetFlags() & wxFR_WHOLEWORD) != 0;
  req.matchCase = (e.GetFlags() & wxFR_MATCHCASE) != 0;
  // Without the down flag the search runs upward.
  req.up = (e.GetFlags() & wxFR_DOWN) == 0;
  req.action = t == wxEVT_FIND_REPLACE       ? CUGCtrl::FindRequest::Action::Replace
               : t == wxEVT_FIND_REPLACE_ALL ? CUGCtrl::FindRequest::Action::ReplaceAll
                                             : CUGCtrl::FindRequest::Action::Find;
  // When FindReplace returns false the focus goes back to the dialog.
  if (!grid_->FindReplace(req) && findDialog_) findDialog_->SetFocus();
}

namespace {
// The cell area as a place to drop text: the grid's drag notifications decide the effect.
class UGDropTarget : public wxDropTarget {
 public:
  explicit UGDropTarget(CUGCtrl& grid) : wxDropTarget(new wxTextDataObject), grid_(grid) {}
  // The toolkit brings only drags that offer text; the text itself is read when dropped.
  wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult) override {
    // The drag's text is not read before the drop, so an empty string is offered.
    const std::string offered;
    return Effect(grid_.DragEnter(&offered));
  }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
    const std::string offered;
    return Effect(grid_.DragOver(x, y, &offered));
  }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
    // GetData fills the data object with the dropped text; when it fails the drop is refused.
    if (!GetData()) return wxDragNone;
    const std::string text = static_cast<wxTextDataObject*>(GetDataObject())->GetText().utf8_string();
    return Effect(grid_.DropAt(x, y, &text));
  }

 private:
  static wxDragResult Effect(int effect) {
    // The grid's effect bits are tested in the order 2 for a move, 1 for a copy, 4 for a link;
    // none of them gives no drop.
    return effect & 2 ? wxDragMove : effect & 1 ? wxDragCopy : effect & 4 ? wxDragLink : wxDragNone;
  }
  CUGCtrl& grid_;
};
}  // namespace

int CUGWindow::EnableDropTarget(bool on) {
  // The part window takes ownership of the new target; nullptr removes the current one.
  parts_[0]->SetDropTarget(on ? new UGDropTarget(*grid_) : nullptr);
  return 0;
}

int CUGWindow::StartDragDrop(const std::string& text) {
  // The cell area's press is ended first; DoDragDrop does not return until the drag finishes, and
  // the text can only be copied.
  cellInput_.EndPress();
  wxTextDataObject data(wxString::FromUTF8(text));
  wxDropSource source(data, parts_[0]);
  source.DoDragDrop(wxDrag_CopyOnly);
  return 0;
}

// The grid's tracking window is a window of the program.
bool CUGWindow::TrackingWindowRect(void* window, UGRect* r) {
  if (window != tracking_) return false;  // gone since it was given
  const wxRect w = static_cast<wxWindow*>(window)->GetScreenRect();
  *r = UGRect{w.x, w.y, w.x + w.width, w.y + w.height};
  return true;
}

void CUGWindow::RaiseTrackingWindow(void* window) {
  auto* w = static_cast<wxWindow*>(window);
  // The destroy binding follows the window last raised: the previous one is unbound and the new
  // one bound once, so tracking_ is cleared when that window is destroyed.
  if (tracking_ && tracking_ != w) tracking_->Unbind(wxEVT_DESTROY, &CUGWindow::OnTrackingDestroyed, this);
  if (tracking_ != w) w->Bind(wxEVT_DESTROY, &CUGWindow::OnTrackingDestroyed, this);
  tracking_ = w;
  w->Raise();
}

void CUGWindow::OnTrackingDestroyed(wxWindowDestroyEvent& e) {
  e.Skip();
  if (e.GetWindow() == tracking_) tracking_ = nullptr;
}

void CUGWindow::PlaceTrackingWindow(void* window, const UGRect& r) {
  auto* w = static_cast<wxWindow*>(window);
  // r is in screen coordinates; a child window is placed in its parent's client coordinates
  // instead.
  const wxPoint at = w->IsTopLevel() || !w->GetParent() ? wxPoint(r.left, r.top)
                                                        : w->GetParent()->ScreenToClient(wxPoint(r.left, r.top));
  w->SetSize(at.x, at.y, r.Width(), r.Height());
  w->Update();
}

UGPoint CUGWindow::ScreenSize() {
  const wxSize s = wxGetDisplaySize();
  return UGPoint{s.x, s.y};
}

UGPoint CUGWindow::CellAreaToScreen(UGPoint p) {
  const wxPoint s = parts_[0]->ClientToScreen(wxPoint(p.x, p.y));
  return UGPoint{s.x, s.y};
}

// Sleeps on the calling thread, holding up event handling for ms milliseconds.
void CUGWindow::Pause(int ms) { wxMilliSleep(static_cast<unsigned long>(ms)); }

void CUTNumericEditWnd::TextChanged() {
  // Text written without key events (an input method, a middle-click paste) is taken as typed.
  state_->SetWindowText(GetValue().utf8_string());
  Mirror();
}

namespace {
// Prints through the grid's own print object, so its options hold from one print to the next.
class CellGridPrintout : public wxPrintout {
 public:
  explicit CellGridPrintout(CUGCtrl& grid) : wxPrintout("Grid"), grid_(grid) {}
  // Lays out every column and row of the grid for the page's size in pixels and millimetres, and
  // keeps the page count PrintInit returns.
  void OnPreparePrinting() override {
    int w = 0, h = 0, wmm = 0, hmm = 0;
    GetPageSizePixels(&w, &h);
    GetPageSizeMM(&wmm, &hmm);
    pages_ = grid_.PrintInit(UGPrintDevice{w, h, wmm, hmm, IsPreview()}, 0, 0, std::max(0, grid_.GetColCount() - 1),
                             std::max(0L, grid_.GetRowCount() - 1));
  }
  void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
    *minPage = *from = 1;
    *maxPage = *to = std::max(1, pages_);
  }
  bool HasPage(int page) override { return page >= 1 && page <= pages_; }
  bool OnPrintPage(int page) override {
    wxDC* dc = GetDC();
    // A printout with no pages prints nothing and reports failure.
    if (!dc || pages_ <= 0) return false;
    WxPainter painter(*dc, true);
    // PrintPage returns 0 on success.
    return grid_.PrintPage(painter, page) == 0;
  }
  int Pages() const { return pages_; }

 private:
  CUGCtrl& grid_;
  int pages_ = 0;
};
}  // namespace

bool CUGWindow::Print() {
  // An open edit is cancelled before printing, so the printout shows the stored values.
  if (grid_->IsEditing()) grid_->CancelCellEdit();
  CellGridPrintout printout(*grid_);
  wxPrinter printer;
  if (printer.Print(this, &printout, true)) return true;
  // A cancel by the user returns false silently; other failures tell the user whether the layout
  // produced no pages or the printer failed.
  if (wxPrinter::GetLastError() == wxPRINTER_CANCELLED) return false;
  platform::Tell(std::string("The grid could not be printed: ") +
                 (printout.Pages() <= 0 ? "the page has no room for it." : "the printer reported an error."));
  return false;
}

}  // namespace widgets
