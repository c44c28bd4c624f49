#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvek Technologies"));
    QApplication::setApplicationName(QStringLiteral("Translator"));
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Translator"));
    mainWindow.show();
    return application.exec();
}
