#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace tw::sound {

// Recordings hold 12-bit converter values centred on 2047. For the sound card
// they are lifted to 16 bits as (s - 2047) x 16 + 2047, and a value beyond
// the 16-bit range is held at its limit: wrapped around, a loud passage
// would come out as full-scale noise of the opposite sign.
constexpr int kRecordingMidScale = 2047;
constexpr int kRecordingToPcmGain = 16;

qint16 PlaybackSample(qint64 stored);
// A chart value: truncated toward zero first, as the stored samples were
// whole numbers; a value that is not a number plays as the mid-scale value.
qint16 PlaybackSample(double value);

// 16-bit little-endian PCM of one channel.
QByteArray MonoPcm(const std::vector<qint16>& stored);
QByteArray MonoPcm(const std::vector<float>& values);
// Interleaved left, right frames of `frames` samples from each channel; a
// channel shorter than that plays mid-scale for the missing samples.
QByteArray StereoPcm(const std::vector<qint16>& left, const std::vector<qint16>& right, std::size_t frames);

}
