/*
 * Builds the "3D Options" property sheet for a C3DDialog, which has a single page. The page
 * constructor copies the view's values into controls: vertical exaggeration, background and
 * ambient colours, light azimuth and inclination, texture density and the application-wide vector
 * exaggeration, plus read-only mesh facts. Editing the exaggeration or a colour sets the modified
 * flag and enables the sheet's Apply button. OnApply first checks that the three typed numbers are
 * valid, then writes every value back, rebuilds the view's device resources and repaints. Both
 * Apply and OK go through OnApply, and OK closes the sheet only when OnApply succeeds.
 */
#include "views/ui/terrain_options.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/glcanvas.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "platform/messages.h"
#include "views/ui/terrain_view.h"

namespace views::ui {

// Swaps the lowest and third bytes and clears the top byte; for example, 0xFF112233 becomes
// 0x00332211. Applying it twice restores the low 24 bits, so the same call converts colours into
// the colour widgets and back in OnApply.
std::uint32_t SwapRedBlue(std::uint32_t c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

namespace {

// A typed number in the C locale, the whole text; nullopt otherwise.
std::optional<float> ParseNumber(const wxString& text) {
  // strtod skips leading blanks and the loop below skips trailing spaces and tabs, so " 2.5 "
  // gives 2.5. "2.5x" gives nullopt because conversion stops at 'x'.
  const std::string s = text.utf8_string();
  // Without this check, empty text would read as 0, because strtod returns 0 and leaves end on the
  // terminating NUL.
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // isfinite rejects "inf", "nan" and overflow such as "1e999", where strtod returns HUGE_VAL.
  if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return static_cast<float>(v);
}

// The standard float format: 1.0 shows as 1.
wxString FloatText(float v) { return wxString::FromCDouble(v); }

wxStaticText* Label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, text); }

}  // namespace

// Creates a text edit and vertical arrows and gives both to the CNumSpinCtrl with the range, step
// and decimal places. It adds them side by side to the row and returns the edit, which OnApply
// later reads as text.
wxTextCtrl* C3DPropertyPage::NumberEdit(wxWindow* parent, widgets::CNumSpinCtrl& spin, double min, double max,
                                        double step, int places, double value, wxSizer* row) {
  auto* edit = new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxSize(80, -1));
  auto* arrows = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
  spin.Attach(arrows);
  spin.SetBuddy(edit);
  spin.SetDecimalPlaces(places);
  spin.SetTrimTrailingZeros(false);
  spin.SetRangeAndStep(min, max, step);
  spin.SetValue(value);
  row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(arrows, 0, wxALIGN_CENTER_VERTICAL);
  return edit;
}

