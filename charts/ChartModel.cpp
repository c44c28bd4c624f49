/*
 * Lays out, scales and paints a chart of several series and keeps its zoom and scroll state.
 * m_order ties it together: it lists slot numbers with the current series first and -1 for unused
 * places, and its first m_shownCount entries are the ones ranged and drawn. Values pass through
 * RecalcRanges into full ranges, through the zoom functions into shown ranges, and through Layout
 * into ticks and pixel factors, which the painting code reads. A change of shown range, size or
 * font therefore needs a new Layout before painting, which runs between BeginDraw and EndDraw.
 */
#include "charts/ChartModel.h"

#include "charts/ChartPalette.h"
#include "charts/DateFormat.h"
#include "charts/SeriesPainter.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The client size of the first chart created in the program: fonts of every
// chart scale with the ratio of their own size to it.
QSize s_fontScalingReference;

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kSilver = qRgb(192, 192, 192);
// The floor and left wall of 3-D charts.
constexpr QRgb kWallGrey = qRgb(245, 245, 245);
// Tick loops stop here whatever the step, so a degenerate step never hangs a paint.
constexpr int kMostTicks = 10000;
// Pixels between the x axis and its first row of labels.
constexpr int kXLabelGap = 2;

// The graph types drawn with depth. The flag m_3d is derived from this and must be set again
// whenever the type changes; other code compares the type numbers directly, as PaintRun does.
bool Is3DType(int type)
{
    return type == 2 || type == 5 || type == 7 || type == 9 || type == 10;
}

const char* const kMenuPlaceholders[CChartModel::kMenuTexts] = {
    "<Zoom>", "<Zoom X>", "<Zoom Y>", "<Zoom XY>", "<Zoom Out>", "<Zoom Full>", "<Graph Type>",
    "<Points>", "<Line>", "<Filled Line>", "<3D Line>", "<3D Filled_Line>", "<3D Ribbon>", "<Bar>",
    "<3D Bar>", "<Graph Select>", "<Cursor Position>", "<Text>", "<Add Text>", "<Edit Text>", "<Delete Text>",
};

// Makes a font whose pixel height is the record's height without its sign, divided by the divisor,
// rounded and never below 1. A larger divisor gives a smaller font: a height of -20 with a divisor
// of 2.0 becomes 10 pixels.
QFont MakeFont(const QString& face, const ChartFontRecord& record, double divisor)
{
    QFont font(face);
    const double height = std::abs(record.height) / divisor;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    // A weight of 0 or less keeps the default weight; others are held within 1 to 1000, the range
    // QFont takes.
    if (record.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(record.weight, 1, 1000)));
    font.setItalic(record.italic);
    font.setUnderline(record.underline);
    font.setStrikeOut(record.strikeOut);
    return font;
}

// The series' y range widened to every enabled y reference line, so that
// the lines stay inside the plot.
void WidenToReferenceLines(const ChartSeriesData& data, float& yMax, float& yMin)
{
    // Starts from the series' own extremes, so enabled lines can only widen the range: values from
    // 10 to 100 with a line at 120 give 10 to 120, and a line at 50 changes nothing.
    yMax = data.yMax;
    yMin = data.yMin;
    for (const ChartYReferenceLine& line : data.yLines) {
        if (!line.enabled)
            continue;
        yMax = std::max(yMax, line.value);
        yMin = std::min(yMin, line.value);
    }
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

}

CChartModel::CChartModel(const ChartOptions& options)
    : m_xMode(options.xMode), m_labelFontFace(options.labelFontFace.isEmpty() ? QStringLiteral("Arial")
                                                                               : options.labelFontFace),
      m_axisFontFace(options.axisFontFace.isEmpty() ? QStringLiteral("Arial") : options.axisFontFace),
      m_labelFontRecord(options.labelFont), m_axisFontRecord(options.axisFont), m_graphType(options.graphType),
      m_3d(Is3DType(options.graphType)), m_showGrid(options.showGrid), m_textNotes(options.textNotes),
      // Snapping onto samples means nothing when every sample has its own x value.
      m_snapToSamples(options.snapToSamples && options.xMode != XKindValues), m_cursorLine(options.cursorLine),
      m_reserved(options.reserved), m_includeZero(options.includeZero), m_flagBands(options.flagBands),
      m_calendarSnap(options.calendarSnap)
{
    for (const char* text : kMenuPlaceholders)
        m_menuTexts.append(QString::fromLatin1(text));
    // Slots, order and appearance arrays get one common size, here and in SetSeriesCapacity. A
    // slot number that passes IsValidSlot is then used as an index into the appearance arrays
    // without a further test. The order starts with -1 throughout, so there is no current series
    // until one is added.
    m_slots.resize(kCapacityStep);
    m_order.assign(kCapacityStep, -1);
    m_appearance.Grow(kCapacityStep);
    CreateFonts(1.0);
}

CChartModel::~CChartModel() = default;

// --- window life -------------------------------------------------------

void CChartModel::SetFontScalingReference(QSize reference)
{
    // One value serves all charts of the program. Setting an empty size clears it, and the next
    // chart created then supplies its own size.
    s_fontScalingReference = reference;
}

QSize CChartModel::GetFontScalingReference()
{
    return s_fontScalingReference;
}

void CChartModel::OnCreated(QSize clientSize)
{
    m_clientRect = ChartRect{0, 0, clientSize.width(), clientSize.height()};
    CreateFonts(1.0);
    Layout();
    // The reference is taken once. A chart created with no width or no height leaves it empty,
    // because QSize counts such a size as empty, and a later chart can still set it.
    if (s_fontScalingReference.isEmpty())
        s_fontScalingReference = clientSize;
    m_created = true;
}

void CChartModel::OnSize(QSize clientSize)
{
    EraseCursor();
    // The cursor line stays off until Draw has painted the chart at its new size and sets the flag
    // again.
    m_cursorLineAllowed = false;
    m_clientRect = ChartRect{0, 0, clientSize.width(), clientSize.height()};
    Layout();
    if (m_fontScaling && clientSize.width() > 0 && clientSize.height() > 0 && !s_fontScalingReference.isEmpty()) {
        // The larger of the two ratios wins, so the fonts follow the side that has shrunk more.
        // With a reference of 800 x 600 and a client of 400 x 450 the ratios are 2.0 and 1.33, and
        // the fonts come out at half size. A client larger than the reference gives a divisor
        // below 1 and larger fonts.
        const double divisor =
            std::max(static_cast<double>(s_fontScalingReference.width()) / clientSize.width(),
                     static_cast<double>(s_fontScalingReference.height()) / clientSize.height());
        // The bands and margins are counted in character sizes, so new fonts need the layout to be
        // computed again.
        CreateFonts(divisor);
        Layout();
    }
    UpdateScrollBars();
}

// Scales from the stored records each time, so repeated calls do not add up. The level and the
// upward font of a pair share one QFont and differ in the escapement alone, which gives both
// directions the same text size.
void CChartModel::CreateFonts(double divisor)
{
    m_axisFont = ChartFont{MakeFont(m_axisFontFace, m_axisFontRecord, divisor), 0};
    m_axisFont90 = ChartFont{m_axisFont.font, 900};
    m_labelFont = ChartFont{MakeFont(m_labelFontFace, m_labelFontRecord, divisor), 0};
    m_labelFont90 = ChartFont{m_labelFont.font, 900};
}

