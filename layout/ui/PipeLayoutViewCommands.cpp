// The context menu of the layout view and its commands.
#include "layout/ui/PipeLayoutView.h"

#include "common/AppSettings.h"
#include "common/DibData.h"
#include "common/DisplayTextArguments.h"
#include "correlation/ui/CorrelationView.h"
#include "document/LoggerData.h"
#include "document/Recording.h"
#include "document/WaveFile.h"
#include "document/ui/BellvaneDoc.h"
#include "document/ui/PipePropertiesDlg.h"
#include "document/TextFormatSupport.h"
#include "layout/LayoutCommands.h"
#include "layout/ui/HoverInfoWnd.h"
#include "layout/ui/LayoutWindowServices.h"
#include "layout/ui/LayoutWords.h"
#include "layout/ui/LoggerIdentitiesDlg.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/TextCommentDlg.h"
#include "platform/docview/Frame.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>

namespace {

// Both texts are looked up by word number, and the pressed button's id comes back. A caller
// showing only an OK button ignores the result.
int Ask(QWidget* owner, int captionWord, int textWord, tw::ui::MessageButtons buttons, tw::ui::MessageIcon icon)
{
    return tw::ui::messageService().showMessage(LayoutWord(captionWord), LayoutWord(textWord), buttons, icon, owner);
}

}

// Runs each hit test separately, so one point can name several items at once, such as a logger on
// a pipe. The items found are held as indexes into the network's lists or as the logger's own
// value, so the state is good only until the network next changes.
LayoutMenuState CPipeLayoutView::MenuStateAt(const QPoint& point) const
{
    LayoutMenuState state;
    if (!m_document || !m_editor)
        return state;
    const CPipeNetwork& network = m_document->GetPipeNetwork();
    state.logger = m_editor->HitLogger(point);
    // HitJoin reports through its second argument, and the value is copied only on a hit. On a
    // miss the state keeps its default for no join.
    qint16 join = 0;
    if (m_editor->HitJoin(point, join))
        state.join = join;
    state.pipe = m_editor->HitPipe(point);
    state.comment = m_editor->HitTextComment(point);
    state.leak = tw::layout::HitLeakMark(network, m_document->GetLoggerMap(), LayoutStyle::FromSettings(GetAppSettings()),
                                         point);
    // The index is tested first, because a point with no pipe under it gives a negative one that
    // must not reach the list.
    state.pipeEnabled = state.pipe >= 0 && network.pipes[state.pipe].enabled != 0;
    // From here on the flags describe the whole network, not the point; they serve the commands
    // that act on all results or all pipes.
    state.anyResult = !network.leakResults.isEmpty();
    state.anyMarked = std::any_of(network.leakResults.begin(), network.leakResults.end(),
                                  [](const LeakResult& result) { return result.marked != 0; });
    state.anyPipeDisabled = std::any_of(network.pipes.begin(), network.pipes.end(),
                                        [](const PipeRecord& pipe) { return pipe.enabled == 0; });
    return state;
}

// Puts the current tolerance and its unit into the menu text. A tolerance of 2.5 in a metric job
// gives word 637 followed by "(2.50 " and word 247; an imperial job takes word 248 instead.
// Without settings the text shows 1.00 and the metric word.
QString CPipeLayoutView::CrossCheckMenuText() const
{
    const CAppSettings* settings = GetAppSettings();
    const float tolerance = settings ? settings->optimiseLeakMarkersDistance : 1.0f;
    const bool imperial = settings && settings->jobMeasurementUnits == CAppSettings::kUnitsImperial;
    return QStringLiteral("%1 (%2 %3)")
        .arg(LayoutWord(637), QString::number(tolerance, 'f', 2), LayoutWord(imperial ? 248 : 247));
}

