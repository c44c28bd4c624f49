/*
 * Translates the result code of a link transaction into a fixed English text through one switch.
 * The text is written after a match, so the caller's string survives the false return.
 */
#include "comms/CommsErrorCode.h"

bool GetCommsErrorText(std::int16_t code, QString& text)
{
    const char* found = nullptr;
    switch (code) {
    case CommsNoError: found = "No Error"; break;
    case CommsBlockRetryError: found = "Rx Block Retry Error"; break;
    case CommsCrcError: found = "Rx CRC Error"; break;
    case CommsTimeoutError: found = "Timeout Error"; break;
    case CommsBlockAddressError: found = "Rx Block Address Error"; break;
    case CommsAborted: found = "Comms Aborted"; break;
    case CommsFramingError: found = "Framing Error"; break;
    case CommsOverrunError: found = "Overrun Error"; break;
    case CommsParityError: found = "Parity Error"; break;
    case CommsWrongCharacter: found = "Read Wrong Character"; break;
    case CommsBinaryAckError: found = "Binary Ack Error"; break;
    case CommsTxRetryError: found = "Tx Retry Error"; break;
    case CommsRecordFileError: found = "Record File Error"; break;
    // The parameter is a plain 16-bit number, so values in the gaps of the enum, such as 10 to 12
    // or 14, arrive here as well.
    default: return false;
    }
    text = QString::fromLatin1(found);
    return true;
}
