// Record files of a logger transaction: every record read is written again,
// and the copy reads back to the same records.

#include "FuzzSupport.h"

#include "comms/RecordFile.h"

#include <QBuffer>
#include <QFile>

namespace {

// Reads until ReadNextBlockRecord reports false and keeps the records read before that. The target
// uses it both for the fuzzer's bytes and for its own saved copy, so the two lists come from the
// same reading rules.
std::vector<BlockRecord> ReadAll(const QByteArray& bytes)
{
    // QBuffer wants a pointer to a non-const array, which must also outlive it; hence a local copy
    // declared first.
    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadOnly);
    std::vector<BlockRecord> records;
    BlockRecord record;
    while (ReadNextBlockRecord(record, file))
        records.push_back(record);
    return records;
}

}

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.rec"));
    QFile file(path);
    tw::fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const std::uint8_t types[] = {0, 64, 1, 128, 5};
    // Makes five records at addresses 0, 256, 512, 768 and 1024, with 8, 11, 14, 17 and 20 bytes
    // of the letters 'a' to 'e'.
    for (std::uint32_t i = 0; i < 5; ++i) {
        BlockRecord record;
        record.type = types[i];
        record.address = 256 * i;
        record.data = QByteArray(int(8 + 3 * i), char('a' + i));
        record.length = std::uint32_t(record.data.size());
        tw::fuzz::Check(AppendBlockRecord(file, record));
    }
    // Closing flushes the records to disk before ReadFile opens the same path.
    file.close();
    return {tw::fuzz::ReadFile(path)};
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BlockRecord> records = ReadAll(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("saved.rec"));
    QFile file(path);
    tw::fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const BlockRecord& record : records) {
        // The length field must agree with the bytes held before the record is written again.
        tw::fuzz::Check(record.data.size() == qsizetype(record.length));
        tw::fuzz::Check(AppendBlockRecord(file, record));
    }
    file.close();
    tw::fuzz::Check(ReadAll(tw::fuzz::ReadFile(path)) == records);
    // Neither a result nor the buffer's contents are checked here: the call passes if it returns
    // without a crash.
    std::uint8_t destination[512] = {};
    ReadBlockData(destination, false, path, true);
    return 0;
}
