/*
 * Shows one job as a tree of its recording sets and opens the job's other windows from it.
 * OnInitialUpdate builds the fixed nodes, and FillTree rebuilds the recording sets from the
 * document's loggers at the start and again when the document reports changed loggers.
 * Double-clicks, the Delete key and messages from the document lead to the Show and Open methods,
 * several of which raise a window that is already open instead of making a second one. Opened
 * windows are held by pointers that are tested before use, since a window may close by itself.
 * Changes to the set of windows end in RefreshMenus, which rebuilds the menu bar later from the
 * event loop.
 */
#include "app/ui/BellvaneJobView.h"

#include "app/ui/AppWords.h"
#include "app/ui/BellvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NotesDlg.h"
#include "charts/ui/RecordingView.h"
#include "charts/ui/WaveformFrame.h"
#include "comms/ui/LoggerListFrame.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/VelocityWizardFrame.h"
#include "correlation/ui/CorrelationTemplate.h"
#include "correlation/ui/CorrelationView.h"
#include "document/LoggerData.h"
#include "document/LoggerIterator.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "platform/docview/Frame.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Recording-set nodes carry their start time for sorting, as the low 32 bits
// of the seconds since 1970 taken as a signed number.
constexpr int kStartTimeRole = Qt::UserRole;

// Text that does not parse gives 0, the same as the start of 1970, so such sets sort together with
// that time. The cast keeps 32 bits: 2147483647 stays as it is, while 2147483648 comes out as
// -2147483648.
qint32 startTimeOf(const QByteArray& key)
{
    const QDateTime time = CDataConvert::ParseDateText(key);
    return qint32(quint32(time.isValid() ? time.toSecsSinceEpoch() : 0));
}

// Orders recording-set nodes by their start time, oldest first.
class RecordingSetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by sortChildren in FillTree. Without this override the tree would compare the
    // displayed text, which need not follow the order of time.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return data(0, kStartTimeRole).toInt() < other.data(0, kStartTimeRole).toInt();
    }
};

}

CBellvaneJobView::CBellvaneJobView()
{
    setObjectName(QStringLiteral("CBellvaneJobView"));
    onCommand(kCommandLoggerList, [this] { OnLoggerList(); });
}

// The wizard is closed by a queued call, so its closing runs from the event loop and not inside
// this destructor; Qt drops the call if the wizard is destroyed first. Deleting the pad is
// harmless when it is already gone, because the pointer is then null.
CBellvaneJobView::~CBellvaneJobView()
{
    // The wizard belongs to this view, not to the job's other windows.
    if (m_velocityWizard)
        QMetaObject::invokeMethod(m_velocityWizard.data(), &QWidget::close, Qt::QueuedConnection);
    // The pad sits above the main window but ends with the job.
    delete m_notePad.data();
}

// The cast is unchecked: this view must be attached to a CBellvaneDoc and to no other kind of
// document.
CBellvaneDoc* CBellvaneJobView::GetDocument() const
{
    return static_cast<CBellvaneDoc*>(View::GetDocument());
}

// Looks at the document's first view and no further, so it relies on the job's tree view being
// attached before the others. Null when there are no views or the first is of another class.
CBellvaneJobView* CBellvaneJobView::Of(const CBellvaneDoc& document)
{
    const QList<tw::docview::View*> views = document.GetViews();
    return views.isEmpty() ? nullptr : qobject_cast<CBellvaneJobView*>(views.first());
}

bool CBellvaneJobView::HasExhaustiveWindow(const CBellvaneDoc& document)
{
    const CBellvaneJobView* view = Of(document);
    return view && view->GetExhaustiveWindow();
}

