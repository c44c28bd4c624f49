/*
 * Turns payloads into frames for the wire and back. A frame is first laid out unescaped, then the
 * check bytes are computed over it, and the escape rule comes last, because lengths and sums count
 * unescaped bytes. Upload frames take another path through one shared buffer: AllocFrameBuffer,
 * then EscapeInto for each piece of data, then FinishDataFrame once, with the same position and
 * total passed along.
 */
#include "comms/FrameCodec.h"

namespace {

std::uint8_t byteAt(const QByteArray& bytes, int index)
{
    return static_cast<std::uint8_t>(bytes[index]);
}

// Bytes above `width` are dropped, so the value has to fit: 0x012345 in three bytes becomes 45 23
// 01.
void appendLittleEndian(QByteArray& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The frame from the byte after the SYN up to the last payload byte, unescaped.
QByteArray frameBody(std::uint8_t kind, std::uint32_t address, int lengthWidth, const QByteArray& payload)
{
    QByteArray body;
    body.append(static_cast<char>(kind));
    appendLittleEndian(body, address, 3);
    appendLittleEndian(body, static_cast<std::uint32_t>(payload.size()), lengthWidth);
    body.append(payload);
    return body;
}

void appendCheckBytes(QByteArray& unescaped)
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    FrameSum(reinterpret_cast<const std::uint8_t*>(unescaped.constData()), unescaped.size(), first, second);
    unescaped.append(static_cast<char>(first));
    unescaped.append(static_cast<char>(second));
}

QByteArray withFrameEnd(QByteArray frame)
{
    frame.append(static_cast<char>(FrameControl::EOT));
    frame.append(static_cast<char>(FrameControl::CR));
    return frame;
}

}

bool IsControlByte(std::uint8_t byte)
{
    return byte == FrameControl::EOT || byte == FrameControl::CR || byte == FrameControl::DLE
        || byte == FrameControl::SYN;
}

// Bytes 01 02 give s = 3 and t = 1 + 3 = 4, so the check bytes are F9 and 04. Continuing the same
// sums over those two bytes brings both s and t to 0. The second sum makes the result depend on
// the order of the bytes.
void FrameSum(const std::uint8_t* bytes, int count, std::uint8_t& first, std::uint8_t& second)
{
    std::uint8_t s = 0;
    std::uint8_t t = 0;
    for (int i = 0; i < count; ++i) {
        s = static_cast<std::uint8_t>(s + bytes[i]);
        t = static_cast<std::uint8_t>(t + s);
    }
    first = static_cast<std::uint8_t>(-(s + t));
    second = t;
}

bool FrameSumMatches(const std::uint8_t* bytes, int count, std::uint8_t first, std::uint8_t second)
{
    std::uint8_t expectedFirst = 0;
    std::uint8_t expectedSecond = 0;
    FrameSum(bytes, count, expectedFirst, expectedSecond);
    return first == expectedFirst && second == expectedSecond;
}

void AppendEscaped(QByteArray& out, const std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (IsControlByte(bytes[i])) {
            out.append(static_cast<char>(FrameControl::DLE));
            out.append(static_cast<char>(bytes[i] + FrameControl::EscapeOffset));
        } else {
            out.append(static_cast<char>(bytes[i]));
        }
    }
}

