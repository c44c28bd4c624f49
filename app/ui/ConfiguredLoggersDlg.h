#pragma once

#include "app/ConfiguredLoggerPages.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// The summary a programming job shows once the loggers took their settings:
// how many suitcases and loggers of the job are configured, and one page per
// suitcase with its eight positions drawn as two rows of four, position 1 at
// the lower right and the rows running right to left, as the loggers sit in
// the case. Previous and Next turn the pages.
class CConfiguredLoggersDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kDialogId = 417;
    static constexpr int kSuitcasesLabelId = 1437;
    static constexpr int kSuitcasesId = 1438;
    static constexpr int kLoggersLabelId = 1440;
    static constexpr int kLoggersId = 1439;
    static constexpr int kGroupId = 1434;
    static constexpr int kFirstIconId = 1418;
    static constexpr int kFirstNameId = 1426;
    static constexpr int kPreviousId = 1405;
    static constexpr int kNextId = 1436;

    explicit CConfiguredLoggersDlg(ConfiguredLoggerPages pages, QWidget* parent = nullptr);

    int DoModal();
    // Draws the current page: the IDs and pictures of its positions, its
    // suitcase number, and which way the pages can turn.
    void ShowPage();
    void OnNext();
    void OnPrevious();

    int GetCurrentPage() const { return m_page; }
    // Positions 1 to 8.
    QLabel* NameLabel(int position) const;
    QLabel* IconLabel(int position) const;
    QLabel* SuitcaseCount() const { return m_suitcases; }
    QLabel* LoggerCount() const { return m_loggers; }
    QGroupBox* Group() const { return m_group; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* OkButton() const { return m_ok; }

    // The picture of a position without a logger.
    static const QImage& EmptyPositionImage();

private:
    void OnInitDialog();

    ConfiguredLoggerPages m_pages;
    int m_page = 0;
    QLabel* m_suitcasesLabel;
    QLabel* m_suitcases;
    QLabel* m_loggersLabel;
    QLabel* m_loggers;
    QGroupBox* m_group;
    std::array<QLabel*, ConfiguredLoggerPages::kShownPositions> m_icons {};
    std::array<QLabel*, ConfiguredLoggerPages::kShownPositions> m_names {};
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_ok;
};
