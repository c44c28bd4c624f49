// The logger job's download steps: a USB suitcase's directory of recording
// sets, recordings fetched one by one from loggers on a bus or in chained
// suitcases, and whole memory images of USB suitcase loggers, each split into
// header, recording parameters, temperature log and recordings.

#include "comms/LoggerJobEngine.h"

#include "common/AppSettings.h"
#include "comms/SlotMap.h"
#include "document/LoggerMap.h"
#include "document/TemperatureLog.h"
#include "platform/ui/MessageService.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Numbers of the texts passed to Word, StatusWord and LogLine.
constexpr int kWordBusRecording = 289;
constexpr int kWordSuitcaseRecording = 290;
constexpr int kWordBusRecordingRetry = 291;
constexpr int kWordSuitcaseRecordingRetry = 292;
constexpr int kWordRecordingFailed = 392;
constexpr int kWordRecordingMissing = 393;
constexpr int kWordRecordingError = 395;
constexpr int kWordRecordingIncomplete = 396;
constexpr int kWordHeaderUndecoded = 408;
constexpr int kWordClockRecordUnusable = 409;
constexpr int kWordMemoryUnreadable = 410;
constexpr int kWordDirectoryFailed = 618;
constexpr int kWordReadingDirectory = 619;
constexpr int kWordDownloadingSet = 620;
constexpr int kWordDownloadingSetRetry = 621;

constexpr char kLineEnd[] = "\n\r";

// A recording the logger does not hold: no command is sent for it.
constexpr std::int16_t kNoSuchRecording = 1000;
// Suitcase firmware from which the directory names the loggers of each set.
constexpr int kNamedDirectoryVersion = 113;

// The logger's memory map.
constexpr std::size_t kRecordingTable = 0x4000;
// Each entry starts with a short parameter record; the 32-bit offset of the recording's data
// within the image follows it at kShortSize.
constexpr std::size_t kRecordingTableStride = 32;
constexpr std::size_t kImageHeader = 0x5000;
// Holds the offset at which the last recording ends, since no further table entry marks its end.
constexpr std::size_t kImageDataEnd = 0x52CC;
constexpr std::size_t kTemperatureRing = CTemperatureLog::kRingBaseAddress;

// The caller keeps `offset` and the three bytes after it inside the image.
quint32 wordAt(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    return qFromLittleEndian<quint32>(image.data() + offset);
}

}

// --- Request dispatch ---

void CLoggerJobEngine::StartDownload()
{
    // A directory request needs no logger, so it branches off before one is selected. For a listed
    // download the recording numbers are known from the start, but for a download of everything
    // they are filled in for the selected logger first, and the expected end is computed after
    // that.
    const int type = m_current.requestType;
    if (type == kRequestDirectory) {
        ComputeExpectedEnd();
        // Only suitcases on USB keep recording sets.
        if (m_settings.sensorType != kUsbSensorType)
            return EndJob(kJobDone);
        return SendDirectoryCommand();
    }
    if (type == kRequestDownloadListed)
        ComputeExpectedEnd();
    if (!SelectFirstLogger(true))
        return EndJob(kJobFailed);
    if (type == kRequestDownloadAll) {
        FillAllRecordingNumbers(m_current);
        ComputeExpectedEnd();
    }
    m_recordingIndex = 0;
    SendDownloadCommand(true, true);
}

// Routes the end of a transaction by request and sensor type. A failed directory request ends the
// run at once, while a failed download goes to OnDownloadFailure, which may repeat it.
void CLoggerJobEngine::OnDownloadComplete(CommsErrorCode code)
{
    if (m_current.requestType == kRequestDirectory) {
        if (code != CommsNoError) {
            LogLine(kWordDirectoryFailed, {}, code);
            return EndRun(kJobFailed);
        }
        return OnDirectoryReply();
    }
    if (code != CommsNoError)
        return OnDownloadFailure(code);
    if (m_settings.sensorType == kUsbSensorType)
        OnMemoryImage();
    else
        OnRecordingReply();
}

// --- Directory of recording sets (request 18) ---

namespace {

// Joins the digits into one number: 1, 1, 3 becomes 113. An unknown suitcase counts as version 0
// and so gets the directory form without names.
int suitcaseVersion(const CSlotRecord* record)
{
    if (!record)
        return 0;
    QByteArray digits;
    for (std::uint8_t digit : record->versionDigits)
        digits += QByteArray::number(digit);
    return digits.toInt();
}

}

