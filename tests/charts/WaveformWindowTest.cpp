#include "charts/ui/CreateWavFilesDlg.h"
#include "charts/ui/RecordingView.h"
#include "charts/ui/WaveformFrame.h"
#include "charts/ui/WaveformToolBar.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/settings/MemoryRegistry.h"
#include "platform/sound/DeviceWatchHooks.h"
#include "platform/sound/PlaybackSamples.h"
#include "platform/sound/SoundPlayer.h"

#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QByteArray kKey = "Jan 05 2009, 10:00:00AM";

// Gives the bytes of a number in little-endian order, as WAV files need, whatever the byte order
// of the machine.
template <typename T>
QByteArray le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The WAV file of a recording as the window writes it: 16-bit mono at 4801
// samples per second, a "fact" value of 0, samples lifted to 16 bits.
QByteArray ExpectedWave(const std::vector<qint16>& stored, const std::vector<qint16>& played)
{
    // Playback changes the value of samples but not their number.
    EXPECT_EQ(stored.size(), played.size());
    QByteArray data;
    for (qint16 sample : played)
        data += le<qint16>(sample);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 12
    // for the fact chunk and 8 for the data header make 48, plus the samples.
    QByteArray file = "RIFF" + le<quint32>(48 + data.size()) + "WAVE";
    // PCM, one channel; 9602 bytes per second is 4801 samples of 2 bytes each, and the last two
    // fields are 2 bytes per frame and 16 bits per sample.
    file += "fmt " + le<quint32>(16) + le<quint16>(1) + le<quint16>(1) + le<quint32>(4801) + le<quint32>(9602) +
            le<quint16>(2) + le<quint16>(16);
    file += "fact" + le<quint32>(4) + le<quint32>(0);
    file += "data" + le<quint32>(data.size()) + data;
    return file;
}

// An audio output that always starts, so that what the window does while
// sound plays can be seen on a machine without one.
class StandInOutput : public tw::sound::SoundPlayer
{
public:
    // The base class gets a null device; the overrides below never turn to it.
    StandInOutput() : SoundPlayer(QAudioDevice()) {}
    bool play(const QByteArray& pcm, int channels, int rate) override
    {
        played.append(pcm);
        lastChannels = channels;
        lastRate = rate;
        playing = true;
        return true;
    }
    void stop() override
    {
        // Counts only stops that cut off a sound, so a stop before the first Play leaves the count
        // alone.
        if (playing)
            ++stops;
        playing = false;
    }
    // Stays true until stop is called: this output never runs out of sound by itself, so the end
    // of playback has to come from the view's clock.
    bool isPlaying() const override { return playing; }

    QList<QByteArray> played;
    int lastChannels = 0;
    int lastRate = 0;
    int stops = 0;
    bool playing = false;
};

