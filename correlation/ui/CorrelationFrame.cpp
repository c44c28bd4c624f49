/*
 * Hosts a correlation view in a sub-window with a toolbar and two alternative bars, the full
 * settings bar and a slim one with the graph types. The constructor builds the bars and registers
 * the commands; ShowPair then takes in the view, settles on a document and a logger pair, fills
 * the lists and lets the view show the pair. Both bars hold controls with the same ids, so labels,
 * the read-out and the pressed graph button are written to both. Commands go to the view first and
 * to the frame after it. On closing, the view leaves the document before the base class handles
 * the event.
 */
#include "correlation/ui/CorrelationFrame.h"

#include "common/AppSettings.h"
#include "common/ResourceIcon.h"
#include "correlation/ui/BandEdit.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/PairRefusalBox.h"
#include "correlation/ui/PreparedPair.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/ScrolledBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

using namespace tw::correlation;

namespace {

constexpr int kWindowIcon = 159;

constexpr int kNoPairWord = 88;
constexpr int kShowSettingsWord = 41;
constexpr int kHideSettingsWord = 40;
constexpr int kVelocityUnknownWord = 75;
constexpr int kVelocityMetricWord = 76;
constexpr int kVelocityImperialWord = 77;
constexpr int kToolTipLength = 79;
// Where a correlation window opens in its area, and how large.
constexpr QRect kOpeningPlace(0, 0, 750, 400);

// Word-table texts of the bars' labels and buttons.
const std::map<int, int> kControlWords = {
    {kTitleTextId, 232},         {kApplyId, 187},           {kBandGroupId, 192},
    {kUpperLabelId, 190},        {kLowerLabelId, 191},      {kActiveFilterLabelId, 185},
    {kOverlapLabelId, 186},      {kWindowTypeLabelId, 184}, {kResolutionLabelId, 183},
    {kDistanceButtonId, 255},    {kTimeDomainButtonId, 648}, {kTimeAbsButtonId, 649},
    {kCoherenceButtonId, 252},   {kSampledDataButtonId, 299}, {kAutoSpectrumButtonId, 483},
};

// Tooltips of the toolbar.
const std::map<int, int> kToolTipWords = {
    {32847, 322}, {32849, 323}, {32850, 324}, {32851, 325}, {32852, 326}, {32853, 327}, {32854, 328},
    {32856, 331}, {32857, 321}, {32858, 329}, {32859, 330}, {32872, 633}, {32881, 673}, {32883, 114},
};

// The labels of the four correlation settings.
constexpr int kSettingsLabels[] = {kResolutionLabelId, kWindowTypeLabelId, kOverlapLabelId, kActiveFilterLabelId};

// Returns the widget it was given, so that creating, naming and adding it to a layout fit in one
// expression. Id 224 becomes the object name "224", the same text FindControl searches for.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// A list of the bars, as wide as its longest entry whenever it was filled:
// a window opened over a maximised one shows it before its entries come,
// and a row that wraps gives it no more width than it asks for.
QComboBox* NewList(QWidget* parent, int id)
{
    auto* list = Named(new QComboBox(parent), id);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return list;
}

// Missing settings count as not being in software mode.
bool IsSoftwareMode()
{
    const CAppSettings* settings = GetAppSettings();
    return settings != nullptr && settings->softwareMode == 1;
}

}

CCorrelationFrame::CCorrelationFrame(QWidget* parent) : Frame(parent)
{
    setWindowIcon(ResourceIcon(QStringLiteral("tidewhirl"), kWindowIcon));
    // The toolbar has to exist before BuildBars, which puts it at the top of the container's
    // layout.
    m_toolBar = new CCorrelationToolBar(*this);
    BuildBars();
    RegisterCommands();
}

void CCorrelationFrame::MoveToOpeningPlace()
{
    setGeometry(kOpeningPlace);
}

CCorrelationFrame::~CCorrelationFrame()
{
    // The application's current correlation view is a guarded pointer: it
    // forgets this window's view by itself, and only when it is this one.
    CorrelationWindowServices& services = correlationWindowServices();
    if (services.correlationFrameClosed)
        services.correlationFrameClosed(this);
}

