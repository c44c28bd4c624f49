#pragma once

#include "charts/ChartAppearance.h"
#include "charts/ChartCanvas.h"
#include "charts/ChartDC.h"
#include "charts/ChartScale.h"
#include "charts/ChartSeries.h"
#include "charts/ChartTicks.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The description of a chart font: height in pixels, weight (0 the normal
// weight, else 100 to 900), style flags and the character set it was made for.
struct ChartFontRecord
{
    int height = 14;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
};

// What a chart is made with. Styled charts take the grid, notes and cursor
// line options from the chart settings.
struct ChartOptions
{
    int xMode = XKindSeconds;
    bool showGrid = false;
    bool textNotes = false;
    bool snapToSamples = false;
    bool cursorLine = false;
    int reserved = 0;
    QString labelFontFace = QStringLiteral("Arial");
    ChartFontRecord labelFont;
    QString axisFontFace = QStringLiteral("Arial");
    ChartFontRecord axisFont;
    bool includeZero = false;
    bool flagBands = false;
    int graphType = 0;
    bool calendarSnap = false;
};

// Everything of a chart window that needs no window: the series slots and
// their display order, the appearance, the fonts, the range recalculation,
// the layout of bands and plot, the axis ticks and the painting of the axes,
// title, legend and border through a drawing context. The chart window
// derives from it (beside QWidget), overrides the hooks that reach the
// screen (redraws, scroll bars, the cursor line) and adds painting of the
// plot and the mouse; concrete charts override the virtual operations.
class CChartModel
{
public:
    static constexpr int kCapacityStep = 8;
    static constexpr int kMenuTexts = 21;
    static constexpr ChartX kDefaultXMin = 800000000;
    static constexpr ChartX kDefaultXMax = 900000000;
    // Command id of "select the series in slot 0"; the next ids follow the slots.
    static constexpr int kGraphSelectFirstId = 15011;

    // Redraw scopes: what the next layout and paint may keep.
    enum RedrawScope { RedrawAll = 0, RedrawHorizontalScroll = 1, RedrawVerticalScroll = 2, RedrawKeepTicks = 3 };

    explicit CChartModel(const ChartOptions& options = ChartOptions());
    virtual ~CChartModel();

    CChartModel(const CChartModel&) = delete;
    CChartModel& operator=(const CChartModel&) = delete;

    // --- window life ---------------------------------------------------
    // The window exists with this client size: fonts at their record
    // heights, one layout, and the first chart ever created becomes the
    // size that fonts are scaled against.
    void OnCreated(QSize clientSize);
    // The window was resized.
    void OnSize(QSize clientSize);
    static void SetFontScalingReference(QSize reference);
    static QSize GetFontScalingReference();
    // Measures text outside paint passes (a pass measures through its own
    // canvas); null measures with the font's own metrics.
    void SetMeasuringCanvas(const CChartCanvas* canvas) { m_measuringCanvas = canvas; }

