// The logger job's identification and read steps: suitcases identified,
// headers, recording parameters and temperature logs read into the job.

#include "comms/LoggerJobEngine.h"

#include "comms/SlotMap.h"
#include "common/AppSettings.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "document/TemperatureLog.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>

namespace {

// Runs the read side of a logger job as a chain of steps: a read step sends one command, and its
// reply or failure handler stores the result, retries, skips on or ends the run. The handlers
// share m_current, which says which suitcase, position and logger name the pending command belongs
// to, so it must stay unchanged until the reply is handled. Sensor type 0 addresses loggers on a
// bus by position alone, while other types use suitcase and position. Identification fills the
// slot table, and for several USB suitcases it also rewrites the front of the request queue so
// that they are read in turn.
constexpr int kWordBusHeader = 89;
constexpr int kWordSuitcaseHeader = 90;
constexpr int kWordBusHeaderRetry = 91;
constexpr int kWordSuitcaseHeaderRetry = 92;
constexpr int kWordSelectingSuitcase = 94;
constexpr int kWordBusTemperature = 123;
constexpr int kWordSuitcaseTemperature = 124;
constexpr int kWordBusTemperatureRetry = 125;
constexpr int kWordSuitcaseTemperatureRetry = 126;
constexpr int kWordIdentifying = 129;
constexpr int kWordError = 229;
constexpr int kWordResetting = 287;
constexpr int kWordBusParams = 293;
constexpr int kWordSuitcaseParams = 294;
constexpr int kWordBusParamsRetry = 295;
constexpr int kWordSuitcaseParamsRetry = 296;
constexpr int kWordClockQuestion = 358;
constexpr int kWordClockCaption = 359;
constexpr int kWordBusParamsFailed = 365;
constexpr int kWordSuitcaseParamsFailed = 366;
constexpr int kWordBusTemperatureFailed = 367;
constexpr int kWordSuitcaseTemperatureFailed = 368;
constexpr int kWordSuitcaseFailed = 369;
constexpr int kWordHeaderFailed = 370;
constexpr int kWordPortFailed = 381;
constexpr int kWordHeaderUndecoded = 408;
constexpr int kWordParamsUndecoded = 410;
constexpr int kWordUsbIdentifying = 640;
constexpr int kWordSuitcasesFound = 641;
constexpr int kWordReadInTurn = 642;
constexpr int kWordAlreadyRead = 643;
constexpr int kWordMoveConnector = 644;

constexpr int kReplyPreamble = 12;
constexpr int kChainedReplySize = 8;
constexpr int kUsbReplySize = 160;
// Byte offset of the first position record, not a count. Eight records of 18 bytes starting at 16
// end exactly at 160, the USB reply size, so these four values must change together.
constexpr int kPositionRecords = 16;
constexpr int kPositionRecordSize = 18;
constexpr int kUsbPositions = 8;
// A logger that holds no recording reports this in its position record.
constexpr quint32 kNoRecording = 0x10000;
// Firmware from which a USB suitcase can say that others hang beside it.
constexpr int kMultiSuitcaseVersion = 106;
// Offset into the raw header bytes, where the six bytes compared between loggers begin.
constexpr int kClockStampOffset = 552;
constexpr int kClockStampSize = 6;
constexpr int kTemperatureBytes = CTemperatureLog::kSamples * 2;

}

// Brings a raw id to the form used as the key for loggers and slots: at most eight bytes, cut at
// the first NUL, leading '0' characters dropped. "0004507" becomes "4507", and an id made only of
// zeros becomes empty. Ids from the header reply and from the USB suitcase reply both pass through
// here, so that the same logger is found under one key.
QByteArray CLoggerJobEngine::JobLoggerId(QByteArray id)
{
    id.truncate(8);
    const qsizetype end = id.indexOf('\0');
    if (end >= 0)
        id.truncate(end);
    qsizetype zeros = 0;
    while (zeros < id.size() && id[zeros] == '0')
        ++zeros;
    return id.mid(zeros);
}

// --- Header read (request 1) ---

