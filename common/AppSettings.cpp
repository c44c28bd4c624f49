#include "common/AppSettings.h"

#include "common/TaggedFile.h"
#include "common/WordSentence.h"
#include "common/WordTable.h"
#include "platform/settings/PathBytes.h"
#include "platform/settings/SettingsFile.h"
#include "platform/settings/UserHome.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/RegularFile.h"
#include "platform/text/SafeSave.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

CAppSettings* g_appSettings = nullptr;

constexpr quint8 kFieldGroup = 0;
constexpr quint8 kGraphGroup = 71;

// Float defaults are given as the bits the registry stores.
constexpr qint32 kBitsOfOneHundredth = 0x3C23D70A; // 0.01f
constexpr qint32 kBitsOfOne = 0x3F800000;          // 1.0f

const char kProductSection[] = "";
const char kComms[] = "Comms";
const char kGraph[] = "Graph";
const char kPipeLayout[] = "Pipe Layout";
const char kRecording[] = "Default Recording Settings";
const char kColours[] = "Colours";

// The English names of the four materials: registry value names, defaults,
// and the texts of words 47-50 until the user renames them.
const std::array<QByteArray, 4> kMaterialNames = {"Small Diameter Metal", "Large Diameter Metal", "Plastic",
                                                  "User Defined"};

// Record sizes of the six texts of group 0 (ids 0-5), terminator included.
constexpr std::array<int, 6> kTextRecordSizes = {200, 200, 100, 100, 100, 100};

constexpr std::array<qint32, CAppSettings::kPaletteSize> kDefaultPalette = {2, 3, 4, 1, 5, 14, 10, 9,
                                                                          8, 11, 12, 13, 7, 6, 0, 15};
constexpr std::array<qint32, 12> kDefaultPipeColours = {0, 7, 4, 6, 8, 5, 1, 10, 9, 3, 2, 12};
constexpr std::array<quint8, 8> kDefaultLineColours = {3, 5, 1, 6, 8, 4, 9, 12};

enum class KeyKind { Int, Float, Palette, PipeColours };

// One numeric key of group 0. Keys without a registry name live only in the
// file; the palette's sixteen registry values are named separately.
struct NumberKey
{
    quint8 id;
    KeyKind kind;
    const char* registryName;
    const char* section;
    qint32 fileDefault;
    qint32 registryDefault;
    qint32 CAppSettings::*intField;
    float CAppSettings::*floatField;
};

constexpr NumberKey intKey(quint8 id, const char* name, const char* section, qint32 fileDefault,
                           qint32 registryDefault, qint32 CAppSettings::*field)
{
    return {id, KeyKind::Int, name, section, fileDefault, registryDefault, field, nullptr};
}

constexpr NumberKey fileKey(quint8 id, qint32 fileDefault, qint32 CAppSettings::*field)
{
    return {id, KeyKind::Int, nullptr, nullptr, fileDefault, fileDefault, field, nullptr};
}

constexpr NumberKey floatKey(quint8 id, const char* name, const char* section, qint32 defaultBits,
                             float CAppSettings::*field)
{
    return {id, KeyKind::Float, name, section, defaultBits, defaultBits, nullptr, field};
}

using S = CAppSettings;

