#pragma once

#include "document/FrequencyBandArray.h"
#include "correlation/PairRefusal.h"
#include "correlation/VelocityWizardCalculation.h"
#include "document/LoggerPair.h"
#include "platform/docview/Frame.h"

#include <QByteArray>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <memory>

class CBellvaneDoc;
class CCorrelationProgressDlg;
class CVelocityWizardChart;
class CVelocityWizardView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;

namespace tw::docview {
class DocTemplate;
}

// The velocity wizard: measures the speed of sound in a pipe with three
// loggers A, B and C in a row along it, then locates the leak with the
// measured velocity. Page 1 collects the loggers, their distances, the pipe
// material, the recording and the mode; Next correlates the pairs (see
// CVelocityWizardCalculation for which and why) and page 2 shows the three
// correlation graphs, the velocity and the leak position.
//
// Opening it (the job view, on the document's "velocity wizard" message):
//     auto wizardTemplate = CVelocityWizardFrame::MakeTemplate();   // kept by the application
//     CVelocityWizardFrame::Open(*wizardTemplate, document);
// Whoever tracks the job's windows listens to the frame's destroyed() signal.
class CVelocityWizardFrame : public tw::docview::Frame, private CVelocityWizardCalculation::Host
{
    Q_OBJECT

public:
    static constexpr int kTitleWord = 677;

    enum ControlId : int {
        kNext = 1, // Finish on page 2
        kCancel = 2,
        kDistanceBC = 257,
        kDistanceAB = 258,
        kInfoText = 260,
        kLoggerA = 1398,
        kLoggerB = 1399,
        kLoggerC = 1400,
        kMaterial = 1401,
        kRecording = 1416,
        kMode = 1444,
        kPicture = 1446,
        kBack = 1405,
        kLoggerAText = 1408,
        kLoggerBText = 1409,
        kLoggerCText = 1410,
        kDistanceABText = 1411,
        kDistanceBCText = 1412,
        kResultValue1 = 1413,
        kResultLabel1 = 1414,
        kResultLabel2 = 1441,
        kResultValue2 = 1442,
    };
    enum Page { kPage1 = 1, kPage2 = 2 };
    // The pictures of the row of loggers that a mode uses.
    enum Picture { kPictureThreeLoggers = 403, kPictureOnlyAB = 420, kPictureOnlyBC = 421 };
    // The picture of the loggers a mode uses.
    static QPixmap DrawPicture(int picture);

    explicit CVelocityWizardFrame(QWidget* parent = nullptr);
    ~CVelocityWizardFrame() override;

    // The wizard's document template: this frame with a CVelocityWizardView.
    static std::unique_ptr<tw::docview::DocTemplate> MakeTemplate();
    // A wizard for the job, titled and shown.
    static CVelocityWizardFrame* Open(tw::docview::DocTemplate& wizardTemplate, CBellvaneDoc& document);

    // Builds both pages and the graphs and fills page 1; the view calls it
    // once, at its first update.
    void Create();
    void InitPage1();
    void ApplyMode(int mode);
    // The distances take the layout's path lengths for the pairs whose flag
    // is set; the material list follows the pipes of both paths.
    void UpdateDistances(bool takeAB, bool takeBC);
    // The sound velocities of the material's pipes (of every material for
    // -1), in the job's unit; false when there is none above 0, or the
    // database could not be read, refused a row of the material or lacks
    // the lookup row of one of its velocities (m_tablesRefusal or
    // m_rowRefusal says why).
    bool GetVelocityRange(int materialId, float& minimum, float& maximum);
    // The work of Next on page 1: true when page 2 may show.
    bool Calculate();
    void ShowPage(int page);
    // Opens a correlation window for pair 0 A-B, 1 B-C or 2 A-C.
    void OpenPairCorrelation(int which);
    // The application's correlation template, through which the wizard
    // opens correlation windows; none: the wizard opens none.
    void SetCorrelationTemplate(tw::docview::DocTemplate* correlationTemplate)
    {
        m_correlationTemplate = correlationTemplate;
    }

    void OnNext();
    void OnBack();

