/*
 * Builds the matrix window's controls and passes their use on to the frame. Stop and Restart go
 * straight through; a choice in the list is first written to the program settings, then the frame
 * is told to update its cells. The entry's index, its item data and the stored mode are one
 * number, 0 to 2, so the order of the entries must not change.
 */
#include "correlation/ui/ExhaustiveCorrelationToolBar.h"

#include "common/AppSettings.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ToolBarList.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QPainter>

namespace {

// The list is 50 average characters wide.
constexpr int kListWidthCharacters = 50;

QString Word(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

// Small pictures of the three graph kinds: a peak over distance, a signed
// curve over time, its magnitude over time.
QIcon GraphIcon(int kind)
{
    // Kinds 0 and 2 share one curve above the base line; only kind 1 swings to both sides of the
    // middle, from y 1 down to y 14.
    QPixmap picture(16, 16);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(0, 100, 0));
    painter.drawLine(0, 15, 15, 15);
    if (kind == 1) {
        const QPoint points[] = {{0, 8}, {4, 6}, {7, 1}, {8, 14}, {11, 9}, {15, 8}};
        painter.drawPolyline(points, 6);
    } else {
        const QPoint points[] = {{0, 14}, {4, 12}, {7, 2}, {9, 12}, {15, 14}};
        painter.drawPolyline(points, 5);
    }
    // A second line just above the base tells this picture from that of kind 0.
    if (kind == 2)
        painter.drawLine(0, 14, 15, 14);
    return QIcon(picture);
}

QIcon ButtonIcon(bool stop)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (stop) {
        painter.fillRect(QRect(3, 3, 10, 10), QColor(200, 0, 0));
    } else {
        painter.setBrush(QColor(0, 140, 0));
        painter.setPen(Qt::NoPen);
        const QPoint triangle[] = {{4, 2}, {13, 8}, {4, 14}};
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(picture);
}

}

CExhaustiveCorrelationToolBar::CExhaustiveCorrelationToolBar(CExhaustiveCorrelationFrame* frame, QWidget* parent)
    : QToolBar(parent), m_frame(frame)
{
    CAppSettings* settings = GetAppSettings();
    // The mode lives in the settings, not here, so a new toolbar puts it back to the default,
    // whatever was chosen in an earlier window.
    if (settings)
        settings->exhaustiveCorrelationDisplayMode = settings->defaultCorrelationGraphType;

    m_stop = addAction(ButtonIcon(true), Word(kWordStopTip));
    m_stop->setData(int(kCommandStop));
    m_stop->setToolTip(Word(kWordStopTip));
    m_restart = addAction(ButtonIcon(false), Word(kWordRestartTip));
    m_restart->setData(int(kCommandRestart));
    m_restart->setToolTip(Word(kWordRestartTip));
    addSeparator();

    m_displayModes = new QComboBox(this);
    m_displayModes->setObjectName(QStringLiteral("displayModeList"));
    m_displayModes->setMaxVisibleItems(16);
    const int words[] = {kWordDistanceGraph, kWordTimeGraph, kWordAbsoluteTimeGraph};
    for (int entry = 0; entry < 3; ++entry)
        m_displayModes->addItem(GraphIcon(entry), Word(words[entry]), entry);
    const int selected = settings ? m_displayModes->findData(settings->exhaustiveCorrelationDisplayMode) : 0;
    // findData gives -1 for a mode that is not in the list; the first entry is then shown, as it
    // is without settings.
    m_displayModes->setCurrentIndex(std::max(selected, 0));
    tw::ui::ToolBarList::add(*this, m_displayModes, kListWidthCharacters * QFontMetrics(font()).averageCharWidth());
    // The activated signal comes only from a choice by the user, so setting the index in code
    // neither writes the setting nor updates the cells.
    connect(m_displayModes, &QComboBox::activated, this, &CExhaustiveCorrelationToolBar::OnDisplayModeChosen);

    connect(m_stop, &QAction::triggered, this, [this] {
        // The guarded pointer turns null once the frame is destroyed, and the click then does
        // nothing.
        if (m_frame)
            m_frame->OnStop();
    });
    connect(m_restart, &QAction::triggered, this, [this] {
        if (m_frame)
            m_frame->OnRestart();
    });
}

void CExhaustiveCorrelationToolBar::OnDisplayModeChosen(int index)
{
    if (CAppSettings* settings = GetAppSettings())
        settings->exhaustiveCorrelationDisplayMode = index;
    // Comes after the setting is stored, so that an update which reads the mode finds the new one.
    if (m_frame)
        m_frame->UpdateCellHighlights();
}
