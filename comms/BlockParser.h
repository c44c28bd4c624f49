#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// Which type bytes start a frame, and how wide their length field is. Loggers
// send blocks of types 0, 1, 5, 64 and 128; the program sends commands,
// acknowledgements, go-aheads and upload data, which a logger parses.
struct FrameDialect
{
    // Length-field width (1 to 3) by type byte; 0: the byte starts no frame.
    std::uint8_t lengthWidth[256] = {};
    int maxData = 0;

    static FrameDialect LoggerBlocks();
    static FrameDialect ProgramFrames();
};

enum class FrameError {
    None,
    CheckBytes,   // the check bytes do not match
    TooLong,      // the length field announces more than the largest block
    Overflow,     // the held bytes reached the limit without a complete frame
    Truncated,    // a new frame began (an unescaped SYN) before this one ended
};

struct FrameEvent
{
    FrameError error = FrameError::None;
    // Known as far as the frame got: the type always, the address once its
    // three bytes arrived, the data only for a complete frame.
    std::uint8_t type = 0;
    std::uint32_t address = 0;
    QByteArray data;
    bool good() const { return error == FrameError::None; }
};

// Incremental parser of framed blocks: bytes may arrive in any split, an
// escape pair included. Bytes outside frames are dropped. A SYN starts a frame
// only when the next byte is a type of the dialect. Every frame ends in one
// event, good or bad; after a bad frame the parser starts afresh.
class CBlockParser
{
public:
    // `heldLimit`: the most raw bytes of one frame held before it counts as a
    // buffer that filled without a complete frame.
    explicit CBlockParser(FrameDialect dialect, int heldLimit = 32768);

    // Consumes bytes up to and including the end of the first frame that
    // ends (good or bad) and returns how many it took; the event is then
    // waiting in TakeEvent(), and must be taken before feeding on. Callers
    // that drop what follows a frame in the same read simply stop there.
    int Feed(const std::uint8_t* bytes, int count);
    int Feed(const QByteArray& bytes);
    // Feeds everything and returns every event in order.
    std::vector<FrameEvent> FeedAll(const QByteArray& bytes);

    bool HasEvent() const { return m_hasEvent; }
    FrameEvent TakeEvent();

    // Inside a frame (after SYN and type byte) and not yet at its end.
    bool InFrame() const { return m_inFrame; }
    // Held raw bytes of the frame in progress.
    int HeldBytes() const { return m_held; }
    void Reset();

private:
    // True when the byte ended a frame.
    bool feedByte(std::uint8_t byte);
    bool feedOutside(std::uint8_t byte);
    bool startFrame(std::uint8_t type, int rawBytes);
    bool appendDecoded(std::uint8_t byte);
    bool finish(FrameError error);
    std::uint32_t fieldAt(int offset, int width) const;

    FrameDialect m_dialect;
    int m_heldLimit;
    bool m_synSeen = false;
    bool m_typeEscaped = false;  // a DLE followed the SYN
    bool m_inFrame = false;
    bool m_dlePending = false;
    int m_held = 0;
    int m_expectedLength = -1;   // unescaped bytes after the SYN, -1 until known
    QByteArray m_decoded;        // unescaped bytes after the SYN
    bool m_hasEvent = false;
    FrameEvent m_event;
};