    int GetCurrentPage() const { return m_currentPage; }
    int GetMode() const { return m_mode; }
    bool IsVelocityFromBC() const { return m_velocityFromBC; }
    float GetVelocity() const { return m_velocity; }
    float GetDistanceAB() const { return m_distanceAB; }
    float GetDistanceBC() const { return m_distanceBC; }
    int GetPicture() const { return m_picture; }
    const QByteArray& GetRecordingKey() const { return m_recordingKey; }
    const CLoggerPair& GetPair(int which) const { return m_pairs[std::size_t(which)]; }
    CCorrelationProgressDlg* GetPairDialog(int which) const { return m_dialogs[std::size_t(which)].get(); }
    CVelocityWizardChart* GetGraph(int which) const { return m_graphs[std::size_t(which)]; }
    QWidget* GetPageWidget(int page) const { return page == kPage1 ? m_page1 : m_page2; }
    // A control of either page by its id (page 1 first for the shared ids).
    QWidget* GetControl(int id, int page = kPage1) const;
    QString GetControlText(int id) const;

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CVelocityWizardCalculation::Host
    bool CorrelatePair(CVelocityWizardCalculation::Pair pair, float distance, float velocity) override;
    bool GetFirstPeakPosition(CVelocityWizardCalculation::Pair pair, float& position) const override;
    void DiscardPair(CVelocityWizardCalculation::Pair pair) override;
    float GetMeasuredVelocity(CVelocityWizardCalculation::Pair pair) const override;
    void PlotCorrelation(CVelocityWizardCalculation::Pair pair) override;
    bool ConfirmOutsidePeak(float position, char letter, float endZone) override;
    void ReportBothPeaksOutside(float positionAB, char letterAB, float endZoneAB, float positionBC, char letterBC,
                                float endZoneBC) override;
    void ReportNoPeak() override;
    bool ConfirmVelocityOutsideRange(float velocity, float minimum, float maximum) override;

    bool CorrelatePair(CCorrelationProgressDlg& dialog, const CLoggerPair& pair, float distance, float velocity);
    void BuildPage1();
    void BuildPage2();
    bool ReadDistances();
    void ReadChosenLoggers();
    void FillLoggerLists();
    void FillMaterialList();
    void FillRecordingList();
    void FillModeList();
    bool CheckLoggersDiffer() const;
    bool ReadMaterialBands();
    // The material whose bands the chosen one takes.
    int BandMaterial() const;
    // A material as the material list names it (its number when the list
    // does not hold it).
    QString MaterialName(int materialId) const;
    // Tells why the tables cannot give the chosen material's velocities or
    // (`bands`) its bands: the database that could not be read, as for the
    // first pair, or the row that refuses them, as the material's.
    void TellTablesRefusal(const CLoggerPair& first, bool bands);
    void SetPage2Texts();
    void SetPage2Results();
    void FitPage();
    bool HasFirstPeak(int which, float& position) const;
    void ShowMessage(const QByteArray& text, int icon) const;
    void OnGraphClicked(QPoint globalPosition);

    QPointer<CBellvaneDoc> m_document;
    QPointer<CVelocityWizardView> m_view;
    tw::docview::DocTemplate* m_correlationTemplate = nullptr;
    int m_currentPage = 0;
    bool m_closing = false;
    int m_mode = 0;
    bool m_velocityFromBC = false;
    float m_distanceAB = 100.0f;
    float m_distanceBC = 100.0f;
    QByteArray m_loggerA;
    QByteArray m_loggerB;
    QByteArray m_loggerC;
    // Indexed by CVelocityWizardCalculation::Pair.
    std::array<std::unique_ptr<CCorrelationProgressDlg>, 3> m_dialogs;
    std::array<CLoggerPair, 3> m_pairs;
    std::array<CVelocityWizardChart*, 3> m_graphs{};
    QByteArray m_recordingKey;
    float m_velocity = 0.0f;
    qint64 m_lastClickTime = 0;
    QPoint m_lastClickPosition;
    int m_picture = kPictureThreeLoggers;

    // What Calculate reads once for all the pairs.
    int m_materialId = -1;
    // Set by GetVelocityRange when the database could not be read or
    // refused a row the material needs.
    bool m_velocityTablesUnreadable = false;
    // Why the database could not be read for the material, set by
    // GetVelocityRange and ReadMaterialBands where the database's box did
    // not tell it just now; empty otherwise.
    PairRefusal::Reason m_tablesRefusal;
    // The row that keeps the tables from giving the material's velocities
    // or bands (refused, or missing), set by the same two; empty otherwise.
    QString m_rowRefusal;
    // The chosen material as its list names it, in the database's own script.
    QString m_materialName;
    CFrequencyBandArray m_bands;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_client = nullptr;
    class QHBoxLayout* m_graphsLayout = nullptr;
    // The place in the client layout of the stretch above the pages.
    int m_pageStretchIndex = 0;
    QWidget* m_page1 = nullptr;
    QWidget* m_page2 = nullptr;
};
