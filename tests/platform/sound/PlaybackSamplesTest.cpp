/*
 * Pins down how recorded values become 16-bit playback samples and how those are packed into PCM
 * bytes. The first two tests check the per-value conversion, for integers and then for
 * floating-point chart values. The last checks the mono and stereo packing, whose expected bytes
 * rest on that same conversion.
 */
#include "platform/sound/PlaybackSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tw::sound;

TEST(PlaybackSamples, StoredValuesAreLiftedToSixteenBitsAndHeldAtTheLimits)
{
    struct Row { qint64 stored; qint16 played; const char* why; };
    // Each expected value is (stored - 2047) * 16 + 2047, then clamped: 4094 gives 2047 * 16 +
    // 2047 = 34799, held at 32767.
    const Row rows[] = {
        {2047, 2047, "mid-scale stays put"},
        {0, -30705, "bottom of the converter"},
        {2048, 2063, "one step above mid-scale is 16 steps"},
        {4094, 32767, "34799 is beyond the range: held at the top"},
        {4095, 32767, "full scale would wrap to -30721: held at the top"},
        {-1, -30721, "still inside the range"},
        {-2, -30737, "still inside the range"},
        {-10000, -32768, "held at the bottom"},
        {std::numeric_limits<qint64>::max(), 32767, "no overflow on the way"},
        {std::numeric_limits<qint64>::min(), -32768, "no overflow on the way"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlaybackSample(row.stored), row.played) << row.stored << ": " << row.why;
}

TEST(PlaybackSamples, ChartValuesAreTruncatedTowardZeroFirst)
{
    EXPECT_EQ(PlaybackSample(2048.9), PlaybackSample(qint64(2048)));
    EXPECT_EQ(PlaybackSample(-1.9), PlaybackSample(qint64(-1)));
    EXPECT_EQ(PlaybackSample(1e30), 32767);
    EXPECT_EQ(PlaybackSample(-std::numeric_limits<double>::infinity()), -32768);
    // NaN has no integer to truncate to, so it is expected to play as mid-scale.
    EXPECT_EQ(PlaybackSample(std::nan("")), 2047);
}

TEST(PlaybackSamples, PcmIsLittleEndianAndStereoInterleavesLeftThenRight)
{
    const QByteArray mono = MonoPcm(std::vector<qint16>{2047, 0, 4095});
    // The low byte comes first: stored 0 plays as -30705, which is 0x880f and so appears as 0f 88.
    EXPECT_EQ(mono, QByteArray::fromHex("ff07" "0f88" "ff7f"));
    EXPECT_EQ(MonoPcm(std::vector<float>{2047.5f, 0.0f}), QByteArray::fromHex("ff07" "0f88"));

    const QByteArray stereo = StereoPcm({2047, 2048}, {0}, 2);
    // Frame 0: 2047 | -30705; frame 1: 2063 | the short right channel plays mid-scale.
    EXPECT_EQ(stereo, QByteArray::fromHex("ff07" "0f88" "0f08" "ff07"));
    EXPECT_TRUE(StereoPcm({}, {}, 0).isEmpty());
}
