#pragma once

#include "comms/CommsSettings.h"
#include "comms/LoggerProtocol.h"
#include "comms/RecordingSetTable.h"
#include "document/LoggerRequest.h"
#include "document/RecordingParams.h"
#include "platform/text/CheckedFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <vector>

class CLoggerAddressTable;
class CLoggerData;
class CLoggerHeader;
class CLoggerJobEngine;
class CLoggerMap;
class CSlotMap;

// What a logger job needs of the window it runs in. The engine calls these on
// the user-interface thread, from its own steps.
class CLoggerJobHost
{
public:
    virtual ~CLoggerJobHost() = default;

    // The status text or the progress figures changed.
    virtual void OnStatusChanged() = 0;
    virtual void OnProgressChanged() = 0;
    // The run is over with this result; the window closes.
    virtual void OnRunEnded(int result) = 0;

    // Suitcases on USB, read one after another. The port is closed while
    // either question is up. Multiple suitcases: IDYES, IDNO or IDCANCEL.
    virtual int AskSuitcaseCount(const QString& text) = 0;
    // Move the cable to the next suitcase: IDOK or IDCANCEL.
    virtual int AskMoveConnector(const QString& text, bool allowCancel) = 0;
    // A USB suitcase holds several recording sets: the user picks the sets
    // and their job files into `table` (IDOK) or gives up. `directory` is
    // the suitcase's directory, with the loggers' names when `withNames`.
    virtual int ChooseRecordingSets(const QByteArray& directory, bool withNames, RecordingSetTable& table) = 0;
};

// Where a job's findings go: the job document's loggers (a job made for no
// document keeps them in a map of its own), and the application's suitcase
// slot table and logger address table.
struct LoggerJobContext
{
    CLoggerMap* loggers = nullptr;
    CSlotMap* slotTable = nullptr;
    CLoggerAddressTable* addresses = nullptr;
    // A run under "Silent" shows no success message.
    bool silent = false;
    // Several recording sets of a USB suitcase each go into a job of their
    // own: the job in use is saved under a path (false: it was not), and a
    // new job takes its place (null: the user kept the old one open).
    std::function<bool(const QString& path)> saveDocument;
    std::function<CLoggerMap*()> openNewDocument;
    // The summary of what a programming job configured, shown modally after
    // a successful run that was asked to show its result; nothing without it.
    std::function<void(const CLoggerJobEngine& job)> showConfiguredLoggers;
};

// The logger job without its window: the queue of CLoggerRequest records, run
// one after another as chains of logger commands on the configured port. The
// engine is the link engine itself; a Qt timer (CCommsTimer) ticks it while a
// transaction runs, and each finished transaction comes back to
// OnTransactionComplete, which parses the reply into the document and starts
// the next step, or ends the request with EndJob.
//
// A run: OpenConfiguredPort when the job is made; AddRequest /
// QueueModeRequests; BeginRun (false: nothing can run, the result is
// kJobFailed); StartRun once the window is up; the steps chain until the
// host is told OnRunEnded(result); FinishRun for the after-work. Results:
// kJobDone, kJobFailed, kJobCancelled, kJobClockMismatch.
//
// Request types (CLoggerRequest::requestType):
//   1 read each logger's header      2 read recording parameters
//   3 cancel marker                  4 set every logger's clock
//   5 program a schedule             6 write ID and site text
//   7, 8, 18 recording downloads     9 read temperature logs
//   10 'R' to all loggers            11 clear the slot table, 'I' to all
//   12, 20 identify the suitcases    17 production details
//   19 one second's pause            0, 13-16 do nothing (fail at once)
// Every request that starts no transaction ends at once, so no run can hang.
class CLoggerJobEngine : public CLoggerProtocol
{
public:
    static constexpr int kJobDone = 256;
    static constexpr int kJobFailed = 257;
    static constexpr int kJobCancelled = 258;
    static constexpr int kJobClockMismatch = 259;
    // Inside EndJob only: run the current request again from its first step.
    static constexpr int kJobRestart = 260;
    enum RequestType : int {
        kRequestHeader = 1,
        kRequestParams = 2,
        kRequestCancel = 3,
        kRequestClock = 4,
        kRequestSchedule = 5,
        kRequestIdentity = 6,
        kRequestDownloadListed = 7,
        kRequestDownloadAll = 8,
        kRequestTemperature = 9,
        kRequestReset = 10,
        kRequestInit = 11,
        kRequestSuitcases = 12,
        kRequestProduction = 17,
        kRequestDirectory = 18,
        kRequestPause = 19,
        kRequestSuitcasesKeepSchedules = 20,
    };
    static constexpr int kMaxRetries = 10;
    // A send the command layer refused; a failure code without a text.
    static constexpr std::int16_t kNotSent = 257;