// The order matters: FillTree hangs its nodes under the recording-sets node and repaints the tree,
// so both must exist before it runs.
void CBellvaneJobView::OnInitialUpdate()
{
    if (QMdiSubWindow* frame = FrameWindowOf(this)) {
        frame->move(0, 0);
        frame->resize(kFrameWidth, kFrameHeight);
    }
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QString::number(kTreeId));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setGeometry(rect());
    // Key presses go to the tree while it has the focus, not to this view; the filter is how
    // Delete reaches OnTreeKeyDown.
    m_tree->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDblClk(item); });

    m_rootItem = new QTreeWidgetItem(m_tree, {AppProductName() + QLatin1Char(' ') + AppWord(kWordRoot)});
    // This pointer is kept because OnTreeDblClk recognises the node by its address, not by its
    // text.
    m_layoutItem = new QTreeWidgetItem(m_rootItem, {AppWord(kWordLayout)});
    m_recordingSetsItem = new QTreeWidgetItem(m_rootItem, {AppWord(kWordRecordingSets)});
    m_rootItem->setExpanded(true);
    m_tree->show();
    FillTree();
    // A job saved with notes opens with its pad.
    if (const CNotePadText* notes = GetDocument()->GetNotePad(); notes && !notes->GetText().isEmpty())
        ShowNotePad();
}

// The layout window, a view of the job too, follows the change itself.
void CBellvaneJobView::OnUpdate(tw::docview::View*, qintptr hint, QObject*)
{
    // A hint that comes before OnInitialUpdate has made the tree is skipped; nothing is lost, as
    // the first FillTree reads the loggers afresh.
    if (hint == CBellvaneDoc::kHintLoggersChanged && m_tree)
        FillTree();
}

// Does nothing when the layout window is closed, since the cast of a null pointer is null. The
// item list is refreshed first so that the repaint shows the new items.
void CBellvaneJobView::RefreshLayoutWindow()
{
    if (auto* frame = qobject_cast<CPipeLayoutFrame*>(m_layoutWindow.data())) {
        frame->RefreshItemList();
        frame->update();
        if (QWidget* view = frame->GetActiveView())
            view->update();
    }
}

void CBellvaneJobView::OnViewMessage(const tw::docview::ViewMessage& message)
{
    switch (message.id) {
    // The message's wParam carries the resolution for the matrix.
    case CBellvaneDoc::kRunExhaustiveCorrelationMessage: ShowExhaustiveCorrelation(int(message.wParam)); break;
    case CBellvaneDoc::kOpenVelocityWizardMessage: ShowVelocityWizard(); break;
    case CBellvaneDoc::kShowNotePadMessage: ShowNotePad(); break;
    case CBellvaneDoc::kShowPipeLayoutMessage: ShowLayoutWindow(); break;
    case CBellvaneDoc::kRefreshLayoutViewsMessage: RefreshLayoutWindow(); break;
    case CBellvaneDoc::kRefreshExhaustiveCorrelationMessage:
        if (auto* frame = qobject_cast<CExhaustiveCorrelationFrame*>(m_exhaustiveWindow.data()))
            frame->UpdateCellHighlights();
        break;
    default: break;
    }
}

namespace {

// Gives an open window the focus and brings it to the top; false when it is
// not open.
bool raiseOpenWindow(QWidget* window)
{
    if (!window)
        return false;
    // A window inside an MDI area must be made the active one there to take the focus; a window
    // outside such an area is just raised.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window); frame && frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    window->raise();
    return true;
}

}

// With a matrix already open, the resolution asked for is ignored and the existing window comes to
// the front.
void CBellvaneJobView::ShowExhaustiveCorrelation(int resolution)
{
    if (raiseOpenWindow(m_exhaustiveWindow))
        return;
    CBellvaneApp* application = GetBellvaneApp();
    QMdiArea* area = application && application->GetMainFrame() ? application->GetMainFrame()->MdiArea() : nullptr;
    // The matrix may outlive this view while the job closes its windows.
    auto opener = [view = QPointer<CBellvaneJobView>(this)](CCorrelationGridCell& cell) {
        if (view)
            view->OpenMatrixPairWindow(cell);
    };
    m_exhaustiveWindow = CExhaustiveCorrelationFrame::Open(GetDocument(), resolution, area, this, opener);
    // Open may answer null, and connecting needs a live sender.
    if (m_exhaustiveWindow)
        connect(m_exhaustiveWindow, &QObject::destroyed, this, &CBellvaneJobView::OnExhaustiveClosed);
    RefreshMenus();
}

