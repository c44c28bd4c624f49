#include "platform/settings/UserHome.h"
#include "platform/text/SafeSave.h"
#include "translator/ui/TranslatorApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    // Before the toolkit looks for the home folder.
    tw::settings::TakeHomeFromAccount();
    tw::settings::TellUnnamedHome("translator");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvek Technologies"));
    QApplication::setApplicationName(QStringLiteral("Translator"));
    // Built after the application object, torn down before it.
    CTranslatorApp translator;
    if (!translator.InitInstance())
        return 1;
    return application.exec();
}