    // --- virtual operations --------------------------------------------
    virtual void SetSeriesCapacity(int capacity);
    virtual int GetScrollOffsetX() const { return 0; }
    virtual int GetScrollOffsetY() const { return 0; }
    // A sample for which this is false is not drawn and splits the line.
    virtual bool IsPointShown(const ChartSeriesData& data, int slot, int sampleIndex) const;
    virtual int RemoveCurrentSeries();
    virtual void OnCursorMove(ChartX /*x*/) {}
    virtual void OnCursorValue(int /*slot*/, float /*value*/, const QString& /*valueFormat*/, bool /*found*/,
                               const ChartSeriesData* /*data*/, int /*sampleIndex*/) {}
    virtual bool IsMouseEnabled() const { return true; }
    virtual void OnPlotClick(ChartX /*x*/, float /*yValue*/) {}
    virtual QString GetLegendText(int slot) const;
    virtual QString GetLegendPrefix(int slot) const;
    // The x-axis label of x: a time and a date on time axes (returns the day
    // of the week), a value or the label-table texts on index axes (returns -1).
    virtual int FormatX(ChartX x, QString& text, QString& secondText) const;
    virtual int FormatDate(ChartX x, QString& text) const;
    // A text for a date index that FormatX returned; none by default.
    virtual QString GetXLabel(int dateIndex) const;
    virtual double TransformY(double value, int slot) const;
    virtual double AxisLabelValue(double value, int slot) const;
    virtual double InverseTransformY(double value, int slot) const;
    virtual QString GetUnits(int slot) const;
    virtual void OnAfterDraw() {}
    virtual void OnCurrentSeriesChanged(int /*slot*/) {}
    virtual void SetMouseTool(int tool) { m_mouseTool = tool; }
    virtual void PaintBottomBand(CChartDC& /*dc*/, const ChartRect& /*band*/) {}
    virtual void PaintTopBand(CChartDC& /*dc*/, const ChartRect& /*band*/) {}
    virtual void PaintLeftBand(CChartDC& /*dc*/, const ChartRect& /*band*/) {}
    virtual void PaintRightBand(CChartDC& /*dc*/, const ChartRect& /*band*/) {}
    virtual void OnBottomBandClick(int /*x*/, int /*y*/) {}
    virtual void OnTopBandClick(int /*x*/, int /*y*/) {}
    virtual void OnLeftBandClick(int /*x*/, int /*y*/) {}
    virtual void OnRightBandClick(int /*x*/, int /*y*/) {}
    virtual void OnEditText() {}
    virtual void OnAddText(ChartX /*x*/) {}
    // Removes the grabbed note of the current series and redraws.
    virtual void DeleteTextNote();
    virtual int SelectSeries(int slot);
    virtual void FormatValue(QString& text, double value) const;
    virtual void OnRangeSelected(ChartX /*xMin*/, ChartX /*xMax*/) {}
    virtual void RecalcRanges();
    // Removes the cursor line from the screen; the window draws it.
    virtual void EraseCursor() {}
    virtual void ReleaseSeries(int slot);
    // 0 attached, 1 attached and every slot is now taken (the current series
    // was rebuilt), 2 no slot could be found.
    virtual int AddSeries(std::shared_ptr<CChartSeries> series, int& slot);
    virtual void OnGraphSelect(int commandId);
    virtual void OnSeriesSelected() {}
    // Paints the chart, or the part of it inside the region, into the current pass.
    virtual void Draw(const ChartRect& region);
    // One series with its samples between x from and x to; the ordinal counts
    // the series drawn so far in this pass (it sets their 3-D depth).
    virtual void DrawSeries(int slot, const ChartSeriesData& data, int& ordinal, ChartX xFrom, ChartX xTo);
    // Shades the plot behind the samples of flag bit `bit`.
    virtual void FillPlotBand(int bit, int left, int top, int right, int bottom);
    virtual void ZoomTo(ChartX xMin, ChartX xMax, float yMin, float yMax, bool flag = false);
    virtual void ZoomOut();
    virtual void ZoomFull();

    // --- zoom, values under the mouse and scrolling ---------------------
    // The chart x of a pixel column; with snap, moved down onto the current
    // series' sample grid.
    ChartX PixelToX(int pixel, bool snap) const;
    // The value of a pixel row on a series' own scale.
    double PixelToValue(int slot, int pixelY) const;
    // The value of a series under a pixel: its sample with snap to samples,
    // else the height on its scale. The index is -1 unless a sample was found.
    bool GetValueAt(int slot, int pixelX, int pixelY, float& value, int& sampleIndex) const;
    // Moves a zoomed view so that x is in its middle, without growing the zoom history.
    void EnsureVisible(ChartX x);

    struct ScrollInfo
    {
        bool visible = false;
        int maximum = 0;
        int page = 1;
        int position = 0;
    };
    // The scroll bars of the shown range; they also fix the units that the
    // next scroll moves by.
    ScrollInfo HorizontalScrollInfo();
    ScrollInfo VerticalScrollInfo();
    void ScrollHorizontally(int position);
    void ScrollVertically(int position);

    // Pixel column of the cursor line; plot right + 1 while it is hidden.
    int GetLastCursorX() const { return m_lastCursorX; }
    void SetLastCursorX(int x) { m_lastCursorX = x; }
    bool IsCursorHidden() const { return m_lastCursorX > m_plotRect.right; }
    void HideCursor() { m_lastCursorX = m_plotRect.right + 1; }
    // Whether a paint pass is running.
    bool IsPainting() const { return m_dc != nullptr; }

