// Bitmap (.bmp) files: whatever loads is written again as a bitmap file,
// which loads back to the same picture.

#include "FuzzSupport.h"

#include "common/BitmapFile.h"
#include "common/DibData.h"

#include <QImage>

namespace {

// Thirteen pixels a row take 2, 7 or 13 bytes at 1, 4 or 8 bits, none a multiple of four, so the
// bitmap rows need padding.
QImage Picture(int colours)
{
    QImage picture(13, 5, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int index = 0; index < colours; ++index)
        table.append(qRgb(index * 40 % 256, index * 90 % 256, 255 - index));
    picture.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, static_cast<uint>((x / 3 + y * x) % colours));
    }
    return picture;
}

}

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    std::vector<QByteArray> seeds;
    // Every save reuses this path, so each seed must be read back before the next save overwrites
    // it.
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.bmp"));
    // 1 bit, 4 and 8 bits plain and coded, 24 bits; then 16 bits.
    for (const int colours : {2, 16, 100}) {
        for (const bool runLength : {false, true}) {
            const QImage picture = Picture(colours);
            CDibData dib;
            tw::fuzz::Check(dib.SaveBitmapFile(path, &picture, runLength));
            seeds.push_back(tw::fuzz::ReadFile(path));
        }
    }
    CDibData full;
    tw::fuzz::Check(full.CreateFromImage(Picture(100).convertToFormat(QImage::Format_RGB32)));
    tw::fuzz::Check(full.SaveBitmapFile(path));
    seeds.push_back(tw::fuzz::ReadFile(path));
    const std::unique_ptr<CDibData> sixteen = full.Convert(16, false);
    // A null result fails the check before it can be dereferenced.
    tw::fuzz::Check(sixteen && sixteen->SaveBitmapFile(path));
    seeds.push_back(tw::fuzz::ReadFile(path));
    return seeds;
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = tw::fuzz::ScratchPath(QStringLiteral("input.bmp"));
    const QString saved = tw::fuzz::ScratchPath(QStringLiteral("saved.bmp"));
    tw::fuzz::WriteFile(input, data, size);
    CBitmapFile bitmap;
    // Input that the loader refuses is an ordinary outcome, not a failure; only what loads must
    // survive the round trip.
    if (!bitmap.Load(input))
        return 0;
    CDibData dib;
    // Saving with true takes the run-length path, whatever form the input had.
    tw::fuzz::Check(dib.SaveBitmapFile(saved, &bitmap.GetImage(), true));
    CBitmapFile again;
    tw::fuzz::Check(again.Load(saved));
    tw::fuzz::Check(again.GetImage() == bitmap.GetImage());
    return 0;
}