// Every numeric key of group 0 in id order (ids 62 and 65 are not used).
const NumberKey kNumberKeys[] = {
    intKey(6, "Reload Workspace At Startup", kProductSection, 0, 0, &S::reloadWorkspaceAtStartup),
    intKey(7, "Do Temperature Drift Adjustment", kProductSection, 0, 0, &S::doTemperatureDriftAdjustment),
    intKey(8, "Automatically Save After Major Operations", kProductSection, 0, 0,
           &S::automaticallySaveAfterMajorOperations),
    intKey(9, "Software Mode", kProductSection, 0, 0, &S::softwareMode),
    intKey(10, "Use Multi-thread", kProductSection, 0, 0, &S::useMultiThread),
    intKey(11, "Popup Significant Correlations", kProductSection, 0, 0, &S::popupSignificantCorrelations),
    intKey(12, "Exhaustive Correlation Total Cover", kProductSection, 1, 1, &S::exhaustiveCorrelationTotalCover),
    intKey(13, "Baud Rate", kComms, 115200, 115200, &S::baudRate),
    intKey(14, "Sensor Type", kComms, 2, 2, &S::sensorType),
    intKey(15, "Port Number", kComms, 1, 1, &S::portNumber),
    intKey(16, "Default Bus Start Address", kComms, 1, 1, &S::defaultBusStartAddress),
    intKey(17, "Default Bus End Address", kComms, 2, 2, &S::defaultBusEndAddress),
    intKey(18, "Confirm Synchronisation (Detailed Setup)", kComms, 1, 1, &S::confirmSynchronisationDetailedSetup),
    intKey(19, "Confirm Synchronisation (Quick Setup)", kComms, 0, 0, &S::confirmSynchronisationQuickSetup),
    intKey(20, "Mid-peak Suppression", kGraph, 1, 1, &S::midPeakSuppression),
    intKey(21, "Peak Detection Threshold", kGraph, 60, 60, &S::peakDetectionThreshold),
    intKey(22, "Peak Detection Method", kGraph, 1, 1, &S::peakDetectionMethod),
    intKey(23, "Peak Detection Number of Peaks", kGraph, 1, 1, &S::peakDetectionNumberOfPeaks),
    floatKey(24, "Midpeak Width (secs)", kGraph, kBitsOfOneHundredth, &S::midpeakWidthSecs),
    floatKey(25, "Normal Peak Width (secs)", kGraph, kBitsOfOneHundredth, &S::normalPeakWidthSecs),
    intKey(26, "Pipe Layout Grid X Units", kPipeLayout, 10, 10, &S::pipeLayoutGridXUnits),
    intKey(27, "Pipe Layout Grid Y Units", kPipeLayout, 10, 10, &S::pipeLayoutGridYUnits),
    intKey(28, "Pipe Layout Printer Zoom Mode", kPipeLayout, 1, 1, &S::pipeLayoutPrinterZoomMode),
    intKey(29, "Pipe Layout Grid Survey Sweep Pipe Diameter", kPipeLayout, 62, 61, &S::surveySweepPipeDiameter),
    intKey(30, "Pipe Layout Grid Survey Sweep Pipe Material", kPipeLayout, 2, 2, &S::surveySweepPipeMaterial),
    intKey(31, "Pipe Layout Grid Survey Sweep Pipe Sound Velocity", kPipeLayout, 1250, 1280,
           &S::surveySweepPipeSoundVelocity),
    intKey(32, "Pipe Layout Grid Survey Sweep Pipe Length", kPipeLayout, 100, 1000, &S::surveySweepPipeLength),
    intKey(33, "Auto-generate Survey Sweep When No Layout", kPipeLayout, 0, 0,
           &S::autoGenerateSurveySweepWhenNoLayout),
    intKey(34, "Last Pipe Diameter ID", kPipeLayout, 62, 0, &S::lastPipeDiameterId),
    intKey(35, "Last Pipe Material ID", kPipeLayout, 2, 0, &S::lastPipeMaterialId),
    intKey(36, "Multiple Path Warnings", kPipeLayout, 1, 1, &S::multiplePathWarnings),
    intKey(37, "Measurement Units", kPipeLayout, 0, 0, &S::measurementUnits),
    intKey(38, "Notch Filter", kRecording, 50, 50, &S::notchFilter),
    intKey(39, "Sample Frequency", kRecording, 4800, 4800, &S::sampleFrequency),
    intKey(40, "Low Pass Filter", kRecording, 2048, 2048, &S::lowPassFilter),
    intKey(41, "Number of Samples", kRecording, 40000, 40000, &S::numberOfSamples),
    intKey(42, "Minutes To Series Start", kRecording, 15, 15, &S::minutesToSeriesStart),
    intKey(43, "Recordings In Series", kRecording, 5, 5, &S::recordingsInSeries),
    intKey(44, "Interval Between Recordings", kRecording, 15, 15, &S::intervalBetweenRecordings),
    intKey(45, "Series Start Time Method", kRecording, 0, 0, &S::seriesStartTimeMethod),
    intKey(46, "Series Last Period Used", kRecording, 0, 0, &S::seriesLastPeriodUsed),
    intKey(47, "Period Time 1", kRecording, 10, 10, &S::periodTime1),
    intKey(48, "Period Time 2", kRecording, 20, 20, &S::periodTime2),
    intKey(49, "Period Time 3", kRecording, 30, 30, &S::periodTime3),
    intKey(50, "Period Time 4", kRecording, 60, 60, &S::periodTime4),
    intKey(51, "Repeat Series Every Hour", kRecording, 24, 24, &S::repeatSeriesEveryHour),
    intKey(52, "Repeat Series Mode", kRecording, 0, 0, &S::repeatSeriesMode),
    intKey(53, "Leak location range from", kColours, 68, 68, &S::leakLocationRangeFrom),
    intKey(54, "Leak location range to", kColours, 100, 100, &S::leakLocationRangeTo),
    intKey(55, "Leak location range rgb", kColours, 255, 255, &S::leakLocationRangeRgb), // red
    intKey(56, "Leak location range enable", kColours, 1, 1, &S::leakLocationRangeEnable),
    intKey(57, "Out of Brackets Percent", kColours, 5, 5, &S::outOfBracketsPercent),
    // The file's orange (255, 176, 100) is lighter than the registry's (255, 128, 0).
    intKey(58, "Out of Brackets rgb", kColours, 6598911, 33023, &S::outOfBracketsRgb),
    intKey(59, "Out of Brackets enable", kColours, 1, 1, &S::outOfBracketsEnable),
    {60, KeyKind::Palette, nullptr, kColours, 0, 0, nullptr, nullptr},
    fileKey(61, 0, &S::jobMeasurementUnits),
    fileKey(63, 0, &S::surveySweepStarLayout),
    fileKey(64, 0, &S::exhaustiveCorrelationDisplayMode),
    fileKey(66, 0, &S::displayThresholdOnGraph),
    fileKey(67, 1, &S::displayWizardBar),
    fileKey(68, 1, &S::startMaximised),
    {69, KeyKind::PipeColours, nullptr, nullptr, 0, 0, nullptr, nullptr},
    fileKey(70, 0, &S::allLoggerPairsIfPipeLayout),
    fileKey(71, 1, &S::displayHelpBar),
    fileKey(72, 0, &S::monitorUsbPorts),
    fileKey(73, 13421823, &S::leakLocationRangeBackgroundRgb), // (255, 204, 204)
    fileKey(74, 13034239, &S::outOfBracketsBackgroundRgb),     // (255, 226, 198)
    fileKey(75, 0, &S::optimiseLeakMarkers),
    {76, KeyKind::Float, nullptr, nullptr, kBitsOfOne, kBitsOfOne, nullptr, &S::optimiseLeakMarkersDistance},
    fileKey(77, 0, &S::defaultCorrelationGraphType),
    fileKey(78, 1, &S::alwaysDisplayAllRecordings),
    fileKey(79, 10, &S::correlationGraphStyle),
    fileKey(80, 1, &S::automaticallyPerformExhaustiveCorrelation),
};

