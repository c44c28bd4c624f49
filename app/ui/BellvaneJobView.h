#pragma once

#include "document/DataConvert.h"
#include "platform/commands/CommandTarget.h"
#include "platform/docview/View.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>

class CBellvaneDoc;
class CNotesDlg;
class CCorrelationGridCell;
class CCorrelationWorker;
class CLoggerPair;
class QMdiSubWindow;
class QTreeWidget;
class QTreeWidgetItem;

// The first view of every job: the job as a tree (the layout and one node
// per recording set, oldest first, each with its correlation and waveform
// entries), and the owner of the windows opened for the job. The document
// asks it to open windows through view messages; each window it opened tells
// it when it closes, and the menu bar is refreshed each time.
class CBellvaneJobView : public tw::docview::View, public CDataConvert, public tw::commands::CommandTarget
{
    Q_OBJECT

public:
    static constexpr int kTreeId = 165;
    static constexpr int kCommandLoggerList = 32800;
    // The job window's place and size in the main frame's client area.
    static constexpr int kFrameWidth = 220;
    static constexpr int kFrameHeight = 250;

    // Words of the tree and of its questions.
    static constexpr int kWordRoot = 226;
    static constexpr int kWordLayout = 227;
    static constexpr int kWordRecordingSets = 228;
    static constexpr int kWordCorrelation = 232;
    static constexpr int kWordWaveform = 299;
    // A recording set's waveform window opens at the top left of the work area.
    static constexpr int kWaveformWidth = 600;
    static constexpr int kWaveformHeight = 400;
    static constexpr int kWordDeleteQuestion = 300;
    static constexpr int kWordDeleteCaption = 249;
    static constexpr int kWordDeleteFailed = 383;
    static constexpr int kWordDeleteFailedCaption = 229;
    static constexpr int kWordExhaustiveLow = 352;
    static constexpr int kWordExhaustiveHigh = 353;
    static constexpr int kWordNoRecordingsCaption = 522;
    static constexpr int kWordNoRecordings = 528;

    CBellvaneJobView();
    ~CBellvaneJobView() override;

    CBellvaneDoc* GetDocument() const;
    // The job view of a job: its first view.
    static CBellvaneJobView* Of(const CBellvaneDoc& document);

    void OnInitialUpdate() override;
    void OnUpdate(tw::docview::View* sender, qintptr hint, QObject* hintObject) override;
    void OnViewMessage(const tw::docview::ViewMessage& message) override;

    // The exhaustive correlation window at a resolution (0 low, 1 high), or
    // the open one brought to the top, which is not restarted.
    void ShowExhaustiveCorrelation(int resolution);
    // The velocity wizard, or the open one brought to the top; a job
    // without recordings says so and opens nothing.
    void ShowVelocityWizard();
    QWidget* GetVelocityWizard() const { return m_velocityWizard; }
    // The logger list window (command 32800), or the open one brought to the top.
    void OnLoggerList();
    QWidget* GetLoggerListWindow() const { return m_loggerListWindow; }
    // The job's note pad, made on first use and shown again after hiding.
    void ShowNotePad();
    CNotesDlg* GetNotePad() const;
    // The pipe layout window, or the open one brought to the top.
    void ShowLayoutWindow();
    QWidget* GetLayoutWindow() const { return m_layoutWindow; }
    // Its side list refilled and the layout repainted.
    void RefreshLayoutWindow();

    // Rebuilds the recording sets from the job's loggers.
    void FillTree();
    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidgetItem* RootItem() const { return m_rootItem; }
    QTreeWidgetItem* LayoutItem() const { return m_layoutItem; }
    QTreeWidgetItem* RecordingSetsItem() const { return m_recordingSetsItem; }
    // The number of recording sets the last fill made.
    int GetRecordingItemCount() const { return m_recordingSetCount; }
    // The recording key of a recording-set node or of one of its children;
    // empty for any other item.
    QByteArray FindRecordingSetByItem(const QTreeWidgetItem* item) const;

    // What a double click and the Delete key do on an item.
    void OnTreeDblClk(QTreeWidgetItem* item);
    void OnTreeKeyDown(int key);

    // Whether the job's view has its exhaustive correlation window open.
    static bool HasExhaustiveWindow(const CBellvaneDoc& document);

    // The open exhaustive correlation window; null when none is open.
    QWidget* GetExhaustiveWindow() const { return m_exhaustiveWindow; }

    // Correlation windows opened from the exhaustive matrix.
    void AddOpenWindow(QWidget* frame);
    int GetOpenWindowCount() const;
    // Brings the first open correlation window of the pair (either order)
    // to the top, of the recording `key` unless it is empty; false when
    // there is none.
    bool ActivatePairWindow(const QByteArray& key, const CLoggerPair& pair);
    // A correlation window is going: it leaves the open windows.
    void OnCorrelationClosed(QWidget* frame);
    void RefreshMenus();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A correlation window of the recording `key`; an empty pair lets the
    // window choose the first pair with a path. The shown frame, or null.
    QWidget* OpenCorrelationWindow(const QByteArray& key, const CLoggerPair& pair, int pathCount = 0,
                                   const CCorrelationWorker* worker = nullptr);
    // The matrix's way to a pair: its open window, else a new one it keeps.
    void OpenMatrixPairWindow(CCorrelationGridCell& cell);
    void OpenWaveformWindow(const QByteArray& key);
    void OnExhaustiveClosed();

    struct RecordingSet {
        QByteArray key;
        QTreeWidgetItem* waveformItem = nullptr;
        QTreeWidgetItem* correlationItem = nullptr;
    };


    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_rootItem = nullptr;
    QTreeWidgetItem* m_layoutItem = nullptr;
    QTreeWidgetItem* m_recordingSetsItem = nullptr;
    QMap<const QTreeWidgetItem*, QByteArray> m_setNodes;
    QMap<QByteArray, RecordingSet> m_sets;
    QList<QPointer<QWidget>> m_openCorrelationWindows;
    QPointer<QWidget> m_exhaustiveWindow;
    QPointer<QWidget> m_velocityWizard;
    QPointer<QWidget> m_loggerListWindow;
    QPointer<CNotesDlg> m_notePad;
    QPointer<QWidget> m_layoutWindow;
    int m_recordingSetCount = 0;
};

// The titles of the job's windows in the order of its views, for the
// Window menu.
QStringList WindowTitlesOf(const CBellvaneDoc& document);
// The frame window a view sits in: its multi-document child window.
QMdiSubWindow* FrameWindowOf(const QWidget* view);
