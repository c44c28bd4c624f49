#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CPipeNetwork;
struct PipeEnd;
struct PipeRecord;

// Meshed networks of joins between two loggers, as the mains of a town are
// laid, for timing path searches and whole runs on networks of thousands of
// pipes. Each shape is named as make-demo-job takes it:
//
//   ladder             two rails of joins, a rung between them at every
//                      join, the loggers at the two ends of one rail
//   ladder-across      the same, the loggers at opposite ends of the rails
//   diamonds           diamonds in series: two equal ways through each
//   loops-on-path      a chain with a loop on its way every 10 pipes: a
//                      short way and a long way round
//   loops-beside-path  a chain with a loop hung beside it every 10 pipes
//   grid               a square street grid, the loggers at opposite corners
class CMeshShape
{
public:
    enum class Kind { Ladder, LadderAcross, Diamonds, LoopsOnPath, LoopsBesidePath, Grid };

    // Every pipe of a shape is of a cast-iron main of 100-150 mm, ids the
    // pipe-materials tables hold, its velocity typed as the 1250 m/s the
    // shipped tables give it: the simulated travel times use exactly that,
    // whatever tables a user has.
    static constexpr int kMaterialId = 2;
    static constexpr int kDiameterId = 62;
    static constexpr float kVelocity = 1250.0f;
    // A pipe of the main between the two ends.
    static PipeRecord MainPipe(const PipeEnd& a, const PipeEnd& b, float length);

    static QStringList Names();
    static std::optional<Kind> FromName(const QString& name);
    static QString Name(Kind kind);

    // Adds about `pipes` pipes of the shape, each `length` long, with logger
    // `first` at one end and `second` at the other, and places its joins in
    // rows. Returns how many pipes the shortest path between the loggers
    // crosses.
    static int Add(CPipeNetwork& network, Kind kind, int pipes, const QByteArray& first, const QByteArray& second,
                   float length);
};
