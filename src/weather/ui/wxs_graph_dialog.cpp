/*
 * Shows a weather stream as a graph of three stacked panes and lets the user page through it by
 * whole days and edit the app-wide graph settings. CWxsGraphDlg splits the stream into days once,
 * keeps the visible span in paging_, and turns that span into a record index range. It hands that
 * range to CWxsGraphCtrl, which copies the stream pointer, range and record colours into every
 * pane. Each pane reads the current graph settings whenever it paints, so after Apply in the
 * properties dialog a redraw is all that is needed. The stream is held only by pointer and is read
 * at every paint, so it must outlive the dialog.
 */
#include "weather/ui/wxs_graph_dialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/messages.h"
#include "platform/numbers.h"
#include "weather/wx_editor.h"
#include "widgets/color_static.h"
#include "widgets/painter_wx.h"
#include "widgets/simple_splitter.h"

namespace weather::ui {

using platform::OleDateTime;

// ---- panes and the control ----------------------------------------------------------------

CWxsPaneWnd::CWxsPaneWnd(wxWindow* parent, WxPane p)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC | wxFULL_REPAINT_ON_RESIZE),
      pane(p) {
  // wxAutoBufferedPaintDC expects the paint background style, and since the handler covers the
  // whole client area, no erase step is needed, which avoids flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CWxsPaneWnd::OnPaint, this);
}

// Renders the pane into an image the size of the client area, then draws that image onto the
// buffered DC in one step.
void CWxsPaneWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  platform::Image image(size.x, size.y);
  // An empty image leaves the pane unpainted rather than drawing into nothing.
  if (image.IsEmpty()) return;
  // Settings are taken at each paint, which is why a Refresh is enough to show changed options;
  // with no stream set the pane stays plain white.
  if (stream) DrawWxsPane(image, pane, *stream, first, last, colors, AppGraphSettings());
  else image.Fill({255, 255, 255, 255});
  widgets::WxPainter painter(dc);
  painter.DrawImage(image, gridmodel::Rect{0, 0, size.x, size.y});
}

CWxsGraphCtrl::CWxsGraphCtrl(wxWindow* parent, wxWindowID id) : wxWindow(parent, id) {
  splitter_ = new widgets::CSimpleSplitter(this, wxID_ANY, 3, 0, 30, 3);
  for (int i = 0; i < 3; ++i) {
    // The pane's index is cast to its WxPane value, so the splitter shows the panes in the enum's
    // order.
    panes_[static_cast<std::size_t>(i)] = new CWxsPaneWnd(splitter_, static_cast<WxPane>(i));
    splitter_->SetPane(i, panes_[static_cast<std::size_t>(i)]);
  }
  // These 2:2:1 shares stand only until the first size event with a usable height replaces them
  // with pixel sizes.
  splitter_->SetPaneSizes({2, 2, 1});
  // The shares are set once the window has a height; from then on the panes keep them (the
  // user's, once a sash has been moved) at every size.
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
    splitter_->SetSize(GetClientSize());
    // For example, a client height of 500 gives c = 100 and panes of 200, 200 and 100 pixels; a
    // height under 5 gives c = 0, and the shares wait for a later resize.
    const int c = GetClientSize().y / 5;
    if (!panesShared_ && c > 0) {
      splitter_->SetPaneSizes({2 * c, 2 * c, c});
      panesShared_ = true;
    }
  });
}

// Both ends are clamped into 0..n-1, and with no stream or no records both become 0; first = -3
// and last = 60 on 48 records give 0 and 47. First and last are not swapped if they come in out of
// order.
void CWxsGraphCtrl::SetRange(const CWxStream* stream, int first, int last) {
  const int n = stream ? static_cast<int>(stream->records.size()) : 0;
  first = std::clamp(first, 0, std::max(n - 1, 0));
  last = std::clamp(last, 0, std::max(n - 1, 0));
  for (CWxsPaneWnd* p : panes_) {
    p->stream = stream;
    p->first = first;
    p->last = last;
  }
}

void CWxsGraphCtrl::SetRecordColors(const std::vector<uint32_t>& colors) {
  // Each pane gets its own copy of the colour vector.
  for (CWxsPaneWnd* p : panes_) p->colors = colors;
}

void CWxsGraphCtrl::RedrawPanes() {
  // Refresh only invalidates; the panes repaint on a later paint event.
  for (CWxsPaneWnd* p : panes_) p->Refresh();
}