// The caller owns the menu and has to keep it alive while it is shown. The state only decides what
// is enabled and how the pipe toggle is worded; a chosen command works its target out again from
// the menu point, so that point must be set before an action fires.
std::unique_ptr<QMenu> CPipeLayoutView::BuildContextMenu(const LayoutMenuState& state)
{
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&state, this](QMenu* into, int command, const QString& text) {
        QAction* action = into->addAction(text);
        // The command number doubles as the object name, so an action can be found without relying
        // on its translated text.
        action->setObjectName(QString::number(command));
        action->setEnabled(state.IsEnabled(command));
        // The handler copies the command number and does not hold the state, which is a reference
        // that may be gone by the time the action fires.
        connect(action, &QAction::triggered, this, [this, command] { OnLayoutCommand(command); });
        return action;
    };
    QMenu* remove = menu->addMenu(LayoutWord(303));
    add(remove, kCommandRemoveLogger, LayoutWord(230));
    add(remove, kCommandRemoveJoin, LayoutWord(301));
    add(remove, kCommandRemovePipe, LayoutWord(302));
    add(remove, kCommandRemoveTextComment, LayoutWord(71));
    remove->addSeparator();
    add(remove, kCommandDeleteLeakResult, LayoutWord(112));
    add(remove, kCommandClearLeakResults, LayoutWord(111));
    add(remove, kCommandClearLeakMarks, LayoutWord(529));
    remove->addSeparator();
    add(remove, kCommandClearLayout, LayoutWord(110));
    add(menu.get(), kCommandRebuildLayout, LayoutWord(109));
    add(menu.get(), kCommandSaveTopography, LayoutWord(305));
    add(menu.get(), kCommandLoadTopography, LayoutWord(304));
    menu->addSeparator();
    // Qt shows the part after the tab in the shortcut column. It is text only and binds no key to
    // this action.
    add(menu.get(), kCommandPastePicture, LayoutWord(660) + QStringLiteral("\tCtrl+V"));
    menu->addSeparator();
    QAction* crossCheck = add(menu.get(), kCommandCrossCheck, CrossCheckMenuText());
    crossCheck->setCheckable(true);
    // Setting the check mark emits toggled but not triggered, so building the menu does not run
    // the command. The mark follows the setting, which OnLayoutCommand flips.
    crossCheck->setChecked(GetAppSettings() && GetAppSettings()->optimiseLeakMarkers != 0);
    menu->addSeparator();
    add(menu.get(), kCommandPlayRecording, LayoutWord(450));
    add(menu.get(), kCommandLoggerIdentities, LayoutWord(338));
    menu->addSeparator();
    add(menu.get(), kCommandProperties, LayoutWord(206));
    add(menu.get(), kCommandTogglePipe, LayoutWord(state.TogglePipeWord()));
    add(menu.get(), kCommandEnableAllPipes, LayoutWord(530));
    menu->addSeparator();
    add(menu.get(), kCommandOpenLeakCorrelation, LayoutWord(108));
    return menu;
}

// The point is stored in layout units before the menu opens, since OnLayoutCommand hit-tests it
// again. exec blocks until the menu closes, which keeps the local menu alive for as long as it is
// needed.
void CPipeLayoutView::contextMenuEvent(QContextMenuEvent* event)
{
    m_hover->Cancel();
    m_menuPoint = ClientToLayout(event->pos());
    std::unique_ptr<QMenu> menu = BuildContextMenu(MenuStateAt(m_menuPoint));
    menu->exec(event->globalPos());
}