void setNumber(CAppSettings& settings, const NumberKey& key, qint32 bits)
{
    if (key.kind == KeyKind::Int)
        settings.*key.intField = bits;
    else if (key.kind == KeyKind::Float)
        settings.*key.floatField = std::bit_cast<float>(bits);
}

// A real setting read from the file or the registry that is not a finite
// number of its range takes its default: the peak widths are at least 0,
// the marker optimisation distance is above 0 (a normal float).
void keepRealsInRange(CAppSettings& settings)
{
    for (const NumberKey& key : kNumberKeys) {
        if (key.kind != KeyKind::Float)
            continue;
        const float value = settings.*key.floatField;
        const bool distance = key.floatField == &S::optimiseLeakMarkersDistance;
        const float lowest = distance ? std::numeric_limits<float>::min() : 0.0f;
        if (!std::isfinite(value) || value < lowest)
            setNumber(settings, key, key.fileDefault);
    }
}

// The caller's memory a key's record is read into or written from.
void* numberData(CAppSettings& settings, const NumberKey& key)
{
    switch (key.kind) {
    case KeyKind::Int:
        return &(settings.*key.intField);
    case KeyKind::Float:
        return &(settings.*key.floatField);
    case KeyKind::Palette:
        return settings.graphPalette.data();
    case KeyKind::PipeColours:
        return settings.pipeColourPerMaterial.data();
    }
    return nullptr;
}

int elementCount(const NumberKey& key)
{
    switch (key.kind) {
    case KeyKind::Palette:
        return CAppSettings::kPaletteSize;
    case KeyKind::PipeColours:
        return CAppSettings::kMaterialCount;
    default:
        return 1;
    }
}

