#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvek Technologies"));
    QApplication::setApplicationName(QStringLiteral("Tidewhirl"));
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Tidewhirl"));
    mainWindow.show();
    return application.exec();
}