void CLoggerJobEngine::ReadHeader(bool resetRetry)
{
    // The failure handler passes false, so the count survives the resend; clearing it there would
    // let a silent logger be retried without end.
    if (resetRetry)
        m_retryCount = 0;
    const int suitcase = m_current.suitcase;
    const int position = m_current.position;
    if (m_settings.sensorType == 0) {
        SetStatus(m_retryCount ? StatusWord(kWordBusHeaderRetry, {position, int(m_retryCount)})
                               : StatusWord(kWordBusHeader, {position}));
    } else {
        SetStatus(m_retryCount ? StatusWord(kWordSuitcaseHeaderRetry, {suitcase, position, int(m_retryCount)})
                               : StatusWord(kWordSuitcaseHeader, {suitcase, position}));
    }
    // A command that could not be sent takes the same path as one that got no answer, including
    // its retries.
    if (!SendLoggerCommand('H', CurrentAddress()))
        OnHeaderFailure(CommsErrorCode(kNotSent));
}

void CLoggerJobEngine::OnHeaderReply()
{
    CLoggerHeader header;
    // A reply that arrives but cannot be decoded ends the run at once; retries are spent only on
    // failures that reach OnHeaderFailure.
    if (!DecodeHeaderReply(header, QString())) {
        LogLine(kWordHeaderUndecoded, {int(m_current.suitcase), int(m_current.position)});
        return EndRun(kJobFailed);
    }
    const QByteArray id = JobLoggerId(header.loggerId);
    CLoggerData* logger = nullptr;
    m_context.loggers->GetOrAddLogger(id, logger);
    if (logger) {
        // The header is stored before the clock check, so it stays in the job even when that check
        // ends the run. The position is named only after the check passes.
        logger->header = header;
        logger->jobFlag0 = 1;
        logger->headerLayout = m_settings.sensorType;
        m_jobChanged = true;
    }
    // CheckClockStamp has already ended the run when it returns false, so nothing more may be
    // started here.
    if (m_clockCheck && !CheckClockStamp(header))
        return;
    if (m_settings.sensorType == 0)
        m_context.addresses->SetName(id, m_current.position);
    else
        m_context.slotTable->SetSlotName(id, std::uint16_t(m_current.suitcase), m_current.position);
    ContinueWithNextLogger(&CLoggerJobEngine::ReadHeader);
}

// Retries while the count allows, then splits by connection: a suitcase position that stays silent
// ends the run, while a silent bus address is passed over.
void CLoggerJobEngine::OnHeaderFailure(CommsErrorCode code)
{
    if (CanRetry()) {
        CountRetry();
        return ReadHeader(false);
    }
    if (m_settings.sensorType != 0) {
        LogLine(kWordHeaderFailed, {int(m_current.suitcase), int(m_current.position)}, code);
        return EndRun(kJobFailed);
    }
    // On a bus an address that never answers holds no logger.
    ContinueWithNextLogger(&CLoggerJobEngine::ReadHeader);
}

// Compares the logger's six stamp bytes with those of the first logger checked. Returns true when
// reading may go on; on false it has already ended the run itself.
bool CLoggerJobEngine::CheckClockStamp(const CLoggerHeader& header)
{
    const QByteArray stamp(reinterpret_cast<const char*>(header.rawHeader.data()) + kClockStampOffset,
                           kClockStampSize);
    // An empty reference means no logger has been checked yet, so this one sets the reference and
    // passes.
    if (m_referenceClock.isEmpty()) {
        m_referenceClock = stamp;
        return true;
    }
    if (stamp == m_referenceClock)
        return true;
    // Modes below 2 end the run without asking, under a result of their own, so the caller can
    // tell a mismatch from a failure.
    if (m_clockMismatchMode < 2) {
        EndRun(kJobClockMismatch);
        return false;
    }
    const int answer = tw::ui::messageService().showMessage(
        tw::text::decodeCp1252(Word(kWordClockCaption)), tw::text::decodeCp1252(Word(kWordClockQuestion)),
        tw::ui::MessageButtons::YesNo, tw::ui::MessageIcon::Question);
    // Accepting a mismatch leaves the reference as it was, so a later logger that also differs
    // from the first raises the question again.
    if (answer == tw::ui::IDYES)
        return true;
    EndRun(kJobFailed);
    return false;
}

// --- Recording parameters (request 2) ---

void CLoggerJobEngine::ReadParams(bool resetRetry)
{
    if (resetRetry)
        m_retryCount = 0;
    // The reply and failure handlers look the logger up by this name, so it has to be set before
    // the command goes out.
    m_current.text1 = CurrentLoggerName();
    SetLoggerStepStatus(kWordBusParams, kWordBusParamsRetry, kWordSuitcaseParams, kWordSuitcaseParamsRetry);
    if (!SendLoggerCommand('h', CurrentAddress()))
        OnParamsFailure(CommsErrorCode(kNotSent));
}

