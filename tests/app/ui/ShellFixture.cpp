/*
 * Starts and stops the program in-process for tests and makes the job and configuration files they
 * use. The constructor prepares the folder, registry and environment before Start builds the
 * application, because start-up reads them; the destructor ends the program before it restores the
 * environment. Modal dialogs block the test's own code, so a timer answers them from within their
 * event loops.
 */
#include "ShellFixture.h"

#include "app/ui/SelectRecordingDlg.h"
#include "common/AppSettings.h"
#include "common/ui/SplashLogonDlg.h"
#include "document/ChunkFile.h"
#include "document/LoggerData.h"
#include "document/Recording.h"
#include "document/ui/BellvaneDoc.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>

#include <utility>

namespace tw::test {

std::optional<DamagedChunk> DamagePartWay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    QList<qsizetype> heads;
    // The file ends with a sum of its own, which belongs to no chunk.
    const qsizetype chunksEnd = bytes.size() - CChunkFile::kSumSize;
    for (qsizetype head = 0; head + CChunkFile::kHeadSize <= chunksEnd;) {
        heads << head;
        // A chunk is its head, its data and a sum, with the data length at byte 8 of the head.
        // Data of 100 bytes puts the next head at head + kHeadSize + 100 + kSumSize. The length is
        // read unsigned, so the walk moves forward at each step.
        head += CChunkFile::kHeadSize + qFromLittleEndian<quint32>(bytes.constData() + head + 8)
              + CChunkFile::kSumSize;
    }
    if (heads.size() < 3)
        return std::nullopt;
    // Five chunks give index 2, reported as number 3.
    const qsizetype middle = heads.size() / 2;
    const qsizetype head = heads[middle];
    // The length is little-endian, so the head's last byte is its highest: even a 1 there adds
    // 16,777,216 to the length.
    const qsizetype lengthTop = head + CChunkFile::kHeadSize - 1;
    for (qsizetype data = head + CChunkFile::kHeadSize; data < chunksEnd; ++data) {
        if (bytes[data] != '\0') {
            std::swap(bytes[lengthTop], bytes[data]);
            // Reading left the position at the end; without the seek the bytes would be appended
            // instead of replacing the old ones.
            if (!file.seek(0) || file.write(bytes) != bytes.size())
                return std::nullopt;
            return DamagedChunk{head, middle + 1};
        }
    }
    return std::nullopt;
}

ShellTest::ShellTest()
{
    // Tests may overwrite this copy with other words; the built file stays as it is.
    QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/twhlword.eng"), m_folder.filePath("twhlword.eng"));
    // The settings come from the registry at first start: the pipe materials
    // are the database the build made.
    m_registry.setValue("Tarvek Technologies", "Tidewhirl", "", "Pipe Materials Database Filename",
                        tw::settings::RegistryValue::string(TW_PROGRAM_DIR "/PipeMaterials.db"));
    // Logger jobs never reach a serial port of the machine the tests run on.
    m_registry.setValue("Tarvek Technologies", "Tidewhirl", "Comms Port Map", "COM1",
                        tw::settings::RegistryValue::string(QFile::encodeName(m_folder.filePath("no-serial-port"))));
    m_previousOdbcIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", DataSourceFile().toLocal8Bit());
    // Start-up makes the default job folder in the home folder.
    m_previousHome = qgetenv("HOME");
    QDir().mkdir(HomeFolder());
    qputenv("HOME", QFile::encodeName(HomeFolder()));
    // The timed splash would stay three seconds; the test user accepts it.
    m_dialogCloser.setInterval(5);
    // Fires only while an event loop runs, which a modal dialog's own loop provides. With no modal
    // widget both casts give null and nothing happens.
    QObject::connect(&m_dialogCloser, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* splash = qobject_cast<CSplashLogonDlg*>(modal)) {
            ++m_splashesShown;
            splash->accept();
        } else if (auto* chooser = qobject_cast<CSelectRecordingDlg*>(modal); chooser && m_acceptRecordingChoice) {
            chooser->OnOK();
        }
    });
    m_dialogCloser.start();
}

