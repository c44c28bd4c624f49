#pragma once

#include "document/ui/BellvaneDoc.h"

// The main program's private window messages, numbered from the window
// system's first private message as the suite's windows expect them. The
// document's messages to its views are CBellvaneDoc's; the rest tell an
// owner that a window it opened for the job has closed (lParam the window).
enum PrivateMessage : int {
    UWM_SAMPLE_CLICKED = CBellvaneDoc::kFirstPrivateMessage + 100,
    UWM_LAYOUT_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 124,
    UWM_HOVER_REQUEST = CBellvaneDoc::kFirstPrivateMessage + 129,
    UWM_SHOW_LAYOUT = CBellvaneDoc::kShowPipeLayoutMessage,
    UWM_LOGGER_LIST_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 131,
    UWM_LAYOUT_REFRESH = CBellvaneDoc::kLayoutRefreshMessage,
    UWM_SWATCH_CLICKED = CBellvaneDoc::kFirstPrivateMessage + 133,
    UWM_SHOW_NOTEPAD = CBellvaneDoc::kShowNotePadMessage,
    UWM_CORRELATION_DONE = CBellvaneDoc::kFirstPrivateMessage + 136,
    UWM_RUN_EXHAUSTIVE = CBellvaneDoc::kRunExhaustiveCorrelationMessage,
    UWM_EXHAUSTIVE_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 138,
    UWM_CORRELATION_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 139,
    UWM_CELL_SIGNIFICANT = CBellvaneDoc::kFirstPrivateMessage + 140,
    UWM_CELL_FINISHED = CBellvaneDoc::kFirstPrivateMessage + 141,
    UWM_CELL_REDRAW = CBellvaneDoc::kFirstPrivateMessage + 142,
    UWM_LEAK_RESULTS_CHANGED = CBellvaneDoc::kLayoutRedrawMessage,
    UWM_WAVEFORM_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 144,
    UWM_NOISE_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 145,
    UWM_PAIR_GRAPH_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 146,
    UWM_TEMPERATURE_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 147,
    UWM_PARAMETERS_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 148,
    UWM_REFRESH_EXHAUSTIVE = CBellvaneDoc::kRefreshExhaustiveCorrelationMessage,
    UWM_REFRESH_LAYOUT = CBellvaneDoc::kRefreshLayoutViewsMessage,
    UWM_RECALC_GRAPHS = CBellvaneDoc::kRemarkCorrelationGraphsMessage,
    UWM_RELOAD_GRAPHS = CBellvaneDoc::kReloadCorrelationGraphsMessage,
    UWM_VELOCITY_WIZARD_CLOSED = CBellvaneDoc::kFirstPrivateMessage + 153,
    UWM_SHOW_VELOCITY_WIZARD = CBellvaneDoc::kOpenVelocityWizardMessage,
};
