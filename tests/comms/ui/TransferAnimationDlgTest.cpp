/*
 * Checks the strip that plays a parcel moving between two icons. One test creates it in a window
 * and follows its layout and timer through hiding and showing, and another makes sure nothing is
 * created without a parent window. The last paints single frames without a widget and measures
 * where the parcel is in each.
 */
#include "comms/ui/TransferAnimationDlg.h"
#include "fixtures/Picture.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A single flat colour, so one pixel is enough to tell which icon a label carries.
QIcon Plain(Qt::GlobalColor colour)
{
    QPixmap pixmap(CTransferAnimationDlg::kIconSize, CTransferAnimationDlg::kIconSize);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Samples the centre, away from any edge effects of drawing the icon.
QRgb MiddleOf(const QLabel* label)
{
    const QImage image = label->pixmap().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Where the parcel is: the mean column of its pale sheet (the track's dots
// are green or grey).
int ParcelColumn(const QImage& frame)
{
    // Averages the x of every opaque, nearly white pixel: pixels in columns 10, 11 and 12 give 11.
    // Without such a pixel the result is -1.
    long long sum = 0;
    int count = 0;
    for (int x = 0; x < frame.width(); ++x) {
        for (int y = 0; y < frame.height(); ++y) {
            const QColor colour = frame.pixelColor(x, y);
            if (colour.alpha() == 255 && colour.lightness() > 230) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? int(sum / count) : -1;
}

}

TEST(TransferAnimation, CreatePlacesTheStripWithItsIconsAndPlays)
{
    QWidget window;
    window.resize(400, 200);
    window.show();
    CTransferAnimationDlg strip(&window);
    // Qt does not show a child added to a window that is already visible, so the strip stays
    // hidden until Create shows it.
    EXPECT_FALSE(strip.isVisible()) << "nothing shows before Create";

    ASSERT_TRUE(strip.Create(5, 10, Plain(Qt::red), Plain(Qt::blue), &window));
    EXPECT_EQ(strip.pos(), QPoint(5, 10));
    EXPECT_EQ(strip.size(), CTransferAnimationDlg::StripSize(window.font()));
    EXPECT_TRUE(strip.isVisible());
    // The labels are found by object name, which is the icon's ID written as a number.
    const auto* first = strip.findChild<QLabel*>(QString::number(CTransferAnimationDlg::kFirstIconId));
    const auto* second = strip.findChild<QLabel*>(QString::number(CTransferAnimationDlg::kSecondIconId));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(MiddleOf(first), QColor(Qt::red).rgb());
    EXPECT_EQ(MiddleOf(second), QColor(Qt::blue).rgb());
    EXPECT_LT(first->geometry().right(), strip.GetAnimation()->geometry().left());
    EXPECT_LT(strip.GetAnimation()->geometry().right(), second->geometry().left());

    EXPECT_TRUE(strip.IsPlaying());
    // Runs the event loop until the timer has advanced at least one frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip.GetFrame() > 0; }));
    strip.hide();
    EXPECT_FALSE(strip.IsPlaying()) << "a hidden strip does not keep the timer going";
    strip.show();
    EXPECT_TRUE(strip.IsPlaying());
    tw::test::SavePicture(window, QStringLiteral("comms-transfer-strip"));
}

// A null parent makes Create return false and leaves the strip hidden and idle.
TEST(TransferAnimation, WithoutAWindowToSitInNothingIsCreated)
{
    CTransferAnimationDlg strip;
    EXPECT_FALSE(strip.Create(5, 10, QIcon(), QIcon(), nullptr));
    EXPECT_FALSE(strip.isVisible());
    EXPECT_FALSE(strip.IsPlaying());
}

TEST(TransferAnimation, TheParcelTravelsFromTheFirstIconToTheSecond)
{
    const QSize size(240, 24);
    // Equal to the value for no parcel found, so a first frame without one fails the comparison.
    int previous = -1;
    for (int frame = 0; frame < CTransferAnimationDlg::kFrameCount; ++frame) {
        const int column = ParcelColumn(CTransferAnimationDlg::PaintFrame(frame, size).toImage());
        // Strictly greater: the parcel may neither pause nor step back between frames.
        EXPECT_GT(column, previous) << "frame " << frame;
        previous = column;
    }
    // At a width of 240 the parcel must start left of column 30 and, in the last frame, end right
    // of column 210.
    EXPECT_LT(ParcelColumn(CTransferAnimationDlg::PaintFrame(0, size).toImage()), size.width() / 8);
    EXPECT_GT(previous, size.width() * 7 / 8);
    // The pass repeats.
    EXPECT_EQ(CTransferAnimationDlg::PaintFrame(CTransferAnimationDlg::kFrameCount, size).toImage(),
              CTransferAnimationDlg::PaintFrame(0, size).toImage());
}