C3DPropertyPage::C3DPropertyPage(wxWindow* parent, C3DDialog& view) : wxPanel(parent, wxID_ANY), view_(view) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));

  grid->Add(Label(this, "Vertical Exaggeration:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* exRow = new wxBoxSizer(wxHORIZONTAL);
  exaggeration_ = NumberEdit(this, exaggerationSpin_, 0.01, 10, 0.1, 2, view.exaggeration, exRow);
  grid->Add(exRow);
  grid->Add(Label(this, "Background Color:"), 0, wxALIGN_CENTER_VERTICAL);
  background_ = new widgets::CColorStatic(this, wxID_ANY, SwapRedBlue(view.background));
  grid->Add(background_);
  top->Add(grid, 0, wxALL, 8);

  auto* lighting = new wxStaticBoxSizer(wxVERTICAL, this, "Lighting");
  wxWindow* lb = lighting->GetStaticBox();
  auto* lgrid = new wxFlexGridSizer(2, wxSize(8, 6));
  lgrid->Add(Label(lb, "Ambient Light Color:"), 0, wxALIGN_CENTER_VERTICAL);
  ambient_ = new widgets::CColorStatic(lb, wxID_ANY, SwapRedBlue(view.ambient));
  lgrid->Add(ambient_);
  lgrid->Add(Label(lb, "Directional Light"));
  lgrid->AddSpacer(0);
  lgrid->Add(Label(lb, "Azimuth:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* azRow = new wxBoxSizer(wxHORIZONTAL);
  azimuth_ = NumberEdit(lb, azimuthSpin_, 0, 360, 1, 0, view.azimuth, azRow);
  lgrid->Add(azRow);
  lgrid->Add(Label(lb, "Angle of Inclination:"), 0, wxALIGN_CENTER_VERTICAL);
  auto* inRow = new wxBoxSizer(wxHORIZONTAL);
  inclination_ = NumberEdit(lb, inclinationSpin_, 0, 90, 1, 0, view.inclination, inRow);
  lgrid->Add(inRow);
  lighting->Add(lgrid, 0, wxALL, 4);
  top->Add(lighting, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

  auto* texturing = new wxStaticBoxSizer(wxVERTICAL, this, "Texturing");
  wxWindow* tb = texturing->GetStaticBox();
  auto* tgrid = new wxFlexGridSizer(2, wxSize(8, 6));
  tgrid->Add(Label(tb, "Texture Density (%):"), 0, wxALIGN_CENTER_VERTICAL);
  // The view keeps density as a fraction and the spinner shows a whole percent (10–1000), so 0.755
  // shows as 75 after truncation.
  density_ = new wxSpinCtrl(tb, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 10, 1000,
                            static_cast<int>(std::trunc(view.textureDensity * 100)));
  tgrid->Add(density_);
  tgrid->Add(Label(tb, "Vector Exaggeration (%):"), 0, wxALIGN_CENTER_VERTICAL);
  vectorExaggeration_ = new wxSpinCtrl(tb, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 10,
                                       1000, static_cast<int>(std::trunc(GetApp().vectorExaggeration * 100)));
  tgrid->Add(vectorExaggeration_);
  texturing->Add(tgrid, 0, wxALL, 4);
  top->Add(texturing, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

  auto* info = new wxStaticBoxSizer(wxVERTICAL, this, "Info");
  wxWindow* ib = info->GetStaticBox();
  auto* igrid = new wxFlexGridSizer(2, wxSize(8, 6));
  const char* labels[4] = {"Max Vertices:", "nRows:", "nCols:", "32 Bit Indices:"};
  // Filled once from the view's mesh; Apply does not refresh these fields.
  const wxString values[4] = {wxString::Format("%ld", static_cast<long>(view.VertexLimit())),
                              wxString::Format("%ld", static_cast<long>(view.Rows())),
                              wxString::Format("%ld", static_cast<long>(view.Columns())),
                              view.Uses32BitIndices() ? "true" : "false"};
  for (int i = 0; i < 4; ++i) {
    igrid->Add(Label(ib, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
    info_[i] = new wxTextCtrl(ib, wxID_ANY, values[i], wxDefaultPosition, wxSize(100, -1), wxTE_READONLY);
    igrid->Add(info_[i]);
  }
  info->Add(igrid, 0, wxALL, 4);
  top->Add(info, 0, wxEXPAND | wxALL, 8);
  SetSizer(top);

  // The data exchange writes the values in the standard float format over the spinners' text.
  exaggeration_->ChangeValue(FloatText(view.exaggeration));
  azimuth_->ChangeValue(FloatText(view.azimuth));
  inclination_->ChangeValue(FloatText(view.inclination));

  // Only the exaggeration and the colours mark the page changed.
  exaggeration_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { SetModified(); });
  // Arrow clicks on the exaggeration also mark the page. Skip() lets the spin event reach its
  // other handlers as well.
  exaggerationSpin_.GetArrows()->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
    SetModified();
    e.Skip();
  });
  background_->EnableChooser([this] { SetModified(); });
  ambient_->EnableChooser([this] { SetModified(); });
}

// Finds the Apply button by id inside the top-level window (the sheet) and enables it. If no such
// button exists, only the flag is set.
void C3DPropertyPage::SetModified() {
  modified_ = true;
  if (wxWindow* apply = wxWindow::FindWindowById(wxID_APPLY, wxGetTopLevelParent(this))) apply->Enable();
}

// All three fields are parsed before anything is written. If one is bad, for example Azimuth
// "abc", a message names the field, the field gets focus, the view stays unchanged and false keeps
// OK from closing the sheet.
bool C3DPropertyPage::OnApply() {
  const std::pair<wxTextCtrl*, const char*> fields[] = {
      {exaggeration_, "Vertical Exaggeration"}, {azimuth_, "Azimuth"}, {inclination_, "Angle of Inclination"}};
  float values[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<float> v = ParseNumber(fields[i].first->GetValue());
    if (!v) {
      platform::Tell(std::string(fields[i].second) + ": \"" + fields[i].first->GetValue().utf8_string() +
                     "\" is not a number.");
      fields[i].first->SetFocus();
      return false;
    }
    values[i] = *v;
  }
  view_.exaggeration = values[0];
  view_.ambient = SwapRedBlue(ambient_->GetColor());
  view_.background = SwapRedBlue(background_->GetColor());
  // Percent back to a fraction: 75 becomes 0.75.
  view_.textureDensity = density_->GetValue() / 100.0;
  GetApp().vectorExaggeration = vectorExaggeration_->GetValue() / 100.0;
  // Taken as typed: the arrows keep to their range, the edits do not.
  view_.azimuth = values[1];
  view_.inclination = values[2];
  // Runs after every value is stored so the rebuilt resources use the new settings. Canvas() may
  // be null, in which case no repaint is asked.
  view_.RestoreDeviceResources();
  if (view_.Canvas()) view_.Canvas()->Refresh(false);
  // Applied state: clears the flag and disables Apply until the next change.
  modified_ = false;
  if (wxWindow* apply = wxWindow::FindWindowById(wxID_APPLY, wxGetTopLevelParent(this))) apply->Disable();
  return true;
}

// Apply starts disabled. Apply ignores OnApply's result and leaves the sheet open, while OK ends
// the modal loop only on success; Help opens topic 3.
C3DPropertySheet::C3DPropertySheet(wxWindow* parent, C3DDialog& view) {
  Create(parent, wxID_ANY, "");
  CreateButtons(wxOK | wxCANCEL | wxAPPLY | wxHELP);
  page_ = new C3DPropertyPage(GetBookCtrl(), view);
  GetBookCtrl()->AddPage(page_, "3D Options");
  if (wxWindow* apply = FindWindow(wxID_APPLY)) apply->Disable();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_->OnApply(); }, wxID_APPLY);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (page_->OnApply()) EndModal(wxID_OK);
  }, wxID_OK);
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) { GetApp().ShowHelpTopic(3); }, wxID_HELP);
  LayoutDialog();
}

}  // namespace views::ui
