/*
 * Shows a modal dialog that pages through the configured loggers one suitcase at a time. The
 * constructor builds the widgets once and ends in OnInitDialog, which fills in the texts and the
 * two counts and draws page 0. After that only m_page changes: OnNext and OnPrevious step it and
 * call ShowPage, which rewrites the same labels from m_pages. Qt parents own the widgets, so the
 * plain member pointers are not deleted here.
 */
#include "app/ui/ConfiguredLoggersDlg.h"

#include "app/ui/AppWords.h"
#include "layout/LayoutRenderer.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordCaption = 389;
constexpr int kWordSuitcase = 131;
constexpr int kWordOk = 447;
constexpr int kWordNext = 685;
constexpr int kWordPrevious = 686;
constexpr int kWordSuitcases = 687;
constexpr int kWordLoggers = 688;

constexpr int kPositionsPerRow = 4;
// Room for an eight-character ID under each picture.
constexpr int kNameWidth = 76;

QLabel* makeStatic(QWidget* parent, int id, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    return label;
}

QPixmap picture(bool loggerPresent)
{
    return QPixmap::fromImage(loggerPresent ? CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain)
                                            : CConfiguredLoggersDlg::EmptyPositionImage());
}

}

// The image is drawn on the first call and kept for the rest of the program, so the returned
// reference stays valid and later page draws reuse it.
const QImage& CConfiguredLoggersDlg::EmptyPositionImage()
{
    static const QImage image = [] {
        QImage empty(CLayoutRenderer::kSymbolWidth, CLayoutRenderer::kSymbolHeight,
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before the outline is painted
        // over it.
        empty.fill(Qt::transparent);
        QPainter painter(&empty);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline of a logger's place in the foam, with nothing in it.
        painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // The half coordinates put the one-pixel pen on pixel centres: the left edge at 3.5 fills
        // column 3 and the right edge at 3.5 + 15 = 18.5 fills column 18, which keeps the upright
        // lines sharp under antialiasing.
        painter.drawRoundedRect(QRectF(3.5, 6.5, 15, 21), 3, 3);
        painter.drawEllipse(QRectF(2.5, 0.5, 17, 8));
        return empty;
    }();
    return image;
}

CConfiguredLoggersDlg::CConfiguredLoggersDlg(ConfiguredLoggerPages pages, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_suitcasesLabel(makeStatic(this, kSuitcasesLabelId)),
      m_suitcases(makeStatic(this, kSuitcasesId)), m_loggersLabel(makeStatic(this, kLoggersLabelId)),
      m_loggers(makeStatic(this, kLoggersId)), m_group(new QGroupBox(this)), m_previous(new QPushButton(this)),
      m_next(new QPushButton(this)), m_ok(new QPushButton(this))
{
    setObjectName(QString::number(kDialogId));
    m_group->setObjectName(QString::number(kGroupId));
    m_previous->setObjectName(QString::number(kPreviousId));
    m_next->setObjectName(QString::number(kNextId));
    m_ok->setDefault(true);
    connect(m_previous, &QPushButton::clicked, this, &CConfiguredLoggersDlg::OnPrevious);
    connect(m_next, &QPushButton::clicked, this, &CConfiguredLoggersDlg::OnNext);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* counts = new QGridLayout;
    counts->addWidget(m_suitcasesLabel, 0, 0);
    counts->addWidget(m_suitcases, 0, 1);
    counts->addWidget(m_loggersLabel, 1, 0);
    counts->addWidget(m_loggers, 1, 1);
    counts->setColumnStretch(1, 1);

    auto* places = new QGridLayout(m_group);
    // Each position takes two grid rows, its picture above its name, so four grid rows hold the
    // two rows of the case.
    for (int index = 0; index < ConfiguredLoggerPages::kShownPositions; ++index) {
        m_icons[std::size_t(index)] = makeStatic(m_group, kFirstIconId + index);
        m_names[std::size_t(index)] = makeStatic(m_group, kFirstNameId + index);
        m_icons[std::size_t(index)]->setAlignment(Qt::AlignCenter);
        m_names[std::size_t(index)]->setAlignment(Qt::AlignCenter);
        m_names[std::size_t(index)]->setMinimumWidth(kNameWidth);
        // An empty position keeps its row as high as a named one.
        m_names[std::size_t(index)]->setMinimumHeight(m_names[std::size_t(index)]->fontMetrics().height());
        // Positions 1-4 form the lower row, 5-8 the upper; each row runs
        // from the right.
        const int row = index < kPositionsPerRow ? 2 : 0;
        // Index 0 (position 1) gives column 4 - 1 - 0 = 3 in row 2, the lower right; index 3 gives
        // column 0; index 4 (position 5) starts again at column 3, in row 0.
        const int column = kPositionsPerRow - 1 - index % kPositionsPerRow;
        places->addWidget(m_icons[std::size_t(index)], row, column);
        places->addWidget(m_names[std::size_t(index)], row + 1, column);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(m_group, 1);
    layout->addLayout(buttons);
    // This must come last, because it writes to the icon and name labels, which are null until the
    // loop above has made them.
    OnInitDialog();
}

void CConfiguredLoggersDlg::OnInitDialog()
{
    setWindowTitle(AppWord(kWordCaption));
    m_ok->setText(AppWord(kWordOk));
    m_next->setText(AppWord(kWordNext));
    m_previous->setText(AppWord(kWordPrevious));
    m_suitcasesLabel->setText(AppWord(kWordSuitcases));
    m_suitcases->setText(QString::number(m_pages.PageCount()));
    m_loggersLabel->setText(AppWord(kWordLoggers));
    m_loggers->setText(QString::number(m_pages.LoggerCount()));
    m_page = 0;
    ShowPage();
}

int CConfiguredLoggersDlg::DoModal()
{
    return exec() == QDialog::Accepted ? tw::ui::IDOK : tw::ui::IDCANCEL;
}

// Positions count from 1 and the array from 0, so position 8 reads m_names[7]; position 0 or 9
// gives null instead of reading outside the array.
QLabel* CConfiguredLoggersDlg::NameLabel(int position) const
{
    return position >= 1 && position <= ConfiguredLoggerPages::kShownPositions ? m_names[std::size_t(position - 1)]
                                                                               : nullptr;
}

QLabel* CConfiguredLoggersDlg::IconLabel(int position) const
{
    return position >= 1 && position <= ConfiguredLoggerPages::kShownPositions ? m_icons[std::size_t(position - 1)]
                                                                               : nullptr;
}

void CConfiguredLoggersDlg::ShowPage()
{
    // This also runs when there are no pages, so Names and Suitcase are then called for page 0 all
    // the same.
    const ConfiguredLoggerPages::PositionNames names = m_pages.Names(m_page);
    for (std::size_t index = 0; index < names.size(); ++index) {
        m_names[index]->setText(tw::text::decodeCp1252(names[index]));
        // An empty ID is what marks a free position; it selects the dashed outline instead of the
        // logger symbol.
        m_icons[index]->setPixmap(picture(!names[index].isEmpty()));
    }
    m_group->setTitle(QStringLiteral("%1 %2").arg(AppWord(kWordSuitcase)).arg(m_pages.Suitcase(m_page)));
    // Without a suitcase (a bus, or no logger of the job found in one) only
    // the counts have something to say.
    m_group->setVisible(m_pages.PageCount() > 0);
    // With three pages Next is enabled on pages 0 and 1 and Previous on pages 1 and 2; with one
    // page or none both are off.
    m_next->setEnabled(m_pages.PageCount() >= 2 && m_page < m_pages.PageCount() - 1);
    m_previous->setEnabled(m_page > 0);
}

void CConfiguredLoggersDlg::OnNext()
{
    // The check repeats the button's condition, so a direct call on the last page cannot move
    // m_page past it.
    if (m_page >= m_pages.PageCount() - 1)
        return;
    ++m_page;
    ShowPage();
}

void CConfiguredLoggersDlg::OnPrevious()
{
    if (m_page <= 0)
        return;
    --m_page;
    ShowPage();
}
