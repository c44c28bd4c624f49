#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

// Control and command ids of the correlation windows. The bars are plain
// widgets whose controls carry their id as object name, so that the code
// that fills and reads them addresses a control by the number the rest of
// the suite (tooltips, word tables, tests) knows it by.
namespace tw::correlation {

enum BarId : int {
    kSettingsBarId = 147,
    kGraphTypeBarId = 210,
    kToolBarId = 273,
};

enum ControlId : int {
    kInfoTextId = 198,
    kApplyId = 224,
    kResolutionListId = 222,
    kWindowTypeListId = 212,
    kActiveFilterListId = 216,
    kOverlapListId = 219,
    kFirstLoggerListId = 221,
    kSecondLoggerListId = 223,
    kRecordingListId = 228,
    kUpperEditId = 287,
    kLowerEditId = 288,
    kDistanceButtonId = 244,
    kTimeDomainButtonId = 247,
    kTimeAbsButtonId = 1384,
    kCoherenceButtonId = 229,
    kSampledDataButtonId = 1298,
    kAutoSpectrumButtonId = 1299,
    kResolutionLabelId = 1125,
    kWindowTypeLabelId = 1126,
    kOverlapLabelId = 1127,
    kActiveFilterLabelId = 1128,
    kBandGroupId = 1129,
    kUpperLabelId = 1130,
    kLowerLabelId = 1131,
    kSwitchBarsId = 1171,
    kShowSettingsId = 1241,
    kVelocityTextId = 1276,
    kTitleTextId = 1383,
};

// Toolbar and menu commands of the correlation window.
enum CommandId : int {
    kAttenuateMoreCommand = 32801,
    kAttenuateNoneCommand = 32802,
    kAttenuateLessCommand = 32803,
    kVelocityHideCommand = 32791,
    kVelocityShowCommand = 32792,
    kVelocityMeasureCommand = 32793,
    kSeriesListCommand = 32847,
    kGraphCountListCommand = 32849,
    kZoomXCommand = 32850,
    kZoomYCommand = 32851,
    kZoomXYCommand = 32852,
    kZoomOutCommand = 32853,
    kZoomFullCommand = 32854,
    kPlayBothCommand = 32856,
    kStopPlaybackCommand = 32857,
    kPlayLogger1Command = 32858,
    kPlayLogger2Command = 32859,
    kLastSeriesCommand = 32872,
    kRemoveSeriesCommand = 32881,
    kPeakSuppressionCommand = 32883,
    kPrintCommand = 57607,
    kPrintPreviewCommand = 57609,
};

// Graph types: which of the view's panes is shown.
enum GraphType : int {
    kGraphDistance = 0,
    kGraphTimeDomain = 1,
    kGraphTimeAbs = 2,
    kGraphCoherence = 3,
    kGraphSampledData = 4,
    kGraphAutoSpectrum = 5,
    kGraphTypeCount = 6,
};

// The graph-type buttons in graph-type order.
inline constexpr int kGraphTypeButtons[kGraphTypeCount] = {kDistanceButtonId,   kTimeDomainButtonId,
                                                            kTimeAbsButtonId,    kCoherenceButtonId,
                                                            kSampledDataButtonId, kAutoSpectrumButtonId};

// The control `id` of a bar; null when the bar is missing or has none.
template <typename T>
T* FindControl(const QWidget* bar, int id)
{
    return bar ? bar->findChild<T*>(QString::number(id)) : nullptr;
}

// A word-table text for showing; "*****" without a word table.
QString WordText(int number);
// "Cursor:", which with a blank begins every pane's cursor read-out.
inline constexpr int kCursorWord = 494;
// The texts of the chart toolbars' zoom and last-series buttons: the words
// of the chart's own zoom menu and of the last-series tooltip.
inline constexpr int kZoomXWord = 453;
inline constexpr int kZoomYWord = 454;
inline constexpr int kZoomXYWord = 455;
inline constexpr int kZoomOutWord = 456;
inline constexpr int kZoomFullWord = 457;
inline constexpr int kLastSeriesWord = 633;
// The raw Windows-1252 bytes of a word-table text, for use as a format.
QByteArray WordBytes(int number);

}
