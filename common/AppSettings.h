#pragma once

#include "common/GraphStyle.h"
#include "common/PaletteColour.h"
#include "common/RegistrySettings.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class CWordTable;

// "Sensor Type" 3: suitcases on USB, whose links and downloads differ from
// the serial bus and suitcase forms throughout.
constexpr int kUsbSensorType = 3;

// The main program's one settings object: every configuration setting is one
// of its public fields, named after its configuration key. The settings live
// in the configuration-record file "Tidewhirl.cfg" in the current folder
// (record group 0 for the fields, group 71 for the chart look); the registry
// is only a source, imported from when that file is missing or damaged.
// The object also owns the program's word table.
class CAppSettings : public CRegistrySettings
{
public:
    static constexpr char kConfigFileName[] = "Tidewhirl.cfg";
    static constexpr int kWordCount = 899;
    // Words from here on came with later versions of the word file.
    static constexpr int kFirstAddedWord = 709;
    // Word-table texts that show the four configured material names.
    static constexpr int kFirstMaterialWord = 47;
    static constexpr int kPaletteSize = 16;
    static constexpr int kMaterialCount = 255;
    static constexpr int kUnitsMetric = 0;
    static constexpr int kUnitsImperial = 1;

    // Opens (creating when missing) the registry key and loads the word table.
    // Fields get their values from LoadDefaultsAndConfig.
    explicit CAppSettings(tw::settings::Registry& registry = tw::settings::userRegistry());
    ~CAppSettings() override;

    // Every field to its default, then the file: 1 when it was read, 0 when it
    // is missing or damaged (the defaults then stay).
    int LoadDefaultsAndConfig();
    // Writes the file; always 1. When the file cannot be written (its folder
    // is not writable, the disk is full) the old file stays whole, the
    // settings stay in force and the user is told, once a run.
    int SaveConfig();
    static constexpr int kWordConfigNotSaved = 710;
    // "The setting %s in %s is %d bytes long, ...": a text of the file the
    // program does not take.
    static constexpr int kWordConfigTextRefused = 760;
    // The home folder named where the settings could not be saved, when
    // its name cannot be a path of the program's.
    static constexpr int kWordUnnamedHome = 721;
    // The same for the configuration folder XDG_CONFIG_HOME names.
    static constexpr int kWordUnnamedConfigFolder = 833;
    // Tells the user that the settings file named in `where` (with the
    // reason) keeps nothing of this run.
    void ShowNotSaved(const QString& where) override;
    // Keeps the settings for this run only: nothing is saved, and the user
    // is told so once, now; `where` names the place and the reason.
    void KeepForThisRunOnly(const QString& where);
    bool IsKeptForThisRunOnly() const { return m_keptForThisRunOnly; }
    // Makes the folder of "Default Open Path" when the setting holds its
    // default and the folder is missing, as an installation would have; a
    // folder the user chose is never made. A folder that cannot be made
    // leaves start-up as it was: the file dialogs then start elsewhere.
    void MakeDefaultJobFolder() const;
    // Sets one of the texts of ids 0-5 (a path, a material name) to the
    // value the user chose, which is theirs from then on: a text refused at
    // start-up that the field stood in for goes, even where the value
    // chosen is the stand-in itself.
    void ChooseText(QByteArray& field, const QByteArray& value);
    // Reads (0) or writes (1) the field records, then the chart records.
    // 0 only when reading a missing or damaged file.
    int SerializeConfig(int write);
    void SerializeGraphStyles(int write);

    // 0 imports every registry value (1 only when each was read or its
    // default stored); 1 writes the configuration file.
    int ExchangeValues(int flag) override;

    CWordTable* GetWordTable() const { return m_wordTable.get(); }

    const GraphFlags& GetGraphFlags() const { return *m_graphFlags; }
    void SetGraphFlags(const GraphFlags& flags) { *m_graphFlags = flags; }
    const GraphStyleBlock& GetGraphStyles() const { return *m_graphStyles; }
    void SetGraphStyles(const GraphStyleBlock& styles) { *m_graphStyles = styles; }

