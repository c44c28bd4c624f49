/*
 * Holds a network's pipes, joins, comments and background, finds pipes by their ends, keeps
 * database velocities up to date and saves the network as chunks. WriteChunks and ReadChunk use
 * the same fixed offsets, so a change of layout has to be made in both. Database velocities are
 * fetched inside withVelocitySource, which opens the source before the work and closes it after.
 * The unit of the numbers is not held here but in the application settings, so reading a unit
 * chunk or a failed conversion changes it there.
 */
#include "document/PipeNetwork.h"

#include "common/AppSettings.h"
#include "document/ChunkFile.h"
#include "document/LoggerMap.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>
#include <limits>

namespace {

// Stores the value in little-endian order on any machine. The caller makes sure that the value
// fits in the buffer at that offset, as nothing is checked here.
template <typename T>
void put(QByteArray& buffer, int offset, T value)
{
    qToLittleEndian<T>(value, buffer.data() + offset);
}

// The counterpart of put, equally unchecked: ReadChunk compares the chunk's size with requiredSize
// before it reads a field.
template <typename T>
T get(const QByteArray& buffer, int offset)
{
    return qFromLittleEndian<T>(buffer.constData() + offset);
}

// The type is at 0, the name at 4 and the join id at 12 from the offset. Name and id are both
// written whatever the type, and ends lie 16 bytes apart in a pipe chunk, which leaves the last
// two bytes zero.
void putEnd(QByteArray& buffer, int offset, const PipeEnd& end)
{
    put<qint32>(buffer, offset, end.type);
    CChunkFile::PutTextField(buffer, offset + 4, CPipeNetwork::kNameFieldSize, end.loggerName);
    put<qint16>(buffer, offset + 12, end.joinId);
}

// The type is taken as stored. One that is neither logger nor join makes an end that equals no
// other, so no search by ends finds its pipe.
PipeEnd readEnd(const QByteArray& buffer, int offset)
{
    PipeEnd end;
    end.type = get<qint32>(buffer, offset);
    // Logger IDs are compared without their leading zeros.
    end.loggerName = CLoggerMap::NormaliseId(CChunkFile::ReadTextField(buffer, offset + 4, CPipeNetwork::kNameFieldSize));
    end.joinId = get<qint16>(buffer, offset + 12);
    return end;
}

// "Job Measurement Units": the unit of the open job's numbers.
int jobMeasurementUnits()
{
    // Without application settings the numbers count as metric.
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->jobMeasurementUnits : CAppSettings::kUnitsMetric;
}

void setJobMeasurementUnits(int units)
{
    if (CAppSettings* settings = GetAppSettings())
        settings->jobMeasurementUnits = units;
}

// The least number of bytes a chunk of this type must hold for its fields to be read, or -1 for a
// type that is not part of a network.
int requiredSize(qint32 type)
{
    switch (type) {
    case CPipeNetwork::kJoinChunk: return CPipeNetwork::kJoinChunkSize;
    case CPipeNetwork::kPipeChunk: return CPipeNetwork::kPipeChunkSize;
    case CPipeNetwork::kCommentChunk: return CPipeNetwork::kCommentChunkSize;
    case CPipeNetwork::kRotatedCommentChunk: return CPipeNetwork::kRotatedCommentChunkSize;
    case CPipeNetwork::kBackgroundChunk: return CPipeNetwork::kBackgroundChunkSize;
    case CPipeNetwork::kUnitChunk: return CPipeNetwork::kUnitChunkSize;
    default: return -1;
    }
}

}

CPipeNetwork::CPipeNetwork() = default;

CPipeNetwork::~CPipeNetwork()
{
    ClearResults();
}

bool CPipeNetwork::RemoveAllPipes()
{
    pipes.clear();
    return pipes.isEmpty();
}

bool CPipeNetwork::RemoveAllJoins()
{
    joins.RemoveAll();
    return joins.IsEmpty();
}

// Takes the lowest id not in use, so gaps left by removed joins are filled: with joins 0, 1 and 3
// the answer is 2. The limit keeps the count from running past the 16-bit range.
qint16 CPipeNetwork::GetFreeJoinId() const
{
    qint16 id = 0;
    CLayoutPoint unused;
    while (joins.Lookup(id, unused) && id < std::numeric_limits<qint16>::max())
        ++id;
    return id;
}