// ---- the graph window ---------------------------------------------------------------------

CWxsGraphDlg::CWxsGraphDlg(wxWindow* parent, const CWxStream* stream, std::vector<WxBurnPeriod> burns,
                           OleDateTime start, OleDateTime end)
    : wxDialog(parent, wxID_ANY, "Weather Stream Graph", wxDefaultPosition, wxSize(1100, 760),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      stream_(stream) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  bar->Add(new wxButton(this, kBack, "<<< Back"), 0, wxRIGHT, 6);
  bar->Add(new wxButton(this, kForward, "Forward >>>"), 0, wxRIGHT, 12);
  bar->Add(new wxStaticText(this, wxID_ANY, "Visible Days:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  visibleEdit = new wxTextCtrl(this, kVisible, "2", wxDefaultPosition, wxSize(60, -1));
  spin_ = new wxSpinButton(this, kSpin);
  bar->Add(visibleEdit);
  bar->Add(spin_, 0, wxRIGHT, 12);
  bar->AddStretchSpacer();
  bar->Add(new wxButton(this, kOptions, "Graph Options"));
  top->Add(bar, 0, wxEXPAND | wxALL, 6);
  graph = new CWxsGraphCtrl(this, kGraph);
  top->Add(graph, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizer(top);
  Layout();
  CentreOnParent();

  // With no records, navigation is disabled, days_ stays empty and the graph is never given a
  // range, so the panes paint white.
  if (!stream_ || stream_->records.empty()) {
    for (int id : {kBack, kForward, kVisible, kSpin}) FindWindow(id)->Enable(false);
  } else {
    // Days are computed once here, so later changes to the stream's records are not picked up by
    // this window.
    days_ = GraphDays(*stream_);
    paging_.Start(static_cast<int>(days_.size()));
    // The spin range is capped at 31 even when the stream has more days.
    spin_->SetRange(1, std::min(paging_.dayCount, 31));
    spin_->SetValue(paging_.visibleDays);
    const WxRecordColors c = AppRecordColors();
    // Record colours come from the burn periods, the start-to-end period and the app's three
    // record colours, and are fixed for the life of the window.
    graph->SetRecordColors(RecordColors(*stream_, burns, start, end, c.notUsed, c.conditioning, c.burning));
    ShowRange();
  }
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); }, kBack);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnForward(); }, kForward);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOptions(); }, kOptions);
  visibleEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnVisibleText(); });
  spin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
    // The spin only writes the clamped count into the text box; the resulting text event runs
    // OnVisibleText, so spinning and typing share one path.
    visibleEdit->SetValue(wxString::Format("%d", std::clamp(e.GetPosition(), 1, std::max(paging_.dayCount, 1))));
  });
}

// Maps the visible days to records; with days_[0] covering records 0..23 and days_[1] covering
// 24..47, showing days 0..1 sets the range 0..47.
void CWxsGraphDlg::ShowRange() {
  const int first = paging_.firstDay, last = paging_.lastDay;
  // A paging state outside days_ falls back to the range 0..0 instead of indexing past the vector.
  if (stream_ && first >= 0 && last >= 0 && last < static_cast<int>(days_.size()))
    graph->SetRange(stream_, days_[static_cast<std::size_t>(first)].firstIndex,
                    days_[static_cast<std::size_t>(last)].lastIndex);
  else
    graph->SetRange(stream_, 0, 0);
  graph->RedrawPanes();
  UpdateButtons();
}

void CWxsGraphDlg::UpdateButtons() {
  // An empty days_ also covers a null stream, so stream_ is only dereferenced once days exist.
  if (days_.empty()) return;
  const int n = static_cast<int>(stream_->records.size());
  // Back stays enabled while the first shown record is not record 0, and Forward while the last
  // shown one is not the final record.
  FindWindow(kBack)->Enable(days_[static_cast<std::size_t>(paging_.firstDay)].firstIndex > 0);
  FindWindow(kForward)->Enable(days_[static_cast<std::size_t>(paging_.lastDay)].lastIndex < n - 1);
}

void CWxsGraphDlg::OnBack() {
  paging_.Back();
  ShowRange();
}

void CWxsGraphDlg::OnForward() {
  paging_.Forward();
  ShowRange();
}

