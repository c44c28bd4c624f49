#include "comms/BlockAddress.h"

namespace {

// Replies open with a 12-byte preamble; the block that follows it is taken at
// whatever address it carries.
constexpr std::uint32_t kAfterPreamble = 12;

}

AddressCheck CheckBlockAddress(const BlockAddressState& state, std::uint32_t frameAddress, bool sameDataAsFirst)
{
    const bool repeatsLastGood = static_cast<std::int64_t>(frameAddress) == state.lastGood;
    if (frameAddress == state.expected)
        return {AddressVerdict::Accept, frameAddress};
    // The second block of a step may start anywhere, but not where the first
    // one did with the same bytes: that is the first block again, sent
    // because our acceptance reached the logger late, and keeping it would
    // double its data.
    if (state.blocksCounted == 1 && repeatsLastGood && sameDataAsFirst)
        return {AddressVerdict::Repeated, state.expected};
    if (state.blocksCounted < 2 || state.expected == kAfterPreamble)
        return {AddressVerdict::Accept, frameAddress};
    if (repeatsLastGood)
        return {AddressVerdict::Repeated, state.expected};
    if (state.totalData == state.expectedTotal || (frameAddress & 0xFFFF) == state.firstExpected)
        return {AddressVerdict::Accept, state.expected};
    return {AddressVerdict::Rejected, state.expected};
}

CommsErrorCode ErrorForBadFrame(FrameError error)
{
    return error == FrameError::None ? CommsNoError : CommsCrcError;
}
