#include "correlation/ui/CorrelationTemplate.h"

#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationView.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/docview/DocTemplate.h"

std::unique_ptr<tw::docview::DocTemplate> MakeCorrelationTemplate()
{
    tw::docview::DocTemplate::Strings strings{QStringLiteral("Job"), QStringLiteral("Job Document (*.twd)"),
                                              QString::fromLatin1(CBellvaneDoc::kExtension)};
    return std::make_unique<tw::docview::DocTemplate>(
        strings, [] { return new CBellvaneDoc; }, [] { return new CCorrelationFrame; },
        [](tw::docview::Document*) { return new CCorrelationView; });
}

CCorrelationFrame* OpenCorrelationWindow(tw::docview::DocTemplate& correlationTemplate, CBellvaneDoc& document,
                                         const QByteArray& recordingKey, const CLoggerPair& pair, int pathCount,
                                         const CCorrelationWorker* worker)
{
    auto* frame = qobject_cast<CCorrelationFrame*>(correlationTemplate.CreateNewFrame(&document));
    if (frame == nullptr)
        return nullptr;
    // Placed before anything shows it: over a maximised window the area
    // shows it maximised, and restored it takes the place it had then.
    frame->MoveToOpeningPlace();
    correlationTemplate.InitialUpdateFrame(frame, false);
    if (!frame->ShowPair(recordingKey, pair, pathCount, worker)) {
        frame->DestroyView();
        delete frame;
        return nullptr;
    }
    return frame;
}
