// The logger job's set-up steps: clocks set, schedules programmed, IDs, site
// texts and production details written, and the pause between requests.

#include "comms/LoggerJobEngine.h"

#include "common/AppSettings.h"
#include "comms/FrameCodec.h"
#include "comms/SlotMap.h"
#include "document/DataConvert.h"
#include "document/LoggerMap.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Numbers of message texts. The bus texts for identity and failure are filled with the position
// first, while the suitcase ones take the suitcase number before it, so the two kinds are not
// interchangeable.
constexpr int kWordBusIdentity = 121;
constexpr int kWordSuitcaseIdentity = 122;
constexpr int kWordBusProgram = 127;
constexpr int kWordSuitcaseProgram = 128;
constexpr int kWordSettingClocks = 286;
constexpr int kWordBusProgramRetry = 356;
constexpr int kWordSuitcaseProgramRetry = 357;
constexpr int kWordBusProgramFailed = 386;
constexpr int kWordSuitcaseProgramFailed = 387;
constexpr int kWordUsbProgram = 610;
constexpr int kWordUsbProgramRetry = 611;
constexpr int kWordCheckSuitcases = 674;

// The upload frame's buffer; the data of 32 schedule records fits it escaped.
constexpr int kUploadBufferSize = 2000;
constexpr int kScheduleImageOffset = 24;
constexpr int kScheduleEntrySize = 16;
constexpr int kScheduleRecordSize = 16;
// An upload record opens with one of these tag bytes, which tells the kinds of record apart.
constexpr char kScheduleTag = 'F';
constexpr char kSiteTag = 0x0D;
constexpr char kIdTag = 0x12;
constexpr char kProductionTag = 'C';
// The site text and ID sizes leave out the tag byte, so their records are 129 and 9 bytes long;
// the production and schedule record sizes include it.
constexpr int kSiteTextSize = 128;
constexpr int kIdSize = 8;
constexpr int kProductionRecordSize = 14;
// Loggers start recordings on whole multiples of this many seconds.
constexpr qint64 kStartStep = 4;

// The 6 clock bytes of 'S': second, minute, hour, day, month, year - 1900.
QByteArray clockBytes(const QDateTime& now)
{
    // The time is the computer's local time. The year 2024 goes out as 124, and one byte reaches
    // as far as 2155.
    QByteArray bytes(6, '\0');
    bytes[0] = char(now.time().second());
    bytes[1] = char(now.time().minute());
    bytes[2] = char(now.time().hour());
    bytes[3] = char(now.date().day());
    bytes[4] = char(now.date().month());
    bytes[5] = char(now.date().year() - 1900);
    return bytes;
}

// A shift that is not a whole number of start steps goes up to the next one
// (towards zero first, so a negative shift goes down less).
qint64 roundedShift(qint64 seconds)
{
    // Division truncates: 10 becomes 8 and then 12, 8 stays 8, and -10 becomes -8 and then -4.
    return seconds % kStartStep == 0 ? seconds : (seconds / kStartStep) * kStartStep + kStartStep;
}

}

// --- Clocks (request 4) ---

void CLoggerJobEngine::SendClock()
{
    SetStatus(StatusWord(kWordSettingClocks, {}));
    if (!SendLoggerCommand('S', 0, clockBytes(QDateTime::currentDateTime())))
        EndJob(kJobFailed);
}

// --- Schedules (request 5) ---

