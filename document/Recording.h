#pragma once

#include "document/ClockSyncRecord.h"
#include "document/DataConvert.h"
#include "document/RecordingParams.h"


#include <optional>
#include <span>
#include <vector>

// One run of a sound logger: its 16-bit samples, the parameters it was taken
// with, the clock stamps that line it up with other loggers' recordings of
// the same scheduled time, and the result of that lining up.
class CRecording : public CDataConvert
{
public:
    CRecording();
    // Copies as many samples as the parameters give; when fewer are supplied
    // the recording holds (and its parameters count) only those.
    CRecording(std::span<const qint16> samples, const CRecordingParams& params, const CClockSyncRecord& stamps);

    CRecording(const CRecording&) = delete;
    CRecording& operator=(const CRecording&) = delete;

    void Assign(const CRecording& other);

    const std::vector<qint16>& GetSamples() const { return m_samples; }
    // Takes the samples, sets the parameters' count and the sample range.
    void SetSamples(std::vector<qint16> samples);
    qint16 GetMinimum() const { return m_minimum; }
    qint16 GetMaximum() const { return m_maximum; }

    // The stamps' synchronisation-to-read-back delta, 0 when it cannot be formed.
    quint32 GetSyncReadDelta() const;
    // Sync counter minus read-sync counter as shown to the user; equal
    // counters give 4294967295.
    quint32 GetSyncCounterDifference() const;

    // Amplification of the recording from its gain bytes; a zero gain byte
    // (imported and hand-made recordings) gives 1.
    quint16 GetGainFactorSingleStage() const;
    quint16 GetGainFactorTwoStage() const;

    // Lines this recording up with the reference logger's recording of the
    // same key: sets the sync start offset and returns the samples left
    // after it. When the offset would reach past the end, the offset is 0
    // and a message (naming the reference logger) goes to `message`, or to
    // the user at once when no output is given.
    quint32 ComputeSyncOffset(const CClockSyncRecord& referenceStamps, float referenceVersion, float ownVersion,
                              const QByteArray& referenceLoggerId, QByteArray* message = nullptr);

    // Clock drift against the reference recording over 24 hours:
    // "<counter difference> - (<seconds> Seconds)".
    QByteArray FormatClockDrift(const CRecording& reference) const;

    // Header item `index` (0 to kHeaderItemCount - 1) as the header table
    // export and the logger details list show it: its name (nameOnly) or its
    // value text, spaces turned into "_" unless keepSpaces. `width` receives
    // the column width in units of four characters. Item 0 is the logger ID
    // given; item 17, the clock drift, is measured against `second` (0 without
    // one). None, with width 0, past the last item.
    static constexpr int kHeaderItemCount = 18;
    std::optional<QByteArray> FormatHeaderItems(int index, const QByteArray& loggerId, bool nameOnly,
                                                bool keepSpaces, int& width, const CRecording* second) const;

    CRecordingParams params;
    CClockSyncRecord stamps;
    quint32 syncStartOffset = 0;     // samples skipped to line up with the reference logger
    quint32 commonUsableLength = 0;  // samples from the offset that every recording of the key has

private:
    void ComputeRange();

    std::vector<qint16> m_samples;
    qint16 m_minimum = 0;
    qint16 m_maximum = 0;
};
