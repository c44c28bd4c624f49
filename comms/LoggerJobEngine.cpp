/*
 * Runs a queue of logger requests one after another over a bus, chained suitcases or a USB
 * suitcase. StartJob picks the first step by request type, the step sends a command, and
 * OnTransactionComplete takes the finished transaction to that type's handler or straight to
 * EndJob. EndJob starts the next queued request, repeats the current one or hands over to EndRun,
 * which tells the host once. The steps share m_current, whose suitcase and position serve as the
 * cursor over the loggers, along with the slot table, the address table and the error log.
 * BeginRun has to come before StartRun, because it clears the ended flag and loads m_current from
 * the queue.
 */
#include "comms/LoggerJobEngine.h"

#include "comms/CommsTimer.h"
#include "comms/SlotMap.h"
#include "common/AppSettings.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Words of the run's messages.
constexpr int kWordTimeRemaining = 115;
constexpr int kWordNoLogger = 130;
constexpr int kWordDuplicateId = 93;
constexpr int kWordError = 229;
constexpr int kWordCancelling = 288;
constexpr int kWordReadHeading = 371;
constexpr int kWordProgramHeading = 372;
constexpr int kWordPortFailed = 381;
constexpr int kWordReadDone = 390;

constexpr char kLineEnd[] = "\n\r";


// The reads that only the bus and chained suitcases answer.
bool isSerialOnlyRead(int type)
{
    return type == CLoggerJobEngine::kRequestHeader || type == CLoggerJobEngine::kRequestParams
        || type == CLoggerJobEngine::kRequestTemperature;
}

// The fixed name stands in when there are no application settings, so a caption can still be
// built.
QByteArray productName()
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->GetProductName() : QByteArray("Tidewhirl");
}


}

CLoggerJobEngine::CLoggerJobEngine(const CommsSettings& settings, const LoggerJobContext& context,
                                   bool skipDuplicateCheck, int clockMismatchMode, bool firstSuitcaseOnly)
    : CLoggerProtocol(settings.portMap)
    , m_settings(settings)
    , m_context(context)
    , m_skipDuplicateCheck(skipDuplicateCheck)
    , m_clockMismatchMode(clockMismatchMode)
    , m_firstSuitcaseOnly(firstSuitcaseOnly)
{
    // Each table the context leaves null is replaced by one the engine owns. From here on the
    // context's three pointers are set, which is why the other methods use them without a null
    // test.
    if (!m_context.loggers) {
        m_ownLoggers = std::make_unique<CLoggerMap>();
        m_context.loggers = m_ownLoggers.get();
    }
    if (!m_context.slotTable) {
        m_ownSlots = std::make_unique<CSlotMap>();
        m_context.slotTable = m_ownSlots.get();
    }
    if (!m_context.addresses) {
        m_ownAddresses = std::make_unique<CLoggerAddressTable>();
        m_context.addresses = m_ownAddresses.get();
    }
    // Only USB suitcases get a set table. EndJob takes a null m_sets to mean that a finished
    // download has no further recording set to look for.
    if (m_settings.sensorType == kUsbSensorType) {
        // Without a directory read the download takes the suitcase's first set.
        m_sets = std::make_unique<RecordingSetTable>();
        m_sets->entries[0].setNumber = 1;
    }
    SetTimerHost(std::make_unique<CCommsTimer>(*this));
}

CLoggerJobEngine::~CLoggerJobEngine()
{
    // The port closes while the timer host still exists.
    Close();
}

bool CLoggerJobEngine::OpenConfiguredPort()
{
    // The port goes in as the configured number less one, so port 1 is opened as 0.
    m_portOpen = Open(m_settings.portNumber - 1, m_settings.baudRate, true, false, false) == PortOpened;
    return m_portOpen;
}

bool CLoggerJobEngine::AddRequest(const CLoggerRequest& request)
{
    m_queue.append(request);
    return true;
}

