#pragma once

class CChartWnd;
class QComboBox;

// Fills a logger list of a spectrum or noise energy toolbar from a chart:
// one entry per shown pane that holds a series, in display order, reading
// "<slot + 1> - <series name>" with a swatch of the series colour and the
// slot as its data; the first entry selected.
void FillSeriesCombo(const CChartWnd& chart, QComboBox& list);

// Entries "1" ... "count", the entry for `selected` (1-based) selected.
void FillNumberCombo(QComboBox& list, int count, int selected);
