#pragma once

#include "document/FrequencyBand.h"

#include <string>
#include <vector>

// The list of bands one correlation runs in, in the order they were added.
class CFrequencyBandArray
{
public:
    int GetSize() const { return int(m_bands.size()); }
    bool IsEmpty() const { return m_bands.empty(); }
    // Throws std::out_of_range for an index outside the list.
    const FrequencyBand& GetAt(int index) const { return m_bands.at(std::size_t(index)); }
    FrequencyBand& ElementAt(int index) { return m_bands.at(std::size_t(index)); }
    const FrequencyBand& operator[](int index) const { return GetAt(index); }
    FrequencyBand& operator[](int index) { return ElementAt(index); }

    int Add(const FrequencyBand& band);
    void SetSize(int size) { m_bands.resize(size > 0 ? std::size_t(size) : 0); }
    void RemoveAll() { m_bands.clear(); }

    bool Contains(const FrequencyBand& band) const;
    // Appends the band unless an equal one is listed. Returns the new index,
    // or 0 when the band was already there; callers do not tell the two apart.
    int AddUnique(const FrequencyBand& band);

    // The element count (16 bits, or 0xFFFF and 32 bits from 65535 on), then
    // each band as two little-endian 32-bit integers, low first.
    std::string Serialize() const;
    // False, leaving the list unchanged, when the bytes are short or too long.
    bool Deserialize(const std::string& bytes);

    std::vector<FrequencyBand>::const_iterator begin() const { return m_bands.begin(); }
    std::vector<FrequencyBand>::const_iterator end() const { return m_bands.end(); }

    bool operator==(const CFrequencyBandArray&) const = default;

private:
    std::vector<FrequencyBand> m_bands;
};