void CLoggerJobEngine::OnParamsReply()
{
    CLoggerData* logger = nullptr;
    m_context.loggers->GetOrAddLogger(m_current.text1, logger);
    std::array<CRecordingParams, 32> params;
    if (!DecodeParamsReply(params, QString())) {
        // jobFlag1 is set only once decoded parameters are in the header; it is cleared here so
        // that a flag from an earlier read cannot vouch for this one.
        if (logger)
            logger->jobFlag1 = 0;
        LogLine(kWordParamsUndecoded, {int(m_current.suitcase), int(m_current.position)});
        return EndRun(kJobFailed);
    }
    if (logger) {
        logger->header.SetRecordingParams(params);
        logger->jobFlag1 = 1;
        m_jobChanged = true;
    }
    ContinueWithNextLogger(&CLoggerJobEngine::ReadParams);
}

// Unlike a silent bus address during the header read, a logger that fails here ends the run on
// either kind of connection once the retries are used up. FindLogger is used so that a failure
// does not add a logger to the job.
void CLoggerJobEngine::OnParamsFailure(CommsErrorCode code)
{
    if (CanRetry()) {
        CountRetry();
        return ReadParams(false);
    }
    if (CLoggerData* logger = m_context.loggers->FindLogger(m_current.text1))
        logger->jobFlag1 = 0;
    if (m_settings.sensorType == 0)
        LogLine(kWordBusParamsFailed, {int(m_current.position), m_current.text1}, code);
    else
        LogLine(kWordSuitcaseParamsFailed, {int(m_current.suitcase), int(m_current.position), m_current.text1}, code);
    EndRun(kJobFailed);
}

// --- Temperature logs (request 9) ---

void CLoggerJobEngine::ReadTemperature(bool resetRetry)
{
    if (resetRetry)
        m_retryCount = 0;
    m_current.text1 = CurrentLoggerName();
    SetLoggerStepStatus(kWordBusTemperature, kWordBusTemperatureRetry, kWordSuitcaseTemperature,
                        kWordSuitcaseTemperatureRetry);
    if (!SendLoggerCommand('T', CurrentAddress()))
        OnTemperatureFailure(CommsErrorCode(kNotSent));
}

// Reads the ring as signed 16-bit little-endian counts, in the order sent and not by age. If the
// block cannot be read, counts is left untouched.
bool CLoggerJobEngine::ReadTemperatureCounts(const QString& path, std::vector<qint16>& counts)
{
    std::vector<std::uint8_t> bytes(kTemperatureBytes);
    if (ReadBlockData(bytes, true, path, true) != 0)
        return false;
    counts.resize(CTemperatureLog::kSamples);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = qFromLittleEndian<qint16>(bytes.data() + 2 * i);
    return true;
}

void CLoggerJobEngine::OnTemperatureReply()
{
    std::vector<qint16> counts;
    CLoggerData* logger = m_context.loggers->FindLogger(m_current.text1);
    // The block is read first, so the reply is consumed even when the logger is unknown. The
    // logger must already exist, because its header supplies the write address that tells where
    // the ring starts and ends.
    if (!ReadTemperatureCounts(QString(), counts) || !logger) {
        NoteTemperatureMissing(CommsErrorCode(kNotSent));
        return ContinueWithNextLogger(&CLoggerJobEngine::ReadTemperature);
    }
    logger->temperatureLog = CTemperatureLog::FromLoggerRing(
        std::span<const qint16, CTemperatureLog::kSamples>(counts.data(), CTemperatureLog::kSamples),
        ReplyRingNewest(logger->header.temperatureWriteAddress), logger->header, m_settings.sensorType);
    m_jobChanged = true;
    ContinueWithNextLogger(&CLoggerJobEngine::ReadTemperature);
}

// Turns the write address into the index of the newest sample, which is the one just before it. An
// address 10 bytes past the ring base gives 10 / 2 - 1 = 4. An address at the base gives -1,
// meaning the write has wrapped, so the last sample is the newest; addresses outside the ring fall
// back to that index too. The 64-bit arithmetic keeps an address below the base negative instead
// of wrapping to a huge value.
int CLoggerJobEngine::ReplyRingNewest(quint32 writePointer)
{
    const qint64 newest = (qint64(writePointer) - qint64(CTemperatureLog::kRingBaseAddress)) / 2 - 1;
    return newest >= 0 && newest < CTemperatureLog::kSamples ? int(newest) : CTemperatureLog::kSamples - 1;
}