// Holds the job, the window and the global settings for the window tests. The window and document
// are created with new and destroyed explicitly in TearDown, unless a test has closed the window
// itself.
class WaveformWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CChartModel::SetFontScalingReference(QSize());
        settings = std::make_unique<CAppSettings>(registry);
        SetAppSettings(settings.get());
        settings->SetDefaultPalette();
        SetWordTable(settings->GetWordTable());
        CWordTable& words = *settings->GetWordTable();
        words.SetString(230, "Logger");
        words.SetString(234, "secs");
        words.SetString(299, "Amplitude");
        words.SetString(423, "none");
        words.SetString(531, "Create Wav Files");
        words.SetString(534, "Choose a folder");
        // The first %s takes the WAV file's name and the second the job file's name.
        words.SetString(725, "The file %s would take the place of the job file %s itself: nothing is written.");
        words.SetString(400, "The file cannot be written.");
        // Counts how often device watching is suspended and resumed. The hooks hold a pointer to
        // this fixture, so the former ones are kept to be put back in TearDown.
        previousHooks = tw::sound::SetDeviceWatchHooks({[this](const void*) { ++suspends; }, [this](const void*) { ++resumes; }});

        document = new CBellvaneDoc;
        // Logger 7 has a longer recording; logger 30 holds another key only.
        AddRecording("12", kKey, Ramp(40000));
        // 48010 samples at 4801 per second last 10 seconds, against 8.3 for logger 12.
        AddRecording("7", kKey, std::vector<qint16>(48010, 2047));
        // The lowest, middle and highest 12-bit values and one between, so that the conversion for
        // playback can be checked by hand.
        AddRecording("9", kKey, {0, 2047, 4095, 1000});
        AddRecording("30", "Feb 01 2009, 10:00:00AM", Ramp(10));
    }

    void TearDown() override
    {
        // The window goes before the document it shows. If a test has closed it already, the
        // pointer is null and delete does nothing.
        delete frame;
        if (document)
            document->OnCloseDocument();
        // Comes after the window and document are closed, so hook calls made while closing still
        // reach the counters, but none can come once the fixture is gone.
        tw::sound::SetDeviceWatchHooks(previousHooks);
        SetWordTable(nullptr);
        SetAppSettings(nullptr);
    }

    // Counts from 0 to 4095 and starts over, so 40000 samples pass through the full 12-bit range
    // several times.
    static std::vector<qint16> Ramp(int count)
    {
        std::vector<qint16> samples(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            samples[static_cast<size_t>(i)] = static_cast<qint16>(i % 4096);
        return samples;
    }

    void AddRecording(const QByteArray& id, const QByteArray& key, std::vector<qint16> samples)
    {
        CLoggerData* logger = nullptr;
        // Makes the logger on first use; a recording is then added to it under the key.
        document->GetLoggerMap().GetOrAddLogger(id, logger);
        std::shared_ptr<CRecording> recording;
        logger->GetOrAddRecording(key, recording);
        recording->SetSamples(std::move(samples));
    }

    std::vector<qint16> Samples(const QByteArray& id) const
    {
        // The logger must exist and hold kKey, since neither lookup is checked: logger 30 would
        // not do here.
        return document->GetLoggerMap().FindLogger(id)->GetRecording(kKey)->GetSamples();
    }

    CWaveformFrame& Open()
    {
        frame = CWaveformFrame::Open(*document, kKey);
        return *frame;
    }

    // Needs an open window. The view takes ownership of the output, so the reference is good only
    // while the view keeps this player.
    StandInOutput& UseStandInOutput()
    {
        auto output = std::make_unique<StandInOutput>();
        StandInOutput& reference = *output;
        frame->GetRecordingView()->SetSoundPlayer(std::move(output));
        return reference;
    }

    static QStringList ComboTexts(const QComboBox& combo)
    {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.append(combo.itemText(i));
        return texts;
    }

    // Playing writes the playback file into the current folder.
    tw::test::TempFolder current{true};
    tw::settings::MemoryRegistry registry;
    std::unique_ptr<CAppSettings> settings;
    // These pointers turn null when their object is deleted, which lets TearDown and the tests see
    // whether a window or the job is still there.
    QPointer<CBellvaneDoc> document;
    QPointer<CWaveformFrame> frame;
    tw::sound::DeviceWatchHooks previousHooks;
    int suspends = 0;
    int resumes = 0;
};

}

TEST_F(WaveformWindowTest, ShowsOneWaveformPerLoggerHoldingTheKey)
{
    CWaveformFrame& window = Open();
    CRecordingViewChart& chart = window.GetRecordingView()->GetChart();

    EXPECT_EQ(window.windowTitle(), QString::fromLatin1(kKey));
    EXPECT_TRUE(document->HasView(window.GetRecordingView()));
    // Loggers in the iterator's order: 7, 9, 12; logger 30 has no recording of the key.
    EXPECT_EQ(ComboTexts(*window.GetToolBar()->GetSeriesCombo()),
              QStringList({"3 - Logger 12", "2 - Logger 9", "1 - Logger 7"}))
        << "in display order: each series added became current, so the last comes first";
    // Three loggers hold the key, so one to three waveforms can be shown.
    EXPECT_EQ(ComboTexts(*window.GetToolBar()->GetCountCombo()), QStringList({"1", "2", "3"}));
    EXPECT_EQ(window.GetToolBar()->GetCountCombo()->currentIndex(), 0);
    EXPECT_EQ(chart.GetShownCount(), 1);

    const ChartSeriesData* current = chart.GetSeriesData();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->name, "Logger 12") << "the last series added is current";
    EXPECT_EQ(current->count, 40000);
    EXPECT_EQ(current->title, "Amplitude");
    EXPECT_EQ(current->units, "none");
    EXPECT_FLOAT_EQ(current->values[4095], 4095.0f);
    EXPECT_FLOAT_EQ(current->yMin, 0.0f);
    // The recording is longer than 4096 samples, so the ramp reaches its top value.
    EXPECT_FLOAT_EQ(current->yMax, 4095.0f);
    // 40000 samples / 4801 per second = 8.33 seconds, shown to one decimal.
    EXPECT_EQ(window.GetDurationText(), "8.3 secs");

    QString text;
    chart.FormatValue(text, -12.9);
    // The fraction is cut off towards zero; rounding would give -13.
    EXPECT_EQ(text, "-12");
    EXPECT_FALSE(window.GetToolBar()->GetAction(CWaveformToolBar::IdLastShownSeries)->isEnabled())
        << "one series shown: there is no last one to go to";
}