// Settings that name a fixed folder get Linux defaults: the pipe-materials
// database beside the program, jobs in the home folder. The program's
// folder is named by its own bytes, whatever they are.
QByteArray defaultDatabaseFilename()
{
    QByteArray folder = tw::settings::ProgramFolderBytes();
    if (folder.isEmpty())
        folder = QFile::encodeName(QCoreApplication::applicationDirPath());
    return folder + (folder.endsWith('/') ? "" : "/") + "PipeMaterials.db";
}

QByteArray defaultJobFolder()
{
    // A home folder the program cannot name has no job folder in it.
    if (!tw::settings::HomeIsNamed())
        return QByteArray();
    return QFile::encodeName(QDir::home().filePath("Tidewhirl"));
}

// A text in its record: zero-padded to the record's size, or, when it does
// not fit that with its terminator, just as long as the text and the
// terminator, so that no text is ever cut. Texts that fit keep the record
// sizes of the file's layout, so that any reader of that layout takes them.
QByteArray textRecord(const QByteArray& text, int size)
{
    QByteArray record = text;
    record.append(QByteArray(std::max<qsizetype>(size - text.size(), 1), '\0'));
    return record;
}

// The text of a record read: up to its terminator, or all of it.
QByteArray textOfRecord(const QByteArray& record, int bytesRead)
{
    return QByteArray(record.constData(), qsizetype(qstrnlen(record.constData(), size_t(bytesRead))));
}

// A chart font as its 181-byte record: the fields at the offsets the Windows
// logical font had them, the face name from byte 53.
constexpr int kFontRecordSize = 181;
constexpr int kFontHeightOffset = 0;
constexpr int kFontWeightOffset = 28;
constexpr int kFontItalicOffset = 48;
constexpr int kFontUnderlineOffset = 49;
constexpr int kFontStrikeOutOffset = 50;
constexpr int kFontCharSetOffset = 52;
constexpr int kFontFaceOffset = 53;
using FontRecord = std::array<char, kFontRecordSize>;

FontRecord fontRecord(const GraphFont& font)
{
    FontRecord record{};
    qToLittleEndian<qint32>(font.height, record.data() + kFontHeightOffset);
    qToLittleEndian<qint32>(font.weight, record.data() + kFontWeightOffset);
    record[kFontItalicOffset] = char(font.italic);
    record[kFontUnderlineOffset] = char(font.underline);
    record[kFontStrikeOutOffset] = char(font.strikeOut);
    record[kFontCharSetOffset] = char(font.charSet);
    std::memcpy(record.data() + kFontFaceOffset, font.faceName.data(), font.faceName.size());
    return record;
}

GraphFont fontOfRecord(const FontRecord& record)
{
    GraphFont font;
    font.height = qFromLittleEndian<qint32>(record.data() + kFontHeightOffset);
    font.weight = qFromLittleEndian<qint32>(record.data() + kFontWeightOffset);
    font.italic = quint8(record[kFontItalicOffset]);
    font.underline = quint8(record[kFontUnderlineOffset]);
    font.strikeOut = quint8(record[kFontStrikeOutOffset]);
    font.charSet = quint8(record[kFontCharSetOffset]);
    font.SetFaceName(QByteArray(record.data() + kFontFaceOffset,
                                qsizetype(qstrnlen(record.data() + kFontFaceOffset, font.faceName.size()))));
    return font;
}

// Line styles are pen styles 0-4 and widths 1-4 pixels; anything else read
// from a file falls back to a solid line one pixel wide.
void correctLines(GraphStyleBlock& block)
{
    for (quint8& style : block.lineStyles)
        if (qint8(style) < 0 || qint8(style) > 4)
            style = 0;
    for (quint8& width : block.lineWidths)
        if (qint8(width) < 1 || qint8(width) > 4)
            width = 1;
}

// Sound, and with records up to its end: nothing a patch could land behind.
bool isSoundConfigFile(const QByteArray& image)
{
    return CTaggedFile::CheckSum(image) == CTaggedFile::checkSound && CTaggedFile::EndOfRecords(image) == image.size();
}

