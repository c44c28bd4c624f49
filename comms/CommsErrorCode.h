#pragma once

#include <QString>
#include <cstdint>

// Result codes of a link-engine transaction (0: success).
enum CommsErrorCode : std::int16_t {
    CommsNoError = 0,
    CommsBlockRetryError = 1,
    CommsCrcError = 2,
    CommsTimeoutError = 3,
    CommsBlockAddressError = 4,
    CommsAborted = 5,
    CommsFramingError = 6,
    CommsOverrunError = 7,
    CommsParityError = 8,
    CommsWrongCharacter = 9,
    CommsBinaryAckError = 13,
    CommsTxRetryError = 15,
    // The record file that keeps the reply could not be created or written.
    CommsRecordFileError = 16,
};

// Puts the text of the code into `text` and returns true; codes without a text
// leave `text` as it was and return false.
bool GetCommsErrorText(std::int16_t code, QString& text);
