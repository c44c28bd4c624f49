#include "document/TopographyTextFile.h"

#include "document/LoggerIterator.h"
#include "document/LoggerMap.h"
#include "document/ModelServices.h"
#include "document/PipeNetwork.h"
#include "document/StringTokenizer.h"
#include "document/TextFileReader.h"
#include "document/TextFileWriter.h"
#include "document/TextFormatSupport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace tw::document {

namespace {

constexpr int kWordDeleteLoggerQuestion = 339;
constexpr int kWordDeleteLoggerCaption = 249;

// Lengths and velocities to two decimals; a whole number without them.
QByteArray FormatMeasure(float value)
{
    const QByteArray text = FormatC("%.2f", double {value});
    if (text.contains(".00"))
        return FormatC("%ld", std::lround(double {value}));
    return text;
}

QByteArray FormatEnds(const PipeRecord& pipe, const LoggerRenames& renames)
{
    QByteArray fields;
    for (const PipeEnd* end : {&pipe.endA, &pipe.endB}) {
        const QByteArray name = end->type == PipeEnd::kLogger ? Renamed(end->loggerName, renames) : end->loggerName;
        fields += name + ',' + QByteArray::number(end->joinId) + ',' + QByteArray::number(end->type) + ',';
    }
    return fields;
}

QByteArray FormatPipe(const PipeRecord& pipe, const LoggerRenames& renames)
{
    return FormatEnds(pipe, renames) + QByteArray::number(pipe.diameterRangeId) + ',' + FormatMeasure(pipe.length)
        + ',' + QByteArray::number(pipe.materialId) + ',' + FormatMeasure(pipe.soundVelocity);
}

QByteArray FormatLeak(const LeakResult& leak, const LoggerRenames& renames)
{
    return FormatEnds(leak.pipe, renames) + FormatC("%.2f", double {leak.offset}) + ','
        + FormatC("%.1f", double {leak.confidence}) + ',' + Renamed(leak.pair.loggerA, renames) + ','
        + Renamed(leak.pair.loggerB, renames);
}

// One line per logger name as written. A rename can write two loggers under
// one name: undoing a rename gives the placed logger back the name that the
// unplaced one (still holding its recordings) kept. The reader gives a name
// the place of its last line, so the name is written once, with the place
// of the logger on the layout; the unplaced one's cleared place would move
// the logger to the corner.
QList<QByteArray> LoggerLines(const CLoggerMap& loggers, const LoggerRenames& renames)
{
    struct WrittenName
    {
        qsizetype line = 0;
        bool placed = false;
    };
    QList<QByteArray> lines;
    // By the name as the reader files it.
    std::map<QByteArray, WrittenName> written;
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        const QByteArray name = Renamed(id, renames);
        const QByteArray line = FormatC("%s,%d,%d\n", name.constData(), logger->x, logger->y);
        const bool placed = logger->onLayout != 0;
        const auto [entry, isNew] =
            written.try_emplace(CLoggerMap::NormaliseId(name), WrittenName {lines.size(), placed});
        if (isNew) {
            lines.append(line);
        } else if (placed && !entry->second.placed) {
            lines[entry->second.line] = line;
            entry->second.placed = true;
        }
    }
    return lines;
}

void WriteLayout(CTextFileWriter& file, const CLoggerMap& loggers, const CPipeNetwork& network,
                 const LoggerRenames& renames)
{
    file.WriteLine("[FileType]\n");
    file.WriteLine(QByteArray(kTopographyFileType) + "\n\n");
    file.WriteLine("[Version]\n");
    file.WriteLine(FormatVersionText(kTopographyFileVersion) + "\n\n");
    file.WriteLine("[VeduvUdegers]\nID,X,Y\n");
    for (const QByteArray& line : LoggerLines(loggers, renames))
        file.WriteLine(line);
    file.WriteLine("\n[PipeConnectors]\nID,X,Y,Type\n");
    for (const auto& [joinId, point] : network.joins)
        file.WriteLine(FormatC("%d,%d,%d\n", int {joinId}, point.x, point.y));
    file.WriteLine("\n[Pipes]\nStrID1,IntID1,Type1,StrID2,IntID2,Type2,DmtrID,Length,MtrlID,SndVlcty\n");
    for (const PipeRecord& pipe : network.pipes)
        file.WriteLine(FormatPipe(pipe, renames) + '\n');
    file.WriteLine("\n[Bitmap]\nFilename, Enabled, Horiz scale, Vert scale\n");
    const QByteArray path = network.backgroundPath.isEmpty() ? QByteArray(" ") : network.backgroundPath;
    file.WriteLine(FormatC("%s,%d,%d,%d\n", path.constData(), network.backgroundShown,
                           network.backgroundHorizontalScale, network.backgroundVerticalScale));
    if (network.leakResults.isEmpty())
        return;
    file.WriteLine("\n[Leaks]\nStrID1,IntID1,Type1,StrID2,IntID2,Type2,Pos,Conf,Log1,Log2\n");
    for (const LeakResult& leak : network.leakResults)
        file.WriteLine(FormatLeak(leak, renames) + '\n');
}

