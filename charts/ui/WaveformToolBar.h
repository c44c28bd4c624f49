#pragma once

#include "platform/ui/DropDownList.h"

#include <QFont>
#include <QToolBar>

#include <functional>
#include <map>

class QAction;

// The waveform window's toolbar: a combo of the series (with their
// colours), play and stop, a combo of how many series are shown, the zoom
// tools, the last-shown-series button and the WAV export.
class CWaveformToolBar : public QToolBar
{
    Q_OBJECT

public:
    enum CommandId : int {
        IdPlay = 32818,
        IdStop = 32819,
        IdSeriesCombo = 32820,
        IdCountCombo = 32821,
        IdZoomX = 32822,
        IdZoomY = 32823,
        IdZoomXY = 32824,
        IdZoomOut = 32825,
        IdZoomFull = 32826,
        IdLastShownSeries = 32875,
        IdCreateWavFiles = 32878,
    };
    // Word-table texts of the buttons: the play and stop tooltips' words,
    // the chart's own zoom-menu words, the last-series tooltip's and the
    // title of the dialog the WAV button opens.
    enum Words : int {
        kWordPlay = 320,
        kWordStop = 321,
        kWordZoomX = 453,
        kWordZoomY = 454,
        kWordZoomXY = 455,
        kWordZoomOut = 456,
        kWordZoomFull = 457,
        kWordCreateWavFiles = 531,
        kWordLastShownSeries = 633,
    };
    // Word-table texts of the tooltips, by command.
    static int TooltipWord(int commandId);

    struct Handlers
    {
        std::function<void(int commandId)> command;
        std::function<void(bool dropped)> comboDropped;   // a combo's list opened (true) or closed
        std::function<void(int position)> seriesChosen;
        std::function<void(int position)> countChosen;
    };

    explicit CWaveformToolBar(QWidget* parent = nullptr);
    ~CWaveformToolBar() override;
    void SetHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    QComboBox* GetSeriesCombo() const { return m_seriesCombo; }
    QComboBox* GetCountCombo() const { return m_countCombo; }
    // Null for the combos' ids and unknown ids.
    QAction* GetAction(int commandId) const;

private:
    QAction* AddCommand(int commandId, const QIcon& icon, int word, bool checkable = false);
    void Dropped(bool dropped);

    Handlers m_handlers;
    QFont m_font;
    tw::ui::DropDownList* m_seriesCombo;
    tw::ui::DropDownList* m_countCombo;
    std::map<int, QAction*> m_actions;
};
