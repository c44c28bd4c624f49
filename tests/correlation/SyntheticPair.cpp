/*
 * Makes synthetic leak recordings with known delays. LeakNoise() filters white noise to a band and
 * scales it; the two makers read that one source at an offset for each logger, add separately
 * drawn noise to each sample and store 16-bit values. Leak noise and added noise come from one
 * seeded generator, so the order of the draws is part of the result: changing it changes the
 * recordings for a given seed.
 */
#include "SyntheticPair.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

// Windowed-sinc band-pass 300 ... 1500 Hz at 4800 Hz, 129 taps.
std::vector<double> BandPassTaps()
{
    const int taps = 129;
    const double low = 300.0 / 4800.0, high = 1500.0 / 4800.0;
    std::vector<double> h(taps);
    for (int i = 0; i < taps; ++i) {
        // The distance from the centre tap, a whole number because the tap count is odd. At i = 64
        // it is 0, where the sinc formula would be 0 / 0 and its limit 2f is used instead; the
        // centre tap is then 2 * (0.3125 - 0.0625) = 0.5.
        const double m = i - (taps - 1) / 2.0;
        const auto sinc = [m](double f) {
            return m == 0.0 ? 2.0 * f : std::sin(2.0 * std::numbers::pi * f * m) / (std::numbers::pi * m);
        };
        const double blackman = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (taps - 1))
            + 0.08 * std::cos(4.0 * std::numbers::pi * i / (taps - 1));
        h[std::size_t(i)] = (sinc(high) - sinc(low)) * blackman;
    }
    return h;
}

constexpr double kSignalLevel = 2000.0;

std::int16_t ToSample(double value)
{
    // Clips a sample beyond 16 bits instead of letting it wrap: 40000 becomes 32767.
    return std::int16_t(std::clamp(std::lround(value), -32768L, 32767L));
}

// Band-limited noise of the given length, scaled to the signal level; it
// draws its white noise first from the generator.
std::vector<double> LeakNoise(std::size_t length, std::mt19937& generator)
{
    const auto taps = BandPassTaps();
    std::normal_distribution<double> gaussian(0.0, 1.0);
    // The extra entries let the filter run at full length up to the last output, which reads as
    // far as white[t + 128].
    std::vector<double> white(length + taps.size());
    for (double& value : white)
        value = gaussian(generator);
    std::vector<double> source(length);
    double energy = 0.0;
    for (std::size_t t = 0; t < source.size(); ++t) {
        double sum = 0.0;
        for (std::size_t i = 0; i < taps.size(); ++i)
            sum += taps[i] * white[t + i];
        source[t] = sum;
        energy += sum * sum;
    }
    const double gain = kSignalLevel / std::sqrt(energy / double(source.size()));
    for (double& value : source)
        value *= gain;
    return source;
}

} // namespace

SyntheticPair MakeDelayedPair(int sampleCount, int delay, double noiseToSignal, unsigned seed)
{
    const int shift = std::abs(delay);
    std::mt19937 generator(seed);
    std::normal_distribution<double> gaussian(0.0, 1.0);
    const std::vector<double> source = LeakNoise(std::size_t(sampleCount + shift), generator);

    SyntheticPair pair;
    pair.recording1.resize(std::size_t(sampleCount));
    pair.recording2.resize(std::size_t(sampleCount));
    // The logger that hears the leak later starts its recording that much
    // earlier in the source, so both read inside it.
    const int start1 = std::max(delay, 0);
    for (int t = 0; t < sampleCount; ++t) {
        // recording2[t] = recording1[t - delay]: logger 2 hears it `delay` later.
        const double heard1 = source.at(std::size_t(t + start1));
        // With delay 5, start1 is 5 and logger 2 reads from 0; with delay -5, start1 is 0 and
        // logger 2 reads from 5. Both stay within sampleCount + 5 entries.
        const double heard2 = source.at(std::size_t(t + start1 - delay));
        pair.recording1[std::size_t(t)] = ToSample(heard1 + noiseToSignal * kSignalLevel * gaussian(generator));
        pair.recording2[std::size_t(t)] = ToSample(heard2 + noiseToSignal * kSignalLevel * gaussian(generator));
    }
    return pair;
}

std::vector<std::vector<std::int16_t>> MakeDelayedRecordings(int sampleCount, const std::vector<int>& delays,
                                                             double noiseToSignal, unsigned seed)
{
    // An empty list has no largest element to dereference, and a negative delay counts as 0 here
    // and below.
    const int longest = delays.empty() ? 0 : std::max(0, *std::max_element(delays.begin(), delays.end()));
    std::mt19937 generator(seed);
    std::normal_distribution<double> gaussian(0.0, 1.0);
    const std::vector<double> source = LeakNoise(std::size_t(sampleCount + longest), generator);
    std::vector<std::vector<std::int16_t>> recordings(delays.size(), std::vector<std::int16_t>(std::size_t(sampleCount)));
    for (int t = 0; t < sampleCount; ++t) {
        for (std::size_t logger = 0; logger < delays.size(); ++logger) {
            // With delays 0 and 3, longest is 3: the first logger reads source[t + 3] and the
            // second source[t], so the second hears the same noise 3 samples later.
            const double heard = source[std::size_t(t + longest - std::max(0, delays[logger]))];
            recordings[logger][std::size_t(t)] = ToSample(heard + noiseToSignal * kSignalLevel * gaussian(generator));
        }
    }
    return recordings;
}
