#pragma once

#include <QToolBar>

class CCorrelationFrame;
class QComboBox;

// The correlation window's toolbar: remove series, the list of shown series,
// last series, the number of graphs shown, peak suppression, the zoom tools,
// playback and the velocity read-out. Its commands go to the frame, which
// hands them on to its view first.
class CCorrelationToolBar : public QToolBar
{
    Q_OBJECT

public:
    // The buttons' texts are the word file's, as every other text of the
    // window is (the zoom and last-series words are the chart toolbars'
    // own, see CorrelationControls.h; the table of results, the velocity
    // read-out and the tooltips hold the others).
    enum Words : int {
        kWordPosition = 59,
        kWordMeasureVelocity = 75,
        kWordPeakSuppression = 114,
        kWordRemove = 303,
        kWordStop = 321,
        kWordPlayLogger1 = 329,
        kWordPlayLogger2 = 330,
        kWordPlayBoth = 331,
    };

    explicit CCorrelationToolBar(CCorrelationFrame& frame);

    QComboBox* GetSeriesList() const { return m_seriesList; }
    QComboBox* GetGraphCountList() const { return m_graphCountList; }
    // The action of a toolbar command; null for the two lists and unknown ids.
    QAction* GetAction(int id) const;
    // Asks the frame which buttons are enabled and checked.
    void UpdateButtons();

private:
    void AddCommand(int id, int word);
    QComboBox* AddList(int id, int widthInCharacters);

    CCorrelationFrame& m_frame;
    QComboBox* m_seriesList = nullptr;
    QComboBox* m_graphCountList = nullptr;
};