void CLoggerJobEngine::SendDirectoryCommand()
{
    // The suitcase the identification met is the one whose sets are read.
    m_current.suitcase = qint16(m_currentSuitcase);
    const int version = suitcaseVersion(m_context.slotTable->Find(m_currentSuitcase));
    SetStatus(StatusWord(kWordReadingDirectory, {int(m_currentSuitcase)}));
    // The letter decides the layout of the reply. OnDirectoryReply repeats the same version test
    // to size its buffer, so the two conditions must stay alike.
    if (!SendLoggerCommand(version >= kNamedDirectoryVersion ? 'm' : 'M', 0)) {
        LogLine(kWordDirectoryFailed, {}, kNotSent);
        EndRun(kJobFailed);
    }
}

void CLoggerJobEngine::OnDirectoryReply()
{
    const bool withNames = suitcaseVersion(m_context.slotTable->Find(m_currentSuitcase)) >= kNamedDirectoryVersion;
    QByteArray directory(RecordingDirectory::Records(withNames) * RecordingDirectory::RecordSize(withNames), '\0');
    std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(directory.data()), std::size_t(directory.size()));
    if (ReadBlockData(bytes, true, QString(), false) != 0) {
        // Without its directory the suitcase's sets are unknown: downloading
        // a guessed set would be reported as done with nothing in it.
        LogText(Word(kWordDirectoryFailed) + " the reply could not be read." + kLineEnd);
        return EndRun(kJobFailed);
    }
    ChooseSets(directory, withNames);
}

// Decides which sets to download. A single set is taken without asking; with several, the host
// fills the table with the user's choice, and set number -1 marks an entry not in use.
void CLoggerJobEngine::ChooseSets(const QByteArray& directory, bool withNames)
{
    RecordingSetTable& sets = *m_sets;
    sets.Clear();
    sets.current = 0;
    const int size = RecordingDirectory::RecordSize(withNames);
    // The first word of the second record tells whether there is more than one set: zero means the
    // directory ends after the first.
    const bool several = qFromLittleEndian<quint32>(directory.constData() + size) != 0;
    if (!several) {
        RecordingSetEntry& only = sets.entries[0];
        only.setNumber = 1;
        only.namesPresent = withNames;
        for (int n = 0; withNames && n < RecordingSetEntry::kNames; ++n)
            only.names[std::size_t(n)] = RecordingDirectory::NameAt(directory, 0, n);
        return EndJob(kJobDone);
    }
    // Without a host nobody can choose, which counts as a cancel.
    const int answer = m_host ? m_host->ChooseRecordingSets(directory, withNames, sets) : tw::ui::IDCANCEL;
    if (answer != tw::ui::IDOK || sets.entries[0].setNumber == -1)
        return EndRun(kJobCancelled);
    // Each chosen set becomes a job of its own, the first one included.
    CLoggerMap* fresh = m_context.openNewDocument ? m_context.openNewDocument() : nullptr;
    if (!fresh)
        return EndRun(kJobCancelled);
    // From here on downloads go into the new document, which has no changes to save yet.
    m_context.loggers = fresh;
    m_jobChanged = false;
    EndJob(kJobDone);
}

// Copies the logger names of the current set into the suitcase's slot record. A set without names
// leaves the record untouched.
void CLoggerJobEngine::ApplySetNames()
{
    if (!m_sets)
        return;
    const RecordingSetEntry& entry = m_sets->entries[std::size_t(m_sets->current)];
    if (!entry.namesPresent)
        return;
    CSlotRecord& record = m_context.slotTable->GetOrAdd(m_currentSuitcase);
    record.suitcaseNumber = m_currentSuitcase;
    for (int position = 1; position <= RecordingSetEntry::kNames; ++position) {
        const QByteArray id = JobLoggerId(entry.names[std::size_t(position - 1)]);
        record.SetName(position, id);
        // Positions count from 1 and names from 0. An empty id marks the position as free, which
        // also clears a logger left there by an earlier set.
        record.SetOccupied(position, !id.isEmpty());
    }
}