// The home or configuration folder that cannot be named, in the sentence
// of the user's language; empty when both can.
QString UnnamedSettingsFolderText(const CWordTable& words)
{
    if (const QString home = tw::settings::UnnamedHomeName(); !home.isEmpty())
        return tw::words::WordSentence(words.GetString(CAppSettings::kWordUnnamedHome), home);
    if (const QString config = tw::settings::UnnamedConfigFolderName(); !config.isEmpty())
        return tw::words::WordSentence(words.GetString(CAppSettings::kWordUnnamedConfigFolder), config);
    return QString();
}

}

CAppSettings* GetAppSettings()
{
    return g_appSettings;
}

void SetAppSettings(CAppSettings* settings)
{
    g_appSettings = settings;
}

std::unique_ptr<CAppSettings> CreateAppSettings(tw::settings::Registry& registry)
{
    auto settings = std::make_unique<CAppSettings>(registry);
    SetAppSettings(settings.get());
    if (const QString unnamed = UnnamedSettingsFolderText(*settings->GetWordTable()); !unnamed.isEmpty())
        settings->KeepForThisRunOnly(unnamed);
    if (settings->LoadDefaultsAndConfig() == 0) {
        settings->Load(false);
        // A value the import refused stands in the file as a default: the
        // registry keeps the user's, and the next run reads it again.
        if (!settings->HasRefusedValues())
            settings->SaveConfig();
    }
    // The file keeps the unit of the job that was open when it was last
    // written; no job is open at start.
    settings->jobMeasurementUnits = settings->measurementUnits;
    return settings;
}