    // The defaults of the chart look, for the settings' own block or for a
    // working copy of an options page.
    static void SetDefaultGraphFonts(GraphStyleBlock& block);
    static void SetDefaultGraphColours(GraphStyleBlock& block);
    // The palette defaults, then the default chart colours of the own block.
    void SetDefaultPalette();

    // Five shades, darkest first, of the pipe colour of a material id.
    std::array<RgbColour, 5> GetMaterialShades(int materialId) const;

    // Group 0, id 0-5. The two paths are in the file system's encoding
    // (QFile::encodeName), the names in Windows-1252.
    QByteArray pipeMaterialsDatabaseFilename;
    QByteArray defaultOpenPath;
    // "Small Diameter Metal", "Large Diameter Metal", "Plastic", "User Defined":
    // the names the user gave the four materials, by material id 1-4.
    std::array<QByteArray, 4> materialNames;

    // Group 0, id 6-59: see the key table in AppSettings.cpp for each key's
    // registry name, section and defaults.
    qint32 reloadWorkspaceAtStartup = 0;
    qint32 doTemperatureDriftAdjustment = 0;
    qint32 automaticallySaveAfterMajorOperations = 0;
    qint32 softwareMode = 0; // 0 normal, 1 advanced
    qint32 useMultiThread = 0;
    qint32 popupSignificantCorrelations = 0;
    qint32 exhaustiveCorrelationTotalCover = 0;
    qint32 baudRate = 0;
    qint32 sensorType = 0; // 0-3; kUsbSensorType = suitcases on USB
    qint32 portNumber = 0;
    qint32 defaultBusStartAddress = 0; // 1-255
    qint32 defaultBusEndAddress = 0;   // 1-255
    qint32 confirmSynchronisationDetailedSetup = 0;
    qint32 confirmSynchronisationQuickSetup = 0;
    qint32 midPeakSuppression = 0;
    qint32 peakDetectionThreshold = 0;     // percent
    qint32 peakDetectionMethod = 0;        // 0 threshold, 1 number of peaks
    qint32 peakDetectionNumberOfPeaks = 0; // 0-100
    float midpeakWidthSecs = 0;
    float normalPeakWidthSecs = 0;
    qint32 pipeLayoutGridXUnits = 0;
    qint32 pipeLayoutGridYUnits = 0;
    qint32 pipeLayoutPrinterZoomMode = 0;
    qint32 surveySweepPipeDiameter = 0; // diameter-range id
    qint32 surveySweepPipeMaterial = 0; // material id
    qint32 surveySweepPipeSoundVelocity = 0;
    qint32 surveySweepPipeLength = 0;
    qint32 autoGenerateSurveySweepWhenNoLayout = 0;
    qint32 lastPipeDiameterId = 0;
    qint32 lastPipeMaterialId = 0;
    qint32 multiplePathWarnings = 0;
    qint32 measurementUnits = 0; // kUnitsMetric or kUnitsImperial
    qint32 notchFilter = 0;      // Hz
    qint32 sampleFrequency = 0;  // Hz
    qint32 lowPassFilter = 0;
    qint32 numberOfSamples = 0;
    qint32 minutesToSeriesStart = 0;
    qint32 recordingsInSeries = 0;
    qint32 intervalBetweenRecordings = 0;
    qint32 seriesStartTimeMethod = 0;
    qint32 seriesLastPeriodUsed = 0;
    qint32 periodTime1 = 0; // recording durations, seconds
    qint32 periodTime2 = 0;
    qint32 periodTime3 = 0;
    qint32 periodTime4 = 0;
    qint32 repeatSeriesEveryHour = 0;
    qint32 repeatSeriesMode = 0;
    qint32 leakLocationRangeFrom = 0; // confidence percent
    qint32 leakLocationRangeTo = 0;
    qint32 leakLocationRangeRgb = 0; // red in the low byte, then green, then blue
    qint32 leakLocationRangeEnable = 0;
    qint32 outOfBracketsPercent = 0;
    qint32 outOfBracketsRgb = 0;
    qint32 outOfBracketsEnable = 0;
    // Id 60, palette indexes; read from the file but never written to it.
    std::array<qint32, kPaletteSize> graphPalette{};