void CCorrelationFrame::BuildBars()
{
    m_container = new QWidget(this);
    auto* containerLayout = new QVBoxLayout(m_container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    containerLayout->addWidget(m_toolBar);
    // Under the toolbar the view and its bars make one page that scrolls up
    // and down: the view takes what height the bars leave, down to its
    // chart's least, and a lower window scrolls to the rest with one bar.
    auto* pageScroll = new QScrollArea(m_container);
    pageScroll->setFrameShape(QFrame::NoFrame);
    pageScroll->setWidgetResizable(true);
    pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    containerLayout->addWidget(pageScroll, 1);
    auto* page = new QWidget(pageScroll);
    m_pageLayout = new QVBoxLayout(page);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_settingsBar = BuildSettingsBar();
    m_graphTypeBar = BuildGraphTypeBar();
    // The bars keep their controls' labels whole and scroll sideways in a
    // narrow window.
    m_pageLayout->addWidget(new tw::ui::ScrolledBar(m_settingsBar));
    m_pageLayout->addWidget(new tw::ui::ScrolledBar(m_graphTypeBar));
    pageScroll->setWidget(page);
    m_graphTypeBar->hide();
    m_settingsBarShown = true;
    // The container stays hidden until AttachView has made it the sub-window's widget and put the
    // view into it.
    m_container->hide();
}

// Runs once for each bar, so every graph type has two buttons with the same id, one per bar. A
// search by id therefore has to name the bar it means.
void CCorrelationFrame::AddGraphTypeButtons(QWidget* bar, QBoxLayout* layout)
{
    // The buttons wrap onto a second line in a narrow window rather than
    // scroll out of it.
    auto* buttons = new QWidget(bar);
    auto* flow = new tw::ui::FlowLayout(buttons);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int type = 0; type < kGraphTypeCount; ++type) {
        auto* button = Named(new QPushButton(buttons), kGraphTypeButtons[type]);
        button->setCheckable(true);
        // Qt applies auto-exclusion among buttons with the same parent, so pressing one releases
        // the others on this bar only. OnGraphType carries the choice over to the other bar.
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, type] { OnGraphType(type); });
        flow->addWidget(button);
    }
    auto* switchBars = Named(new QPushButton(QStringLiteral("<>"), buttons), kSwitchBarsId);
    switchBars->setFlat(true);
    // The current state is passed as the slim argument, which makes this a toggle. With the
    // settings bar shown the call is ShowSettingsBar(true), which hides it and shows the
    // graph-type bar; the next click passes false and brings it back.
    connect(switchBars, &QPushButton::clicked, this, [this] { ShowSettingsBar(m_settingsBarShown); });
    flow->addWidget(switchBars);
    layout->addWidget(buttons);
    // The read-out takes what room the buttons leave, and never theirs.
    layout->addWidget(Named(new tw::ui::ElidedLabel(bar), kInfoTextId), 1);
}

