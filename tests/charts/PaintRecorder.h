#pragma once

#include <QFont>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

// A paint device that draws nothing and keeps every text and line painted on
// it, at a chosen size and resolution, so that what a printed page holds can
// be checked in device units.
class PaintRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QPointF baseline;
        QString text;
        QFont font;
    };

    PaintRecorder(QSize pixels, int dotsPerInch);
    ~PaintRecorder() override;

    QPaintEngine* paintEngine() const override;

    const std::vector<Text>& Texts() const { return m_texts; }
    const std::vector<QLineF>& Lines() const { return m_lines; }
    // The texts in drawing order.
    std::vector<QString> TextStrings() const;
    const Text* FindText(const QString& text) const;
    void Clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    friend class Engine;

    QSize m_pixels;
    int m_dotsPerInch;
    std::unique_ptr<Engine> m_engine;
    std::vector<Text> m_texts;
    std::vector<QLineF> m_lines;
};
