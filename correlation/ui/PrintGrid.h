#pragma once

#include "platform/grid/GridCtrl.h"

#include <QImage>
#include <QPointer>

#include "document/ui/BellvaneDoc.h"
class CExhaustiveCorrelationView;

// The grid of the exhaustive correlation matrix. It prints its own page
// footer (the logo, the job file's path and the time of printing), ignores
// scrolling while a cell draws, and passes two user actions to its view: a
// click on a column heading and a double-click on a pipe or average cell.
class CPrintGrid : public tw::grid::GridCtrl
{
    Q_OBJECT

public:
    // Sets the lock of a print grid for its life; nothing for other grids.
    class ScrollLock
    {
    public:
        explicit ScrollLock(tw::grid::GridCtrl* grid);
        ~ScrollLock();
        ScrollLock(const ScrollLock&) = delete;
        ScrollLock& operator=(const ScrollLock&) = delete;

    private:
        CPrintGrid* m_grid;
        bool m_previous = false;
    };

    // The footer's logo box and text height, millimetres.
    static constexpr double kLogoWidthMm = 80.0;
    static constexpr double kLogoHeightMm = 10.0;
    static constexpr double kTextHeightMm = 3.0;
    // The matrix's columns from this one on hold its recording times.
    static constexpr int kFirstRecordingColumn = 2;

    explicit CPrintGrid(CBellvaneDoc* document, QWidget* parent = nullptr);

    void SetNotifyView(CExhaustiveCorrelationView* view);
    void SetScrollLock(bool locked) { m_scrollLock = locked; }
    bool GetScrollLock() const { return m_scrollLock; }
    void NotifyPair(const QByteArray& first, const QByteArray& second);
    // The logo the print-outs carry in their footers, made once.
    static const QImage& GetLogo();
    static QImage MakeLogo();
    // The footers' print time: word kWordPrinted, "Printed %s", with the time now.
    static constexpr int kWordPrinted = 65;
    static QString PrintedText();

protected:
    void printFooter(QPainter& painter, const QRect& footerRect, const tw::print::PrintInfo& info) override;
    int printFooterHeight(const QPaintDevice& device) const override;
    int printColumnWidth(int column) const override;
    bool printColumnStretches(int column) const override;
    int printRepeatedColumns() const override;
    void onFixedRowClick(int row, int column) override;
    void onFixedColumnClick(int row, int column) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_scrollLock = false;
    QPointer<CBellvaneDoc> m_document;
    QPointer<CExhaustiveCorrelationView> m_notifyView;
};
