#pragma once

#include <QDialog>

// "About installer": the program's icon, name and version, and the maker's
// copyright line.
class CInstallerAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CInstallerAboutDlg(QWidget* parent = nullptr);

    static QString CopyrightText();
};