// A field as the C library's atoi reads it: its leading number, 0 when it
// has none, held to the int range.
int ToInt(const QByteArray& field)
{
    const long value = std::strtol(field.constData(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

float ToFloat(const QByteArray& field)
{
    const QByteArray text = field.trimmed();
    float value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

struct LoggerPosition
{
    QByteArray id;
    int x = 0;
    int y = 0;
};

// Everything a file gives, gathered before the job's layout is touched.
struct Topography
{
    QList<LoggerPosition> loggers;
    CJoinMap joins;
    QList<PipeRecord> pipes;
    QByteArray backgroundPath;
    qint32 backgroundShown = 0;
    qint32 backgroundHorizontalScale = 100;
    qint32 backgroundVerticalScale = 100;
};

// Reads the lines of a section, each handed to `take`, up to the line that
// holds `nextSection`; false when the file ends first.
template <typename Take>
bool ReadSection(CTextFileReader& file, const char* nextSection, Take take)
{
    QByteArray line;
    file.ReadLine(line);  // the column line
    for (;;) {
        if (!file.ReadLine(line))
            return false;
        if (line.contains(nextSection))
            return true;
        take(CStringTokenizer(line));
        file.SkipBlankLines();
    }
}

PipeEnd ReadEnd(const CStringTokenizer& fields, qint16 first)
{
    PipeEnd end;
    end.loggerName = fields.GetToken(first, ',');
    end.joinId = static_cast<qint16>(ToInt(fields.GetToken(first + 1, ',')));
    end.type = ToInt(fields.GetToken(first + 2, ','));
    // Logger IDs are compared without their leading zeros, as the loggers
    // themselves are stored.
    if (end.type == PipeEnd::kLogger)
        end.loggerName = CLoggerMap::NormaliseId(end.loggerName);
    return end;
}

// The picture line is read as it stands: its path may be blank.
void ReadBackground(CTextFileReader& file, Topography& topography)
{
    QByteArray columns;
    file.ReadLine(columns);
    char buffer[CTextFileReader::kLineBufferSize] = {};
    if (!file.ReadString(buffer, sizeof buffer))
        return;
    QByteArray line(buffer);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // The path is written as it stands and may itself hold commas: the
    // three numbers are the last three fields, the path all before them.
    const QList<QByteArray> fields = line.split(',');
    const qsizetype numbers = std::max<qsizetype>(1, fields.size() - 3);
    const QByteArray path = fields.mid(0, numbers).join(',');
    // A blank path is how the file writes "no picture".
    topography.backgroundPath = path.trimmed().isEmpty() ? QByteArray() : path;
    topography.backgroundShown = ToInt(fields.value(numbers));
    topography.backgroundHorizontalScale = CPipeNetwork::BoundedBackgroundPercent(ToInt(fields.value(numbers + 1)));
    topography.backgroundVerticalScale = CPipeNetwork::BoundedBackgroundPercent(ToInt(fields.value(numbers + 2)));
}

bool ReadTopography(CTextFileReader& file, Topography& topography)
{
    if (!file.ExpectText("[FileType]") || !file.ExpectText(kTopographyFileType) || !file.ExpectText("[Version]"))
        return false;
    float version = 0;
    file.ReadFloat(version);
    file.SkipBlankLines();
    if (version != static_cast<float>(kTopographyFileVersion) || !file.ExpectText("[VeduvUdegers]"))
        return false;
    const bool loggersRead = ReadSection(file, "[PipeConnectors]", [&](const CStringTokenizer& fields) {
        topography.loggers.append({fields.GetToken(0, ','), ToInt(fields.GetToken(1, ',')),
                                   ToInt(fields.GetToken(2, ','))});
    });
    if (!loggersRead)
        return false;
    const bool joinsRead = ReadSection(file, "[Pipes]", [&](const CStringTokenizer& fields) {
        CLayoutPoint& point = topography.joins[static_cast<qint16>(ToInt(fields.GetToken(0, ',')))];
        point.x = ToInt(fields.GetToken(1, ','));
        point.y = ToInt(fields.GetToken(2, ','));
    });
    if (!joinsRead)
        return false;
    const bool bitmapFollows = ReadSection(file, "[Bitmap]", [&](const CStringTokenizer& fields) {
        PipeRecord pipe;
        pipe.endA = ReadEnd(fields, 0);
        pipe.endB = ReadEnd(fields, 3);
        pipe.diameterRangeId = ToInt(fields.GetToken(6, ','));
        pipe.length = CPipeNetwork::UsableMeasure(ToFloat(fields.GetToken(7, ',')));
        pipe.materialId = ToInt(fields.GetToken(8, ','));
        pipe.soundVelocity = CPipeNetwork::UsableMeasure(ToFloat(fields.GetToken(9, ',')));
        topography.pipes.append(pipe);
    });
    // More pipes than a network can index is not a layout the program can use.
    if (topography.pipes.size() > CPipeNetwork::kMaxPipes)
        return false;
    // A file that ends after its pipes has no background picture.
    if (bitmapFollows)
        ReadBackground(file, topography);
    return true;
}

bool IsPipeEnd(const CPipeNetwork& network, const QByteArray& loggerId)
{
    return std::any_of(network.pipes.begin(), network.pipes.end(), [&](const PipeRecord& pipe) {
        return pipe.endA.loggerName == loggerId || pipe.endB.loggerName == loggerId;
    });
}

void ApplyTopography(CLoggerMap& loggers, CPipeNetwork& network, const Topography& topography)
{
    network.RemoveAllPipes();
    network.RemoveAllJoins();
    network.ClearResults();
    network.textComments.clear();
    loggers.ClearLayoutPositions();
    for (const LoggerPosition& position : topography.loggers) {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(position.id, logger);
        logger->onLayout = 1;
        logger->x = position.x;
        logger->y = position.y;
    }
    network.joins = topography.joins;
    for (const PipeRecord& pipe : topography.pipes)
        network.AddPipe(pipe);
    network.SetBackground(topography.backgroundShown, topography.backgroundPath,
                          topography.backgroundHorizontalScale, topography.backgroundVerticalScale);
    // Only loggers that end a pipe stay on the layout.
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (logger->onLayout && !IsPipeEnd(network, id))
            logger->onLayout = 0;
    }
}

PipeEnd RenamedEnd(PipeEnd end, const LoggerRenames& renames)
{
    if (end.type == PipeEnd::kLogger)
        end.loggerName = CLoggerMap::NormaliseId(Renamed(end.loggerName, renames));
    return end;
}

// A rename changes names only: every pipe keeps its exact length and
// velocity, where its velocity comes from and whether it takes part in path
// searches, none of which the file carries whole.
QList<PipeRecord> RenamedPipes(QList<PipeRecord> pipes, const LoggerRenames& renames)
{
    for (PipeRecord& pipe : pipes) {
        pipe.endA = RenamedEnd(pipe.endA, renames);
        pipe.endB = RenamedEnd(pipe.endB, renames);
    }
    return pipes;
}

QList<LeakResult> RenamedResults(QList<LeakResult> results, const LoggerRenames& renames)
{
    for (LeakResult& result : results) {
        result.pipe.endA = RenamedEnd(result.pipe.endA, renames);
        result.pipe.endB = RenamedEnd(result.pipe.endB, renames);
        result.pair = RenamedPair(result.pair, renames);
    }
    return results;
}

// The new names of the loggers that are on the layout now.
QList<QByteArray> PlacedLoggers(const CLoggerMap& loggers, const LoggerRenames& renames)
{
    QList<QByteArray> placed;
    CLoggerIterator iterator(loggers);
    QByteArray id;
    for (const CLoggerData* logger = iterator.GetFirst(id); logger; logger = iterator.GetNext(id)) {
        if (logger->onLayout)
            placed.append(Renamed(id, renames));
    }
    return placed;
}

// The layout as the file gives it, every pipe with the record's defaults
// beyond what the file carries; a file that cannot be used is reported.
TopographyImport ImportTopography(CLoggerMap& loggers, CPipeNetwork& network, const QString& path)
{
    CTextFileReader file(path);
    if (!file.IsOpen()) {
        ShowFileErrorBox(kWordFileCannotBeOpened);
        return TopographyImport::NotOpened;
    }
    Topography topography;
    if (!ReadTopography(file, topography)) {
        ShowFileErrorBox(kWordBadTopographyFile);
        return TopographyImport::FormatError;
    }
    ApplyTopography(loggers, network, topography);
    return TopographyImport::Imported;
}

}

QByteArray Renamed(const QByteArray& name, const LoggerRenames& renames)
{
    const auto found = std::find_if(renames.begin(), renames.end(),
                                    [&](const LoggerRename& rename) { return rename.oldName == name; });
    return found == renames.end() ? name : found->newName;
}

CLoggerPair RenamedPair(CLoggerPair pair, const LoggerRenames& renames)
{
    pair.loggerA = Renamed(pair.loggerA, renames);
    pair.loggerB = Renamed(pair.loggerB, renames);
    return pair;
}

bool WriteTopographyFile(const CLoggerMap& loggers, const CPipeNetwork& network, const QString& path,
                         const LoggerRenames& renames)
{
    return WriteTopographyFile(loggers, network, tw::text::WriteTarget(path), path, renames);
}

bool WriteTopographyFile(const CLoggerMap& loggers, const CPipeNetwork& network, tw::text::WriteTarget target,
                         const QString& path, const LoggerRenames& renames)
{
    CTextFileWriter file(std::move(target));
    if (!file.IsOpen()) {
        ShowFileErrorBox(kWordFileCannotBeWritten, path, file.ErrorString());
        return false;
    }
    WriteLayout(file, loggers, network, renames);
    if (!file.Close()) {
        ShowFileErrorBox(kWordFileCannotBeWritten, path, file.ErrorString());
        return false;
    }
    return true;
}

TopographyImport ReadTopographyFile(CLoggerMap& loggers, CPipeNetwork& network, const QString& path)
{
    const TopographyImport import = ImportTopography(loggers, network, path);
    // The file gives each velocity to two decimals, and not whether it was
    // typed: it is the tables' where the tables' number is written the same.
    if (import == TopographyImport::Imported) {
        network.MarkDatabaseVelocities(
            [](float given, float tables) { return FormatMeasure(given) == FormatMeasure(tables); });
    }
    return import;
}

bool AskToDeleteLogger(const QByteArray& loggerId)
{
    const int answer = tw::ui::messageService().showMessage(
        tw::text::decodeCp1252(WordText(kWordDeleteLoggerCaption)),
        tw::text::decodeCp1252(loggerId + WordText(kWordDeleteLoggerQuestion)), tw::ui::MessageButtons::YesNo,
        tw::ui::MessageIcon::Question);
    return answer == tw::ui::IDYES;
}

IdentityChange ChangeLoggerIdentities(CLoggerMap& loggers, CPipeNetwork& network, const LoggerRenames& renames,
                                      const DeleteLoggerQuestion& askToDelete)
{
    IdentityChange change;
    // A folder of its own in the temporary folder, so that no other program
    // or second run can meet the file; it goes with the folder.
    const QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("tidewhirl-XXXXXX")));
    const QString path = folder.filePath(QString::fromLatin1(kRenameFileName));
    if (!folder.isValid() || !WriteTopographyFile(loggers, network, path, renames))
        return change;
    // The file carries no text comments; they stay where they were placed.
    const QList<TextComment> comments = network.textComments;
    const QList<PipeRecord> pipes = RenamedPipes(network.pipes, renames);
    const QList<LeakResult> results = RenamedResults(network.leakResults, renames);
    const QList<QByteArray> placed = PlacedLoggers(loggers, renames);
    change.import = ImportTopography(loggers, network, path);
    if (change.import != TopographyImport::Imported)
        return change;
    network.textComments = comments;
    network.pipes = pipes;
    // Reading drops the results and the placed loggers that end no pipe;
    // a rename keeps both. A run that walks the pair list goes on along it
    // under the new names.
    network.leakResults = results;
    for (CLoggerPair& pair : network.pairList)
        pair = RenamedPair(pair, renames);
    for (const QByteArray& id : placed) {
        if (CLoggerData* logger = loggers.FindLogger(id))
            logger->onLayout = 1;
    }
    for (const LoggerRename& rename : renames) {
        if (rename.oldName == rename.newName)
            continue;
        CLoggerData* logger = loggers.FindLogger(rename.oldName);
        if (logger && logger->GetRecordingCount() == 0 && !logger->onLayout && askToDelete(rename.oldName)) {
            loggers.RemoveLogger(rename.oldName);
            change.loggersDeleted = true;
        }
    }
    return change;
}

}