// Keeps one pad per view: an existing pad is shown again, and a new one is made once the old one
// has been destroyed.
void CBellvaneJobView::ShowNotePad()
{
    if (m_notePad)
        m_notePad->ShowPad();
    else
        m_notePad = new CNotesDlg(*GetDocument(), window());
}

CNotesDlg* CBellvaneJobView::GetNotePad() const
{
    return m_notePad;
}

void CBellvaneJobView::ShowVelocityWizard()
{
    // The count comes from the last FillTree. It is tested before the open wizard is looked for,
    // so a job whose last recording set was deleted gets the message even while a wizard is open.
    if (m_recordingSetCount <= 0) {
        tw::ui::messageService().showMessage(AppWord(kWordNoRecordingsCaption), AppWord(kWordNoRecordings),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, this);
        return;
    }
    if (raiseOpenWindow(m_velocityWizard))
        return;
    CBellvaneApp* application = GetBellvaneApp();
    if (!application || !application->GetVelocityWizardTemplate())
        return;
    CVelocityWizardFrame* wizard = CVelocityWizardFrame::Open(*application->GetVelocityWizardTemplate(), *GetDocument());
    if (!wizard)
        return;
    wizard->SetCorrelationTemplate(application->GetCorrelationTemplate());
    m_velocityWizard = wizard;
    // The window announces its end through destroyed, so the menu's window list is brought up to
    // date without the wizard knowing this view.
    connect(wizard, &QObject::destroyed, this, &CBellvaneJobView::RefreshMenus);
    RefreshMenus();
}

void CBellvaneJobView::OnLoggerList()
{
    if (raiseOpenWindow(m_loggerListWindow))
        return;
    CBellvaneApp* application = GetBellvaneApp();
    if (!application)
        return;
    QMdiArea* area = application->GetMainFrame() ? application->GetMainFrame()->MdiArea() : nullptr;
    m_loggerListWindow = CLoggerListFrame::Open(GetDocument(), application->GetSlotMap(), area, this);
    connect(m_loggerListWindow, &QObject::destroyed, this, &CBellvaneJobView::RefreshMenus);
    RefreshMenus();
}

// The area is null when there is no application or main frame, and the window is then opened
// without one.
void CBellvaneJobView::ShowLayoutWindow()
{
    if (raiseOpenWindow(m_layoutWindow))
        return;
    CBellvaneApp* application = GetBellvaneApp();
    QMdiArea* area = application && application->GetMainFrame() ? application->GetMainFrame()->MdiArea() : nullptr;
    m_layoutWindow = CPipeLayoutFrame::Open(*GetDocument(), area);
    if (m_layoutWindow)
        connect(m_layoutWindow, &QObject::destroyed, this, &CBellvaneJobView::RefreshMenus);
    RefreshMenus();
}

void CBellvaneJobView::OnExhaustiveClosed()
{
    RefreshMenus();
}

// Rebuilds the recording-set nodes from scratch. One node stands for a key however many loggers
// hold it: with one logger holding K1 and K2 and another K2 and K3, the tree gets three nodes and
// the count is 3. Pointers to earlier set nodes or their children are invalid afterwards.
void CBellvaneJobView::FillTree()
{
    m_recordingSetCount = 0;
    // Deleting a node takes it out of the tree together with its correlation and waveform
    // children. This must come before the map is cleared, since the map's keys are the handles
    // used to reach the nodes.
    for (auto node = m_setNodes.keyBegin(); node != m_setNodes.keyEnd(); ++node)
        delete *node;
    m_setNodes.clear();
    m_sets.clear();
    CBellvaneDoc* document = GetDocument();
    if (!document || !m_recordingSetsItem)
        return;

    CLoggerIterator loggers(document->GetLoggerMap());
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        for (const QByteArray& key : logger->GetRecordingKeys()) {
            // Another logger has already brought this key; a second node would show the same set
            // twice.
            if (m_sets.contains(key))
                continue;
            auto* node = new RecordingSetItem(m_recordingSetsItem, {tw::text::decodeCp1252(key)});
            ++m_recordingSetCount;
            // The start time is stored apart from the label because the sort below compares this
            // role.
            node->setData(0, kStartTimeRole, startTimeOf(key));
            m_setNodes.insert(node, key);
            RecordingSet set;
            set.key = key;
            // The two children are remembered so that a double-click can be told apart by address,
            // whatever their labels say.
            set.correlationItem = new QTreeWidgetItem(node, {AppWord(kWordCorrelation)});
            set.waveformItem = new QTreeWidgetItem(node, {AppWord(kWordWaveform)});
            m_sets.insert(key, set);
        }
    }
    m_recordingSetsItem->sortChildren(0, Qt::AscendingOrder);
    m_tree->viewport()->update();
}

