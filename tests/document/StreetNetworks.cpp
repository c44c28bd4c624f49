/*
 * Draws the links first, as bare pairs of ends, and makes pipe records of them only after
 * shuffling. Each choice takes a number from the caller's generator, so adding or moving a draw
 * changes the networks that follow from the same seed.
 */
#include "StreetNetworks.h"

#include <QByteArray>

#include <algorithm>
#include <utility>

namespace tw::test {

std::vector<PipeRecord> RandomStreetNetwork(std::mt19937& random)
{
    auto pick = [&random](std::size_t below) { return std::size_t(random() % below); };
    auto join = [](std::size_t id) { return PipeEnd(qint16(id)); };

    const std::size_t joins = 2 + pick(10);
    std::vector<std::pair<PipeEnd, PipeEnd>> links;
    // Join 5 hangs on join 4, 3 or 2, and join 1 only on 0. The earlier join is already in the
    // tree, so the tree stays connected and links is never empty when pick(links.size()) divides
    // by its size.
    for (std::size_t id = 1; id < joins; ++id)
        links.emplace_back(join(id - 1 - pick(std::min<std::size_t>(id, 3))), join(id));
    for (std::size_t loops = pick(4); loops > 0; --loops)
        links.emplace_back(join(pick(joins)), join(pick(joins)));
    for (std::size_t logger = 1, loggers = 2 + pick(4); logger <= loggers; ++logger) {
        const PipeEnd end(QByteArray::number(qulonglong(logger)));
        if (pick(3) == 0) {
            const std::size_t split = pick(links.size());
            const PipeEnd far = links[split].second;
            // Splitting A-B leaves A-logger here and adds logger-B.
            links[split].second = end;
            links.emplace_back(end, far);
        } else {
            links.emplace_back(join(pick(joins)), end);
        }
    }
    std::shuffle(links.begin(), links.end(), random);

    const float lengths[] = {0, 5, 10, 10, 20, 35};
    std::vector<PipeRecord> pipes;
    for (const auto& [a, b] : links) {
        PipeRecord pipe;
        pipe.endA = a;
        pipe.endB = b;
        if (pick(2) == 0)
            std::swap(pipe.endA, pipe.endB);
        if (pick(40) == 0)
            pipe.endB = PipeEnd();
        pipe.length = lengths[pick(std::size(lengths))];
        pipe.soundVelocity = 1000;
        pipe.materialId = 1;
        pipe.enabled = pick(25) == 0 ? 0 : 1;
        pipes.push_back(pipe);
        if (pick(15) == 0) {
            // push_back copied the pipe, so turning it round leaves the first one as it was.
            std::swap(pipe.endA, pipe.endB);
            pipes.push_back(pipe);
        }
    }
    return pipes;
}

}
