#pragma once

#include "document/FrequencyBand.h"
#include "platform/docview/Frame.h"

#include <QByteArray>
#include <QPointer>

#include <cstdint>

class CBellvaneDoc;
class CLoggerToolBar;
class CNoiseEnergyView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMdiArea;
class QRadioButton;
class QWidget;

// The noise energy window: a toolbar, the view with its four charts and, at
// the bottom, a settings bar (segment size, overlap, display type, derive
// from, band) that collapses to a thin strip.
//
// Opening it (the job's "noise energy" command, after the user chose a
// recording key):
//     CNoiseEnergyFrame::Open(document, key, mdiArea);
// which titles the frame "Noise Energy ( <key> )" made unique, creates it
// (the view computes everything and writes the export there) and shows it
// as a 750 x 400 child of the area. The frame never closes the job when it
// closes. Whoever keeps a menu bar in step with the open windows listens to
// the frame's destroyed() signal.
class CNoiseEnergyFrame : public tw::docview::Frame
{
    Q_OBJECT

public:
    static constexpr char kTitleName[] = "Noise Energy";
    static constexpr int kDefaultWidth = 750;
    static constexpr int kDefaultHeight = 400;

    // Controls of the settings bar and the collapsed bar.
    enum ControlId {
        kApply = 1220,
        kCollapsePicture = 1171,
        kSegmentSizeEdit = 257,
        kOverlapEdit = 258,
        kBandLowEdit = 259,
        kBandHighEdit = 260,
        kSegmentAverageRadio = 1228,
        kMinimumAverageRadio = 1229,
        kSampledDataRadio = 1230,
        kAutoSpectrumRadio = 1231,
    };

    CNoiseEnergyFrame(CBellvaneDoc* document, const QByteArray& recordingKey, QWidget* parent = nullptr);
    ~CNoiseEnergyFrame() override;

    // The title for the key, made unique among the job's windows.
    static QString MakeTitle(const CBellvaneDoc& document, const QByteArray& recordingKey);
    // Creates, titles and shows the window in the area; null when the view
    // could not be created (nothing is left behind then).
    static CNoiseEnergyFrame* Open(CBellvaneDoc& document, const QByteArray& recordingKey, QMdiArea* area);

    // Builds the toolbar, both bars and the view window, whose creation does
    // the window's work; adds the view to the document. Returns the
    // view-created flag.
    bool Create();
    bool IsViewCreated() const { return m_viewCreated; }
    void DestroyFrameView();

    void ShowSettingsBar(bool collapsed);
    void EnableBandEdits();
    void SetGraphCount(int count);
    void FillGraphCountList(int count);
    void RefillLoggerList();
    void SelectDisplayedSeries(int position);
    void SetDrawing(bool on);
    // save true reads the radios and band edits into the fields; false
    // writes the fields into them.
    void ExchangeSettings(bool save);

    // Bar and toolbar commands.
    void OnApply();
    void OnDisplayType(int displayType);
    void OnDeriveFrom(int deriveFrom);
    void OnToolBarCommand(int commandId);

    int GetDisplayType() const { return m_displayType; }
    int GetDeriveFrom() const { return m_deriveFrom; }
    std::uint16_t GetSegmentSize() const { return m_segmentSize; }
    std::uint16_t GetOverlap() const { return m_overlap; }
    const FrequencyBand& GetBand() const { return m_band; }
    int GetGraphCount() const { return m_graphCount; }
    bool IsFullBarShown() const { return m_fullBarShown; }
    const QByteArray& GetRecordingKey() const { return m_recordingKey; }
    CNoiseEnergyView* GetView() const { return m_view; }
    CLoggerToolBar* GetToolBar() const { return m_toolBar; }
    QWidget* GetSettingsBar() const { return m_settingsBar; }
    QWidget* GetCollapsedBar() const { return m_collapsedBar; }
    // A control of either bar by its id; null for other ids.
    QWidget* GetControl(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSettingsBar();
    void BuildCollapsedBar();
    void ConnectToolBar();

    int m_displayType = 0;
    int m_deriveFrom = 0;
    QPointer<CNoiseEnergyView> m_view;
    bool m_viewCreated = false;
    std::uint16_t m_segmentSize = 500;
    std::uint16_t m_overlap = 0;
    FrequencyBand m_band{0, 2399};
    int m_graphCount = 1;
    QByteArray m_recordingKey;
    QPointer<CBellvaneDoc> m_document;
    bool m_closing = false;
    bool m_fullBarShown = true;

    QWidget* m_client = nullptr;
    CLoggerToolBar* m_toolBar = nullptr;
    QWidget* m_settingsBar = nullptr;
    QWidget* m_collapsedBar = nullptr;
    QLineEdit* m_segmentSizeEdit = nullptr;
    QLineEdit* m_overlapEdit = nullptr;
    QLineEdit* m_bandLowEdit = nullptr;
    QLineEdit* m_bandHighEdit = nullptr;
    QRadioButton* m_segmentAverage = nullptr;
    QRadioButton* m_minimumAverage = nullptr;
    QRadioButton* m_sampledData = nullptr;
    QRadioButton* m_autoSpectrum = nullptr;
    QAbstractButton* m_applyButton = nullptr;
    QAbstractButton* m_collapseButton = nullptr;
    QAbstractButton* m_expandButton = nullptr;
};