// Closes the current set and moves on to the next. Returns false when the run has been ended here;
// otherwise `nextSet` tells whether another chosen set follows, and `current` already points at
// it. A set without a path is not saved and gets no new document, but the step to the next one
// still happens.
bool CLoggerJobEngine::FinishRecordingSet(bool& nextSet)
{
    RecordingSetTable& sets = *m_sets;
    const RecordingSetEntry& entry = sets.entries[std::size_t(sets.current)];
    const bool saved = entry.setNumber != -1 && !entry.path.isEmpty();
    // The bound is tested first, because the last entry of the table has no successor to read.
    nextSet = sets.current + 1 < RecordingSetTable::kEntries && sets.entries[std::size_t(sets.current + 1)].setNumber != -1;
    if (saved) {
        // The set's job goes to its file lined up.
        SynchroniseDownloads();
        if (!m_context.saveDocument || !m_context.saveDocument(entry.path)) {
            LogText("The job file " + entry.path.toLocal8Bit() + " could not be saved." + kLineEnd);
            EndRun(kJobFailed);
            return false;
        }
        // Cleared after a successful save; a failed one returns above with the flag still as it
        // was.
        m_jobChanged = false;
        if (nextSet) {
            CLoggerMap* fresh = m_context.openNewDocument ? m_context.openNewDocument() : nullptr;
            if (!fresh) {
                EndRun(kJobCancelled);
                return false;
            }
            m_context.loggers = fresh;
            // The keys belong to the document just saved and must not carry over into the next
            // set's.
            m_downloadedKeys.clear();
        }
    }
    if (nextSet)
        ++sets.current;
    return true;
}

// --- Recordings (requests 7 and 8) ---

void CLoggerJobEngine::SendDownloadCommand(bool wake, bool resetRetry)
{
    if (m_settings.sensorType == kUsbSensorType)
        SendMemoryRequest(wake, resetRetry);
    else
        SendRecordingRequest(resetRetry);
}

// Returns -1 when the index is past the list, which an empty list also gives; the callers treat it
// as no such recording.
int CLoggerJobEngine::CurrentRecordingNumber() const
{
    return m_recordingIndex < m_current.parameters.size() ? m_current.parameters[m_recordingIndex] : -1;
}

void CLoggerJobEngine::SendRecordingRequest(bool resetRetry)
{
    if (resetRetry)
        m_retryCount = 0;
    // The reply is matched to its logger by this name, so it has to stay unchanged until
    // OnRecordingReply has run.
    m_current.text1 = CurrentLoggerName();
    CLoggerData* logger = nullptr;
    m_context.loggers->GetOrAddLogger(m_current.text1, logger);
    // Numbers count from 0 here and from 1 in messages: k = 4 is recording 5 and needs at least
    // five held.
    const int k = CurrentRecordingNumber();
    // A logger holds at most the recordings its 32 parameter records describe.
    if (!logger || k < 0 || k >= CLoggerHeader::kDirectoryEntries || logger->header.recordingsHeld < k + 1)
        return OnDownloadFailure(kNoSuchRecording);
    const int suitcase = m_current.suitcase;
    const int position = m_current.position;
    const QByteArray& id = m_current.text1;
    const int retry = m_retryCount;
    if (m_settings.sensorType == 0) {
        SetStatus(retry ? StatusWord(kWordBusRecordingRetry, {k + 1, position, id, retry})
                        : StatusWord(kWordBusRecording, {k + 1, position, id}));
    } else {
        SetStatus(retry ? StatusWord(kWordSuitcaseRecordingRetry, {k + 1, suitcase, position, id, retry})
                        : StatusWord(kWordSuitcaseRecording, {k + 1, suitcase, position, id}));
    }
    if (!SendLoggerCommand('U', CurrentAddress(), {}, std::uint8_t(k)))
        OnDownloadFailure(kNotSent);
}

// Stores the recording just received and goes on. The logger and recording number are looked up
// again from the job's state, which still describes the request. A reply that cannot be used is
// logged and skipped, not requested again.
void CLoggerJobEngine::OnRecordingReply()
{
    CLoggerData* logger = m_context.loggers->FindLogger(m_current.text1);
    const int k = CurrentRecordingNumber();
    if (!logger || k < 0 || k >= CLoggerHeader::kDirectoryEntries)
        return ContinueDownload(false);
    // The clock record belongs to the logger as a whole, so its remaining recordings are skipped
    // too.
    if (!IsClockRecordUsable(*logger, m_current.text1))
        return ContinueDownload(true);
    const CRecordingParams entry = logger->header.directory[std::size_t(k)];
    // This count comes from the logger's header and is held against the limit before it sizes a
    // buffer. Two samples share three bytes, so 1000 samples need 1500.
    const quint32 count = entry.recordingSamples;
    // The reply must hold exactly the recording: no byte more, none fewer.
    std::vector<std::uint8_t> packed(count <= kMaxRecordingSamples ? count * 3 / 2 : 0);
    if (count > kMaxRecordingSamples || ReadBlockData(packed, true, QString(), true) != 0) {
        LogLine(kWordRecordingIncomplete, {k + 1, m_current.text1});
        return ContinueDownload(false);
    }
    std::vector<qint16> samples(count);
    UnpackSamples(QByteArrayView(packed.data(), qsizetype(packed.size())), samples);
    StoreRecording(*logger, entry, samples);
    ContinueDownload(false);
}

