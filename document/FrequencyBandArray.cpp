/*
 * Keeps a list of frequency bands and turns it into bytes and back. Serialize writes a count and
 * then eight bytes for each band; Deserialize checks the count against the bytes left before it
 * builds the new list. Both go through the little-endian helpers, so the format does not depend on
 * the machine's byte order.
 */
#include "document/FrequencyBandArray.h"

#include <algorithm>
#include <cstdint>

namespace {

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFFu));
}

// Moves the offset on only when all the bytes are there. Subtracting the offset from the size,
// after checking their order, cannot wrap around.
bool ReadLittleEndian(const std::string& bytes, std::size_t& offset, int size,
                      std::uint32_t& value)
{
    if (offset > bytes.size() || bytes.size() - offset < std::size_t(size))
        return false;
    value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(std::uint8_t(bytes[offset + std::size_t(i)])) << (8 * i);
    offset += std::size_t(size);
    return true;
}

// A count of 65535 itself takes the wide form, so that the marker is not mistaken for a count.
constexpr std::uint32_t kWideCountMarker = 0xFFFF;

} // namespace

int CFrequencyBandArray::Add(const FrequencyBand& band)
{
    m_bands.push_back(band);
    return int(m_bands.size()) - 1;
}

bool CFrequencyBandArray::Contains(const FrequencyBand& band) const
{
    return std::find(m_bands.begin(), m_bands.end(), band) != m_bands.end();
}

int CFrequencyBandArray::AddUnique(const FrequencyBand& band)
{
    if (Contains(band))
        return 0;
    return Add(band);
}

std::string CFrequencyBandArray::Serialize() const
{
    std::string bytes;
    const auto count = std::uint32_t(m_bands.size());
    if (count < kWideCountMarker) {
        AppendLittleEndian(bytes, count, 2);
    } else {
        AppendLittleEndian(bytes, kWideCountMarker, 2);
        AppendLittleEndian(bytes, count, 4);
    }
    for (const FrequencyBand& band : m_bands) {
        AppendLittleEndian(bytes, std::uint32_t(band.low), 4);
        AppendLittleEndian(bytes, std::uint32_t(band.high), 4);
    }
    return bytes;
}

bool CFrequencyBandArray::Deserialize(const std::string& bytes)
{
    std::size_t offset = 0;
    std::uint32_t count = 0;
    if (!ReadLittleEndian(bytes, offset, 2, count))
        return false;
    if (count == kWideCountMarker && !ReadLittleEndian(bytes, offset, 4, count))
        return false;
    // A count of 2 needs exactly 16 bytes: 15 fail the division, 17 the remainder. Dividing avoids
    // an overflow in count * 8, and the check bounds the reserve below.
    if ((bytes.size() - offset) / 8 != count || (bytes.size() - offset) % 8 != 0)
        return false;
    std::vector<FrequencyBand> bands;
    bands.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t low = 0, high = 0;
        ReadLittleEndian(bytes, offset, 4, low);
        ReadLittleEndian(bytes, offset, 4, high);
        // Stored as written: a band read back keeps its limits as they were.
        FrequencyBand band;
        band.low = std::int32_t(low);
        band.high = std::int32_t(high);
        bands.push_back(band);
    }
    m_bands = std::move(bands);
    return true;
}