// Measures with the device of the open pass if there is one, then with the measuring canvas, and
// finally with Qt's font metrics, which need no canvas. The same text can thus have another size
// inside a pass than outside it. Width is meant along the text, also for the upward fonts.
QSize CChartModel::MeasureText(const ChartFont& font, const QString& text) const
{
    if (m_dc)
        return m_dc->MeasureText(font, text);
    if (m_measuringCanvas != nullptr)
        return m_measuringCanvas->MeasureText(font, text);
    const QFontMetrics metrics(font.font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// --- virtual operations ------------------------------------------------

void CChartModel::SetSeriesCapacity(int capacity)
{
    // The capacity only grows, so slot numbers already handed out stay valid. Growing can move the
    // Slot objects in memory, so no reference to one may be held across this call.
    if (capacity <= GetSeriesCapacity())
        return;
    m_slots.resize(static_cast<size_t>(capacity));
    m_order.resize(static_cast<size_t>(capacity), -1);
    m_appearance.Grow(capacity);
}

// The hook for leaving out samples: DrawSeries ends a line at a sample for which this is false,
// and PaintRun skips the sample when single points are drawn. Here each sample is shown.
bool CChartModel::IsPointShown(const ChartSeriesData& /*data*/, int /*slot*/, int /*sampleIndex*/) const
{
    return true;
}

QString CChartModel::GetLegendText(int slot) const
{
    QString text = GetLegendPrefix(slot) + QStringLiteral("    ");
    const ChartScale* scale = GetScale(slot);
    const CChartSeries* series = GetSeries(slot);
    // A hidden series keeps its legend row but loses its name, so just the prefix and the four
    // spaces remain.
    if (series != nullptr && (scale == nullptr || !scale->hidden))
        text += series->Data().name;
    return text;
}

QString CChartModel::GetLegendPrefix(int /*slot*/) const
{
    return QString();
}

// Fills the two label rows for one x position. Time axes get the time of day and the date, and
// return what FormatDate returns; the other axes return -1.
int CChartModel::FormatX(ChartX x, QString& text, QString& secondText) const
{
    if (m_xMode == XKindSeconds) {
        const ChartX seconds = std::max<ChartX>(x, 0);
        CDateFormat::FormatTimeOfDay(seconds, text);
        return FormatDate(seconds, secondText);
    }
    if (m_xMode == XKindHundredths) {
        // Hundredths before the earliest start still count down whole seconds.
        const ChartX wholeSeconds = x >= 0 ? x / 100 : -((-x + 99) / 100);
        // wholeSeconds is rounded down, which keeps this between 0 and 99 for negative x too. For
        // x = -150 it is -(249 / 100) = -2, and the hundredths are -150 + 200 = 50.
        const ChartX hundredths = x - wholeSeconds * 100;
        // On this axis x counts from the earliest start of the shown series, so that start is
        // added back to get the clock time. A time before zero is shown as zero.
        const qint64 seconds = std::max<qint64>(wholeSeconds + m_earliestStart, 0);
        CDateFormat::FormatTimeOfDay(seconds, text);
        text += QString::asprintf(".%02lld", static_cast<long long>(hundredths));
        return FormatDate(seconds, secondText);
    }
    // On the remaining axes x is a sample number. An entry of the current series' label table goes
    // first; outside the table, the value belonging to that index is formatted and the second row
    // stays empty.
    const ChartSeriesData* data = GetSeriesData();
    if (data != nullptr && x >= 0 && x < static_cast<ChartX>(data->labelTable.size())) {
        text = data->labelTable[static_cast<size_t>(x)].first;
        secondText = data->labelTable[static_cast<size_t>(x)].second;
        return -1;
    }
    FormatValue(text, IndexToValue(static_cast<double>(x)));
    secondText.clear();
    return -1;
}

int CChartModel::FormatDate(ChartX x, QString& text) const
{
    return CDateFormat::FormatDate(x, text, CDateFormat::DayMonthShortYear);
}

QString CChartModel::GetXLabel(int /*dateIndex*/) const
{
    return QString();
}

// The base versions pass values through unchanged. ComputeYTicksForScale hands this and
// InverseTransformY to the tick computation together, so a subclass that replaces one has to
// replace the other to match.
double CChartModel::TransformY(double value, int /*slot*/) const
{
    return value;
}

double CChartModel::AxisLabelValue(double value, int slot) const
{
    return TransformY(value, slot);
}

double CChartModel::InverseTransformY(double value, int /*slot*/) const
{
    return value;
}

QString CChartModel::GetUnits(int /*slot*/) const
{
    return QString();
}

void CChartModel::DeleteTextNote()
{
    if (m_grabbedNote != nullptr)
        RemoveTextNote(m_grabbedNote, true);
}

void CChartModel::FormatValue(QString& text, double value) const
{
    text = QString::asprintf("%.3f", value);
}

// Lets go of the series only. The slot's scale and its entry in m_order stay, and
// RemoveCurrentSeries clears those itself.
void CChartModel::ReleaseSeries(int slot)
{
    if (!IsValidSlot(slot))
        return;
    Slot& target = m_slots[static_cast<size_t>(slot)];
    // A grabbed note of this series must not outlive it.
    if (target.series && m_grabbedNote != nullptr) {
        // The grabbed note is a pointer into the series' own list, so it is recognised by its
        // address and not by its text.
        for (const ChartTextNote& note : target.series->Data().notes)
            if (&note == m_grabbedNote)
                m_grabbedNote = nullptr;
    }
    // The series is freed here when this chart held the last reference.
    target.series.reset();
}

void CChartModel::OnGraphSelect(int commandId)
{
    // Menu commands are numbered by slot from kGraphSelectFirstId on, so the difference is the
    // slot; a command outside the present capacity is ignored.
    const int slot = commandId - kGraphSelectFirstId;
    if (slot < 0 || slot >= GetSeriesCapacity())
        return;
    SelectSeries(slot);
    OnSeriesSelected();
}

// --- setters -----------------------------------------------------------

void CChartModel::SetSeriesColour(int slot, int paletteIndex)
{
    if (IsValidSlot(slot))
        m_appearance.seriesColour[static_cast<size_t>(slot)] = paletteIndex;
}

void CChartModel::SetSeriesLineStyle(int slot, int penStyle)
{
    if (IsValidSlot(slot))
        m_appearance.seriesLineStyle[static_cast<size_t>(slot)] = penStyle;
}

void CChartModel::SetSeriesLineWidth(int slot, int width)
{
    if (IsValidSlot(slot))
        m_appearance.seriesLineWidth[static_cast<size_t>(slot)] = width;
}

// These setters store the value and nothing more. A caller can change several of them and ask for
// one redraw at the end; the painting code reads them from m_appearance.
void CChartModel::SetAxisColour(int paletteIndex) { m_appearance.axisColour = paletteIndex; }
void CChartModel::SetBackgroundColour(int paletteIndex) { m_appearance.backgroundColour = paletteIndex; }
void CChartModel::SetGridColour(int paletteIndex) { m_appearance.gridColour = paletteIndex; }
void CChartModel::SetTextColour(int paletteIndex) { m_appearance.textColour = paletteIndex; }
void CChartModel::SetAxisLineStyle(int penStyle) { m_appearance.axisLineStyle = penStyle; }
void CChartModel::SetAxisLineWidth(int width) { m_appearance.axisLineWidth = width; }
void CChartModel::SetGridLineStyle(int penStyle) { m_appearance.gridLineStyle = penStyle; }
void CChartModel::SetGridLineWidth(int width) { m_appearance.gridLineWidth = width; }
void CChartModel::SetCurrentSeriesOverride(bool on) { m_appearance.currentSeriesOverride = on; }
void CChartModel::SetCurrentSeriesStyle(int penStyle) { m_appearance.currentSeriesStyle = penStyle; }
void CChartModel::SetCurrentSeriesWidth(int width) { m_appearance.currentSeriesWidth = width; }
void CChartModel::SetSecondSeriesOverride(bool on) { m_appearance.secondSeriesOverride = on; }
void CChartModel::SetSecondSeriesStyle(int penStyle) { m_appearance.secondSeriesStyle = penStyle; }
void CChartModel::SetSecondSeriesWidth(int width) { m_appearance.secondSeriesWidth = width; }

void CChartModel::EraseCursorAndRedraw()
{
    EraseCursor();
    RequestRedraw(RedrawAll);
}

void CChartModel::SetShowGrid(bool on, bool redraw)
{
    m_showGrid = on;
    if (redraw)
        EraseCursorAndRedraw();
}

// The digits count only while automatic is off; Layout then keeps digits + 3 characters for the
// labels. A fixed width also removes the tick marks from the y axis line and the horizontal grid
// lines, as both are drawn for automatic labels only.
void CChartModel::SetYLabelWidth(bool automatic, int digits)
{
    m_yLabelAutomatic = automatic;
    m_yLabelDigits = digits;
}

// With optionTwo the title band keeps the height of its rows, but PaintTitleBand clears it and
// returns before it draws them.
void CChartModel::SetLegend(bool shown, bool optionTwo)
{
    m_legendShown = shown;
    m_legendOptionTwo = optionTwo;
}

void CChartModel::SetDisplayMode(bool unitsTitle, bool shift)
{
    m_unitsTitle = unitsTitle;
    m_unitsTitleShift = shift;
}

bool CChartModel::SetSecondAxisLabels(bool on)
{
    const bool previous = m_secondAxisLabels;
    // The previous value is handed back so that a caller can switch the labels for a while and
    // then restore them.
    m_secondAxisLabels = on;
    return previous;
}

// Sets a whole group of switches to fixed values instead of remembering them. Turning compact mode
// off therefore does not bring back earlier choices: legend, x labels, units title and second axis
// labels come on, and the grid stays off.
void CChartModel::SetCompact(bool on)
{
    m_compact = on;
    m_legendShown = !on;
    m_showXAxisLabels = !on;
    m_unitsTitle = !on;
    m_secondAxisLabels = !on;
    // Compact charts keep three characters for the y labels.
    m_yLabelAutomatic = !on;
    m_yLabelDigits = 0;
    m_legendOptionTwo = false;
    m_unitsTitleShift = false;
    m_showGrid = false;
    EraseCursorAndRedraw();
}

void CChartModel::SetGraphType(int type)
{
    if (type == m_graphType)
        return;
    m_graphType = type;
    m_3d = Is3DType(type);
    // The margins, the depth and the front face of the plot all depend on m_3d, so they are
    // computed anew before the redraw is requested.
    Layout();
    EraseCursorAndRedraw();
}

bool CChartModel::SetFontScaling(bool on, bool apply)
{
    const bool previous = m_fontScaling;
    m_fontScaling = on;
    // Fonts are made again only when the switch really changes. Switching scaling off leaves the
    // divisor at 1.0, which returns the fonts to the sizes in their records.
    if (apply && previous != on) {
        double divisor = 1.0;
        const int width = m_clientRect.Width();
        const int height = m_clientRect.Height();
        if (on && width > 0 && height > 0 && !s_fontScalingReference.isEmpty())
            divisor = std::max(static_cast<double>(s_fontScalingReference.width()) / width,
                               static_cast<double>(s_fontScalingReference.height()) / height);
        CreateFonts(divisor);
    }
    return previous;
}

void CChartModel::SetShownCount(int count)
{
    count = std::clamp(count, 1, GetSeriesCapacity());
    if (count == m_shownCount)
        return;
    m_shownCount = count;
    // The legend names two series at most, the current one and the one after it, however many are
    // shown.
    m_legendRows = count == 1 ? 1 : 2;
    Layout();
    EraseCursorAndRedraw();
}

void CChartModel::EnableDrawing(bool on)
{
    if (on == m_drawingEnabled)
        return;
    m_drawingEnabled = on;
    // Draw paints nothing while drawing is off, so whatever changed in the meantime is made good
    // by one full redraw.
    if (on)
        EraseCursorAndRedraw();
}

void CChartModel::SetSeriesTitle(const QString& title)
{
    CChartSeries* series = GetSeries();
    if (series == nullptr)
        return;
    series->SetTitle(title);
    // The second label row under the x axis, computed as PaintSeriesTitle does it. The two must
    // change together, or the wrong strip is repainted.
    const int row = m_xAxisBand.top + kXLabelGap + (m_3d ? m_charHeight / 4 : 0) + m_charHeight;
    // The wider of the title last painted and the new one, so that the end of a longer old title
    // is repainted as well.
    const int width = std::max(m_titleWidth, MeasureText(m_axisFont, title).width());
    RepaintArea(ChartRect{m_titlePosition, row, m_titlePosition + width, row + m_charHeight});
}

void CChartModel::SetMenuText(int index, const QString& text)
{
    if (index >= 0 && index < m_menuTexts.size())
        m_menuTexts[index] = text;
}

// --- series slots ------------------------------------------------------

bool CChartModel::IsValidSlot(int slot) const
{
    return slot >= 0 && slot < GetSeriesCapacity();
}

int CChartModel::FindFreeSlot() const
{
    for (int slot = 0; slot < GetSeriesCapacity(); ++slot)
        if (!m_slots[static_cast<size_t>(slot)].series)
            return slot;
    return -1;
}

int CChartModel::AddSeries(std::shared_ptr<CChartSeries> series, int& slot)
{
    // The result is 0 for a series added, 1 for a series added into the last free slot, and 2 for
    // nothing added, either because the series is null or because no slot could be found. slot is
    // written only when the series was added.
    if (!series)
        return 2;
    int free = FindFreeSlot();
    // SetSeriesCapacity is one of the virtual operations, so the loop does not rely on it to grow:
    // it searches again after each attempt and gives up after two. Growing also raises the number
    // of shown series to the new capacity.
    for (int attempt = 0; free < 0 && attempt < 2; ++attempt) {
        SetSeriesCapacity(GetSeriesCapacity() + kCapacityStep);
        SetShownCount(GetSeriesCapacity());
        free = FindFreeSlot();
    }
    if (free < 0)
        return 2;
    // Has to come before the scale is built below, since the scale is made from this series.
    series->MakeValuesFinite();
    Slot& target = m_slots[static_cast<size_t>(free)];
    target.series = std::move(series);
    PromoteSeries(free);
    slot = free;
    target.scale = std::make_unique<ChartScale>(*target.series);
    // The ranges are recomputed here only when the last slot has been filled. With the result 0
    // the series is in place and current, but the full ranges still leave it out until
    // RebuildSeries or RecalcRanges runs.
    if (FindFreeSlot() < 0) {
        RebuildSeries(GetCurrentSeriesIndex(), true, true);
        return 1;
    }
    return 0;
}

// Moves a slot to the front, which makes it the current series, and keeps the order of the rest:
// 2, 0, 1 with slot 1 becomes 1, 2, 0. A slot not yet listed pushes out the last entry, so the
// length stays equal to the capacity: 0, -1, -1 with slot 1 becomes 1, 0, -1.
void CChartModel::PromoteSeries(int slot)
{
    if (m_order.empty() || m_order.front() == slot)
        return;
    const auto found = std::find(m_order.begin(), m_order.end(), slot);
    if (found != m_order.end())
        m_order.erase(found);
    else
        m_order.pop_back();
    m_order.insert(m_order.begin(), slot);
}

void CChartModel::RebuildSeries(int slot, bool select, bool layout)
{
    if (!IsValidSlot(slot) || !m_slots[static_cast<size_t>(slot)].series)
        return;
    Slot& target = m_slots[static_cast<size_t>(slot)];
    target.series->MakeValuesFinite();
    target.scale = std::make_unique<ChartScale>(*target.series);
    // On these axes x is the sample number itself, so the fields are set to run from 0 to count in
    // steps of 1, whatever the series brought with it.
    if (m_xMode == XKindIndex || m_xMode == XKindValues) {
        ChartSeriesData& data = target.series->Data();
        data.xOrigin = 0;
        data.firstX = 0;
        data.xStep = 1;
        data.xEnd = data.count;
    }
    // Brings in series that sit in a slot but are missing from the order. Each goes to the front,
    // which may displace the current series for the moment.
    for (int other = 0; other < GetSeriesCapacity(); ++other) {
        if (m_slots[static_cast<size_t>(other)].series &&
            std::find(m_order.begin(), m_order.end(), other) == m_order.end())
            PromoteSeries(other);
    }
    // Comes after the loop above, so that the chosen slot ends up in front of the series just
    // brought in.
    if (select)
        PromoteSeries(slot);
    if (layout)
        RecalcRanges();
}

int CChartModel::SelectSeries(int slot)
{
    if (!IsValidSlot(slot) || !m_slots[static_cast<size_t>(slot)].series)
        return GetCurrentSeriesIndex();
    const auto found = std::find(m_order.begin(), m_order.end(), slot);
    // Must be worked out before PromoteSeries, which moves the entries and makes the iterator
    // unusable.
    const bool fromBeyondShown = found == m_order.end() || found - m_order.begin() >= m_shownCount;
    PromoteSeries(slot);
    OnCurrentSeriesChanged(slot);
    // The full ranges cover the shown series, so they change only if a new one joins them. With
    // two shown out of 0, 1, 2, choosing 1 keeps the pair and its ranges, while choosing 2 shows 2
    // and 0 and needs new ones.
    if (fromBeyondShown)
        RecalcRanges();
    Layout();
    EraseCursorAndRedraw();
    return GetCurrentSeriesIndex();
}

int CChartModel::RemoveCurrentSeries()
{
    const int current = GetCurrentSeriesIndex();
    if (current < 0)
        return -1;
    ReleaseSeries(current);
    m_slots[static_cast<size_t>(current)].scale.reset();
    // The first entry is the current series. A -1 is added at the back in its place, so the order
    // keeps its length and the next series moves to the front.
    m_order.erase(m_order.begin());
    m_order.push_back(-1);
    // Without a current series SelectSeries and RecalcRanges both return at once, so the redraw
    // that clears the chart has to be requested here.
    if (GetCurrentSeriesIndex() < 0)
        EraseCursorAndRedraw();
    SelectSeries(GetCurrentSeriesIndex());
    RecalcRanges();
    return current;
}

bool CChartModel::AddTextNote(const QString& text, ChartX x, float labelValue, int colour)
{
    CChartSeries* series = GetSeries();
    if (series == nullptr)
        return false;
    ChartSeriesData& data = series->Data();
    if (data.xStep <= 0 || x < data.firstX || x >= data.xEnd)
        return false;
    ChartTextNote note;
    // The anchor is moved back to the sample at or before x: with firstX 100 and xStep 10, x = 137
    // gives 100 + 10 * 3 = 130. The test above has made sure that x is inside the series and that
    // the step can be divided by.
    note.anchorX = data.firstX + data.xStep * ((x - data.firstX) / data.xStep);
    note.text = text;
    note.labelValue = labelValue;
    note.labelX = note.anchorX;
    note.colour = colour;
    // Finds the first note with a larger anchor, so a sorted list stays sorted, and notes at one
    // sample stay in the order in which they were added.
    const auto after = std::find_if(data.notes.begin(), data.notes.end(),
                                    [&](const ChartTextNote& other) { return other.anchorX > note.anchorX; });
    data.notes.insert(after, std::move(note));
    RepaintArea(m_fullPlotRect);
    return true;
}

void CChartModel::RemoveTextNote(const ChartTextNote* note, bool redraw)
{
    CChartSeries* series = GetSeries();
    if (series == nullptr || note == nullptr)
        return;
    auto& notes = series->Data().notes;
    // Compares addresses, so two notes with equal contents are told apart. Only the current series
    // is searched, and a note of another series is left alone.
    const auto found =
        std::find_if(notes.begin(), notes.end(), [&](const ChartTextNote& candidate) { return &candidate == note; });
    if (found == notes.end())
        return;
    // Done while the note still exists, because after the erase this pointer would no longer mean
    // the same note.
    if (m_grabbedNote == note)
        m_grabbedNote = nullptr;
    notes.erase(found);
    if (redraw)
        EraseCursorAndRedraw();
}

CChartSeries* CChartModel::GetSeries(int slot) const
{
    // Any negative slot means the current series, in GetSeriesData and GetScale as well; without a
    // current series the result is null. Code that walks through m_order must therefore test for
    // -1 itself, or an unused entry would be taken for the current series.
    if (slot < 0)
        slot = GetCurrentSeriesIndex();
    if (!IsValidSlot(slot))
        return nullptr;
    return m_slots[static_cast<size_t>(slot)].series.get();
}

ChartSeriesData* CChartModel::GetSeriesData(int slot) const
{
    CChartSeries* series = GetSeries(slot);
    return series != nullptr ? &series->Data() : nullptr;
}

ChartScale* CChartModel::GetScale(int slot) const
{
    if (slot < 0)
        slot = GetCurrentSeriesIndex();
    if (!IsValidSlot(slot))
        return nullptr;
    return m_slots[static_cast<size_t>(slot)].scale.get();
}

int CChartModel::GetCurrentSeriesIndex() const
{
    return m_order.empty() ? -1 : m_order.front();
}

int CChartModel::GetLastShownSeries() const
{
    // Goes through the whole order from the back, not just the first m_shownCount entries, and
    // skips the unused ones.
    for (auto entry = m_order.rbegin(); entry != m_order.rend(); ++entry)
        if (*entry >= 0)
            return *entry;
    return -1;
}

std::vector<int> CChartModel::ShownSlots() const
{
    return SlotsOfFirstEntries(m_shownCount);
}

std::vector<int> CChartModel::SeriesSlots() const
{
    return SlotsOfFirstEntries(static_cast<int>(m_order.size()));
}

std::vector<int> CChartModel::SlotsOfFirstEntries(int entries) const
{
    // Returns slots in order, the current one first, and leaves out entries that lack a series or
    // a scale. Callers rely on this and use GetScale and GetSeriesData of a returned slot without
    // a null test. There can be fewer slots than entries asked for.
    std::vector<int> found;
    const int count = std::min(entries, static_cast<int>(m_order.size()));
    for (int entry = 0; entry < count; ++entry) {
        const int slot = m_order[static_cast<size_t>(entry)];
        if (IsValidSlot(slot) && m_slots[static_cast<size_t>(slot)].series && m_slots[static_cast<size_t>(slot)].scale)
            found.push_back(slot);
    }
    return found;
}

int CChartModel::EffectiveLineStyle(int slot) const
{
    // The overrides belong to the first and second place in the order, not to a slot, so they pass
    // to other series when the selection changes. Without an override, or beyond the second place,
    // the slot's own style counts.
    if (m_appearance.currentSeriesOverride && m_order.size() > 0 && m_order[0] == slot)
        return m_appearance.currentSeriesStyle;
    if (m_appearance.secondSeriesOverride && m_order.size() > 1 && m_order[1] == slot)
        return m_appearance.secondSeriesStyle;
    return IsValidSlot(slot) ? m_appearance.seriesLineStyle[static_cast<size_t>(slot)] : 0;
}

int CChartModel::EffectiveLineWidth(int slot) const
{
    // Same precedence as in EffectiveLineStyle: current series, second series, then the slot's own
    // width. An invalid slot gets 1.
    if (m_appearance.currentSeriesOverride && m_order.size() > 0 && m_order[0] == slot)
        return m_appearance.currentSeriesWidth;
    if (m_appearance.secondSeriesOverride && m_order.size() > 1 && m_order[1] == slot)
        return m_appearance.secondSeriesWidth;
    return IsValidSlot(slot) ? m_appearance.seriesLineWidth[static_cast<size_t>(slot)] : 1;
}

// --- drawing passes ----------------------------------------------------

ChartRect CChartModel::BeginDraw(std::unique_ptr<CChartCanvas> ownCanvas)
{
    // Passes do not nest. While one is open, or without a canvas, the result is an empty
    // rectangle, and the caller has to skip both drawing and EndDraw.
    if (m_dc || !ownCanvas)
        return {};
    m_dc = std::make_unique<CChartDC>(std::move(ownCanvas), m_clientRect);
    return m_clientRect;
}

ChartRect CChartModel::BeginDraw(CChartCanvas& callersCanvas)
{
    if (m_dc)
        return {};
    // The client rectangle is also the off-screen area, so the drawing is collected there and
    // reaches the canvas in one copy when EndDraw ends the pass.
    m_dc = std::make_unique<CChartDC>(callersCanvas, m_clientRect);
    return m_clientRect;
}

void CChartModel::EndDraw()
{
    // Destroying the context releases it, which copies the off-screen image to the target and
    // restores the canvas state.
    m_dc.reset();
}

void CChartModel::SetShownXRange(ChartX xMin, ChartX xMax)
{
    m_shownXMin = std::min(xMin, xMax);
    m_shownXMax = std::max(xMin, xMax);
}

int CChartModel::XToPixel(ChartX x) const
{
    const ChartX range = m_shownXMax - m_shownXMin;
    // An empty range has no scale to divide by, so each x falls on the left edge.
    if (range == 0)
        return m_plotRect.left;
    // Linear from m_shownXMin at the left edge to m_shownXMax at the right one: a plot from pixel
    // 50, 200 wide, showing 0 to 1000, puts x = 500 at 50 + 500 * 200 / 1000 = 150. An x outside
    // the shown range gives a pixel outside the plot, which callers use to lead lines across the
    // edge.
    const double pixel =
        m_plotRect.left + static_cast<double>(x - m_shownXMin) * m_plotRect.Width() / static_cast<double>(range);
    // Limited before the cast, because converting a double that does not fit into an int is
    // undefined in C++.
    return static_cast<int>(std::clamp(std::trunc(pixel), -1.0e9, 1.0e9));
}

double CChartModel::IndexToValue(double index) const
{
    const ChartSeriesData* data = GetSeriesData();
    if (data == nullptr)
        return index;
    if (data->count == 0)
        return data->firstValue;
    // Spreads firstValue to lastValue evenly over count steps, so index 0 gives firstValue and
    // index count gives lastValue. From 0 to 50 with 100 samples, index 10 gives 5.
    return data->firstValue + (static_cast<double>(data->lastValue) - data->firstValue) / data->count * index;
}

// --- ranges ------------------------------------------------------------

void CChartModel::RecalcRanges()
{
    if (GetCurrentSeriesIndex() < 0)
        return;
    // Sets the full ranges only. The shown y ranges and zoom levels stay as they are until a zoom
    // function changes them, normally ZoomFull right after this.
    RecalcXExtents();
    RecalcYRanges();
    // The ranges of a scale group are joined before any margin is added, so automatic series of
    // one group also end up with the same margins.
    const std::vector<int> shown = ShownSlots();
    for (int slot : shown)
        SpreadScale(*GetScale(slot));
    // One below the full range, so that the zoom to the full range that
    // follows always finds the view changed and repaints it.
    m_shownXMax -= 1;
}

void CChartModel::RecalcXExtents()
{
    const std::vector<int> shown = ShownSlots();
    if (m_xMode == XKindHundredths && !shown.empty()) {
        m_earliestStart = GetSeriesData(shown.front())->startSeconds;
        for (int slot : shown)
            m_earliestStart = std::min(m_earliestStart, GetSeriesData(slot)->startSeconds);
        // Places each series relative to the earliest start, in hundredths. With starts at 1000 s
        // and at 1002 s plus 50 hundredths, the first gets firstX 0 if it has no hundredths of its
        // own, and the second 2 * 100 + 50 = 250.
        for (int slot : shown) {
            ChartSeriesData& data = *GetSeriesData(slot);
            data.firstX = (data.startSeconds - m_earliestStart) * 100 + data.startHundredths;
        }
    }
    bool any = false;
    ChartX low = 0;
    ChartX high = 0;
    for (int slot : shown) {
        ChartSeriesData& data = *GetSeriesData(slot);
        // xEnd lies one step past the last sample. With firstX 0, xStep 10 and five samples it is
        // 50, although the last sample stands at 40, and together with the lead-in step below the
        // full range becomes -10 to 50.
        data.xEnd = data.xStep * data.count + data.firstX;
        ChartX first = data.firstX;
        ChartX end = data.xEnd;
        // A negative step makes the end lie before the start, so the two are put in order before
        // they are compared.
        if (end < first)
            std::swap(first, end);
        // The range starts one step before the first sample, where its line comes in from.
        low = any ? std::min(low, first - data.xStep) : first - data.xStep;
        high = any ? std::max(high, end) : end;
        any = true;
    }
    // With nothing shown the previous full range stays in force.
    if (!any)
        return;
    if (m_xMode == XKindSeconds && m_calendarSnap)
        ChartTicks::SnapTimeRange(low, high, true);
    m_fullXMin = low;
    m_fullXMax = high;
}

void CChartModel::RecalcYRanges()
{
    const std::vector<int> shown = ShownSlots();
    for (int slot : shown) {
        ChartScale& scale = *GetScale(slot);
        // A scale that is not automatic keeps the full range it was given.
        if (!scale.automatic)
            continue;
        const ChartSeriesData& data = *GetSeriesData(slot);
        WidenToReferenceLines(data, scale.fullYMax, scale.fullYMin);
        // Automatic series of one scale group share one y range.
        for (int other : shown) {
            if (other == slot || !GetScale(other)->automatic || GetSeriesData(other)->scaleGroup != data.scaleGroup)
                continue;
            float otherMax = 0.0f;
            float otherMin = 0.0f;
            // Read from the other series' data and not from its scale, so the result does not
            // depend on which series is visited first. Two automatic series of one group with 0 to
            // 10 and 5 to 20 both get 0 to 20.
            WidenToReferenceLines(*GetSeriesData(other), otherMax, otherMin);
            scale.fullYMax = std::max(scale.fullYMax, otherMax);
            scale.fullYMin = std::min(scale.fullYMin, otherMin);
        }
    }
}

void CChartModel::SpreadScale(ChartScale& scale) const
{
    // An end that is infinite or not a number would spread through all the arithmetic below into
    // the ticks and pixel factors, so it is replaced by 0.
    float high = FiniteOrZero(scale.fullYMax);
    float low = FiniteOrZero(scale.fullYMin);
    // A flat series still needs a range to divide by: open it by 1, 2, 4...
    // until the 32-bit ends differ.
    float apart = 1.0f;
    // A flat series at 5 becomes 4 to 6 in one pass. Near one billion neighbouring floats are 64
    // apart, so adding 1 changes nothing there, and the step has to double several times before
    // the ends move.
    while (high == low) {
        high += apart;
        low -= apart;
        apart *= 2.0f;
    }
    // A tenth of the range is added at both ends, but a range that starts at or above zero is not
    // carried below it: 0 to 100 becomes 0 to 110, while -20 to 80 becomes -30 to 90.
    if (scale.automatic) {
        const float tenth = (high - low) / 10.0f;
        high += tenth;
        low = low < 0.0f ? low - tenth : std::max(0.0f, low - tenth);
    }
    // Comes after the margin and applies to fixed ranges as well: 40 to 60 becomes 0 to 60, and
    // -60 to -40 becomes -60 to 0. A range that spans zero already is left alone.
    if (m_includeZero) {
        if (low > 0.0f)
            low = 0.0f;
        else if (high < 0.0f)
            high = 0.0f;
    }
    scale.fullYMax = high;
    scale.fullYMin = low;
}

// --- layout ------------------------------------------------------------

void CChartModel::Layout()
{
    // A scroll changes neither the size nor the fonts, so the bands and the plot rectangle are
    // kept and just the ticks and pixel factors are renewed. The scroll functions set
    // m_redrawScope before they call this.
    if (m_redrawScope == RedrawHorizontalScroll || m_redrawScope == RedrawVerticalScroll) {
        // A value axis labels the values of the shown samples, which a
        // horizontal scroll has moved; the width, and so the steps, stay.
        if (m_redrawScope == RedrawHorizontalScroll)
            ComputeXTicks();
        ComputeYTicks(m_plotRect.Height());
        ComputePixelMapping();
        return;
    }
    ChartRect client = m_clientRect;
    // Two pixels on each side, the room for the two rings that PaintBorder draws.
    if (m_border) {
        client.left += 2;
        client.top += 2;
        client.right -= 2;
        client.bottom -= 2;
    }
    m_innerClientRect = client;
    const QSize eight = MeasureText(m_axisFont, QStringLiteral("8"));
    // A font that measures nothing still leaves room to divide by.
    m_charWidth = std::max(1, eight.width());
    m_charHeight = std::max(1, eight.height());
    const int w = m_charWidth;
    const int h = m_charHeight;

    // Takes the outer bands away from client itself, so everything below is placed in what is
    // left.
    LayoutBands(client);

    const int legendRows = m_legendShown ? LegendRows() : 0;
    m_titleBand = ChartRect{client.left, client.top, client.right, client.top + legendRows * (h + 1)};
    // The band holds its two label rows whole, with the gap above them.
    const int xAxisTop = m_showXAxisLabels ? client.bottom - kXLabelGap - 2 * h - (m_3d ? h / 4 : 0)
                                           : client.bottom - 1;
    // With h = 16 and client.bottom = 300, a flat chart starts this band at 300 - 2 - 32 = 266 and
    // ends the plot at 265. Without labels a single pixel is kept for the axis line.
    m_xAxisBand = ChartRect{client.left, xAxisTop, client.right, client.bottom};
    const int plotTop = m_titleBand.bottom + 1;
    const int plotBottom = m_xAxisBand.top - 1;

    // The order matters from here on. The y ticks decide how wide the y labels are, the labels
    // decide where the plot begins, and the x ticks at the end need the finished plot width.
    ComputeYTicks(plotBottom - plotTop);
    // Room for the labels in characters: counted by ComputeYTicks when automatic, otherwise the
    // fixed number of digits plus three.
    const int labelWidth = (m_yLabelAutomatic ? m_yLabelChars : m_yLabelDigits + 3) * w;
    const int unitsWidth = m_unitsTitle ? (m_secondAxisLabels ? 4 : 2) * w : 0;
    m_titlePosition = client.left + w / 2 + (m_unitsTitleShift ? 2 * w : 0);
    // A label longer than the characters kept for it still gets its room,
    // clear of the units titles beside it.
    const int labelsRight = m_compact ? unitsWidth + labelWidth
                                      : std::max(unitsWidth + labelWidth, UnitsTitlesWidth(client.left) + WidestYLabel());
    // Half a character separates the labels from the plot, and 3-D charts add another half.
    // PaintYAxis takes off the same amounts to find the right edge of its labels, so both places
    // have to agree.
    const int yBandRight = client.left + labelsRight + w / 2 + (m_3d ? w / 2 : 0);
    m_yAxisBand = ChartRect{client.left, plotTop, yBandRight, plotBottom};

    ChartRect plot{yBandRight + 1, plotTop, client.right - (m_3d ? 2 * w : 4 * w), plotBottom};
    // Compact charts paint no axes, so the plot takes the whole width instead of leaving room
    // beside it.
    if (m_compact) {
        plot.left = client.left;
        plot.right = client.right;
    }
    // m_titlePosition above has moved right by two characters; the title band gives up the same
    // width at its left, and the plot gains it at its right.
    if (m_unitsTitleShift) {
        plot.right += 2 * w;
        m_titleBand.left += 2 * w;
    }

    m_shownWithValues = CountShownWithValues();
    m_depthX = 0.0;
    m_depthY = 0.0;
    if (m_3d) {
        const int series = m_shownWithValues;
        // Types 9 and 10 spread the series from the front face to the back one, so n series need n
        // - 1 steps, while the others give each series a step of its own. Each step is 2.5 percent
        // of the plot: at a width of 400, three series take 20 pixels in type 9 and 30 in type 5.
        const int steps = (m_graphType == 9 || m_graphType == 10) && series >= 2 ? series - 1 : series;
        m_depthX = plot.Width() * 0.025 * steps;
        m_depthY = plot.Height() * 0.025 * steps;
        // For example, 20 series of type 5 on a plot 400 wide have a depth of 200 pixels, which
        // becomes 200 * 10 / 20 = 100. The floor of 3 pixels per step would be 60 here.
        if (series > 8) {
            // Many series would push the front face off the plot: shrink the
            // depth, but keep each series step visible.
            m_depthX = std::max(m_depthX * 10.0 / series, 3.0 * steps);
            m_depthY = std::max(m_depthY * 10.0 / series, 3.0 * steps);
        }
    }
    // The full plot holds the front face and the depth behind it. The front face, m_plotRect, lies
    // at its lower left, and ticks and values are measured on that one alone; in flat charts the
    // two are equal.
    m_fullPlotRect = plot;
    plot.right -= static_cast<int>(m_depthX);
    plot.top += static_cast<int>(m_depthY);
    m_plotRect = plot;

    ComputeXTicks();
    ComputePixelMapping();
}

void CChartModel::LayoutBands(ChartRect& client)
{
    // Bottom and top are cut off first and run across the whole width; left and right get the
    // height that remains. A margin of 0 leaves an empty rectangle, which Draw does not paint.
    m_bottomBand = m_topBand = m_leftBand = m_rightBand = ChartRect{};
    if (m_bottomMargin != 0) {
        m_bottomBand = ChartRect{client.left, client.bottom - m_bottomMargin, client.right, client.bottom};
        client.bottom -= m_bottomMargin;
    }
    if (m_topMargin != 0) {
        m_topBand = ChartRect{client.left, client.top, client.right, client.top + m_topMargin};
        client.top += m_topMargin;
    }
    if (m_leftMargin != 0) {
        m_leftBand = ChartRect{client.left, client.top, client.left + m_leftMargin, client.bottom};
        client.left += m_leftMargin;
    }
    if (m_rightMargin != 0) {
        m_rightBand = ChartRect{client.right - m_rightMargin, client.top, client.right, client.bottom};
        client.right -= m_rightMargin;
    }
}

int CChartModel::LegendRows() const
{
    int rows = 0;
    // Counts entries by the same test with which PaintTitleBand draws them, so the band is exactly
    // as high as its rows need.
    const int entries = std::min(m_legendRows, static_cast<int>(m_order.size()));
    for (int entry = 0; entry < entries; ++entry) {
        const int slot = m_order[static_cast<size_t>(entry)];
        if (slot >= 0 && GetSeries(slot) != nullptr)
            ++rows;
    }
    return rows;
}

int CChartModel::CountShownWithValues() const
{
    int count = 0;
    for (int slot : ShownSlots())
        if (!GetSeriesData(slot)->values.empty())
            ++count;
    return count;
}

void CChartModel::ComputeYTicks(int plotHeight)
{
    const int current = GetCurrentSeriesIndex();
    if (GetScale(current) == nullptr)
        return;
    const int h = m_charHeight;
    // One tick for each two text lines after four lines are set aside: a plot 400 high with h = 16
    // wants (400 - 64) / 32 = 10. A low plot still asks for one, since the count must not reach
    // zero.
    const int ticksWanted = std::max(1, (plotHeight - 4 * h) / (2 * h));
    const bool scrolled = m_redrawScope == RedrawHorizontalScroll || m_redrawScope == RedrawVerticalScroll;
    // While scrolling the step stays the same, so the labels keep their spacing and format; only
    // the first tick moves with the shown range.
    if (scrolled) {
        ChartScale& scale = *GetScale(current);
        scale.firstYTick = ChartTicks::FirstTick(scale.shownYMin, scale.yTickStep);
    } else {
        int width = ComputeYTicksForScale(current, ticksWanted, true);
        // The second series is computed for its label format and width. Its ticks are replaced by
        // AlignOtherScales afterwards if it is shown, so that they fall on the same heights as
        // those of the current series.
        const int second = m_order.size() > 1 ? m_order[1] : -1;
        if (second >= 0 && GetScale(second) != nullptr)
            width = std::max(width, ComputeYTicksForScale(second, ticksWanted, false));
        m_yLabelChars = width;
    }
    AlignOtherScales();
}

int CChartModel::ComputeYTicksForScale(int slot, int ticksWanted, bool current)
{
    ChartScale& scale = *GetScale(slot);
    // Works on the shown range, while the label format below also looks at the full range. The
    // step and the first tick are stored in the scale, the format in the series data where
    // YAxisLabels reads it, and the label width in characters is returned.
    const ChartTicks::YTicks ticks = ChartTicks::ComputeYTicks(
        scale.shownYMin, scale.shownYMax, ticksWanted, [&](double value) { return TransformY(value, slot); },
        [&](double value) { return InverseTransformY(value, slot); });
    scale.yTickStep = ticks.step;
    scale.firstYTick = ticks.firstTick;
    const ChartTicks::LabelFormat label =
        ChartTicks::YLabelFormat(ticks.step, scale.fullYMin, scale.fullYMax, current);
    GetSeriesData(slot)->axisLabelFormat = label.format;
    return label.width;
}

void CChartModel::AlignOtherScales()
{
    const int current = GetCurrentSeriesIndex();
    const ChartScale& reference = *GetScale(current);
    const double referenceRange = static_cast<double>(reference.shownYMax) - reference.shownYMin;
    // Without a range there is no proportion to carry over, so the other scales keep the ticks
    // they have.
    if (referenceRange == 0.0)
        return;
    // Every other series takes ticks at the same heights, so one grid serves all.
    for (int slot : ShownSlots()) {
        if (slot == current)
            continue;
        ChartScale& scale = *GetScale(slot);
        const double range = static_cast<double>(scale.shownYMax) - scale.shownYMin;
        // The step is scaled by the ratio of the shown ranges. If the current series shows 0 to
        // 100 in steps of 20 and another shows 0 to 5, the other gets steps of 20 * 5 / 100 = 1.
        // These steps need not be round numbers.
        scale.yTickStep = reference.yTickStep * (range / referenceRange);
        scale.firstYTick = scale.shownYMin + (reference.firstYTick - reference.shownYMin) / referenceRange * range;
    }
}

void CChartModel::ComputeXTicks()
{
    const int plotWidth = m_plotRect.Width();
    // One label for each ten characters of plot width, and at least one tick on a narrow plot.
    const int ticksWanted = std::max(1, plotWidth / (10 * m_charWidth));
    const ChartX range = m_shownXMax - m_shownXMin;
    m_xTickStep = ChartTicks::XTickStep(m_xMode, range, ticksWanted);
    m_pixelsPerXTick = ChartTicks::PixelsPerXTick(plotWidth, range, m_xTickStep);
    // These ticks carry the value at the left edge and the pixels per value, which ValueToPixel,
    // the grid and the axis all use. They come from the current series' first and last values, so
    // selecting another series needs a new layout.
    if (m_xMode == XKindIndex || m_xMode == XKindValues)
        m_valueTicks = ChartTicks::ComputeValueTicks(IndexToValue(static_cast<double>(m_shownXMin)),
                                                     IndexToValue(static_cast<double>(m_shownXMax)), plotWidth,
                                                     ticksWanted);
}

void CChartModel::ComputePixelMapping()
{
    const int plotHeight = m_plotRect.Height();
    for (int slot : ShownSlots()) {
        ChartScale& scale = *GetScale(slot);
        // Taken as a positive number, so pixelsPerY is never negative.
        const float range = std::fabs(scale.shownYMax - scale.shownYMin);
        // An empty y range maps nothing: no value has a pixel there.
        scale.pixelsPerY = range > 0.0f ? plotHeight / range : 0.0f;
        // The row where the value 0 lies, possibly outside the plot. Showing 20 to 120 on a plot
        // 200 high with its bottom at 300 gives 2 pixels per unit and an origin of 20 * 2 + 300 =
        // 340; the value 20 is 40 pixels above that, on the bottom edge. The limit keeps the cast
        // to int defined.
        scale.yPixelOrigin = static_cast<int>(std::clamp(std::trunc(static_cast<double>(scale.shownYMin) *
                                                                    scale.pixelsPerY),
                                                         -1.0e9, 1.0e9)) +
                             m_plotRect.bottom;
    }
}

// --- painting the axes -------------------------------------------------

void CChartModel::PaintAxes()
{
    if (!m_dc)
        return;
    if (!m_compact) {
        if (m_xMode == XKindIndex || m_xMode == XKindValues)
            PaintValueXAxis();
        else
            PaintTimeXAxis();
        // Must follow the x axis: painting that one records where its labels stand, and the y
        // labels keep clear of those places.
        PaintYAxis();
    }
    PaintTitleBand();
    if (m_border)
        PaintBorder();
}

void CChartModel::ClearBand(const ChartRect& band)
{
    if (band.IsEmpty())
        return;
    // The brush stays white after this, so code that fills something next chooses its own brush
    // first. The pen width of 0 leaves out an outline, and the - 1 is there because DrawRect
    // includes both corners.
    m_dc->SetBrushColor(kWhite);
    m_dc->DrawRect(band.left, band.top, band.right - 1, band.bottom - 1, 0, true);
}

// Draws a label only if it fits into the room without touching one drawn earlier, and tells
// whether it did. The font is used here for measuring alone, so the caller must have selected the
// same font and a colour on the context before.
bool CChartModel::DrawWholeLabel(const ChartFont& font, QPoint corner, const QString& text, LabelRoom& labels)
{
    const QSize size = m_dc->MeasureText(font, text);
    // Upward text runs from its corner towards the top.
    const ChartRect place = font.escapement == 900
                                ? ChartRect{corner.x(), corner.y() - size.width(), corner.x() + size.height(), corner.y()}
                                : ChartRect{corner.x(), corner.y(), corner.x() + size.width(), corner.y() + size.height()};
    // A label cut by its room or run into another would be misread: the
    // first one drawn keeps its place and a later one is left out.
    const bool free = std::none_of(labels.taken.begin(), labels.taken.end(),
                                   [&](const ChartRect& other) { return other.Intersects(place); });
    if (!labels.room.Contains(place) || !free)
        return false;
    // Only a label that is really drawn takes up a place, so one that was left out does not block
    // those after it.
    labels.taken.push_back(place);
    m_dc->DrawText(corner.x(), corner.y(), text, false);
    return true;
}

void CChartModel::PaintSeriesTitle(LabelRoom& labels)
{
    const ChartSeriesData* data = GetSeriesData();
    if (!m_dc || data == nullptr)
        return;
    const int row = m_xAxisBand.top + kXLabelGap + (m_3d ? m_charHeight / 4 : 0) + m_charHeight;
    m_dc->SelectFont(m_axisFont);
    m_dc->SetPenColorIndex(m_appearance.textColour, 1);
    // The first label to enter this room, so the title keeps its place and x labels that would run
    // into it give way.
    DrawWholeLabel(m_axisFont, QPoint(m_titlePosition, row), data->title, labels);
    // Kept for SetSeriesTitle, which repaints at least this width when the title changes.
    m_titleWidth = m_dc->MeasureText(m_axisFont, data->title).width();
}

void CChartModel::PaintTimeXAxis()
{
    if (!m_dc || GetSeriesData() == nullptr)
        return;
    std::vector<XAxisTick> ticks;
    std::vector<int> halfTicks;
    // Ticks start at the left end of the shown range and go on in whole steps, with a half tick
    // between them as long as it is still inside. Without the label option both lists stay empty
    // and the band shows the axis line and the title only.
    if (m_xLabelOption && m_xTickStep > 0) {
        for (int index = 0; index < kMostTicks; ++index) {
            const ChartX x = m_shownXMin + index * m_xTickStep;
            if (x > m_shownXMax)
                break;
            XAxisTick tick;
            tick.pixel = XToPixel(x);
            FormatX(x, tick.first, tick.second);
            ticks.push_back(tick);
            const ChartX half = x + m_xTickStep / 2;
            if (half <= m_shownXMax)
                halfTicks.push_back(XToPixel(half));
        }
    }
    PaintXAxisBand(ticks, halfTicks);
}

void CChartModel::PaintValueXAxis()
{
    const ChartSeriesData* data = GetSeriesData();
    if (!m_dc || data == nullptr)
        return;
    std::vector<XAxisTick> ticks;
    std::vector<int> halfTicks;
    const ChartTicks::ValueTicks& value = m_valueTicks;
    // The values may fall from left to right when lastValue is below firstValue, so the ends are
    // put in order before anything is compared with them.
    const double low = std::min(value.low, value.high);
    const double high = std::max(value.low, value.high);
    // The value from one sample to the next. It is 0 for an empty series or one whose ends are
    // equal, and LabelTableText then declines to look anything up.
    const double perSample = data->count != 0 ? (static_cast<double>(data->lastValue) - data->firstValue) / data->count
                                              : 0.0;
    const auto pixelOf = [&](double v) {
        return m_plotRect.left + static_cast<int>(std::trunc((v - value.low) * value.pixelsPerValue));
    };
    if (m_xLabelOption) {
        for (int index = 0; index < std::min(value.count, kMostTicks); ++index) {
            const double v = value.firstTick + index * value.step;
            if (v < low || v > high)
                continue;
            XAxisTick tick;
            tick.pixel = pixelOf(v);
            if (!LabelTableText(*data, v, perSample, tick.first, tick.second))
                FormatValue(tick.first, v);
            ticks.push_back(tick);
            const double half = v + value.step / 2;
            if (half <= high)
                halfTicks.push_back(pixelOf(half));
        }
    }
    PaintXAxisBand(ticks, halfTicks);
}

bool CChartModel::LabelTableText(const ChartSeriesData& data, double value, double perSample, QString& first,
                                 QString& second) const
{
    if (data.labelTable.empty() || perSample == 0.0)
        return false;
    // Turns the value back into a sample number and takes the nearest: with firstValue 0 and 0.5
    // per sample, 3.1 gives 6.2 and so entry 6. Outside the table the result is false, and the
    // caller prints the number instead.
    const double nearest = std::round((value - data.firstValue) / perSample);
    if (nearest < 0 || nearest >= static_cast<double>(data.labelTable.size()))
        return false;
    if (std::fabs(value - (data.firstValue + nearest * perSample)) > std::fabs(perSample))
        return false;
    const auto& labels = data.labelTable[static_cast<size_t>(nearest)];
    first = labels.first;
    second = labels.second;
    return true;
}

void CChartModel::PaintXAxisBand(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks)
{
    ClearBand(m_xAxisBand);
    m_dc->SelectFont(m_axisFont);
    const int axisY = m_xAxisBand.top;
    m_dc->SetPenColorIndex(m_appearance.axisColour, 1);
    m_dc->DrawLine(m_plotRect.left, axisY, m_plotRect.right, axisY, m_appearance.axisLineWidth);
    LabelRoom labels{m_xAxisBand, {}};
    // Painted before the tick labels, as the first label in a room keeps its place.
    PaintSeriesTitle(labels);
    if (m_xLabelOption)
        PaintXLabels(ticks, axisY + kXLabelGap + (m_3d ? m_charHeight / 4 : 0), labels);
    // Handed over even when no tick labels were drawn, so that PaintYAxis does not work with the
    // places of an earlier paint.
    m_xLabelPlaces = std::move(labels.taken);
    if (!m_xLabelOption)
        return;
    if (m_3d)
        Paint3DFloor(ticks, halfTicks, axisY);
    else
        PaintXTickMarks(ticks, halfTicks, axisY);
}

void CChartModel::PaintXLabels(const std::vector<XAxisTick>& ticks, int firstRow, LabelRoom& labels)
{
    m_dc->SetPenColorIndex(m_appearance.textColour, 1);
    const auto drawCentred = [&](const QString& text, int tickPixel, int top) {
        const int width = m_dc->MeasureText(m_axisFont, text).width();
        return DrawWholeLabel(m_axisFont, QPoint(XLabelLeft(tickPixel, width), top), text, labels);
    };
    // The ends of the axis are read first, so they take their places before
    // the ticks between them; a tick whose first label had no room leaves its
    // second out as well.
    std::vector<size_t> order(ticks.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Moves the last tick to the second position: four ticks are labelled in the order 0, 3, 1, 2.
    // With two or fewer, the ends already come first.
    if (order.size() > 2)
        std::rotate(order.begin() + 1, order.end() - 1, order.end());
    for (const size_t index : order) {
        const XAxisTick& tick = ticks[index];
        if (drawCentred(tick.first, tick.pixel, firstRow) && !tick.second.isEmpty())
            drawCentred(tick.second, tick.pixel, firstRow + m_charHeight);
    }
}

int CChartModel::XLabelLeft(int tickPixel, int labelWidth) const
{
    // A label is centred on its tick, but one at either end of the axis is
    // pushed inwards so that it is read whole rather than cut by the window.
    const int left = tickPixel - labelWidth / 2;
    // With a band from 0 to 300, a label 40 wide on a tick at 290 would start at 270 and is moved
    // to 260. A label wider than the band starts at its left edge, where DrawWholeLabel then
    // leaves it out.
    return std::max(m_xAxisBand.left, std::min(left, m_xAxisBand.right - labelWidth));
}

void CChartModel::PaintXTickMarks(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks, int axisY)
{
    // Whole ticks and half ticks as one zig-zag along the axis, left to right.
    std::vector<std::pair<int, int>> marks;
    // Whole ticks are the shorter marks: with a text line of 16 pixels they are 2 long, and the
    // half ticks below are 4.
    for (const XAxisTick& tick : ticks)
        marks.emplace_back(tick.pixel, m_charHeight / 8);
    for (int pixel : halfTicks)
        marks.emplace_back(pixel, m_charHeight / 4);
    // Whole and half ticks were added as two groups. They have to be in pixel order, or the single
    // line through them would run back and forth along the axis.
    std::sort(marks.begin(), marks.end());
    std::vector<QPoint> points;
    for (const auto& [pixel, length] : marks) {
        // Each mark goes down and comes back to the axis, so the stretch to the next mark runs
        // along the axis line.
        points.emplace_back(pixel, axisY);
        points.emplace_back(pixel, axisY + length);
        points.emplace_back(pixel, axisY);
    }
    if (points.empty())
        return;
    m_dc->SetPenColorIndex(m_appearance.axisColour, 1);
    m_dc->DrawPolyline(static_cast<int>(points.size()), points.data(), m_appearance.axisLineWidth, false);
}

void CChartModel::Paint3DFloor(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks, int axisY)
{
    const int depthX = static_cast<int>(m_depthX);
    const int depthY = static_cast<int>(m_depthY);
    const int bottom = m_plotRect.bottom;
    // The first corner is repeated at the end to close the outline. The back edge is moved right
    // and up by the depth, as is everything at the back of a 3-D chart.
    const QPoint floor[5] = {{m_plotRect.left, bottom},
                             {m_plotRect.right, bottom},
                             {m_plotRect.right + depthX, bottom - depthY},
                             {m_plotRect.left + depthX, bottom - depthY},
                             {m_plotRect.left, bottom}};
    m_dc->SetPenColorIndex(m_appearance.textColour, 1);
    m_dc->SetBrushColor(kWallGrey);
    m_dc->DrawPolyline(5, floor, 1, true);
    for (const XAxisTick& tick : ticks)
        m_dc->DrawLine(tick.pixel, bottom, tick.pixel + depthX, bottom - depthY, 1);
    for (int pixel : halfTicks)
        m_dc->DrawLine(pixel, bottom, pixel + depthX, bottom - depthY, 1);
    // A quarter line below the axis, inside the extra gap by which 3-D charts move their x labels
    // down.
    const int edgeY = axisY + m_charHeight / 4;
    const QPoint edge[3] = {{m_plotRect.left - m_charWidth / 2, edgeY},
                            {m_plotRect.right, edgeY},
                            {m_plotRect.right + depthX, edgeY - depthY}};
    m_dc->DrawPolyline(3, edge, 1, false);
}

int CChartModel::SecondShownSlot() const
{
    // Gives a slot only if two series are shown and the second has both data and a scale, so
    // callers may use these without a test when the result is not -1.
    if (m_shownCount < 2 || m_order.size() < 2)
        return -1;
    const int slot = m_order[1];
    return slot >= 0 && GetSeries(slot) != nullptr && GetScale(slot) != nullptr ? slot : -1;
}

// One list serves both sides: Layout measures it through WidestYLabel to find the width of the
// band, and PaintYAxis draws it. It needs the ticks and formats from ComputeYTicks.
std::vector<CChartModel::YAxisLabel> CChartModel::YAxisLabels() const
{
    std::vector<YAxisLabel> labels;
    const int current = GetCurrentSeriesIndex();
    const ChartScale* scale = GetScale(current);
    const double step = scale != nullptr ? scale->yTickStep : 0.0;
    // A step that is zero, negative or not finite would never carry the loop past the upper end,
    // so there are no labels for it.
    if (step <= 0.0 || !std::isfinite(step))
        return labels;
    const ChartSeriesData& data = *GetSeriesData(current);
    const int second = m_secondAxisLabels ? SecondShownSlot() : -1;
    for (int index = 0; index < kMostTicks; ++index) {
        YAxisLabel label;
        // Computed from the index each time instead of by adding the step, so rounding errors do
        // not build up along the axis. The value stays untransformed because it places the label;
        // only its text goes through AxisLabelValue.
        label.value = scale->firstYTick + index * step;
        if (label.value > scale->shownYMax)
            break;
        label.text = ChartTicks::FormatReal(data.axisLabelFormat, AxisLabelValue(label.value, current));
        if (second >= 0) {
            const ChartScale& secondScale = *GetScale(second);
            const ChartSeriesData& secondData = *GetSeriesData(second);
            const double secondValue = secondScale.firstYTick + index * secondScale.yTickStep;
            // Where both series share a scale group and the same value at this height, the second
            // text uses the first one's format, so that equal values also read alike.
            const bool sameLabel = secondData.scaleGroup == data.scaleGroup && secondValue == label.value;
            label.secondText = ChartTicks::FormatReal(sameLabel ? data.axisLabelFormat : secondData.axisLabelFormat,
                                                      AxisLabelValue(secondValue, second));
        }
        labels.push_back(label);
    }
    return labels;
}

// Has to match PaintYUnitsTitles, which puts the first title at m_titlePosition and the second
// three characters further right.
int CChartModel::UnitsTitlesWidth(int bandLeft) const
{
    if (!m_unitsTitle)
        return 0;
    // Upward text is a line high.
    const int lastTitleLeft = m_titlePosition - bandLeft + (m_secondAxisLabels ? 3 * m_charWidth : 0);
    return lastTitleLeft + m_charHeight;
}

int CChartModel::WidestYLabel() const
{
    int widest = 0;
    for (const YAxisLabel& label : YAxisLabels())
        widest = std::max({widest, MeasureText(m_axisFont, label.text).width(),
                           MeasureText(m_axisFont, label.secondText).width()});
    return widest;
}

void CChartModel::PaintYAxis()
{
    const int current = GetCurrentSeriesIndex();
    const ChartScale* scale = GetScale(current);
    if (!m_dc || scale == nullptr)
        return;
    ClearBand(m_yAxisBand);
    const int second = m_secondAxisLabels ? SecondShownSlot() : -1;
    // The same half characters that Layout added between the labels and the plot, so a label as
    // wide as the room it was given just fits.
    const int labelRight = m_plotRect.left - m_charWidth / 2 - (m_3d ? m_charWidth / 2 : 0);
    // Labels stand on their tick, a second series' just below it; one that
    // could not be read whole (reaching above the plot, or into an x label
    // below it) is left out.
    LabelRoom labels{ChartRect{m_yAxisBand.left, m_plotRect.top, labelRight, m_xAxisBand.bottom}, m_xLabelPlaces};
    // Comes before the tick labels, so the units titles get their places and a tick label that
    // would touch them is left out.
    if (m_unitsTitle)
        PaintYUnitsTitles(labels);
    m_dc->SelectFont(m_axisFont);
    const auto paintLabel = [&](const QString& text, int top, int colour) {
        const int width = m_dc->MeasureText(m_axisFont, text).width();
        m_dc->SetPenColorIndex(colour, 1);
        return DrawWholeLabel(m_axisFont, QPoint(labelRight - width, top), text, labels);
    };
    std::vector<int> tickPixels;
    for (const YAxisLabel& label : YAxisLabels()) {
        const int pixel = scale->PixelY(label.value);
        tickPixels.push_back(pixel);
        // The second series' label is tried only if the first found room, so that a value in the
        // series colour does not stand alone at a tick.
        if (paintLabel(label.text, pixel - m_charHeight, m_appearance.textColour) && second >= 0)
            paintLabel(label.secondText, pixel, m_appearance.seriesColour[static_cast<size_t>(second)]);
    }
    PaintYAxisLine(tickPixels);
    if (m_3d)
        Paint3DLeftWall();
}

void CChartModel::PaintYUnitsTitles(LabelRoom& labels)
{
    const int current = GetCurrentSeriesIndex();
    const int plotMiddle = m_plotRect.top + m_plotRect.Height() / 2;
    const auto paintTitle = [&](int slot, int x) {
        const QString& units = GetSeriesData(slot)->units;
        const int length = m_dc->MeasureText(m_axisFont90, units).width();
        // Upward text starts at its bottom end: centred on the plot, never below it.
        const int start = std::min(plotMiddle + length / 2, m_plotRect.bottom);
        // The title takes its series' colour when two series are labelled, to tell them apart; a
        // single title has the plain text colour.
        const int colour =
            m_secondAxisLabels ? m_appearance.seriesColour[static_cast<size_t>(slot)] : m_appearance.textColour;
        // For a plot from 50 to 250 and a title 60 long, start is 150 + 30 = 180 and the text runs
        // up to 120, which centres it. A title longer than the plot starts at the bottom, reaches
        // above the room, and is left out by DrawWholeLabel.
        m_dc->SetPenColorIndex(colour, 1);
        DrawWholeLabel(m_axisFont90, QPoint(x, start), units, labels);
    };
    m_dc->SelectFont(m_axisFont90);
    paintTitle(current, m_titlePosition);
    const int second = SecondShownSlot();
    if (m_secondAxisLabels && second >= 0 && !GetSeriesData(second)->units.isEmpty())
        paintTitle(second, m_titlePosition + 3 * m_charWidth);
}

void CChartModel::PaintYAxisLine(const std::vector<int>& tickPixels)
{
    const int x = m_yAxisBand.right;
    // Runs from the bottom to the top as one line. The tick pixels come in rising value order, so
    // the line climbs steadily and leaves the axis only for the marks, each one character long to
    // the left.
    std::vector<QPoint> points{{x, m_plotRect.bottom}};
    // A fixed label width goes with a plain axis line.
    if (m_yLabelAutomatic) {
        for (int pixel : tickPixels) {
            points.emplace_back(x, pixel);
            points.emplace_back(x - m_charWidth, pixel);
            points.emplace_back(x, pixel);
        }
    }
    points.emplace_back(x, m_plotRect.top);
    m_dc->SetPenColorIndex(m_appearance.textColour, 1);
    m_dc->DrawPolyline(static_cast<int>(points.size()), points.data(), 1, false);
}

void CChartModel::Paint3DLeftWall()
{
    const int depthX = static_cast<int>(m_depthX);
    const int depthY = static_cast<int>(m_depthY);
    const QPoint wall[5] = {{m_plotRect.left, m_plotRect.bottom},
                            {m_plotRect.left, m_plotRect.top},
                            {m_plotRect.left + depthX, m_plotRect.top - depthY},
                            {m_plotRect.left + depthX, m_plotRect.bottom - depthY},
                            {m_plotRect.left, m_plotRect.bottom}};
    m_dc->SetPenColorIndex(m_appearance.textColour, 1);
    m_dc->SetBrushColor(kWallGrey);
    m_dc->DrawPolyline(5, wall, 1, true);
}

void CChartModel::PaintTitleBand()
{
    // A scroll changes nothing in the legend, so the band is painted with a full redraw only.
    if (!m_dc || m_redrawScope != RedrawAll)
        return;
    ClearBand(m_titleBand);
    if (!m_legendShown || m_legendOptionTwo)
        return;
    m_dc->SelectFont(m_axisFont);
    const int w = m_charWidth;
    const int h = m_charHeight;
    // The colour square is two thirds of a text line: 10 pixels for h = 16, which leaves 7 of the
    // row's 17 pixels and puts the square 3 below the row's top.
    const int side = 2 * h / 3;
    int row = 0;
    const int entries = std::min(m_legendRows, static_cast<int>(m_order.size()));
    for (int entry = 0; entry < entries; ++entry) {
        const int slot = m_order[static_cast<size_t>(entry)];
        if (slot < 0 || GetSeries(slot) == nullptr)
            continue;
        const int rowTop = m_titleBand.top + row * (h + 1);
        const int squareLeft = m_titleBand.left + w;
        const int squareTop = rowTop + (h + 1 - side) / 2;
        const int colour = m_appearance.seriesColour[static_cast<size_t>(slot)];
        const ChartScale* scale = GetScale(slot);
        // A hidden series is marked by a grey outline around its colour square in place of the
        // black one.
        m_dc->SetPen(scale != nullptr && scale->hidden ? kGrey : kBlack, 1);
        m_dc->SetBrushColorIndex(colour);
        m_dc->DrawRect(squareLeft, squareTop, squareLeft + side - 1, squareTop + side - 1, 1, true);
        m_dc->SetPenColorIndex(m_appearance.textColour, 1);
        m_dc->DrawText(squareLeft + side + w, rowTop, QString::asprintf("%d", slot + 1), false);
        m_dc->SetPenColorIndex(colour, 1);
        // A name wider than the chart is left out whole rather than cut.
        LabelRoom room{m_titleBand, {}};
        DrawWholeLabel(m_axisFont, QPoint(squareLeft + side + 4 * w, rowTop), GetLegendText(slot), room);
        // Counted only for a row that was drawn, so unused entries leave no gap.
        ++row;
    }
}

void CChartModel::PaintBorder()
{
    if (!m_dc)
        return;
    const ChartRect c = m_clientRect;
    // Both corners belong to the strip and no outline is drawn, so equal left and right values
    // give a line one pixel wide.
    const auto strip = [&](int left, int top, int right, int bottom, QRgb colour) {
        m_dc->SetBrushColor(colour);
        m_dc->DrawRect(left, top, right, bottom, 0, true);
    };
    // A sunken edge: shadow above and left, light below and right, in two rings.
    for (int ring = 0; ring < 2; ++ring) {
        const int left = c.left + ring;
        const int top = c.top + ring;
        const int right = c.right - 1 - ring;
        const int bottom = c.bottom - 1 - ring;
        const QRgb shadow = ring == 0 ? kGrey : kBlack;
        const QRgb light = ring == 0 ? kWhite : kSilver;
        // The light strips are drawn after the shadows and so own the two corners where they meet,
        // top right and bottom left. The inner ring lies one pixel inside the outer one.
        strip(left, top, right, top, shadow);
        strip(left, top, left, bottom, shadow);
        strip(left, bottom, right, bottom, light);
        strip(right, top, right, bottom, light);
    }
}

// --- painting the plot -------------------------------------------------

void CChartModel::Draw(const ChartRect& region)
{
    if (!m_drawingEnabled || !m_dc)
        return;
    HideCursor();
    const int current = GetCurrentSeriesIndex();
    // Without a current series there are no ranges to draw by, so the region is just painted
    // white.
    if (GetScale(current) == nullptr) {
        ClearBand(region);
        return;
    }
    PaintAxes();
    ChartRect area = region;
    // A region that ends above the plot, such as the title band alone, leaves the plot background
    // as it is.
    if (area.bottom > m_plotRect.top) {
        PaintPlotBackground(area);
        // In 3-D the series are shifted sideways by the depth, so the repaint is widened to the
        // whole plot with its depth.
        if (m_3d) {
            area.left = std::min(area.left, m_fullPlotRect.left);
            area.right = std::max(area.right, m_fullPlotRect.right);
        }
    }
    ChartRect meets;
    if (IntersectRects(area, m_fullPlotRect, meets)) {
        // The parts of the reference lines that run into the depth go under the series; their
        // front parts are drawn over them by the second call below.
        if (m_3d)
            PaintReferenceLines(true);
        CChartCanvas& canvas = m_dc->GetCanvas();
        canvas.Save();
        // Only the chart's own target is clipped to the plot here; on a caller's canvas the clip
        // its owner has set stays.
        if (!m_dc->IsExternalDC())
            m_dc->SetClipRect(m_fullPlotRect);
        // Turns the repainted pixels into an x range so that DrawSeries can leave out samples
        // outside it. The right end is taken one pixel further to cover the last column fully.
        const ChartX xFrom = PixelToX(std::max(area.left, m_plotRect.left), false);
        const ChartX xTo = PixelToX(std::min(area.right, m_plotRect.right) + 1, false);
        int ordinal = 0;
        // The boxes hold places taken during one paint. Left over from the last one, they would
        // keep the notes from being drawn again.
        m_noteBoxes.clear();
        const int shown = std::min(m_shownCount, static_cast<int>(m_order.size()));
        // From the last shown entry to the first, so the current series is drawn last and lies on
        // top. ordinal counts the series already drawn, and DepthShift sets ordinal 0 furthest
        // back.
        for (int entry = shown - 1; entry >= 0; --entry) {
            const int slot = m_order[static_cast<size_t>(entry)];
            if (slot < 0)
                continue;
            const ChartScale* scale = GetScale(slot);
            ChartSeriesData* data = GetSeriesData(slot);
            if (data == nullptr || scale == nullptr || scale->hidden)
                continue;
            DrawSeries(slot, *data, ordinal, xFrom, xTo);
            if (m_textNotes && (m_showAllNotes || slot == current))
                PaintNotes(slot);
        }
        PaintReferenceLines(false);
        canvas.Restore();
    }
    HideCursor();
    const ChartRect bands[4] = {m_bottomBand, m_topBand, m_leftBand, m_rightBand};
    // A band is painted whole each time: what it showed before (another
    // pair's texts, a marker since moved) goes first.
    for (const ChartRect& band : bands)
        ClearBand(band);
    if (!bands[0].IsEmpty())
        PaintBottomBand(*m_dc, bands[0]);
    if (!bands[1].IsEmpty())
        PaintTopBand(*m_dc, bands[1]);
    if (!bands[2].IsEmpty())
        PaintLeftBand(*m_dc, bands[2]);
    if (!bands[3].IsEmpty())
        PaintRightBand(*m_dc, bands[3]);
    // The picture is complete, so the cursor line may be drawn on it again; OnSize had switched it
    // off.
    m_cursorLineAllowed = true;
    OnAfterDraw();
}

QRgb CChartModel::GradientBase() const
{
    const int current = GetCurrentSeriesIndex();
    // Plot background 1 takes the background colour, and so does a chart without a series;
    // otherwise the gradient has the colour of the current series. Lightening it twice keeps the
    // curves distinct from it.
    const int index = m_plotBackground == 1 || current < 0 ? m_appearance.backgroundColour
                                                           : m_appearance.seriesColour[static_cast<size_t>(current)];
    return LightenColor(LightenColor(PaletteIndexToRgb(index), 2), 2);
}

void CChartModel::PaintPlotBackground(const ChartRect& region)
{
    // The strip right of the plot, down to the x axis and inside the border
    // only: the axis band and the border are already painted, and the axis
    // band's last label reaches into the strip.
    ClearBand(ChartRect{m_fullPlotRect.right, std::max(region.top, m_innerClientRect.top),
                        std::min(region.right, m_innerClientRect.right), std::min(region.bottom, m_xAxisBand.top)});
    // Setting 0 fills only the front face with one colour. The gradient covers the full plot with
    // its depth.
    if (m_plotBackground == 0) {
        m_dc->SetBrushColorIndex(m_appearance.backgroundColour);
        m_dc->DrawRect(m_plotRect.left, m_plotRect.top, m_plotRect.right - 1, m_plotRect.bottom - 1, 0, true);
    } else {
        // A vertical gradient from the lightened base colour at the top to
        // white at the bottom; rows of one colour are filled together.
        const QRgb base = GradientBase();
        const ChartRect plot = m_fullPlotRect;
        const int height = plot.Height();
        const auto rowColour = [&](int row) {
            // The divisor is one more than the height, so the last row comes close to white: from
            // 100 over 100 rows, row 50 gives 100 + 155 * 50 / 101 = 176 and row 99 gives 251.
            const auto channel = [&](int c) { return c + (255 - c) * row / (height + 1); };
            return qRgb(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base)));
        };
        // Rows count from the top of the plot and not of the region, so a partial repaint finds
        // the same colours as a full one.
        const int firstRow = std::max(0, region.top - plot.top);
        const int lastRow = std::min(height, region.bottom - plot.top);
        int row = firstRow;
        while (row < lastRow) {
            const QRgb colour = rowColour(row);
            int end = row + 1;
            while (end < lastRow && rowColour(end) == colour)
                ++end;
            m_dc->SetBrushColor(colour);
            m_dc->DrawRect(plot.left, plot.top + row, plot.right - 1, plot.top + end - 1, 0, true);
            row = end;
        }
    }
    const ChartSeriesData* data = GetSeriesData();
    if (m_flagBands && data != nullptr) {
        for (int bit = 0; bit < ChartSeriesData::kFlagBits; ++bit) {
            for (const ChartFlagRange& range : data->flagRanges[static_cast<size_t>(bit)]) {
                // Ranges wholly outside the view are skipped; one that reaches across an edge is
                // cut to the plot below.
                if (range.toX < m_shownXMin || range.fromX > m_shownXMax)
                    continue;
                const int left = std::max(XToPixel(range.fromX), m_plotRect.left);
                const int right = std::min(XToPixel(range.toX), m_plotRect.right);
                FillPlotBand(bit, left, m_plotRect.top, right, m_plotRect.bottom);
            }
        }
    }
    if (m_3d) {
        // The depth is cut to whole pixels in the same way wherever 3-D parts are drawn, so that
        // edges, walls and grid meet exactly.
        const int dx = static_cast<int>(m_depthX);
        const int dy = static_cast<int>(m_depthY);
        const QPoint backEdges[3] = {{m_plotRect.left + dx, m_plotRect.top - dy},
                                     {m_plotRect.right + dx, m_plotRect.top - dy},
                                     {m_plotRect.right + dx, m_plotRect.bottom - dy}};
        m_dc->SetPenColorIndex(m_appearance.textColour, 1);
        m_dc->DrawPolyline(3, backEdges, 1, false);
    }
    // Drawn after the background and the flag bands, which would otherwise cover the grid.
    if (m_showGrid)
        PaintGrid(region);
}

void CChartModel::FillPlotBand(int /*bit*/, int left, int top, int right, int bottom)
{
    // The right column is included here, so a band whose ends fall on one pixel is still visible
    // as one column. The bottom row is excluded, hence the - 1 below.
    if (!m_dc || right < left)
        return;
    m_dc->SetBrushColor(GradientBase());
    m_dc->DrawRect(left, top, right, bottom - 1, 0, true);
}

int CChartModel::ValueToPixel(double value) const
{
    // Counterpart of XToPixel for axes that work with values: low from m_valueTicks lies at the
    // left edge. Depends on the ticks that ComputeXTicks has made for the present plot width.
    const double pixel = m_plotRect.left + (value - m_valueTicks.low) * m_valueTicks.pixelsPerValue;
    return static_cast<int>(std::clamp(std::trunc(pixel), -1.0e9, 1.0e9));
}

void CChartModel::PaintGrid(const ChartRect& region)
{
    const ChartScale* scale = GetScale();
    if (scale == nullptr)
        return;
    CChartCanvas& canvas = m_dc->GetCanvas();
    ChartRect clip;
    if (!IntersectRects(region, m_fullPlotRect, clip))
        return;
    // The lines are drawn at full length and cut to the repainted region by the clip, which the
    // Restore at the end takes away again.
    canvas.Save();
    m_dc->SetClipRect(clip);
    // In 3-D the grid lies on the back wall.
    const int dx = static_cast<int>(m_depthX);
    const int dy = static_cast<int>(m_depthY);
    const auto gridLine = [&](QPoint from, QPoint to) {
        const QPoint line[2] = {from + QPoint(dx, -dy), to + QPoint(dx, -dy)};
        CChartDC::DrawPolygonIndex(canvas, 2, line, m_appearance.gridLineStyle, m_appearance.gridColour, 0, false,
                                   m_appearance.gridLineWidth, false);
    };
    if (m_yLabelAutomatic && scale->yTickStep > 0.0 && std::isfinite(scale->yTickStep)) {
        for (int index = 0; index < kMostTicks; ++index) {
            const double value = scale->firstYTick + index * scale->yTickStep;
            if (value > scale->shownYMax)
                break;
            const int y = scale->PixelY(value);
            // A grid line on the bottom edge would cover the edge of the plot, so it is left out.
            if (y == m_plotRect.bottom)
                continue;
            gridLine({m_plotRect.left, y}, {m_plotRect.right, y});
        }
    }
    if (m_xMode == XKindIndex || m_xMode == XKindValues) {
        for (int index = 0; index < std::min(m_valueTicks.count, kMostTicks); ++index) {
            const double value = m_valueTicks.firstTick + index * m_valueTicks.step;
            const int x = ValueToPixel(value);
            if (x >= m_plotRect.left && x <= m_plotRect.right)
                gridLine({x, m_plotRect.top}, {x, m_plotRect.bottom});
        }
    } else if (m_pixelsPerXTick >= 1.0) {
        for (int index = 0; index < kMostTicks; ++index) {
            // Each position is computed from the index, so the fractions are not lost along the
            // way: at 33.4 pixels per tick the lines fall on 0, 33, 66 and 100, while adding 33
            // each time would reach only 99.
            const int x = m_plotRect.left + static_cast<int>(index * m_pixelsPerXTick);
            if (x > m_plotRect.right)
                break;
            gridLine({x, m_plotRect.top}, {x, m_plotRect.bottom});
        }
    }
    canvas.Restore();
}

QPoint CChartModel::DepthShift(int ordinal, bool perSeriesDepth) const
{
    if (!m_3d)
        return {};
    const int series = std::max(1, m_shownWithValues);
    // Lines and points spread over the depth; bars and ribbons each take a step of it.
    const int divisor = perSeriesDepth ? series : std::max(1, series - 1);
    // With three series and a depth of 30, ribbons and bars move by 10 pixels per series and the
    // rearmost lies 20 back. Lines divide by two, move by 15, and the rearmost reaches the full
    // 30. Steps never fall below 3 pixels, so that the series stay distinguishable.
    const int stepX = std::max(3, static_cast<int>(m_depthX / divisor));
    const int stepY = std::max(3, static_cast<int>(m_depthY / divisor));
    // The series drawn last gets 0 steps and stands on the front face. Earlier ones move right
    // and, because y grows downwards, up by a negative amount.
    const int steps = std::max(0, series - ordinal - 1);
    return {steps * stepX, -steps * stepY};
}

void CChartModel::DrawSeries(int slot, const ChartSeriesData& data, int& ordinal, ChartX xFrom, ChartX xTo)
{
    // A series without values returns here without raising ordinal, matching m_shownWithValues,
    // which leaves it out as well.
    if (!m_dc || GetScale(slot) == nullptr || data.values.empty())
        return;
    const int count = std::min(data.count, static_cast<int>(data.values.size()));
    const ChartX step = data.xStep;
    if (m_xMode != XKindValues && step > 0 && count > 1 && data.xEnd > m_shownXMin && data.firstX < m_shownXMax) {
        // Takes samples beyond both ends of the view so that lines run in and out across the
        // edges. With firstX 0 and step 10, a view from 95 to 205 gives 9 - 1 = 8 as the first
        // sample and 20 + 2 = 22 as the last; both are held within the series further down.
        ChartX first = (m_shownXMin - data.firstX) / step;
        if (first > 0)
            --first;
        ChartX last = (m_shownXMax - data.firstX) / step + 2;
        const double samplesPerPixel =
            static_cast<double>(m_shownXMax - m_shownXMin) / step / std::max(1, m_plotRect.Width());
        if (xFrom > m_shownXMin) {
            const ChartX fromRegion = (xFrom - data.firstX) / step - 1;
            // The region may only narrow the samples chosen for the view, never widen them.
            if (fromRegion > first) {
                first = fromRegion;
                // Start at the first sample of its pixel column, so that a
                // partial repaint thins the samples as a full one did.
                if (samplesPerPixel > 4.0) {
                    const int column = XToPixel(data.firstX + first * step);
                    while (first > 0 && XToPixel(data.firstX + (first - 1) * step) == column)
                        --first;
                }
            }
        }
        if (xTo < m_shownXMax)
            last = std::min(last, (xTo - data.firstX) / step + 2);
        first = std::clamp<ChartX>(first, 0, count - 1);
        last = std::clamp<ChartX>(last, 0, count - 1);
        // Single points need no unbroken runs, so the whole stretch goes to PaintRun at once, and
        // that skips the hidden samples itself.
        if (m_graphType == 8) {
            PaintRun(slot, data, static_cast<int>(first), static_cast<int>(last), ordinal);
        } else {
            // A sample that is not shown ends a run: the line breaks there.
            int runStart = -1;
            for (int i = static_cast<int>(first); i <= static_cast<int>(last); ++i) {
                const bool shown = IsPointShown(data, slot, i);
                if (shown && runStart < 0)
                    runStart = i;
                if (!shown && runStart >= 0) {
                    PaintRun(slot, data, runStart, i - 1, ordinal);
                    runStart = -1;
                }
            }
            // The last run is still open if the final sample was shown, so it is drawn after the
            // loop.
            if (runStart >= 0)
                PaintRun(slot, data, runStart, static_cast<int>(last), ordinal);
        }
    } else if (m_xMode == XKindValues && count > 0) {
        PaintRun(slot, data, 0, count - 1, ordinal);
    }
    // Raised even if none of the samples was in view, so a series keeps its place in the depth
    // while the user zooms.
    ++ordinal;
}

void CChartModel::PaintRun(int slot, const ChartSeriesData& data, int first, int last, int ordinal)
{
    const ChartScale& scale = *GetScale(slot);
    const int type = m_graphType;
    // Types 4 to 7 go to the painter's Bars, 2 to its Ribbon, 8 to its Points and the rest to its
    // Lines. Bars and ribbons take a step of depth for each series.
    const bool bars = type >= 4 && type <= 7;
    const QPoint shift = DepthShift(ordinal, bars || type == 2);
    CSeriesPainter::Style style;
    style.plot = ChartRect{m_plotRect.left + shift.x(), m_plotRect.top + shift.y(), m_plotRect.right + shift.x(),
                           m_plotRect.bottom + shift.y()};
    style.colourIndex = m_appearance.seriesColour[static_cast<size_t>(slot)];
    style.backgroundIndex = m_appearance.backgroundColour;
    style.lineStyle = EffectiveLineStyle(slot);
    style.lineWidth = EffectiveLineWidth(slot);
    style.batch = m_polylineBatch;
    // The row of the value 0, moved by the same shift as the samples, so that it fits the series'
    // own plane.
    style.zeroY = scale.PixelY(0.0) + shift.y();
    // With n series, two or more, ordinal n - 2 is one step behind the front, so this yields the
    // size of a single step: for n = 3 it is 3 - 1 - 1 = 1. The y part is turned positive below.
    const QPoint oneStep = DepthShift(std::max(0, m_shownWithValues - 2), true);
    style.depthStepX = oneStep.x();
    style.depthStepY = -oneStep.y();
    const ChartX range = std::max<ChartX>(1, m_shownXMax - m_shownXMin);
    // Pixels from one sample to the next. 2000 samples over 400 pixels give 0.2.
    style.samplePitch = static_cast<double>(m_plotRect.Width()) * data.xStep / range;

    std::vector<QPoint> points;
    points.reserve(static_cast<size_t>(last - first + 1));
    if (m_xMode == XKindValues) {
        // Each sample at its own x value; only those inside the shown values.
        const double low = std::min(m_valueTicks.low, m_valueTicks.high);
        const double high = std::max(m_valueTicks.low, m_valueTicks.high);
        style.hollowPoints = true;
        for (int i = first; i <= last; ++i) {
            // There can be fewer x values than y values; samples without an x value have no place
            // on this axis.
            if (i >= static_cast<int>(data.xValues.size()))
                break;
            const double x = data.xValues[static_cast<size_t>(i)];
            if (x < low || x > high || (type == 8 && !IsPointShown(data, slot, i)))
                continue;
            points.emplace_back(ValueToPixel(x) + shift.x(), scale.PixelY(data.values[static_cast<size_t>(i)]) + shift.y());
        }
    } else {
        for (int i = first; i <= last; ++i) {
            if (type == 8 && !IsPointShown(data, slot, i))
                continue;
            points.emplace_back(XToPixel(data.firstX + static_cast<ChartX>(i) * data.xStep) + shift.x(),
                                scale.PixelY(data.values[static_cast<size_t>(i)]) + shift.y());
        }
    }
    CChartCanvas& canvas = m_dc->GetCanvas();
    canvas.Save();
    // Each series is cut to its own shifted plane, as far as that lies within the full plot. On an
    // external canvas the clip is left alone.
    if (m_3d && !m_dc->IsExternalDC()) {
        ChartRect clip;
        if (IntersectRects(style.plot, m_fullPlotRect, clip))
            m_dc->SetClipRect(clip);
    }
    CSeriesPainter painter(canvas, style);
    // Less than a quarter of a pixel per sample means more than four samples in a column, the same
    // limit at which DrawSeries aligns a partial repaint to whole columns.
    const bool decimate = style.samplePitch < 0.25;
    const bool lineMode = m_xMode == XKindValues && type != 8;
    // Stairs are for line types only, and not for thinned samples, whose steps would be narrower
    // than a pixel.
    if (data.staircase && !decimate && type != 8 && !bars && type != 2)
        points = CSeriesPainter::Staircase(points, static_cast<int>(style.samplePitch));
    if (lineMode) {
        // Value axes draw every line type as one plain line.
        style.lineWidth = 1;
        CSeriesPainter(canvas, style).Lines(points, false, false);
    } else if (type == 8) {
        painter.Points(points);
    } else if (bars) {
        const int sixths = type == 6 ? 5 : type == 7 ? 4 : 6;
        painter.Bars(points, sixths, m_3d, decimate);
    } else if (type == 2) {
        painter.Ribbon(decimate ? CSeriesPainter::DecimateColumns(points, false, style.zeroY) : points);
    } else {
        painter.Lines(std::move(points), type == 3 || type == 10, decimate);
    }
    canvas.Restore();
}

void CChartModel::PaintReferenceLines(bool depthPartsOnly)
{
    // Only the current series' lines are drawn, and none while it is hidden. The data is taken as
    // changeable because painting stores where the labels landed.
    ChartSeriesData* data = GetSeriesData();
    const ChartScale* scale = GetScale();
    if (data == nullptr || scale == nullptr || scale->hidden)
        return;
    for (ChartYReferenceLine& line : data->yLines)
        if (line.enabled)
            PaintYReferenceLine(line, *scale, depthPartsOnly);
    for (ChartXReferenceLine& line : data->xLines)
        if (line.enabled)
            PaintXReferenceLine(line, depthPartsOnly);
}

void CChartModel::PaintYReferenceLine(ChartYReferenceLine& line, const ChartScale& scale, bool depthPartOnly)
{
    const int y = scale.PixelY(line.value);
    // A line exactly on the upper or lower edge of the plot is left out along with those beyond
    // it.
    if (y <= m_plotRect.top || y >= m_plotRect.bottom)
        return;
    CChartCanvas& canvas = m_dc->GetCanvas();
    const int dx = static_cast<int>(m_depthX);
    const int dy = static_cast<int>(m_depthY);
    const auto axisLine = [&](const QPoint* points, int count) {
        CChartDC::DrawPolygonIndex(canvas, count, points, m_appearance.axisLineStyle, m_appearance.axisColour, 0,
                                   false, m_appearance.axisLineWidth, false);
    };
    if (depthPartOnly) {
        const QPoint back[3] = {{m_plotRect.left, y}, {m_plotRect.left + dx, y - dy}, {m_plotRect.right + dx, y - dy}};
        axisLine(back, 3);
        return;
    }
    const QPoint front[2] = {{m_plotRect.left, y}, {m_plotRect.right, y}};
    axisLine(front, 2);
    // A line without a label ends here, and labelRect keeps what it held.
    if (line.label.isNull())
        return;
    m_dc->SelectFont(m_labelFont);
    const QSize size = m_dc->MeasureText(m_labelFont, line.label);
    // Keeps the text inside the plot and stores the result: on a plot 200 wide a label of 60 can
    // start at 140 at most. A label wider than the plot starts at its left edge.
    line.labelXOffset = std::max(0, std::min(line.labelXOffset, m_plotRect.Width() - size.width()));
    const int left = m_plotRect.left + line.labelXOffset;
    const int top = line.labelAbove ? y - size.height() : y;
    m_dc->SetPenColorIndex(m_appearance.axisColour, 1);
    m_dc->DrawText(left, top, line.label, false);
    // Records both places, the one above the line and the one below it, whichever of them was used
    // for the text.
    line.labelRect = {static_cast<qint16>(left),
                      static_cast<qint16>(left + size.width()),
                      static_cast<qint16>(y - size.height()),
                      static_cast<qint16>(y),
                      static_cast<qint16>(y),
                      static_cast<qint16>(y + size.height())};
}

void CChartModel::PaintXReferenceLine(ChartXReferenceLine& line, bool depthPartOnly)
{
    int x = 0;
    // A real-valued line is placed by its value, the other kind by its x position, which is tested
    // against the view before it is turned into a pixel.
    if (line.realValued) {
        x = ValueToPixel(line.value);
    } else {
        if (line.x < m_shownXMin || line.x > m_shownXMax)
            return;
        x = XToPixel(line.x);
    }
    if (x < m_plotRect.left || x > m_plotRect.right)
        return;
    CChartCanvas& canvas = m_dc->GetCanvas();
    const int dx = static_cast<int>(m_depthX);
    const int dy = static_cast<int>(m_depthY);
    const auto axisLine = [&](const QPoint* points, int count) {
        CChartDC::DrawPolygonIndex(canvas, count, points, m_appearance.axisLineStyle, m_appearance.axisColour, 0,
                                   false, m_appearance.axisLineWidth, false);
    };
    if (depthPartOnly) {
        const QPoint floor[3] = {
            {x, m_plotRect.bottom}, {x + dx, m_plotRect.bottom - dy}, {x + dx, m_plotRect.top - dy}};
        axisLine(floor, 3);
        return;
    }
    const QPoint front[2] = {{x, m_plotRect.top}, {x, m_plotRect.bottom}};
    axisLine(front, 2);
    if (line.label.isNull())
        return;
    m_dc->SelectFont(m_labelFont90);
    // Upward text: its length runs along y, its height along x.
    const QSize size = m_dc->MeasureText(m_labelFont90, line.label);
    const int length = size.width();
    const int thickness = size.height();
    line.labelYOffset = std::clamp(line.labelYOffset, std::max(0, length - 1), std::max(0, m_plotRect.Height() - 1));
    const int bottom = m_plotRect.top + line.labelYOffset + 1;
    const int left = line.labelLeft ? x - thickness : x + 1;
    m_dc->SetPenColorIndex(m_appearance.axisColour, 1);
    m_dc->DrawText(left, bottom, line.label, false);
    // As with the y lines, both places are recorded: first the extent along y, then the one left
    // of the line and the one right of it.
    line.labelRect = {static_cast<qint16>(bottom - length), static_cast<qint16>(bottom),
                      static_cast<qint16>(x - thickness),   static_cast<qint16>(x),
                      static_cast<qint16>(x + 1),           static_cast<qint16>(x + 1 + thickness)};
}

void CChartModel::PaintNotes(int slot)
{
    ChartSeriesData* data = GetSeriesData(slot);
    const ChartScale* scale = GetScale(slot);
    if (data == nullptr || scale == nullptr)
        return;
    const int colour = m_appearance.seriesColour[static_cast<size_t>(slot)];
    const bool current = slot == GetCurrentSeriesIndex();
    for (ChartTextNote& note : data->notes) {
        // A note counts as visible if either its anchor or its label is within the shown x range,
        // so a label dragged away from its sample does not vanish with it.
        const bool inside = (note.anchorX >= m_shownXMin && note.anchorX <= m_shownXMax) ||
                            (note.labelX >= m_shownXMin && note.labelX <= m_shownXMax);
        if (!inside) {
            // Four times -1 marks a note with no place on the screen, so an old position does not
            // remain from an earlier paint.
            note.hitRect = {-1, -1, -1, -1};
            continue;
        }
        PaintNote(note, *data, *scale, colour, current);
    }
}

void CChartModel::PaintNote(ChartTextNote& note, const ChartSeriesData& data, const ChartScale& scale, int colour,
                            bool current)
{
    // A label beyond the series' range is brought back inside it, and stays.
    const float tenth = (scale.fullYMax - scale.fullYMin) / 10.0f;
    // For a full range of 0 to 100, a label at 130 moves to 90 and one at -5 to 10. The new value
    // is written to the note itself.
    if (note.labelValue > scale.fullYMax)
        note.labelValue = scale.fullYMax - tenth;
    else if (note.labelValue < scale.fullYMin)
        note.labelValue = scale.fullYMin + tenth;
    const ChartFont& font = note.vertical != 0 ? m_labelFont90 : m_labelFont;
    const QSize size = m_dc->MeasureText(font, note.text);
    const int labelX = XToPixel(note.labelX);
    const int labelY = scale.PixelY(note.labelValue);
    // The label's box along x and y: upward text has its height along x.
    const QSize extent = note.vertical != 0 ? size.transposed() : size;
    // A plot too small for the label would cut it: it is left out whole.
    if (extent.width() > m_plotRect.Width() || extent.height() > m_plotRect.Height()) {
        note.hitRect = {-1, -1, -1, -1};
        return;
    }
    // Upward text starts at its bottom end, centred on its place; level
    // text hangs from its place, centred over it. Either never passes the
    // plot's edges: a peak at an end of the curve keeps its whole label.
    const int left = std::clamp(note.vertical != 0 ? labelX - size.height() / 2 : labelX - size.width() / 2,
                                m_plotRect.left, m_plotRect.right - extent.width());
    // The size test above also guarantees that the upper limit is not below the lower one, which
    // std::clamp requires.
    const int top = std::clamp(note.vertical != 0 ? labelY + 1 - size.width() : labelY - 1, m_plotRect.top,
                               m_plotRect.bottom - extent.height());
    const ChartRect box{left, top, left + extent.width(), top + extent.height()};
    const QPoint origin = note.vertical != 0 ? QPoint(box.left, box.bottom) : QPoint(box.left, box.top);
    // Notes of several series at one place (each recording's label of the
    // same peak) would run into one another: the first drawn keeps its place.
    if (note.alwaysShown || current) {
        // Only notes whose text is drawn compete for room; the rest neither take a place nor give
        // way to one.
        const auto runsInto = [&](const ChartRect& other) { return other.Intersects(box); };
        if (std::any_of(m_noteBoxes.begin(), m_noteBoxes.end(), runsInto)) {
            note.hitRect = {-1, -1, -1, -1};
            return;
        }
        m_noteBoxes.push_back(box);
    }
    // A negative colour means that the note takes the colour of its series.
    const int noteColour = note.colour >= 0 ? note.colour : colour;
    if (note.alwaysShown && data.xStep > 0) {
        const ChartX index = (note.anchorX - data.firstX) / data.xStep;
        // The index comes from the note's anchor and may point past the values present, so it is
        // tested before the sample is read.
        if (data.HasValue(static_cast<int>(index))) {
            const QPoint anchor(XToPixel(note.anchorX), scale.PixelY(data.values[static_cast<size_t>(index)]));
            const QPoint diamond[5] = {anchor + QPoint(0, -3), anchor + QPoint(3, 0), anchor + QPoint(0, 3),
                                       anchor + QPoint(-3, 0), anchor + QPoint(0, -3)};
            // The leader ends at the side of the label that faces the sample: the top edge if the
            // sample lies above the box, otherwise the bottom one.
            const int nearEdge = anchor.y() < box.top ? box.top : box.bottom;
            const QPoint leader[2] = {anchor, {labelX, nearEdge}};
            CChartDC::DrawPolygonIndex(m_dc->GetCanvas(), 5, diamond, PenSolid, noteColour, 0, false, 1, false);
            CChartDC::DrawPolygonIndex(m_dc->GetCanvas(), 2, leader, PenSolid, noteColour, 0, false, 1, false);
        }
    }
    if (note.alwaysShown || current) {
        m_dc->SelectFont(font);
        // A white halo keeps the text readable over the lines it crosses.
        m_dc->SetPen(kWhite, 1);
        const QPoint halo[4] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
        for (const QPoint& offset : halo)
            m_dc->DrawText(origin.x() + offset.x(), origin.y() + offset.y(), note.text, false);
        m_dc->SetPenColorIndex(noteColour, 1);
        m_dc->DrawText(origin.x(), origin.y(), note.text, false);
    }
    note.hitRect = {static_cast<qint16>(box.left), static_cast<qint16>(box.right), static_cast<qint16>(box.top),
                    static_cast<qint16>(box.bottom)};
}

// --- zoom and values under the mouse -----------------------------------

ChartX CChartModel::PixelToX(int pixel, bool snap) const
{
    // Before the first layout, or in a very narrow window, the width can be 0 or less; 1 keeps the
    // division valid.
    const int width = std::max(1, m_plotRect.Width());
    // The reverse of XToPixel in whole numbers: on a plot from pixel 50, 200 wide, showing 0 to
    // 1000, pixel 150 gives 100 * 1000 / 200 = 500. The multiplication comes first, so the
    // fraction is dropped only once. Pixels outside the plot give an x outside the view.
    ChartX x = m_shownXMin + static_cast<ChartX>(pixel - m_plotRect.left) * (m_shownXMax - m_shownXMin) / width;
    const ChartSeriesData* data = GetSeriesData();
    if (snap && data != nullptr && data->xStep > 0)
        x = data->firstX + data->xStep * ((x - data->firstX) / data->xStep);
    return x;
}

double CChartModel::PixelToValue(int slot, int pixelY) const
{
    const ChartScale* scale = GetScale(slot);
    if (scale == nullptr)
        return 0.0;
    // Pixel rows grow downwards, so the distance is measured from the bottom edge, which stands
    // for shownYMin, while the top edge gives shownYMax.
    const int height = std::max(1, m_plotRect.Height());
    return scale->shownYMin +
           (static_cast<double>(scale->shownYMax) - scale->shownYMin) * (m_plotRect.bottom - pixelY) / height;
}

bool CChartModel::GetValueAt(int slot, int pixelX, int pixelY, float& value, int& sampleIndex) const
{
    sampleIndex = -1;
    const ChartSeriesData* data = GetSeriesData(slot);
    if (data == nullptr || GetScale(slot) == nullptr)
        return false;
    // Without snapping the value is simply the height of the mouse on this series' scale.
    // sampleIndex stays -1 to tell the caller that no sample belongs to it.
    if (!m_snapToSamples) {
        if (std::find(m_order.begin(), m_order.end(), slot) == m_order.end())
            return false;
        value = static_cast<float>(PixelToValue(slot, pixelY));
        return true;
    }
    const ChartX x = PixelToX(pixelX, true);
    if (data->xStep <= 0 || x < data->firstX || x >= data->xEnd)
        return false;
    ChartX index = (x - data->firstX) / data->xStep;
    // PixelToX snaps to the samples of the current series, which may lie between those of this
    // one, so the nearer sample is taken: with firstX 0 and step 10, x = 37 leaves 7, more than 5,
    // and index 3 becomes 4.
    if ((x - data->firstX) % data->xStep > data->xStep / 2)
        ++index;
    // Tested after rounding, because rounding up can lead one past the last sample.
    if (index >= data->count || !data->HasValue(static_cast<int>(index)))
        return false;
    sampleIndex = static_cast<int>(index);
    value = data->values[static_cast<size_t>(index)];
    return true;
}

void CChartModel::AfterZoom()
{
    // The layout comes first: the vertical scroll bar counts in tick steps, which have to fit the
    // new range.
    Layout();
    UpdateScrollBars();
    EraseCursorAndRedraw();
}

void CChartModel::ZoomTo(ChartX xMin, ChartX xMax, float yMin, float yMax, bool /*flag*/)
{
    if (m_xMode == XKindSeconds && m_calendarSnap)
        ChartTicks::SnapTimeRange(xMin, xMax, true);
    const int current = GetCurrentSeriesIndex();
    const ChartScale* currentScale = GetScale(current);
    if (currentScale == nullptr)
        return;
    if (yMin > yMax)
        std::swap(yMin, yMax);
    // The limits are given on the current series' scale and turned into shares of its full range.
    // With a full range of 0 to 200, zooming to 50 to 100 means 0.25 to 0.5, and a series from 0
    // to 10 then shows 2.5 to 5.
    const double fullRange = static_cast<double>(currentScale->fullYMax) - currentScale->fullYMin;
    // In double: a narrow band far from the range's bottom would vanish in
    // the 32-bit difference.
    const double lowShare = fullRange != 0.0 ? (static_cast<double>(yMin) - currentScale->fullYMin) / fullRange : 0.0;
    const double highShare = fullRange != 0.0 ? (static_cast<double>(yMax) - currentScale->fullYMin) / fullRange : 1.0;
    for (int slot : ShownSlots()) {
        ChartScale& scale = *GetScale(slot);
        // The view before the zoom is stored with each shown scale, together with the x range that
        // all of them share, so ZoomOut can take it back from any of them.
        scale.PushZoom(m_shownXMin, m_shownXMax, scale.shownYMin, scale.shownYMax);
        if (scale.shownYMin != yMin && scale.shownYMax != yMax) {
            // Every series shows the same share of its own full range.
            const double range = static_cast<double>(scale.fullYMax) - scale.fullYMin;
            scale.shownYMin = static_cast<float>(scale.fullYMin + lowShare * range);
            scale.shownYMax = static_cast<float>(scale.fullYMin + highShare * range);
        }
    }
    const ChartSeriesData& data = *GetSeriesData(current);
    const ChartX low = std::min(xMin, xMax);
    const ChartX high = std::max(xMin, xMax);
    const ChartX step = std::max<ChartX>(1, data.xStep);
    // At least two sample steps are shown, otherwise the view is moved and widened below. A series
    // with one sample or none keeps its x range.
    if ((high - low) / step >= 2) {
        SetShownXRange(low, high);
    } else if (data.count > 1) {
        // Never narrower than two samples, and never past the last one.
        ChartX start = low;
        // With step 10 and xEnd 50, a zoom starting at 45 would reach 65, so it starts at 30 and
        // shows 30 to 50.
        if (start + 2 * step > data.xEnd)
            start = data.xEnd - 2 * step;
        SetShownXRange(start, start + 2 * step);
    }
    AfterZoom();
}

void CChartModel::ZoomOut()
{
    bool popped = false;
    for (int slot : ShownSlots()) {
        ChartScale& scale = *GetScale(slot);
        ChartX xMin = 0;
        ChartX xMax = 0;
        float yMin = 0.0f;
        float yMax = 0.0f;
        // A scale without a stored level is skipped, for instance one whose series was not shown
        // at the time of the zoom. The x range comes from whichever scale is visited last.
        if (!scale.PopZoom(xMin, xMax, yMin, yMax))
            continue;
        popped = true;
        scale.shownYMin = yMin;
        scale.shownYMax = yMax;
        m_shownXMin = xMin;
        m_shownXMax = xMax;
    }
    // With no level left on any shown scale, zooming out means showing everything.
    if (!popped) {
        ZoomFull();
        return;
    }
    AfterZoom();
}

void CChartModel::ZoomFull()
{
    bool changed = false;
    // Forgets the levels of all slots, including series not shown at present, so none of them can
    // return to an old view later.
    for (Slot& slot : m_slots)
        if (slot.scale)
            slot.scale->ClearZoom();
    for (int slot : ShownSlots()) {
        ChartScale& scale = *GetScale(slot);
        const float low = std::min(scale.fullYMin, scale.fullYMax);
        const float high = std::max(scale.fullYMin, scale.fullYMax);
        scale.fullYMin = low;
        scale.fullYMax = high;
        if (scale.shownYMin != low || scale.shownYMax != high) {
            scale.shownYMin = low;
            scale.shownYMax = high;
            changed = true;
        }
    }
    // Nothing to do if the view is already full. RecalcRanges sets m_shownXMax one lower so that
    // this test does not stop the repaint after new data has arrived.
    if (!changed && m_shownXMin == m_fullXMin && m_shownXMax == m_fullXMax)
        return;
    SetShownXRange(m_fullXMin, m_fullXMax);
    AfterZoom();
}

void CChartModel::EnsureVisible(ChartX x)
{
    const ChartScale* scale = GetScale();
    if (scale == nullptr || x < m_fullXMin || x > m_fullXMax)
        return;
    // The whole range is in view already, so there is nowhere to move.
    if (m_shownXMin <= m_fullXMin && m_shownXMax >= m_fullXMax)
        return;
    const ChartX width = m_shownXMax - m_shownXMin;
    if (x == m_shownXMin + width / 2)
        return;
    // Puts x in the middle and keeps the width of the view.
    ChartX low = x - width / 2;
    bool moved = false;
    if (low < m_fullXMin) {
        low = m_fullXMin;
        moved = true;
    }
    if (low + width > m_fullXMax) {
        low = m_fullXMax - width;
        moved = true;
    }
    // Near an end of the range x cannot be centred; if it is visible anyway, the view stays still.
    // For a range of 0 to 1000 and a view of 800 to 1000, x = 950 asks for 850 to 1050, is pushed
    // back to 800, and nothing moves.
    if (moved && x >= m_shownXMin && x <= m_shownXMax)
        return;
    // Following a moving point replaces the last zoom level instead of adding one.
    for (int slot : ShownSlots()) {
        ChartX ignoredX = 0;
        float ignoredY = 0.0f;
        // The values taken off are discarded. ZoomTo stores the present view again right after, so
        // following a point does not pile up levels for ZoomOut.
        GetScale(slot)->PopZoom(ignoredX, ignoredX, ignoredY, ignoredY);
    }
    ZoomTo(low, low + width, scale->shownYMin, scale->shownYMax);
}

// --- scroll bars -------------------------------------------------------

CChartModel::ScrollInfo CChartModel::HorizontalScrollInfo()
{
    ScrollInfo info;
    const ChartSeriesData* data = GetSeriesData();
    // A view of the full range needs no bar; info is returned with its default values.
    if (data == nullptr || (m_shownXMin == m_fullXMin && m_shownXMax == m_fullXMax))
        return info;
    // Scroll bars count in 28 bits; a long range scrolls by several samples per unit.
    constexpr ChartX kMostUnits = 268435455;
    const ChartX step = std::max<ChartX>(1, data->xStep);
    const ChartX fullRange = std::max<ChartX>(1, m_fullXMax - m_fullXMin);
    // Rounded up, so the whole range fits into the units allowed: 600,000,000 single steps need 3
    // steps per unit, and a range within the limit needs 1.
    const ChartX multiple = (fullRange / step + kMostUnits - 1) / kMostUnits;
    m_horizontalUnit = step * std::max<ChartX>(1, multiple);
    const ChartX width = m_shownXMax - m_shownXMin;
    info.visible = true;
    info.page = std::max(1, static_cast<int>(width / m_horizontalUnit));
    // Rounded up, so that a range that is no whole number of units still
    // scrolls to its end; scrolling clamps the last step.
    info.maximum = std::max(0, static_cast<int>((fullRange - width + m_horizontalUnit - 1) / m_horizontalUnit));
    info.position = std::clamp(static_cast<int>((m_shownXMin - m_fullXMin) / m_horizontalUnit), 0, info.maximum);
    // Remembered together with the unit, because ScrollHorizontally moves by the difference from
    // this position.
    m_horizontalPosition = info.position;
    return info;
}

void CChartModel::ScrollHorizontally(int position)
{
    if (position == m_horizontalPosition || GetScale() == nullptr)
        return;
    const ChartX width = m_shownXMax - m_shownXMin;
    // Moves relative to the present view instead of computing from the start of the range, so a
    // view that does not begin on a whole unit keeps its offset.
    ChartX low = m_shownXMin + static_cast<ChartX>(position - m_horizontalPosition) * m_horizontalUnit;
    // Holds the view inside the full range. For a range of 0 to 1000, a view 300 wide and units of
    // 8, the last position is 88; that would start at 704 and is held to 700.
    low = std::clamp(low, m_fullXMin, std::max(m_fullXMin, m_fullXMax - width));
    m_horizontalPosition = position;
    if (low == m_shownXMin)
        return;
    SetShownXRange(low, low + width);
    // Set before Layout, which then keeps the bands and renews only the ticks and the mapping.
    m_redrawScope = RedrawHorizontalScroll;
    Layout();
    EraseCursorAndRedraw();
}

CChartModel::ScrollInfo CChartModel::VerticalScrollInfo()
{
    ScrollInfo info;
    const ChartScale* scale = GetScale();
    if (scale == nullptr || scale->yTickStep <= 0.0 || !std::isfinite(scale->yTickStep) ||
        (scale->shownYMin == scale->fullYMin && scale->shownYMax == scale->fullYMax))
        return info;
    // Scroll bars count in 28 bits; a deep zoom into a wide range scrolls by
    // several ticks per unit.
    constexpr double kMostUnits = 268435455.0;
    // The height of the full range in tick steps. For a full range of 0 to 100, a step of 5 and a
    // view of 40 to 60 it is 20; the page becomes 20 / 5 + 1 = 5, the maximum 20 - 5 + 1 = 16 and
    // the position (100 - 60) / 5 = 8.
    const double ticks = (static_cast<double>(scale->fullYMax) - scale->fullYMin) / scale->yTickStep;
    m_verticalStepsPerUnit = std::max(1.0, std::ceil(ticks / kMostUnits));
    const double step = scale->yTickStep * m_verticalStepsPerUnit;
    const double total = ticks / m_verticalStepsPerUnit;
    info.visible = true;
    info.page = static_cast<int>((static_cast<double>(scale->shownYMax) - scale->shownYMin) / step) + 1;
    // The page is one unit taller than the shown height, so the last
    // position is one further than the page alone would allow: position 0
    // then shows the top of the full range and the last one its bottom.
    info.maximum = std::max(0, static_cast<int>(std::ceil(total)) - info.page + 1);
    // Positions count from the top of the full range.
    info.position = static_cast<int>(
        std::clamp((static_cast<double>(scale->fullYMax) - scale->shownYMax) / step, 0.0, double(info.maximum)));
    // ScrollVertically counts from the bottom and needs this maximum and m_verticalStepsPerUnit to
    // turn a position back into a value, so it relies on this function having run for the present
    // view.
    m_verticalMaximum = info.maximum;
    m_verticalPosition = info.position;
    return info;
}

void CChartModel::ScrollVertically(int position)
{
    if (position == m_verticalPosition || GetScale() == nullptr)
        return;
    m_verticalPosition = position;
    for (int slot : ShownSlots()) {
        ChartScale& scale = *GetScale(slot);
        // Kept for each series, so a scroll moves the view without changing its zoom, and no zoom
        // level is stored for it.
        const double height = static_cast<double>(scale.shownYMax) - scale.shownYMin;
        // Positions run from the top down, hence maximum minus position: with a maximum of 16 and
        // steps of 5 from 0, position 8 gives 40, position 0 gives 80 and position 16 gives 0.
        // Each scale uses its own step, which AlignOtherScales has made proportional, so all
        // series move by the same share.
        double low = scale.fullYMin + (m_verticalMaximum - position) * scale.yTickStep * m_verticalStepsPerUnit;
        low = std::clamp(low, static_cast<double>(scale.fullYMin), std::max<double>(scale.fullYMin, scale.fullYMax - height));
        scale.shownYMin = static_cast<float>(low);
        scale.shownYMax = static_cast<float>(low + height);
    }
    // As in ScrollHorizontally, this must be set before Layout so that the short path is taken.
    m_redrawScope = RedrawVerticalScroll;
    Layout();
    EraseCursorAndRedraw();
}
