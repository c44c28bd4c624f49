/*
 * Checks the translation of frame types and baud rates into termios values, on plain structures
 * and without a device. Frame types are applied to a line already set the wrong way, so a flag
 * left untouched shows up as a failure.
 */
#include "platform/serial/LineSettings.h"

#include <gtest/gtest.h>

TEST(LineSettings, FrameTypesSetParityAndDataBits)
{
    // Types 1 to 5 vary parity and data bits; 0 and the numbers outside that range, here 6 and -1,
    // give eight data bits without parity.
    const struct {
        int frameType;
        tcflag_t parity;
        tcflag_t dataBits;
    } rows[] = {
        {0, 0, CS8},
        {1, PARENB, CS7},
        {2, PARENB, CS8},
        {3, PARENB | PARODD, CS8},
        {4, 0, CS7},
        {5, PARENB | PARODD, CS7},
        {6, 0, CS8},
        {-1, 0, CS8},
    };
    for (const auto& row : rows) {
        // Start from a line in the opposite state so that every bit must be set.
        termios settings {};
        settings.c_cflag = CSTOPB | CRTSCTS | PARENB | PARODD | CS5;
        settings.c_iflag = ICRNL | IXON | IXOFF | INPCK;
        settings.c_lflag = ICANON | ECHO | ISIG;
        settings.c_oflag = OPOST;
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 5;

        tw::serial::applyFrameType(settings, row.frameType);

        SCOPED_TRACE(row.frameType);
        EXPECT_EQ(settings.c_cflag & (PARENB | PARODD), row.parity);
        EXPECT_EQ(settings.c_cflag & CSIZE, row.dataBits);
        EXPECT_EQ(settings.c_cflag & (CSTOPB | CRTSCTS), 0u) << "one stop bit, no hardware flow control";
        EXPECT_EQ(settings.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        // Input parity checking follows parity: it starts switched on, so types without parity
        // must clear it.
        EXPECT_EQ((settings.c_iflag & INPCK) != 0, row.parity != 0);
        EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | IXOFF), 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        // With both at zero a read returns at once with whatever has arrived, even nothing.
        EXPECT_EQ(settings.c_cc[VMIN], 0);
        EXPECT_EQ(settings.c_cc[VTIME], 0);
    }
}

TEST(LineSettings, StandardSpeedsAndOthers)
{
    EXPECT_EQ(tw::serial::standardSpeed(230400), speed_t(B230400));
    EXPECT_EQ(tw::serial::standardSpeed(38400), speed_t(B38400));
    EXPECT_EQ(tw::serial::standardSpeed(300), speed_t(B300));
    // A rate without a constant of its own gives B0, which termios takes as a hang-up and not as a
    // speed.
    EXPECT_EQ(tw::serial::standardSpeed(256000), speed_t(B0));
    EXPECT_EQ(tw::serial::standardSpeed(0), speed_t(B0));
}
