/*
 * Builds pipe networks of several shapes between two loggers. CMeshShape::Add gives a ShapeBuilder
 * to the helper for the chosen kind, which scales the shape to the wanted pipe count, ties the
 * second logger to join 0 and the first to the join at the other end, and places the joins. The
 * helpers return the pipes on the shortest path from a formula, not from a search, so a change to
 * the laying must be carried into that formula and into the join count.
 */
#include "MeshShape.h"

#include "document/PipeNetwork.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Names, FromName and Name all read this table, so a new shape needs a row here as well as a case
// in Add.
const std::pair<const char*, CMeshShape::Kind> kNames[] = {
    {"ladder", CMeshShape::Kind::Ladder},
    {"ladder-across", CMeshShape::Kind::LadderAcross},
    {"diamonds", CMeshShape::Kind::Diamonds},
    {"loops-on-path", CMeshShape::Kind::LoopsOnPath},
    {"loops-beside-path", CMeshShape::Kind::LoopsBesidePath},
    {"grid", CMeshShape::Kind::Grid},
};

// A loop every this many pipes of a looped chain.
constexpr int kLoopGroup = 10;

// Lays pipes of one length and numbers the joins from 0.
class ShapeBuilder
{
public:
    ShapeBuilder(CPipeNetwork& network, float length) : m_network(network), m_length(length) {}

    // All pipes share one length, so the way with the fewest pipes is also the shortest; the
    // counts the helpers return rest on this.
    void Add(const PipeEnd& a, const PipeEnd& b) { m_network.AddPipe(CMeshShape::MainPipe(a, b, m_length)); }
    void Add(int a, int b) { Add(Join(a), Join(b)); }

    static PipeEnd Join(int id) { return PipeEnd(qint16(id)); }

    // Joins 0 to count - 1 drawn in rows of 100 below the loggers.
    void PlaceJoins(int count)
    {
        for (int join = 0; join < count; ++join)
            m_network.joins[qint16(join)] = CLayoutPoint{80 + 3 * (join % 100), 240 + 3 * (join / 100)};
    }

private:
    CPipeNetwork& m_network;
    float m_length;
};

// Rails of joins 0 to rungs - 1 and rungs to 2 rungs - 1.
int AddLadder(ShapeBuilder& shape, int pipes, const PipeEnd& first, const PipeEnd& second, bool across)
{
    // A ladder of r rungs has 3r pipes: r rungs, 2(r - 1) along the rails and two to the loggers.
    // 2000 wanted pipes give 666 rungs and 1998 pipes.
    const int rungs = std::max(2, pipes / 3);
    shape.Add(second, ShapeBuilder::Join(0));
    for (int i = 0; i < rungs; ++i) {
        if (i + 1 < rungs) {
            shape.Add(i, i + 1);
            shape.Add(rungs + i, rungs + i + 1);
        }
        shape.Add(i, rungs + i);
    }
    shape.Add(ShapeBuilder::Join(across ? 2 * rungs - 1 : rungs - 1), first);
    shape.PlaceJoins(2 * rungs);
    return rungs + 1 + (across ? 1 : 0);
}

// Joins 3i are the diamonds' corners on the way, 3i + 1 and 3i + 2 their sides.
int AddDiamonds(ShapeBuilder& shape, int pipes, const PipeEnd& first, const PipeEnd& second)
{
    // Each diamond adds four pipes and shares a corner with the next. 2000 wanted pipes give 500
    // diamonds, 2002 pipes with the two to the loggers, and a path of 1002.
    const int diamonds = std::max(1, pipes / 4);
    shape.Add(second, ShapeBuilder::Join(0));
    for (int i = 0; i < diamonds; ++i) {
        const int corner = 3 * i;
        shape.Add(corner, corner + 1);
        shape.Add(corner, corner + 2);
        shape.Add(corner + 1, corner + 3);
        shape.Add(corner + 2, corner + 3);
    }
    shape.Add(ShapeBuilder::Join(3 * diamonds), first);
    shape.PlaceJoins(3 * diamonds + 1);
    return 2 * diamonds + 2;
}

