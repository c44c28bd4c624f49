#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

// The small pop-up of the layout view that tells what lies under the
// pointer once it has rested for a second: a leak mark, a logger or a pipe.
// The view fills it when it asks (the request hook); it shows itself with
// its lower right corner at the pointer, inside the view, and hides again
// when the pointer moves 5 pixels or more. It keeps its own copy of what it
// shows.
class CHoverInfoWnd : public QWidget
{
    Q_OBJECT

public:
    enum Mode { HoverText = 0, HoverLeak = 1, HoverPipe = 2, HoverLogger = 3 };
    static constexpr int kRestMilliseconds = 1000;
    static constexpr int kMoveThreshold = 5;
    static inline const QColor kBackground{255, 255, 192};

    struct LeakInfo
    {
        float pathLength = 1;
        float distance = 1; // from logger A
        QString label;
        QString loggerA;
        QString loggerB;
        QString pathLengthText;
        QString distanceFromAText;
        QString distanceFromBText;
        QString confidenceText;
        QByteArray curve; // one byte a point: bits 0-6 the height, bit 7 a step right
        QColor markerColour;
        bool crossCheck = false;
        int firstAgreement = 0;
        int secondAgreement = 0;
    };

    explicit CHoverInfoWnd(QWidget* view);

    // Asked for the content when the pointer has rested.
    void SetRequest(std::function<void()> request) { m_request = std::move(request); }

    void Arm();
    void Cancel();
    bool IsArmed() const { return m_armed; }
    bool IsWaiting() const { return m_timer.isActive(); }
    // A move of the pointer (client point of the view).
    void OnMouseMoved(const QPoint& point);
    // The pointer has rested: ask, and show what there is.
    void OnRest();

    void SetText(const QString& first, const QString& second);
    void SetLeakInfo(const LeakInfo& info);
    void SetPipeInfo(const QString& material, const QString& length, const QString& diameter, const QString& velocity);
    void SetLoggerInfo(const QString& identity, const QString& number, const QString& description, int recordingState);

    Mode GetMode() const { return m_mode; }
    const QString& GetText1() const { return m_text1; }
    const QString& GetText2() const { return m_text2; }
    const LeakInfo& GetLeakInfo() const { return m_leak; }
    const std::array<QString, 4>& GetPipeTexts() const { return m_pipeTexts; }
    const QString& GetLoggerNumber() const { return m_loggerNumber; }
    int GetRecordingState() const { return m_recordingState; }
    // Where the leak marker stands between the two logger icons.
    static int MarkerX(int left, int right, float distance, float pathLength);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kLeakIconSize = 16;

    QString KeyText() const;
    // Where the two logger icons of a leak pop-up stand.
    int LeakIconTop() const;
    QSize ContentSize() const;
    void PaintText(QPainter& painter);
    void PaintLogger(QPainter& painter);
    void PaintPipe(QPainter& painter);
    void PaintLeak(QPainter& painter);

    std::function<void()> m_request;
    QBasicTimer m_timer;
    bool m_armed = true;
    QPoint m_lastPoint;
    Mode m_mode = HoverText;
    QString m_text1;
    QString m_text2;
    LeakInfo m_leak;
    std::array<QString, 4> m_pipeTexts;
    QString m_loggerNumber;
    int m_recordingState = 0;
};