TEST_F(WaveformWindowTest, CombosChooseTheCurrentSeriesAndHowManyAreShown)
{
    CWaveformFrame& window = Open();
    StandInOutput& output = UseStandInOutput();
    CRecordingView& view = *window.GetRecordingView();
    view.Play();
    ASSERT_TRUE(view.IsPlaying());

    // The argument is a row of the combo, which lists loggers 12, 9 and 7 in that order, so row 1
    // is logger 9.
    window.OnSeriesChosen(1);
    EXPECT_EQ(view.GetChart().GetSeriesData()->name, "Logger 9");
    EXPECT_FALSE(view.IsPlaying()) << "choosing a series stops the sound";
    EXPECT_FALSE(output.playing);
    // Four samples last less than a thousandth of a second.
    EXPECT_EQ(window.GetDurationText(), "0.0 secs");
    EXPECT_EQ(window.GetToolBar()->GetSeriesCombo()->itemText(0), "2 - Logger 9");
    EXPECT_EQ(window.GetToolBar()->GetSeriesCombo()->count(), 1) << "the combo lists the shown series";

    // Row 2 of the count combo means three waveforms.
    window.OnCountChosen(2);
    EXPECT_EQ(window.GetShownCount(), 3);
    EXPECT_EQ(view.GetChart().GetShownCount(), 3);
    EXPECT_EQ(window.GetToolBar()->GetCountCombo()->currentText(), "3");
    EXPECT_EQ(window.GetToolBar()->GetSeriesCombo()->count(), 3) << "more series shown, more to choose from";
    EXPECT_TRUE(window.GetToolBar()->GetAction(CWaveformToolBar::IdLastShownSeries)->isEnabled());
    window.OnToolbarCommand(CWaveformToolBar::IdLastShownSeries);
    EXPECT_NE(view.GetChart().GetSeriesData()->name, "Logger 9");
}

TEST_F(WaveformWindowTest, WithoutAnAudioOutputPlaySaysSoOnceAndTheWindowStaysUsable)
{
    tw::test::TempFolder folder(true);
    // The notice is given once for the whole process, so an earlier test could have used it up.
    tw::sound::SoundPlayer::resetNoSoundNotice();
    QStringList notices;
    // The handler writes to a local list, so the previous one is put back before the test returns.
    const auto previous = tw::sound::SoundPlayer::setNoSoundNotice([&](const QString& text) { notices.append(text); });
    CWaveformFrame& window = Open();
    CRecordingView& view = *window.GetRecordingView();
    view.SetSoundPlayer(std::make_unique<tw::sound::SoundPlayer>(QAudioDevice()));

    view.Play();
    view.Play();
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_FALSE(view.GetChart().IsPlaybackCursorShown());
    // Opening the window suspended the device watch once; the two failed plays must add nothing.
    EXPECT_EQ(suspends, 1) << "only while the window was made";
    // The playback file is still written, as the current series plays.
    const std::vector<qint16> stored = Samples("12");
    std::vector<qint16> played;
    // The expected samples come from the same conversion as the player's; its actual numbers are
    // checked in the test that creates the WAV files.
    for (qint16 sample : stored)
        played.push_back(tw::sound::PlaybackSample(qint64(sample)));
    EXPECT_EQ(ReadFile(QDir::current().filePath("tidewhirl.wav")), ExpectedWave(stored, played));
    window.OnToolbarCommand(CWaveformToolBar::IdZoomFull);
    tw::sound::SoundPlayer::setNoSoundNotice(previous);
    tw::sound::SoundPlayer::resetNoSoundNotice();
}

