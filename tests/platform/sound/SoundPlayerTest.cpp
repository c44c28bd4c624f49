/*
 * Checks the player when it has no output device, and the clock that turns elapsed time into a
 * sample position. The fixture swaps in a notice handler that collects texts, so the test can
 * count them across two players. The clock tests mostly drive time by hand through an injected
 * nanosecond source.
 */
#include "platform/sound/PlaybackClock.h"
#include "platform/sound/SoundPlayer.h"

#include <gtest/gtest.h>

using namespace tw::sound;

namespace {

// A player on a machine without sound, its notices collected.
class NoOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SoundPlayer::resetNoSoundNotice();
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        m_previous = SoundPlayer::setNoSoundNotice([this](const QString& text) { notices.append(text); });
    }
    void TearDown() override
    {
        SoundPlayer::setNoSoundNotice(m_previous);
        SoundPlayer::resetNoSoundNotice();
    }

    QStringList notices;

private:
    SoundPlayer::Notice m_previous;
};

}

TEST_F(NoOutput, PlayingDoesNothingAndSaysSoOnce)
{
    SoundPlayer player{QAudioDevice()};
    SoundPlayer another{QAudioDevice()};
    bool finished = false;
    QObject::connect(&player, &SoundPlayer::finished, [&] { finished = true; });
    // 9602 bytes are 4801 two-byte samples, one second of mono at 4801 samples per second.
    const QByteArray second(9602, '\0');

    EXPECT_FALSE(player.hasOutput());
    EXPECT_FALSE(player.play(second, 1, 4801));
    EXPECT_FALSE(player.play(second, 2, 4801));
    EXPECT_FALSE(another.play(second, 1, 4801));
    EXPECT_FALSE(player.isPlaying());
    player.stop();
    EXPECT_FALSE(finished) << "a sound that never started does not finish";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().contains("no audio output")) << notices.front().toStdString();
}

TEST(PlaybackClock, CountsSamplesFromItsStartOnAMonotonicSource)
{
    // Starting away from zero shows that the position is measured from start() and not from the
    // source's own origin.
    qint64 now = 5'000'000'000;
    PlaybackClock clock([&] { return now; });
    EXPECT_EQ(clock.samplePosition(4801), 0) << "not started";
    clock.start();
    now += 1'000'000'000;
    EXPECT_EQ(clock.samplePosition(4801), 4801);
    // A 40000-sample recording ends after 40000 / 4801 = 8.3316 s.
    now = 5'000'000'000 + 8'331'000'000;
    // 8.331 s * 4801 is about 39997 samples, while 8.332 s gives about 40001, so the two checks
    // bracket the end.
    EXPECT_LT(clock.samplePosition(4801), 40000);
    now = 5'000'000'000 + 8'332'000'000;
    EXPECT_GE(clock.samplePosition(4801), 40000);
    // Beyond the 429 s after which a 32-bit count of 100 ns would wrap.
    now = 5'000'000'000 + 500'000'000'000;
    EXPECT_EQ(clock.samplePosition(4801), 500 * 4801);
    clock.reset();
    EXPECT_EQ(clock.samplePosition(4801), 0);
}

TEST(PlaybackClock, SampleIndexIsTruncatedAndNeverNegative)
{
    EXPECT_EQ(PlaybackClock::SamplesAfter(999'999, 1000), 0);
    EXPECT_EQ(PlaybackClock::SamplesAfter(1'000'000, 1000), 1);
    EXPECT_EQ(PlaybackClock::SamplesAfter(-5, 4801), 0);
    // Multiplying 10^18 ns by 4801 before dividing would exceed 64 bits, so this needs a result
    // reached without that overflow.
    EXPECT_EQ(PlaybackClock::SamplesAfter(1'000'000'000'000'000'000, 4801), 4801LL * 1'000'000'000);

    PlaybackClock realClock;
    realClock.start();
    EXPECT_GE(realClock.elapsedNanoseconds(), 0);
}
