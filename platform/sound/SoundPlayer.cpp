/*
 * Plays one PCM block at a time through a sink that reads from a buffer, both held from play()
 * until the sound ends or is stopped. The sink's state changes lead to onStateChanged(), which
 * lets go of both and sends finished(); stop() cuts that path first. The notice handler and its
 * once-only flag are shared by all players in the process.
 */
#include "platform/sound/SoundPlayer.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tw::sound {

namespace {

void StderrNotice(const QString& text)
{
    std::fprintf(stderr, "Tidewhirl: sound: %s\n", text.toLocal8Bit().constData());
}

std::mutex& NoticeMutex()
{
    static std::mutex mutex;
    return mutex;
}

SoundPlayer::Notice& CurrentNotice()
{
    static SoundPlayer::Notice notice = StderrNotice;
    return notice;
}

std::atomic<bool>& NoticeGiven()
{
    static std::atomic<bool> given{false};
    return given;
}

}

SoundPlayer::SoundPlayer(QObject* parent) : SoundPlayer(QMediaDevices::defaultAudioOutput(), parent) {}

SoundPlayer::SoundPlayer(const QAudioDevice& output, QObject* parent) : QObject(parent), m_output(output) {}

SoundPlayer::~SoundPlayer()
{
    // In a destructor the virtual call runs this class's stop(), whatever a subclass overrides.
    stop();
}

SoundPlayer::Notice SoundPlayer::setNoSoundNotice(Notice notice)
{
    std::lock_guard lock(NoticeMutex());
    Notice previous = CurrentNotice();
    // A null notice is replaced here, so NoticeOnce() can call what it finds without a check.
    CurrentNotice() = notice ? std::move(notice) : Notice(StderrNotice);
    return previous;
}

void SoundPlayer::resetNoSoundNotice()
{
    NoticeGiven() = false;
}

void SoundPlayer::NoticeOnce(const QString& text)
{
    // Test and set are one step, so of several threads only one goes on. The flag covers every
    // kind of failure: after one notice, a different failure is silent too.
    if (NoticeGiven().exchange(true))
        return;
    Notice notice;
    {
        std::lock_guard lock(NoticeMutex());
        notice = CurrentNotice();
    }
    // Called on a copy with the mutex free, so a notice may itself call setNoSoundNotice() without
    // deadlock.
    notice(text);
}

bool SoundPlayer::play(const QByteArray& pcm, int channels, int samplesPerSecond)
{
    // Comes before the checks, so a refused request also ends the previous sound.
    stop();
    if (m_output.isNull()) {
        NoticeOnce(tr("there is no audio output device; sound is not played"));
        return false;
    }
    if (pcm.isEmpty() || channels < 1 || channels > 2 || samplesPerSecond <= 0)
        return false;

    // Int16 is in the machine's byte order, which on the machines the suite
    // runs on is the little-endian order of the WAV data.
    QAudioFormat format;
    format.setSampleRate(samplesPerSecond);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!m_output.isFormatSupported(format)) {
        NoticeOnce(tr("the audio output \"%1\" cannot play %2-channel 16-bit sound at %3 samples per second")
                       .arg(m_output.description())
                       .arg(channels)
                       .arg(samplesPerSecond));
        return false;
    }

    m_buffer = std::make_unique<QBuffer>();
    m_buffer->setData(pcm);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(m_output, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &SoundPlayer::onStateChanged);
    m_sink->start(m_buffer.get());
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        NoticeOnce(tr("the audio output \"%1\" could not be opened").arg(m_output.description()));
        release();
        return false;
    }
    return true;
}

void SoundPlayer::onStateChanged()
{
    if (!m_sink)
        return;
    // The sink goes idle when it has taken every byte (or ran dry); the
    // buffer at its end tells the two apart.
    const bool drained = m_sink->state() == QAudio::IdleState && m_buffer && m_buffer->atEnd();
    const bool failed = m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError;
    if (drained || failed) {
        // Released before the signal, so a slot that asks isPlaying() gets false and may call
        // play() at once.
        release();
        emit finished();
    }
}

void SoundPlayer::stop()
{
    if (m_sink) {
        // Disconnected first, so the state change that stopping causes does not send finished().
        m_sink->disconnect(this);
        m_sink->stop();
    }
    release();
}

void SoundPlayer::release()
{
    // Called from the sink's own signal, so it is deleted once that returns.
    if (m_sink) {
        m_sink->disconnect(this);
        // The pointer is null at once, while the object lives until the event loop deletes it. The
        // sink is queued before the buffer it reads from, so it goes first.
        m_sink.release()->deleteLater();
    }
    if (m_buffer)
        m_buffer.release()->deleteLater();
}

bool SoundPlayer::isPlaying() const
{
    return m_sink && (m_sink->state() == QAudio::ActiveState || m_sink->state() == QAudio::IdleState);
}

}
