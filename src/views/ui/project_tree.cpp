/*
 * Builds and keeps a tree control in step with a project document. The tree holds a root, the
 * landscape, auxiliary folders of grid, vector, contour and wind-arrow themes, and for each
 * analysis area its themes and its runs with their outputs and logs. Each item carries a CTreeItem
 * that points at the document object it stands for. OnInitialUpdate fills the tree once; OnUpdate,
 * run as a document observer, adds missing items and refreshes labels and state pictures without
 * rebuilding. Clicks choose the current area and the visible theme, and each item type's context
 * menu is handled here, by the theme or run handlers, or forwarded to the main window.
 */
#include "views/ui/project_tree.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <map>

#include "app/application.h"
#include "app/command_rules.h"
#include "app/ui/main_frame.h"
#include "app/layer_types.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "runs/run.h"
#include "runs/ui/run_commands_ui.h"
#include "themes/contour_theme.h"
#include "themes/theme.h"
#include "themes/ui/raster_theme_commands.h"
#include "themes/ui/theme_commands.h"
#include "themes/vector_theme.h"
#include "themes/wind_vector_theme.h"
#include "views/kmz_export.h"
#include "views/ui/kmz_commands.h"
#include "views/ui/legend_creator_dialog.h"
#include "views/ui/legend_window.h"
#include "views/ui/map_view.h"
#include "views/ui/terrain_view.h"
#include "views/view_commands.h"
#include "project/ui/property_dialog.h"

namespace views::ui {

namespace {

// Indexes into the list NormalImages builds, in the order it adds pictures: 0 is the large
// diamond, 1 the question mark, 2 the page and 5 the small diamond. Slots 3, 4, 6 and 7 hold
// blanks.
constexpr int kImageDiamond = 0;
constexpr int kImageQuestion = 1;
constexpr int kImagePage = 2;
constexpr int kImageTheme = 5;
// Side in pixels of every tree picture; Diamond centres on (6, 6), the middle of 0..12.
constexpr int kImageSize = 13;

// Holds one tree per document, looked up by FindTreeView. A function-local static exists before
// the first constructor registers into it. A second tree for the same document replaces the first
// here, and a destructor erases only an entry that still names itself.
std::map<const CPVN4Doc*, CPVN4View*>& Registry() {
  static std::map<const CPVN4Doc*, CPVN4View*> trees;
  return trees;
}

// Callbacks that name and show overlays known only as untyped pointers. Until SetOverlayFacts
// fills them, the void* overloads below answer an empty name and not visible, as they do for a
// null theme.
OverlayFacts& Facts() {
  static OverlayFacts facts;
  return facts;
}

// The typed overloads read the theme's own fields and treat null as an unnamed, hidden overlay.
// Overload resolution prefers them to the void* fallback for these pointer types.
std::string OverlayName(const CVectorTheme* theme) { return theme ? theme->name : std::string(); }
std::string OverlayName(const CContourTheme* theme) { return theme ? theme->name : std::string(); }
std::string OverlayName(const void* theme) {
  return Facts().name && theme ? Facts().name(theme) : std::string();
}

bool OverlayVisible(const CVectorTheme* theme) { return theme && theme->visible; }
bool OverlayVisible(const CContourTheme* theme) { return theme && theme->visible; }
bool OverlayVisible(const void* theme) { return Facts().visible && theme && Facts().visible(theme); }

// The label and shown state of an overlay item; arrow themes answer for themselves.
std::string OverlayName(const CWindVectorTheme* theme) { return theme ? theme->name : std::string(); }
bool OverlayVisible(const CWindVectorTheme* theme) { return theme && theme->visible; }
// Tests windVector before vector and contour, so data carrying more than one of them is named
// after the wind theme. With none set it falls to the contour overload, which answers an empty
// name for null.
std::string OverlayName(const CTreeItem& d) {
  return d.windVector ? OverlayName(d.windVector) : d.vector ? OverlayName(d.vector) : OverlayName(d.contour);
}
// Uses the same order as OverlayName, so an item's label and its state picture always come from
// the same theme.
bool OverlayVisible(const CTreeItem& d) {
  return d.windVector ? OverlayVisible(d.windVector) : d.vector ? OverlayVisible(d.vector) : OverlayVisible(d.contour);
}

// A 13-pixel picture drawn by `paint` on white, white made transparent.
wxBitmap Picture(const std::function<void(wxDC&)>& paint) {
  // The memory DC is scoped so that it releases the bitmap before ConvertToImage reads it. The
  // mask then covers every pure white pixel, including any white that `paint` drew.
  wxBitmap bitmap(kImageSize, kImageSize, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    paint(dc);
  }
  wxImage image = bitmap.ConvertToImage();
  image.SetMaskColour(255, 255, 255);
  return wxBitmap(image);
}

void Diamond(wxDC& dc, int r, const wxColour& c) {
  // The points sit r pixels up, right, down and left of the centre (6, 6). For example, r = 5
  // spans columns 1 to 11 of the 13-pixel picture, and r = 3 spans columns 3 to 9.
  const wxPoint pts[] = {{6, 6 - r}, {6 + r, 6}, {6, 6 + r}, {6 - r, 6}};
  dc.SetPen(wxPen(c));
  dc.SetBrush(wxBrush(c));
  dc.DrawPolygon(4, pts);
}

// AssignImageList hands this list to the control, which then owns it. Order matters: each Add
// takes the next index, which the kImage constants name, so blanks keep slots 3, 4, 6 and 7 filled
// and slot 5 in place.
wxImageList* NormalImages() {
  auto* list = new wxImageList(kImageSize, kImageSize, true, 8);
  const wxBitmap blank = Picture([](wxDC&) {});
  list->Add(Picture([](wxDC& dc) { Diamond(dc, 5, *wxBLACK); }));
  list->Add(Picture([](wxDC& dc) {
    dc.SetTextForeground(*wxRED);
    dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawText("?", 3, -1);
  }));
  list->Add(Picture([](wxDC& dc) {
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(2, 0, 9, 13);
    // Draws text lines at y = 3, 5, 7 and 9 inside the page outline.
    for (int y = 3; y < 11; y += 2) dc.DrawLine(4, y, 9, y);
  }));
  list->Add(blank);
  list->Add(blank);
  list->Add(Picture([](wxDC& dc) { Diamond(dc, 3, *wxBLACK); }));
  list->Add(blank);
  list->Add(blank);
  return list;
}

// State pictures in index order 0 to 5: blank, check, cross, landscape, magnifier, flames.
// SetItemState values index this list, and wxTREE_ITEMSTATE_NONE shows no state picture at all.
wxImageList* StateImages() {
  auto* list = new wxImageList(kImageSize, kImageSize, true, 6);
  list->Add(Picture([](wxDC&) {}));
  list->Add(Picture([](wxDC& dc) {  // check mark
    dc.SetPen(wxPen(*wxBLUE, 2));
    dc.DrawLine(2, 7, 5, 10);
    dc.DrawLine(5, 10, 11, 2);
  }));
  list->Add(Picture([](wxDC& dc) {  // cross
    dc.SetPen(wxPen(*wxRED, 2));
    dc.DrawLine(2, 2, 11, 11);
    dc.DrawLine(11, 2, 2, 11);
  }));
  list->Add(Picture([](wxDC& dc) {  // framed landscape
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(120, 180, 255)));
    dc.DrawRectangle(0, 1, 13, 11);
    dc.SetBrush(wxBrush(wxColour(40, 140, 40)));
    const wxPoint hill[] = {{1, 11}, {5, 5}, {8, 8}, {12, 11}};
    dc.DrawPolygon(4, hill);
  }));
  list->Add(Picture([](wxDC& dc) {  // magnifying glass
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(5, 5, 4);
    dc.DrawLine(8, 8, 12, 12);
  }));
  list->Add(Picture([](wxDC& dc) {  // flames
    dc.SetPen(wxPen(wxColour(230, 60, 0)));
    dc.SetBrush(wxBrush(wxColour(255, 140, 0)));
    const wxPoint flame[] = {{2, 12}, {1, 6}, {4, 8}, {6, 0}, {8, 7}, {11, 4}, {11, 12}};
    dc.DrawPolygon(7, flame);
  }));
  return list;
}

// One row of a context menu. ShowContextMenu turns command into a menu id with app::MenuIdFor and
// enables the row through IsEntryEnabled.
struct MenuEntry {
  int command;  // 0 = separator
  const char* label;
  const char* prompt = nullptr;  // shown in the status bar while the item is highlighted
};