// Unpacks pairs of 12-bit samples from groups of three bytes. The outer bytes are the low parts
// and the middle one holds both high parts, the first sample's in its upper half. Bytes 34 12 56
// give 0x134 = 308 and 0x256 = 598.
void CLoggerJobEngine::UnpackSamples(QByteArrayView packed, std::span<qint16> samples)
{
    // A byte past the end reads as 0, so a group cut short still gives values.
    const auto byteAt = [&packed](std::size_t index) {
        return index < std::size_t(packed.size()) ? int(std::uint8_t(packed[qsizetype(index)])) : 0;
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t group = i / 2 * 3;
        // Samples beyond the packed data keep the value they came with; both callers pass a
        // zero-filled buffer.
        if (group >= std::size_t(packed.size()))
            break;
        const int middle = byteAt(group + 1);
        samples[i] = i % 2 == 0 ? qint16((middle >> 4) * 256 + byteAt(group)) : qint16((middle & 0x0F) * 256 + byteAt(group + 2));
    }
}

// The difference itself is not needed here, just whether one can be formed from the header's clock
// stamps.
bool CLoggerJobEngine::IsClockRecordUsable(const CLoggerData& logger, const QByteArray& id)
{
    quint32 delta = 0;
    if (logger.header.stamps.GetSyncReadDelta(delta))
        return true;
    LogText(Word(kWordClockRecordUnusable) + ' ' + id + kLineEnd);
    return false;
}

// Files a recording under the text of its start time. Downloading the same recording again
// therefore leads to the same key, and Assign overwrites what is held there.
void CLoggerJobEngine::StoreRecording(CLoggerData& logger, const CRecordingParams& directoryEntry,
                                      std::span<const qint16> samples)
{
    const QByteArray key = CDataConvert::FormatDateText(directoryEntry.softwareClockStart);
    m_current.text2 = key;
    // The rate is converted in a copy, so the logger's directory keeps the divisor and a later
    // download does not convert it twice.
    CRecordingParams params = directoryEntry;
    // The logger keeps the rate as a divisor of its sample clock.
    params.sampleFrequency = CDataConvert::DivisorToRate16(directoryEntry.sampleFrequency);
    const CClockSyncRecord& held = logger.header.stamps;
    // The synchronisation and read-out stamps are common to the logger, while the last two values
    // are the recording's own start.
    const CClockSyncRecord stamps(held.syncCounter, held.syncTime, held.readSyncCounter, held.readSyncTime,
                                  directoryEntry.countValue, directoryEntry.rtcStart);
    std::shared_ptr<CRecording> stored;
    logger.GetOrAddRecording(key, stored);
    stored->Assign(CRecording(samples, params, stamps));
    m_jobChanged = true;
    m_downloadedKeys.append(key);
}

// Walks the recording list of one logger, then moves to the next logger until none is left.
// `nextLogger` skips the rest of the list, as after a memory image, which brings all recordings at
// once. Each step starts with a fresh retry count.
void CLoggerJobEngine::ContinueDownload(bool nextLogger)
{
    if (!nextLogger && m_recordingIndex + 1 < m_current.parameters.size()) {
        ++m_recordingIndex;
        return SendDownloadCommand(false, true);
    }
    if (!SelectNextLogger())
        return EndJob(kJobDone);
    m_recordingIndex = 0;
    // The list was filled for the previous logger; this one may hold a different number of
    // recordings.
    if (m_current.requestType == kRequestDownloadAll)
        FillAllRecordingNumbers(m_current);
    // Loggers of one USB suitcase after the first are awake already.
    SendDownloadCommand(false, true);
}

