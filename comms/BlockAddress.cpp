#include "comms/BlockAddress.h"

namespace {

// Replies open with a 12-byte preamble; the block that follows it is taken at
// whatever address it carries.
constexpr std::uint32_t kAfterPreamble = 12;

}

AddressCheck CheckBlockAddress(const BlockAddressState& state, std::uint32_t frameAddress)
{
    if (frameAddress == state.expected || state.blocksCounted < 2 || state.expected == kAfterPreamble)
        return {AddressVerdict::Accept, frameAddress};
    if (static_cast<std::int64_t>(frameAddress) == state.lastGood)
        return {AddressVerdict::Repeated, state.expected};
    if (state.totalData == state.expectedTotal || (frameAddress & 0xFFFF) == state.firstExpected)
        return {AddressVerdict::Accept, state.expected};
    return {AddressVerdict::Rejected, state.expected};
}

CommsErrorCode ErrorForBadFrame(FrameError error)
{
    return error == FrameError::None ? CommsNoError : CommsCrcError;
}