QWidget* CCorrelationFrame::BuildSettingsBar()
{
    auto* bar = Named(new QWidget(m_container), kSettingsBarId);
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(2, 2, 2, 2);

    // Each row wraps in a narrow window rather than scroll out of it.
    auto* pairRow = new tw::ui::FlowLayout;
    pairRow->addWidget(Named(new QLabel(bar), kTitleTextId));
    pairRow->addWidget(NewList(bar, kFirstLoggerListId));
    pairRow->addWidget(NewList(bar, kSecondLoggerListId));
    pairRow->addWidget(NewList(bar, kRecordingListId));
    auto* apply = Named(new QPushButton(bar), kApplyId);
    connect(apply, &QPushButton::clicked, this, [this] { ExecuteCommand(kApplyId); });
    pairRow->addWidget(apply);
    pairRow->addWidget(Named(new QLabel(bar), kVelocityTextId));
    rows->addLayout(pairRow);

    auto* settingsRow = new tw::ui::FlowLayout;
    // Matched by index with kSettingsLabels: index 0 joins the resolution label to the resolution
    // list, index 3 the active filter label to its list. A change of order in one array needs the
    // same change in the other.
    const int lists[] = {kResolutionListId, kWindowTypeListId, kOverlapListId, kActiveFilterListId};
    for (int index = 0; index < 4; ++index) {
        // A label stays on the line of its list.
        auto* setting = new QWidget(bar);
        auto* pair = new QHBoxLayout(setting);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->addWidget(Named(new QLabel(setting), kSettingsLabels[index]));
        pair->addWidget(NewList(setting, lists[index]));
        settingsRow->addWidget(setting);
    }
    auto* band = Named(new QGroupBox(bar), kBandGroupId);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(Named(new QLabel(band), kLowerLabelId));
    bandLayout->addWidget(Named(new CBandEdit(band), kLowerEditId));
    bandLayout->addWidget(Named(new QLabel(band), kUpperLabelId));
    bandLayout->addWidget(Named(new CBandEdit(band), kUpperEditId));
    settingsRow->addWidget(band);
    auto* showSettings = Named(new QPushButton(bar), kShowSettingsId);
    connect(showSettings, &QPushButton::clicked, this, [this] {
        m_settingsShown = !m_settingsShown;
        ShowSettingsLists();
    });
    settingsRow->addWidget(showSettings);
    rows->addLayout(settingsRow);

    auto* graphRow = new QHBoxLayout;
    AddGraphTypeButtons(bar, graphRow);
    rows->addLayout(graphRow);
    return bar;
}

QWidget* CCorrelationFrame::BuildGraphTypeBar()
{
    auto* bar = Named(new QWidget(m_container), kGraphTypeBarId);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    AddGraphTypeButtons(bar, row);
    return bar;
}

// Moves the view from the sub-window into the container, once. Later calls find the container in
// place and return. When the sub-window holds no correlation view nothing changes, and m_view is
// left as it was, so callers check it afterwards.
void CCorrelationFrame::AttachView()
{
    if (widget() == m_container)
        return;
    auto* view = qobject_cast<CCorrelationView*>(widget());
    if (view == nullptr)
        return;
    m_view = view;
    // The container takes the view's place in the sub-window first (which
    // lets go of the view), then takes the view between its bars.
    setWidget(m_container);
    // Index 0 puts the view above both bars, which BuildBars has already added to the page. The
    // stretch of 1 gives it the height they leave over.
    m_pageLayout->insertWidget(0, view, 1);
    m_container->show();
    view->show();
}

void CCorrelationFrame::RegisterCommands()
{
    onCommand(kApplyId, [this] {
        if (m_view)
            m_view->Recalculate();
    });
    onCommand(kVelocityHideCommand, [this] { m_velocityDisplay = false; });
    onUpdateCommand(kVelocityHideCommand, [this](tw::commands::CommandState& state) { state.setCheck(!m_velocityDisplay); });
    // Showing the velocity measures it only while none is known. A measured velocity is kept, so
    // hiding and showing it again costs no new run; a run that gave 0 is tried again the next
    // time.
    onCommand(kVelocityShowCommand, [this] {
        m_velocityDisplay = true;
        if (m_measuredVelocity == 0.0f)
            MeasureVelocity();
    });
    // Besides the check mark, each update rewrites the action's text. That is how a newly measured
    // velocity, or the word for an unknown one, reaches the toolbar.
    onUpdateCommand(kVelocityShowCommand, [this](tw::commands::CommandState& state) {
        state.setCheck(m_velocityDisplay);
        if (QAction* action = m_toolBar->GetAction(kVelocityShowCommand))
            action->setText(VelocityText());
    });
    onCommand(kVelocityMeasureCommand, [this] {
        // The display flag is off while the measurement runs and on afterwards, whatever it was
        // before, so measuring also switches the read-out on.
        m_velocityDisplay = false;
        MeasureVelocity();
        m_velocityDisplay = true;
    });
    // Measuring again is offered once a velocity was measured: before that
    // the read-out's own button measures, and the toolbar offers
    // "Measure Velocity" once.
    onUpdateCommand(kVelocityMeasureCommand, [this](tw::commands::CommandState&) {
        if (QAction* action = m_toolBar->GetAction(kVelocityMeasureCommand))
            action->setVisible(m_measuredVelocity != 0.0f);
    });
}