void AppendEscaped(QByteArray& out, const QByteArray& bytes)
{
    AppendEscaped(out, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
}

QByteArray Unescape(const QByteArray& escaped)
{
    QByteArray out;
    out.reserve(escaped.size());
    for (int i = 0; i < escaped.size(); ++i) {
        if (byteAt(escaped, i) != FrameControl::DLE) {
            out.append(escaped[i]);
        } else if (i + 1 < escaped.size()) {
            // 10 36 decodes to 16. The partner is consumed together with its DLE, so it is not
            // looked at again as a byte of its own.
            out.append(static_cast<char>(byteAt(escaped, i + 1) - FrameControl::EscapeOffset));
            ++i;
        }
    }
    return out;
}

QByteArray BuildFrame(std::uint8_t kind, std::uint32_t address, int lengthWidth, const QByteArray& payload)
{
    QByteArray body = frameBody(kind, address, lengthWidth, payload);
    appendCheckBytes(body);
    // The SYN goes in before the escaping and outside the check bytes; it must stay a bare control
    // value to mark the start of the frame.
    QByteArray frame(1, static_cast<char>(FrameControl::SYN));
    AppendEscaped(frame, body);
    return frame;
}

int BlockLengthWidth(std::uint8_t type)
{
    switch (type) {
    case BlockType::Data:
    case BlockType::Final:
    case BlockType::Restart:
        return 1;
    case BlockType::Data16:
        return 2;
    case BlockType::Data24:
        return 3;
    default:
        // With width 0, BuildBlock would write no length field at all.
        return 0;
    }
}

QByteArray BuildBlock(std::uint8_t type, std::uint32_t address, const QByteArray& data)
{
    return BuildFrame(type, address, BlockLengthWidth(type), data);
}

// Accepting with address 0 gives 16 03 00 00 00 01 06 DC 1A 04 0D.
QByteArray BuildAcknowledgeFrame(std::uint8_t code, std::uint32_t address)
{
    return withFrameEnd(BuildFrame(FrameKind::Acknowledge, address, 1, QByteArray(1, static_cast<char>(code))));
}

// This kind byte has the same value as EOT, so it travels escaped and the frame begins 16 10 24.
QByteArray BuildGoAheadFrame(std::uint8_t code)
{
    return withFrameEnd(BuildFrame(FrameKind::GoAhead, 0, 1, QByteArray(1, static_cast<char>(code))));
}

int AllocFrameBuffer(QByteArray& frame, int size)
{
    // Even for a small `size` there must be room for the header in front of the data.
    frame = QByteArray(qMax(size, kUploadDataStart), '\0');
    return kUploadDataStart;
}

// `position` advances by escaped bytes and `total` by unescaped ones: a single 0D moves them by 2
// and 1.
void EscapeInto(QByteArray& frame, int& position, const std::uint8_t* source, int count, int& total)
{
    QByteArray escaped;
    AppendEscaped(escaped, source, count);
    if (position + escaped.size() > frame.size())
        frame.resize(position + escaped.size());
    // The replaced stretch is as long as the new bytes, so nothing behind it shifts.
    frame.replace(position, escaped.size(), escaped);
    position += escaped.size();
    total += count;
}

void FinishDataFrame(QByteArray& frame, int& position, int& total, int& frameStart, int& frameLength, bool longFiller)
{
    const QByteArray filler(longFiller ? 10 : 1, '_');
    // The filler passes through EscapeInto so that the length field and the check bytes include
    // it.
    EscapeInto(frame, position, reinterpret_cast<const std::uint8_t*>(filler.constData()), filler.size(), total);

    QByteArray header;
    header.append(static_cast<char>(FrameControl::SYN));
    header.append(static_cast<char>(FrameKind::UploadData));
    header.append(3, '\0');
    QByteArray length;
    appendLittleEndian(length, static_cast<std::uint32_t>(total), 3);
    AppendEscaped(header, length);
    // The header is 8 bytes long plus one for each escaped length byte. A total of 16 is sent as
    // 10 30 00 00, which makes 9 bytes and a start at index 2; with no escapes the start is 3.
    frameStart = kUploadDataStart - header.size();
    frame.replace(frameStart, header.size(), header);

    // The check bytes cover everything after the SYN as it was before escaping.
    QByteArray unescaped = Unescape(frame.mid(frameStart + 1, position - frameStart - 1));
    std::uint8_t sum[2];
    FrameSum(reinterpret_cast<const std::uint8_t*>(unescaped.constData()), unescaped.size(), sum[0], sum[1]);
    QByteArray tail;
    AppendEscaped(tail, sum, 2);
    tail = withFrameEnd(tail);
    // Cuts off the unused rest of the buffer, so that the check bytes follow directly on the
    // filler.
    frame.resize(position);
    frame.append(tail);
    position = frame.size();
    frameLength = position - frameStart;
}
