#pragma once

#include <QByteArray>
#include <cstdint>

// Framing shared by the program and the loggers. A frame is a SYN, a kind or
// type byte, a 24-bit address (low byte first), a length field, the payload
// and two check bytes; every byte after the SYN up to the second check byte
// that equals one of the four control values is sent as DLE followed by the
// byte plus 0x20. Frames the program sends end with EOT CR, which is never
// escaped. Lengths and check bytes always count the unescaped bytes.

namespace FrameControl {
constexpr std::uint8_t SYN = 0x16;
constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t CR = 0x0D;
// Added to a control value after its DLE, so that the escaped byte is no
// longer a control value itself.
constexpr std::uint8_t EscapeOffset = 0x20;
}

// Kind bytes of the frames the program sends.
namespace FrameKind {
constexpr std::uint8_t Command = 0x02;
constexpr std::uint8_t Acknowledge = 0x03;
constexpr std::uint8_t GoAhead = 0x04;
constexpr std::uint8_t UploadData = 0x80;
}

// Type bytes of the blocks a logger sends.
namespace BlockType {
constexpr std::uint8_t Data = 0;
constexpr std::uint8_t Final = 1;
// Restarts the block count; its address is not carried forward.
constexpr std::uint8_t Restart = 5;
constexpr std::uint8_t Data16 = 64;
constexpr std::uint8_t Data24 = 128;
}

namespace AckCode {
constexpr std::uint8_t Accept = 0x06;
constexpr std::uint8_t Reject = 0x15;
}

// The largest data a long block may carry (the engine's block buffer) and a
// short one (its one-byte length field).
constexpr int kMaxBlockData = 8192;
constexpr int kMaxShortBlockData = 255;

// Index in an upload frame buffer at which the data begins: the header
// (SYN, kind, three address bytes and a length of up to six escaped bytes)
// is written in front of it once the total is known.
constexpr int kUploadDataStart = 11;

bool IsControlByte(std::uint8_t byte);

// The two check bytes over `count` unescaped bytes: s is their 8-bit sum and
// t the 8-bit sum of the running values of s; first = -(s + t), second = t.
void FrameSum(const std::uint8_t* bytes, int count, std::uint8_t& first, std::uint8_t& second);
// True when the pair matches the bytes.
bool FrameSumMatches(const std::uint8_t* bytes, int count, std::uint8_t first, std::uint8_t second);

// Appends the bytes to `out` with the escape rule applied.
void AppendEscaped(QByteArray& out, const std::uint8_t* bytes, int count);
void AppendEscaped(QByteArray& out, const QByteArray& bytes);
// Decodes escapes; a DLE at the very end (its partner missing) is dropped.
QByteArray Unescape(const QByteArray& escaped);

// A whole frame: SYN, then kind, address (3 bytes), the payload length in a
// field of `lengthWidth` bytes (1 to 3), the payload and the check bytes,
// escaped; no EOT CR. Loggers send blocks in this form.
QByteArray BuildFrame(std::uint8_t kind, std::uint32_t address, int lengthWidth, const QByteArray& payload);

// The width of the length field that a logger block of this type carries, or
// 0 when the type does not start a block.
int BlockLengthWidth(std::uint8_t type);
// A logger block of the given type (0, 1, 5, 64 or 128) in its sent form.
QByteArray BuildBlock(std::uint8_t type, std::uint32_t address, const QByteArray& data);

// Acknowledgement of a received block: code 0x06 accepts and carries the next
// expected address, 0x15 rejects and asks for the block at `address` again.
// The frame is followed by EOT CR.
QByteArray BuildAcknowledgeFrame(std::uint8_t code, std::uint32_t address);
// The answer to a download announcement, normally with code 'D'; ends in EOT CR.
QByteArray BuildGoAheadFrame(std::uint8_t code);

// Upload data frame, built in place in one buffer: the data is escaped into
// the buffer from kUploadDataStart on, and the header is put in front of it
// when the frame is finished, so nothing has to be moved.
//
// Makes `frame` `size` zero bytes long and returns the index at which the
// data begins.
int AllocFrameBuffer(QByteArray& frame, int size);
// Appends `count` bytes at frame[position] escaped (the buffer grows when it
// must), moves `position` past them and adds `count` to `total`.
void EscapeInto(QByteArray& frame, int& position, const std::uint8_t* source, int count, int& total);
// Appends the filler '_' (10 of them with `longFiller`, else 1), writes the
// header so that it ends at kUploadDataStart, appends the escaped check bytes
// and EOT CR. `frameStart` and `frameLength` receive where the frame to send
// begins in the buffer and its whole length.
void FinishDataFrame(QByteArray& frame, int& position, int& total, int& frameStart, int& frameLength, bool longFiller);