void CWxsGraphDlg::OnVisibleText() {
  const auto v = platform::ParseInt(visibleEdit->GetValue().utf8_string());
  // An unparsable or refused count leaves the shown range as it was, but the buttons are still
  // updated.
  if (v && paging_.SetVisible(static_cast<int>(*v))) ShowRange();
  else UpdateButtons();
}

void CWxsGraphDlg::OnOptions() {
  CWxsGraphPropertiesDlg properties(this);
  properties.ShowModal();
  // Redraws whether the dialog ended with OK or Cancel, since Apply may already have changed the
  // settings.
  graph->RedrawPanes();
}

// ---- graph properties ---------------------------------------------------------------------

namespace {

// Lists every name in the table and shows the one whose value matches; with no match it shows the
// fallback text, which need not be in the list.
wxComboBox* NameBox(wxWindow* parent, int id, const std::vector<std::pair<int, std::string>>& table, int value,
                    const std::string& fallback) {
  auto* box = new wxComboBox(parent, id, "", wxDefaultPosition, wxSize(150, -1));
  std::string shown = fallback;
  for (const auto& [v, n] : table) {
    box->Append(n);
    if (v == value) shown = n;
  }
  box->SetValue(shown);
  box->SetMinSize(wxSize(std::max(150, box->GetBestSize().x), -1));  // the longest name in full
  return box;
}

wxComboBox* WidthBox(wxWindow* parent, int id, int value) {
  auto* box = new wxComboBox(parent, id, "", wxDefaultPosition, wxSize(60, -1));
  // The list offers only 1 to 5, but the box is editable, and OnApply accepts any typed width from
  // 1 to 20.
  for (int i = 1; i <= 5; ++i) box->Append(wxString::Format("%d", i));
  box->SetValue(wxString::Format("%d", value));
  box->SetMinSize(wxSize(std::max(60, box->GetBestSize().x), -1));
  return box;
}

widgets::CColorStatic* Swatch(wxWindow* parent, int id, uint32_t colour, uint32_t automatic, const char* autoLabel) {
  auto* s = new widgets::CColorStatic(parent, id, colour, wxDefaultPosition, wxSize(40, 20));
  s->SetToolTip(wxString("Click to choose; right-click for the ") + autoLabel);
  // A left click opens the colour chooser; a right click resets the swatch to the default colour
  // passed in as automatic.
  s->Bind(wxEVT_LEFT_UP, [s](wxMouseEvent&) { s->ChooseColor(); });
  s->Bind(wxEVT_RIGHT_UP, [s, automatic](wxMouseEvent&) {
    s->SetColor(automatic);
    s->Refresh();
  });
  return s;
}

}  // namespace

