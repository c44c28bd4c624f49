#include "correlation/ui/PairRefusalBox.h"

#include "common/DisplayTextArguments.h"
#include "correlation/ui/CorrelationControls.h"
#include "document/BandPassFilterTbl.h"
#include "document/LoggerPair.h"
#include "document/PipeDatabase.h"
#include "platform/odbc/FieldValueException.h"
#include "platform/text/CheckedFormat.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>

namespace PairRefusalBox {

QString Text(const CLoggerPair& pair, const PairRefusal::Reason& reason)
{
    DisplayTextArguments texts;
    return texts.Fill(tw::text::formatChecked(tw::correlation::WordBytes(kWordCannotCorrelate),
                                              {pair.loggerA, pair.loggerB, texts.Add(reason.full)}));
}

void Show(const CLoggerPair& pair, const PairRefusal::Reason& reason, QWidget* owner)
{
    tw::ui::messageService().showMessage(QCoreApplication::applicationName(), Text(pair, reason),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, owner);
}

PairRefusal::Reason UntoldNow(const tw::odbc::DatabaseException& exception)
{
    // The text is empty once the database's trouble was given out.
    if (!tw::document::DatabaseExceptionText(exception).isEmpty())
        return {};
    const bool valueFault = dynamic_cast<const tw::odbc::FieldValueException*>(&exception) != nullptr;
    // The database's file named, and the value one of its tables cannot
    // hold when that was why.
    return PairRefusal::DatabaseUnreadable(tw::document::PipeMaterialsDatabaseFile(),
                                           valueFault ? exception.GetErrorMessage() : QString());
}

void ShowUntoldDatabaseRefusal(const CLoggerPair& pair, QWidget* owner)
{
    CBandPassFilterTbl table;
    try {
        table.Open();
    } catch (const tw::odbc::DatabaseException& exception) {
        if (const PairRefusal::Reason reason = UntoldNow(exception); !reason.isEmpty())
            Show(pair, reason, owner);
    }
}

}