// Answers the key for a set node or for a direct child of one: a waveform node finds it through
// its parent. For the layout node the parent is the root, which is not in the map, so the lookup
// gives an empty key.
QByteArray CBellvaneJobView::FindRecordingSetByItem(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    if (m_setNodes.contains(item))
        return m_setNodes.value(item);
    return m_setNodes.value(item->parent());
}

void CBellvaneJobView::OnTreeDblClk(QTreeWidgetItem* item)
{
    if (item != nullptr && item == m_layoutItem) {
        ShowLayoutWindow();
        return;
    }
    const QByteArray key = FindRecordingSetByItem(item);
    // An empty key means the item belongs to no recording set, as with the root node.
    if (key.isEmpty())
        return;
    // A double-click on the set node itself matches neither child and opens nothing here.
    if (item == m_sets.value(key).waveformItem)
        OpenWaveformWindow(key);
    else if (item == m_sets.value(key).correlationItem)
        OpenCorrelationWindow(key, CLoggerPair());
}

// Does not look for an open waveform window of the same key, so repeated calls make further
// windows; MakeUniqueFrameTitle is asked for a title that tells them apart.
void CBellvaneJobView::OpenWaveformWindow(const QByteArray& key)
{
    CBellvaneApp* application = GetBellvaneApp();
    CMainFrame* mainFrame = application ? application->GetMainFrame() : nullptr;
    if (!mainFrame)
        return;
    CWaveformFrame* frame = CWaveformFrame::Open(*GetDocument(), key, mainFrame->MdiArea());
    const QString title = QStringLiteral("%1 ( %2 )").arg(AppWord(kWordWaveform), tw::text::decodeCp1252(key));
    frame->SetFrameTitle(GetDocument()->MakeUniqueFrameTitle(title));
    frame->setGeometry(0, 0, kWaveformWidth, kWaveformHeight);
    mainFrame->TrackChildWindow(frame);
    RefreshMenus();
}

QWidget* CBellvaneJobView::OpenCorrelationWindow(const QByteArray& key, const CLoggerPair& pair, int pathCount,
                                                 const CCorrelationWorker* worker)
{
    CBellvaneApp* application = GetBellvaneApp();
    if (!application || !application->GetCorrelationTemplate())
        return nullptr;
    QWidget* frame =
        ::OpenCorrelationWindow(*application->GetCorrelationTemplate(), *GetDocument(), key, pair, pathCount, worker);
    RefreshMenus();
    return frame;
}

void CBellvaneJobView::OpenMatrixPairWindow(CCorrelationGridCell& cell)
{
    // The empty key matches a window of this pair for any recording set, so one that is already
    // listed is brought forward instead of opening another.
    if (ActivatePairWindow({}, cell.GetPair()))
        return;
    // The cell's worker has run: the window shows its result as it is.
    if (QWidget* frame = OpenCorrelationWindow(cell.GetRecordingName(), cell.GetPair(), cell.GetPathCount(),
                                               &cell.GetWorker()))
        AddOpenWindow(frame);
}

