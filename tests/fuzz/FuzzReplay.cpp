// Runs a fuzz target without the fuzzer, as a quick test of every build:
// its seeds, each cut short and each with bytes changed here and there.

#include "FuzzSupport.h"

#include <cstdio>
#include <random>

namespace {

void Run(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

}

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::mt19937 random(7);
    int runs = 0;
    for (const QByteArray& seed : FuzzSeeds()) {
        Run(seed);
        for (qsizetype cut : {qsizetype(0), qsizetype(1), seed.size() / 3, seed.size() / 2, seed.size() - 1}) {
            Run(seed.left(cut));
            ++runs;
        }
        for (int change = 0; change < 100 && !seed.isEmpty(); ++change) {
            QByteArray changed = seed;
            for (int byte = 0; byte <= change % 3; ++byte)
                changed[qsizetype(random() % quint32(changed.size()))] = char(random());
            Run(changed);
            ++runs;
        }
    }
    std::printf("%d inputs read\n", runs);
    return 0;
}
