#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QWidget>

// One task of the Wizard Bar: a button-like cell with a blue gradient
// (orange for the task to do next), the task's picture and its text. A
// press shows it pushed in; the click runs the task once, whether it was a
// single or a double click.
class CWizardBarGridCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr QColor kLightBlue = QColor(222, 239, 255);

    CWizardBarGridCell(int row, QWidget* parent = nullptr);

    void SetTask(const QString& text, const QIcon& image);
    void SetFooter(bool footer) { m_footer = footer; }
    void SetEnabled(bool enabled);
    void SetCurrent(bool current);
    void SetPressed(bool pressed);
    bool IsEnabled() const { return m_enabled; }
    bool IsCurrent() const { return m_current; }
    bool IsPressed() const { return m_pressed; }
    int Row() const { return m_row; }
    QString TaskText() const { return m_text; }

    // The gradient's colour on line `line` of `height` lines.
    static QColor GradientColour(const QColor& start, const QColor& end, int line, int height);

signals:
    void pressed(CWizardBarGridCell* cell);
    void clicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DrawGradient(QPainter& painter, const QRect& area) const;

    int m_row;
    QString m_text;
    QIcon m_image;
    bool m_pressed = false;
    bool m_enabled = true;
    bool m_current = false;
    bool m_footer = false;
    QFont m_font;
};