TEST_F(WaveformWindowTest, TheCursorFollowsThePlaybackAtTheTrueRateUntilTheLastSample)
{
    tw::test::TempFolder folder(true);
    CWaveformFrame& window = Open();
    window.resize(900, 500);
    window.show();
    QApplication::processEvents();
    StandInOutput& output = UseStandInOutput();
    CRecordingView& view = *window.GetRecordingView();
    CRecordingViewChart& chart = view.GetChart();
    qint64 now = 0;
    // The clock reads nanoseconds from this variable, so time passes only when the test adds to
    // it.
    chart.SetPlaybackClock(tw::sound::PlaybackClock([&] { return now; }));
    const int suspendsBefore = suspends;

    view.Play();
    ASSERT_TRUE(view.IsPlaying());
    EXPECT_EQ(output.lastChannels, 1);
    EXPECT_EQ(output.lastRate, 4801);
    // Two bytes for each of the 40000 samples.
    EXPECT_EQ(output.played.back().size(), 2 * 40000);
    // Compared with the count taken before Play, because opening the window suspends the watch as
    // well.
    EXPECT_EQ(suspends, suspendsBefore + 1);

    now = 4'000'000'000;  // 4 s: sample 19204 of 40000, near the middle of the plot
    view.OnPlaybackTimer();
    ASSERT_TRUE(chart.IsPlaybackCursorShown());
    const ChartRect plot = chart.GetPlotRect();
    // 4 seconds at 4801 samples per second is sample 19204, or 48 percent of the way across the
    // plot.
    const int middle = plot.left + plot.Width() * 19204 / 40000;
    EXPECT_NEAR(chart.GetPlaybackCursorX(), middle, 2);

    // Pressing Play again starts from the beginning.
    view.Play();
    // One millisecond is about 5 samples of 40000, too little to move the cursor visibly from the
    // left edge.
    now += 1'000'000;
    view.OnPlaybackTimer();
    EXPECT_NEAR(chart.GetPlaybackCursorX(), plot.left, 2);

    const int resumesBefore = resumes;
    now += 8'330'000'000;  // 8.331 s since Play; 40000 / 4801 s = 8.3316 s: not quite the end
    view.OnPlaybackTimer();
    EXPECT_TRUE(view.IsPlaying());
    // Now 8.333 seconds since Play, or sample 40006, just past the last one.
    now += 2'000'000;
    view.OnPlaybackTimer();
    EXPECT_FALSE(view.IsPlaying()) << "the cursor run ends past the last sample";
    EXPECT_FALSE(chart.IsPlaybackCursorShown());
    // Running to the end must resume the device watch just as a stop does, and only once.
    EXPECT_EQ(resumes, resumesBefore + 1);
}

TEST_F(WaveformWindowTest, StopEndsTheSoundTheTimerAndTheCursor)
{
    tw::test::TempFolder folder(true);
    CWaveformFrame& window = Open();
    window.show();
    StandInOutput& output = UseStandInOutput();
    CRecordingView& view = *window.GetRecordingView();
    window.OnToolbarCommand(CWaveformToolBar::IdPlay);
    ASSERT_TRUE(view.IsPlaying());
    const int resumesBefore = resumes;

    window.OnToolbarCommand(CWaveformToolBar::IdStop);
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_FALSE(output.playing);
    // Exactly one: Play had nothing to cut off, and Stop ended the sound it started.
    EXPECT_EQ(output.stops, 1);
    EXPECT_EQ(resumes, resumesBefore + 1);
    EXPECT_FALSE(view.GetChart().IsPlaybackCursorShown());
}

TEST_F(WaveformWindowTest, ClosingTheWindowLeavesTheJobOpen)
{
    CWaveformFrame& window = Open();
    // Turns null when the view is destroyed, so the check below needs no access to the dead
    // object.
    QPointer<CRecordingView> view = window.GetRecordingView();
    window.show();
    UseStandInOutput();
    view->Play();

    window.close();
    // Lets posted events run, so the window's destruction is complete before the pointers are
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(view.isNull());
    ASSERT_FALSE(document.isNull()) << "the job stays open";
    // The closed view has left the job's list, and losing its last view did not close the job.
    EXPECT_TRUE(document->GetViews().isEmpty());
}

