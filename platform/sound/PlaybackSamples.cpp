/*
 * Builds the byte stream for the sound card from stored samples or chart values. Whatever the
 * input type, each value ends in the integer PlaybackSample(), which lifts and limits it, and is
 * then appended low byte first.
 */
#include "platform/sound/PlaybackSamples.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw::sound {

namespace {

void AppendSample(QByteArray& pcm, qint16 sample)
{
    char bytes[2];
    qToLittleEndian<qint16>(sample, bytes);
    pcm.append(bytes, 2);
}

qint16 StoredAt(const std::vector<qint16>& samples, std::size_t index)
{
    // Mid-scale is the one value the lift leaves as it is, so the padding is a steady level.
    return index < samples.size() ? samples[index] : static_cast<qint16>(kRecordingMidScale);
}

}

qint16 PlaybackSample(qint64 stored)
{
    // Far beyond any 16-bit result, and small enough that the product below
    // cannot overflow.
    constexpr qint64 kInputLimit = qint64(1) << 40;
    const qint64 bounded = std::clamp(stored, -kInputLimit, kInputLimit);
    // 2048 becomes 1 * 16 + 2047 = 2063; 4095 becomes 34815 and is held at 32767.
    const qint64 lifted = (bounded - kRecordingMidScale) * kRecordingToPcmGain + kRecordingMidScale;
    return static_cast<qint16>(std::clamp<qint64>(lifted, std::numeric_limits<qint16>::min(),
                                                  std::numeric_limits<qint16>::max()));
}

qint16 PlaybackSample(double value)
{
    // std::clamp would let a NaN through, and converting one to an integer is undefined.
    if (std::isnan(value))
        return PlaybackSample(qint64(kRecordingMidScale));
    // Bounding before the cast keeps infinities and huge values within what qint64 can hold.
    constexpr double kLimit = 1e12;
    return PlaybackSample(static_cast<qint64>(std::clamp(value, -kLimit, kLimit)));
}

QByteArray MonoPcm(const std::vector<qint16>& stored)
{
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(stored.size() * 2));
    for (qint16 sample : stored)
        AppendSample(pcm, PlaybackSample(qint64(sample)));
    return pcm;
}

QByteArray MonoPcm(const std::vector<float>& values)
{
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(values.size() * 2));
    for (float value : values)
        AppendSample(pcm, PlaybackSample(double(value)));
    return pcm;
}

QByteArray StereoPcm(const std::vector<qint16>& left, const std::vector<qint16>& right, std::size_t frames)
{
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(frames * 4));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        AppendSample(pcm, PlaybackSample(qint64(StoredAt(left, frame))));
        AppendSample(pcm, PlaybackSample(qint64(StoredAt(right, frame))));
    }
    return pcm;
}

}
