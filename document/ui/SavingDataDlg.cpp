/*
 * Shows a small notice while a chunk file is open: the constructor picks the loading or saving
 * word, centres the window and paints it at once, and the destructor takes it down through
 * Dismiss. Both rest on m_window, which stays null without a QApplication.
 */
#include "document/ui/SavingDataDlg.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>

namespace {

QString wordOf(int number)
{
    const CWordTable* table = GetWordTable();
    return tw::text::decodeCp1252(table ? table->GetString(number) : QByteArray(CWordTable::kMissingText));
}

}

CSavingDataDlg::CSavingDataDlg(bool writing)
    : CChunkFile(writing)
{
    // The cast also fails for a plain QCoreApplication, under which creating a QWidget would abort
    // the program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // With only the title hint beside CustomizeWindowHint, the title bar has no close button.
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    m_window->setObjectName(QStringLiteral("CSavingDataDlg"));
    const CAppSettings* settings = GetAppSettings();
    m_window->setWindowTitle(settings ? QString::fromLatin1(settings->GetProductName()) : QStringLiteral("Tidewhirl"));
    auto* layout = new QHBoxLayout(m_window.get());
    auto* icon = new QLabel(m_window.get());
    const int iconSize = m_window->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(m_window->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize));
    auto* text = new QLabel(wordOf(writing ? kWordSaving : kWordLoading), m_window.get());
    text->setObjectName(QString::number(kTextId));
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    // The size must be settled before centring: on a free area 1920 wide from 0, a window 300 wide
    // goes to 959 - 149 = 810.
    m_window->adjustSize();
    if (const QScreen* screen = m_window->screen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->show();
    // The file is written or read before the event loop runs again.
    m_window->repaint();
}

CSavingDataDlg::~CSavingDataDlg()
{
    Dismiss();
}

void CSavingDataDlg::Dismiss()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
}