// Property commands the tree handles itself. The three theme ones all open the visible theme's
// legend in DoItemCommand, and the area-theme and run-theme menus below use two of them by literal
// value.
constexpr int kCmdProjectProperties = 32798;
constexpr int kCmdAreaProperties = 32803;
constexpr int kCmdAreaThemeProperties = 32810;
constexpr int kCmdLayerProperties = 32832;
constexpr int kCmdGridThemeProperties = 32824;

// Each item type's context menu. What is not built yet is there too, disabled.
std::vector<MenuEntry> ItemMenu(int type) {
  using namespace runs::ui;
  // A command of 0 is what ShowContextMenu turns into a separator. An empty list means the item
  // type shows no menu. The same command id can appear under several item types, such as
  // Statistics or Arrange Vector Themes.
  constexpr MenuEntry kSeparator{0, nullptr};
  switch (type) {
    case kTreeRoot:
      return {{app::cmd::kSave, "&Save"},
              {kCmdProjectProperties, "&Properties", "Display Project Properties"},
              {32866, "&Help"}};
    case kTreeLandscape:
      return {{cmd::kLandscapeProperties, "&Properties"},
              {cmd::kOpenLandscape, "&Open"},
              {cmd::kEditLandscape, "&Edit Landscape"},
              {cmd::kReloadLandscape, "&Reload Landscape"},
              {32886, "&Help"}};
    case kTreeAreasFolder: return {{cmd::kBeginNewAnalysisArea, "&New"}, {32868, "&Help"}};
    case kTreeArea:
      return {{kCmdAreaProperties, "&Properties", "Display Analysis Area Properties"},
              {app::cmd::kCritiquePdf, "&Critique PDF"},
              {app::cmd::kCritiqueHtml, "Critique &HTML"},
              kSeparator,
              {cmd::kDeleteAnalysisArea, "&Delete", "Delete the selected analysis area"},
              {32869, "&Help"},
              {cmd::kCreateLandscape, "Create &Landscape", "Create a new landscape"},
              {32961, "Create Landscape &KMZ"}};
    case kTreeRunsFolder:
      return {{kCmdNewRun, "&New Pyrvane/MTT/TOM Run", "Create a new Pyrvane/MTT/TOM run in active work area"},
              {32964, "New &Embrith Run"},
              kSeparator,
              {32973, "&Import", "Import from Run Log or TRIAX Inputs file"},
              kSeparator,
              {kCmdDeleteAllRuns, "&Delete All", "Delete All Runs"},
              {32870, "&Help"}};
    case kTreeRun:
      return {{kCmdDeleteRun, "&Delete", "Delete the selected run"},
              kSeparator,
              {kCmdRunProperties, "&Properties", "Display Run Properties"},
              {32871, "&Help"},
              {kCmdCopyRun, "&Copy...", "Copy selected run"},
              {32959, "&KMZ Output"}};
    case kTreeAreaTheme:
      return {{32835, "Save As"}, kSeparator, {32816, "&Contour"}, kSeparator,
              {32810, "&Properties"}, {32938, "S&tatistics"}, {32867, "&Help"}};
    case kTreeGridFolder: return {{32818, "&New Grid Theme"}, kSeparator, {32819, "&DeleteAll"}, {32887, "&Help"}};
    case kTreeVectorFolder:
      return {{32820, "&New Vector Theme"}, kSeparator, {32821, "&DeleteAll"}, {32888, "&Help"}};
    case kTreeGridTheme:
      return {{32835, "Save As"}, {32823, "&Delete"}, kSeparator, {32816, "&Contour"}, kSeparator,
              {32824, "&Properties"}, {32938, "S&tatistics"}, {32873, "&Help"}};
    case kTreeVectorTheme:
      return {{32826, "&Delete"}, {32932, "&Save As..."}, kSeparator, {32862, "Bring to &Top"},
              {32865, "&Arrange Vector Themes"}, kSeparator, {32951, "Create &Raster Theme"},
              {32827, "&Properties"}, {32922, "&Help"}};
    case kTreeRunTheme:
      return {{32833, "Save As..."}, kSeparator, {32830, "Contour"}, kSeparator,
              {32832, "Properties"}, {32938, "S&tatistics"}, {32877, "&Help"}};
    case kTreeContourFolder: return {{32840, "&Delete All"}, {32889, "&Help"}};
    case kTreeContour:
      return {{32844, "&Delete"}, {32849, "&Save As..."}, kSeparator, {32864, "Bring to &Top"},
              {32865, "&Arrange Vector Themes"}, kSeparator, {32846, "&Properties"}, {32878, "&Help"}};
    case kTreeWindVectorFolder:
      return {{32913, "&New Wind Vector Theme"}, kSeparator, {32916, "&Delete All"}, {32917, "&Help"}};
    case kTreeWindVector:
      return {{32918, "&Delete"}, {32934, "&Save As..."}, {themes::ui::kCmdSaveSourceGrids, "Save Source Grids As"}, kSeparator,
              {32919, "Bring to &Top"}, {32865, "&Arrange Vector Themes"}, kSeparator,
              {32920, "&Properties"}, {32921, "&Help"}};
    case kTreeRunLog:
      return {{kCmdSaveRunLogAs, "&Save As...", "Save Text As..."},
              {kCmdOpenRunLog, "&Open", "Open/View the text file"},
              {32957, "&Help"}};
    default: return {};
  }
}

// The help page of a Help entry of the tree's menus; 0 for another command.
int HelpTopicOf(int command, const CTreeItem& item, const CPVN4Doc& doc) {
  // A nonzero answer makes DoItemCommand open that help page and nothing else, and makes
  // IsEntryEnabled enable the entry. Some answers depend on state: the landscape's on whether one
  // is loaded, the vector and wind-arrow ones on whether the item carries a run, and the area's on
  // the current area. Through the context menu, ChooseItem has already made the item's area
  // current.
  switch (command) {
    case 32866: return 23;
    case 32886: return doc.IsLandscapeLoaded() ? 32 : 33;
    case 32868: return 31;
    case 32869: return doc.currentArea == doc.DefaultArea() ? 29 : 30;
    case 32870: return 25;
    case 32871: return 24;
    case 32867: return 26;
    case 32887: return 34;
    case 32888: return 35;
    case 32873: return 20;
    case 32922: return item.run ? 27 : 28;
    case 32877: return 22;
    case 32889: return 36;
    case 32878: return 28;
    case 32917: return 37;
    case 32921: return item.run ? 39 : 38;
    case 32957: return 21;
    default: return 0;
  }
}

// Commands the tree carries out itself; the main window serves the others.
bool IsTreeCommand(int command) {
  using namespace runs::ui;
  // Besides routing, membership here enables a menu entry: IsEntryEnabled turns on any listed id
  // its earlier checks did not rule on. Ids not listed are sent to the main window by
  // DoItemCommand and enabled by its update handlers.
  switch (command) {
    case kCmdProjectProperties:
    case kCmdAreaProperties:
    case kCmdAreaThemeProperties:
    case kCmdLayerProperties:
    case kCmdGridThemeProperties:
    case cmd::kDeleteAnalysisArea:
    case themes::ui::kCmdDeleteGridTheme:
    case themes::ui::kCmdDeleteAllGridThemes:
    case kCmdNewRun:
    case kCmdDeleteAllRuns:
    case kCmdDeleteRun:
    case kCmdRunProperties:
    case kCmdCopyRun:
    case kCmdKmzOutput:
    case kCmdLandscapeKmz:
    case kCmdSaveRunLogAs:
    case kCmdOpenRunLog:
    case themes::ui::kCmdVectorSaveAs:
    case themes::ui::kCmdVectorBringToTop:
    case themes::ui::kCmdVectorProperties:
    case themes::ui::kCmdCreateRasterTheme:
    case themes::ui::kCmdDeleteVectorTheme:
    case themes::ui::kCmdDeleteAllVectorThemes:
    case themes::ui::kCmdContourSaveAs:
    case themes::ui::kCmdContourBringToTop:
    case themes::ui::kCmdContourProperties:
    case themes::ui::kCmdDeleteContour:
    case themes::ui::kCmdDeleteAllContours:
    case themes::ui::kCmdNewWindVectorTheme:
    case themes::ui::kCmdDeleteAllWindVectorThemes:
    case themes::ui::kCmdDeleteWindVectorTheme:
    case themes::ui::kCmdWindVectorSaveAs:
    case themes::ui::kCmdWindVectorBringToTop:
    case themes::ui::kCmdWindVectorProperties:
    case themes::ui::kCmdSaveSourceGrids: return true;
    default: return false;
  }
}

}  // namespace

