/*
 * Builds a dialog that shows a support text read from disk, three contact rows and a notice under
 * a painted title. The constructor does all the set-up: it reads the text once through
 * ReadSupportText, then stacks the widgets in one vertical layout. The title is no widget;
 * paintEvent draws it into a strip the layout leaves empty at the top, so the strip height and the
 * drawing rectangle belong together.
 */
#include "common/ui/TechSupportDlg.h"

#include "common/ui/LinkStatic.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kTitleLeft = 16;
// Must stay taller than the lower edge of the title drawn in paintEvent: 5 + 36 = 41, plus 1 for
// the shifted copy, fits in 44.
constexpr int kTitleBand = 44;

}

CTechSupportDlg::CTechSupportDlg(const QString& title, const QString& webLabel, const QString& helpLabel,
                                 const QString& salesLabel, const QString& webAddress, const QString& helpAddress,
                                 const QString& salesAddress, QWidget* parent)
    : QDialog(parent), m_title(title), m_supportText(ReadSupportText()), m_notice(new QLabel(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(kTitleBand);
    auto* text = new QPlainTextEdit(m_supportText, this);
    text->setReadOnly(true);
    layout->addWidget(text, 1);

    auto* contacts = new QGridLayout;
    const QString labels[3] = {webLabel, helpLabel, salesLabel};
    // The web link opens the page; the others write a mail.
    const QString urls[3] = {webAddress, QStringLiteral("mailto:%1").arg(helpAddress),
                             QStringLiteral("mailto:%1").arg(salesAddress)};
    const QString shown[3] = {webAddress, helpAddress, salesAddress};
    for (int i = 0; i < 3; ++i) {
        // The row order must match the WebLink, HelpLink and SalesLink accessors, which pick from
        // m_links by fixed index.
        contacts->addWidget(new QLabel(labels[i], this), i, 0);
        m_links[i] = new CLinkStatic(shown[i], this);
        m_links[i]->SetURL(urls[i]);
        contacts->addWidget(m_links[i], i, 1);
    }
    layout->addLayout(contacts);
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 360);
}

QString CTechSupportDlg::ReadSupportText(const QString& folder)
{
    const QString path = tw::text::findFileIgnoringCase(folder, QLatin1String(kSupportFileName));
    // A few lines of addresses; anything far larger is no such text.
    constexpr qint64 kMaxSupportTextSize = 1024 * 1024;
    const std::optional<QByteArray> bytes =
        path.isEmpty() ? std::nullopt : tw::text::readRegularFile(path, kMaxSupportTextSize, nullptr);
    if (!bytes)
        return QString();
    QString text;
    const QString contents = tw::text::decodeCp1252(*bytes);
    // A final line feed leaves an empty last piece, which is dropped: "a\r\nb\r\n" splits into
    // "a\r", "b\r" and "", giving two lines. An empty file splits into one empty piece and so
    // yields no line at all.
    QStringList lines = contents.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        line.remove(u'\r');
        text += line + QStringLiteral("\r\n");
    }
    return text;
}

void CTechSupportDlg::SetNoticeText(const QString& text)
{
    m_notice->setText(text);
}

void CTechSupportDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    const QRect place(kTitleLeft, 5, width() - kTitleLeft, 36);
    // The white copy, one pixel down and to the right, goes first so that the black text covers
    // all but its edge.
    painter.setPen(Qt::white);
    painter.drawText(place.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, m_title);
    painter.setPen(Qt::black);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, m_title);
}