bool CPipeNetwork::SetBackground(qint32 shown, const QByteArray& path, qint32 horizontalPercent, qint32 verticalPercent)
{
    backgroundShown = shown;
    backgroundPath = path;
    backgroundHorizontalScale = BoundedBackgroundPercent(horizontalPercent);
    backgroundVerticalScale = BoundedBackgroundPercent(verticalPercent);
    return true;
}

// Applied both to values set by callers and to values read from a file: 0 becomes 1, 250 stays,
// and 2500 becomes 1000.
qint32 CPipeNetwork::BoundedBackgroundPercent(qint32 percent)
{
    return std::clamp<qint32>(percent, 1, 1000);
}

// The first enabled pipe in index order wins when several join the same two ends. When none is
// found, index and reversed are left untouched, so callers have to test the result first.
bool CPipeNetwork::findPipe(const PipeEnd& first, const PipeEnd& second, qsizetype& index, bool& reversed) const
{
    for (qsizetype i = 0; i < pipes.size(); ++i) {
        const PipeRecord& pipe = pipes[i];
        if (!pipe.enabled)
            continue;
        if (pipe.endA == first && pipe.endB == second) {
            index = i;
            reversed = false;
            return true;
        }
        if (pipe.endA == second && pipe.endB == first) {
            index = i;
            reversed = true;
            return true;
        }
    }
    return false;
}

bool CPipeNetwork::FindPipeIndex(const PipeEnd& first, const PipeEnd& second, qint16& index) const
{
    qsizetype found = 0;
    bool reversed = false;
    if (!findPipe(first, second, found, reversed))
        return false;
    index = qint16(found);
    return true;
}

bool CPipeNetwork::GetPipeLengthBetween(const PipeEnd& first, const PipeEnd& second, float& length) const
{
    qsizetype found = 0;
    bool reversed = false;
    if (!findPipe(first, second, found, reversed))
        return false;
    length = pipes[found].length;
    return true;
}

bool CPipeNetwork::GetPipeBetween(const PipeEnd& first, const PipeEnd& second, PipeRecord& pipe, qint16& index) const
{
    qsizetype found = 0;
    bool reversed = false;
    if (!findPipe(first, second, found, reversed))
        return false;
    pipe = pipes[found];
    // The ends are swapped in the caller's copy alone, so that its end A is the first end asked
    // for while the stored pipe keeps its direction.
    if (reversed)
        std::swap(pipe.endA, pipe.endB);
    index = qint16(found);
    return true;
}

// Pipes are compared by their ends and not by index, so a second pipe between the same two ends
// also counts as on the path. Indexes outside the pipe list are skipped, as a path may be older
// than the list.
bool CPipeNetwork::IsPipeOnPath(const PipeRecord& pipe, const QList<qint16>& path) const
{
    for (qint16 index : path) {
        if (index < 0 || index >= pipes.size())
            continue;
        const PipeRecord& onPath = pipes[index];
        if ((onPath.endA == pipe.endA && onPath.endB == pipe.endB)
            || (onPath.endA == pipe.endB && onPath.endB == pipe.endA))
            return true;
    }
    return false;
}

bool CPipeNetwork::IsLoggerOnPath(const QByteArray& loggerName, const QList<qint16>& path) const
{
    // Wrapped as an end so that the comparison follows PipeEnd's rule. That rule is exact, and
    // names read from a file have lost their leading zeros, so the name passed in has to be in the
    // same form.
    const PipeEnd logger(loggerName);
    for (qint16 index : path) {
        if (index >= 0 && index < pipes.size() && (pipes[index].endA == logger || pipes[index].endB == logger))
            return true;
    }
    return false;
}

bool CPipeNetwork::IsJoinOnPath(qint16 joinId, const QList<qint16>& path) const
{
    const PipeEnd join(joinId);
    for (qint16 index : path) {
        if (index >= 0 && index < pipes.size() && (pipes[index].endA == join || pipes[index].endB == join))
            return true;
    }
    return false;
}

// Runs the work only between a successful Open and the Close that follows it. The result is false
// when there is no source, with the error text untouched, or when the source does not open.
bool CPipeNetwork::withVelocitySource(QString* error, const std::function<void()>& use)
{
    if (!m_velocitySource || !m_velocitySource->Open(error))
        return false;
    use();
    m_velocitySource->Close();
    return true;
}