// A velocity of 0 stands for "not measured" throughout this class, and it is also the outcome when
// there is no view.
void CCorrelationFrame::MeasureVelocity()
{
    m_measuredVelocity = m_view ? m_view->RunAndGetVelocity() : 0.0f;
}

// Gives the unknown-velocity word for 0, otherwise the number set into the metric or imperial
// text. Missing settings count as metric, and a unit that is neither gives an empty string.
QString CCorrelationFrame::VelocityText() const
{
    if (m_measuredVelocity == 0.0f)
        return WordText(kVelocityUnknownWord);
    const CAppSettings* settings = GetAppSettings();
    const int units = settings != nullptr ? settings->jobMeasurementUnits : CAppSettings::kUnitsMetric;
    if (units != CAppSettings::kUnitsMetric && units != CAppSettings::kUnitsImperial)
        return QString();
    const int word = units == CAppSettings::kUnitsMetric ? kVelocityMetricWord : kVelocityImperialWord;
    // The word-table text serves as the format, so it is filled in as raw bytes first and decoded
    // from Windows-1252 only afterwards.
    return tw::text::decodeCp1252(tw::text::formatChecked(WordBytes(word), {double(m_measuredVelocity)}));
}

bool CCorrelationFrame::ExecuteCommand(int id)
{
    // The frame's own handler is asked only if there is no view or the view did not handle the
    // command. The toolbar is refreshed in either case, since a command may have changed what its
    // buttons show.
    const bool handled = (m_view && m_view->handleCommand(id)) || handleCommand(id);
    m_toolBar->UpdateButtons();
    return handled;
}

// Follows the same order as ExecuteCommand, view before frame, so that a command's state comes
// from the side that would run it. A command that neither of them answers for is disabled.
void CCorrelationFrame::UpdateCommand(tw::commands::CommandState& state)
{
    if (m_view && m_view->updateCommand(state))
        return;
    if (!updateCommand(state))
        state.enable(false);
}

// Id 0 counts as answered, with an empty text. An id without an entry in the table returns false
// and leaves the text untouched; longer texts are cut to 79 characters.
bool CCorrelationFrame::OnToolTipText(int id, QString& text) const
{
    if (id == 0) {
        text.clear();
        return true;
    }
    const auto found = kToolTipWords.find(id);
    if (found == kToolTipWords.end())
        return false;
    text = WordText(found->second).left(kToolTipLength);
    return true;
}

// Looks for the first two different loggers that both hold the recording, are joined by at least
// one path and are not refused by PreparedPair. Ids A, B and C are tried as AB, AC, BA, BC, CA,
// CB. On success the pair is filled in and the view gets its path count; on failure the pair keeps
// its former content. The first refusal met goes to `refused`, if given, even when a later pair
// succeeds.
bool CCorrelationFrame::FindPairByRecording(const QByteArray& recordingName, CLoggerPair& pair,
                                            std::optional<RefusedPair>* refused)
{
    if (!m_document)
        return false;
    CLoggerMap& loggers = m_document->GetLoggerMap();
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    // The bands of each material are read once for all the candidates.
    CPipeNetwork::MaterialBands knownBands;
    const QList<QByteArray> ids = CLoggerIterator(loggers).GetIds();
    for (const QByteArray& first : ids) {
        for (const QByteArray& second : ids) {
            if (first == second)
                continue;
            const CLoggerData* logger1 = loggers.FindLogger(first);
            const CLoggerData* logger2 = loggers.FindLogger(second);
            if (logger1 == nullptr || logger2 == nullptr || !logger1->GetRecording(recordingName) ||
                !logger2->GetRecording(recordingName))
                continue;
            const CLoggerPair candidate{first, second, {}};
            const PreparedPair prepared =
                PreparedPair::Of(loggers, network, candidate, network.FindPaths(candidate), &knownBands);
            if (prepared.pathCount == 0)
                continue;
            if (!prepared.refusal.isEmpty()) {
                // Only the first refusal is kept, so the user is told about the pair that would
                // have come up first and not about the last one tried.
                if (refused && !refused->has_value())
                    *refused = RefusedPair{candidate, prepared.refusal, prepared.tablesFault.toldNow};
                // Unreadable tables end the whole search, while another refusal rules out just
                // this candidate.
                if (prepared.tablesFault.unreadable)
                    return false;
                continue;
            }
            pair.loggerA = first;
            pair.loggerB = second;
            if (m_view)
                m_view->SetPathCount(prepared.pathCount);
            return true;
        }
    }
    return false;
}