    // `firstSuitcaseOnly`: a multi-suitcase identification reads only the
    // suitcase connected now. `clockMismatchMode` below 2 ends a run whose
    // loggers disagree on the clock with kJobClockMismatch; 2 or more asks.
    CLoggerJobEngine(const CommsSettings& settings, const LoggerJobContext& context, bool skipDuplicateCheck = false,
                     int clockMismatchMode = 0, bool firstSuitcaseOnly = false);
    ~CLoggerJobEngine() override;

    void SetHost(CLoggerJobHost* host) { m_host = host; }
    const CommsSettings& GetSettings() const { return m_settings; }

    // Opens the configured port with the carriage-return acknowledgement and
    // the settling pause; false when it cannot be opened.
    bool OpenConfiguredPort();
    bool IsPortOpen() const { return m_portOpen; }

    bool AddRequest(const CLoggerRequest& request);
    // The standard identification requests of the sensor type: 0: 1;
    // 3: 11, 12; others: 11, 12, 1 (12 for suitcase 1 from position 0).
    bool QueueModeRequests();
    const QList<CLoggerRequest>& GetQueue() const { return m_queue; }
    const CLoggerRequest& GetCurrentRequest() const { return m_current; }

    // Schedules programmed by request 5 move by the time between `reference`
    // and the moment the job programs the first logger.
    void SetStartTime(qint64 reference);

    // False (and the port-failure line in the log) when the port is closed;
    // otherwise the queue's head becomes the current request.
    bool BeginRun();
    // The window is up: the current request starts.
    void StartRun();
    // The result of the run once it ended (0 before).
    int GetRunResult() const { return m_runResult; }
    bool HasEnded() const { return m_ended; }
    // Cancel: ends the run at once when no transaction runs, else when the
    // running one ends.
    void Cancel();
    // Synchronises the downloaded recordings and shows the error log and,
    // for a success with `showResult` outside "Silent", the result: the read
    // message, or the configured loggers after programming (clocks,
    // schedules, IDs, or an identification or pause after a schedule).
    void FinishRun(int result, bool showResult);
    // Whether a schedule was programmed since the job was made.
    bool HasProgrammedSchedule() const { return m_programmingTimeCaptured; }

    // What the window shows.
    QString GetStatusText() const { return m_status; }
    QString GetTimeRemainingText() const { return m_timeRemaining; }
    // Seconds from the start of the current request to the expected end of
    // the queue, and how far the clock has come.
    qint64 GetProgressRange() const { return m_expectedEnd - m_startTime; }
    qint64 GetProgressPosition() const;

    const QList<QByteArray>& GetErrorLog() const { return m_errorLog; }
    // Shows the log in one box: heading word 371 for 1, 372 for 0, none for
    // other values. Nothing when the log is empty.
    void ShowErrorLog(int headingSelector) const;
    // The heading selector the last request's type asks for (-1: no box).
    static int ErrorLogHeading(int requestType);

    // The suite's box caption: the product name, a blank and a word.
    static QString Caption(int word);
    static QString ProductName();

    // Expected duration of a request, whole seconds.
    qint64 EstimateSeconds(const CLoggerRequest& request) const;
    // The duration table shared by every comms window (types 4, 6, 10, 11,
    // 12, 20; 0 for the others).
    static qint64 BaseEstimateSeconds(int requestType, int sensorType);
    // "Time remaining" text for a number of seconds.
    static QString FormatTimeRemaining(qint64 remainingSeconds);

    // The header or parameter block of a reply in the sensor type's layout;
    // false when the record file does not hold exactly that block.
    bool DecodeHeaderReply(CLoggerHeader& header, const QString& path);
    bool DecodeParamsReply(std::array<CRecordingParams, 32>& params, const QString& path);

    // Whether the last run put headers, recording lists, temperature logs or
    // recordings into the job it fills now since the run began, that job was
    // opened or the run saved it: a run that failed part way keeps them there.
    bool HasChangedJob() const { return m_jobChanged; }
    // Recording keys stored by the run's downloads; FinishRun synchronises
    // each once.
    QList<QByteArray>& DownloadedKeys() { return m_downloadedKeys; }
    // Where the findings go now: a download of several recording sets moves
    // on to a new job for each set.
    CLoggerMap& Loggers() const { return *m_context.loggers; }
    const CSlotMap& SlotTable() const { return *m_context.slotTable; }
    const CLoggerAddressTable& AddressTable() const { return *m_context.addresses; }
    // USB suitcases only (null otherwise): the sets a download takes.
    const RecordingSetTable* GetRecordingSets() const { return m_sets.get(); }

