#pragma once

#include "comms/CommsSettings.h"
#include "comms/FrameCodec.h"
#include "comms/SlotMap.h"
#include "comms/ui/LoggerJobDlg.h"
#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerMap.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"
#include "tools/logger-sim/LoggerSimulator.h"
#include "tools/logger-sim/PseudoTerminal.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tw::test {

// The English word file the build made, in use while this lives.
class EnglishWordsInUse
{
public:
    EnglishWordsInUse()
    {
        // Loading moves into the program folder; the test's folder stays current.
        const QString current = QDir::currentPath();
        m_words.SetProgramFolder(QStringLiteral(TW_PROGRAM_DIR));
        m_words.Load({{"twhlword", 0, CAppSettings::kWordCount}});
        QDir::setCurrent(current);
        SetWordTable(&m_words);
    }
    ~EnglishWordsInUse() { SetWordTable(nullptr); }

    EnglishWordsInUse(const EnglishWordsInUse&) = delete;
    EnglishWordsInUse& operator=(const EnglishWordsInUse&) = delete;

private:
    CWordTable m_words;
};

// The simulator with these suitcases on a newly opened pseudo-terminal; null
// (and the test failed) when no terminal could be had.
inline std::unique_ptr<CLoggerSimulator> StartSimulatorOn(CPseudoTerminal& terminal, LinkMode mode,
                                                          std::vector<SimSuitcase> suitcases)
{
    SimOptions options;
    options.mode = mode;
    // Few, long blocks: each block costs a timer tick.
    options.blockType = BlockType::Data16;
    options.blockSize = 4096;
    options.ackTimeoutMs = 300;
    auto simulator = std::make_unique<CLoggerSimulator>(options);
    for (SimSuitcase& suitcase : suitcases)
        simulator->AddSuitcase(std::move(suitcase));
    QString error;
    if (!terminal.Open(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    simulator->Start(terminal.MasterFd());
    return simulator;
}

// A logger job against the simulator on a pseudo-terminal that the port map
// puts behind COM1, in a temporary current folder (where the record file
// goes), with the English words and scripted boxes: a box the test did not
// expect fails it.
class LoggerJobTest : public ::testing::Test
{
protected:
    void StartSimulator(LinkMode mode, std::vector<SimSuitcase> suitcases)
    {
        m_simulator = StartSimulatorOn(m_terminal, mode, std::move(suitcases));
        ASSERT_TRUE(m_simulator);
    }

    void TearDown() override
    {
        if (m_simulator)
            m_simulator->Stop();
    }

    CommsSettings Settings(int sensorType) const
    {
        CommsSettings settings;
        settings.sensorType = sensorType;
        settings.portNumber = 1;
        settings.baudRate = 115200;
        settings.busStartAddress = 1;
        settings.busEndAddress = 3;
        settings.portMap = CPortMap({{1, m_terminal.SlavePath()}});
        return settings;
    }

    LoggerJobContext Context()
    {
        LoggerJobContext context;
        context.loggers = &m_loggers;
        context.slotTable = &m_slots;
        context.addresses = &m_addresses;
        return context;
    }

    std::unique_ptr<CLoggerJobDlg> MakeJob(int sensorType)
    {
        return std::make_unique<CLoggerJobDlg>(Settings(sensorType), Context());
    }

    static std::string Log(CLoggerJobDlg& job)
    {
        QByteArray all;
        for (const QByteArray& line : job.Engine().GetErrorLog())
            all += line;
        return all.toStdString();
    }

    TempFolder m_folder {true};
    EnglishWordsInUse m_words;
    ScriptedMessages m_boxes;
    CPseudoTerminal m_terminal;
    std::unique_ptr<CLoggerSimulator> m_simulator;
    CLoggerMap m_loggers;
    CSlotMap m_slots;
    CLoggerAddressTable m_addresses;
};

}
