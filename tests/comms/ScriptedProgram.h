#pragma once

#include "comms/BlockAddress.h"
#include "comms/BlockParser.h"
#include "comms/RecordFile.h"

#include <QByteArray>
#include <functional>

// The program's side of the line, scripted for the simulator's tests: it sends
// frames and answers the logger's blocks the way the link engine does
// (address check, acknowledgement with the next expected address, rejection
// of damaged blocks), keeping the accepted blocks in a record file.
class ScriptedProgram
{
public:
    struct Reply
    {
        bool complete = false;   // the final block arrived
        int accepted = 0;
        int rejected = 0;        // damaged or out-of-line blocks answered 0x15
        int repeats = 0;         // blocks that repeated the last good address
    };

    explicit ScriptedProgram(int fd) : m_fd(fd) {}

    void Send(const QByteArray& bytes) const;
    // Sends in chunks of `chunk` bytes, as the engine sends upload data.
    void SendInChunks(const QByteArray& bytes, int chunk) const;
    // Everything that arrives within `firstByteMs` and then until the line
    // stays quiet for `quietMs`.
    QByteArray Read(int firstByteMs, int quietMs = 100) const;

    // Receives a reply's blocks into the record file at `path`.
    Reply ReceiveBlocks(const QString& path, int quietMs = 1500) const;
    // Waits for the download announcement, answers it with the go-ahead and
    // receives the blocks; `announced` receives the announced byte count.
    Reply ReceiveDownload(const QString& path, std::uint32_t& announced, int quietMs = 1500) const;

private:
    // Feeds arriving frames to `onFrame` until it returns true or the line
    // stays quiet for `quietMs`; false on the quiet.
    bool readFrames(const std::function<bool(const FrameEvent&)>& onFrame, int quietMs) const;

    int m_fd;
};
