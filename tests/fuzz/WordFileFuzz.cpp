// Word files: whatever the word table reads is written again as a word
// file, which the table reads whole.

#include "FuzzSupport.h"

#include "common/WordFile.h"
#include "common/WordTable.h"

namespace {

// Shared by the seed, the tables and the reads, so that word numbers run from 0 to 47 throughout.
constexpr int kWords = 48;

// Names the records "W0" to "W47", as the seed does, so that the saved file refers to the same
// word numbers the table was read with.
QList<WordFileRecord> Records(const CWordTable& table)
{
    QList<WordFileRecord> records;
    for (int n = 0; n < kWords; ++n)
        records.append({"W" + QByteArray::number(n), table.GetString(n)});
    return records;
}

}

std::vector<QByteArray> FuzzSeeds()
{
    tw::fuzz::SetUp();
    WordFileHeader header;
    BuildWordFileHeader(header, "English", "Words for fuzzing");
    QList<WordFileRecord> records;
    // Words 0, 5, 10 and so on to 45 carry an ampersand and a <TAB> marker; the others are plain,
    // such as "Text 7".
    for (int n = 0; n < kWords; ++n)
        records.append({"W" + QByteArray::number(n), n % 5 == 0 ? QByteArray("&File<TAB>Ctrl+F") : "Text " + QByteArray::number(n)});
    const QString path = tw::fuzz::ScratchPath(QStringLiteral("seed.eng"));
    tw::fuzz::Check(WriteWordFile(path, header, records));
    return {tw::fuzz::ReadFile(path)};
}

TW_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tw::fuzz::WriteFile(tw::fuzz::ScratchPath(QStringLiteral("input.eng")), data, size);
    CWordTable table;
    // The table is loaded with its 48 words before a word file is read into it; the second table
    // below is prepared the same way.
    table.Load({{QStringLiteral("none"), 0, kWords}});
    // Folder and name are passed apart, and the name goes without the ".eng" that the file on disk
    // carries.
    if (table.ReadWordFile(tw::fuzz::ScratchPath(QString()), QStringLiteral("input"), 0, kWords)
        == CWordTable::kMissingOrDamaged)
        return 0;
    WordFileHeader header;
    BuildWordFileHeader(header, "English");
    QString error;
    // Texts too long for a record are refused before anything is written.
    if (!WriteWordFile(tw::fuzz::ScratchPath(QStringLiteral("saved.eng")), header, Records(table), &error))
        return 0;
    CWordTable again;
    again.Load({{QStringLiteral("none"), 0, kWords}});
    // Any result other than kMissingOrDamaged passes.
    tw::fuzz::Check(again.ReadWordFile(tw::fuzz::ScratchPath(QString()), QStringLiteral("saved"), 0, kWords)
                    != CWordTable::kMissingOrDamaged);
    return 0;
}
