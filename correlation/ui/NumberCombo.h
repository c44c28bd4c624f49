#pragma once

class QComboBox;

// Entries "1" ... "count" of a graph-count list, the entry for `selected`
// (1-based) selected.
void FillNumberCombo(QComboBox& list, int count, int selected);
