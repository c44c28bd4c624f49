#pragma once

#include "ShellFixture.h"

#include "app/ui/ConfiguredLoggersDlg.h"

#include "common/AppSettings.h"
#include "comms/FrameCodec.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace tw::test {

// The program with loggers of one sensor type behind COM1: the simulator on
// a pseudo-terminal that the settings' port map names. A bus plays its
// loggers as suitcase 0 with bus addresses 1 to n.
class LoggerDialogTest : public ShellTest
{
protected:
    static LinkMode ModeOf(int sensorType)
    {
        return sensorType == 0 ? LinkMode::Bus : sensorType == 3 ? LinkMode::Usb : LinkMode::Chained;
    }
    static HeaderLayout LayoutOf(int sensorType)
    {
        return sensorType <= 1 ? HeaderLayout::Device
                               : sensorType == 2 ? HeaderLayout::StoredLong : HeaderLayout::StoredV3;
    }
    static std::uint8_t SuitcaseOf(int sensorType) { return sensorType == 0 ? 0 : 1; }

    // The loggers of the sensor type (`loggerCount` in one suitcase), and the
    // program started on an empty job.
    void StartWithLoggers(int sensorType, int loggerCount = 2,
                          const std::function<void(CAppSettings&)>& change = {}, const QStringList& arguments = {})
    {
        m_sensorType = sensorType;
        SimOptions options;
        options.mode = ModeOf(sensorType);
        options.blockType = BlockType::Data16;
        options.blockSize = 4096;
        options.ackTimeoutMs = 300;
        m_simulator = std::make_unique<CLoggerSimulator>(options);
        m_simulator->AddSuitcase(SimSuitcase::Example(SuitcaseOf(sensorType), loggerCount, LayoutOf(sensorType)));
        QString error;
        ASSERT_TRUE(m_terminal.Open(&error)) << error.toStdString();
        m_simulator->Start(m_terminal.MasterFd());
        m_registry.setValue("Tarvek Technologies", "Tidewhirl", "Comms Port Map", "COM1",
                            tw::settings::RegistryValue::string(QFile::encodeName(m_terminal.SlavePath())));
        WriteConfig([&](CAppSettings& settings) {
            settings.sensorType = sensorType;
            settings.portNumber = 1;
            settings.baudRate = 115200;
            settings.defaultBusStartAddress = 1;
            settings.defaultBusEndAddress = loggerCount;
            settings.confirmSynchronisationDetailedSetup = 0;
            if (change)
                change(settings);
        });
        ASSERT_TRUE(Start(arguments));
        ASSERT_NE(GetCurrentDocument(), nullptr);
    }

    void TearDown() override
    {
        for (const QPointer<QTimer>& timer : m_timers)
            delete timer.data();
        if (m_simulator)
            m_simulator->Stop();
    }

    SimLogger SimulatedLogger(int position) const { return *m_simulator->Logger(SuitcaseOf(m_sensorType), position); }

    // The letters of the commands the loggers received, from `from` on.
    QByteArray Letters(std::size_t from = 0) const
    {
        QByteArray letters;
        const std::vector<SimCommand> commands = m_simulator->Commands();
        for (std::size_t k = from; k < commands.size(); ++k)
            letters.append(commands[k].letter);
        return letters;
    }
    std::size_t CommandCount() const { return m_simulator->Commands().size(); }

    // Acts on the next modal dialog of type `Dialog` as soon as it shows.
    template <typename Dialog>
    void WhenShown(std::function<void(Dialog&)> act)
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(*dialog);
            }
        });
        timer->start();
        m_timers.emplace_back(timer);
    }

    // From now on every Configured Loggers summary a programming job shows
    // is counted, its counts noted ("suitcases/loggers") and closed with OK.
    void CloseEverySummary()
    {
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (auto* summary = qobject_cast<CConfiguredLoggersDlg*>(QApplication::activeModalWidget())) {
                ++m_summariesShown;
                m_lastSummary = summary->SuitcaseCount()->text() + '/' + summary->LoggerCount()->text();
                summary->accept();
            }
        });
        timer->start();
        m_timers.emplace_back(timer);
    }

    int m_summariesShown = 0;
    QString m_lastSummary;
    int m_sensorType = 0;
    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
    std::vector<QPointer<QTimer>> m_timers;
};

}