// Repeats the request while retries remain. After that, a recording the logger does not hold is
// logged and passed over, while any other failure ends the run.
void CLoggerJobEngine::OnDownloadFailure(std::int16_t code)
{
    // The code is not looked at yet, so a missing recording takes this way too; its check is
    // repeated without a command being sent.
    if (CanRetry()) {
        CountRetry();
        // Keeps the count just raised, since resetting it here would allow retries without end.
        // The logger is woken again because it may not have heard the last request.
        return SendDownloadCommand(true, false);
    }
    const bool usb = m_settings.sensorType == kUsbSensorType;
    const int k = CurrentRecordingNumber();
    if (code == kNoSuchRecording) {
        if (k >= 0)
            LogLine(kWordRecordingFailed, {k + 1, m_current.text1});
        else
            LogLine(kWordRecordingMissing, {m_current.text1});
        return ContinueDownload(usb);
    }
    if (usb)
        LogLine(kWordMemoryUnreadable, {int(m_current.suitcase), int(m_current.position)}, code);
    else
        LogLine(kWordRecordingError, {k + 1, m_current.text1}, code);
    EndRun(kJobFailed);
}

// --- Memory images (requests 7 and 8 on USB suitcases) ---

void CLoggerJobEngine::SendMemoryRequest(bool wake, bool resetRetry)
{
    if (resetRetry)
        m_retryCount = 0;
    m_current.text1 = CurrentLoggerName();
    // The set number comes from the table that ChooseSets filled, at the entry FinishRecordingSet
    // has advanced to.
    const int set = m_sets->entries[std::size_t(m_sets->current)].setNumber;
    const int suitcase = m_current.suitcase;
    const int position = m_current.position;
    const QByteArray& id = m_current.text1;
    const int retry = m_retryCount;
    SetStatus(retry ? StatusWord(kWordDownloadingSetRetry, {set, suitcase, position, id, retry})
                    : StatusWord(kWordDownloadingSet, {set, suitcase, position, id}));
    CommandArgs args;
    args.letter = 'D';
    // The command carries two data bytes, the logger's position in the suitcase and the low byte
    // of the set number.
    args.data.append(char(position));
    args.data.append(char(set & 0xFF));
    args.wake = wake ? 1 : 0;
    if (!SendUsbCommand(args))
        OnDownloadFailure(kNotSent);
}

// Splits one image into its parts. The header comes first because it names the logger everything
// else is stored under; the recordings come last because they need the directory and the clock
// stamps.
void CLoggerJobEngine::OnMemoryImage()
{
    const quint32 received = GetAnnouncedValue();
    // The buffer has full size whatever arrives, so the tables at fixed offsets can be read from a
    // short image too, with missing bytes as 0.
    std::vector<std::uint8_t> image(std::size_t(kMemoryImageBytes), 0);
    // An image longer than any logger's memory is refused whole.
    if (received > quint32(kMemoryImageBytes)
        || ReadBlockData(std::span(image.data(), received), false, QString(), false) != 0) {
        if (CLoggerData* logger = m_context.loggers->FindLogger(JobLoggerId(m_current.text1)))
            logger->jobFlag1 = 0;
        LogLine(kWordMemoryUnreadable, {int(m_current.suitcase), int(m_current.position)});
        return EndRun(kJobFailed);
    }
    CLoggerData* logger = StoreImageHeader(image);
    // StoreImageHeader has already dealt with the failure, so nothing is logged or ended a second
    // time.
    if (!logger)
        return;
    // Everything in the image belongs to the logger its header names.
    std::array<CRecordingParams, CLoggerHeader::kDirectoryEntries> params;
    for (std::size_t r = 0; r < params.size(); ++r)
        params[r].UnpackShort(image.data() + kRecordingTable + r * kRecordingTableStride);
    // Must follow StoreImageHeader, which replaces the whole header, and precede
    // StoreImageRecordings, which reads this directory.
    logger->header.SetRecordingParams(params);
    logger->jobFlag1 = 1;

    std::vector<qint16> counts(CTemperatureLog::kSamples);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = qFromLittleEndian<qint16>(image.data() + kTemperatureRing + 2 * i);
    logger->temperatureLog = CTemperatureLog::FromLoggerRing(
        std::span<const qint16, CTemperatureLog::kSamples>(counts.data(), CTemperatureLog::kSamples),
        ImageRingNewest(logger->header.temperatureWriteAddress), logger->header, m_settings.sensorType);

    // Without a usable clock record the recordings are left out, but the header, parameters and
    // temperature log stay stored.
    if (IsClockRecordUsable(*logger, m_current.text1))
        StoreImageRecordings(*logger, m_current.text1, image, received);
    ContinueDownload(true);
}