// Groups of ten pipes: seven along the chain, then a loop of three at its
// last join, either on the way (one pipe on, two round) or beside it.
int AddLoopedChain(ShapeBuilder& shape, int pipes, const PipeEnd& first, const PipeEnd& second, bool onPath)
{
    const int groups = std::max(1, pipes / kLoopGroup);
    constexpr int chain = kLoopGroup - 3;
    int last = 0;
    int nextJoin = 1;
    shape.Add(second, ShapeBuilder::Join(last));
    for (int group = 0; group < groups; ++group) {
        // The first group lays 0-1 up to 6-7 and leaves last at 7 and nextJoin at 8, so its loop
        // is made of joins 7, 8 and 9.
        for (int i = 0; i < chain; ++i, last = nextJoin++)
            shape.Add(last, nextJoin);
        const int near = nextJoin++;
        const int far = nextJoin++;
        shape.Add(last, near);
        shape.Add(last, far);
        shape.Add(far, near);
        // Without this step the chain goes on from the join the loop hangs on, and the loop adds
        // nothing to the path.
        if (onPath)
            last = near;
    }
    shape.Add(ShapeBuilder::Join(last), first);
    shape.PlaceJoins(nextJoin);
    return 2 + groups * (chain + (onPath ? 1 : 0));
}

// Joins row * side + column.
int AddGrid(ShapeBuilder& shape, int pipes, const PipeEnd& first, const PipeEnd& second)
{
    // A grid of side s has 2s(s - 1) pipes, roughly twice s squared. 2000 wanted pipes give side
    // 32, 1984 grid pipes and a path of 64.
    const int side = std::max(2, int(std::lround(std::sqrt(pipes / 2.0))));
    shape.Add(second, ShapeBuilder::Join(0));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const int join = row * side + column;
            if (column + 1 < side)
                shape.Add(join, join + 1);
            if (row + 1 < side)
                shape.Add(join, join + side);
        }
    }
    shape.Add(ShapeBuilder::Join(side * side - 1), first);
    shape.PlaceJoins(side * side);
    return 2 * (side - 1) + 2;
}

}

PipeRecord CMeshShape::MainPipe(const PipeEnd& a, const PipeEnd& b, float length)
{
    PipeRecord pipe;
    pipe.length = length;
    pipe.soundVelocity = kVelocity;
    pipe.materialId = kMaterialId;
    pipe.diameterRangeId = kDiameterId;
    pipe.velocityFromDatabase = 0;
    pipe.endA = a;
    pipe.endB = b;
    return pipe;
}

QStringList CMeshShape::Names()
{
    QStringList names;
    for (const auto& [name, kind] : kNames)
        names << QLatin1String(name);
    return names;
}

std::optional<CMeshShape::Kind> CMeshShape::FromName(const QString& name)
{
    for (const auto& [known, kind] : kNames) {
        if (name == QLatin1String(known))
            return kind;
    }
    return std::nullopt;
}

QString CMeshShape::Name(Kind kind)
{
    for (const auto& [name, known] : kNames) {
        if (known == kind)
            return QLatin1String(name);
    }
    return {};
}

int CMeshShape::Add(CPipeNetwork& network, Kind kind, int pipes, const QByteArray& first, const QByteArray& second,
                    float length)
{
    ShapeBuilder shape(network, length);
    const PipeEnd firstEnd(first);
    const PipeEnd secondEnd(second);
    switch (kind) {
    case Kind::Ladder:
    case Kind::LadderAcross:
        return AddLadder(shape, pipes, firstEnd, secondEnd, kind == Kind::LadderAcross);
    case Kind::Diamonds:
        return AddDiamonds(shape, pipes, firstEnd, secondEnd);
    case Kind::LoopsOnPath:
    case Kind::LoopsBesidePath:
        return AddLoopedChain(shape, pipes, firstEnd, secondEnd, kind == Kind::LoopsOnPath);
    case Kind::Grid:
        return AddGrid(shape, pipes, firstEnd, secondEnd);
    }
    // Reached just for a value outside the enum.
    return 0;
}
