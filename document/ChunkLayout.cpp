#include "document/ChunkLayout.h"

#include "document/ChunkFile.h"
#include "document/NotePadText.h"
#include "document/PipeNetwork.h"

#include <algorithm>
#include <array>

namespace {

// A kind of chunk and its lengths: the one saves write, and one an older
// save may have written; 0 for any length.
struct Kind
{
    qint32 type;
    qint32 subtype;
    quint32 length;
    quint32 otherLength;
};

constexpr quint32 kAnyLength = 0;

// The pipe network's and the note pad's chunks, all of subtype 0 and of one
// length, as their readers know them.
constexpr Kind sameLength(qint32 type, int length)
{
    return {type, 0, quint32(length), quint32(length)};
}

constexpr std::array<Kind, 20> kKinds = {{
    {0, 1, 8, 8},           // logger ID
    {0, 0, 1634, 1634},     // logger header: device layout
    {0, 6, 1820, 1820},     // logger header: stored long layout
    {0, 7, 2596, 2596},     // logger header: stored long layout and raw block
    {0, 9, 2596, 2596},     // logger header: stored layout 3 and raw block
    {CChunkFile::kSamplesType, CChunkFile::kRecordingKeySubtype, 58, 58}, // recording key and logger ID
    {1, 2, 28, 28},         // recording parameters of the oldest record
    {1, 4, 62, 64},         // older parameters and stamps, or padded to a whole stamp pair
    {1, 5, 68, 68},         // recording parameters, long layout
    {1, 8, 68, 68},         // recording parameters, short layout
    {CChunkFile::kSamplesType, CChunkFile::kSamplesSubtype, kAnyLength, kAnyLength}, // samples
    {2, 1, 8, 8},           // temperature log's logger ID
    {2, 3, 24584, 24584},   // temperature log
    sameLength(CPipeNetwork::kJoinChunk, CPipeNetwork::kJoinChunkSize),
    sameLength(CPipeNetwork::kPipeChunk, CPipeNetwork::kPipeChunkSize),
    sameLength(CPipeNetwork::kCommentChunk, CPipeNetwork::kCommentChunkSize),
    sameLength(CPipeNetwork::kRotatedCommentChunk, CPipeNetwork::kRotatedCommentChunkSize),
    sameLength(CPipeNetwork::kBackgroundChunk, CPipeNetwork::kBackgroundChunkSize),
    sameLength(CPipeNetwork::kUnitChunk, CPipeNetwork::kUnitChunkSize),
    sameLength(CNotePadText::kChunkType, CNotePadText::kChunkSize), // piece of note-pad text
}};

const Kind* kindOf(qint32 type, qint32 subtype)
{
    const auto* found = std::find_if(kKinds.begin(), kKinds.end(), [type, subtype](const Kind& kind) {
        return kind.type == type && kind.subtype == subtype;
    });
    return found == kKinds.end() ? nullptr : found;
}

bool fitsLength(const Kind& kind, quint32 length)
{
    return kind.length == kAnyLength || length == kind.length || length == kind.otherLength;
}

QString lengthsOf(const Kind& kind)
{
    return kind.length == kind.otherLength ? QString::number(kind.length)
                                           : QStringLiteral("%1 or %2").arg(kind.length).arg(kind.otherLength);
}

bool isHeader(qint32 type, qint32 subtype)
{
    return type == 0 && (subtype == 0 || subtype == 6 || subtype == 7 || subtype == 9);
}

bool isParameters(qint32 type, qint32 subtype)
{
    return type == 1 && (subtype == 2 || subtype == 4 || subtype == 5 || subtype == 8);
}

QString kindName(qint32 type, qint32 subtype)
{
    return QStringLiteral("type %1, subtype %2").arg(type).arg(subtype);
}

}

bool ChunkLayout::leadsGroup(const Head& head)
{
    return (head.subtype == 1 && head.type >= 0 && head.type <= 2) || isParameters(head.type, head.subtype);
}

bool ChunkLayout::followsInGroup(const Head& head)
{
    return isHeader(head.type, head.subtype) || isParameters(head.type, head.subtype)
        || (head.type == 2 && head.subtype == 3) || (head.type == 1 && head.subtype == 3);
}

bool ChunkLayout::mayFollow(const Head& previous, const Head& next)
{
    if (!leadsGroup(previous))
        return !followsInGroup(next);
    if (isParameters(previous.type, previous.subtype))
        return next.type == 1 && next.subtype == 3;
    switch (previous.type) {
    case 0: return isHeader(next.type, next.subtype);
    case 1: return isParameters(next.type, next.subtype);
    default: return next.type == 2 && next.subtype == 3;
    }
}

void ChunkLayout::Follow(qint64 number, qint64 offset, qint32 type, qint32 subtype, quint32 length)
{
    if (m_departure)
        return;
    const Head head {number, offset, type, subtype};
    const Kind* kind = kindOf(type, subtype);
    if (!kind)
        depart(head, QStringLiteral("no job holds a chunk of %1").arg(kindName(type, subtype)));
    else if (!fitsLength(*kind, length))
        depart(head, QStringLiteral("a chunk of %1 holds %2 bytes, not %3")
                         .arg(kindName(type, subtype), lengthsOf(*kind))
                         .arg(length));
    else if (!m_previous && followsInGroup(head))
        depart(head, QStringLiteral("a job cannot begin with a chunk of %1").arg(kindName(type, subtype)));
    else if (m_previous && !mayFollow(*m_previous, head)) {
        // A group's first chunk changed into another leaves the chunk after
        // it without its group; a chunk changed into a group's later one
        // follows a chunk that leads no such group.
        const Head& previous = *m_previous;
        const QString previousName = kindName(previous.type, previous.subtype);
        const QString name = kindName(type, subtype);
        if (leadsGroup(previous) && followsInGroup(head))
            depart(previous, QStringLiteral("a chunk of %1 cannot come before one of %2").arg(previousName, name));
        else
            depart(head, QStringLiteral("a chunk of %1 cannot follow one of %2").arg(name, previousName));
    }
    m_previous = head;
}

void ChunkLayout::depart(const Head& head, const QString& what)
{
    m_departure = Departure {head.number, head.offset, QStringLiteral("its head is damaged (%1)").arg(what)};
}
