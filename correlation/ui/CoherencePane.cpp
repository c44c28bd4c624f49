/*
 * Passes the dialog and parent on to the frequency pane unchanged.
 */
#include "correlation/ui/CoherencePane.h"

CCoherencePane::CCoherencePane(CCorrelationProgressDlg* dialog, QWidget* parent) : CFrequencyPane(dialog, parent) {}