    // --- setters ---------------------------------------------------------
    void SetSeriesColour(int slot, int paletteIndex);
    void SetSeriesLineStyle(int slot, int penStyle);
    void SetSeriesLineWidth(int slot, int width);
    void SetAxisColour(int paletteIndex);
    void SetBackgroundColour(int paletteIndex);
    void SetGridColour(int paletteIndex);
    void SetTextColour(int paletteIndex);
    void SetAxisLineStyle(int penStyle);
    void SetAxisLineWidth(int width);
    void SetGridLineStyle(int penStyle);
    void SetGridLineWidth(int width);
    void SetCurrentSeriesOverride(bool on);
    void SetCurrentSeriesStyle(int penStyle);
    void SetCurrentSeriesWidth(int width);
    void SetSecondSeriesOverride(bool on);
    void SetSecondSeriesStyle(int penStyle);
    void SetSecondSeriesWidth(int width);
    void SetShowGrid(bool on, bool redraw);
    void SetShowAllNotes(bool on) { m_showAllNotes = on; }
    void SetBottomMargin(int pixels) { m_bottomMargin = pixels; }
    void SetYLabelWidth(bool automatic, int digits);
    void SetLegend(bool shown, bool optionTwo);
    void SetBorder(bool on) { m_border = on; }
    void SetShowXAxisLabels(bool on) { m_showXAxisLabels = on; }
    void SetDisplayMode(bool unitsTitle, bool shift);
    void SetXAxisLabelOption(bool on) { m_xLabelOption = on; }
    bool SetSecondAxisLabels(bool on);
    void SetTextNotesMenu(bool on) { m_menuTextEntries = on; }
    void SetPlotBackground(int style) { m_plotBackground = style; }
    void SetPolylineBatch(bool small) { m_polylineBatch = small ? 500 : 4000; }
    void SetCompact(bool on);
    void SetGraphType(int type);
    bool SetFontScaling(bool on, bool apply);
    void SetShownCount(int count);
    void EnableDrawing(bool on);
    void SetSeriesTitle(const QString& title);
    void SetMenuText(int index, const QString& text);

    // --- series slots ----------------------------------------------------
    // Makes a slot the current series (first in the display order).
    void PromoteSeries(int slot);
    void RebuildSeries(int slot, bool select, bool layout);
    bool AddTextNote(const QString& text, ChartX x, float labelValue, int colour);
    void RemoveTextNote(const ChartTextNote* note, bool redraw);
    // Slot -1 is the current series.
    CChartSeries* GetSeries(int slot = -1) const;
    ChartSeriesData* GetSeriesData(int slot = -1) const;
    ChartScale* GetScale(int slot = -1) const;
    int GetCurrentSeriesIndex() const;
    int GetLastShownSeries() const;
    // The slots of the shown display entries that hold a series, current first.
    std::vector<int> ShownSlots() const;
    // The same for every display entry, shown or not.
    std::vector<int> SeriesSlots() const;
    int GetSeriesCapacity() const { return static_cast<int>(m_slots.size()); }
    int GetShownCount() const { return m_shownCount; }
    const std::vector<int>& GetDisplayOrder() const { return m_order; }
    const ChartAppearance& GetAppearance() const { return m_appearance; }
    // The pen style and width a slot is drawn with, after the overrides of
    // the current and the second series.
    int EffectiveLineStyle(int slot) const;
    int EffectiveLineWidth(int slot) const;

    // --- drawing passes --------------------------------------------------
    // Starts a pass on the chart's own target (owned for the pass) or on a
    // caller's (printing), drawn off-screen over the client rectangle.
    // Returns the client rectangle; empty when a pass is already running.
    ChartRect BeginDraw(std::unique_ptr<CChartCanvas> ownCanvas);
    ChartRect BeginDraw(CChartCanvas& callersCanvas);
    void EndDraw();
    CChartDC* GetDC() const { return m_dc.get(); }