// Replaces the callbacks that the void* OverlayName and OverlayVisible call.
void SetOverlayFacts(OverlayFacts facts) { Facts() = std::move(facts); }

// Answers null when no tree is registered for the document, including after the registered tree is
// destroyed.
CPVN4View* FindTreeView(const CPVN4Doc* doc) {
  auto it = Registry().find(doc);
  return it == Registry().end() ? nullptr : it->second;
}

// The constructor registers the tree, observes the document and installs three document callbacks.
// All three capture this, so the destructor clears them while the document is still alive.
CPVN4View::CPVN4View(wxWindow* parent, CPVN4Doc& doc)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxBORDER_SUNKEN),
      doc_(doc) {
  Registry()[&doc_] = this;
  doc_.AddObserver(this);
  // Removes the first child of the run's item that stands for the theme, whichever of the four
  // pointer kinds matches. It then removes the first matching raster theme in the run's
  // ideal-landscape folder. A run without a tree item, or a null theme, does nothing.
  doc_.windows.deleteOutputItem = [this](CRun& run, const void* theme) {
    const wxTreeItemId item = ItemOfRun(run);
    if (!item.IsOk() || !theme) return;
    DeleteFirstChild(item, [theme](const CTreeItem& d) {
      return d.theme == theme || d.vector == theme || d.contour == theme || d.windVector == theme;
    });
    // Ideal-landscape and treatment themes sit in the run's folder.
    if (run.idealLandscapeTreeItem)
      DeleteFirstChild(wxTreeItemId(run.idealLandscapeTreeItem),
                       [theme](const CTreeItem& d) { return d.theme == theme; });
  };
  doc_.windows.deleteRunOutputItems = [this](CRun& run) { DeleteRunOutputItems(ItemOfRun(run)); };
  // Answers the folder's raw id so that the document can store it in the run.
  // AddIdealLandscapeFolder returns an existing folder instead of making a second one.
  doc_.windows.addIdealLandscapeTreeItem = [this](CRun& run) -> void* {
    return AddIdealLandscapeFolder(run).GetID();
  };
  // Maps the pop-up's result back to an application command. wxID_NONE, a dismissed menu, becomes
  // 0, which ShowContextMenu treats as no choice.
  chooser_ = [this](wxMenu& menu, wxPoint at) {
    const int chosen = GetPopupMenuSelectionFromUser(menu, at);
    return chosen == wxID_NONE ? 0 : app::CommandForMenuId(chosen);
  };
  Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& e) { ShowContextMenu(e.GetPoint()); });
  // Vetoing the start keeps the label editor from opening on items CanRename refuses.
  Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
    if (!CanRename(e.GetItem())) e.Veto();
  });
  Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
    // A veto restores the old label. On success, RenameArea itself sets the final text after the
    // control's own update.
    if (e.IsEditCancelled() || !RenameArea(e.GetItem(), e.GetLabel().utf8_string())) e.Veto();
  });
  // A double-click acts on its item; where it does nothing of its own the control expands
  // and collapses as usual.
  Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (!ActivateItem(e.GetItem())) e.Skip();
  });
  // Delete acts on the selected item and is not skipped, so the control does no default handling
  // of it; every other key goes on.
  Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& e) {
    if (e.GetKeyCode() == WXK_DELETE) {
      DeleteKey(GetSelection());
      return;
    }
    e.Skip();
  });
  // The control selects and expands first; the choice for the map follows.
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    e.Skip();
    int flags = 0;
    // Only hits on the icon, the label or the state icon choose an item. A click on the expander
    // button, the indent or empty space clears the context item and changes nothing on the map.
    const wxTreeItemId item = HitTest(e.GetPosition(), flags);
    if (!item.IsOk() || !(flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL |
                                   wxTREE_HITTEST_ONITEMSTATEICON))) {
      context_ = nullptr;
      return;
    }
    // ChooseItem runs from the event queue, after this mouse handler and the control's own
    // handling have returned.
    CallAfter([this, item] { ChooseItem(item); });
  });
}

// A click off every item leaves context_ null and shows nothing. A right click also selects the
// item and makes its area current before the menu appears. The chooser's answer is checked against
// the menu built here, so a command without an entry, or with a disabled one, is dropped even when
// a replacement chooser returns it.
void CPVN4View::ShowContextMenu(wxPoint clientPoint) {
  int flags = 0;
  const wxTreeItemId item = HitTest(clientPoint, flags);
  CTreeItem* data = Data(item);
  context_ = data;
  if (!data) return;
  // A right click chooses for the map as a left click does; the run commands then act on
  // the item's area, now current (the re-sync keeps the items).
  SelectItem(item);
  ChooseItem(item);
  const std::vector<MenuEntry> entries = ItemMenu(data->type);
  if (entries.empty()) return;
  wxMenu menu;
  for (const MenuEntry& e : entries) {
    if (!e.command) {
      menu.AppendSeparator();
      continue;
    }
    // The prompt becomes the item's help string; a null prompt gives an empty one.
    menu.Append(app::MenuIdFor(e.command), e.label, e.prompt ? e.prompt : "")->Enable(IsEntryEnabled(e.command, item));
  }
  // Without a chooser, nothing is chosen.
  const int command = chooser_ ? chooser_(menu, clientPoint) : 0;
  // Only what the menu offered enabled is carried out.
  const wxMenuItem* chosen = command ? menu.FindItem(app::MenuIdFor(command)) : nullptr;
  if (!chosen || !chosen->IsEnabled()) return;
  DoItemCommand(item, command);
}

// Dispatches in a fixed order: help pages, legend properties, project and area properties, area
// delete, KMZ, then grid theme deletes. Any command the tree does not handle goes to the main
// window. The rest is offered first to the theme handlers and, only when they decline it, to the
// run handlers.
void CPVN4View::DoItemCommand(wxTreeItemId item, int command) {
  CTreeItem* data = Data(item);
  if (!data) return;
  if (const int topic = HelpTopicOf(command, *data, doc_)) {
    GetApp().ShowHelpTopic(topic);
    return;
  }
  if (command == kCmdAreaThemeProperties || command == kCmdGridThemeProperties || command == kCmdLayerProperties) {
    // The item is the visible theme now; its legend opens in the creator.
    EditVisibleLegend(wxGetTopLevelParent(this), doc_);
    return;
  }
  // The project and area dialogs act on the document and its current area, not on the item's data.
  // From the context menu, the item's area is current by then.
  if (command == kCmdProjectProperties) return project::ui::ShowProjectProperties(wxGetTopLevelParent(this), doc_);
  if (command == kCmdAreaProperties) return project::ui::ShowAreaProperties(wxGetTopLevelParent(this), doc_);
  if (command == cmd::kDeleteAnalysisArea) {
    // Unlike the property dialog, this deletes the item's own area and passes along the item's
    // label.
    doc_.OnDeleteAnalysisArea(data->area, GetItemText(item).utf8_string());
    return;
  }
  if (command == kCmdKmzOutput || command == kCmdLandscapeKmz) return KmzCommand(command, doc_, data->run, data->area);
  // The grid theme deletes act only on the item type they belong to, so the same id arriving for
  // another item type does nothing.
  if (command == themes::ui::kCmdDeleteGridTheme) {
    if (data->type == kTreeGridTheme) themes::ui::DeleteGridThemeAsked(doc_, data->theme, GetItemText(item).utf8_string());
    return;
  }
  if (command == themes::ui::kCmdDeleteAllGridThemes) {
    if (data->type == kTreeGridFolder) themes::ui::DeleteAllGridThemesAsked(doc_);
    return;
  }
  if (!IsTreeCommand(command)) {
    // The main window's command, on the item's area, now current.
    wxCommandEvent e(wxEVT_MENU, app::ui::MainFrame::WxIdFor(command));
    e.SetEventObject(this);
    if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(e);
    return;
  }
  themes::ui::OverlaySelection overlay;
  overlay.type = data->type;
  overlay.text = GetItemText(item).utf8_string();
  overlay.vector = data->vector;
  overlay.contour = data->contour;
  overlay.windVector = data->windVector;
  // An overlay listed under a run item is passed on with that run; an overlay anywhere else gets
  // none.
  if (const CTreeItem* parent = Data(GetItemParent(item)); parent && parent->type == kTreeRun) overlay.run = parent->run;
  if (themes::ui::ThemeTreeCommand(wxGetTopLevelParent(this), command, doc_, overlay)) return;
  runs::ui::RunTreeSelection selection;
  selection.type = data->type;
  selection.text = GetItemText(item).utf8_string();
  selection.run = data->run;
  selection.area = data->area;
  selection.log = data->log;
  selection.tree = this;
  runs::ui::RunTreeCommand(wxGetTopLevelParent(this), command, doc_, selection);
}

