// The job's recording import (279) and exports (285, 145).

#include "app/DefaultFolderFilter.h"
#include "app/ImportFileKind.h"
#include "app/ui/AppWords.h"
#include "app/ui/AssociateDataFileDlg.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RecordingDetailsDlg.h"
#include "common/AppSettings.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/MessageService.h"

#include <QFileInfo>

#include <optional>

namespace {

constexpr int kAdvancedSoftwareMode = 1;
constexpr char kDefaultImportExtension[] = "twr";

// The import chooser's filter: three pairs of description and extension
// from the word table, then WAV files.
QString ImportFilter()
{
    const auto pair = [](const QString& description, const QString& extension) {
        return QStringLiteral("%1 (*.%2)").arg(description, extension);
    };
    return QStringList{pair(AppWord(411), AppWord(412)), pair(AppWord(413), AppWord(414)),
                       pair(AppWord(415), AppWord(416)), pair(QStringLiteral("Wave File"), QStringLiteral("wav"))}
        .join(QStringLiteral(";;"));
}

// The files the user picked to import, starting in the default job folder;
// none when cancelled. A typed name without an extension that names no file
// is taken as a recording text file.
QStringList AskForImportFiles(QWidget* owner)
{
    QString initialName;
    GetDefaultFolderFilter(initialName, QLatin1String(kDefaultImportExtension));
    QStringList paths = tw::ui::messageService().chooseFiles(
        tw::ui::FileRequest {tw::ui::FileRequest::OpenFiles, QString(), initialName, ImportFilter()}, owner);
    for (QString& path : paths) {
        if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
            path += QLatin1Char('.') + QLatin1String(kDefaultImportExtension);
    }
    return paths;
}

// The start time and sample frequency shared by every data file of one
// import.
struct DataFileDetails
{
    QDateTime startTime;
    quint16 sampleFrequency = 0;
};

std::optional<DataFileDetails> AskForDataFileDetails(QWidget* owner)
{
    CRecordingDetailsDlg dialog(owner);
    if (dialog.DoModal() != tw::ui::IDOK)
        return std::nullopt;
    return DataFileDetails {dialog.GetStartTime(), quint16(dialog.GetSampleFrequency())};
}

// One data file into the job as the recording of the logger the user names;
// nothing when the user cancels.
void ImportDataFile(CBellvaneDoc& document, const QString& path, const DataFileDetails& details, QWidget* owner)
{
    CAssociateDataFileDlg dialog(owner);
    dialog.m_fileName = path;
    if (dialog.DoModal() != tw::ui::IDOK)
        return;
    document.ImportDataFile(path, dialog.GetLoggerId(), CDataConvert::FormatDateText(details.startTime),
                            details.sampleFrequency, details.startTime);
}

}

void CDocumentCommands::RegisterImportExportCommands()
{
    onCommand(kCommandImportRecordings, [this] { OnImportRecordings(); });
    onCommand(kCommandExportRecording, [this] { OnExportRecording(); });
    onCommand(kCommandExportRecordingHeaders, [this] { OnExportRecordingHeaders(); });
    onUpdateCommand(kCommandExportRecordingHeaders, [](tw::commands::CommandState& state) {
        state.enable(GetAppSettings() && GetAppSettings()->softwareMode == kAdvancedSoftwareMode);
    });
}

void CDocumentCommands::OnImportRecordings()
{
    const QStringList paths = AskForImportFiles(&m_mainFrame);
    if (paths.isEmpty())
        return;
    CBellvaneDoc& document = *GetCurrentDocument();
    // Each file goes by its own extension; the data files share one start
    // time and frequency, asked for once, before the first of them.
    std::optional<DataFileDetails> details;
    bool detailsAsked = false;
    for (const QString& path : paths) {
        switch (ImportFileKindOf(path)) {
        case ImportFileKind::RecordingText:
            document.ReadRecordingFile(path);
            break;
        case ImportFileKind::Wave:
            document.ImportWaveFile(path);
            break;
        case ImportFileKind::Data:
            if (!detailsAsked) {
                details = AskForDataFileDetails(&m_mainFrame);
                detailsAsked = true;
            }
            if (details)
                ImportDataFile(document, path, *details, &m_mainFrame);
            break;
        }
    }
    document.UpdateAllViews(nullptr, CBellvaneDoc::kHintLoggersChanged);
}

void CDocumentCommands::OnExportRecording()
{
    CBellvaneDoc& document = *GetCurrentDocument();
    if (const std::optional<QByteArray> key = ChooseRecording(document))
        document.ExportRecordingFile(*key);
}

void CDocumentCommands::OnExportRecordingHeaders()
{
    CBellvaneDoc& document = *GetCurrentDocument();
    if (const std::optional<QByteArray> key = ChooseRecording(document))
        document.ExportRecordingHeaders(*key);
}