    // --- layout and axes -------------------------------------------------
    void Layout();
    // The x axis (time or value), the y axis, the title and legend band and
    // the border, into the current pass.
    void PaintAxes();
    void PaintTimeXAxis();
    void PaintValueXAxis();
    void PaintYAxis();
    void PaintTitleBand();
    void PaintBorder();

    // Pixel column of a chart x in the last layout; the plot's left edge
    // when the shown range is empty.
    int XToPixel(ChartX x) const;
    // The real value of an index-axis position, from the current series.
    double IndexToValue(double index) const;

    int GetXMode() const { return m_xMode; }
    int GetGraphType() const { return m_graphType; }
    bool Is3D() const { return m_3d; }
    ChartX GetFullXMin() const { return m_fullXMin; }
    ChartX GetFullXMax() const { return m_fullXMax; }
    ChartX GetShownXMin() const { return m_shownXMin; }
    ChartX GetShownXMax() const { return m_shownXMax; }
    void SetShownXRange(ChartX xMin, ChartX xMax);
    ChartRect GetClientRect() const { return m_clientRect; }
    ChartRect GetInnerClientRect() const { return m_innerClientRect; }
    ChartRect GetPlotRect() const { return m_plotRect; }
    ChartRect GetFullPlotRect() const { return m_fullPlotRect; }
    ChartRect GetTitleBand() const { return m_titleBand; }
    ChartRect GetXAxisBand() const { return m_xAxisBand; }
    ChartRect GetYAxisBand() const { return m_yAxisBand; }
    ChartRect GetBottomBand() const { return m_bottomBand; }
    ChartRect GetTopBand() const { return m_topBand; }
    ChartRect GetLeftBand() const { return m_leftBand; }
    ChartRect GetRightBand() const { return m_rightBand; }
    int GetCharWidth() const { return m_charWidth; }
    int GetCharHeight() const { return m_charHeight; }
    double GetHorizontalDepth() const { return m_depthX; }
    double GetVerticalDepth() const { return m_depthY; }
    ChartX GetXTickStep() const { return m_xTickStep; }
    double GetPixelsPerXTick() const { return m_pixelsPerXTick; }
    const ChartTicks::ValueTicks& GetValueTicks() const { return m_valueTicks; }
    int GetYLabelChars() const { return m_yLabelChars; }
    int GetTitlePosition() const { return m_titlePosition; }
    int GetShownWithValues() const { return m_shownWithValues; }
    qint64 GetEarliestStartSeconds() const { return m_earliestStart; }
    const ChartFont& GetAxisFont() const { return m_axisFont; }
    const ChartFont& GetLabelFont() const { return m_labelFont; }
    const ChartFont& GetAxisFont90() const { return m_axisFont90; }
    const ChartFont& GetLabelFont90() const { return m_labelFont90; }
    const QStringList& GetMenuTexts() const { return m_menuTexts; }
    int GetMouseTool() const { return m_mouseTool; }
    void SetRedrawScope(int scope) { m_redrawScope = scope; }
    int GetRedrawScope() const { return m_redrawScope; }
    void SetGrabbedNote(ChartTextNote* note) { m_grabbedNote = note; }
    bool IsCreated() const { return m_created; }
    bool IsDrawingEnabled() const { return m_drawingEnabled; }
    bool IsCursorLineAllowed() const { return m_cursorLineAllowed; }
    void SetCursorLineAllowed(bool allowed) { m_cursorLineAllowed = allowed; }
    bool IsLegendShown() const { return m_legendShown; }
    bool IsCompact() const { return m_compact; }
    bool GetShowGrid() const { return m_showGrid; }
    bool GetTextNotes() const { return m_textNotes; }
    bool GetShowAllNotes() const { return m_showAllNotes; }
    bool GetSnapToSamples() const { return m_snapToSamples; }
    bool GetIncludeZero() const { return m_includeZero; }
    bool GetFlagBands() const { return m_flagBands; }
    bool GetCalendarSnap() const { return m_calendarSnap; }
    bool GetCursorLine() const { return m_cursorLine; }
    bool GetTextNotesMenu() const { return m_menuTextEntries; }
    bool GetFontScaling() const { return m_fontScaling; }
    bool IsYLabelWidthAutomatic() const { return m_yLabelAutomatic; }
    int GetPlotBackground() const { return m_plotBackground; }
    int GetPolylineBatch() const { return m_polylineBatch; }
    int GetReserved() const { return m_reserved; }
    bool GetSecondAxisLabels() const { return m_secondAxisLabels; }

protected:
    // Where the labels of one band may go, and the places already taken there.
    struct LabelRoom
    {
        ChartRect room;
        std::vector<ChartRect> taken;
    };
    // Draws the text in the selected font at its corner when it lies whole in
    // the room and clear of the labels drawn before; false when left out.
    bool DrawWholeLabel(const ChartFont& font, QPoint corner, const QString& text, LabelRoom& labels);