bool CLoggerJobEngine::QueueModeRequests()
{
    const qint16 suitcase = m_settings.sensorType != 0 ? 1 : 0;
    if (m_settings.sensorType == 0)
        return AddRequest(CLoggerRequest(kRequestHeader, 1, suitcase));
    // The order of these three matters. Init empties the slot table when it starts, and the header
    // read takes its loggers from that table, so the identification has to sit between them.
    AddRequest(CLoggerRequest(kRequestInit, 1, suitcase));
    AddRequest(CLoggerRequest(kRequestSuitcases, 0, 1));
    // StartJob refuses a header read on USB with kJobFailed, so queuing one there would fail the
    // whole run.
    if (m_settings.sensorType != kUsbSensorType)
        AddRequest(CLoggerRequest(kRequestHeader, 1, suitcase));
    return true;
}

void CLoggerJobEngine::SetStartTime(qint64 reference)
{
    m_referenceTime = reference;
    m_useStartTime = true;
}

QString CLoggerJobEngine::ProductName()
{
    return tw::text::decodeCp1252(productName());
}

QString CLoggerJobEngine::Caption(int word)
{
    return tw::text::decodeCp1252(productName() + ' ' + Word(word));
}

qint64 CLoggerJobEngine::Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

bool CLoggerJobEngine::BeginRun()
{
    m_ended = false;
    if (!m_portOpen) {
        // The host is not told on this path and m_ended stays false, so the caller has to act on
        // the return value. The log is not cleared either, and the port line is added to what it
        // already holds.
        LogLine(kWordPortFailed, {});
        m_runResult = kJobFailed;
        return false;
    }
    m_errorLog.clear();
    m_downloadedKeys.clear();
    m_jobChanged = false;
    // With an empty queue m_current stays as it was, and StartRun then starts whatever request it
    // still holds.
    if (!m_queue.isEmpty())
        m_current = m_queue.takeFirst();
    return true;
}

void CLoggerJobEngine::StartRun()
{
    // Cancelled before its first request began: nothing goes to the loggers.
    if (m_ended)
        return;
    m_startTime = Now();
    StartJob();
}

void CLoggerJobEngine::Cancel()
{
    if (m_ended)
        return;
    SetStatus(tw::text::decodeCp1252(Word(kWordCancelling)));
    // With no transaction running, no completion would ever arrive to close the run, so it is
    // closed here.
    if (IsIdle()) {
        EndRun(kJobCancelled);
        return;
    }
    // The running transaction is asked to stop; its end closes the run.
    m_current.requestType = kRequestCancel;
    // The type must already be the cancel marker at this point. OnTransactionComplete routes by
    // it, so whatever code the stopped transaction ends with, the run closes as cancelled and the
    // old request's failure handler is not entered.
    Abort();
}

