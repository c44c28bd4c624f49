/*
 * Builds and shows the message that refuses a pair, and turns database failures into refusal
 * reasons. OfDatabase starts from a caught exception and OfTables from a recorded fault; either
 * result can be passed to Show, which gets its wording from Text.
 */
#include "correlation/ui/PairRefusalBox.h"

#include "common/DisplayTextArguments.h"
#include "correlation/ui/CorrelationControls.h"
#include "document/LoggerPair.h"
#include "document/PipeDatabase.h"
#include "platform/text/CheckedFormat.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>

namespace PairRefusalBox {

QString Text(const CLoggerPair& pair, const PairRefusal::Reason& reason)
{
    // The reason is registered with Add while the byte string is formatted, and Fill completes the
    // text afterwards, so both calls must use this same object.
    DisplayTextArguments texts;
    return texts.Fill(tw::text::formatChecked(tw::correlation::WordBytes(kWordCannotCorrelate),
                                              {pair.loggerA, pair.loggerB, texts.Add(reason.full)}));
}

void Show(const CLoggerPair& pair, const PairRefusal::Reason& reason, QWidget* owner)
{
    tw::ui::messageService().showMessage(QCoreApplication::applicationName(), Text(pair, reason),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, owner);
}

PairRefusal::Reason OfDatabase(const tw::odbc::DatabaseException& exception)
{
    return PairRefusal::DatabaseUnreadable(tw::document::PipeMaterialsDatabaseFile(),
                                           tw::document::DatabaseFailureReason(exception));
}

PairRefusal::Reason OfTables(const CPipeNetwork::TablesFault& fault)
{
    const QString database = tw::document::PipeMaterialsDatabaseFile();
    // Both outcomes name the same file; the flag decides whether it is reported as unreadable or
    // as incomplete.
    return fault.unreadable ? PairRefusal::DatabaseUnreadable(database, fault.reason)
                            : PairRefusal::DatabaseIncomplete(database, fault.reason);
}

}
