#pragma once

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAudioSink;
class QBuffer;

namespace tw::sound {

// Plays 16-bit PCM (one channel, or interleaved left and right) on an audio
// output while the program goes on. A machine without an audio output plays
// nothing: the first attempt says so once, and every attempt returns false,
// as a sound that did not start, so callers keep their cursors still.
class SoundPlayer : public QObject
{
    Q_OBJECT

public:
    // Where the once-only notice goes; stderr unless set.
    using Notice = std::function<void(const QString&)>;

    // The system's default audio output.
    explicit SoundPlayer(QObject* parent = nullptr);
    // A given output; a null device is a machine without sound.
    explicit SoundPlayer(const QAudioDevice& output, QObject* parent = nullptr);
    ~SoundPlayer() override;

    bool hasOutput() const { return !m_output.isNull(); }
    // Stops what plays, then starts `pcm`; true when the sound started.
    // Virtual, so that window tests can stand in for an audio output.
    virtual bool play(const QByteArray& pcm, int channels, int samplesPerSecond);
    virtual void stop();
    virtual bool isPlaying() const;

    // Null puts the stderr notice back. Returns the notice set before.
    static Notice setNoSoundNotice(Notice notice);
    // Lets the next failure say so again (a new run of the program, in tests).
    static void resetNoSoundNotice();

signals:
    // The whole sound has been played (not sent after stop()).
    void finished();

private:
    void onStateChanged();
    void release();
    static void NoticeOnce(const QString& text);

    QAudioDevice m_output;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

}