void CPipeLayoutView::OnLayoutCommand(int command)
{
    if (!m_document)
        return;
    // The item must still be under the menu point when the command runs.
    const LayoutMenuState state = MenuStateAt(m_menuPoint);
    // The cases below use the state's indexes without a range check. They depend on IsEnabled
    // refusing a command whose item is not there, so a new case that needs an item needs a
    // matching rule in IsEnabled.
    if (!state.IsEnabled(command))
        return;
    CPipeNetwork& network = m_document->GetPipeNetwork();
    CLoggerMap& loggers = m_document->GetLoggerMap();
    switch (command) {
    case kCommandRemoveLogger:
        // Takes both the network and the logger map, as a logger figures in both. The side list is
        // refreshed once the removal is done.
        tw::layout::RemoveLogger(network, loggers, state.logger);
        RefreshItemList();
        SetLayoutStatus(1);
        NetworkChanged();
        break;
    case kCommandRemovePipe:
        network.pipes.removeAt(state.pipe);
        SetLayoutStatus(1);
        NetworkChanged();
        break;
    case kCommandRemoveJoin:
        tw::layout::RemoveJoin(network, qint16(state.join));
        SetLayoutStatus(1);
        NetworkChanged();
        break;
    // Unlike the removals above, this leaves the layout status alone: taking away a comment does
    // not make the network hand-drawn.
    case kCommandRemoveTextComment:
        network.textComments.removeAt(state.comment);
        NetworkChanged();
        break;
    // Leak results, their marks and the pipes' enabled flags are not kept
    // in the job file: these leave the job unmodified.
    case kCommandDeleteLeakResult: network.leakResults.removeAt(state.leak); break;
    case kCommandClearLeakResults: network.ClearResults(); break;
    case kCommandClearLeakMarks: tw::layout::ClearLeakMarks(network); break;
    // Any non-zero flag becomes 0 and 0 becomes 1, so the stored value is normalised as well as
    // flipped.
    case kCommandTogglePipe: network.pipes[state.pipe].enabled = network.pipes[state.pipe].enabled ? 0 : 1; break;
    case kCommandEnableAllPipes: tw::layout::EnableAllPipes(network); break;
    case kCommandCrossCheck:
        // The setting is flipped before the results are checked, and the check runs whichever way
        // it went. With no settings object only the check runs.
        if (CAppSettings* settings = GetAppSettings())
            settings->optimiseLeakMarkers = settings->optimiseLeakMarkers ? 0 : 1;
        network.CrossCheckResults();
        break;
    case kCommandClearLayout: OnClearLayout(); break;
    case kCommandRebuildLayout: OnRebuildLayout(); break;
    case kCommandSaveTopography: m_document->SaveTopographyFileAs(); break;
    case kCommandLoadTopography: OnLoadTopography(); break;
    case kCommandLoggerIdentities: CLoggerIdentitiesDlg::ChangeIdentities(*m_document, this); break;
    case kCommandProperties: OnItemProperties(state); break;
    case kCommandOpenLeakCorrelation: OnOpenLeakCorrelation(network.leakResults[state.leak]); break;
    case kCommandPlayRecording: OnPlayRecording(state.logger); break;
    case kCommandPastePicture: OnPastePicture(); break;
    default: break;
    }
    // Repaints after every command that passed the checks, even one cancelled in its dialog. The
    // leak result and pipe flag cases do not call NetworkChanged, so this is the repaint they
    // request here.
    update();
}

// Only Yes goes on; No and Cancel both leave everything as it was. The emptied layout gets status
// 1, as after a removal by hand.
void CPipeLayoutView::OnClearLayout()
{
    if (Ask(this, 249, 63, tw::ui::MessageButtons::YesNoCancel, tw::ui::MessageIcon::Question) != tw::ui::IDYES)
        return;
    tw::layout::ClearLayout(m_document->GetPipeNetwork(), m_document->GetLoggerMap());
    RefreshItemList();
    SetLayoutStatus(1);
    NetworkChanged();
}

// Replaces the network with one generated from the logger map. The results go first, so no mark
// found on the old pipes outlives them; then the pipes are built and the loggers placed to suit.
// Status 0 marks the layout as generated, where edits by hand set 1.
void CPipeLayoutView::OnRebuildLayout()
{
    if (Ask(this, 249, 62, tw::ui::MessageButtons::YesNoCancel, tw::ui::MessageIcon::Question) != tw::ui::IDYES)
        return;
    CPipeNetwork& network = m_document->GetPipeNetwork();
    network.ClearResults();
    network.BuildSurveySweep(m_document->GetLoggerMap());
    m_document->GetLoggerMap().PlaceLoggersForSurveySweep();
    SetLayoutStatus(0);
    NetworkChanged();
    RefreshItemList();
}

