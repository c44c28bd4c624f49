// libFuzzer entry point: the input's first byte picks what reads the rest.
// As a line: the dialect and how the bytes are cut into reads; any bytes must
// leave the parser within its limits, and every frame it accepts must come out
// the same when framed again. As a record file (damaged, short, anything):
// the reader must walk it to its end without reading out of bounds.
#include "comms/BlockParser.h"
#include "comms/FrameCodec.h"
#include "comms/RecordFile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Small enough that fuzzed frames reach it.
constexpr int kHeldLimit = 600;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkReframes(const FrameDialect& dialect, const FrameEvent& event)
{
    if (!event.good())
        return;
    check(event.data.size() <= dialect.maxData);
    const QByteArray again = BuildFrame(event.type, event.address, dialect.lengthWidth[event.type], event.data);
    CBlockParser parser(dialect);
    const std::vector<FrameEvent> events = parser.FeedAll(again);
    check(events.size() == 1 && events[0].good() && events[0].type == event.type
          && events[0].address == event.address && events[0].data == event.data);
}

void readAsRecordFile(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    BlockRecord record;
    while (ReadNextBlockRecord(record, file))
        check(record.data.size() == static_cast<qsizetype>(record.length) && record.length <= kMaxBlockData);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0xFF) {
        readAsRecordFile(data + 1, size - 1);
        return 0;
    }
    const FrameDialect dialect = (data[0] & 0x80) ? FrameDialect::ProgramFrames() : FrameDialect::LoggerBlocks();
    const int readSize = (data[0] & 0x7F) + 1;
    CBlockParser parser(dialect, kHeldLimit);
    const std::uint8_t* bytes = data + 1;
    int remaining = static_cast<int>(size - 1);
    while (remaining > 0) {
        const int read = parser.Feed(bytes, remaining < readSize ? remaining : readSize);
        check(read > 0 && read <= remaining);
        check(parser.HeldBytes() <= kHeldLimit);
        if (parser.HasEvent())
            checkReframes(dialect, parser.TakeEvent());
        bytes += read;
        remaining -= read;
    }
    return 0;
}