// Opens the window on a recording, with the given pair or one it finds itself. False comes back
// before the window is shown if there is no pair, view or document; after that the result is the
// view's own, and the window is shown either way.
bool CCorrelationFrame::ShowPair(const QByteArray& recordingName, CLoggerPair pair, int pathCount,
                                 const CCorrelationWorker* worker)
{
    AttachView();
    m_document = m_view ? qobject_cast<CBellvaneDoc*>(m_view->GetDocument()) : nullptr;
    m_recordingName = recordingName;
    if (m_view)
        m_view->SetPathCount(pathCount);
    // Without a layout the job may get a survey sweep to find a pair on;
    // a pair the tables refused had a layout.
    std::optional<RefusedPair> refused;
    // The operands run from left to right and stop at the first success. One non-empty logger id
    // is enough for the pair to count as given, and no search takes place. Otherwise the loggers
    // are searched, and only if that failed without a refusal is the document asked for a layout
    // and the search repeated.
    const bool found = !(pair.loggerA.isEmpty() && pair.loggerB.isEmpty()) ||
                       FindPairByRecording(recordingName, pair, &refused) ||
                       (!refused && m_document && m_document->EnsureLayoutForCorrelation() &&
                        FindPairByRecording(recordingName, pair, &refused));
    // The pair the window would have shown is told once, whether another
    // one opens or none can; unless the database's own box just told why.
    if (refused && !refused->toldNow)
        PairRefusalBox::Show(refused->pair, refused->reason, this);
    if (!found) {
        // After a refusal the user already has an explanation, so the general no-pair message is
        // left out.
        if (m_document && !refused)
            m_document->ShowMessage(WordBytes(kNoPairWord));
        return false;
    }
    if (!m_view || !m_document)
        return false;
    FillSettingsBar();
    // Outside software mode the window opens with the full settings bar, in software mode with the
    // slim one.
    ShowSettingsBar(!IsSoftwareMode());
    const bool shown = m_view->ShowPair(recordingName, pair, worker);
    m_toolBar->UpdateButtons();
    // A minimised or maximised window keeps its state; any other goes back to the opening place
    // each time a pair is shown.
    if (!isMinimized() && !isMaximized())
        MoveToOpeningPlace();
    show();
    return shown;
}

// Takes the view out of the document before deleting it, as RemoveView needs a view that still
// exists.
void CCorrelationFrame::DestroyView()
{
    if (m_view) {
        DetachViewFromDocument();
        delete m_view.data();
    }
}

// Looks up each id on both bars and lets the type of the control found decide how the text is set:
// labels and buttons take a text, the group box a title. An id that a bar lacks is passed over, so
// the slim bar needs no table of its own.
void CCorrelationFrame::SetTexts()
{
    for (const auto& [id, word] : kControlWords) {
        for (QWidget* bar : {m_settingsBar.data(), m_graphTypeBar.data()}) {
            if (auto* label = FindControl<QLabel>(bar, id))
                label->setText(WordText(word));
            else if (auto* button = FindControl<QPushButton>(bar, id))
                button->setText(WordText(word));
            else if (auto* group = FindControl<QGroupBox>(bar, id))
                group->setTitle(WordText(word));
        }
    }
}

