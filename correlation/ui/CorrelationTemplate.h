#pragma once

#include <QByteArray>

#include <memory>

class CBellvaneDoc;
class CCorrelationFrame;
class CCorrelationWorker;
class CLoggerPair;

namespace tw::docview {
class DocTemplate;
}

// The correlation template of the job document: each frame it makes is a
// CCorrelationFrame holding a CCorrelationView. The application keeps it
// beside the job template (unregistered with the document manager) and sets
// its MDI area.
std::unique_ptr<tw::docview::DocTemplate> MakeCorrelationTemplate();

// Opens a correlation window of the document for a logger pair and a
// recording key: a new frame from the template, its initial update, then
// CCorrelationFrame::ShowPair. An empty pair takes the first pair that shares
// the recording and has a path; a worker that has already run (an exhaustive
// matrix cell's) is shown as it is. Returns the shown frame, or null, with
// nothing left behind, when the pair could not be shown (the reason was
// shown to the user).
CCorrelationFrame* OpenCorrelationWindow(tw::docview::DocTemplate& correlationTemplate, CBellvaneDoc& document,
                                         const QByteArray& recordingKey, const CLoggerPair& pair,
                                         int pathCount = 0, const CCorrelationWorker* worker = nullptr);
