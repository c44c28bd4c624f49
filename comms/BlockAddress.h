#pragma once

#include "comms/BlockParser.h"
#include "comms/CommsErrorCode.h"

#include <cstdint>

// What the receiver knows when a data block arrives, to judge its address.
struct BlockAddressState
{
    std::uint32_t expected = 0;       // the next expected address
    int blocksCounted = 0;            // good blocks so far in this step
    std::int64_t lastGood = -1;       // address of the last good block, -1 none
    std::uint32_t totalData = 0;      // data bytes received in this transaction
    std::uint32_t expectedTotal = 0;  // total at which any address is still taken
    std::uint16_t firstExpected = 0;  // 16-bit address that is always taken
};

enum class AddressVerdict {
    Accept,    // keep the block, at `address`
    Repeated,  // the last good block again: accept afresh with the expected address, drop it
    Rejected,  // an address out of line: reject, drop it
};

struct AddressCheck
{
    AddressVerdict verdict = AddressVerdict::Accept;
    std::uint32_t address = 0;  // the address the block is kept at
};

// Judges the address of a data block (types 0, 64 and 128; the final and the
// restart block are not judged). The first two blocks of a step may lie
// anywhere, because the logger picks its starting address; a second one at
// the first one's address is that block again only when `sameDataAsFirst`
// (its bytes equal the first block's): otherwise it is new data that happens
// to start there.
AddressCheck CheckBlockAddress(const BlockAddressState& state, std::uint32_t frameAddress,
                               bool sameDataAsFirst = true);

// The error a bad frame leaves: every kind of damaged frame is answered like
// wrong check bytes, so the logger sends the block again.
CommsErrorCode ErrorForBadFrame(FrameError error);