// The question comes up only when there are comments to lose. The side list is refreshed
// afterwards whatever came of the load.
void CPipeLayoutView::OnLoadTopography()
{
    // The file carries no text comments: reading it removes the layout's.
    if (!m_document->GetPipeNetwork().textComments.isEmpty()
        && tw::ui::messageService().showMessage(
               LayoutWord(249), LayoutWord(kWordTopographyDropsComments),
               tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Question, this)
            != tw::ui::IDYES)
        return;
    m_document->LoadTopographyFile();
    RefreshItemList();
}

// A pipe takes precedence when a comment lies at the same point. Each dialog edits a copy, so
// cancelling leaves the network untouched. With no pipe, the comment index must be valid, which
// the caller's IsEnabled check has to ensure.
void CPipeLayoutView::OnItemProperties(const LayoutMenuState& state)
{
    CPipeNetwork& network = m_document->GetPipeNetwork();
    if (state.pipe >= 0) {
        PipeRecord edited = network.pipes[state.pipe];
        if (!RunPipeProperties(edited, true))
            return;
        network.pipes[state.pipe] = edited;
        SetLayoutStatus(1);
        NetworkChanged();
        return;
    }
    TextComment edited = network.textComments[state.comment];
    if (!RunTextComment(edited))
        return;
    // Only the text and the orientation are copied back; whatever else the stored comment holds
    // stays as it is.
    network.textComments[state.comment].text = edited.text;
    network.textComments[state.comment].orientation = edited.orientation;
    NetworkChanged();
}