CAppSettings::CAppSettings(tw::settings::Registry& registry)
    : CRegistrySettings(registry),
      m_wordTable(std::make_unique<CWordTable>()),
      m_graphFlags(std::make_unique<GraphFlags>()),
      m_graphStyles(std::make_unique<GraphStyleBlock>())
{
    m_productName = "Tidewhirl";
    OpenKey(0);
    m_wordTable->Load({{QStringLiteral("twhlword"), 0, kWordCount, kFirstAddedWord}});
    ::SetWordTable(m_wordTable.get());
    // The texts may be what could not be read, so the sentence is not one of them.
    for (const QString& refusal : m_wordTable->Refusals())
        tw::ui::messageService().showMessage(QString::fromLatin1(m_productName),
                                             QStringLiteral("A file of the program's texts could not be read. ")
                                                 + refusal,
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
}

CAppSettings::~CAppSettings()
{
    // Nothing may reach the table or the settings through the program-wide
    // pointers once they are gone.
    if (::GetWordTable() == m_wordTable.get())
        ::SetWordTable(nullptr);
    if (g_appSettings == this)
        g_appSettings = nullptr;
}

void CAppSettings::SetDefaults()
{
    m_refusedTexts = {};
    pipeMaterialsDatabaseFilename = defaultDatabaseFilename();
    defaultOpenPath = defaultJobFolder();
    materialNames = kMaterialNames;
    for (const NumberKey& key : kNumberKeys)
        setNumber(*this, key, key.fileDefault);
    jobMeasurementUnits = measurementUnits;
    SetDefaultGraphFonts(*m_graphStyles);
    SetDefaultPalette();
    *m_graphFlags = GraphFlags{1, 1, 1, 0};
    pipeColourPerMaterial.fill(0);
    std::copy(kDefaultPipeColours.begin(), kDefaultPipeColours.end(), pipeColourPerMaterial.begin());
    allLoggerPairsIfSurveySweep = 0;
    squareCorrelationCurve = 1;
    squareSignedCorrelation = 1;
}

int CAppSettings::LoadDefaultsAndConfig()
{
    SetDefaults();
    if (SerializeConfig(0) == 0)
        return 0;
    CopyMaterialNamesToWordTable();
    return 1;
}

void CAppSettings::CopyMaterialNamesToWordTable()
{
    for (int i = 0; i < int(materialNames.size()); ++i)
        m_wordTable->SetString(kFirstMaterialWord + i, materialNames[i]);
}

void CAppSettings::KeepForThisRunOnly(const QString& where)
{
    m_keptForThisRunOnly = true;
    m_configNotSavedShown = true;
    ShowNotSaved(where);
}

void CAppSettings::MakeDefaultJobFolder() const
{
    if (m_keptForThisRunOnly || defaultOpenPath != defaultJobFolder())
        return;
    const QString folder = QFile::decodeName(defaultOpenPath);
    // Only the folder itself: a home folder that is missing is not ours to make.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
}

int CAppSettings::SaveConfig()
{
    QString error;
    if (WriteConfigFile(error))
        return 1;
    if (!m_configNotSavedShown) {
        m_configNotSavedShown = true;
        // The file and the system's reason, so that a full disk or a folder
        // without rights can be told apart.
        ShowNotSaved(QStringLiteral("%1 (%2)").arg(QFileInfo(kConfigFileName).absoluteFilePath(), error));
    }
    return 1;
}

void CAppSettings::ShowNotSaved(const QString& where)
{
    tw::ui::messageService().showMessage(QString::fromLatin1(m_productName),
                                         tw::words::WordSentence(m_wordTable->GetString(kWordConfigNotSaved), where),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
}

int CAppSettings::SerializeConfig(int write)
{
    if (!write)
        return SerializeConfigIn(kConfigFileName, write);
    QString error;
    WriteConfigFile(error);
    return 1;
}

bool CAppSettings::WriteConfigFile(QString& error)
{
    if (m_keptForThisRunOnly)
        return false;
    const QString existing = tw::text::resolvePathIgnoringCase(kConfigFileName);
    if (existing.isEmpty())
        return SerializeConfigIn(kConfigFileName, 1, &error) != 0;
    // A file that leads onto the open job is refused as such before it is
    // read, however large the job; one that is no regular file, or far too
    // large for settings, is left as it is. One its user may not write is
    // kept as the user has it, which is no write the run refused.
    error = tw::settings::SettingsFile::SaveRefusal(existing);
    if (!error.isEmpty())
        return false;
    const std::optional<QByteArray> image = tw::text::readRegularFile(existing, CTaggedFile::kMaxFileSize, &error);
    if (!image)
        return false;
    if (isSoundConfigFile(*image))
        return SerializeConfigIn(kConfigFileName, 1, &error) != 0;

    // A damaged file is never patched: records would land behind whatever
    // the damage left, and the file might never pass its check again. It is
    // written whole elsewhere and then put in place of the old one.
    QTemporaryDir scratch;
    const QString fresh = scratch.filePath(kConfigFileName);
    if (!scratch.isValid() || !SerializeConfigIn(fresh, 1, &error))
        return false;
    const std::optional<QByteArray> written = tw::text::readRegularFile(fresh, CTaggedFile::kMaxFileSize, &error);
    return written && tw::text::saveFileAtomically(existing, *written, &error);
}

int CAppSettings::SerializeConfigIn(const QString& fileName, int write, QString* error)
{
    const std::array<QByteArray*, 6> texts = Texts();
    // Read, a record may be as long as any a file can hold.
    std::array<QByteArray, 6> records;
    std::array<TaggedField*, 6> textFields {};
    TaggedFieldList fields;
    for (int i = 0; i < int(texts.size()); ++i) {
        records[i] = write ? textRecord(TextToWrite(i), kTextRecordSizes[i]) : QByteArray(TaggedRecord::maxPayload, '\0');
        textFields[i] = &fields.add(kFieldGroup, quint8(i), records[i].data(), 1, int(records[i].size()));
    }
    for (const NumberKey& key : kNumberKeys) {
        // The palette is read from a file that holds it but never written.
        if (key.kind == KeyKind::Palette && write)
            continue;
        fields.add(kFieldGroup, key.id, numberData(*this, key), 4, elementCount(key));
    }

    int result = 1;
    if (write) {
        result = CTaggedFile::WriteRecords(fileName, fields, true, error) ? 1 : 0;
    } else if (CTaggedFile::ReadRecords(fileName, fields) == -1) {
        result = 0;
    } else {
        // A text the file does not hold keeps its default.
        for (int i = 0; i < int(texts.size()); ++i)
            if (textFields[i]->bytesRead > 0)
                TakeTextRead(i, textOfRecord(records[i], textFields[i]->bytesRead), fileName);
        keepRealsInRange(*this);
        // The palette's first eight entries colour the graph lines unless
        // the chart records say otherwise.
        for (int i = 0; i < int(m_graphStyles->lineColours.size()); ++i)
            m_graphStyles->lineColours[i] = quint8(graphPalette[i]);
    }
    // The first failure's reason is the one kept.
    const bool stylesWritten = SerializeGraphStylesIn(fileName, write, result ? error : nullptr);
    return write && !stylesWritten ? 0 : result;
}

std::array<QByteArray*, 6> CAppSettings::Texts()
{
    return {&pipeMaterialsDatabaseFilename, &defaultOpenPath, &materialNames[0],
            &materialNames[1], &materialNames[2], &materialNames[3]};
}

void CAppSettings::TakeTextRead(int index, const QByteArray& text, const QString& fileName)
{
    QByteArray& field = *Texts()[size_t(index)];
    if (text.size() < kValueBufferSize) {
        field = text;
        return;
    }
    m_refusedTexts[size_t(index)] = RefusedText {text, field};
    const QByteArray name = index == 0   ? QByteArray("Pipe Materials Database Filename")
                            : index == 1 ? QByteArray("Default Open Path")
                                         : kMaterialNames[size_t(index - 2)];
    const QByteArray line = tw::text::formatChecked(
        m_wordTable->GetString(kWordConfigTextRefused),
        {name, QFile::encodeName(QFileInfo(fileName).absoluteFilePath()), text.size(), kValueBufferSize - 1});
    tw::ui::messageService().showMessage(QString::fromLatin1(m_productName), tw::text::decodeCp1252(line),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Warning);
}

void CAppSettings::ChooseText(QByteArray& field, const QByteArray& value)
{
    const std::array<QByteArray*, 6> texts = Texts();
    const auto chosen = std::find(texts.begin(), texts.end(), &field);
    if (chosen != texts.end())
        m_refusedTexts[size_t(chosen - texts.begin())].reset();
    field = value;
}

QByteArray CAppSettings::TextToWrite(int index)
{
    std::optional<RefusedText>& refused = m_refusedTexts[size_t(index)];
    const QByteArray& field = *Texts()[size_t(index)];
    // A text the user sets anew is theirs from then on.
    if (refused && field != refused->standIn)
        refused.reset();
    return refused ? refused->users : field;
}

void CAppSettings::SerializeGraphStyles(int write)
{
    SerializeGraphStylesIn(kConfigFileName, write);
}

bool CAppSettings::SerializeGraphStylesIn(const QString& fileName, int write, QString* error)
{
    GraphFlags& flags = *m_graphFlags;
    GraphStyleBlock& block = *m_graphStyles;
    FontRecord textFont = fontRecord(block.textFont);
    FontRecord axisFont = fontRecord(block.axisFont);

    TaggedFieldList fields;
    const auto addBytes = [&fields](quint8 id, quint8* data, int count) {
        fields.add(kGraphGroup, id, data, 1, count);
    };
    addBytes(1, &flags.showGrid, 1);
    addBytes(2, &flags.textNotes, 1);
    addBytes(4, &flags.cursorLine, 1);
    fields.add(kGraphGroup, 7, textFont.data(), 1, kFontRecordSize);
    fields.add(kGraphGroup, 8, axisFont.data(), 1, kFontRecordSize);
    addBytes(9, block.lineColours.data(), int(block.lineColours.size()));
    addBytes(16, block.lineStyles.data(), int(block.lineStyles.size()));
    addBytes(17, &block.axisColour, 1);
    addBytes(18, &block.backgroundColour, 1);
    addBytes(19, &block.gridColour, 1);
    addBytes(20, &block.textColour, 1);
    addBytes(40, block.lineWidths.data(), int(block.lineWidths.size()));
    addBytes(41, &block.axisLineStyle, 1);
    addBytes(42, &block.axisLineWidth, 1);
    addBytes(43, &block.gridLineStyle, 1);
    addBytes(44, &block.gridLineWidth, 1);
    addBytes(45, &block.currentSeriesOverride, 1);
    addBytes(46, &block.currentSeriesLineStyle, 1);
    addBytes(47, &block.currentSeriesLineWidth, 1);
    addBytes(48, &block.secondSeriesOverride, 1);
    addBytes(49, &block.secondSeriesLineStyle, 1);
    addBytes(50, &block.secondSeriesLineWidth, 1);
    addBytes(54, &block.plotBackgroundStyle, 1);
    addBytes(55, &flags.fontScaling, 1);

    if (write)
        return CTaggedFile::WriteRecords(fileName, fields, true, error);
    CTaggedFile::ReadRecords(fileName, fields);
    // The records started as the current fonts, so a font missing from the
    // file stays as it was.
    block.textFont = fontOfRecord(textFont);
    block.axisFont = fontOfRecord(axisFont);
    correctLines(block);
    return true;
}

int CAppSettings::ExchangeValues(int flag)
{
    return flag == 0 ? ImportRegistryValues() : SaveConfig();
}

int CAppSettings::ImportRegistryValues()
{
    // A text refused is kept as the user has it, for the file.
    const auto keepRefused = [this](int index, const QByteArray& name, const char* section) {
        if (const std::optional<QByteArray> users = RefusedString(name, section))
            m_refusedTexts[size_t(index)] = RefusedText {*users, *Texts()[size_t(index)]};
    };
    bool allRead = StringValue(false, pipeMaterialsDatabaseFilename, "Pipe Materials Database Filename",
                               defaultDatabaseFilename(), kProductSection);
    keepRefused(0, "Pipe Materials Database Filename", kProductSection);
    allRead &= StringValue(false, defaultOpenPath, "Default Open Path", defaultJobFolder(), kProductSection);
    keepRefused(1, "Default Open Path", kProductSection);
    for (int i = 0; i < int(materialNames.size()); ++i) {
        allRead &= LanguageStringValue(false, materialNames[i], kMaterialNames[i]);
        keepRefused(2 + i, kMaterialNames[size_t(i)], "Language Strings");
    }
    CopyMaterialNamesToWordTable();

    // Sections in their registry order: the two graph floats follow the
    // recording settings, then come the colours and the palette.
    const auto importKey = [this, &allRead](const NumberKey& key) {
        if (key.kind == KeyKind::Float) {
            allRead &= FloatValue(false, this->*key.floatField, key.registryName, quint32(key.registryDefault),
                                  key.section);
        } else {
            allRead &= DwordValue(false, this->*key.intField, key.registryName, key.registryDefault, key.section);
        }
    };
    const auto registryKeys = [](KeyKind kind, int firstId, int lastId) {
        std::vector<const NumberKey*> keys;
        for (const NumberKey& key : kNumberKeys)
            if (key.registryName && key.kind == kind && key.id >= firstId && key.id <= lastId)
                keys.push_back(&key);
        return keys;
    };
    for (const NumberKey* key : registryKeys(KeyKind::Int, 6, 52))
        importKey(*key);
    for (const NumberKey* key : registryKeys(KeyKind::Float, 24, 25))
        importKey(*key);
    for (const NumberKey* key : registryKeys(KeyKind::Int, 53, 59))
        importKey(*key);
    for (int i = 0; i < kPaletteSize; ++i) {
        const QByteArray name = "Graph Palette Colour " + QByteArray::number(i + 1);
        allRead &= DwordValue(false, graphPalette[i], name, kDefaultPalette[i], kColours);
    }
    keepRealsInRange(*this);
    jobMeasurementUnits = measurementUnits;
    return allRead ? 1 : 0;
}

void CAppSettings::SetDefaultGraphFonts(GraphStyleBlock& block)
{
    for (GraphFont* font : {&block.textFont, &block.axisFont}) {
        *font = GraphFont{};
        font->height = 14;
        font->SetFaceName("Arial");
    }
}

void CAppSettings::SetDefaultGraphColours(GraphStyleBlock& block)
{
    block.lineColours = kDefaultLineColours;
    block.lineStyles.fill(0);
    block.lineWidths.fill(1);
    block.axisColour = 0;
    block.backgroundColour = 15;
    block.gridColour = 7;
    block.textColour = 0;
    block.axisLineStyle = 0;
    block.axisLineWidth = 1;
    block.gridLineStyle = 2; // dotted
    block.gridLineWidth = 1;
    block.currentSeriesOverride = 0;
    block.currentSeriesLineStyle = 0;
    block.currentSeriesLineWidth = 1;
    block.secondSeriesOverride = 0;
    block.secondSeriesLineStyle = 0;
    block.secondSeriesLineWidth = 1;
    block.plotBackgroundStyle = 2;
}

void CAppSettings::SetDefaultPalette()
{
    graphPalette = kDefaultPalette;
    SetDefaultGraphColours(*m_graphStyles);
}

std::array<RgbColour, 5> CAppSettings::GetMaterialShades(int materialId) const
{
    const bool known = materialId >= 0 && materialId < kMaterialCount;
    return ComputeColourShades(known ? pipeColourPerMaterial[materialId] : -1);
}
