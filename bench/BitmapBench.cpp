// Reading a large background bitmap, as the pipe layout does when a job
// opens: our own reader (which refuses damaged files) beside the toolkit's,
// for 24-bit pixels and for run-length coded 8-bit ones.

#include "common/BitmapFile.h"
#include "common/DibData.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 4000 x 3000 map: 24-bit colour gradients, or 8-bit colour indexes in
// runs as a drawn map has them.
QByteArray BitmapFileBytes(bool runLength)
{
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    QImage picture(kWidth, kHeight, runLength ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (runLength) {
        QList<QRgb> table;
        for (int index = 0; index < 64; ++index)
            table.append(qRgb(index * 4, 255 - index * 4, index * 2));
        picture.setColorTable(table);
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            picture.setPixel(x, y, runLength ? uint((x / 40 + y / 30) % 64) : qRgb(x % 256, y % 256, (x + y) % 256));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("map.bmp"));
    CDibData writer;
    if (!writer.SaveBitmapFile(path, &picture, runLength))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ReadBitmapFile(benchmark::State& state)
{
    const QByteArray bytes = BitmapFileBytes(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(CBitmapFile::DecodeFile(bytes));
    state.SetLabel(state.range(0) ? "8-bit run-length" : "24-bit");
}
BENCHMARK(ReadBitmapFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: the toolkit's own reader, which accepts damaged files.
void ReadBitmapFileWithTheToolkit(benchmark::State& state)
{
    const QByteArray bytes = BitmapFileBytes(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(bytes, "BMP"));
    state.SetLabel(state.range(0) ? "8-bit run-length" : "24-bit");
}
BENCHMARK(ReadBitmapFileWithTheToolkit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
