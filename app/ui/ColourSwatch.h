#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A patch of one colour with an optional centred text. A click tells the
// parent which colour it shows; a double click, while the picker is enabled,
// opens the colour chooser on that colour and shows what was chosen.
class CColourSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit CColourSwatch(QWidget* parent = nullptr);

    void SetColour(const QColor& colour);
    // The colour of the chart palette's entry.
    void SetPaletteIndex(int index);
    QColor GetColour() const { return m_colour; }
    int GetPaletteIndex() const { return m_paletteIndex; }
    void SetText(const QString& text);
    void SetPickerEnabled(bool enabled) { m_pickerEnabled = enabled; }

    // Settings keep colours as 32-bit values with red in the low byte.
    void SetColourValue(qint32 value);
    qint32 GetColourValue() const;

signals:
    void clicked(int paletteIndex, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor m_colour = Qt::white;
    int m_paletteIndex = 15;
    bool m_pickerEnabled = true;
    QString m_text;
    QFont m_font;
};