void CLoggerJobEngine::ProgramLogger(bool resetRetry)
{
    // True starts a fresh logger; OnUploadFailure passes false so that the count carries on. This
    // comes before the status, which picks its wording by the count.
    if (resetRetry)
        m_retryCount = 0;
    // Taken anew for each logger: the look-up below, the copy in OnScheduleStored and the failure
    // line all use this ID.
    m_current.text1 = CurrentLoggerName();
    if (m_settings.sensorType == kUsbSensorType) {
        const int suitcase = m_current.suitcase;
        SetStatus(m_retryCount ? StatusWord(kWordUsbProgramRetry, {suitcase, int(m_retryCount)})
                               : StatusWord(kWordUsbProgram, {suitcase}));
    } else {
        SetLoggerStepStatus(kWordBusProgram, kWordBusProgramRetry, kWordSuitcaseProgram, kWordSuitcaseProgramRetry);
    }
    const QByteArray& id = m_current.text1;
    // BuildScheduleRecords uses these numbers unchecked, as offsets into the packed image and as
    // indexes into the schedule array, so a bad one must be stopped here.
    if (m_current.parameters.size() > CLoggerHeader::kScheduleEntries
        || std::any_of(m_current.parameters.begin(), m_current.parameters.end(),
                       [](qint16 k) { return k < 0 || k >= CLoggerHeader::kScheduleEntries; })) {
        // Ends the run without going through the retries, because the same list would be refused
        // again.
        LogText("The schedule asks for entries the loggers do not have (0 to 31, at most 32 of them).\n\r");
        return EndRun(kJobFailed);
    }
    // Only a logger whose header the job has read can be programmed.
    const CLoggerData* logger = id.isEmpty() ? nullptr : m_context.loggers->FindLogger(id);
    if (!logger || !logger->jobFlag0)
        return OnUploadFailure(kJobFailed);
    if (m_settings.sensorType == kUsbSensorType)
        m_current.position = 0;
    if (!SendUploadBlock())
        OnUploadFailure(kNotSent);
}

// Packs the whole header into its device image, then picks out the listed entries and re-codes
// each as a 16-byte record. With a start time in use it also changes the current header and clears
// the flag, so a retry sends the same times instead of shifting them again.
QByteArray CLoggerJobEngine::BuildScheduleRecords()
{
    QByteArray image;
    m_current.header.PackDeviceHeader(image);
    qint64 shift = 0;
    if (m_useStartTime)
        shift = roundedShift(m_programmingTime - m_referenceTime);
    QByteArray records;
    for (qint16 k : std::as_const(m_current.parameters)) {
        // Entry 2, for example, begins at byte 24 + 2 * 16 = 56 of the image.
        auto* entry = reinterpret_cast<uchar*>(image.data()) + kScheduleImageOffset + k * kScheduleEntrySize;
        if (m_useStartTime) {
            // The shifted time goes back into the image, for the record built below, and into the
            // header, from which OnScheduleStored updates the logger's data.
            const QDateTime start = CDataConvert::UnpackLoggerTime(entry + 10).addSecs(shift);
            CDataConvert::PackLoggerTime(start, entry + 10);
            m_current.header.schedule[std::size_t(k)].startTime = start;
        }
        // The record holds the tag, the entry number, then entry bytes 0 to 3, 4, 6, 8 to 9 and 10
        // to 15. Entry bytes 5 and 7 are not sent, which makes room for the tag and number within
        // 16 bytes.
        QByteArray record(kScheduleRecordSize, '\0');
        record[0] = kScheduleTag;
        record[1] = char(k & 0xFF);
        std::copy_n(entry, 4, record.begin() + 2);
        record[6] = char(entry[4]);
        record[7] = char(entry[6]);
        std::copy_n(entry + 8, 2, record.begin() + 8);
        std::copy_n(entry + 10, 6, record.begin() + 10);
        records += record;
    }
    // Every later logger gets the schedule as shifted for the first.
    m_useStartTime = false;
    return records;
}

// Joins both records into 138 bytes. Longer texts are cut and shorter ones padded with zeros, so a
// text of full length has no zero after it.
QByteArray CLoggerJobEngine::BuildIdentityRecords() const
{
    QByteArray site(1 + kSiteTextSize, '\0');
    site[0] = kSiteTag;
    const QByteArray text = m_current.text3.left(kSiteTextSize);
    std::copy(text.begin(), text.end(), site.begin() + 1);
    QByteArray id(1 + kIdSize, '\0');
    id[0] = kIdTag;
    const QByteArray name = m_current.text1.left(kIdSize);
    std::copy(name.begin(), name.end(), id.begin() + 1);
    return site + id;
}

QByteArray CLoggerJobEngine::BuildProductionRecord() const
{
    QByteArray record(kProductionRecordSize, '\0');
    record[0] = kProductionTag;
    // Keeps the low 16 bits and sends the low byte first: 1000 (0x03E8) goes out as E8 03.
    const auto serial = std::uint16_t(m_current.valueB);
    record[9] = char(serial & 0xFF);
    record[10] = char(serial >> 8);
    CDataConvert::PackLoggerDate(QDateTime::currentDateTime(), reinterpret_cast<uchar*>(record.data()) + 11);
    return record;
}

