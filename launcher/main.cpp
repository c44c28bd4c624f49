#include <QApplication>
#include <QDialog>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog launcher;
    launcher.setWindowTitle(QStringLiteral("Installer"));
    launcher.show();
    return application.exec();
}