    // A logger ID as the job files it: at most 8 characters, and no leading '0'.
    static QByteArray JobLoggerId(QByteArray id);
    // Unpacks 12-bit samples packed two to three bytes: exactly `samples.size()`
    // samples, reading no byte past `packed`'s end (the rest stay as they are).
    static void UnpackSamples(QByteArrayView packed, std::span<qint16> samples);

    // The count of a temperature ring that is the newest, from the header's
    // write pointer (the last count keeps the ring in its stored order). A
    // memory image turns a pointer at the ring's start or one byte into it
    // to the first count, and keeps the order for pointers outside the ring;
    // a temperature reply turns only a pointer from two bytes into the ring
    // to its end plus two bytes, and keeps the order for every other one.
    static int ImageRingNewest(quint32 writePointer);
    static int ReplyRingNewest(quint32 writePointer);

    // The largest recording a logger holds, and the largest memory image.
    static constexpr quint32 kMaxRecordingSamples = 655360;
    static constexpr qsizetype kMemoryImageBytes = 2 * 1024 * 1024;

protected:
    bool OnTransactionComplete() override;
    void OnProgress(int kind) override;

    // Ends the current request with a result: 256 starts the next queued
    // request or ends the run; 257, 258 and 259 end the run; 260 runs the
    // current request again.
    void EndJob(int result);
    // Starts the current request.
    virtual void StartJob();

    // Downloads (request types 7, 8 and 18).
    void StartDownload();
    void OnDownloadComplete(CommsErrorCode code);
    void SendDirectoryCommand();
    void OnDirectoryReply();
    void ChooseSets(const QByteArray& directory, bool withNames);
    void SendDownloadCommand(bool wake, bool resetRetry);
    void SendRecordingRequest(bool resetRetry);
    void SendMemoryRequest(bool wake, bool resetRetry);
    void OnRecordingReply();
    void OnMemoryImage();
    CLoggerData* StoreImageHeader(const std::vector<std::uint8_t>& image);
    void StoreImageRecordings(CLoggerData& logger, const QByteArray& id, const std::vector<std::uint8_t>& image,
                              quint32 received);
    // Files a downloaded recording under its key.
    void StoreRecording(CLoggerData& logger, const CRecordingParams& directoryEntry, std::span<const qint16> samples);
    bool IsClockRecordUsable(const CLoggerData& logger, const QByteArray& id);
    void OnDownloadFailure(std::int16_t code);
    // After a recording: the next one (unless `nextLogger`), the next logger,
    // or the request's end.
    void ContinueDownload(bool nextLogger);
    // The recording number the download is at, or -1 past the request's list.
    int CurrentRecordingNumber() const;
    // A finished set goes into its job file, and the next set into a new job;
    // false when the run ended.
    bool FinishRecordingSet(bool& nextSet);
    // Suitcases on USB: the current set's names become the suitcase's slots.
    void ApplySetNames();
    void SynchroniseDownloads();

    // Logger selection: sets the current request's suitcase and position.
    bool SelectFirstLogger(bool keepTable);
    // The next logger of the walk; false at its end.
    bool SelectNextLogger();
    // The current logger's ID from the slot or address table.
    QByteArray CurrentLoggerName() const;
    // The ID of every connected logger: each used bus address, or each
    // occupied suitcase slot.
    void ForEachConnectedLogger(const std::function<void(const QByteArray& id)>& visit) const;
    // The request's parameters become 0 .. n-1, n being the most recordings
    // any connected logger of the document holds.
    void FillAllRecordingNumbers(CLoggerRequest& request) const;

    // Sends a command to the current logger's address (or `address`) the way
    // the sensor type needs; false when the command layer refused it.
    bool SendLoggerCommand(char letter, std::uint32_t address, QByteArray data = {}, std::uint8_t parameter = 0);
    std::uint32_t CurrentAddress() const;