CWxsGraphPropertiesDlg::CWxsGraphPropertiesDlg(wxWindow* graphWindow)
    : wxDialog(graphWindow, wxID_ANY, "WXS Graph Properties"), graphWindow_(graphWindow) {
  const WxGraphSettings g = AppGraphSettings();
  const WxGraphSettings& d = DefaultGraphSettings();
  // Five columns, matching the five headings added next; each row adds exactly five controls.
  auto* grid = new wxFlexGridSizer(5, 6, 10);
  for (const char* h : {"Variable", "Color", "Width", "Horizontal Line Color", "Style"})
    grid->Add(new wxStaticText(this, wxID_ANY, h));
  const char* rows[5] = {"Temperature:", "Relative Humidity:", "Winds:", "Cloud Cover:", "Precipitation:"};
  const char* names[5] = {"Temperature", "RH", "Wind", "Cloud Cover", "Precipitation"};
  const int curveIds[5] = {1440, 1441, 1442, 1443, 1444}, lineIds[5] = {1445, 1446, 1447, 1448, 1449};
  // There are only four width ids because the precipitation row puts its hatch box in the Width
  // column.
  const int widthIds[4] = {1452, 1455, 1458, 1461}, styleIds[5] = {1454, 1457, 1460, 1463, 1464};
  for (int i = 0; i < 5; ++i) {
    grid->Add(new wxStaticText(this, wxID_ANY, rows[i]), 0, wxALIGN_CENTER_VERTICAL);
    const std::string autoCurve = std::string("Default ") + names[i] + " Color";
    const std::string autoLine = std::string("Default ") + names[i] + " Horizontal Line Color";
    curve[static_cast<std::size_t>(i)] = Swatch(this, curveIds[i], g.curveColor[i], d.curveColor[i], autoCurve.c_str());
    grid->Add(curve[static_cast<std::size_t>(i)], 0, wxALIGN_CENTER_VERTICAL);
    if (i < 4) {
      width[static_cast<std::size_t>(i)] = WidthBox(this, widthIds[i], g.curveWidth[i]);
      grid->Add(width[static_cast<std::size_t>(i)]);
    } else {
      // 1465 is passed directly as the hatch box's id.
      hatch = NameBox(this, 1465, GraphHatchNames(), g.precipHatch, "Solid");
      grid->Add(hatch);
    }
    line[static_cast<std::size_t>(i)] = Swatch(this, lineIds[i], g.lineColor[i], d.lineColor[i], autoLine.c_str());
    grid->Add(line[static_cast<std::size_t>(i)], 0, wxALIGN_CENTER_VERTICAL);
    style[static_cast<std::size_t>(i)] = NameBox(this, styleIds[i], GraphPenStyleNames(), g.lineStyle[i], "Solid");
    grid->Add(style[static_cast<std::size_t>(i)]);
  }
  auto* vertical = new wxBoxSizer(wxHORIZONTAL);
  vertical->Add(new wxStaticText(this, wxID_ANY, "Vertical Lines:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  frequency = NameBox(this, 1468, GraphVerticalLineNames(), g.verticalLines, "Each Record");
  vertical->Add(frequency, 0, wxRIGHT, 10);
  vertical->Add(new wxStaticText(this, wxID_ANY, "Color:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  verticalColor = Swatch(this, 1450, g.verticalColor, d.verticalColor, "Default Vertical Line Color");
  vertical->Add(verticalColor, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  vertical->Add(new wxStaticText(this, wxID_ANY, "Width:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  verticalWidth = WidthBox(this, 1467, g.verticalWidth);
  vertical->Add(verticalWidth);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 10);
  top->Add(vertical, 0, wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, 1023, "Apply"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, 1023);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // OK applies first and closes only if every width was accepted; otherwise the dialog stays
    // open with focus on the refused box.
    if (OnApply()) EndModal(wxID_OK);
  }, wxID_OK);
}

bool CWxsGraphPropertiesDlg::OnApply() {
  // Widths are checked first: a refused one leaves every setting as it was.
  int widths[5] = {};
  wxComboBox* boxes[5] = {width[0], width[1], width[2], width[3], verticalWidth};
  const char* labels[5] = {"Temperature width", "Relative Humidity width", "Winds width", "Cloud Cover width",
                           "Vertical Lines width"};
  for (int i = 0; i < 5; ++i) {
    const std::string text = boxes[i]->GetValue().utf8_string();
    // An empty width box counts as 1.
    const auto v = text.empty() ? std::optional<long long>(1) : platform::ParseInt(text);
    if (!v || *v < 1 || *v > 20) {
      platform::Tell(std::string(labels[i]) + ": \"" + text + "\" is not a width from 1 to 20 pixels");
      boxes[i]->SetFocus();
      return false;
    }
    widths[i] = static_cast<int>(*v);
  }
  // Starting from the current settings keeps any fields this dialog does not show.
  WxGraphSettings g = AppGraphSettings();
  for (int i = 0; i < 5; ++i) {
    g.curveColor[i] = curve[static_cast<std::size_t>(i)]->GetColor();
    g.lineColor[i] = line[static_cast<std::size_t>(i)]->GetColor();
    // A style name not found in the table maps to 0; the hatch and vertical-line boxes fall back
    // to -1 and 1 below.
    g.lineStyle[i] = GraphValueOfName(GraphPenStyleNames(), style[static_cast<std::size_t>(i)]->GetValue().utf8_string(), 0);
  }
  for (int i = 0; i < 4; ++i) g.curveWidth[i] = widths[i];
  g.verticalWidth = widths[4];
  g.verticalColor = verticalColor->GetColor();
  g.precipHatch = GraphValueOfName(GraphHatchNames(), hatch->GetValue().utf8_string(), -1);
  g.verticalLines = GraphValueOfName(GraphVerticalLineNames(), frequency->GetValue().utf8_string(), 1);
  SetAppGraphSettings(g);
  // When the owner is the graph window, its panes are invalidated directly, since refreshing the
  // dialog alone need not repaint its children.
  if (auto* dlg = dynamic_cast<CWxsGraphDlg*>(graphWindow_)) dlg->graph->RedrawPanes();
  graphWindow_->Refresh();
  graphWindow_->Update();
  return true;
}

}  // namespace weather::ui
