#include "launcher/ui/InstallerAboutDlg.h"

#include "launcher/ui/InstallerDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CInstallerAboutDlg::CInstallerAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About installer"));
    auto* icon = new QLabel(this);
    icon->setPixmap(CInstallerDlg::ProgramIcon().pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("installer Version 1.0"), this));
    texts->addWidget(new QLabel(CopyrightText(), this));
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog is held at its size hint, so it fits its texts and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString CInstallerAboutDlg::CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 Tarvek Technologies");
}
