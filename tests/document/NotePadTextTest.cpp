/*
 * Checks how notes text is cut into numbered chunks and put together again. Text goes through
 * SetText and WriteChunks into a real chunk file, is read back as raw chunks, and those are fed to
 * ReadChunk. AssembleText has to be called after the last ReadChunk and before GetText, because
 * the pieces may arrive out of order or not at all.
 */
#include "document/NotePadText.h"

#include "document/ChunkFile.h"

#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Writes to a file and reads it again, so the chunks compared have been through the file format as
// well as the cutting.
QList<FileChunk> chunksOf(const CNotePadText& notes)
{
    tw::test::TempFolder folder;
    CChunkFile writer(true);
    EXPECT_TRUE(writer.Open(folder.filePath("notes.twd")));
    EXPECT_TRUE(notes.WriteChunks(writer));
    // The writer is closed before a second object opens the same path, so the reader meets a
    // finished file.
    EXPECT_TRUE(writer.Close());
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(folder.filePath("notes.twd")));
    QList<FileChunk> chunks;
    FileChunk chunk;
    while (reader.ReadNextChunk(chunk))
        chunks.append(chunk);
    return chunks;
}

}

TEST(NotePadTextTest, CutsTheTerminatedTextIntoNumberedPiecesOfFive)
{
    struct Case {
        QByteArray text;
        // A piece is its number, low byte first, then five text bytes and a zero byte. "Valve"
        // with its terminator is six bytes, so a second piece carries the terminator alone; empty
        // text gives no pieces.
        QList<QByteArray> pieces;
    } cases[] = {
        {"", {}},
        {"Valve", {QByteArray("\0\0Valve\0", 8), QByteArray("\1\0\0\0\0\0\0\0", 8)}},
        {"Dig here", {QByteArray("\0\0Dig h\0", 8), QByteArray("\1\0ere\0\0\0", 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        CNotePadText notes;
        notes.SetText(c.text);
        const QList<FileChunk> chunks = chunksOf(notes);
        ASSERT_EQ(chunks.size(), c.pieces.size());
        CNotePadText readBack;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].type, 6);
            EXPECT_EQ(chunks[i].subtype, 0);
            EXPECT_EQ(chunks[i].data, c.pieces[i]);
        }
        // Pieces may come in any order; each goes to its own place.
        for (qsizetype i = chunks.size() - 1; i >= 0; --i)
            EXPECT_TRUE(readBack.ReadChunk(chunks[i]));
        readBack.AssembleText();
        EXPECT_EQ(readBack.GetText(), c.text);
    }
}

TEST(NotePadTextTest, RefusesChunksOfAnotherSizeOrKind)
{
    CNotePadText notes;
    // Each chunk breaks one condition: size 7, then subtype 1, then type 5.
    EXPECT_FALSE(notes.ReadChunk(FileChunk{6, 0, 7, QByteArray(7, 'a'), 0}));
    EXPECT_FALSE(notes.ReadChunk(FileChunk{6, 1, 8, QByteArray(8, 'a'), 0}));
    EXPECT_FALSE(notes.ReadChunk(FileChunk{5, 0, 8, QByteArray(8, 'a'), 0}));
}

TEST(NotePadTextTest, AMissingOrDamagedPieceReadsAsBlanksAndTheRestIsKept)
{
    auto piece = [](quint16 number, const char (&text)[6]) {
        QByteArray data(8, '\0');
        data[0] = char(number & 0xff);
        data[1] = char(number >> 8);
        // Copies five bytes and leaves out the literal's own terminator, so a piece ends the text
        // only where its row spells out a zero.
        std::copy(text, text + 5, data.begin() + 2);
        return FileChunk{6, 0, 8, data, 0};
    };
    // A lost piece becomes five blanks, which keeps later text at its offset. A zero with text
    // after it becomes one blank, so "Di", zero, " h" and "ere" give "Di  here".
    struct Case {
        const char* name;
        QList<FileChunk> chunks;
        QByteArray text;
    } cases[] = {
        {"missing first", {piece(1, "here\0")}, "     here"},
        {"missing middle", {piece(0, "Dig h"), piece(2, "ydr\0\0")}, "Dig h     ydr"},
        {"zero inside", {piece(0, "Di\0 h"), piece(1, "ere\0\0")}, "Di  here"},
        {"no zero at all", {piece(0, "Valve")}, "Valve"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNotePadText notes;
        for (const FileChunk& chunk : c.chunks)
            ASSERT_TRUE(notes.ReadChunk(chunk));
        notes.AssembleText();
        EXPECT_EQ(notes.GetText(), c.text);
    }
}

TEST(NotePadTextTest, TheTextIsCappedToWhatSixteenBitPieceNumbersReach)
{
    CNotePadText notes;
    notes.SetText(QByteArray(CNotePadText::kMaxTextLength + 10, 'a'));
    ASSERT_EQ(notes.GetText().size(), CNotePadText::kMaxTextLength);
    const QList<FileChunk> chunks = chunksOf(notes);
    // Numbers 0 to 65535 give 65536 pieces of five, or 327680 bytes. One is the terminator, so the
    // last piece holds four letters and a zero.
    ASSERT_EQ(chunks.size(), 0x10000);
    EXPECT_EQ(chunks.last().data, QByteArray("\xff\xff" "aaaa\0\0", 8));
    CNotePadText readBack;
    for (const FileChunk& chunk : chunks)
        ASSERT_TRUE(readBack.ReadChunk(chunk));
    readBack.AssembleText();
    EXPECT_EQ(readBack.GetText(), notes.GetText());
}
