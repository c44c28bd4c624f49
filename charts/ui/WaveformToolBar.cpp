/*
 * Lays out the waveform window's combos and buttons and turns their signals into calls of the
 * handlers set by the owner. It holds no playback or zoom state: a button passes on its command
 * id, a combo its position, and the owner sets the check marks and fills the lists. Handlers may
 * be empty at any time, as they are during construction, so each is tested before the call;
 * calling an empty std::function would throw.
 */
#include "charts/ui/WaveformToolBar.h"

#include "charts/ui/WaveformChart.h"
#include "platform/ui/ToolBarList.h"

#include <QAction>
#include <QFontMetrics>
#include <QStyle>

namespace {

// Tooltips are cut to what the tooltip request of the window system holds.
constexpr int kTooltipLength = 79;

}

int CWaveformToolBar::TooltipWord(int commandId)
{
    // Tooltips have word numbers of their own, apart from the button texts: IdZoomX has text 453
    // but tooltip 324. Play, stop and the last-shown-series button use one word for both.
    static const std::map<int, int> kWords = {
        {IdPlay, kWordPlay}, {IdStop, kWordStop}, {IdSeriesCombo, 322}, {IdCountCombo, 323},
        {IdZoomX, 324},      {IdZoomY, 325},      {IdZoomXY, 326},      {IdZoomOut, 327},
        {IdZoomFull, 328},   {IdLastShownSeries, kWordLastShownSeries}, {IdCreateWavFiles, 535},
    };
    const auto found = kWords.find(commandId);
    return found != kWords.end() ? found->second : -1;
}

CWaveformToolBar::CWaveformToolBar(QWidget* parent)
    : QToolBar(parent),
      m_font(QStringLiteral("MS Sans Serif"), 8),
      m_seriesCombo(new tw::ui::DropDownList([this](bool dropped) { Dropped(dropped); }, this)),
      m_countCombo(new tw::ui::DropDownList([this](bool dropped) { Dropped(dropped); }, this))
{
    setMovable(false);
    m_font.setStyleHint(QFont::SansSerif);
    // Combo widths follow the font: at an average of 6 pixels a character, the series combo gets
    // 156 and the count combo 60.
    const int averageWidth = QFontMetrics(m_font).averageCharWidth();

    m_seriesCombo->setFont(m_font);
    m_seriesCombo->setMaxVisibleItems(16);
    m_seriesCombo->setToolTip(CWaveformChart::WordText(TooltipWord(IdSeriesCombo)).left(kTooltipLength));
    m_countCombo->setFont(m_font);
    m_countCombo->setMaxVisibleItems(14);
    m_countCombo->setToolTip(CWaveformChart::WordText(TooltipWord(IdCountCombo)).left(kTooltipLength));
    // The activated signal comes from the user's choice and not from clear or setCurrentIndex, so
    // the owner can refill a combo without being called back.
    connect(m_seriesCombo, qOverload<int>(&QComboBox::activated), this, [this](int position) {
        if (m_handlers.seriesChosen)
            m_handlers.seriesChosen(position);
    });
    connect(m_countCombo, qOverload<int>(&QComboBox::activated), this, [this](int position) {
        if (m_handlers.countChosen)
            m_handlers.countChosen(position);
    });

    const QStyle* look = style();
    tw::ui::ToolBarList::add(*this, m_seriesCombo, 26 * averageWidth);
    // Items stand in the order they are added. The three zoom tools are checkable and have no
    // icon, so their text is what identifies them.
    AddCommand(IdPlay, look->standardIcon(QStyle::SP_MediaPlay), kWordPlay);
    AddCommand(IdStop, look->standardIcon(QStyle::SP_MediaStop), kWordStop);
    tw::ui::ToolBarList::add(*this, m_countCombo, 10 * averageWidth);
    AddCommand(IdZoomX, QIcon(), kWordZoomX, true);
    AddCommand(IdZoomY, QIcon(), kWordZoomY, true);
    AddCommand(IdZoomXY, QIcon(), kWordZoomXY, true);
    AddCommand(IdZoomOut, look->standardIcon(QStyle::SP_ArrowBack), kWordZoomOut);
    AddCommand(IdZoomFull, look->standardIcon(QStyle::SP_TitleBarMaxButton), kWordZoomFull);
    AddCommand(IdLastShownSeries, look->standardIcon(QStyle::SP_ArrowDown), kWordLastShownSeries);
    AddCommand(IdCreateWavFiles, look->standardIcon(QStyle::SP_DialogSaveButton), kWordCreateWavFiles);
}

CWaveformToolBar::~CWaveformToolBar()
{
    // The combos hide, and so report a closed list, while the base class
    // deletes them; by then this toolbar's handlers are gone.
    m_seriesCombo->detach();
    m_countCombo->detach();
}

QAction* CWaveformToolBar::AddCommand(int commandId, const QIcon& icon, int word, bool checkable)
{
    QAction* action = addAction(icon, CWaveformChart::WordText(word));
    action->setData(commandId);
    action->setCheckable(checkable);
    action->setToolTip(CWaveformChart::WordText(TooltipWord(commandId)).left(kTooltipLength));
    // Connected to triggered rather than toggled, so setting a check mark from code does not run
    // the command.
    connect(action, &QAction::triggered, this, [this, commandId] {
        if (m_handlers.command)
            m_handlers.command(commandId);
    });
    // The toolbar owns the action; the map only finds it again by its id.
    m_actions[commandId] = action;
    return action;
}

QAction* CWaveformToolBar::GetAction(int commandId) const
{
    // A lookup with find adds no null entry for an unknown id, as operator[] would.
    const auto found = m_actions.find(commandId);
    return found != m_actions.end() ? found->second : nullptr;
}

void CWaveformToolBar::Dropped(bool dropped)
{
    if (m_handlers.comboDropped)
        m_handlers.comboDropped(dropped);
}
