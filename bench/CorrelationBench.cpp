// Times our transforms against FFTW on the same data, and one correlation of
// a 60-second recording pair. Build with CMAKE_BUILD_TYPE=Release.

#include "correlation/CorrelationSizing.h"
#include "correlation/CrossCorrelator.h"
#include "correlation/FftPlan.h"

#include "SyntheticPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#ifdef TW_BENCH_WITH_FFTW
#include <fftw3.h>
#endif

namespace {

// The fixed seed gives the same values on each call, so our complex transform and FFTW's get
// identical input at a given length. Parts are drawn from -1 to 1.
std::vector<CComplexValue> RandomComplex(int length)
{
    std::mt19937 generator(42u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<CComplexValue> values(static_cast<std::size_t>(length));
    for (CComplexValue& value : values)
        value = CComplexValue(uniform(generator), uniform(generator));
    return values;
}

// Seeded apart from the complex generator, but just as repeatable: both real transforms read the
// same samples.
std::vector<float> RandomReal(int length)
{
    std::mt19937 generator(43u);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> values(static_cast<std::size_t>(length));
    for (float& value : values)
        value = uniform(generator);
    return values;
}

// Each side holds its plan outside the timed loop, so both time the
// transform alone. Every iteration starts from the same input (the copy is timed on both
// sides), so values neither shrink into denormals nor overflow.
void OurComplexFft(benchmark::State& state)
{
    const int length = int(state.range(0));
    const auto input = RandomComplex(length);
    std::vector<CComplexValue> work = input;
    const auto plan = CFftPlan::ForLength(length);
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), work.begin());
        // Direction -1 is the value of FFTW_FORWARD, which the FFTW side uses. The 1/length
        // scaling has no counterpart there, since FFTW leaves its result unnormalised.
        plan->Transform(work.data(), -1, 1.0f / float(length));
        benchmark::DoNotOptimize(work.data());
    }
    // An item is one complex value here and one real sample in the real benchmarks, so item rates
    // compare between libraries but not between the two kinds.
    state.SetItemsProcessed(state.iterations() * length);
}

void OurRealFft(benchmark::State& state)
{
    const int length = int(state.range(0));
    const auto input = RandomReal(length);
    // A real input of n samples has n/2 + 1 distinct bins, from zero to half the rate: 2048
    // samples give 1025.
    std::vector<CComplexValue> spectrum(std::size_t(length / 2 + 1));
    // The real transform runs on a complex plan of half the length, 1024 for 2048 samples, so the
    // length must be even.
    const auto plan = CFftPlan::ForLength(length / 2);
    for (auto _ : state) {
        // The input is read from a const vector and the result goes to a separate buffer, so no
        // copy is needed per iteration.
        plan->RealForward(input.data(), length, spectrum.data(), 1.0f);
        benchmark::DoNotOptimize(spectrum.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
}

#ifdef TW_BENCH_WITH_FFTW
void FftwComplexFft(benchmark::State& state)
{
    const int length = int(state.range(0));
    const auto input = RandomComplex(length);
    auto* work = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * std::size_t(length)));
    // Planned in place. FFTW_MEASURE runs trial transforms that overwrite the array, so the input
    // may only be copied in after this call.
    const fftwf_plan plan = fftwf_plan_dft_1d(length, work, work, FFTW_FORWARD, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(work, input.data(), sizeof(fftwf_complex) * std::size_t(length));
        fftwf_execute(plan);
        benchmark::DoNotOptimize(work);
    }
    state.SetItemsProcessed(state.iterations() * length);
    fftwf_destroy_plan(plan);
    fftwf_free(work);
}

void FftwRealFft(benchmark::State& state)
{
    const int length = int(state.range(0));
    const auto input = RandomReal(length);
    auto* samples = static_cast<float*>(fftwf_malloc(sizeof(float) * std::size_t(length)));
    auto* spectrum = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * std::size_t(length / 2 + 1)));
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(length, samples, spectrum, FFTW_MEASURE);
    // Must follow the planning, which overwrites the samples. Once is enough: an out-of-place
    // real-to-complex transform keeps its input by default, so each iteration reads the same data.
    std::memcpy(samples, input.data(), sizeof(float) * std::size_t(length));
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(spectrum);
    }
    state.SetItemsProcessed(state.iterations() * length);
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(samples);
}
#endif

// 60 s at 4800 Hz over a 1000 m pipe at 1250 m/s: N = 16384, 34 segments at
// 50 % overlap in high resolution, Hann window, smoothed coherence weighting.
void PairCorrelation(benchmark::State& state)
{
    const int sampleCount = 60 * 4800;
    // At most 3, the number of entries in the band list below, which is indexed without a check.
    const int bands = int(state.range(0));
    const SyntheticPair pair = MakeDelayedPair(sampleCount, 700, 1.0, 7u);
    CorrelationParameters parameters;
    parameters.pipeLength = 1000.0f;
    parameters.soundVelocity = 1250.0f;
    parameters.sampleRate = 4800.0f;
    // The literals repeat the pipe length, velocity and rate set above and must change with them.
    // The segment count takes this result, so it comes second.
    parameters.fftHalfLength = CorrelationSizing::FftHalfLength(1000.0f, 1250.0f, 4800.0f);
    parameters.overlap = 50;
    parameters.segmentCount = CorrelationSizing::SegmentCount(sampleCount, parameters.fftHalfLength, 50);
    parameters.windowType = 3;
    parameters.weighting = 3;
    const FrequencyBand bandList[] = {{300, 1500}, {100, 800}, {500, 2000}};
    for (auto _ : state) {
        // Segments are prepared once per iteration and shared by its bands, so going from 1 band
        // to 3 adds the per-band work but no second preparation.
        CCrossCorrelator prepared(parameters, nullptr);
        prepared.PrepareSegments(pair.recording1, pair.recording2);
        for (int b = 0; b < bands; ++b) {
            // Each band works on its own copy, leaving the prepared state untouched for the next
            // one. The copy is part of the measured time.
            CCrossCorrelator correlator = prepared;
            correlator.SetBand(bandList[b]);
            correlator.ComputeSpectra();
            correlator.FindPeaks({});
            benchmark::DoNotOptimize(correlator.GetPeaks().data());
        }
    }
    state.counters["segments"] = parameters.segmentCount;
}

} // namespace

// Doubles from 2048 to 262144, eight lengths. All four transform benchmarks use the same range so
// that their rows pair up, and powers of two keep the real transform's half length whole.
BENCHMARK(OurComplexFft)->RangeMultiplier(2)->Range(1 << 11, 1 << 18);
BENCHMARK(OurRealFft)->RangeMultiplier(2)->Range(1 << 11, 1 << 18);
#ifdef TW_BENCH_WITH_FFTW
BENCHMARK(FftwComplexFft)->RangeMultiplier(2)->Range(1 << 11, 1 << 18);
BENCHMARK(FftwRealFft)->RangeMultiplier(2)->Range(1 << 11, 1 << 18);
#endif
// The argument is the number of bands correlated.
BENCHMARK(PairCorrelation)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