// Builds the records for the current request, escapes them into a data frame and passes that along
// with the 'W' command. The request type must be set beforehand, since any type other than
// schedule or identity yields a production record. False means the command was not sent.
bool CLoggerJobEngine::SendUploadBlock()
{
    QByteArray records;
    switch (m_current.requestType) {
    case kRequestSchedule:
        records = BuildScheduleRecords();
        break;
    case kRequestIdentity:
        records = BuildIdentityRecords();
        break;
    default:
        records = BuildProductionRecord();
        break;
    }
    QByteArray frame;
    int position = AllocFrameBuffer(frame, kUploadBufferSize);
    int total = 0;
    EscapeInto(frame, position, reinterpret_cast<const std::uint8_t*>(records.constData()), int(records.size()), total);
    int frameStart = 0;
    int frameLength = 0;
    FinishDataFrame(frame, position, total, frameStart, frameLength, false);
    // The finished frame is only a part of the larger buffer, so just that stretch is handed over.
    return SendLoggerCommand('W', CurrentAddress(), frame.mid(frameStart, frameLength));
}

// Brings the loggers' held headers into line with what was just uploaded, then moves on to the
// next logger or ends the job.
void CLoggerJobEngine::OnScheduleStored()
{
    const auto copySchedule = [this](const QByteArray& id) {
        if (CLoggerData* logger = id.isEmpty() ? nullptr : m_context.loggers->FindLogger(id)) {
            // Only the entries that were sent change.
            for (qint16 k : std::as_const(m_current.parameters))
                logger->header.schedule[std::size_t(k)] = m_current.header.schedule[std::size_t(k)];
        }
    };
    if (m_settings.sensorType != kUsbSensorType) {
        // Must come before ProgramLogger, which replaces the ID with the next logger's.
        copySchedule(m_current.text1);
        if (SelectNextLogger())
            return ProgramLogger(true);
        return EndJob(kJobDone);
    }
    // A suitcase on USB programs all its loggers with one command.
    ForEachConnectedLogger(copySchedule);
    EndJob(kJobDone);
}

void CLoggerJobEngine::OnUploadFailure(std::int16_t code)
{
    // Only schedules are tried again; a failed identity or production upload goes straight to the
    // log. The retry is counted first so that the new status shows its number.
    if (m_current.requestType == kRequestSchedule && CanRetry()) {
        CountRetry();
        return ProgramLogger(false);
    }
    if (m_settings.sensorType == 0)
        LogLine(kWordBusProgramFailed, {int(m_current.position), m_current.text1}, code);
    else
        LogLine(kWordSuitcaseProgramFailed, {int(m_current.suitcase), int(m_current.position), m_current.text1}, code);
    if (m_multiSuitcase)
        LogText(QByteArray("\n\r") + Word(kWordCheckSuitcases) + "\n\r");
    EndRun(kJobFailed);
}

// --- Identity and production details (requests 6 and 17) ---

void CLoggerJobEngine::WriteIdentity()
{
    // SendUploadBlock takes the site text and ID from the current job data, so both must be filled
    // in before this step.
    if (m_settings.sensorType == 0)
        SetStatus(StatusWord(kWordBusIdentity, {int(m_current.position)}));
    else
        SetStatus(StatusWord(kWordSuitcaseIdentity, {int(m_current.suitcase), int(m_current.position)}));
    if (!SendUploadBlock())
        OnUploadFailure(kNotSent);
}

void CLoggerJobEngine::WriteProductionDetails()
{
    if (m_settings.sensorType == 0) {
        SetStatus(QStringLiteral("Uploading production details\n\r(Position %1)").arg(m_current.position));
    } else {
        SetStatus(QStringLiteral("Uploading production details\n\r(Suitcase %1, Position %2)")
                      .arg(m_current.suitcase)
                      .arg(m_current.position));
    }
    // A failed send is logged and ends the run, as the retry path is for schedules only.
    if (!SendUploadBlock())
        OnUploadFailure(kNotSent);
}
