/*
 * Lets the user choose a background picture file, whether it is shown, and its width and height in
 * percent. exec fills the fields from the members before it shows the dialog. A percentage reaches
 * its member as soon as its field is left with a valid number, whereas the path and the show flag
 * are stored by accept, after its checks have passed. A failed check shows a message and keeps the
 * dialog open.
 */
#include "layout/ui/BackgroundBitmapDlg.h"

#include "common/DisplayTextArguments.h"
#include "document/PipeNetwork.h"
#include "layout/ui/LayoutWords.h"
#include "platform/text/CheckedFormat.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QLineEdit* AddPercentRow(QGridLayout& grid, int row, const QString& label, const QString& id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(id);
    edit->setMaximumWidth(70);
    grid.addWidget(new QLabel(label, parent), row, 0);
    grid.addWidget(edit, row, 1);
    grid.addWidget(new QLabel(QStringLiteral("%"), parent), row, 2);
    return edit;
}

}

CBackgroundBitmapDlg::CBackgroundBitmapDlg(bool show, int horizontalPercent, int verticalPercent,
                                           const QByteArray& path, QWidget* parent)
    : QDialog(parent), m_show(show), m_horizontalPercent(horizontalPercent), m_verticalPercent(verticalPercent),
      m_path(path)
{
    setObjectName(QStringLiteral("CBackgroundBitmapDlg"));
    setWindowTitle(LayoutWord(kWordCaption));
    auto* layout = new QVBoxLayout(this);
    auto* fileGroup = new QGroupBox(LayoutWord(kWordGroup), this);
    auto* fileRow = new QHBoxLayout(fileGroup);
    fileRow->addWidget(new QLabel(LayoutWord(kWordFile), fileGroup));
    m_pathEdit = new QLineEdit(fileGroup);
    m_pathEdit->setObjectName(QStringLiteral("262"));
    fileRow->addWidget(m_pathEdit, 1);
    auto* browse = new QPushButton(LayoutWord(kWordBrowse), fileGroup);
    browse->setObjectName(QStringLiteral("1272"));
    fileRow->addWidget(browse);
    layout->addWidget(fileGroup);
    m_showCheck = new QCheckBox(LayoutWord(kWordDisplay), this);
    m_showCheck->setObjectName(QStringLiteral("1270"));
    layout->addWidget(m_showCheck);
    auto* sizeGroup = new QGroupBox(LayoutWord(kWordSize), this);
    auto* grid = new QGridLayout(sizeGroup);
    m_horizontalEdit = AddPercentRow(*grid, 0, LayoutWord(kWordHorizontal), QStringLiteral("257"), sizeGroup);
    m_verticalEdit = AddPercentRow(*grid, 1, LayoutWord(kWordVertical), QStringLiteral("260"), sizeGroup);
    layout->addWidget(sizeGroup);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LayoutWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(LayoutWord(kWordCancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBackgroundBitmapDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CBackgroundBitmapDlg::OnBrowse);
    // The lambda captures `this` and not the number, so a rejected entry falls back to the latest
    // valid percentage rather than the one passed in at construction.
    connect(m_horizontalEdit, &QLineEdit::editingFinished, this,
            [this] { OnPercentEditDone(m_horizontalEdit, m_horizontalPercent); });
    connect(m_verticalEdit, &QLineEdit::editingFinished, this,
            [this] { OnPercentEditDone(m_verticalEdit, m_verticalPercent); });
    resize(420, 220);
}

void CBackgroundBitmapDlg::OnInitDialog()
{
    m_horizontalEdit->setText(QString::number(m_horizontalPercent));
    m_verticalEdit->setText(QString::number(m_verticalPercent));
    m_pathEdit->setText(QFile::decodeName(m_path));
    m_showCheck->setChecked(m_show);
}

int CBackgroundBitmapDlg::exec()
{
    // Each run starts from the members, so text left in the fields by a cancelled run is gone.
    // Setting text from code does not emit editingFinished, so the percent checks stay quiet.
    OnInitDialog();
    return QDialog::exec();
}

// Accepts one whole number with an optional sign and white space around it, read from the first 29
// characters: " 75 " gives 75, while "75.5" and "75%" fail. A minus sign passes here; ParsePercent
// refuses what is not above 0.
bool CBackgroundBitmapDlg::ParsePercentText(const QString& text, long& value)
{
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    const QRegularExpressionMatch match = kNumber.match(text.left(29));
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // Matching the pattern is not enough: too many digits overflow a long, and then ok is false.
    value = match.captured(1).toLong(&ok);
    return ok;
}

void CBackgroundBitmapDlg::ShowError(int word, const QString& value, int limit)
{
    DisplayTextArguments texts;
    const QByteArray shownValue = texts.Add(value);
    const QByteArray format = LayoutWordBytes(word);
    // The word's format must suit the call: with a positive limit it receives the value and the
    // limit, otherwise the value alone.
    const QString text = texts.Fill(limit > 0 ? tw::text::formatChecked(format, {shownValue, limit})
                                              : tw::text::formatChecked(format, {shownValue}));
    tw::ui::messageService().showMessage(LayoutWord(kWordError), text, tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Error, this);
}

int CBackgroundBitmapDlg::ParsePercent(QLineEdit* edit, int fallback)
{
    long value = 0;
    // Beyond 1000 % the picture would take more memory than any map needs.
    if (ParsePercentText(edit->text(), value) && value > 0 && value <= kMaxPercent) {
        edit->setText(QString::number(value));
        return int(value);
    }
    // The message quotes what was typed, so it must come before the field is reset. With fallback
    // 80, an entry of 0 is reported, the field shows 80 again and the result is 0, which cannot be
    // mistaken for a percentage since valid ones start at 1.
    ShowError(kWordNotAPercentage, edit->text(), kMaxPercent);
    edit->setText(QString::number(fallback));
    return 0;
}

void CBackgroundBitmapDlg::OnPercentEditDone(QLineEdit* edit, int& member)
{
    if (const int value = ParsePercent(edit, member); value > 0)
        member = value;
}

void CBackgroundBitmapDlg::OnBrowse()
{
    const QString chosen = tw::ui::messageService().chooseOpenFile(
        QString(), m_pathEdit->text(), QStringLiteral("BMP (*.bmp);;JPEG (*.jpg *.jpeg);;GIF (*.gif)"), this);
    if (!chosen.isEmpty())
        m_pathEdit->setText(chosen);
}

void CBackgroundBitmapDlg::accept()
{
    const bool show = m_showCheck->isChecked();
    // An invalid percentage ends accept early even though the field already holds the fallback
    // again: the user sees the restored number and must confirm once more.
    const int horizontal = ParsePercent(m_horizontalEdit, m_horizontalPercent);
    if (horizontal == 0)
        return;
    m_horizontalPercent = horizontal;
    const int vertical = ParsePercent(m_verticalEdit, m_verticalPercent);
    if (vertical == 0)
        return;
    m_verticalPercent = vertical;
    const QString path = m_pathEdit->text();
    // A missing file matters only if the picture is to be shown; with the box off the path may
    // name nothing.
    if (show && !QFileInfo(path).isFile()) {
        ShowError(kWordNoSuchFile, path);
        return;
    }
    // The limit below counts encoded bytes, not characters: in UTF-8 an accented letter takes two
    // or more.
    const QByteArray encoded = QFile::encodeName(path);
    // The job keeps the path in a fixed field with its terminating zero: a
    // longer one would be cut and name another file.
    if (encoded.size() >= CPipeNetwork::kBackgroundPathSize) {
        ShowError(kWordPathTooLong, path, CPipeNetwork::kBackgroundPathSize - 1);
        return;
    }
    m_show = show;
    m_path = encoded;
    QDialog::accept();
}