    // Hooks through which the model reaches the screen. A full redraw after
    // a change, with the scope the next layout and paint may keep.
    virtual void RequestRedraw(int /*scope*/) {}
    // Only this area needs painting again.
    virtual void RepaintArea(const ChartRect& /*area*/) {}
    // The shown ranges or the client size changed.
    virtual void UpdateScrollBars() {}

    QSize MeasureText(const ChartFont& font, const QString& text) const;
    void CreateFonts(double divisor);
    void EraseCursorAndRedraw();

    // Sizes in pixels of the margin bands that concrete charts paint
    // themselves; only the bottom one has a setter.
    int m_bottomMargin = 0;
    int m_topMargin = 0;
    int m_leftMargin = 0;
    int m_rightMargin = 0;

    // The pixel mapping of drawing: 3-D shift of the series drawn as
    // `ordinal`, and the pixel of a sample.
    QPoint DepthShift(int ordinal, bool perSeriesDepth) const;
    void PaintPlotBackground(const ChartRect& region);
    void PaintGrid(const ChartRect& region);
    void PaintReferenceLines(bool depthPartsOnly);
    void PaintNotes(int slot);
    // Pixel of a value-axis x value.
    int ValueToPixel(double value) const;

    // Mouse state that the model's own operations read.
    int m_mouseTool = 0;
    ChartTextNote* m_grabbedNote = nullptr;

private:
    struct Slot
    {
        std::shared_ptr<CChartSeries> series;
        std::unique_ptr<ChartScale> scale;
    };

    void SetAppearanceValue(int& field, int value);
    int FindFreeSlot() const;
    bool IsValidSlot(int slot) const;
    // The slots that hold a series among the first display entries.
    std::vector<int> SlotsOfFirstEntries(int entries) const;
    void RecalcXExtents();
    void RecalcYRanges();
    void SpreadScale(ChartScale& scale) const;
    void LayoutBands(ChartRect& client);
    void ComputeYTicks(int plotHeight);
    // Ticks and label format of one series; returns the label width in characters.
    int ComputeYTicksForScale(int slot, int ticksWanted, bool current);
    void AlignOtherScales();
    void ComputeXTicks();
    void ComputePixelMapping();
    int LegendRows() const;
    int CountShownWithValues() const;
    struct XAxisTick
    {
        int pixel = 0;
        QString first;  // time, value or label, on the first row
        QString second; // date or second label, on the second row
    };
    void PaintXAxisBand(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks);
    void PaintXLabels(const std::vector<XAxisTick>& ticks, int firstRow, LabelRoom& labels);
    int XLabelLeft(int tickPixel, int labelWidth) const;
    void PaintXTickMarks(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks, int axisY);
    void Paint3DFloor(const std::vector<XAxisTick>& ticks, const std::vector<int>& halfTicks, int axisY);
    bool LabelTableText(const ChartSeriesData& data, double value, double perSample, QString& first,
                        QString& second) const;
    void ClearBand(const ChartRect& band);
    // The y labels at the current series' ticks, lowest first, with the
    // second series' label at each when second-axis labels show one.
    struct YAxisLabel
    {
        double value = 0.0;
        QString text;
        QString secondText;
    };
    std::vector<YAxisLabel> YAxisLabels() const;
    int WidestYLabel() const;
    // From the y band's left edge to past its units titles.
    int UnitsTitlesWidth(int bandLeft) const;
    void PaintSeriesTitle(LabelRoom& labels);
    void PaintYUnitsTitles(LabelRoom& labels);
    void PaintYAxisLine(const std::vector<int>& tickPixels);
    void Paint3DLeftWall();
    int SecondShownSlot() const;
    void PaintRun(int slot, const ChartSeriesData& data, int first, int last, int ordinal);
    void PaintYReferenceLine(ChartYReferenceLine& line, const ChartScale& scale, bool depthPartOnly);
    void PaintXReferenceLine(ChartXReferenceLine& line, bool depthPartOnly);
    void PaintNote(ChartTextNote& note, const ChartSeriesData& data, const ChartScale& scale, int colour, bool current);
    QRgb GradientBase() const;
    void AfterZoom();