TEST_F(WaveformWindowTest, CreateWavFilesWritesEveryShownSeriesUnderItsOfferedName)
{
    tw::test::TempFolder folder;
    document->SetPathName(folder.filePath("North.twd"), false);
    CWaveformFrame& window = Open();
    // Row 1 shows two waveforms, the current logger 12 and logger 9, so logger 7 gets no file.
    window.OnCountChosen(1);
    CRecordingView& view = *window.GetRecordingView();

    int folderEnd = 0;
    const QStringList names = view.WaveFileNames(folderEnd);
    const QString base = folder.filePath("North");
    ASSERT_EQ(names.join('|'), base + " Jan_05_2009__10_00_00AM 12.wav|" + base + " Jan_05_2009__10_00_00AM 9.wav");
    // The end of the folder is the index of the separator before the file name, equal to the
    // length of the folder's path.
    EXPECT_EQ(folderEnd, folder.path().size());

    QStringList listed;
    // The command below blocks in a modal dialog. The timer is queued first and fires inside the
    // dialog's own event loop, where it can read the list and accept.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CCreateWavFilesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Create Wav Files");
        for (int i = 0; i < dialog->GetList()->topLevelItemCount(); ++i)
            listed.append(dialog->GetList()->topLevelItem(i)->text(0));
        dialog->accept();
    });
    window.OnToolbarCommand(CWaveformToolBar::IdCreateWavFiles);
    EXPECT_EQ(listed.join('|'), names.join('|'));

    // A sample of 4095 is held at the top of the 16-bit range, not wrapped to -30721.
    const std::vector<qint16> ramp = Samples("12");
    std::vector<qint16> played;
    for (qint16 sample : ramp)
        played.push_back(tw::sound::PlaybackSample(qint64(sample)));
    EXPECT_EQ(played[4095], 32767);
    // The checked values fit 16 times the sample minus 30705: 0 gives -30705, 2047 gives 2047 and
    // 1000 gives -14705. For 4095 the sum is 34815, above the 16-bit limit, so it is held at
    // 32767.
    EXPECT_EQ(played[0], -30705);
    EXPECT_EQ(ReadFile(names[0]), ExpectedWave(ramp, played));
    // 0 -> -30705, 2047 -> 2047 and 4095 held at 32767 rather than wrapped to -30721.
    EXPECT_EQ(ReadFile(names[1]), ExpectedWave(Samples("9"), {-30705, 2047, 32767, -14705}));
}

// A WAV name that is a link to the job file is refused with a box; the job
// stays whole and the other files are written.
TEST_F(WaveformWindowTest, CreateWavFilesNeverWritesThroughALinkOntoTheJob)
{
    tw::test::TempFolder folder;
    folder.write("North.twd", "the job");
    document->SetPathName(folder.filePath("North.twd"), false);
    CWaveformFrame& window = Open();
    window.OnCountChosen(1);
    int folderEnd = 0;
    const QStringList names = window.GetRecordingView()->WaveFileNames(folderEnd);
    ASSERT_EQ(names.size(), 2);
    // The first WAV name becomes a link whose relative target is found beside it: the job file.
    // Writing through that name would overwrite the job.
    ASSERT_TRUE(QFile::link("North.twd", names[0]));

    tw::test::ScriptedMessages messages;
    // The refusal is expected to name the job file in full, filling the second place in the
    // message.
    messages.expectMessage("would take the place of the job file " + folder.filePath("North.twd"));
    QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); });
    window.OnToolbarCommand(CWaveformToolBar::IdCreateWavFiles);
    EXPECT_EQ(folder.read("North.twd"), "the job");
    // Refusing the first name must not stop the second file from being written.
    EXPECT_TRUE(ReadFile(names[1]).startsWith("RIFF"));
}