// Acts on recording-set nodes alone: the parent test shuts out the root, the layout node and the
// children of a set.
void CBellvaneJobView::OnTreeKeyDown(int key)
{
    QTreeWidgetItem* selected = m_tree ? m_tree->currentItem() : nullptr;
    if (key != Qt::Key_Delete || !selected || selected->parent() != m_recordingSetsItem)
        return;
    // The key is copied before the document is changed. Deleting may lead to FillTree, which
    // destroys the selected node, so the node is not touched after this.
    const QByteArray setKey = m_setNodes.value(selected);
    const QByteArray question = tw::text::formatChecked(AppWordBytes(kWordDeleteQuestion), {setKey});
    const int answer = tw::ui::messageService().showMessage(AppWord(kWordDeleteCaption), tw::text::decodeCp1252(question),
                                                            tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::None, this);
    if (answer != tw::ui::IDYES)
        return;
    if (!GetDocument()->DeleteRecording(setKey))
        tw::ui::messageService().showMessage(AppCaption(kWordDeleteFailedCaption), AppWord(kWordDeleteFailed),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
}

void CBellvaneJobView::AddOpenWindow(QWidget* frame)
{
    m_openCorrelationWindows.append(frame);
}

// Entries whose window has been destroyed are null and add nothing, so the count is right even
// before OnCorrelationClosed has cleared them out.
int CBellvaneJobView::GetOpenWindowCount() const
{
    int count = 0;
    for (const QPointer<QWidget>& window : m_openCorrelationWindows)
        count += window ? 1 : 0;
    return count;
}

void CBellvaneJobView::OnCorrelationClosed(QWidget* frame)
{
    const qsizetype position = m_openCorrelationWindows.indexOf(frame);
    if (position >= 0)
        m_openCorrelationWindows.removeAt(position);
    // Also drops entries for windows that were destroyed without being reported here.
    m_openCorrelationWindows.removeAll(nullptr);
    RefreshMenus();
}

// Brings forward the first listed window showing this pair and answers true. An empty key accepts
// any recording set; otherwise the window's recording key must match as well. Destroyed entries
// and frames without a correlation view are passed over.
bool CBellvaneJobView::ActivatePairWindow(const QByteArray& key, const CLoggerPair& pair)
{
    for (const QPointer<QWidget>& window : m_openCorrelationWindows) {
        auto* frame = qobject_cast<CCorrelationFrame*>(window.data());
        const auto* view = frame ? qobject_cast<const CCorrelationView*>(frame->GetActiveView()) : nullptr;
        if (!view || !view->GetPair().IsSamePair(pair) || (!key.isEmpty() && view->GetRecordingKey() != key))
            continue;
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        frame->raise();
        frame->setFocus();
        return true;
    }
    return false;
}

void CBellvaneJobView::RefreshMenus()
{
    // Later, not now: a window that tells of its closing is still being
    // taken apart, and the menu walks the job's windows.
    QTimer::singleShot(0, this, [] { RefreshMainMenu(); });
}

void CBellvaneJobView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // The tree is placed by hand, not by a layout, so it must follow each resize; the first one
    // may come before the tree exists.
    if (m_tree)
        m_tree->setGeometry(rect());
}

bool CBellvaneJobView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress)
        OnTreeKeyDown(static_cast<QKeyEvent*>(event)->key());
    // The key press is passed on after Delete has been looked at, so the tree's own keyboard
    // handling still works.
    return View::eventFilter(watched, event);
}

// Climbs from the view's parent to the nearest MDI subwindow, so the view itself is not
// considered. Null for a null view or one that is not inside such a window.
QMdiSubWindow* FrameWindowOf(const QWidget* view)
{
    for (QWidget* widget = view ? view->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(widget))
            return frame;
    }
    return nullptr;
}

// Titles follow the order of the document's views. A view outside an MDI subwindow adds none, so
// the list can be shorter than the list of views.
QStringList WindowTitlesOf(const CBellvaneDoc& document)
{
    QStringList titles;
    for (tw::docview::View* view : document.GetViews()) {
        if (const QMdiSubWindow* frame = FrameWindowOf(view))
            titles << frame->windowTitle();
    }
    return titles;
}