void CCorrelationFrame::FillRecordingList()
{
    auto* list = FindControl<QComboBox>(m_settingsBar, kRecordingListId);
    if (list == nullptr || !m_document)
        return;
    list->clear();
    CLoggerMap& loggers = m_document->GetLoggerMap();
    const QList<QByteArray> ids = CLoggerIterator(loggers).GetIds();
    for (const QByteArray& id : ids) {
        for (const QByteArray& key : loggers.FindLogger(id)->GetRecordingKeys()) {
            const QString text = tw::text::decodeCp1252(key);
            bool listed = false;
            // A recording made by several loggers is listed once. The test is by prefix: a key
            // counts as listed as soon as an existing entry begins with its text.
            for (int index = 0; index < list->count() && !listed; ++index)
                listed = list->itemText(index).startsWith(text);
            if (listed)
                continue;
            // The list stays in time order: the key's time is its item data.
            const qint64 time = CDataConvert::ParseDateText(key).toSecsSinceEpoch();
            // Walks past the entries with an earlier time and inserts there. With 100 and 300 in
            // the list, 200 stops at position 1 and lands between them; an equal time goes in
            // front of the one already there.
            int position = 0;
            while (position < list->count() && list->itemData(position).toLongLong() < time)
                ++position;
            list->insertItem(position, text, time);
        }
    }
}

// Both logger lists get the same ids in the same order. They are cleared first because ShowPair
// can run again on an open window, which would otherwise add each id a second time.
void CCorrelationFrame::FillLoggerAndRecordingLists()
{
    if (!m_document)
        return;
    for (int id : {kFirstLoggerListId, kSecondLoggerListId}) {
        if (auto* list = FindControl<QComboBox>(m_settingsBar, id))
            list->clear();
    }
    const QList<QByteArray> ids = CLoggerIterator(m_document->GetLoggerMap()).GetIds();
    for (const QByteArray& id : ids) {
        AddComboString(kFirstLoggerListId, id);
        AddComboString(kSecondLoggerListId, id);
    }
    FillRecordingList();
}

void CCorrelationFrame::FillSettingsBar()
{
    if (!m_document)
        return;
    FillLoggerAndRecordingLists();
    SetTexts();
    if (auto* button = FindControl<QPushButton>(m_settingsBar, kShowSettingsId))
        button->setVisible(IsSoftwareMode());
    // The choice lists are emptied before FillChoices so that entries from an earlier pair do not
    // remain beside the new ones.
    for (int id : {kResolutionListId, kWindowTypeListId, kActiveFilterListId, kOverlapListId}) {
        if (auto* list = FindControl<QComboBox>(m_settingsBar, id))
            list->clear();
    }
    FillChoices();
    ShowSettingsLists();
}

// Applies m_settingsShown to the four label-and-list settings; the band edits and the pair row
// stay as they are. With the settings shown outside software mode, indices 0 and 2 are visible and
// 1 and 3 hidden.
void CCorrelationFrame::ShowSettingsLists()
{
    if (auto* button = FindControl<QPushButton>(m_settingsBar, kShowSettingsId))
        button->setText(WordText(m_settingsShown ? kShowSettingsWord : kHideSettingsWord));
    for (int index = 0; index < 4; ++index) {
        // Outside the advanced mode only Resolution and Overlap are offered.
        const bool advancedOnly = kSettingsLabels[index] == kWindowTypeLabelId ||
                                  kSettingsLabels[index] == kActiveFilterLabelId;
        // The label's setting holds it and its list: hidden, it takes no
        // place on the bar.
        if (auto* label = FindControl<QLabel>(m_settingsBar, kSettingsLabels[index]))
            label->parentWidget()->setVisible(m_settingsShown && (IsSoftwareMode() || !advancedOnly));
    }
}

// Exactly one of the two bars is meant to be visible, and m_settingsBarShown records which. The
// "<>" buttons read that flag, so code that changes the bars should come through here.
void CCorrelationFrame::ShowSettingsBar(bool slim)
{
    if (m_settingsBar)
        m_settingsBar->setVisible(!slim);
    if (m_graphTypeBar)
        m_graphTypeBar->setVisible(slim);
    m_settingsBarShown = !slim;
}

void CCorrelationFrame::EnableLoggerLists(bool enable)
{
    for (int id : {kFirstLoggerListId, kSecondLoggerListId}) {
        if (auto* list = FindControl<QComboBox>(m_settingsBar, id))
            list->setEnabled(enable);
    }
}