// Uses the same forwarding as DoItemCommand's fallback, for the commands ActivateItem chooses; it
// does nothing without a top-level window.
void CPVN4View::SendToMainWindow(int command) {
  wxCommandEvent e(wxEVT_MENU, app::ui::MainFrame::WxIdFor(command));
  e.SetEventObject(this);
  if (wxWindow* top = wxGetTopLevelParent(this)) top->GetEventHandler()->ProcessEvent(e);
}

// The answer tells the double-click handler whether the event was used up; false lets the control
// expand or collapse as well. A loaded landscape opens its properties and returns true; an
// unloaded one sends Open and returns false. The runs folder pops up its own menu at the middle of
// its label's rectangle.
bool CPVN4View::ActivateItem(wxTreeItemId item) {
  CTreeItem* data = Data(item);
  context_ = data;
  if (!data) return false;
  const bool loaded = doc_.IsLandscapeLoaded();
  switch (data->type) {
    case kTreeRoot: doc_.UpdateAllViews(); return true;
    case kTreeLandscape:
      SendToMainWindow(loaded ? cmd::kLandscapeProperties : cmd::kOpenLandscape);
      return loaded;
    case kTreeRunsFolder: {
      wxRect r;
      if (GetBoundingRect(item, r, true)) ShowContextMenu(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
      return true;
    }
    case kTreeRun: DoItemCommand(item, runs::ui::kCmdRunProperties); return true;
    case kTreeAreaTheme:
    case kTreeGridTheme:
    case kTreeRunTheme:
      // Opens the legend only when it is not already checked, then lets default handling expand or
      // collapse the item.
      if (!CLegendDialog::IsViewLegendChecked(doc_)) SendToMainWindow(cmd::kViewLegend);
      return false;
    case kTreeGridFolder:
    case kTreeVectorFolder:
      // Without a landscape, these folders offer nothing, so the double-click only expands or
      // collapses them.
      if (!loaded) return false;
      SendToMainWindow(data->type == kTreeGridFolder ? themes::ui::kCmdNewGridTheme
                                                     : themes::ui::kCmdNewVectorTheme);
      return true;
    case kTreeWindVectorFolder:
      if (!loaded) return false;
      themes::ui::OnNewWindVectorTheme(wxGetTopLevelParent(this), doc_);
      return true;
    case kTreeVectorTheme:
    case kTreeContour:
    // Double-clicking an overlay flips whether it is drawn; ToggleOverlay refuses when no
    // landscape is loaded.
    case kTreeWindVector: return ToggleOverlay(item);
    case kTreeRunLog: DoItemCommand(item, runs::ui::kCmdOpenRunLog); return false;
    default: return false;
  }
}

// Areas, runs and grid themes go to the same handlers as their menu Delete, and their answer is
// returned directly. Vector, contour and wind-arrow themes are confirmed and deleted here; the
// views, the legend and the point windows are then refreshed and the document is marked modified.
// Any other item type ignores the key.
bool CPVN4View::DeleteKey(wxTreeItemId item) {
  CTreeItem* data = Data(item);
  context_ = data;
  if (!data) return false;
  const std::string label = GetItemText(item).utf8_string();
  bool deleted = false;
  switch (data->type) {
    case kTreeArea: return doc_.OnDeleteAnalysisArea(data->area, label);
    case kTreeRun: {
      runs::ui::RunTreeSelection selection;
      selection.type = data->type;
      selection.text = label;
      selection.run = data->run;
      selection.area = data->area;
      selection.tree = this;
      return runs::ui::RunTreeCommand(wxGetTopLevelParent(this), runs::ui::kCmdDeleteRun, doc_, selection);
    }
    case kTreeGridTheme: return themes::ui::DeleteGridThemeAsked(doc_, data->theme, label);
    case kTreeVectorTheme:
    case kTreeContour: {
      const bool vector = data->type == kTreeVectorTheme;
      // One untyped pointer serves the null check and ForgetOverlay. It is cast back to its own
      // type for the document's typed delete.
      void* theme = vector ? static_cast<void*>(data->vector) : static_cast<void*>(data->contour);
      if (!theme || !platform::AskYesNo(platform::FormatC(vector ? "Delete Theme '%s'?" : "Delete Contour: '%s'?",
                                                            label.c_str())))
        return false;
      // No run keeps an overlay the document frees.
      for (const auto& area : doc_.areas)
        for (const auto& run : area->runs)
          if (run) run->ForgetOverlay(theme);
      if (vector)
        doc_.DeleteVectorTheme(static_cast<CVectorTheme*>(theme));
      else
        doc_.DeleteContourTheme(static_cast<CContourTheme*>(theme));
      deleted = true;
      break;
    }
    case kTreeWindVector: {
      CWindVectorTheme* theme = data->windVector;
      if (!theme) return false;
      if (theme->gridded) {
        platform::Tell(platform::FormatC("Theme '%s' belongs to a Run and must be deleted via Run properties.",
                                         label.c_str()));
        return false;
      }
      if (!platform::AskYesNo(platform::FormatC("Delete Theme '%s'?", label.c_str()))) return false;
      for (const auto& area : doc_.areas)
        for (const auto& run : area->runs)
          if (run) run->ForgetOverlay(theme);
      doc_.DeleteWindVectorTheme(theme);
      deleted = true;
      break;
    }
    default: return false;
  }
  if (deleted) {
    doc_.UpdateAllViews();
    doc_.RefreshLegendAndPointWindows();
    doc_.SetModifiedFlag(true);
  }
  return deleted;
}

// Checks run from specific to general. Fixed rules for particular commands come first, then Help
// entries and tree commands are enabled. The remaining commands are enabled as the main window's
// own menus would be.
bool CPVN4View::IsEntryEnabled(int command, wxTreeItemId id) const {
  const CTreeItem* data = Data(id);
  if (!data) return false;
  const CTreeItem& item = *data;
  const CTreeItem* parent = Data(GetItemParent(id));
  // A run's overlays go with the run.
  const CRun* run = parent && parent->type == kTreeRun ? parent->run : nullptr;
  // Delete All has nothing to do in an empty folder.
  if (command == themes::ui::kCmdDeleteAllVectorThemes) return !doc_.vectorThemes.empty();
  if (command == themes::ui::kCmdDeleteAllContours) return !doc_.contourThemes.empty();
  if (command == themes::ui::kCmdNewWindVectorTheme) return doc_.IsLandscapeLoaded();
  if (command == themes::ui::kCmdDeleteAllWindVectorThemes) return !doc_.windVectorThemes.empty();
  // Single deletes of an overlay are enabled only when its item does not sit directly under a run
  // item.
  if (command == themes::ui::kCmdDeleteWindVectorTheme || command == themes::ui::kCmdDeleteVectorTheme ||
      command == themes::ui::kCmdDeleteContour)
    return !run;
  // Arrows read from points are saved only from grids.
  if (command == themes::ui::kCmdWindVectorSaveAs) return item.windVector && item.windVector->gridded;
  // Only a fire-growth run's wind arrows have the grids they were drawn from.
  if (command == themes::ui::kCmdSaveSourceGrids)
    return run && run->isEmbrith && run->windGrids.count > 0 && item.windVector && !item.windVector->spread;
  if (command == themes::ui::kCmdCreateRasterTheme) {
    constexpr int kPolygonShapes = 5;
    const CVectorTheme* v = item.vector;
    return v && v->shapeType == kPolygonShapes && !v->sourcePath.empty() && v->fireSizeRecords.empty() &&
           !v->hasPerimeterAttributes;
  }
  // Reads the tree, not the document: the command is enabled while the Grid Themes folder has any
  // item under it.
  if (command == themes::ui::kCmdDeleteAllGridThemes) return grids_.IsOk() && ItemHasChildren(grids_);
  // A KMZ places its pictures on the globe by the landscape's projection; a run's shows its grids.
  if (command == kCmdLandscapeKmz) return views::CanPlaceKmz(doc_);
  if (command == kCmdKmzOutput) return views::CanPlaceKmz(doc_) && item.run && !item.run->outputThemes.empty();
  if (HelpTopicOf(command, item, doc_) || IsTreeCommand(command)) return true;
  // The rest are the main window's, enabled as its menus are: not without a handler.
  auto* frame = dynamic_cast<app::ui::MainFrame*>(wxGetTopLevelParent(const_cast<CPVN4View*>(this)));
  if (!frame || !frame->HasHandler(command)) return false;
  // The frame receives an update-UI event, as its menus would. When no handler calls Enable,
  // GetSetEnabled stays false and the entry counts as enabled.
  wxUpdateUIEvent e(app::ui::MainFrame::WxIdFor(command));
  e.SetEventObject(frame);
  frame->ProcessWindowEvent(e);
  return !e.GetSetEnabled() || e.GetEnabled();
}

// CanRename also sets context_. The root item can be renamed too; RenameArea then makes the typed
// text the project title.
bool CPVN4View::CanRename(wxTreeItemId item) {
  // Only areas have a name of their own to change; the default one keeps its name.
  CTreeItem* data = Data(item);
  context_ = data;
  if (data && data->type == kTreeRoot) return true;
  return data && data->type == kTreeArea && data->area && data->area != doc_.DefaultArea();
}

// Returning false vetoes the edit, so the label reverts. The root takes the typed text as the
// title unless it is empty, and does not trim it. The default area is refused with a message.
bool CPVN4View::RenameArea(wxTreeItemId item, const std::string& typed) {
  const CTreeItem* data = Data(item);
  if (data && data->type == kTreeRoot) {
    if (typed.empty()) return false;
    doc_.title = typed;
    doc_.SetModifiedFlag(true);
    return true;
  }
  if (!data || data->type != kTreeArea || !data->area) return false;
  if (data->area == doc_.DefaultArea()) {
    platform::Tell("Can not rename the default Analysis Area.");
    return false;
  }
  // The area name is trimmed of spaces, tabs and line breaks at both ends, and all-blank text is
  // refused. For example, "  North  " gives first 2 and last 6, so the name is the five characters
  // from index 2, "North".
  const std::size_t first = typed.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const std::size_t last = typed.find_last_not_of(" \t\r\n");
  data->area->name = typed.substr(first, last - first + 1);
  // The name shows in the status bar and is kept with the project.
  doc_.SetModifiedFlag(true);
  // After the control has put the typed text in.
  CallAfter([this, item, name = data->area->name] {
    if (item.IsOk()) SetItemText(item, wxString::FromUTF8(name));
  });
  return true;
}

// Runs when the document removes an object. An area's item goes from the areas folder first; then
// every item anywhere whose data points at the object is deleted. A null object or a tree without
// a root stops after the area step.
void CPVN4View::OnRemoving(CPVN4Doc&, const void* object) {
  const wxTreeItemId item = FindChild(areas_, [object](const CTreeItem& d) { return d.type == kTreeArea && d.area == object; });
  if (item.IsOk()) Delete(item);
  context_ = nullptr;
  if (!object || !root_.IsOk()) return;
  // Overlays have items in the auxiliary folders and under the runs they came from.
  std::vector<wxTreeItemId> doomed;
  // Matches are collected during the walk and deleted after it, because deleting during a
  // cookie-based child walk would upset it. A matched item's own children are not searched, since
  // they go with it.
  std::function<void(wxTreeItemId)> visit = [&](wxTreeItemId parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie)) {
      const CTreeItem* d = Data(c);
      if (d && (d->vector == object || d->contour == object || d->windVector == object || d->theme == object))
        doomed.push_back(c);
      else visit(c);
    }
  };
  visit(root_);
  for (wxTreeItemId c : doomed) Delete(c);
}