    // Group 0, id 61-80: these live only in the file.
    qint32 jobMeasurementUnits = 0; // the open job's units
    qint32 surveySweepStarLayout = 0;
    qint32 exhaustiveCorrelationDisplayMode = 0;
    qint32 displayThresholdOnGraph = 0;
    qint32 displayWizardBar = 0;
    qint32 startMaximised = 0;
    // Palette index of the pipe colour by material id.
    std::array<qint32, kMaterialCount> pipeColourPerMaterial{};
    qint32 allLoggerPairsIfPipeLayout = 0;
    qint32 displayHelpBar = 0;
    qint32 monitorUsbPorts = 0;
    qint32 leakLocationRangeBackgroundRgb = 0;
    qint32 outOfBracketsBackgroundRgb = 0;
    qint32 optimiseLeakMarkers = 0;
    float optimiseLeakMarkersDistance = 0; // in the open job's length unit
    qint32 defaultCorrelationGraphType = 0;
    qint32 alwaysDisplayAllRecordings = 0;
    qint32 correlationGraphStyle = 0;
    qint32 automaticallyPerformExhaustiveCorrelation = 0;

    // Kept in memory only: off at every start.
    qint32 allLoggerPairsIfSurveySweep = 0;
    // Kept in memory only: the folder of the exports written under fixed file
    // names (the store-latch counter files); empty means the current folder.
    QByteArray exportFolder;
    // Correlation curves are drawn as signed squares while these are on;
    // nothing turns them off.
    qint32 squareCorrelationCurve = 1;
    qint32 squareSignedCorrelation = 1;

private:
    void SetDefaults();
    int ImportRegistryValues();
    void CopyMaterialNamesToWordTable();
    // The six texts of ids 0-5, in id order.
    std::array<QByteArray*, 6> Texts();
    // Takes the text read for id `index`, or refuses it when it is longer
    // than a registry value the program takes: the line says so, and the
    // default stands in for it for the run.
    void TakeTextRead(int index, const QByteArray& text, const QString& fileName);
    // The text that goes into the file for id `index`: the user's refused
    // one while its stand-in is in force, else the field.
    QByteArray TextToWrite(int index);
    // Writing: 1 only when every record reached the file.
    // A write that fails leaves its reason in `error` (may be null).
    int SerializeConfigIn(const QString& fileName, int write, QString* error = nullptr);
    bool SerializeGraphStylesIn(const QString& fileName, int write, QString* error = nullptr);
    // True when the file now holds every setting.
    bool WriteConfigFile(QString& error);

    std::unique_ptr<CWordTable> m_wordTable;
    std::unique_ptr<GraphFlags> m_graphFlags;
    std::unique_ptr<GraphStyleBlock> m_graphStyles;
    bool m_configNotSavedShown = false;
    // A text of ids 0-5 the program refused, as the user has it, and the
    // default that stands in for it this run. Kept the user's in every file
    // the program writes until the user sets the field anew.
    struct RefusedText
    {
        QByteArray users;
        QByteArray standIn;
    };
    std::array<std::optional<RefusedText>, 6> m_refusedTexts;
    bool m_keptForThisRunOnly = false;
};

// The program's one settings object, stored by start-up; null before.
CAppSettings* GetAppSettings();
void SetAppSettings(CAppSettings* settings);

// The settings part of start-up: creates the settings object, stores it in
// the program-wide pointer and loads the file; when that is missing or
// damaged, imports the registry without an error box and writes the file.
std::unique_ptr<CAppSettings> CreateAppSettings(tw::settings::Registry& registry = tw::settings::userRegistry());