// The result tells whether the source could be read, not whether each pipe got a velocity: single
// rows that fail are recorded in m_velocityFaults. A network without a source has nothing to
// refresh and succeeds.
bool CPipeNetwork::RefreshDatabaseVelocities(QString* error)
{
    m_velocityFaults.clear();
    if (!m_velocitySource)
        return true;
    const bool read = withVelocitySource(error, [this] {
        for (PipeRecord& pipe : pipes) {
            if (!pipe.velocityFromDatabase)
                continue;
            QString why;
            // A pipe whose row gives nothing keeps the velocity it had. Faults are filed by
            // material and diameter range, so pipes that share both share one entry.
            if (const std::optional<float> velocity =
                    m_velocitySource->Velocity(pipe.materialId, pipe.diameterRangeId, &why))
                pipe.soundVelocity = *velocity;
            else
                m_velocityFaults[{pipe.materialId, pipe.diameterRangeId}] = {false, why};
        }
    });
    // The work never ran, so each pair used by a database pipe is marked here with the source's
    // own reason; true sets these entries apart from those of a single row.
    if (!read) {
        const QString why = m_velocitySource->FailureReason();
        for (const PipeRecord& pipe : pipes) {
            if (pipe.velocityFromDatabase)
                m_velocityFaults[{pipe.materialId, pipe.diameterRangeId}] = {true, why};
        }
    }
    return read;
}

// Decides anew which pipes have their velocity from the database, by comparing the present numbers
// with the tables. The flags are cleared first, so if the source cannot be opened all velocities
// count as typed.
void CPipeNetwork::MarkDatabaseVelocities(const SameVelocity& same)
{
    for (PipeRecord& pipe : pipes)
        pipe.velocityFromDatabase = 0;
    withVelocitySource(nullptr, [&] {
        for (PipeRecord& pipe : pipes) {
            const std::optional<float> tables =
                m_velocitySource->Velocity(pipe.materialId, pipe.diameterRangeId, nullptr);
            if (tables && same(pipe.soundVelocity, *tables)) {
                // Takes the table's own number, since the comparison passed in may accept one that
                // is not identical.
                pipe.soundVelocity = *tables;
                pipe.velocityFromDatabase = 1;
            }
        }
    });
}

// Called after the settings have changed to the new unit, with the unit the numbers are still in.
// The database velocities are refreshed before any typed number is multiplied, so that a failure
// can still leave the network as it was.
bool CPipeNetwork::ConvertUnits(int previousUnit, bool convertLengths, QString* error)
{
    if (previousUnit == jobMeasurementUnits())
        return true;
    // Converting the typed numbers while the database ones stay in the old
    // unit would leave a network in two units: nothing moves, and the job
    // goes back to the unit its numbers are in.
    if (!RefreshDatabaseVelocities(error)) {
        setJobMeasurementUnits(previousUnit);
        return false;
    }
    // From unit 0 a length of 100 becomes 100 times kFeetPerMetre, and from unit 1 it becomes 100
    // times kMetresPerFoot. Any other previous unit leaves the factor at 1 and the numbers as they
    // are.
    float factor = 1.0f;
    if (previousUnit == 0)
        factor = kFeetPerMetre;
    else if (previousUnit == 1)
        factor = kMetresPerFoot;
    for (PipeRecord& pipe : pipes) {
        // Database velocities are left to the refresh above, which reads them in the new unit; the
        // factor would convert them a second time.
        if (!pipe.velocityFromDatabase)
            pipe.soundVelocity *= factor;
        if (convertLengths)
            pipe.length *= factor;
    }
    return true;
}

void CPipeNetwork::ClearResults()
{
    // The curve thumbnails go with the last result that shares them.
    leakResults.clear();
}