// Flips the theme's own visible flag. Only this item's state picture changes here; other items
// showing the same theme pick up the change when OnUpdate next re-syncs. The answer is false
// without a landscape, so the double-click then only expands or collapses the item.
bool CPVN4View::ToggleOverlay(wxTreeItemId item) {
  CTreeItem* data = Data(item);
  if (!data || !doc_.IsLandscapeLoaded()) return false;
  bool* visible = nullptr;
  if (data->type == kTreeWindVector && data->windVector) visible = &data->windVector->visible;
  if (data->type == kTreeVectorTheme && data->vector) visible = &data->vector->visible;
  if (data->type == kTreeContour && data->contour) visible = &data->contour->visible;
  if (!visible) return false;
  *visible = !*visible;
  // The state picture follows the new flag before the map is redrawn.
  SetItemState(item, *visible ? kStateShown : kStateHidden);
  doc_.RefreshMap();
  // The 3D window wears the map picture, overlays included.
  if (C3DDialog* view = C3DDialog::Of(doc_)) view->Rebuild();
  return true;
}

// Makes the item's area current and its theme visible, then redraws. Area, runs, run and
// area-themes items switch only when their area differs, and each switch zooms the map to full
// extent. A raster item also sets the visible theme: it redraws in place when the area stays and
// zooms fully out when the area changes. A grid theme changes only the visible theme and needs
// some area to be current.
void CPVN4View::ChooseItem(wxTreeItemId item) {
  CTreeItem* data = Data(item);
  context_ = data;
  if (!data) return;
  CMapView* map = FindMapView(&doc_);
  switch (data->type) {
    case kTreeArea:
    case kTreeRunsFolder:
    case kTreeRun:
    case kTreeAreaThemesFolder:
      if (data->area && data->area != doc_.currentArea) {
        doc_.currentArea = data->area;
        // The replacement theme is chosen before UpdateAllViews, so the views redraw with it
        // already in place.
        if (const CTheme* shown = doc_.GetVisibleTheme(); shown && shown->layerType > 9)
          doc_.SetVisibleTheme(doc_.GetThemeByLayerType(3));
        doc_.UpdateAllViews();
        if (map) map->ZoomToFullExtent();
        doc_.UpdateLegend();
      }
      break;
    case kTreeAreaTheme:
    case kTreeRunTheme: {
      if (!data->theme || !data->area) break;
      if (data->theme == doc_.GetVisibleTheme() && data->area == doc_.currentArea) break;
      const bool areaChanged = data->area != doc_.currentArea;
      doc_.SetVisibleTheme(data->theme);
      doc_.currentArea = data->area;
      doc_.UpdateAllViews();
      if (!areaChanged) {
        doc_.RefreshMap();
      } else {
        if (map) map->ZoomToFullExtent();
        doc_.UpdateLegend();
      }
      break;
    }
    case kTreeGridTheme:
      if (data->theme && data->theme != doc_.GetVisibleTheme() && doc_.currentArea) {
        doc_.SetVisibleTheme(data->theme);
        doc_.UpdateAllViews();
        doc_.RefreshMap();
      }
      break;
    default: break;
  }
}

// Unregisters only when the registry still points at this tree. When the document has already
// gone, docGone_ skips every use of doc_.
CPVN4View::~CPVN4View() {
  if (FindTreeView(&doc_) == this) Registry().erase(&doc_);
  if (docGone_) return;
  doc_.RemoveObserver(this);
  doc_.windows.deleteOutputItem = nullptr;
  doc_.windows.deleteRunOutputItems = nullptr;
  doc_.windows.addIdealLandscapeTreeItem = nullptr;
}

// Each item added in this file carries a CTreeItem. An invalid id gives null, which callers read
// as no item.
CTreeItem* CPVN4View::Data(wxTreeItemId item) const {
  return item.IsOk() ? static_cast<CTreeItem*>(GetItemData(item)) : nullptr;
}

// Uses the same picture for the normal and the selected state.
wxTreeItemId CPVN4View::Append(wxTreeItemId parent, const std::string& label, int image,
                               CTreeItem* data, bool bold) {
  const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(label), image, image, data);
  if (bold) SetItemBold(item);
  return item;
}

// An invalid previous id puts the new item first among the parent's children. UpdateRunItems
// relies on this when a run has no ideal-landscape folder.
wxTreeItemId CPVN4View::InsertAfter(wxTreeItemId parent, wxTreeItemId previous,
                                    const std::string& label, int image, CTreeItem* data) {
  if (!previous.IsOk()) return PrependItem(parent, wxString::FromUTF8(label), image, image, data);
  return InsertItem(parent, previous, wxString::FromUTF8(label), image, image, data);
}