// Turns the logger's write address into the index of the newest count. The address is that of the
// next two-byte count to write, so 10 bytes into the ring means five counts written and index 4.
// An address at the very start gives -1, which is raised to 0.
int CLoggerJobEngine::ImageRingNewest(quint32 writePointer)
{
    // Unsigned on purpose: a pointer below the ring gives a huge offset and
    // so the last count.
    const quint32 half = (writePointer - quint32(kTemperatureRing)) / 2;
    const qint64 newest = qint64(half) - 1;
    return int(std::clamp<qint64>(newest, 0, CTemperatureLog::kSamples - 1));
}

// Decodes the header and makes it the stored header of its logger. Returns null when the download
// must not go on.
CLoggerData* CLoggerJobEngine::StoreImageHeader(const std::vector<std::uint8_t>& image)
{
    CLoggerHeader header;
    if (!header.UnpackStoredHeaderV3(
            QByteArrayView(image.data() + kImageHeader, qsizetype(CLoggerHeader::kStoredHeaderSize)))) {
        LogLine(kWordHeaderUndecoded, {int(m_current.suitcase), int(m_current.position)});
        EndRun(kJobFailed);
        return nullptr;
    }
    // The id in the image takes precedence over the name known for the slot, which serves when the
    // header has none.
    QByteArray id = JobLoggerId(header.loggerId);
    if (id.isEmpty())
        id = JobLoggerId(m_current.text1);
    // Later messages and lookups use this name, so they must follow the id from the image.
    m_current.text1 = id;
    CLoggerData* logger = nullptr;
    if (!m_context.loggers->GetOrAddLogger(id, logger) || !logger) {
        LogLine(kWordMemoryUnreadable, {int(m_current.suitcase), int(m_current.position)});
        EndRun(kJobFailed);
        return nullptr;
    }
    logger->header = header;
    logger->jobFlag0 = 1;
    logger->headerLayout = m_settings.sensorType;
    m_jobChanged = true;
    // The header is already stored at this point, so it remains in the job even if the check stops
    // the download.
    if (m_clockCheck && !CheckClockStamp(header))
        return nullptr;
    return logger;
}

// Cuts the image into recordings. Each runs from its own table offset to that of the next, and the
// last one to the offset at kImageDataEnd.
void CLoggerJobEngine::StoreImageRecordings(CLoggerData& logger, const QByteArray& id,
                                            const std::vector<std::uint8_t>& image, quint32 received)
{
    // The held count is the logger's own figure and may exceed the directory, which limits the
    // loop.
    const std::size_t count = std::min<std::size_t>(logger.header.recordingsHeld, CLoggerHeader::kDirectoryEntries);
    const auto offsetOf = [&](std::size_t r) {
        return wordAt(image, kRecordingTable + r * kRecordingTableStride + CRecordingParams::kShortSize);
    };
    for (std::size_t r = 0; r < count; ++r) {
        const CRecordingParams& entry = logger.header.directory[r];
        const int number = int(r) + 1;
        if (entry.recordingSamples > kMaxRecordingSamples) {
            LogLine(kWordRecordingIncomplete, {number, id});
            continue;
        }
        // Offsets come from the device: only bytes that arrived are read.
        const quint32 start = std::min(offsetOf(r), received);
        // With a start at 40000, the next recording at 43000 and 40900 bytes received, the end
        // becomes 40900: 900 bytes give 600 samples and the rest stay 0.
        const quint32 end = std::min(r + 1 < count ? offsetOf(r + 1) : wordAt(image, kImageDataEnd), received);
        std::vector<qint16> samples(entry.recordingSamples, 0);
        // Reversed offsets, or no bytes where samples are expected, are logged; the recording is
        // still stored with its parameters but without samples. An empty range for zero samples is
        // valid and takes the other branch.
        if (start > end || (start == end && entry.recordingSamples > 0)) {
            LogLine(kWordRecordingIncomplete, {number, id});
            samples.clear();
        } else {
            UnpackSamples(QByteArrayView(image.data() + start, qsizetype(end - start)), samples);
        }
        StoreRecording(logger, entry, samples);
    }
}
