// Damaged and hostile job files through the unattended run: each is refused
// with the line that names where, reading no further than its damage and
// keeping less than the file holds. What a run read and kept is measured by
// what the system counted for it, not by the clock: the bytes it read
// (which the system adds to this process's count once the run is waited
// for) and its peak resident memory.

#include "app/ExitCode.h"

#include "endtoend/ProgramFolder.h"
#include "fixtures/BytesRead.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sys/resource.h>

namespace {

using tw::test::ProgramFolder;

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kGiB = qint64(1) << 30;
// What a run reads beside its job (the word file, the pipe materials, the
// settings) and keeps beside it (the program, its libraries, its windows),
// with room to spare; far below the gigabytes a reader that went on would
// read or take.
constexpr qint64 kReadBesideTheJob = 64 * kMiB;
constexpr qint64 kKeptBesideTheJob = 192 * kMiB;

// The largest peak resident memory of any child waited for, in bytes.
qint64 LargestChildPeak()
{
    rusage usage {};
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? qint64(usage.ru_maxrss) * 1024 : -1;
}

QByteArray Le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

quint32 SumOf(const QByteArray& bytes)
{
    quint32 sum = 0;
    for (const char byte : bytes)
        sum += uchar(byte);
    return sum;
}

// The sentence before a refused job's name and why.
const QByteArray kNotOpened = "The job file could not be opened or is damaged. ";

// The line of a job refused for its damage: what happened, in plain words,
// what to do, and the place for support.
QByteArray Refused(const QByteArray& job, const QByteArray& happened, const QByteArray& place)
{
    return kNotOpened + job + " " + happened
         + " Please open a copy of the job file instead, such as the one on the computer that saved it or in your "
           "backup. For support: "
         + place;
}

// `head` written, then holes up to `size` bytes.
bool WriteWithHoles(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

// 256 MiB of chunks of one byte of note-pad text, each with its right sum,
// and the file's right byte sum: every chunk reads, and the note pad takes
// none of them.
bool WriteTinyChunks(const QString& path, qint64 size)
{
    const QByteArray data("x");
    const QByteArray chunk = Le32(6) + Le32(0) + Le32(quint32(data.size())) + data + Le32(SumOf(data));
    const QByteArray block = chunk.repeated(kMiB / chunk.size());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    quint32 sum = 0;
    for (qint64 written = 0; written + block.size() <= size; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
        sum += SumOf(block);
    }
    return file.write(Le32(sum)) == 4;
}

struct DamagedJobCase
{
    const char* name;
    // Writes the job at the path, given the demo job's bytes; the size of
    // its part before the damage comes back.
    std::function<qint64(const QString& job, const QByteArray& demo)> write;
    // The run's line after its caption, given the job's name and the demo
    // job's bytes.
    std::function<QByteArray(const QByteArray& job, const QByteArray& demo)> told;
    // Whether a run may read the file whole, once.
    bool readWhole;
};

void PrintTo(const DamagedJobCase& row, std::ostream* out)
{
    *out << row.name;
}

class DamagedJobs : public ::testing::TestWithParam<DamagedJobCase>
{
protected:
    ProgramFolder m_program;
};

TEST_P(DamagedJobs, AreRefusedWithTheirPlaceReadingAndKeepingNoMoreThanTheirGoodPart)
{
    const DamagedJobCase& row = GetParam();
    m_program.WriteSettings(false);
    const QString demoPath = m_program.filePath(QStringLiteral("demo.twd"));
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(demoPath, &error)) << error.toStdString();
    QFile demoFile(demoPath);
    ASSERT_TRUE(demoFile.open(QIODevice::ReadOnly));
    const QByteArray demo = demoFile.readAll();
    demoFile.close();
    const QString job = m_program.filePath(QStringLiteral("job.twd"));
    const qint64 goodPart = row.write(job, demo);
    ASSERT_GE(goodPart, 0) << "the job could not be written";
    const qint64 size = QFile(job).size();
    // A run before this one in the same process may have kept more.
    if (LargestChildPeak() >= goodPart + kKeptBesideTheJob)
        GTEST_SKIP() << "an earlier run of this process kept more than this one may";

    const qint64 readBefore = tw::test::BytesReadSoFar();
    const ProgramFolder::Run run = m_program.CorrelateExportClose(job);
    const qint64 read = tw::test::BytesReadSoFar() - readBefore;
    const qint64 peak = LargestChildPeak();

    ASSERT_TRUE(run.finished) << "the run ends by itself";
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, kExitJobNotOpened) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(": " + row.told(QFile::encodeName(job), demo) + "\n")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(m_program.filePath(QStringLiteral("job.twt")))) << "nothing is written";
    EXPECT_LT(read, (row.readWhole ? size : goodPart) + kReadBesideTheJob) << "bytes read";
    EXPECT_LT(peak, goodPart + kKeptBesideTheJob) << "peak resident memory";
    if (row.readWhole) {
        EXPECT_LT(peak, size) << "peak resident memory";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, DamagedJobs,
    ::testing::Values(
        // The demo job's byte sum and the 0xff bytes after it read as a
        // head of no chunk, behind a whole job.
        DamagedJobCase{"AJobThenADamagedHeadThenEightGiBOfHoles",
                       [](const QString& job, const QByteArray& demo) {
                           return WriteWithHoles(job, demo + QByteArray(12, '\xff'), demo.size() + 12 + 8 * kGiB)
                                      ? qint64(demo.size())
                                      : -1;
                       },
                       [](const QByteArray& job, const QByteArray& demo) {
                           return Refused(job, "The file is damaged: bytes that are no part of the job were added after its end.",
                                          "the job ends at byte " + QByteArray::number(demo.size())
                                              + " with its byte sum, and " + QByteArray::number(12 + 8 * kGiB)
                                              + " more bytes follow it");
                       },
                       false},
        DamagedJobCase{"ASamplesHeadClaimingNearlyFourGiBThenHoles",
                       [](const QString& job, const QByteArray&) {
                           return WriteWithHoles(job, Le32(1) + Le32(3) + Le32(0xFFFFFFF0u), 8 * kGiB) ? 0 : -1;
                       },
                       [](const QByteArray& job, const QByteArray&) {
                           return Refused(job, "The file is damaged: some of its bytes were changed after it was saved.",
                                          "chunk 1 at byte 0 cannot be part of a job");
                       },
                       false},
        // A copy made as text: a carriage return before every line feed,
        // told from the first, where the reading fails.
        DamagedJobCase{"ACopyMadeAsText",
                       [](const QString& job, const QByteArray& demo) {
                           QByteArray copy = demo;
                           copy.replace("\n", "\r\n");
                           QFile file(job);
                           return file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size()
                                      ? qint64(demo.indexOf('\n'))
                                      : -1;
                       },
                       [](const QByteArray& job, const QByteArray& demo) {
                           return Refused(job,
                                          "The file was damaged when it was copied: it was copied as text, which "
                                          "changed its bytes.",
                                          "from byte " + QByteArray::number(demo.indexOf('\n'))
                                              + " on, a carriage return was put before every line feed, as a copy "
                                                "made as text does");
                       },
                       false},
        DamagedJobCase{"TwoHundredFiftySixMiBOfTinyChunks",
                       [](const QString& job, const QByteArray&) {
                           return WriteTinyChunks(job, 256 * kMiB) ? 0 : -1;
                       },
                       [](const QByteArray&, const QByteArray&) { return QByteArray("The job file could not be opened or is damaged."); },
                       true}),
    [](const ::testing::TestParamInfo<DamagedJobCase>& info) { return std::string(info.param.name); });

}
