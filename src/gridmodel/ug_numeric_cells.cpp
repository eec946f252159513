/*
 * Returns the view's numeric editor set up for a cell marked kNumericCellParam, with '.'
 * separator, group size 0, max digits -1, no leading zero and the given decimals; otherwise
 * returns nullptr.
 */
#include "gridmodel/ug_ctrl.h"
#include "gridmodel/ug_textedit.h"

namespace gridmodel {

CUGEditor* CUGCtrl::NumericEditorFor(int col, long row, int decimals) {
  if (!view_) return nullptr;
  CUGCell cell;
  GetCell(col, row, &cell);
  if (cell.GetParam() != kNumericCellParam) return nullptr;
  CUTNumericEdit* state = nullptr;
  CUGEditor* editor = view_->NumericEditor(kNumericEditId, &state);
  if (!editor || !state) return nullptr;
  state->SetDecimalSeparator('.');
  state->SetGroupSize(0);
  state->SetMaxIntegerDigits(-1);
  state->SetLeadingZero(false);
  state->SetDecimalPlaces(decimals);
  return editor;
}

}  // namespace gridmodel