void CPipeLayoutView::OnOpenLeakCorrelation(const LeakResult& result)
{
    // The window that found the result comes up when it is still open. Only
    // the job's live windows are looked at, and the pair must match too, so
    // a closed window's address is never followed.
    for (tw::docview::View* view : m_document->GetViews()) {
        auto* correlation = qobject_cast<CCorrelationView*>(view);
        tw::docview::Frame* frame = view->GetParentFrame();
        // The source is a frame's address kept as a number, with 0 for none, and it is only
        // compared, never turned back into a pointer. A new window may be given a closed one's
        // address, which is why the logger pair is compared too.
        if (result.source == 0 || !correlation || !frame || reinterpret_cast<qintptr>(frame) != result.source
            || !correlation->GetPair().IsSamePair(result.pair))
            continue;
        // A frame inside an MDI area has to be made the active sub-window as well; raising and
        // focus follow in either case.
        if (QMdiArea* area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        frame->raise();
        frame->setFocus();
        return;
    }
    // No open window matched, so a new one is opened, with the result's label serving as the
    // recording key.
    OpenPairCorrelation(result.label, result.pair.loggerA, result.pair.loggerB);
}

// Does nothing when no chooser is installed or the chooser returns an empty key. A logger without
// that recording is passed over silently, as PlayRecording's result is not used.
void CPipeLayoutView::OnPlayRecording(const QByteArray& logger)
{
    const LayoutWindowServices& services = layoutWindowServices();
    if (!services.chooseRecording)
        return;
    const QByteArray key = services.chooseRecording(*m_document, this);
    if (!key.isEmpty())
        PlayRecording(logger, key);
}

// Converts the samples to 16-bit mono, writes them as a wave file and then plays them. The player
// is handed the samples in memory, not the path, yet a failed write returns before any sound is
// heard.
bool CPipeLayoutView::PlayRecording(const QByteArray& logger, const QByteArray& key)
{
    const CLoggerData* data = m_document->GetLoggerMap().FindLogger(logger);
    const std::shared_ptr<const CRecording> recording = data ? data->GetRecording(key) : nullptr;
    if (!recording)
        return false;
    QByteArray pcm;
    pcm.reserve(qsizetype(recording->GetSamples().size() * 2));
    for (const qint16 raw : recording->GetSamples()) {
        const std::int16_t sample = tw::layout::PlaybackSample(raw);
        // Appends the low byte first, as wave data requires: a sample of 258 (0x0102) is stored as
        // 02 01, and -2 as FE FF.
        pcm.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    // The sound goes through a file of this view's own, so an older file of
    // a shared name is never played instead.
    if (!m_soundFolder)
        m_soundFolder = std::make_unique<QTemporaryDir>();
    if (!m_soundFolder->isValid()) {
        // Without a folder there is no file name to report, so the path is left empty.
        ReportWriteFailure(QString());
        return false;
    }
    const QString path = SoundFilePath();
    // One constant feeds both the file header and the player, so the two cannot disagree on speed.
    constexpr quint32 kSamplesPerSecond = 4801;
    QString error;
    if (!WriteWaveFile(path, quint32(pcm.size()), 0, WaveFormat::Pcm16(1, kSamplesPerSecond), pcm.constData(),
                       &error)) {
        ReportWriteFailure(path, error);
        return false;
    }
    if (!m_player)
        m_player = std::make_unique<tw::sound::SoundPlayer>();
    // The player is kept between calls, so a sound still running is stopped before the next
    // begins.
    m_player->stop();
    return m_player->play(pcm, 1, kSamplesPerSecond);
}

// An empty reason selects the shorter message. The path and reason are added to the same object
// that fills the finished text, so the adding has to happen before Fill runs.
void CPipeLayoutView::ReportWriteFailure(const QString& path, const QString& reason)
{
    DisplayTextArguments texts;
    const QString text = texts.Fill(
        reason.isEmpty()
            ? tw::text::formatChecked(LayoutWordBytes(kWordNotWritten), {texts.Add(path)})
            : tw::text::formatChecked(LayoutWordBytes(kWordNotWrittenBecause), {texts.Add(path), texts.Add(reason)}));
    tw::ui::messageService().showMessage(LayoutWord(kWordErrorCaption), text, tw::ui::MessageButtons::Ok,
                                         tw::ui::MessageIcon::Error, this);
}

// Passes a series of gates before anything is written: a picture on the clipboard, consent to
// replace a background, a saved job, and an acceptable file name. Leaving at any of them keeps the
// present background.
void CPipeLayoutView::OnPastePicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QImage picture = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (picture.isNull()) {
        Ask(this, kWordErrorCaption, 670, tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
        return;
    }
    if (!m_shownBackground.path.isEmpty()
        && Ask(this, 671, 672, tw::ui::MessageButtons::OkCancel, tw::ui::MessageIcon::Warning) != tw::ui::IDOK)
        return;
    // The bitmap takes its folder and name from the job file, so an unsaved job is offered for
    // saving first. If the user declines or the save does not go through, the path read next is
    // still empty and the paste ends.
    if (m_document->GetPathName().isEmpty()
        && Ask(this, 668, 669, tw::ui::MessageButtons::OkCancel, tw::ui::MessageIcon::Information) == tw::ui::IDOK)
        m_document->DoSave(QString());
    const QString jobPath = m_document->GetPathName();
    if (jobPath.isEmpty())
        return;
    const QFileInfo job(jobPath);
    // Only the last suffix is dropped: a job named north.main.job gives north.main.bmp beside it.
    QString path = job.dir().filePath(job.completeBaseName() + QStringLiteral(".bmp"));
    // An existing file is not overwritten unasked; the user picks the name, and an empty answer
    // cancels.
    if (QFileInfo::exists(path)) {
        path = tw::ui::messageService().chooseSaveFile(QString(), path, QStringLiteral("Bitmap Files (*.bmp)"), this);
        if (path.isEmpty())
            return;
    }
    // Checked after the dialog, because the user could have picked the job file itself there.
    if (!tw::document::RefuseOutputOverJob(path, jobPath))
        PasteBackgroundFromClipboard(picture, path);
}

bool CPipeLayoutView::PasteBackgroundFromClipboard(const QImage& picture, const QString& path)
{
    CDibData dib;
    // The file is written only if the conversion worked, and either failure is reported in the
    // same way.
    if (!dib.CreateFromImage(picture) || !dib.SaveBitmapFile(path)) {
        ReportWriteFailure(path, dib.GetWriteErrorString());
        return false;
    }
    // Comes after the write because SetBackground loads the picture from that path, so the file
    // has to exist by then.
    SetBackground(true, QFile::encodeName(path), 100, 100, true);
    return true;
}