// Writes joins, pipes, comments, background and unit in that order and stops at the first write
// that fails. Whether a pipe is enabled is not stored, nor are the leak results.
bool CPipeNetwork::WriteChunks(CChunkFile& file) const
{
    if (!file.IsWriting() || !file.IsOpen())
        return true;
    for (const auto& [id, point] : joins) {
        // Filled with zeros, so that bytes no field covers, such as 2 and 3 here, have a fixed
        // value in the file.
        QByteArray chunk(kJoinChunkSize, '\0');
        put<qint16>(chunk, 0, id);
        put<qint32>(chunk, 4, point.x);
        put<qint32>(chunk, 8, point.y);
        if (!file.WriteChunk(kJoinChunk, 0, chunk))
            return false;
    }
    for (const PipeRecord& pipe : pipes) {
        QByteArray chunk(kPipeChunkSize, '\0');
        putEnd(chunk, 0, pipe.endA);
        putEnd(chunk, 16, pipe.endB);
        put<float>(chunk, 32, pipe.length);
        put<float>(chunk, 36, pipe.soundVelocity);
        put<qint32>(chunk, 40, pipe.materialId);
        put<qint32>(chunk, 44, pipe.diameterRangeId);
        put<qint32>(chunk, 48, pipe.velocityFromDatabase);
        if (!file.WriteChunk(kPipeChunk, 0, chunk))
            return false;
    }
    for (const TextComment& comment : textComments) {
        // A comment without rotation goes into the smaller chunk type, which has no orientation
        // field.
        const bool rotated = comment.orientation != 0;
        QByteArray chunk(rotated ? kRotatedCommentChunkSize : kCommentChunkSize, '\0');
        CChunkFile::PutTextField(chunk, 0, kCommentTextSize, comment.text);
        // The file keeps the low 16 bits of the position.
        put<qint16>(chunk, 1024, qint16(comment.x));
        // A position of 4000 comes back unchanged, while one of 70000 is stored as 4464.
        put<qint16>(chunk, 1026, qint16(comment.y));
        if (rotated)
            put<qint16>(chunk, 1028, qint16(comment.orientation));
        if (!file.WriteChunk(rotated ? kRotatedCommentChunk : kCommentChunk, 0, chunk))
            return false;
    }
    // Written once for each network, even when no background is set.
    QByteArray background(kBackgroundChunkSize, '\0');
    // The field must keep its NUL, so a longer path is cut to 255 bytes.
    CChunkFile::PutTextField(background, 0, kBackgroundPathSize - 1, backgroundPath);
    put<qint32>(background, 256, backgroundShown);
    put<qint32>(background, 260, backgroundHorizontalScale);
    put<qint32>(background, 264, backgroundVerticalScale);
    if (!file.WriteChunk(kBackgroundChunk, 0, background))
        return false;
    QByteArray unit(kUnitChunkSize, '\0');
    put<qint32>(unit, 0, jobMeasurementUnits());
    return file.WriteChunk(kUnitChunk, 0, unit);
}

bool CPipeNetwork::ReadChunk(const FileChunk& chunk)
{
    // The test for a negative size has to be there besides the comparison: for an unknown type the
    // required size is -1, which data of any length would satisfy. Longer data than required is
    // accepted and the rest ignored.
    if (chunk.subtype != 0 || requiredSize(chunk.type) < 0 || chunk.data.size() < requiredSize(chunk.type))
        return false;
    const QByteArray& data = chunk.data;
    switch (chunk.type) {
    case kJoinChunk:
        // A later chunk with the same id replaces the earlier point.
        joins[get<qint16>(data, 0)] = CLayoutPoint{get<qint32>(data, 4), get<qint32>(data, 8)};
        break;
    case kPipeChunk: {
        PipeRecord pipe;
        pipe.endA = readEnd(data, 0);
        pipe.endB = readEnd(data, 16);
        pipe.length = UsableMeasure(get<float>(data, 32));
        pipe.soundVelocity = UsableMeasure(get<float>(data, 36));
        pipe.materialId = get<qint32>(data, 40);
        pipe.diameterRangeId = get<qint32>(data, 44);
        pipe.velocityFromDatabase = get<qint32>(data, 48);
        // A pipe that AddPipe turns down makes the whole chunk count as not read.
        if (!AddPipe(pipe))
            return false;
        break;
    }
    case kCommentChunk:
    case kRotatedCommentChunk: {
        TextComment comment;
        comment.text = CChunkFile::ReadTextField(data, 0, kCommentTextSize);
        comment.x = get<qint16>(data, 1024);
        comment.y = get<qint16>(data, 1026);
        // A plain comment gets orientation 0, which makes WriteChunks save it as a plain one
        // again.
        comment.orientation = chunk.type == kRotatedCommentChunk ? get<qint16>(data, 1028) : 0;
        textComments.append(comment);
        break;
    }
    case kBackgroundChunk:
        backgroundPath = CChunkFile::ReadTextField(data, 0, kBackgroundPathSize);
        backgroundShown = get<qint32>(data, 256);
        backgroundHorizontalScale = BoundedBackgroundPercent(get<qint32>(data, 260));
        backgroundVerticalScale = BoundedBackgroundPercent(get<qint32>(data, 264));
        break;
    case kUnitChunk:
        // Lengths and velocities are read in the unit they were saved in; the
        // persistent unit choice stays as it is.
        setJobMeasurementUnits(get<qint32>(data, 0));
        break;
    }
    return true;
}