// Searches the parent's direct children only, in order, and answers the first match. An invalid
// parent or no match gives an invalid id.
wxTreeItemId CPVN4View::FindChild(wxTreeItemId parent,
                                  const std::function<bool(const CTreeItem&)>& match) const {
  if (!parent.IsOk()) return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
    if (const CTreeItem* d = Data(c); d && match(*d)) return c;
  return {};
}

// Compares the UTF-8 label exactly; when labels repeat, the first one wins.
wxTreeItemId CPVN4View::FindChildByLabel(wxTreeItemId parent, const std::string& label) const {
  if (!parent.IsOk()) return {};
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
    if (GetItemText(c).utf8_string() == label) return c;
  return {};
}

// A null area means the item is not tied to any area, as in the Grid Themes folder, so only the
// visible theme counts. For example, the visible theme listed under an area that is not current
// shows as not on the map.
int CPVN4View::RasterState(const CTheme* theme, const CPyrvane2WorkArea* area) const {
  const bool shown = theme == doc_.GetVisibleTheme() && (!area || area == doc_.currentArea);
  return shown ? kStateOnMap : kStateNotOnMap;
}

wxTreeItemId CPVN4View::FindAreaItem(const CPyrvane2WorkArea* area) const {
  return FindChild(areas_, [area](const CTreeItem& d) { return d.type == kTreeArea && d.area == area; });
}

// A run stores the raw id that AddAreaItems or UpdateRunItems set; a null id gives an invalid
// item.
wxTreeItemId CPVN4View::ItemOfRun(const CRun& run) const {
  return run.treeItem ? wxTreeItemId(run.treeItem) : wxTreeItemId();
}

// ---- first fill and re-sync ----

void CPVN4View::OnInitialUpdate() {
  // Rebuilds the whole tree from scratch. Without a loaded landscape, it stops after the root and
  // landscape items. The folder ids stay invalid, so the Add functions return nothing and OnUpdate
  // adds the folders once a landscape appears.
  AssignImageList(NormalImages());
  AssignStateImageList(StateImages());
  DeleteAllItems();
  root_ = AddRoot(wxString::FromUTF8(doc_.title), kImageDiamond, kImageDiamond,
                  new CTreeItem(kTreeRoot));
  SetItemBold(root_);
  const bool loaded = doc_.IsLandscapeLoaded();
  landscape_ = Append(root_, doc_.landscape.path, loaded ? kImageDiamond : kImageQuestion,
                      new CTreeItem(kTreeLandscape));
  // The ids are reset before the early return, because DeleteAllItems has removed the items they
  // named.
  auxiliary_ = grids_ = vectors_ = contours_ = windVectors_ = areas_ = wxTreeItemId();
  if (!loaded) {
    Expand(root_);
    return;
  }
  AddFixedFolders();
  // Only generic grid themes go in the Grid Themes folder; AddAreaItems lists the others under
  // each area.
  for (const auto& t : doc_.gridThemes)
    if (t->layerType == kGenericGridLayerType) AddGridThemeItem(t.get());
  for (const auto& t : doc_.vectorThemes) AddVectorThemeItem(t.get());
  for (const auto& t : doc_.contourThemes) AddContourItem(t.get());
  // Marks the document as loading while wind items are added, so AddWindVectorItem does not expand
  // and scroll to each one; the old flag is put back afterwards.
  const bool wasLoading = doc_.loading;
  doc_.loading = true;
  for (const auto& t : doc_.windVectorThemes) AddWindVectorItem(t.get());
  doc_.loading = wasLoading;
  for (const auto& a : doc_.areas) AddAreaItems(a.get());
  for (wxTreeItemId item : {root_, grids_, vectors_, auxiliary_, contours_, windVectors_, areas_})
    if (item.IsOk()) Expand(item);
}

// Brings the tree in line without rebuilding it. The folders appear once a landscape loads, labels
// and state pictures are refreshed, and items are added for themes, overlays, areas and runs that
// lack one. Apart from an emptied ideal-landscape folder, nothing is removed here; removals come
// through OnRemoving and the document callbacks. Before the first fill, it returns at once.
void CPVN4View::OnUpdate(CPVN4Doc&, int) {
  if (!root_.IsOk()) return;
  const bool loaded = doc_.IsLandscapeLoaded();
  if (loaded && !auxiliary_.IsOk()) AddFixedFolders();
  SetItemText(root_, wxString::FromUTF8(doc_.title));
  SetItemText(landscape_, wxString::FromUTF8(doc_.landscape.path));
  SetItemImage(landscape_, loaded ? kImageDiamond : kImageQuestion);
  for (const auto& t : doc_.gridThemes) {
    if (t->layerType != kGenericGridLayerType) continue;
    CTheme* theme = t.get();
    const wxTreeItemId item = FindChild(grids_, [theme](const CTreeItem& d) { return d.theme == theme; });
    if (!item.IsOk()) {
      AddGridThemeItem(theme);
      continue;
    }
    SetItemText(item, wxString::FromUTF8(theme->name));
    SetItemState(item, RasterState(theme, nullptr));
  }
  // Works over the three overlay lists alike. `add` is a member pointer to the matching Add
  // function, called for a theme that has no item yet. The match compares the theme's address
  // against all three overlay pointer fields.
  auto syncOverlays = [&](const auto& list, wxTreeItemId folder, auto add) {
    for (const auto& t : list) {
      const auto* theme = t.get();
      const void* p = theme;
      const wxTreeItemId item = FindChild(folder, [p](const CTreeItem& d) {
        return d.vector == p || d.contour == p || d.windVector == p;
      });
      if (!item.IsOk()) {
        (this->*add)(t.get());
        continue;
      }
      // Reads the name and visibility back through the item's own data, so the typed overloads
      // decide them.
      SetItemText(item, wxString::FromUTF8(OverlayName(*Data(item))));
      SetItemState(item, OverlayVisible(*Data(item)) ? kStateShown : kStateHidden);
    }
  };
  syncOverlays(doc_.vectorThemes, vectors_, &CPVN4View::AddVectorThemeItem);
  syncOverlays(doc_.contourThemes, contours_, &CPVN4View::AddContourItem);
  syncOverlays(doc_.windVectorThemes, windVectors_, &CPVN4View::AddWindVectorItem);
  for (const auto& a : doc_.areas) {
    const wxTreeItemId item = FindAreaItem(a.get());
    if (item.IsOk())
      SyncAreaItems(a.get(), item);
    else
      AddAreaItems(a.get());
  }
  context_ = nullptr;
  // Update paints the control at once instead of at the next idle paint.
  Refresh();
  Update();
}

// ---- fixed folders and auxiliary themes ----

void CPVN4View::AddFixedFolders() {
  // Callers guard with auxiliary_ so the folders are added only once. Grid Themes, Vector Themes,
  // Contours and Wind Vectors sit under Auxiliary Themes, and Analysis Areas follows it under the
  // root.
  if (!root_.IsOk()) return;
  auxiliary_ = Append(root_, "Auxiliary Themes", kImageDiamond, new CTreeItem(kTreeFolder), true);
  grids_ = Append(auxiliary_, "Grid Themes", kImageDiamond, new CTreeItem(kTreeGridFolder), true);
  vectors_ = Append(auxiliary_, "Vector Themes", kImageDiamond, new CTreeItem(kTreeVectorFolder), true);
  contours_ = Append(auxiliary_, "Contours", kImageDiamond, new CTreeItem(kTreeContourFolder), true);
  windVectors_ = Append(auxiliary_, "Wind Vectors", kImageDiamond, new CTreeItem(kTreeWindVectorFolder), true);
  areas_ = Append(root_, "Analysis Areas", kImageDiamond, new CTreeItem(kTreeAreasFolder), true);
}

// Answers an invalid id before the folders exist.
wxTreeItemId CPVN4View::AddGridThemeItem(CTheme* theme) {
  if (!theme || !grids_.IsOk()) return {};
  auto* data = new CTreeItem(kTreeGridTheme, nullptr, nullptr, theme);
  const wxTreeItemId item = Append(grids_, theme->name, kImageTheme, data);
  SetItemState(item, RasterState(theme, nullptr));
  return item;
}

// Takes charge of data. When the folder is missing, the data is freed here; otherwise the control
// keeps it with the new item.
wxTreeItemId CPVN4View::AddOverlay(wxTreeItemId folder, const std::string& name, bool visible, CTreeItem* data) {
  if (!folder.IsOk()) {
    delete data;
    return {};
  }
  const wxTreeItemId item = Append(folder, name, kImageTheme, data);
  SetItemState(item, visible ? kStateShown : kStateHidden);
  return item;
}