// A missing temperature log does not stop the run: after the last retry it is noted and the next
// logger is read.
void CLoggerJobEngine::OnTemperatureFailure(CommsErrorCode code)
{
    if (CanRetry()) {
        CountRetry();
        return ReadTemperature(false);
    }
    NoteTemperatureMissing(code);
    ContinueWithNextLogger(&CLoggerJobEngine::ReadTemperature);
}

void CLoggerJobEngine::NoteTemperatureMissing(std::int16_t code)
{
    // The logger's old log stays, but the request cannot end as done: the
    // callers export every log after a successful read.
    m_temperatureMissing = true;
    if (m_settings.sensorType == 0)
        LogLine(kWordBusTemperatureFailed, {int(m_current.position), m_current.text1}, code);
    else
        LogLine(kWordSuitcaseTemperatureFailed, {int(m_current.suitcase), int(m_current.position), m_current.text1},
                code);
}

// --- Commands to every logger (requests 10 and 11) ---

void CLoggerJobEngine::SendResetCommand()
{
    SetStatus(StatusWord(kWordResetting, {}));
    // Sent to address 0 rather than to the current logger. There is no retry; a failed send ends
    // the job.
    if (!SendLoggerCommand('R', 0))
        EndJob(kJobFailed);
}

void CLoggerJobEngine::SendInitCommand()
{
    SetStatus(StatusWord(kWordIdentifying, {}));
    if (!SendLoggerCommand('I', 0))
        EndJob(kJobFailed);
}

// --- Suitcase identification (requests 12 and 20) ---

void CLoggerJobEngine::IdentifySuitcase()
{
    const int number = m_current.suitcase;
    // Chained suitcases are selected by number, one command each. The number moves on only after a
    // successful send, so while the reply is being handled m_current.suitcase already names the
    // next suitcase to ask.
    if (m_settings.sensorType != kUsbSensorType) {
        SetStatus(StatusWord(kWordSelectingSuitcase, {number}));
        if (!SendLoggerCommand('P', 0, QByteArray(1, char(number))))
            return OnSuitcaseFailure(CommsErrorCode(kNotSent));
        ++m_current.suitcase;
        return;
    }
    SetStatus(StatusWord(kWordUsbIdentifying, {}));
    // The read marks are filled once the user has agreed to read several suitcases, so from the
    // second one on the connector has to be moved first. The port is closed while that happens.
    if (!m_suitcaseRead.empty()) {
        ClearBusy();
        Close();
        m_portOpen = false;
        const int answer = m_host ? m_host->AskMoveConnector(StatusWord(kWordMoveConnector, {}), true) : tw::ui::IDOK;
        // The port is reopened before the answer is looked at, so a cancelled run also ends with
        // its port open. Without a host the answer counts as OK.
        if (!ReopenPort()) {
            LogLine(kWordPortFailed, {});
            return EndRun(kJobFailed);
        }
        if (answer != tw::ui::IDOK)
            return EndRun(kJobCancelled);
    }
    if (!SendLoggerCommand('P', 0, QByteArray(1, char(number))))
        OnSuitcaseFailure(CommsErrorCode(kNotSent));
}

void CLoggerJobEngine::OnChainedSuitcaseReply()
{
    std::array<std::uint8_t, kChainedReplySize> bytes {};
    if (ReadBlockData(bytes, true, QString(), true) != 0) {
        LogText(Word(kWordSuitcaseFailed) + "its reply could not be read.\n\r");
        return EndRun(kJobFailed);
    }
    const CSlotRecord record(bytes[0], bytes[1], bytes[2], bytes[3], &bytes[4]);
    // A suitcase that answers twice, or a chain that runs past the last
    // number, never reports its end: the job must not follow it for ever.
    if (m_chainSeen.contains(record.suitcaseNumber)) {
        LogText(Word(kWordSuitcaseFailed) + "suitcase " + QByteArray::number(record.suitcaseNumber)
                + " answered twice.\n\r");
        return EndRun(kJobFailed);
    }
    // The record is stored before the end test, so the last suitcase of the chain is kept as well.
    m_chainSeen.insert(record.suitcaseNumber);
    m_context.slotTable->SetRecord(record);
    if (record.lastInChain) {
        m_context.slotTable->SetFillTime(Now());
        return EndJob(kJobDone);
    }
    // The number was advanced when the command was sent, so a value past the last one means every
    // number has been asked and none reported the end.
    if (m_current.suitcase > CSlotMap::kLastSuitcase) {
        LogText(Word(kWordSuitcaseFailed) + "no suitcase reported the end of the chain.\n\r");
        return EndRun(kJobFailed);
    }
    IdentifySuitcase();
}