ShellTest::~ShellTest()
{
    // The program has to end while HOME and ODBCINI still name the test's own files.
    Stop();
    qputenv("ODBCINI", m_previousOdbcIni);
    qputenv("HOME", m_previousHome);
}

bool ShellTest::Start(const QStringList& arguments)
{
    // The new object is built before the assignment deletes an old one, so a test that starts
    // twice calls Stop in between.
    m_app = std::make_unique<CBellvaneApp>(m_registry, ProfilePath());
    QList<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded << QFile::encodeName(argument);
    const bool started = m_app->InitInstance(encoded);
    // The program goes into its event loop now: the main window takes the
    // size the window system gives it before the user opens anything.
    QCoreApplication::processEvents();
    return started;
}

QString ShellTest::StartDemoJob()
{
    QFile::copy(QStringLiteral(TW_PROGRAM_DIR "/techsprt.txt"), m_folder.filePath("techsprt.txt"));
    QString error;
    if (!CDemoJobMaker().Write(m_folder.filePath("demo.twd"), &error))
        return error;
    if (!Start({m_folder.filePath("demo.twd")}))
        return QStringLiteral("the program did not start");
    // Set only after start-up and not reset, so a test that wants to answer the chooser itself
    // must clear it.
    m_acceptRecordingChoice = true;
    return QString();
}

void ShellTest::WriteDemoWithDatabase(const QString& database, double seconds)
{
    // The registry counts at a first start; once a configuration file is written, WriteConfig is
    // the way to change the database.
    m_registry.setValue("Tarvek Technologies", "Tidewhirl", "", "Pipe Materials Database Filename",
                        tw::settings::RegistryValue::string(database.toLocal8Bit()));
    CDemoJobMaker::Options options;
    options.recordingCount = 1;
    options.seconds = seconds;
    QString error;
    // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(CDemoJobMaker(options).Write(m_folder.filePath("demo.twd"), &error)) << error.toStdString();
}

void ShellTest::Stop()
{
    // App() must not be used after this until the next Start. A second Stop does nothing, which
    // lets the destructor call it freely.
    m_app.reset();
}

bool ShellTest::WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone does not deliver deferred deletions, so a wait for a window to be
        // gone would time out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked once more after the loop, so `done` runs at least twice and should change nothing
    // itself.
    return done();
}

QString ShellTest::MakeJob(const QString& name, const QList<JobLogger>& loggers)
{
    const QString path = m_folder.filePath(name);
    std::unique_ptr<CAppSettings> settings;
    // Before Start there are no settings for the document to use, so temporary ones are made and
    // dropped on return; a running program's own are left in place.
    if (!GetAppSettings())
        settings = CreateAppSettings(m_registry);
    {
        CBellvaneDoc document;
        for (const JobLogger& job : loggers) {
            CLoggerData* logger = nullptr;
            EXPECT_TRUE(document.GetLoggerMap().GetOrAddLogger(job.id, logger));
            logger->onLayout = true;
            for (const QByteArray& key : job.keys) {
                CRecordingParams params;
                params.recordingSamples = 4;
                params.sampleFrequency = 4800;
                // The start time is parsed from the key, so the key and the recording's clock
                // agree. The count of 4 above matches the four samples given below.
                params.softwareClockStart = CDataConvert::ParseDateText(key);
                params.rtcStart = params.softwareClockStart;
                logger->SetRecording(key, std::make_shared<CRecording>(std::vector<qint16>{1, -1, 2, -2}, params,
                                                                       CClockSyncRecord()));
            }
        }
        EXPECT_TRUE(document.OnSaveDocument(path));
    }
    return path;
}

void ShellTest::WriteConfig(const std::function<void(CAppSettings&)>& change)
{
    // This object is gone on return, so the change reaches the program only through the saved
    // file, at the next Start.
    std::unique_ptr<CAppSettings> settings = CreateAppSettings(m_registry);
    change(*settings);
    settings->SaveConfig();
}

}