    // Drawing context of the running pass.
    std::unique_ptr<CChartDC> m_dc;
    const CChartCanvas* m_measuringCanvas = nullptr;

    int m_polylineBatch = 4000;

    int m_shownCount = kCapacityStep;
    ChartX m_fullXMin = kDefaultXMin;
    ChartX m_fullXMax = kDefaultXMax;
    ChartX m_shownXMax = kDefaultXMax;
    ChartX m_shownXMin = kDefaultXMin;
    int m_xMode;
    std::vector<Slot> m_slots;
    std::vector<int> m_order;
    ChartAppearance m_appearance;

    QString m_labelFontFace;
    QString m_axisFontFace;
    ChartFontRecord m_labelFontRecord;
    ChartFontRecord m_axisFontRecord;
    ChartFont m_axisFont;
    ChartFont m_axisFont90;
    ChartFont m_labelFont;
    ChartFont m_labelFont90;
    bool m_fontScaling = true;

    int m_graphType = 0;
    bool m_3d = false;
    bool m_created = false;
    bool m_drawingEnabled = true;
    bool m_secondAxisLabels = true;
    bool m_xLabelOption = true;
    bool m_cursorLineAllowed = false;
    bool m_unitsTitle = false;
    bool m_unitsTitleShift = false;
    bool m_legendShown = true;
    bool m_legendOptionTwo = false;
    bool m_yLabelAutomatic = true;
    int m_yLabelDigits = 0;
    bool m_border = false;
    bool m_showXAxisLabels = true;
    bool m_compact = false;
    bool m_showAllNotes = true;
    int m_legendRows = 2;

    ChartRect m_innerClientRect;
    ChartRect m_clientRect;
    // The places of the notes drawn so far in this paint.
    std::vector<ChartRect> m_noteBoxes;
    ChartRect m_bottomBand;
    ChartRect m_topBand;
    ChartRect m_leftBand;
    ChartRect m_rightBand;
    ChartRect m_xAxisBand;
    std::vector<ChartRect> m_xLabelPlaces; // taken by the x axis in the last pass
    ChartRect m_titleBand;
    ChartRect m_yAxisBand;
    ChartRect m_plotRect;
    ChartRect m_fullPlotRect;

    double m_depthX = 0.0;
    double m_depthY = 0.0;
    int m_charWidth = 8;
    int m_charHeight = 16;
    ChartX m_xTickStep = 86400;
    double m_pixelsPerXTick = 0.0;
    int m_titlePosition = 0;
    int m_titleWidth = 0; // of the series title last painted
    int m_yLabelChars = 8;
    ChartTicks::ValueTicks m_valueTicks;

    int m_redrawScope = RedrawAll;
    bool m_showGrid;
    bool m_textNotes;
    bool m_menuTextEntries = true;
    bool m_snapToSamples;
    bool m_cursorLine;
    int m_reserved;
    bool m_includeZero;
    bool m_flagBands;
    bool m_calendarSnap;
    int m_plotBackground = 0;
    int m_shownWithValues = 0;
    QStringList m_menuTexts;
    qint64 m_earliestStart = 0;
    int m_lastCursorX = 0;
    // Scroll units and positions at the last scroll-bar update.
    ChartX m_horizontalUnit = 1;
    int m_horizontalPosition = 0;
    int m_verticalMaximum = 0;
    double m_verticalStepsPerUnit = 1.0;
    int m_verticalPosition = 0;
};
