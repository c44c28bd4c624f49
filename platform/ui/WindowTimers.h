#pragma once

#include <QObject>
#include <map>

namespace tw::ui {

// Numbered timers of one window, as the suite's windows use them: setting a
// number that runs already restarts it with the new period; each tick emits
// tick(number). Ticks come from Qt timer events, so a test can drive one by
// sending a QTimerEvent with qtTimerId(number).
class WindowTimers : public QObject
{
    Q_OBJECT

public:
    explicit WindowTimers(QObject* parent = nullptr);

    // Period in milliseconds; false when Qt could not start it.
    bool setTimer(int number, int period);
    void killTimer(int number);
    bool isActive(int number) const { return m_byNumber.count(number) != 0; }
    int period(int number) const;
    // Qt's id of the running timer; 0 when it does not run.
    int qtTimerId(int number) const;

signals:
    void tick(int number);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Running
    {
        int qtId = 0;
        int period = 0;
    };
    std::map<int, Running> m_byNumber;
};

}
