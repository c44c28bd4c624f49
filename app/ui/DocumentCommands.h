#pragma once

#include "platform/commands/CommandRouter.h"
#include "platform/commands/CommandTarget.h"

#include <QByteArray>

#include <optional>

class CBellvaneDoc;
class QString;
namespace tw::docview {
class Frame;
}
class CMainFrame;
class QMdiArea;

// The commands that reach the open job: the framework's Close, Save and
// Save As, the document's own commands, and the commands that open the job's
// chart windows as children of the main frame. Routed after the active view,
// whichever of the job's windows is active, since one job is open at a time.
class CDocumentCommands : public tw::commands::CommandTarget
{
public:
    static constexpr int kCommandClose = 57602;
    static constexpr int kCommandSave = 57603;
    static constexpr int kCommandSaveAs = 57604;
    // Commands that open the job's chart windows as children of the main frame.
    static constexpr int kCommandTemperature = 141;
    static constexpr int kCommandLoggerDetails = 143;
    static constexpr int kCommandNoiseEnergy = 32804;
    static constexpr int kCommandPairCorrelation = 291;
    // The Logger Identities dialog of the job's layout.
    static constexpr int kCommandLoggerIdentities = 146;
    // Sets every logger's clock, in a logger job made for no document.
    static constexpr int kCommandLoggerClocks = 166;
    // The logger and recording dialogs.
    static constexpr int kCommandRecordingSetup = 277;
    static constexpr int kCommandScheduledRecordings = 32789;
    // OK marks the job modified.
    static constexpr int kCommandQuickRecordingSeries = 289;
    // Downloads every recording of the connected loggers (the main frame's).
    static constexpr int kCommandDownloadAllRecordings = 290;
    static constexpr int kCommandUserDefinedParams = 281;
    // Recordings in and out of the job as files; the header table is for
    // the advanced "Software Mode" only.
    static constexpr int kCommandImportRecordings = 279;
    static constexpr int kCommandExportRecording = 285;
    static constexpr int kCommandExportRecordingHeaders = 145;
    // The windows' place and size in the main frame's client area.
    static constexpr int kWindowWidth = 750;
    static constexpr int kWindowHeight = 400;

    explicit CDocumentCommands(CMainFrame& mainFrame);

    bool handleCommand(int id) override;
    bool updateCommand(tw::commands::CommandState& state) override;

    void OnTemperature();
    void OnLoggerDetails();
    void OnNoiseEnergy();
    void OnPairCorrelation();
    void OnLoggerClocks();
    void OnRecordingSetup();
    void OnScheduledRecordings();
    void OnUserDefinedParams();
    void OnImportRecordings();
    void OnExportRecording();
    void OnExportRecordingHeaders();

private:
    void RegisterImportExportCommands();
    // The recording the user chose; none when the job holds no recording
    // (the chooser said so) or the user cancelled.
    static std::optional<QByteArray> ChooseRecording(CBellvaneDoc& document);
    // Shows a chart window made for the job as a child of the main frame,
    // or deletes it when it has no view; whether it is shown.
    bool ShowChartWindow(tw::docview::Frame* frame, bool hasView, const QString& baseTitle);
    // A window of a chosen recording that opens itself in the main frame's
    // area (null when it could not), then is tracked like the others.
    template <typename Frame>
    void OpenRecordingWindow();

    CMainFrame& m_mainFrame;
};

// The router's targets: the active child window's view and frame, when they
// answer commands, and the open job's commands.
tw::commands::ActiveTargets ActiveCommandTargets(const QMdiArea& area, CDocumentCommands& documentCommands);