void CLoggerJobEngine::StartJob()
{
    // Progress starts afresh with each request: the position counts from this moment, while the
    // expected end covers this request and everything still queued.
    m_startTime = Now();
    const int type = m_current.requestType;
    if (isSerialOnlyRead(type) && m_settings.sensorType == kUsbSensorType) {
        LogText(QByteArray("Suitcases on USB are read with a download, not with request ") + QByteArray::number(type)
                + '.' + kLineEnd);
        EndJob(kJobFailed);
        return;
    }
    switch (type) {
    case kRequestHeader:
        // Passing false makes a bus forget its used addresses and ask the whole configured range
        // again. The other requests pass true and visit only loggers that are already known.
        if (!SelectFirstLogger(false))
            return EndJob(kJobFailed);
        ComputeExpectedEnd();
        return ReadHeader(true);
    case kRequestParams:
        ComputeExpectedEnd();
        if (!SelectFirstLogger(true))
            return EndJob(kJobFailed);
        return ReadParams(true);
    case kRequestCancel:
        return EndRun(kJobCancelled);
    case kRequestClock:
        m_referenceClock.clear();
        m_clockCheck = true;
        ComputeExpectedEnd();
        return SendClock();
    case kRequestSchedule:
        // Captured once per engine and then kept, so later schedule requests in the same job work
        // from the same moment as the first. From here on HasProgrammedSchedule also returns true.
        if (!m_programmingTimeCaptured) {
            m_programmingTime = Now();
            m_programmingTimeCaptured = true;
        }
        ComputeExpectedEnd();
        if (!SelectFirstLogger(true))
            return EndJob(kJobFailed);
        m_recordingIndex = 0;
        return ProgramLogger(true);
    case kRequestIdentity:
        ComputeExpectedEnd();
        return WriteIdentity();
    case kRequestProduction:
        ComputeExpectedEnd();
        return WriteProductionDetails();
    case kRequestDownloadListed:
    case kRequestDownloadAll:
    case kRequestDirectory:
        return StartDownload();
    case kRequestTemperature:
        m_temperatureMissing = false;
        // Queued downloads get their recording numbers before ComputeExpectedEnd runs, because an
        // empty list would make EstimateSeconds fall back to its rough guess for them.
        for (CLoggerRequest& queued : m_queue) {
            if (queued.requestType == kRequestDownloadAll)
                FillAllRecordingNumbers(queued);
        }
        ComputeExpectedEnd();
        if (!SelectFirstLogger(true))
            return EndJob(kJobFailed);
        return ReadTemperature(true);
    case kRequestReset:
        ComputeExpectedEnd();
        return SendResetCommand();
    case kRequestInit:
        ComputeExpectedEnd();
        m_context.slotTable->Clear();
        return SendInitCommand();
    case kRequestSuitcases:
    case kRequestSuitcasesKeepSchedules:
        // A bus has no suitcases: nothing to identify.
        if (m_settings.sensorType == 0)
            return EndJob(kJobDone);
        ComputeExpectedEnd();
        m_chainSeen.clear();
        return IdentifySuitcase();
    case kRequestPause:
        Wait(1, 0);
        return EndJob(kJobDone);
    default:
        // Types 0 and 13 to 16 ask the loggers for nothing.
        LogText(QByteArray("Request ") + QByteArray::number(type) + " asks the loggers for nothing." + kLineEnd);
        return EndJob(kJobFailed);
    }
}

// Callers must return straight after this call: m_current may already be the next request, with
// its command under way. EndJob and StartJob call each other directly, so requests that need no
// transaction, such as a pause, follow one another without waiting for the timer.
void CLoggerJobEngine::EndJob(int result)
{
    m_finishTime = Now();
    switch (result) {
    case kJobDone: {
        // Loggers whose temperature log could not be read must not be
        // reported as read.
        if (m_current.requestType == kRequestTemperature && m_temperatureMissing)
            return EndRun(kJobFailed);
        QByteArray duplicate;
        // A bus keeps its IDs in the address table; the slot table may still
        // describe suitcases met earlier.
        if (m_current.requestType == kRequestHeader && !m_skipDuplicateCheck && m_settings.sensorType != 0
            && m_context.slotTable->FindDuplicateName(duplicate)) {
            LogLine(kWordDuplicateId, {});
            return EndRun(kJobFailed);
        }
        const bool download = m_current.requestType == kRequestDownloadListed
            || m_current.requestType == kRequestDownloadAll;
        bool nextSet = false;
        // A false return means the run has already ended, so neither the queue nor m_current may
        // be touched after it.
        if (download && m_sets && !FinishRecordingSet(nextSet))
            return;
        // The download is still the current request, so the same one runs again for the next set
        // before the queue moves on.
        if (nextSet)
            return StartJob();
        if (m_queue.isEmpty())
            return EndRun(kJobDone);
        m_current = m_queue.takeFirst();
        return StartJob();
    }
    case kJobRestart:
        return StartJob();
    default:
        return EndRun(result);
    }
}

void CLoggerJobEngine::EndRun(int result)
{
    // The first result wins. A second call, for example from a step that finishes after a cancel,
    // neither changes the result nor tells the host again.
    if (m_ended)
        return;
    m_finishTime = Now();
    m_ended = true;
    m_runResult = result;
    // Requests left over from a failed or cancelled run are dropped, so they cannot slip into a
    // later one. m_current is kept because FinishRun still reads its type.
    m_queue.clear();
    // The host is told last, when the result and the ended flag are already in place for it to
    // read.
    if (m_host)
        m_host->OnRunEnded(result);
}

