// Build-time tool: turns the plain-text word list into a binary word file.
//
//   make_wordfile <word list> <word file> [language name]
//
// The word list holds one text per line: its number, a TAB, its key, a TAB
// and the text (Windows-1252; the text may be empty). Lines that are empty or
// start with '#' are notes. Numbers must run 0, 1, 2, ... without a gap,
// because a word file stores no numbers: a record's position is its number.

#include "common/WordFile.h"
#include "platform/text/SafeSave.h"

#include <QFile>
#include <QList>

#include <cstdio>

namespace {

bool parseLine(const QByteArray& line, qsizetype expectedNumber, WordFileRecord& record, QByteArray& error)
{
    const qsizetype firstTab = line.indexOf('\t');
    const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf('\t', firstTab + 1);
    if (secondTab < 0) {
        error = "expected number, TAB, key, TAB, text";
        return false;
    }
    bool isNumber = false;
    const qsizetype number = line.left(firstTab).trimmed().toLongLong(&isNumber);
    if (!isNumber || number != expectedNumber) {
        error = "expected number " + QByteArray::number(expectedNumber);
        return false;
    }
    record.key = line.mid(firstTab + 1, secondTab - firstTab - 1);
    record.text = line.mid(secondTab + 1);
    if (record.key.isEmpty()) {
        error = "empty key";
        return false;
    }
    return true;
}

bool readWordList(const QString& path, QList<WordFileRecord>& records)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_wordfile: cannot open %s\n", qPrintable(path));
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++lineNumber;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        WordFileRecord record;
        QByteArray error;
        if (!parseLine(line, records.size(), record, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), lineNumber, error.constData());
            return false;
        }
        records.append(record);
    }
    return true;
}

}

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_wordfile <word list> <word file> [language name]\n");
        return 2;
    }
    QList<WordFileRecord> records;
    if (!readWordList(QString::fromLocal8Bit(argv[1]), records))
        return 1;
    WordFileHeader header;
    BuildWordFileHeader(header, argc == 4 ? QByteArrayView(argv[3]) : QByteArrayView("English"));
    QString error;
    if (!WriteWordFile(QString::fromLocal8Bit(argv[2]), header, records, &error)) {
        std::fprintf(stderr, "make_wordfile: cannot write %s: %s\n", argv[2], qPrintable(error));
        return 1;
    }
    return 0;
}
