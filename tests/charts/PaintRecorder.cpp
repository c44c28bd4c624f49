/*
 * Records what a QPainter draws by standing in as its paint engine. The painter asks the device
 * for its engine and metrics, then hands texts and lines to the engine, which maps them to device
 * units and appends them to the device's own lists. Those lists grow over successive paintings
 * until they are cleared.
 */
#include "charts/PaintRecorder.h"

#include <QPainter>
#include <QTextItem>

class PaintRecorder::Engine : public QPaintEngine
{
public:
    // Claiming all features keeps the painter from emulating what an engine lacks, so the engine
    // receives untransformed coordinates and has to apply the transform itself.
    explicit Engine(PaintRecorder& owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawLines(const QLineF* lines, int count) override
    {
        // After a translation by (10, 20), a line starting at (0, 0) is kept as starting at (10,
        // 20).
        for (int i = 0; i < count; ++i)
            m_owner.m_lines.push_back(painter()->transform().map(lines[i]));
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_owner.m_lines.push_back(painter()->transform().map(QLineF(lines[i])));
    }
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        m_owner.m_texts.push_back(Text{painter()->transform().map(point), item.text(), item.font()});
    }

private:
    PaintRecorder& m_owner;
};

PaintRecorder::PaintRecorder(QSize pixels, int dotsPerInch)
    : m_pixels(pixels), m_dotsPerInch(dotsPerInch), m_engine(std::make_unique<Engine>(*this))
{
}

// Defined here because the unique_ptr can only delete an Engine where that class is complete.
PaintRecorder::~PaintRecorder() = default;

QPaintEngine* PaintRecorder::paintEngine() const
{
    return m_engine.get();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    constexpr double kMillimetresPerInch = 25.4;
    switch (metric) {
    case PdmWidth: return m_pixels.width();
    case PdmHeight: return m_pixels.height();
    // Millimetres follow from pixels and resolution, rounded to whole ones: 3307 pixels at 300
    // dots per inch are 279.99 mm, reported as 280.
    case PdmWidthMM: return qRound(m_pixels.width() * kMillimetresPerInch / m_dotsPerInch);
    case PdmHeightMM: return qRound(m_pixels.height() * kMillimetresPerInch / m_dotsPerInch);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_dotsPerInch;
    case PdmNumColors: return 2;
    case PdmDepth: return 1;
    case PdmDevicePixelRatio: return 1;
    // Qt expects this ratio multiplied by its fixed scale factor; the scale alone therefore means
    // a ratio of 1.
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

std::vector<QString> PaintRecorder::TextStrings() const
{
    std::vector<QString> strings;
    for (const Text& text : m_texts)
        strings.push_back(text.text);
    return strings;
}

// Returns the first exact match, or null. The pointer leads into m_texts, so further painting or
// Clear can invalidate it.
const PaintRecorder::Text* PaintRecorder::FindText(const QString& text) const
{
    for (const Text& drawn : m_texts)
        if (drawn.text == text)
            return &drawn;
    return nullptr;
}

void PaintRecorder::Clear()
{
    m_texts.clear();
    m_lines.clear();
}