bool CLoggerJobEngine::OnTransactionComplete()
{
    if (IsIdle())
        return true;
    // The finished transaction is stopped and its code read before any handler runs, because a
    // handler can start the next transaction. Stopping afterwards would cut that one off.
    Stop();
    const CommsErrorCode code = GetResult();
    // A completion that arrives after the run has ended is swallowed, so it cannot start another
    // step.
    if (m_ended)
        return true;
    const bool usb = m_settings.sensorType == kUsbSensorType;
    switch (m_current.requestType) {
    case kRequestHeader:
        code == CommsNoError ? OnHeaderReply() : OnHeaderFailure(code);
        break;
    case kRequestParams:
        code == CommsNoError ? OnParamsReply() : OnParamsFailure(code);
        break;
    case kRequestTemperature:
        code == CommsNoError ? OnTemperatureReply() : OnTemperatureFailure(code);
        break;
    case kRequestCancel:
        EndRun(kJobCancelled);
        break;
    case kRequestClock:
    case kRequestReset:
    case kRequestInit:
        // These requests have no failure handler of their own: a single error ends the whole run,
        // and the queued requests with it.
        EndJob(code == CommsNoError ? kJobDone : kJobFailed);
        break;
    case kRequestSchedule:
        code == CommsNoError ? OnScheduleStored() : OnUploadFailure(code);
        break;
    case kRequestIdentity:
    case kRequestProduction:
        code == CommsNoError ? EndJob(kJobDone) : OnUploadFailure(code);
        break;
    case kRequestDownloadListed:
    case kRequestDownloadAll:
    case kRequestDirectory:
        OnDownloadComplete(code);
        break;
    case kRequestSuitcases:
    case kRequestSuitcasesKeepSchedules:
        if (code != CommsNoError)
            OnSuitcaseFailure(code);
        else if (usb)
            OnUsbSuitcaseReply(m_current.requestType == kRequestSuitcases);
        else
            OnChainedSuitcaseReply();
        break;
    default:
        EndRun(kJobFailed);
        break;
    }
    return true;
}

void CLoggerJobEngine::OnProgress(int kind)
{
    Q_UNUSED(kind);
    UpdateTimeRemaining();
}

void CLoggerJobEngine::SynchroniseDownloads()
{
    QList<QByteArray> keys;
    for (const QByteArray& key : std::as_const(m_downloadedKeys)) {
        // The first occurrence of a key keeps its place, so A, B, A becomes A, B.
        if (!keys.contains(key))
            keys.append(key);
    }
    m_downloadedKeys = keys;
    for (const QByteArray& key : std::as_const(keys))
        m_context.loggers->SynchroniseRecordings(key);
}

void CLoggerJobEngine::FinishRun(int result, bool showResult)
{
    // Done for every result, so recordings stored before a failure or a cancel are synchronised as
    // well.
    SynchroniseDownloads();

    // Only the request that was current at the end decides the heading and the closing window. A
    // schedule followed by a pause is therefore recognised through HasProgrammedSchedule and not
    // by its type.
    const int type = m_current.requestType;
    const int heading = ErrorLogHeading(type);
    if (heading >= 0)
        ShowErrorLog(heading);
    if (result != kJobDone || !showResult || m_context.silent)
        return;
    const bool read = type == kRequestParams || type == kRequestDownloadListed || type == kRequestDownloadAll
        || type == kRequestTemperature || type == kRequestReset;
    const bool programmed = type == kRequestClock || type == kRequestSchedule || type == kRequestIdentity
        || ((type == kRequestSuitcases || type == kRequestPause) && HasProgrammedSchedule());
    if (read) {
        tw::ui::messageService().showMessage(ProductName(),
                                             tw::text::decodeCp1252(Word(kWordReadDone)), tw::ui::MessageButtons::Ok,
                                             tw::ui::MessageIcon::Information);
    } else if (programmed && m_context.showConfiguredLoggers) {
        m_context.showConfiguredLoggers(*this);
    }
}

int CLoggerJobEngine::ErrorLogHeading(int requestType)
{
    switch (requestType) {
    case kRequestClock:
    case kRequestSchedule:
    case kRequestIdentity:
        return 0;
    case 13:
    case 14:
    case 15:
    case 16:
    case kRequestProduction:
    case kRequestPause:
        return -1;
    // Reads, resets and identifications end up here, and so does the marker that Cancel writes
    // into the current request.
    default:
        return 1;
    }
}