wxTreeItemId CPVN4View::AddVectorThemeItem(CVectorTheme* theme) {
  if (!theme) return {};
  return AddOverlay(vectors_, OverlayName(theme), OverlayVisible(theme),
                    new CTreeItem(kTreeVectorTheme, nullptr, nullptr, nullptr, theme));
}

wxTreeItemId CPVN4View::AddContourItem(CContourTheme* theme) {
  if (!theme) return {};
  return AddOverlay(contours_, OverlayName(theme), OverlayVisible(theme),
                    new CTreeItem(kTreeContour, nullptr, nullptr, nullptr, nullptr, theme));
}

wxTreeItemId CPVN4View::AddWindVectorItem(CWindVectorTheme* theme) {
  if (!theme) return {};
  const wxTreeItemId item =
      AddOverlay(windVectors_, OverlayName(theme), OverlayVisible(theme), new CTreeItem(kTreeWindVector, nullptr, nullptr, nullptr, nullptr, nullptr, theme));
  // Outside loading, a new wind item is revealed: its folders are expanded and the tree scrolls to
  // it.
  if (item.IsOk() && !doc_.loading) {
    Expand(root_);
    Expand(auxiliary_);
    Expand(windVectors_);
    EnsureVisible(item);
  }
  return item;
}

// ---- analysis areas ----

wxTreeItemId CPVN4View::AddAreaItems(CPyrvane2WorkArea* area) {
  // Builds an area's subtree: its bold item, marked when current; a Themes folder with one item
  // per non-generic grid theme; and a Runs folder with each run and its outputs. Each run gets its
  // item's raw id, which ItemOfRun and the document callbacks read later.
  if (!area || !areas_.IsOk()) return {};
  const wxTreeItemId item = Append(areas_, area->name, kImageDiamond, new CTreeItem(kTreeArea, area), true);
  // wxTREE_ITEMSTATE_NONE removes the state picture from areas that are not current.
  SetItemState(item, area == doc_.currentArea ? kStateCurrentArea : wxTREE_ITEMSTATE_NONE);
  const wxTreeItemId themes =
      Append(item, "Themes", kImageDiamond, new CTreeItem(kTreeAreaThemesFolder, area), true);
  for (const auto& t : doc_.gridThemes) {
    if (t->layerType == kGenericGridLayerType) continue;
    const wxTreeItemId ti =
        Append(themes, t->name, kImageTheme, new CTreeItem(kTreeAreaTheme, area, nullptr, t.get()));
    SetItemState(ti, RasterState(t.get(), area));
  }
  const wxTreeItemId runs = Append(item, "Runs", kImageDiamond, new CTreeItem(kTreeRunsFolder, area), true);
  for (const auto& r : area->runs) {
    const wxTreeItemId ri = Append(runs, r->name, kImagePage, new CTreeItem(kTreeRun, area, r.get()));
    r->treeItem = ri.GetID();
    UpdateRunItems(ri, r.get());
  }
  Expand(runs);
  Expand(themes);
  Expand(item);
  Expand(areas_);
  return item;
}

// The add-missing counterpart of AddAreaItems. It finds or creates the Themes and Runs folders,
// adds items for grid themes and runs that lack one, and updates state pictures while leaving
// existing items in place. Items for themes or runs the area no longer has are not removed here.
void CPVN4View::SyncAreaItems(CPyrvane2WorkArea* area, wxTreeItemId item) {
  if (!area || !item.IsOk()) return;
  SetItemState(item, area == doc_.currentArea ? kStateCurrentArea : wxTREE_ITEMSTATE_NONE);
  wxTreeItemId themes = FindChild(item, [](const CTreeItem& d) { return d.type == kTreeAreaThemesFolder; });
  if (!themes.IsOk())
    themes = Append(item, "Themes", kImageDiamond, new CTreeItem(kTreeAreaThemesFolder, area), true);
  for (const auto& t : doc_.gridThemes) {
    if (t->layerType == kGenericGridLayerType) continue;
    CTheme* theme = t.get();
    wxTreeItemId ti = FindChild(themes, [theme](const CTreeItem& d) { return d.theme == theme; });
    if (!ti.IsOk())
      ti = Append(themes, theme->name, kImageTheme, new CTreeItem(kTreeAreaTheme, area, nullptr, theme));
    SetItemState(ti, RasterState(theme, area));
  }
  wxTreeItemId runs = FindChild(item, [](const CTreeItem& d) { return d.type == kTreeRunsFolder; });
  if (!runs.IsOk())
    runs = Append(item, "Runs", kImageDiamond, new CTreeItem(kTreeRunsFolder, area), true);
  for (const auto& r : area->runs) {
    CRun* run = r.get();
    wxTreeItemId ri = FindChild(runs, [run](const CTreeItem& d) { return d.type == kTreeRun && d.run == run; });
    if (!ri.IsOk()) {
      ri = Append(runs, run->name, kImagePage, new CTreeItem(kTreeRun, area, run));
      run->treeItem = ri.GetID();
    }
    UpdateRunItems(ri, run);
  }
}

// ---- runs ----

wxTreeItemId CPVN4View::AddIdealLandscapeFolder(CRun& run) {
  // The folder goes first under the run item. A run has at most one, since a stored id is returned
  // unchanged.
  const wxTreeItemId runItem = ItemOfRun(run);
  if (!runItem.IsOk()) return {};
  if (run.idealLandscapeTreeItem) return wxTreeItemId(run.idealLandscapeTreeItem);
  const wxTreeItemId folder = PrependItem(runItem, "Ideal Landscape Themes", kImageDiamond,
                                          kImageDiamond, new CTreeItem(kTreeFolder, run.area, &run));
  SetItemBold(folder);
  run.idealLandscapeTreeItem = folder.GetID();
  return folder;
}

void CPVN4View::PlaceInIdealFolder(wxTreeItemId runItem, CRun& run, CTheme* theme) {
  if (!theme) return;
  // The run's item id is stored before the folder is made, because AddIdealLandscapeFolder finds
  // the run item through it.
  if (!run.idealLandscapeTreeItem) {
    run.treeItem = runItem.GetID();
    AddIdealLandscapeFolder(run);
  }
  const wxTreeItemId folder(run.idealLandscapeTreeItem);
  // Matched by label: these themes are made again whenever the run reads its files.
  const wxTreeItemId found = FindChildByLabel(folder, theme->name);
  // A found item takes the new theme pointer and keeps its state picture as it was.
  if (found.IsOk()) {
    if (CTreeItem* d = Data(found)) d->theme = theme;
    return;
  }
  const wxTreeItemId item =
      Append(folder, theme->name, kImageTheme, new CTreeItem(kTreeRunTheme, run.area, &run, theme));
  SetItemState(item, RasterState(theme, run.area));
}