// Writes to the hidden bar as well, so the read-out is current when the user switches bars.
void CCorrelationFrame::SetInfoText(const QString& text)
{
    for (QWidget* bar : {m_settingsBar.data(), m_graphTypeBar.data()}) {
        if (auto* label = FindControl<tw::ui::ElidedLabel>(bar, kInfoTextId))
            label->SetFullText(text);
    }
}

void CCorrelationFrame::SetSuppressionText(const QString& text)
{
    setWindowFilePath(text);
    // An empty text puts the standard peak suppression word back on the button.
    if (QAction* action = m_toolBar->GetAction(kPeakSuppressionCommand))
        action->setText(text.isEmpty() ? WordText(CCorrelationToolBar::kWordPeakSuppression) : text);
}

void CCorrelationFrame::FillGraphCountList(int count)
{
    QComboBox* list = m_toolBar->GetGraphCountList();
    list->clear();
    for (int number = 1; number <= count; ++number)
        list->addItem(QString::number(number));
    // The highest number is preselected: a count of 3 lists 1 to 3 and selects index 2. A count of
    // 0 leaves the list empty with index -1, which is no selection.
    list->setCurrentIndex(count - 1);
}

void CCorrelationFrame::SetGraphCount(int selection)
{
    m_graphCount = selection;
    // The selection is a list index counted from 0, so index 2 shows three graphs.
    if (m_view)
        m_view->SetShownCount(selection + 1);
}

// The view selects first and the list is rebuilt after it, so the entries are the names the view
// reports once the selection is made.
void CCorrelationFrame::SelectDisplayedSeries(int index)
{
    if (m_view)
        m_view->SelectSeries(index);
    RefillLoggerList();
}

void CCorrelationFrame::RefillLoggerList()
{
    QComboBox* list = m_toolBar->GetSeriesList();
    // Clearing comes before the view check, so without a view the list ends up empty and keeps no
    // old names. Entries are numbered from 1, as in "1 - name".
    list->clear();
    if (!m_view)
        return;
    const QStringList names = m_view->GetShownSeriesNames();
    for (int index = 0; index < names.size(); ++index)
        list->addItem(QStringLiteral("%1 - %2").arg(index + 1).arg(names[index]));
}

void CCorrelationFrame::SetDrawing(bool on)
{
    if (m_view)
        m_view->EnableDrawing(on);
}

// The type indexes kGraphTypeButtons and so must lie from 0 to 5. It is stored before the view is
// told, because ShowGraphType receives no argument.
void CCorrelationFrame::OnGraphType(int type)
{
    m_graphType = type;
    if (m_view)
        m_view->ShowGraphType();
    // The pressed button on one bar is pressed on the other too.
    for (QWidget* bar : {m_settingsBar.data(), m_graphTypeBar.data()}) {
        // Setting the check mark from code does not emit clicked, so this does not lead back into
        // OnGraphType.
        if (auto* button = FindControl<QPushButton>(bar, kGraphTypeButtons[type]))
            button->setChecked(true);
    }
}

// The HasView test makes a repeated call harmless, which matters because both closeEvent and
// DestroyView come through here.
void CCorrelationFrame::DetachViewFromDocument()
{
    if (m_view && m_document && m_document->HasView(m_view))
        m_document->RemoveView(m_view);
}

void CCorrelationFrame::closeEvent(QCloseEvent* event)
{
    // A close event that arrives after closing has begun is ignored, so the detaching and the base
    // class's handling run only once.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    DetachViewFromDocument();
    Frame::closeEvent(event);
}

void CCorrelationFrame::focusInEvent(QFocusEvent* event)
{
    Frame::focusInEvent(event);
    CorrelationWindowServices& services = correlationWindowServices();
    // The view of the window that gains the focus becomes the current one, provided the
    // application has set the callback.
    if (m_view && services.setCurrentCorrelationView)
        services.setCurrentCorrelationView(m_view);
}

void CCorrelationFrame::changeEvent(QEvent* event)
{
    Frame::changeEvent(event);
    // State changes during print preview are not recorded, so m_lastWindowState keeps the state
    // from before the preview.
    if (event->type() == QEvent::WindowStateChange && !(m_view && m_view->IsInPrintPreview()))
        m_lastWindowState = windowState();
}