void CLoggerJobEngine::ShowErrorLog(int headingSelector) const
{
    if (m_errorLog.isEmpty())
        return;
    QByteArray text;
    if (headingSelector == 1)
        text = Word(kWordReadHeading) + kLineEnd;
    else if (headingSelector == 0)
        text = Word(kWordProgramHeading) + kLineEnd;
    // The lines already carry their own line ends, so they are joined without a separator.
    for (const QByteArray& line : m_errorLog)
        text += line;
    tw::ui::messageService().showMessage(Caption(kWordError), tw::text::decodeCp1252(text),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
}

qint64 CLoggerJobEngine::GetProgressPosition() const
{
    return Now() - m_startTime;
}

qint64 CLoggerJobEngine::BaseEstimateSeconds(int requestType, int sensorType)
{
    switch (requestType) {
    case kRequestClock:
    case kRequestIdentity:
    case kRequestReset:
    case kRequestSuitcases:
    case kRequestSuitcasesKeepSchedules:
        return 3;
    case kRequestInit:
        return sensorType == kUsbSensorType ? 2 : 3;
    default:
        return 0;
    }
}

qint64 CLoggerJobEngine::EstimateSeconds(const CLoggerRequest& request) const
{
    // The sensor type indexes the four-column tables below, so a value outside 0 to 3 is clamped
    // to keep the lookups inside them.
    const int sensor = std::clamp(m_settings.sensorType, 0, 3);
    static constexpr double kHeader[] = {4, 3, 3, 3};
    static constexpr double kParams[] = {3, 3, 3, 3};
    static constexpr double kProgram[] = {4, 4, 4, 5};
    static constexpr double kDownloadStart[] = {3, 3, 3, 15};
    static constexpr double kDownloadPer5000[] = {6, 1, 0.9, 0.9};
    static constexpr double kTemperature[] = {12, 6, 4, 4};
    const int busRange = m_settings.busEndAddress - m_settings.busStartAddress + 1;
    int loggers = sensor != 0 ? m_context.slotTable->CountOccupied() : busRange;
    // Before an identification no slot is occupied, which would make every estimate per logger
    // zero. Six loggers are assumed instead.
    if (loggers == 0)
        loggers = 6;
    const auto parameterCount = double(request.parameters.size());
    double seconds = 0;
    switch (request.requestType) {
    case kRequestHeader:
        seconds = loggers * kHeader[sensor];
        break;
    case kRequestParams:
        seconds = loggers * kParams[sensor];
        break;
    case kRequestTemperature:
        seconds = loggers * kTemperature[sensor];
        break;
    case kRequestSchedule: {
        const int count = sensor == kUsbSensorType ? 1 : loggers;
        // The table holds seconds per logger for 32 parameters, as 0.03125 is 1/32. On a bus of 8
        // addresses, 32 parameters give 4 * 0.03125 * 32 * 8 = 32 seconds. An estimate of one
        // second or less, as with no parameters, becomes one second per logger.
        const double estimate = kProgram[sensor] * 0.03125 * parameterCount * count;
        seconds = estimate <= 1 ? count : estimate;
        break;
    }
    case kRequestDownloadListed:
    case kRequestDownloadAll: {
        // Per connected logger known to the job: a start, then per listed
        // recording a share of its samples.
        const auto perLogger = [&](const QByteArray& id, bool& any) {
            const CLoggerData* logger = id.isEmpty() ? nullptr : m_context.loggers->FindLogger(id);
            if (!logger)
                return;
            any = true;
            // A bus pays the start time once per logger, whereas suitcases pay it again for each
            // recording in the loop below.
            if (sensor == 0)
                seconds += kDownloadStart[0];
            for (qint16 k : request.parameters) {
                // Recording numbers outside the 32 directory entries count as no samples, so the
                // array is not read out of bounds.
                const quint32 samples = k >= 0 && k < 32 ? logger->header.directory[std::size_t(k)].recordingSamples : 0;
                // The division is between whole numbers, so only full blocks of 5000 samples
                // count. A USB recording of 12000 samples takes 15 + 2 * 0.9 = 16.8 seconds, and
                // one of 4999 samples just the 15.
                seconds += (sensor != 0 ? kDownloadStart[sensor] : 0) + (samples / 5000) * kDownloadPer5000[sensor];
            }
        };
        bool any = false;
        ForEachConnectedLogger([&](const QByteArray& id) { perLogger(id, any); });
        // These guesses replace the sum when too little is known. With no occupied slot, USB gives
        // 0.9 * 8 + 15 * 6 = 97.2 seconds. On a bus of 10 addresses with no known logger or no
        // listed recording, the other branch gives 10 * 6 * 8 + 3 = 483.
        if (sensor != 0 && m_context.slotTable->CountOccupied() == 0)
            seconds = kDownloadPer5000[sensor] * 8 + kDownloadStart[sensor] * 6;
        else if (!any || request.parameters.isEmpty())
            seconds = (sensor == 0 ? busRange : 1) * kDownloadPer5000[sensor] * 8 + kDownloadStart[sensor];
        break;
    }
    default:
        seconds = double(BaseEstimateSeconds(request.requestType, sensor));
        break;
    }
    return qint64(seconds);
}

void CLoggerJobEngine::ComputeExpectedEnd()
{
    qint64 total = EstimateSeconds(m_current);
    for (const CLoggerRequest& queued : std::as_const(m_queue))
        total += EstimateSeconds(queued);
    m_expectedEnd = Now() + total;
    UpdateTimeRemaining();
}

QString CLoggerJobEngine::FormatTimeRemaining(qint64 remainingSeconds)
{
    // Once the estimate is overrun the display stays at zero and does not go negative.
    const qint64 remaining = std::max<qint64>(remainingSeconds, 0);
    // Whole hours stay in the minutes: an hour and two minutes reads 62.
    return tw::text::decodeCp1252(tw::text::formatChecked(Word(kWordTimeRemaining), {remaining / 60, remaining % 60}));
}

void CLoggerJobEngine::UpdateTimeRemaining()
{
    m_timeRemaining = FormatTimeRemaining(m_expectedEnd - Now());
    if (m_host)
        m_host->OnProgressChanged();
}

void CLoggerJobEngine::SetStatus(const QString& text)
{
    m_status = text;
    if (m_host)
        m_host->OnStatusChanged();
}

QByteArray CLoggerJobEngine::Word(int number)
{
    return tw::document::WordText(number);
}

QString CLoggerJobEngine::StatusWord(int number, std::initializer_list<tw::text::FormatArgument> arguments)
{
    return tw::text::decodeCp1252(tw::text::formatChecked(Word(number), arguments));
}

void CLoggerJobEngine::SetLoggerStepStatus(int busWord, int busRetryWord, int suitcaseWord, int suitcaseRetryWord)
{
    const int suitcase = m_current.suitcase;
    const int position = m_current.position;
    const QByteArray& id = m_current.text1;
    const int retry = m_retryCount;
    if (m_settings.sensorType == 0) {
        SetStatus(retry ? StatusWord(busRetryWord, {position, id, retry}) : StatusWord(busWord, {position, id}));
        return;
    }
    SetStatus(retry ? StatusWord(suitcaseRetryWord, {suitcase, position, id, retry})
                    : StatusWord(suitcaseWord, {suitcase, position, id}));
}

void CLoggerJobEngine::LogLine(int word, std::initializer_list<tw::text::FormatArgument> arguments,
                               std::int16_t errorCode)
{
    QByteArray line = tw::text::formatChecked(Word(word), arguments);
    QString errorText;
    // The error text is added only when the code has one; a code without a text, such as kNotSent,
    // leaves the line as the word alone.
    if (errorCode != CommsNoError && GetCommsErrorText(errorCode, errorText))
        line += errorText.toLatin1();
    if (errorCode == CommsRecordFileError && !GetRecordFileError().isEmpty())
        line += " (" + tw::text::encodeCp1252(GetRecordFileError()) + ')';
    LogText(line + kLineEnd);
}

void CLoggerJobEngine::LogText(const QByteArray& line)
{
    m_errorLog.append(line);
}

bool CLoggerJobEngine::SelectFirstLogger(bool keepTable)
{
    bool found = false;
    // An earlier header request may have left this set. A walk over used addresses would then step
    // through the whole configured range instead.
    m_busScan = false;
    switch (m_settings.sensorType) {
    case 0:
        if (keepTable) {
            qint16 index = 0;
            found = m_context.addresses->FindFirstUsed(index);
            if (found)
                m_current.position = index;
        } else {
            // A new bus scan: every address is asked again.
            m_context.addresses->ClearUsed();
            m_context.loggers->ResetLoggerFlag(0);
            m_current.position = qint16(m_settings.busStartAddress);
            m_current.suitcase = 0;
            m_busScan = true;
            // A scan counts as found before any address has answered, so an empty bus raises no
            // "no logger" line here.
            found = true;
        }
        break;
    case kUsbSensorType: {
        std::uint16_t position = 0;
        m_current.suitcase = qint16(m_currentSuitcase);
        // The set's names have to be in the slots before the search below, which looks for the
        // first used slot of this suitcase.
        ApplySetNames();
        found = m_context.slotTable->FindFirstUsedSlotInSuitcase(m_currentSuitcase, position);
        if (found)
            m_current.position = qint16(position);
        break;
    }
    default: {
        std::uint16_t suitcase = 0;
        std::uint16_t position = 0;
        found = m_context.slotTable->FindFirstUsedSlot(suitcase, position);
        if (found) {
            m_current.suitcase = qint16(suitcase);
            m_current.position = qint16(position);
        }
        break;
    }
    }
    // The reason is logged here, so callers only have to end the request with kJobFailed.
    if (!found)
        LogLine(kWordNoLogger, {});
    return found;
}

bool CLoggerJobEngine::SelectNextLogger()
{
    if (m_settings.sensorType == 0) {
        if (m_busScan) {
            // The end address is part of the range: with start 1 and end 3 the scan visits 1, 2
            // and 3.
            if (m_current.position >= m_settings.busEndAddress)
                return false;
            ++m_current.position;
            return true;
        }
        qint16 index = m_current.position;
        if (!m_context.addresses->FindNextUsed(index))
            return false;
        m_current.position = index;
        return true;
    }
    // The search works on copies, so at the end of the walk m_current still names the last logger
    // visited.
    auto suitcase = std::uint16_t(m_current.suitcase);
    auto position = std::uint16_t(m_current.position);
    if (!m_context.slotTable->FindNextUsedSlot(suitcase, position))
        return false;
    m_current.suitcase = qint16(suitcase);
    m_current.position = qint16(position);
    return true;
}

void CLoggerJobEngine::ContinueWithNextLogger(void (CLoggerJobEngine::*step)(bool))
{
    // The argument is the step's resetRetry, which gives each logger its own count of repeats.
    if (SelectNextLogger())
        (this->*step)(true);
    else
        EndJob(kJobDone);
}

QByteArray CLoggerJobEngine::CurrentLoggerName() const
{
    QByteArray id;
    if (m_settings.sensorType == 0)
        m_context.addresses->GetUsedName(id, m_current.position);
    else
        m_context.slotTable->GetSlotName(std::uint16_t(m_current.suitcase), m_current.position, id);
    return id;
}

void CLoggerJobEngine::ForEachConnectedLogger(const std::function<void(const QByteArray& id)>& visit) const
{
    if (m_settings.sensorType != 0) {
        m_context.slotTable->ForEachOccupied([&visit](std::uint16_t, int, const QByteArray& id) { visit(id); });
        return;
    }
    for (qint16 index = 0; index < CLoggerAddressTable::kSlots; ++index) {
        QByteArray id;
        if (m_context.addresses->GetUsedName(id, index))
            visit(id);
    }
}

void CLoggerJobEngine::FillAllRecordingNumbers(CLoggerRequest& request) const
{
    int most = 0;
    ForEachConnectedLogger([&](const QByteArray& id) {
        if (const CLoggerData* logger = id.isEmpty() ? nullptr : m_context.loggers->FindLogger(id))
            most = std::max<int>(most, logger->header.recordingsHeld);
    });
    // Loggers holding 3 and 5 recordings give the numbers 0 to 4. Connected loggers that the
    // document does not know are passed over, and if it knows none of them the list ends up empty.
    request.parameters.clear();
    for (int k = 0; k < most; ++k)
        request.parameters.append(qint16(k));
}

void CLoggerJobEngine::CountRetry()
{
    ++m_retryCount;
    // A request queued from position 0, as QueueModeRequests does for the identification, goes on
    // from position 1 once it is repeated.
    if (m_current.position == 0)
        m_current.position = 1;
}

std::uint32_t CLoggerJobEngine::CurrentAddress() const
{
    // The suitcase sits above the low byte and the position in it: suitcase 2, position 5 gives
    // 0x205. With suitcase 0, as in a bus scan, the address is the position alone. The unsigned
    // casts keep a negative value's sign bits from spreading into the rest of the address.
    return (std::uint32_t(std::uint16_t(m_current.suitcase)) << 8) | std::uint8_t(m_current.position);
}

bool CLoggerJobEngine::SendLoggerCommand(char letter, std::uint32_t address, QByteArray data, std::uint8_t parameter)
{
    CommandArgs args;
    args.letter = letter;
    args.address = address;
    args.data = std::move(data);
    args.parameter = parameter;
    const bool perLoggerRead = letter == 'H' || letter == 'h' || letter == 'T';
    // The flag depends on both the letter and the link: 'H', 'h' and 'T' carry it for suitcases
    // but not on a bus, while 'U' carries it on every sensor type.
    if ((perLoggerRead && m_settings.sensorType != 0) || letter == 'U')
        args.alternativeKind = kAlternativeKindFlag;
    if (m_settings.sensorType == kUsbSensorType) {
        args.wake = 1;
        return SendUsbCommand(args);
    }
    // After a false return the caller has to carry the step on itself, because the run otherwise
    // moves only when a transaction finishes.
    return SendCommand(args);
}

bool CLoggerJobEngine::DecodeHeaderReply(CLoggerHeader& header, const QString& path)
{
    const bool stored = m_settings.sensorType == 2 || m_settings.sensorType == kUsbSensorType;
    // An unknown sensor type counts as success and leaves the header untouched, so true alone does
    // not prove that anything was decoded.
    if (m_settings.sensorType < 0 || m_settings.sensorType > kUsbSensorType)
        return true;
    std::vector<std::uint8_t> bytes(stored ? CLoggerHeader::kStoredHeaderSize : CLoggerHeader::kDeviceHeaderSize);
    if (ReadBlockData(bytes, true, path, true) != 0)
        return false;
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    if (!stored)
        return header.UnpackDeviceHeader(view);
    // Sensor types 2 and 3 send blocks of the same size but with different layouts, so the size
    // cannot tell them apart.
    return m_settings.sensorType == 2 ? header.UnpackStoredHeader(view) : header.UnpackStoredHeaderV3(view);
}

bool CLoggerJobEngine::DecodeParamsReply(std::array<CRecordingParams, 32>& params, const QString& path)
{
    if (m_settings.sensorType < 0 || m_settings.sensorType > kUsbSensorType)
        return true;
    // This settles only the spacing of the records: short for types 0 and 1, long for 2 and 3. The
    // layout is chosen separately below, where type 3 has long spacing but is unpacked with the
    // short layout.
    const bool shortRecords = m_settings.sensorType <= 1;
    const int stride = shortRecords ? CRecordingParams::kShortSize : CRecordingParams::kLongSize;
    std::vector<std::uint8_t> bytes(std::size_t(stride) * params.size());
    if (ReadBlockData(bytes, true, path, true) != 0)
        return false;
    for (std::size_t k = 0; k < params.size(); ++k) {
        const std::uint8_t* record = bytes.data() + k * std::size_t(stride);
        if (m_settings.sensorType == 2)
            params[k].UnpackLong(record);
        else
            params[k].UnpackShort(record);
    }
    return true;
}