TEST_F(WaveformWindowTest, CreateWavFilesCancelledWritesNothing)
{
    tw::test::TempFolder folder;
    document->SetPathName(folder.filePath("North.twd"), false);
    CWaveformFrame& window = Open();
    // Closes the dialog without accepting it, which counts as cancelling.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    window.OnToolbarCommand(CWaveformToolBar::IdCreateWavFiles);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

TEST_F(WaveformWindowTest, ChangingTheFolderMovesEveryNameAndAFailedWriteIsReported)
{
    tw::test::TempFolder folder;
    document->SetPathName(folder.filePath("North.twd"), false);
    CWaveformFrame& window = Open();
    int folderEnd = 0;
    QStringList names = window.GetRecordingView()->WaveFileNames(folderEnd);

    tw::test::ScriptedMessages messages;
    // This folder is never created, so names can be moved there but writing must fail.
    const QString elsewhere = folder.filePath("elsewhere");
    messages.expectFileChoice(tw::ui::FileRequest::Folder, elsewhere);
    // The dialog works on the caller's list and folder position by reference, as the checks after
    // the change show.
    CCreateWavFilesDlg dialog(names, folderEnd, &window);
    dialog.OnChangeFolder();
    EXPECT_EQ(names, QStringList({elsewhere + "/North Jan_05_2009__10_00_00AM 12.wav"}));
    EXPECT_EQ(folderEnd, elsewhere.size());
    EXPECT_EQ(dialog.GetList()->topLevelItem(0)->text(0), names[0]);

    // The folder does not exist, so the file cannot be written: the user is
    // told which file and why.
    messages.expectFileChoice(tw::ui::FileRequest::Folder, elsewhere);
    // The path expected here is the one the first dialog left in names. The command starts a new
    // dialog from the job's own folder, and the same folder choice leads it to the same name.
    messages.expectMessage("The file cannot be written.\n\n" + names[0] + ": " + qt_error_string(ENOENT));
    // Queued before the command, since the dialog it opens blocks until this changes the folder
    // and accepts.
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<CCreateWavFilesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        shown->OnChangeFolder();
        shown->accept();
    });
    window.OnToolbarCommand(CWaveformToolBar::IdCreateWavFiles);
    EXPECT_FALSE(QFile::exists(names[0]));
}

TEST(WaveformToolBar, ItsCombosStopReportingOnceTheToolbarIsDestroyed)
{
    QWidget window;
    auto* toolBar = new CWaveformToolBar(&window);
    int reports = 0;
    CWaveformToolBar::Handlers handlers;
    handlers.comboDropped = [&reports](bool) { ++reports; };
    toolBar->SetHandlers(handlers);
    window.show();
    toolBar->GetCountCombo()->showPopup();
    toolBar->GetCountCombo()->hidePopup();
    // Opening a list and closing it each give one report.
    ASSERT_EQ(reports, 2);

    // Deleting a toolbar hides its combos, which closes their lists once more.
    delete toolBar;
    EXPECT_EQ(reports, 2) << "no report reaches a toolbar that is being destroyed";
}

TEST(CreateWavFilesDlg, EveryNameCanBeReadWholeInTheList)
{
    const QString folder = "/media/survey-stick/jobs/2009/North district/valve chamber 12";
    QStringList names{folder + "/North Jan_05_2009__10_00_00AM 12.wav", folder + "/North Jan_05_2009__10_00_00AM 7.wav"};
    // The names put their separator right after the folder, so its index is the folder's length.
    int folderEnd = static_cast<int>(folder.size());
    CCreateWavFilesDlg dialog(names, folderEnd);
    dialog.show();
    // The width of the list is known only after the window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QTreeWidget& list = *dialog.GetList();
    // The column is twice as wide as the list, once the list has its size.
    EXPECT_EQ(list.columnWidth(0), 2 * list.viewport()->width());

    tw::test::ScriptedMessages messages;
    // Long enough that the moved names exceed twice the list's width, so the column must go by the
    // text instead.
    messages.expectFileChoice(tw::ui::FileRequest::Folder, folder + "/and a much longer folder name below it" +
                                                               "/where the names no longer fit twice the list");
    dialog.OnChangeFolder();
    // The names were replaced in place by the folder change, so this measures the new, longer
    // name.
    EXPECT_GT(list.columnWidth(0), list.fontMetrics().horizontalAdvance(names[0])) << "a longer name widens the column";
}