// Handles one USB suitcase. A counter of 0 means that it is not yet settled how many suitcases
// this job covers, so the first reply may put that question to the user; later replies only
// advance the counter. The suitcase is stored only if the counter is above 0 and it has not been
// read before.
void CLoggerJobEngine::OnUsbSuitcaseReply(bool clearSchedules)
{
    m_multiSuitcase = false;
    std::array<std::uint8_t, kUsbReplySize> bytes {};
    if (ReadBlockData(bytes, true, QString(), false) != 0)
        return EndJob(kJobFailed);
    int result = kJobDone;
    if (m_suitcaseCounter != 0) {
        ++m_suitcaseCounter;
    } else {
        // The four bytes are written as decimal numbers side by side and read as one: 0, 1, 0, 7
        // gives "0107", so 107, which passes the test below, while 0, 1, 0, 6 gives 106 and does
        // not.
        const QByteArray digits = QByteArray::number(bytes[4]) + QByteArray::number(bytes[5])
            + QByteArray::number(bytes[6]) + QByteArray::number(bytes[7]);
        const int version = digits.toInt();
        const int connected = bytes[12];
        if (version > kMultiSuitcaseVersion && bytes[13] != 0) {
            ClearBusy();
            Close();
            m_portOpen = false;
            const QString text = StatusWord(kWordSuitcasesFound, {connected}) + QStringLiteral("\n\n")
                + StatusWord(kWordReadInTurn, {});
            const int answer = m_host ? m_host->AskSuitcaseCount(text) : tw::ui::IDYES;
            if (!ReopenPort()) {
                LogLine(kWordPortFailed, {});
                return EndRun(kJobFailed);
            }
            if (answer == tw::ui::IDYES) {
                m_suitcaseCount = connected;
                m_suitcaseCounter = 1;
                m_multiSuitcase = true;
                // One mark per suitcase number, with index 0 unused by the count from 1. A
                // non-empty vector also tells IdentifySuitcase to ask for the connector to be
                // moved.
                m_suitcaseRead.assign(CSlotMap::kLastSuitcase + 1, 0);
                QueueFurtherSuitcases();
            } else if (answer == tw::ui::IDNO) {
                // Prepending reverses the order, so the init request runs first and the
                // identification after it. The counter stays 0, so this reply is not stored and
                // the next one can raise the question again.
                m_queue.prepend(CLoggerRequest(kRequestSuitcases, 0, 1));
                m_queue.prepend(CLoggerRequest(kRequestInit, 1, 1));
            } else {
                result = kJobCancelled;
            }
        } else {
            m_suitcaseCount = 1;
            m_suitcaseCounter = 1;
        }
    }
    if (m_suitcaseCounter > 0) {
        // The suitcase reports its own number, which replaces the one that was asked for.
        const int index = bytes[0];
        // The suitcase that answered is the one read from now on.
        m_current.suitcase = qint16(index);
        m_currentSuitcase = std::uint16_t(index);
        const bool flagged = !m_suitcaseRead.empty();
        if (flagged && m_suitcaseRead[std::size_t(index)]) {
            tw::ui::messageService().showMessage(Caption(kWordError), StatusWord(kWordAlreadyRead, {index}),
                                                 tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error);
            // A user who never moves the cable (or an unattended run, whose
            // questions answer themselves) must not keep the job going round.
            if (++m_suitcaseRefusals > kMaxRetries) {
                LogLine(kWordAlreadyRead, {index});
                return EndRun(kJobFailed);
            }
            result = kJobRestart;
        } else if (result == kJobDone) {
            // A suitcase not read before clears the refusals, so the limit applies to repeats in a
            // row and not to the whole job.
            m_suitcaseRefusals = 0;
            if (flagged)
                m_suitcaseRead[std::size_t(index)] = 1;
            StoreUsbSuitcase(bytes, clearSchedules);
        }
    }
    m_context.slotTable->SetFillTime(Now());
    EndJob(result);
}