    void SetStatus(const QString& text);
    // A word text filled through the checked formatter.
    static QByteArray Word(int number);
    static QString StatusWord(int number, std::initializer_list<tw::text::FormatArgument> arguments);
    // The status of a per-logger step, by sensor type and whether it is a
    // repeat: on a bus (position, ID), in suitcases (suitcase, position, ID),
    // each followed by the repeat number on a repeat.
    void SetLoggerStepStatus(int busWord, int busRetryWord, int suitcaseWord, int suitcaseRetryWord);
    // Appends a line (word text filled, the comms error's text when it has
    // one, and the line end) to the error log.
    void LogLine(int word, std::initializer_list<tw::text::FormatArgument> arguments,
                 std::int16_t errorCode = CommsNoError);
    void LogText(const QByteArray& line);
    // Records the finish time and ends the run.
    void EndRun(int result);
    void ComputeExpectedEnd();
    void UpdateTimeRemaining();
    static qint64 Now();
    bool CanRetry() const { return m_retryCount < kMaxRetries; }
    // Counts one more repeat of the current step.
    void CountRetry();

    // Request steps (identification and reads).
    void ReadHeader(bool resetRetry);
    void OnHeaderReply();
    void OnHeaderFailure(CommsErrorCode code);
    void ReadParams(bool resetRetry);
    void OnParamsReply();
    void OnParamsFailure(CommsErrorCode code);
    void ReadTemperature(bool resetRetry);
    bool ReadTemperatureCounts(const QString& path, std::vector<qint16>& counts);
    void OnTemperatureReply();
    void OnTemperatureFailure(CommsErrorCode code);
    void SendResetCommand();
    void SendInitCommand();
    void IdentifySuitcase();
    void OnChainedSuitcaseReply();
    void OnUsbSuitcaseReply(bool clearSchedules);
    void OnSuitcaseFailure(CommsErrorCode code);
    // False when the run ended (clock mismatch, or No to the question).
    bool CheckClockStamp(const CLoggerHeader& header);
    void NoteTemperatureMissing(std::int16_t code);
    void StoreUsbSuitcase(const std::array<std::uint8_t, 160>& bytes, bool clearSchedules);
    // After the user confirmed several USB suitcases: their identifications
    // (and downloads) go to the head of the queue.
    void QueueFurtherSuitcases();
    bool ReopenPort();
    // Next logger of a per-logger step, or the request's end.
    void ContinueWithNextLogger(void (CLoggerJobEngine::*step)(bool));

    // Request steps (set-up and scheduling).
    void SendClock();
    void ProgramLogger(bool resetRetry);
    void WriteIdentity();
    void WriteProductionDetails();
    bool SendUploadBlock();
    QByteArray BuildScheduleRecords();
    QByteArray BuildIdentityRecords() const;
    QByteArray BuildProductionRecord() const;
    void OnScheduleStored();
    void OnUploadFailure(std::int16_t code);

    CommsSettings m_settings;
    LoggerJobContext m_context;
    // What a job made without a document or tables keeps its findings in.
    std::unique_ptr<CLoggerMap> m_ownLoggers;
    std::unique_ptr<CSlotMap> m_ownSlots;
    std::unique_ptr<CLoggerAddressTable> m_ownAddresses;
    CLoggerJobHost* m_host = nullptr;
    bool m_portOpen = false;

    QList<CLoggerRequest> m_queue;
    CLoggerRequest m_current;
    QString m_status;
    QString m_timeRemaining;
    QList<QByteArray> m_errorLog;
    qint64 m_startTime = 0;
    qint64 m_finishTime = 0;
    qint64 m_expectedEnd = 0;
    bool m_ended = false;
    int m_runResult = 0;

    std::uint16_t m_retryCount = 0;
    bool m_jobChanged = false;
    QList<QByteArray> m_downloadedKeys;
    std::uint16_t m_recordingIndex = 0;
    bool m_skipDuplicateCheck = false;
    bool m_useStartTime = false;
    qint64 m_referenceTime = 0;
    qint64 m_programmingTime = 0;
    bool m_programmingTimeCaptured = false;
    QByteArray m_referenceClock;
    int m_clockMismatchMode = 0;
    bool m_clockCheck = false;
    // Sensor type 3: suitcases read one after another.
    int m_suitcaseCount = 0;
    int m_suitcaseCounter = 0;
    // Read flags by suitcase number (index 0 unused); empty until the user
    // confirmed several suitcases.
    std::vector<int> m_suitcaseRead;
    bool m_firstSuitcaseOnly = false;
    std::uint16_t m_currentSuitcase = 1;
    bool m_multiSuitcase = false;
    // Identifications in a row that met a suitcase read already.
    int m_suitcaseRefusals = 0;
    // The bus scan of request 1 walks every address, not the used ones.
    bool m_busScan = false;
    // Suitcase numbers a chained identification has met.
    std::set<int> m_chainSeen;
    // A logger of the temperature request whose log could not be read.
    bool m_temperatureMissing = false;
    std::unique_ptr<RecordingSetTable> m_sets;
};
