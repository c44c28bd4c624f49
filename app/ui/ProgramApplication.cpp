#include "app/ui/ProgramApplication.h"

#include "document/ui/BellvaneDoc.h"
#include "platform/ui/MessageService.h"

#include <new>

CProgramApplication::CProgramApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool CProgramApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ReportNotEnoughMemory();
        return false;
    }
}

void CProgramApplication::ReportNotEnoughMemory()
{
    const QString caption = QStringLiteral("Tidewhirl");
    if (!CBellvaneDoc::IsUnattendedRun()) {
        tw::ui::messageService().showMessage(caption,
                                             QStringLiteral("There is not enough memory to complete the operation."),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
        return;
    }
    if (CBellvaneDoc::GetUnattendedRunResult() == CBellvaneDoc::UnattendedRunResult::NotEnoughMemory)
        return;
    tw::ui::messageService().showMessage(caption,
                                         QStringLiteral("the run could not go on: not enough memory; nothing was written"));
    CBellvaneDoc::EndUnattendedRun(CBellvaneDoc::UnattendedRunResult::NotEnoughMemory);
}