// Writes the suitcase's slot record and then each occupied position into the job. Loggers already
// known keep whatever the reply does not carry, such as their recording directory.
void CLoggerJobEngine::StoreUsbSuitcase(const std::array<std::uint8_t, 160>& bytes, bool clearSchedules)
{
    const std::uint16_t extra = qFromLittleEndian<std::uint16_t>(bytes.data() + 8);
    const CSlotRecord record(bytes[0], bytes[1], bytes[2], bytes[3], &bytes[4], &extra);
    m_context.slotTable->SetRecord(record);
    for (int position = 1; position <= kUsbPositions; ++position) {
        if (!record.IsOccupied(position))
            continue;
        // Positions count from 1, so position 3 starts at 16 + 2 * 18 = 52.
        const std::uint8_t* entry = bytes.data() + kPositionRecords + (position - 1) * kPositionRecordSize;
        const QByteArray id = JobLoggerId(QByteArray(reinterpret_cast<const char*>(entry), 8));
        // Must be asked before GetOrAddLogger, after which a new logger could no longer be told
        // from an old one.
        const bool known = m_context.loggers->FindLogger(id) != nullptr;
        CLoggerData* logger = nullptr;
        if (!m_context.loggers->GetOrAddLogger(id, logger) || !logger)
            continue;
        CLoggerHeader& header = logger->header;
        if (!known) {
            // A logger new to the job starts blank, its directory numbered.
            for (std::size_t r = 0; r < header.directory.size(); ++r) {
                header.directory[r] = CRecordingParams();
                header.directory[r].recordingNumber = quint8(r);
            }
        }
        // A refresh changes only what the reply carries.
        header.loggerId = id;
        header.headerWordA = qFromLittleEndian<quint16>(entry + 8);
        // The reply holds these four bytes in the opposite order to the header.
        header.versionDigits = {entry[17], entry[16], entry[15], entry[14]};
        // A yes or no value, 1 or 0, not the number of recordings.
        header.recordingsHeld = qFromLittleEndian<quint32>(entry + 10) != kNoRecording ? 1 : 0;
        if (clearSchedules)
            header.schedule.fill(ScheduleEntry());
        logger->jobFlag0 = 1;
        logger->headerLayout = m_settings.sensorType;
        m_jobChanged = true;
        m_context.slotTable->SetSlotName(id, record.suitcaseNumber, position);
    }
}

// Rewrites the front of the queue so that the remaining suitcases are read after this one. With
// three suitcases and a download waiting, the queue becomes reset, pause, download, suitcases,
// download, suitcases, and then the download that was already there. This gives three downloads
// with an identification between them; the first suitcase needs none, as its reply is the one
// being handled.
void CLoggerJobEngine::QueueFurtherSuitcases()
{
    auto looked = m_queue.begin();
    if (looked != m_queue.end() && looked->requestType == kRequestDirectory) {
        m_queue.erase(looked);
        // Erasing invalidates the iterator, so the new front is fetched before it is examined.
        looked = m_queue.begin();
    }
    // Decided before anything is prepended, since the requests added below would hide the original
    // front.
    const bool downloadFollows = looked != m_queue.end()
        && (looked->requestType == kRequestDownloadAll || looked->requestType == kRequestDirectory);
    // When only the first suitcase is wanted, no further rounds are added, but a waiting download
    // still gets its reset and pause.
    if (!m_firstSuitcaseOnly) {
        for (int further = 1; further < m_suitcaseCount; ++further) {
            m_queue.prepend(CLoggerRequest(kRequestSuitcases, 0, 1));
            if (downloadFollows)
                m_queue.prepend(CLoggerRequest(kRequestDownloadAll, 1, 1));
        }
    }
    if (downloadFollows) {
        m_queue.prepend(CLoggerRequest(kRequestPause, 1, 1));
        m_queue.prepend(CLoggerRequest(kRequestReset, 1, 1));
    }
}

void CLoggerJobEngine::OnSuitcaseFailure(CommsErrorCode code)
{
    // Identification is not retried; the first failure ends the run.
    LogLine(kWordSuitcaseFailed, {}, code);
    EndRun(kJobFailed);
}

// Tells the user when the port cannot be opened but leaves the job running; the callers log the
// failure and end the run.
bool CLoggerJobEngine::ReopenPort()
{
    if (OpenConfiguredPort())
        return true;
    tw::ui::messageService().showMessage(Caption(kWordError), StatusWord(kWordPortFailed, {}),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
    return false;
}
