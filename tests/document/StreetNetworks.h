#pragma once

#include "document/PipeRecord.h"

#include <random>
#include <vector>

namespace tw::test {

// A small network laid out as streets are, drawn at random: a tree of joins
// (chains with spurs), a few more pipes that close loops and rings, and two
// to five loggers ("1", "2", ...) hung on joins or set into pipes. The pipes
// come in random order and direction, with lengths from a few values that
// tie (0 among them); now and then a pipe is doubled, disabled, runs from a
// join to itself or has an unconnected end.
std::vector<PipeRecord> RandomStreetNetwork(std::mt19937& random);

}
