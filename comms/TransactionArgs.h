#pragma once

#include <QByteArray>
#include <cstdint>

// What a transaction of the link engine is, beyond the command it sends.
struct TransactionSpec
{
    // 5 no reply, 12 data blocks, 16 upload, 20 download (TransactionType).
    std::uint8_t type = 0;
    // The character the wait-for-prompt step waits for.
    char prompt = 0;
    // Sent in chunks after the prompt (upload only).
    QByteArray data;
    std::uint32_t flag = 0;
    // Total of data bytes at which a block with an unexpected address is
    // still taken.
    std::uint32_t expectedTotal = 0;
    std::uint32_t startAddress = 0;
};

// The arguments of CSerialComms::StartTransaction.
struct TransactionArgs
{
    QByteArray command;
    std::uint8_t acknowledgeMode = 0;
    // 1: every received block is answered with an acknowledgement frame.
    std::uint8_t acknowledgeFlag = 0;
    TransactionSpec spec;
    // A block at this 16-bit address is always taken.
    std::uint16_t firstExpectedAddress = 0;
    // Silence allowed in any step, in seconds.
    int timeoutSeconds = 0;
    // Handed to the engine's OnExpectedLength hook.
    int expectedReplyLength = 0;
    // Milliseconds before each character of the command up to and including
    // index `pausePosition`, and before each one after it.
    int characterPauseMs = 0;
    int pausePosition = 0;
    int laterPauseMs = 0;
    // Milliseconds of a pause step before the command, none when below 1.
    int leadingPauseMs = 0;
};
