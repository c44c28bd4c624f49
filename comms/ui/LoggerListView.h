#pragma once

#include "platform/docview/View.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class CBellvaneDoc;
class CLoggerData;
class CLoggerListFrame;
class CSlotMap;
class CSlotRecord;
class QTabBar;
class QTreeWidget;

// The loggers the suitcase slot table knows, one tab per suitcase and one
// row per occupied position: the logger's ID and, from the job's logger of
// that ID, its firmware and calibration values. A table older than five
// minutes is brought up to date by a short logger job when the window opens;
// F5 does so at any time.
//
// The window only shows: a logger the table names but the job does not
// hold is shown from the table alone and never added to the job.
class CLoggerListView : public tw::docview::View
{
    Q_OBJECT

public:
    static constexpr int kTabId = 1167;
    static constexpr int kListId = 1169;
    // Column titles that are word-table texts; the rest are fixed.
    static constexpr int kWordPosition = 268;
    static constexpr int kWordLoggerId = 231;
    static constexpr int kWordFirmware = 70;
    static constexpr int kWordVersionTip = 69;
    static constexpr int kWordNoSuitcases = 61;
    // The refresh job: identify the suitcases, read their positions, read
    // the loggers' headers.
    static constexpr int kRequestIdentify = 11;
    static constexpr int kRequestPositions = 12;
    static constexpr int kRequestHeaders = 1;

    CLoggerListView(CBellvaneDoc* document, CLoggerListFrame* frame, CSlotMap& slotMap, QWidget* parent = nullptr);
    ~CLoggerListView() override;

    // Builds the window: refreshes a stale slot table first, then the tabs,
    // the columns and the first suitcase's rows.
    void Create();

    // F5: refresh the table and show the same suitcase again (the first when
    // none was shown or it is gone).
    void Refresh();
    // True when the refresh job ended with every request done.
    bool RunSlotRefreshJob();
    void FillTabs();
    void FillList();
    void SizeColumns();

    // The suitcase number a tab stands for; 0 outside the tabs.
    int SuitcaseOfTab(int index) const;
    QTabBar* GetTabs() const { return m_tabs; }
    QTreeWidget* GetList() const { return m_list; }

    // Texts of a logger row's columns from the position on; absent loggers
    // give empty values after the ID.
    static QStringList RowTexts(int position, const QByteArray& id, const CLoggerData* logger, int columnCount);
    // The column titles for the program's Software Mode and Sensor Type.
    static QStringList ColumnTitles(int softwareMode, int sensorType);
    // "%d%d.%d%d" of the four version digits in the order given.
    static QString VersionDigitsText(const std::array<std::uint8_t, 4>& digits);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceChildren();
    void ShowChildren(bool show);
    void SelectSuitcase(int suitcase);

    QPointer<CBellvaneDoc> m_document;
    QPointer<CLoggerListFrame> m_frame;
    CSlotMap& m_slotMap;
    QTabBar* m_tabs = nullptr;
    QTreeWidget* m_list = nullptr;
    QFont m_font;
};