// Refreshes one run's children in a set order. Ideal-landscape and tomOutputThemes go into the
// folder, overlay outputs go right after it, then the run's label, its raster outputs and last its
// log items are updated. Listed outputs are kept and relabelled and missing ones are added; only
// an emptied ideal folder is removed.
void CPVN4View::UpdateRunItems(wxTreeItemId runItem, CRun* run) {
  if (!runItem.IsOk() || !run) return;
  run->treeItem = runItem.GetID();
  // Ideal-landscape themes are listed only while the run names an ideal-landscape file;
  // tomOutputThemes go into the same folder either way.
  if (!run->tom.idealLandscapeFile.empty())
    for (CTheme* t : run->idealLandscapeThemes) PlaceInIdealFolder(runItem, *run, t);
  for (CTheme* t : run->tomOutputThemes) PlaceInIdealFolder(runItem, *run, t);
  // A cleared ideal landscape leaves its folder empty: it goes too.
  if (run->idealLandscapeTreeItem && run->tom.idealLandscapeFile.empty() &&
      !ItemHasChildren(wxTreeItemId(run->idealLandscapeTreeItem))) {
    Delete(wxTreeItemId(run->idealLandscapeTreeItem));
    run->idealLandscapeTreeItem = nullptr;
  }

  // Overlay outputs go right after the folder (or first when there is none).
  const wxTreeItemId after = run->idealLandscapeTreeItem ? wxTreeItemId(run->idealLandscapeTreeItem)
                                                         : wxTreeItemId();
  // Takes charge of data: it is freed when the theme is null or already has an item, and otherwise
  // the new item keeps it. The new data also supplies the label before it is inserted.
  auto overlay = [&](const void* theme, CTreeItem* data, bool expand) {
    if (!theme) {
      delete data;
      return;
    }
    wxTreeItemId item = FindChild(runItem, [theme](const CTreeItem& d) {
      return d.vector == theme || d.contour == theme || d.windVector == theme;
    });
    if (!item.IsOk()) {
      // Each new overlay is inserted right after the same `after` point, so later ones land above
      // earlier ones. For example, windVectors and then spreadVectors, both new, end with
      // spreadVectors first.
      item = InsertAfter(runItem, after, OverlayName(*data), kImageTheme, data);
      if (expand && !doc_.loading) {
        Expand(runItem);
        EnsureVisible(item);
      }
    } else {
      delete data;
      SetItemText(item, wxString::FromUTF8(OverlayName(*Data(item))));
    }
    SetItemState(item, OverlayVisible(*Data(item)) ? kStateShown : kStateHidden);
  };
  CPyrvane2WorkArea* area = run->area;
  // Wind outputs expand the run item to show themselves when not loading; vector and contour
  // outputs do not.
  auto wind = [&](CWindVectorTheme* t) {
    overlay(t, new CTreeItem(kTreeWindVector, nullptr, run, nullptr, nullptr, nullptr, t), true);
  };
  // withRun gives the item the run pointer, which HelpTopicOf reads to choose the run's help page.
  auto vector = [&](CVectorTheme* t, bool withRun) {
    overlay(t, new CTreeItem(kTreeVectorTheme, nullptr, withRun ? run : nullptr, nullptr, t), false);
  };
  wind(run->windVectors);
  wind(run->spreadVectors);
  wind(run->maxSpotVectors);
  wind(run->embrithWindVectors);
  wind(run->embrithSpreadVectors);
  vector(run->randomPerimeters, true);
  vector(run->flowPaths, false);
  vector(run->majorPaths, false);
  overlay(run->arrivalContour,
          new CTreeItem(kTreeContour, nullptr, nullptr, nullptr, nullptr, run->arrivalContour), false);
  vector(run->mttIgnitions, false);
  vector(run->mttBarriers, false);
  vector(run->tomIgnitions, false);
  vector(run->embrithPerimeters, true);
  vector(run->spotLocations, false);
  vector(run->embrithIgnitions, false);
  vector(run->embrithBarriers, false);

  SetItemText(runItem, wxString::FromUTF8(run->name));

  // Raster outputs are matched by theme pointer and appended at the end when they are new.
  for (const auto& t : run->outputThemes) {
    CTheme* theme = t.get();
    wxTreeItemId item = FindChild(runItem, [theme](const CTreeItem& d) { return d.theme == theme; });
    if (!item.IsOk())
      item = Append(runItem, theme->name, kImageTheme, new CTreeItem(kTreeRunTheme, area, run, theme));
    SetItemState(item, RasterState(theme, area));
  }
  // Logs are held by value in a growing list, so their addresses move: the k-th log item
  // stands for the k-th log.
  std::size_t k = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = GetFirstChild(runItem, cookie); c.IsOk(); c = GetNextChild(runItem, cookie)) {
    CTreeItem* d = Data(c);
    if (!d || d->type != kTreeRunLog) continue;
    // Existing log items are re-pointed by their order among the log items, not by their labels.
    if (k < run->runLogs.size()) d->log = &run->runLogs[k];
    ++k;
  }
  // Logs without an item are appended and labelled with their file name only.
  for (; k < run->runLogs.size(); ++k)
    Append(runItem, app::GetFileNameFromPath(run->runLogs[k].name), kImagePage,
           new CTreeItem(kTreeRunLog, area, run, nullptr, nullptr, nullptr, nullptr, &run->runLogs[k]));
  context_ = nullptr;
}

// ---- deletion ----

void CPVN4View::DeleteFirstChild(wxTreeItemId parent,
                                 const std::function<bool(const CTreeItem&)>& match) {
  // Deletes only the first direct match. It clears context_, which may point at data the control
  // frees along with the item.
  const wxTreeItemId item = FindChild(parent, match);
  if (item.IsOk()) Delete(item);
  context_ = nullptr;
}

// Clearing the run's stored folder id keeps it from naming an item that DeleteChildren removes.
// The next UpdateRunItems makes a fresh folder when one is needed.
void CPVN4View::DeleteChildItems(wxTreeItemId parent) {
  if (parent.IsOk()) {
    // A run's folder goes with its children.
    if (const CTreeItem* d = Data(parent); d && d->type == kTreeRun && d->run)
      d->run->idealLandscapeTreeItem = nullptr;
    DeleteChildren(parent);
  }
  context_ = nullptr;
}

// These three remove the first direct child of parent whose data points at the given theme; a null
// theme does nothing.
void CPVN4View::DeleteWindVectorItem(wxTreeItemId parent, CWindVectorTheme* theme) {
  if (!theme) return;
  DeleteFirstChild(parent, [theme](const CTreeItem& d) { return d.windVector == theme; });
}

void CPVN4View::DeleteVectorThemeItem(wxTreeItemId parent, CVectorTheme* theme) {
  if (!theme) return;
  DeleteFirstChild(parent, [theme](const CTreeItem& d) { return d.vector == theme; });
}

void CPVN4View::DeleteContourItem(wxTreeItemId parent, CContourTheme* theme) {
  if (!theme) return;
  DeleteFirstChild(parent, [theme](const CTreeItem& d) { return d.contour == theme; });
}

// Removes every direct child that shows either raster theme. Items without a theme are skipped, so
// a null a or b matches nothing. Matches are collected first and deleted afterwards.
void CPVN4View::DeleteThemeItems(wxTreeItemId parent, const CTheme* a, const CTheme* b) {
  if (parent.IsOk()) {
    std::vector<wxTreeItemId> doomed;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(parent, cookie); c.IsOk(); c = GetNextChild(parent, cookie))
      if (const CTreeItem* d = Data(c); d && d->theme && (d->theme == a || d->theme == b)) doomed.push_back(c);
    for (const wxTreeItemId& c : doomed) Delete(c);
  }
  context_ = nullptr;
}

// Clears a run's outputs: raster themes, vector and contour overlays and log items all go. Folder
// items, and with them the ideal-landscape themes inside, stay, as does every wind-arrow item.
void CPVN4View::DeleteRunOutputItems(wxTreeItemId runItem) {
  if (runItem.IsOk()) {
    std::vector<wxTreeItemId> doomed;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = GetFirstChild(runItem, cookie); c.IsOk(); c = GetNextChild(runItem, cookie)) {
      const CTreeItem* d = Data(c);
      if (!d || d->type == kTreeFolder || d->windVector) continue;
      // Gridded wind files stay listed: they are inputs of the run.
      if (d->run && d->run->inputs.windType == 2 && d->theme &&
          (d->theme == d->run->windSpeedGridTheme || d->theme == d->run->windDirectionGridTheme))
        continue;
      doomed.push_back(c);
    }
    for (const wxTreeItemId& c : doomed) Delete(c);
  }
  context_ = nullptr;
}

// Removes the theme's item from every area's Themes folder. An area without that folder gets an
// invalid id from FindChild and is passed over.
void CPVN4View::DeleteAreaThemeItem(const CTheme* theme) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId a = GetFirstChild(areas_, cookie); areas_.IsOk() && a.IsOk();
       a = GetNextChild(areas_, cookie)) {
    const wxTreeItemId themes = FindChild(a, [](const CTreeItem& d) { return d.type == kTreeAreaThemesFolder; });
    const wxTreeItemId item = FindChild(themes, [theme](const CTreeItem& d) { return d.theme == theme; });
    if (item.IsOk()) Delete(item);
  }
}

void CPVN4View::RenameItem(wxTreeItemId item, const std::string& text) {
  if (item.IsOk()) SetItemText(item, wxString::FromUTF8(text));
}

// Expands the fixed folders one level and every area's subtree fully, including runs and their
// outputs.
void CPVN4View::ExpandEverything() {
  for (wxTreeItemId item : {root_, auxiliary_, grids_, vectors_, contours_, windVectors_, areas_})
    if (item.IsOk()) Expand(item);
  if (areas_.IsOk()) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId a = GetFirstChild(areas_, cookie); a.IsOk(); a = GetNextChild(areas_, cookie))
      ExpandAllChildren(a);
  }
}

}  // namespace views::ui
