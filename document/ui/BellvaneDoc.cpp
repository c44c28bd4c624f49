#include "document/ui/BellvaneDoc.h"

#include "common/AppSettings.h"
#include "common/TextFile.h"
#include "common/WordSentence.h"
#include "common/WordTable.h"
#include "document/ChunkFile.h"
#include "document/LoggerChunks.h"
#include "document/LoggerIterator.h"
#include "document/PipeDatabaseVelocities.h"
#include "document/TextFormatSupport.h"
#include "document/ui/SavingDataDlg.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/HeadlessMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

#include <sys/stat.h>

namespace {

bool g_destroying = false;
bool g_correlateExportCloseRun = false;
bool g_storeLatchRun = false;
bool g_handDrawnLayout = true;
CBellvaneDoc::UnattendedRunResult g_unattendedRunResult = CBellvaneDoc::UnattendedRunResult::NotFinished;
CBellvaneDoc* g_currentDocument = nullptr;

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Plain data files: lines of at most 254 characters, the sample from the
// 21st character on.
constexpr int kDataLineLength = 254;
constexpr int kDataSampleColumn = 20;

// "Job Measurement Units" goes back to the persistent choice whenever a job
// is created, opened or closed.
void resetJobUnits()
{
    if (CAppSettings* settings = GetAppSettings())
        settings->jobMeasurementUnits = settings->measurementUnits;
}

QByteArray wordText(int number)
{
    const CWordTable* table = GetWordTable();
    return table ? table->GetString(number) : QByteArray(CWordTable::kMissingText);
}

// As every refused file is reported: the word text's sentence, then the
// file and why, when the system gave a reason.
QString fileRefusedText(int word, const QString& path, const QString& reason)
{
    const QString text = tw::text::decodeCp1252(wordText(word)) + QLatin1Char(' ') + QDir::toNativeSeparators(path);
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

// What the user can take from a job file refused for its damage: what
// happened to it, in plain words, and that a copy of it should be opened;
// the place of the damage follows for support. A file refused for another
// reason is reported as every refused file is.
QString damagedJobText(const QString& path, const CChunkFile& file)
{
    int happened = 0;
    switch (file.DamageFound()) {
    case CChunkFile::Damage::None: return fileRefusedText(CBellvaneDoc::kWordFileDamaged, path, file.ErrorString());
    case CChunkFile::Damage::Changed: happened = CBellvaneDoc::kWordBytesChanged; break;
    case CChunkFile::Damage::CutShort: happened = CBellvaneDoc::kWordCutShort; break;
    case CChunkFile::Damage::BytesAfterEnd: happened = CBellvaneDoc::kWordBytesAfterEnd; break;
    case CChunkFile::Damage::LineEnds: happened = CBellvaneDoc::kWordCopiedAsText; break;
    }
    const auto sentence = [](int word) { return tw::text::decodeCp1252(wordText(word)); };
    return fileRefusedText(CBellvaneDoc::kWordFileDamaged, path, QString()) + QStringLiteral("\n\n")
         + sentence(happened) + QLatin1Char('\n') + sentence(CBellvaneDoc::kWordOpenACopy) + QStringLiteral("\n\n")
         + sentence(CBellvaneDoc::kWordForSupport) + QLatin1Char(' ') + file.ErrorString();
}

bool automaticSaveIsOn()
{
    const CAppSettings* settings = GetAppSettings();
    return settings && settings->automaticallySaveAfterMajorOperations;
}

}

CBellvaneDoc* GetCurrentDocument()
{
    return g_currentDocument;
}

void SetCurrentDocument(CBellvaneDoc* document)
{
    g_currentDocument = document;
}

CBellvaneDoc::CBellvaneDoc()
    : m_databaseVelocities(std::make_unique<CPipeDatabaseVelocities>())
{
    m_pipeNetwork.SetVelocitySource(m_databaseVelocities.get());
    // A leak result counts as confirmed by the recordings of the job's loggers.
    m_pipeNetwork.SetRecordingKeySource([this] { return m_loggers.CollectRecordingKeys(); });
    g_handDrawnLayout = true;
    g_destroying = false;
    SetCurrentDocument(this);
}

CBellvaneDoc::~CBellvaneDoc()
{
    g_destroying = true;
    if (GetCurrentDocument() == this)
        SetCurrentDocument(nullptr);
}

bool CBellvaneDoc::IsDestroying()
{
    return g_destroying;
}

void CBellvaneDoc::SetCorrelateExportCloseRun(bool run)
{
    g_correlateExportCloseRun = run;
}

bool CBellvaneDoc::IsCorrelateExportCloseRun()
{
    return g_correlateExportCloseRun;
}

void CBellvaneDoc::SetStoreLatchRun(bool run)
{
    g_storeLatchRun = run;
}

bool CBellvaneDoc::IsStoreLatchRun()
{
    return g_storeLatchRun;
}

bool CBellvaneDoc::IsUnattendedRun()
{
    return g_correlateExportCloseRun || g_storeLatchRun;
}

CBellvaneDoc::UnattendedRunResult CBellvaneDoc::GetUnattendedRunResult()
{
    return g_unattendedRunResult;
}

void CBellvaneDoc::SetUnattendedRunResult(UnattendedRunResult result)
{
    g_unattendedRunResult = result;
}

void CBellvaneDoc::EndUnattendedRun(UnattendedRunResult result)
{
    // The first outcome stands: it says what the run left on disk.
    if (g_unattendedRunResult == UnattendedRunResult::NotFinished)
        SetUnattendedRunResult(result);
    // Posted, as the caller is still inside the window that ended the run.
    if (QWidget* window = mainWindow())
        QTimer::singleShot(0, window, &QWidget::close);
    else
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void CBellvaneDoc::SetMainWindow(QWidget* window)
{
    mainWindow() = window;
}

bool CBellvaneDoc::IsHandDrawnLayout()
{
    return g_handDrawnLayout;
}

void CBellvaneDoc::SetHandDrawnLayout(bool handDrawn)
{
    g_handDrawnLayout = handDrawn;
}

CNotePadText& CBellvaneDoc::EnsureNotePad()
{
    if (!m_notePad)
        m_notePad = std::make_unique<CNotePadText>();
    return *m_notePad;
}

void CBellvaneDoc::SetModifiedFlag(bool modified)
{
    Document::SetModifiedFlag(modified);
    if (modified && !GetPathName().isEmpty() && automaticSaveIsOn())
        OnSaveDocument(GetPathName());
}

bool CBellvaneDoc::OnNewDocument()
{
    const bool created = Document::OnNewDocument();
    if (created) {
        if (g_storeLatchRun)
            RunStoreLatchJob();
        SetCurrentDocument(this);
    }
    resetJobUnits();
    return created;
}

bool CBellvaneDoc::OnOpenDocument(const QString& pathName)
{
    // A job larger than the memory left is a job that could not be opened;
    // what was read of it goes with the document.
    bool read = false;
    try {
        read = readJobFile(pathName);
    } catch (const std::bad_alloc&) {
        showNotEnoughMemory(pathName);
    }
    if (!read)
        return false;
    Document::SetModifiedFlag(false);
    return true;
}

bool CBellvaneDoc::readJobFile(const QString& pathName)
{
    // The job's folder is found here once: its saves and the files written
    // beside it go there, whatever the links of its path name later.
    FilePlace job = FindFile(pathName);
    CSavingDataDlg file(false);
    // Every message about the file takes the place of the reading box.
    auto refuse = [this, &file](const auto& text) {
        file.Dismiss();
        ShowMessage(text, tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
        return false;
    };
    if (!file.Open(job.file)) {
        if (!file.IsOutOfMemory())
            return refuse(damagedJobText(pathName, file));
        file.Dismiss();
        showNotEnoughMemory(pathName);
        return false;
    }
    // The unit chunk, when the file has one, then says what unit it was saved in.
    resetJobUnits();
    int chunksAccepted = 0;
    FileChunk chunk;
    while (file.ReadNextChunk(chunk)) {
        bool accepted = false;
        switch (chunk.type) {
        case 0:
        case 1:
        case 2: accepted = tw::document::ReadLoggerChunk(file, chunk, m_loggers); break;
        case CNotePadText::kChunkType: accepted = EnsureNotePad().ReadChunk(chunk); break;
        default: accepted = m_pipeNetwork.ReadChunk(chunk); break;
        }
        if (!accepted) {
            const bool tooManyPipes = chunk.type == CPipeNetwork::kPipeChunk && m_pipeNetwork.IsFull();
            return refuse(tooManyPipes ? tw::text::formatChecked(wordText(kWordTooManyPipes),
                                                                 {qint64(CPipeNetwork::kMaxPipes)})
                                       : wordText(kWordFileDamaged));
        }
        ++chunksAccepted;
    }
    if (chunksAccepted == 0)
        return refuse(wordText(kWordFileEmpty));
    job.identity = file.Identity();
    file.Close();
    file.Dismiss();
    HoldFile(pathName, std::move(job));
    if (m_notePad)
        m_notePad->AssembleText();
    m_loggers.SynchroniseAllRecordings();
    // Without the pipe-materials tables the job keeps the velocities it was
    // saved with; the user hears of it once.
    QString error;
    if (!m_pipeNetwork.RefreshDatabaseVelocities(&error) && !error.isEmpty())
        ShowMessage(tw::text::encodeCp1252(error), tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
    return true;
}

void CBellvaneDoc::showNotEnoughMemory(const QString& pathName)
{
    ShowMessage(tw::words::WordSentence(wordText(kWordNotEnoughMemory), QDir::toNativeSeparators(pathName)),
                tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
}

QString CBellvaneDoc::SaveChangesQuestion(const QString& name) const
{
    return tw::words::WordSentence(wordText(kWordSaveChanges), name);
}

QString CBellvaneDoc::FileOfOpenDocumentText(const QString& pathName, const QString& openPathName) const
{
    return tw::words::WordSentence(wordText(kWordFileOfOpenJob), pathName, openPathName);
}

bool CBellvaneDoc::ConvertUnits(int previousUnit, bool convertLengths)
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings || settings->jobMeasurementUnits == previousUnit)
        return true;
    QString error;
    if (!m_pipeNetwork.ConvertUnits(previousUnit, convertLengths, &error)) {
        ShowMessage(tw::text::encodeCp1252(error), tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
        return false;
    }
    SetModifiedFlag(true);
    return true;
}

bool CBellvaneDoc::OnSaveDocument(const QString& pathName)
{
    QString reason;
    if (!writeJobFile(pathName, reason)) {
        ShowMessage(fileRefusedText(kWordSaveFailed, pathName, reason), tw::ui::MessageButtons::Ok,
                    tw::ui::MessageIcon::Warning);
        return false;
    }
    Document::SetModifiedFlag(false);
    return true;
}

bool CBellvaneDoc::writeJobFile(const QString& pathName, QString& reason)
{
    FilePlace target = PlaceFor(pathName);
    CSavingDataDlg file(true);
    const bool written = file.Open(target.file, FileGuard()) && tw::document::WriteLoggerChunks(file, m_loggers)
                      && m_pipeNetwork.WriteChunks(file) && (!m_notePad || m_notePad->WriteChunks(file));
    if (!written) {
        // The job file on disk stays as it was.
        reason = file.ErrorString();
        file.Abandon();
        return false;
    }
    if (!file.Close()) {
        reason = file.ErrorString();
        return false;
    }
    target.identity = file.Identity();
    HoldFile(pathName, std::move(target));
    return true;
}

bool CBellvaneDoc::DoSave(const QString& pathName, bool replace)
{
    // A job that never had a name is first offered in the default job folder.
    if (pathName.isEmpty() && GetPathName().isEmpty()) {
        const CAppSettings* settings = GetAppSettings();
        const QString folder = settings ? QFile::decodeName(settings->defaultOpenPath) : QDir::homePath();
        return SaveAsProposing(pathName, replace, QDir(folder).filePath(QStringLiteral("*") + kExtension));
    }
    return Document::DoSave(pathName, replace);
}

void CBellvaneDoc::OnCloseDocument()
{
    m_notePad.reset();
    resetJobUnits();
    if (GetCurrentDocument() == this)
        SetCurrentDocument(nullptr);
    Document::OnCloseDocument();
}

bool CBellvaneDoc::CanCloseFrame(tw::docview::Frame*)
{
    return SaveModified();
}

void CBellvaneDoc::PreCloseFrame(tw::docview::Frame* frame)
{
    for (tw::docview::View* view : GetViews()) {
        tw::docview::Frame* viewFrame = view->GetParentFrame();
        RemoveView(view);
        if (viewFrame && viewFrame != frame)
            viewFrame->close();
    }
}

void CBellvaneDoc::sendToViews(int id, qintptr wParam)
{
    SendViewMessage({id, wParam, 0});
}

void CBellvaneDoc::postToViews(int id, qintptr wParam)
{
    PostViewMessage({id, wParam, 0});
}

void CBellvaneDoc::ShowPipeLayoutWindow()
{
    sendToViews(kShowPipeLayoutMessage);
}

void CBellvaneDoc::PostLayoutRefresh(bool flag)
{
    postToViews(kLayoutRefreshMessage, flag ? 1 : 0);
}

void CBellvaneDoc::ShowNotePad()
{
    EnsureNotePad();
    sendToViews(kShowNotePadMessage);
}

void CBellvaneDoc::PostLayoutRedraw()
{
    postToViews(kLayoutRedrawMessage);
}

void CBellvaneDoc::RefreshExhaustiveCorrelationViews()
{
    sendToViews(kRefreshExhaustiveCorrelationMessage);
}

void CBellvaneDoc::RefreshLayoutViews()
{
    sendToViews(kRefreshLayoutViewsMessage);
}

void CBellvaneDoc::RemarkCorrelationGraphs()
{
    sendToViews(kRemarkCorrelationGraphsMessage);
}

void CBellvaneDoc::ReloadCorrelationGraphs()
{
    sendToViews(kReloadCorrelationGraphsMessage);
}

bool CBellvaneDoc::RunLowResExhaustiveCorrelation()
{
    return runExhaustiveCorrelation(0);
}

bool CBellvaneDoc::RunHighResExhaustiveCorrelation()
{
    return runExhaustiveCorrelation(1);
}

bool CBellvaneDoc::runExhaustiveCorrelation(qintptr resolution)
{
    if (!EnsureLayoutForCorrelation())
        return false;
    sendToViews(kRunExhaustiveCorrelationMessage, resolution);
    return true;
}

bool CBellvaneDoc::EnsureLayoutForCorrelation()
{
    if (hasLoggerOnLayout() || m_pipeNetwork.HasPipes())
        return true;
    if (!g_correlateExportCloseRun && !askForSurveySweep())
        return false;
    m_pipeNetwork.BuildSurveySweep(m_loggers);
    m_loggers.PlaceLoggersForSurveySweep();
    SetHandDrawnLayout(false);
    return true;
}

bool CBellvaneDoc::hasLoggerOnLayout() const
{
    CLoggerIterator loggers(m_loggers);
    QByteArray id;
    for (const CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        if (logger->onLayout)
            return true;
    }
    return false;
}

bool CBellvaneDoc::askForSurveySweep()
{
    return tw::ui::messageService().showMessage(tw::text::decodeCp1252(wordText(kWordQuestionCaption)),
                                                tw::text::decodeCp1252(wordText(kWordAskSurveySweep)),
                                                tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Question) ==
           tw::ui::IDYES;
}

void CBellvaneDoc::UpdateCorrelationData()
{
    if (IsDestroying())
        return;
    m_pipeNetwork.CrossCheckResults();
    RefreshLayoutViews();
}

void CBellvaneDoc::OnExhaustiveCorrelationDone(const ExhaustiveRunEnd& end)
{
    m_pipeNetwork.CrossCheckResults();
    RefreshLayoutViews();
    if (!g_correlateExportCloseRun || g_unattendedRunResult == UnattendedRunResult::NotEnoughMemory)
        return;
    if (end.shortOfMemory) {
        EndUnattendedRun(UnattendedRunResult::NotEnoughMemory);
        return;
    }
    if (end.failedOutsideJob) {
        keepEarlierTopography();
        return;
    }
    // The topography goes beside the job's name, into the folder found when
    // the job was read, whatever its path's links name now; a job without a
    // name has no place for it. The job's guard keeps it from taking the
    // job's place under any name.
    const QString topography = TopographyPathFor(GetPathName());
    const bool written = !GetPathName().isEmpty()
                      && tw::document::WriteTopographyFile(m_loggers, m_pipeNetwork, topographyBeside(), topography);
    EndUnattendedRun(!written                ? UnattendedRunResult::OutputNotWritable
                     : end.anyPairCorrelated ? UnattendedRunResult::JobDone
                                             : UnattendedRunResult::JobFailed);
}

void CBellvaneDoc::keepEarlierTopography()
{
    // Whatever the other pairs found, a file without the failed pairs'
    // leaks would tell its reader that they have none.
    struct stat status;
    const bool earlier = !GetPathName().isEmpty() && topographyBeside().Status(status);
    // The pairs' own lines, before this one, say which failed and why.
    const QString outcome =
        earlier ? QStringLiteral("the topography file \"%1\" is not written over, and the earlier results in it are "
                                 "kept")
                      .arg(TopographyPathFor(GetPathName()))
                : QStringLiteral("no topography file was written");
    ShowMessage(outcome + QStringLiteral(": pairs of the job failed for a cause outside it (named above with the "
                                         "reason)"),
                tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
    EndUnattendedRun(UnattendedRunResult::FailedOutsideJob);
}

tw::text::WriteTarget CBellvaneDoc::topographyBeside() const
{
    const QString topography = TopographyPathFor(GetPathName());
    return GetBeside(QFile::encodeName(topography.section(QLatin1Char('/'), -1)));
}

QString CBellvaneDoc::TopographyPathFor(const QString& jobPath)
{
    // Only the extension changes: on a file system that minds case the rest
    // of the path must stay as it is to name the job's own folder.
    const qsizetype nameStart = jobPath.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = jobPath.lastIndexOf(QLatin1Char('.'));
    return jobPath.left(dot > nameStart ? dot : jobPath.size()) + QLatin1String(kTopographyFileExtension);
}

QList<int> CBellvaneDoc::GetCommands()
{
    return {kCommandVelocityWizard,
            kCommandShowPipeLayout,
            kCommandShowNotePad,
            kCommandLowResExhaustiveCorrelation,
            kCommandHighResExhaustiveCorrelation,
            kCommandExportTemperatureTable,
            kCommandSaveTopography,
            kCommandLoadTopography};
}

bool CBellvaneDoc::OnCommand(int id)
{
    switch (id) {
    case kCommandShowNotePad: ShowNotePad(); return true;
    case kCommandShowPipeLayout: ShowPipeLayoutWindow(); return true;
    case kCommandVelocityWizard: sendToViews(kOpenVelocityWizardMessage); return true;
    case kCommandLowResExhaustiveCorrelation: RunLowResExhaustiveCorrelation(); return true;
    case kCommandHighResExhaustiveCorrelation: RunHighResExhaustiveCorrelation(); return true;
    case kCommandExportTemperatureTable: ExportTemperatureTable(); return true;
    case kCommandSaveTopography: SaveTopographyFileAs(); return true;
    case kCommandLoadTopography: LoadTopographyFile(); return true;
    default: return false;
    }
}

bool CBellvaneDoc::DeleteRecording(const QByteArray& key)
{
    bool everyLoggerHeldIt = true;
    for (const QByteArray& id : m_loggers.GetStoredIds())
        everyLoggerHeldIt &= m_loggers.FindLogger(id)->RemoveRecording(key);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, kHintLoggersChanged);
    return everyLoggerHeldIt;
}

bool CBellvaneDoc::SetLayoutBackground(qint32 shown, const QByteArray& path, qint32 horizontalPercent,
                                       qint32 verticalPercent)
{
    if (!m_pipeNetwork.SetBackground(shown, path, horizontalPercent, verticalPercent))
        return false;
    SetModifiedFlag(true);
    return true;
}

bool CBellvaneDoc::IsFrameTitleInUse(const QString& title) const
{
    for (tw::docview::View* view : GetViews()) {
        const tw::docview::Frame* frame = view->GetParentFrame();
        if (frame && frame->windowTitle().compare(title, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString CBellvaneDoc::MakeUniqueFrameTitle(const QString& base) const
{
    QString title = base;
    for (int number = 2; IsFrameTitleInUse(title); ++number)
        title = base + QStringLiteral(":%1").arg(number);
    return title;
}

int CBellvaneDoc::ShowMessage(const QByteArray& text, tw::ui::MessageButtons buttons, tw::ui::MessageIcon icon)
{
    return ShowMessage(tw::text::decodeCp1252(text), buttons, icon);
}

int CBellvaneDoc::ShowMessage(const QString& text, tw::ui::MessageButtons buttons, tw::ui::MessageIcon icon)
{
    const QString caption = QCoreApplication::applicationName();
    // An unattended run shows nothing, yet its log keeps why it ended.
    if (g_correlateExportCloseRun)
        return tw::ui::HeadlessMessageService().showMessage(caption, text, buttons, icon);
    return tw::ui::messageService().showMessage(caption, text, buttons, icon);
}

bool CBellvaneDoc::CheckRecordingLevels(const QByteArray& key)
{
    bool allAudible = true;
    CLoggerIterator loggers(m_loggers);
    QByteArray id;
    for (CLoggerData* logger = loggers.GetFirst(id); logger; logger = loggers.GetNext(id)) {
        const std::shared_ptr<const CRecording> recording = logger->GetRecording(key);
        quint16 gain = 1;
        if (!recording || !logger->GetGainFactor(key, gain))
            continue;
        const double level = (double(recording->GetMaximum()) - recording->GetMinimum()) / gain;
        if (level < kFlatRecordingLevel) {
            ShowMessage(tw::text::formatChecked(wordText(kWordRecordingFlat), {id, key}),
                        tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Information);
            allAudible = false;
        }
    }
    return allAudible;
}

bool CBellvaneDoc::ImportDataFile(const QString& path, const QByteArray& loggerId, const QByteArray& key,
                                  quint16 sampleFrequency, const QDateTime& startTime)
{
    CTextFile file;
    if (!file.Open(path, CTextFile::modeRead | CTextFile::typeText)) {
        tw::document::ShowFileErrorBox(tw::document::kWordFileCannotBeOpened);
        return false;
    }
    QByteArray line;
    for (int heading = 0; heading < 2 && file.ReadString(line); ++heading) {
    }
    std::vector<qint16> samples;
    while (file.ReadString(line)) {
        line.truncate(kDataLineLength);
        const QByteArray number = line.mid(kDataSampleColumn);
        // Read as the C library reads a decimal. A blank or short line holds
        // no sample, and a value beyond 16 bits is held at the nearest end
        // rather than wrapped to the other sign.
        char* end = nullptr;
        const long value = std::strtol(number.constData(), &end, 10);
        if (end == number.constData())
            continue;
        samples.push_back(qint16(std::clamp<long>(value, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max())));
    }
    // A file without one sample is not data of a recording: importing it
    // would replace a recording of that time with nothing.
    if (samples.empty()) {
        tw::document::ShowFileErrorBox(tw::document::kWordBadRecordingFile);
        return false;
    }
    CRecordingParams params;
    params.recordingSamples = quint32(samples.size());
    params.sampleFrequency = sampleFrequency;
    params.softwareClockStart = startTime;
    params.rtcStart = startTime;
    CLoggerData* logger = nullptr;
    if (!m_loggers.GetOrAddLogger(loggerId, logger))
        return false;
    logger->SetRecording(key, std::make_shared<CRecording>(samples, params, CClockSyncRecord()));
    // Lined up with the other recordings of its time, so it can be correlated at once.
    m_loggers.SynchroniseRecordings(key);
    SetModifiedFlag(true);
    return true;
}
