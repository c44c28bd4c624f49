#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "document/LayoutPoint.h"
#include "tools/demojob/MeshShape.h"

#include <map>
#include <optional>

class CPipeNetwork;

// Makes a job file that shows what the program does without any logger at
// hand: four loggers on a small water-main network shaped like a T (or, for
// timing runs, any number of loggers along one main), each holding
// recordings of one leak.
//
//     101 ---p0--- 102 ---p1--- join 0 ---p2--- 103
//                                  |
//                                  p3
//                                  |
//                                 104
//
// The leak is band-limited noise that reaches every logger along the pipes,
// each pipe at its own sound velocity, so the delay of a logger's copy is its
// travel time from the leak; every logger adds independent noise of its own
// (the ground, traffic, its amplifier). Delays are rounded to whole samples.
class CDemoJobMaker
{
public:
    struct Options
    {
        // Index of the leaking pipe and the leak's distance from the pipe's
        // first end (metres).
        int leakPipe = 1;
        float leakOffset = 90.0f;
        // Recording times (one recording a logger at each).
        int recordingCount = 2;
        double seconds = 10.0;
        int sampleRate = 4800;
        // Standard deviation of each logger's own noise over the leak's.
        double noiseToSignal = 1.0;
        unsigned seed = 1;
        // Without a layout the loggers stand on no pipe: the program then
        // generates a survey sweep. Without recordings there is nothing to
        // correlate.
        bool withLayout = true;
        // The T's pipes take their velocities from the pipe-materials
        // tables as the job opens, instead of the typed ones.
        bool velocitiesFromTables = false;
        bool withRecordings = true;
        // From 2 on: that many loggers along one cast-iron main instead of
        // the T, chainPipeLength metres apart.
        int chainLoggers = 0;
        float chainPipeLength = 150.0f;
        // From 2 on: that many more joins, each joined to every other by a
        // long pipe, between the first pipe's join end and the last logger.
        // They give the loggers countless longer paths and change nothing
        // of the shortest ones the leak noise travels.
        int meshJoins = 0;
        // Recordings whose sample rate says 0: none can be correlated.
        bool rateZero = false;
        // With a main of two loggers: the main laid as a meshed network of
        // about shapePipes pipes of this shape (see CMeshShape), its
        // shortest path between the loggers as long as the main.
        std::optional<CMeshShape::Kind> shape;
        int shapePipes = 2000;
    };

    struct Pipe
    {
        QByteArray endA; // a logger ID, or "J0" for the join
        QByteArray endB;
        float length = 0;       // metres
        float velocity = 0;     // metres per second, typed
        int materialId = 0;     // of the pipe-materials tables
        int diameterId = 0;     // of the pipe-materials tables
    };

    // The T network with the default leak.
    CDemoJobMaker();
    explicit CDemoJobMaker(const Options& options);

    // The T network's pipes, for the tests that check positions on it.
    static const QList<Pipe>& Pipes();
    const QList<Pipe>& GetPipes() const { return m_pipes; }
    const QList<QByteArray>& GetLoggerIds() const { return m_loggerIds; }

    // Whether the pipes between two loggers all carry sound at one velocity.
    // Across pipes of different velocities the program uses their
    // length-weighted mean, which places a leak a little off; a test of
    // position uses pairs of one velocity.
    bool HasOneVelocity(const QByteArray& first, const QByteArray& second) const;

    // The leak as a line of text: the leaking pipe's ends and the distance
    // from its first end.
    QString DescribeLeak() const;
    // The times every logger recorded at, as the program names recordings,
    // separated by "; " (none without recordings).
    QString DescribeRecordingTimes() const;
    // Seconds the leak's sound takes to reach a logger along the pipes.
    double TravelTime(const QByteArray& loggerId) const;

    // Writes the job through the job document; false, with the reason in
    // `error`, when the options are out of range or the file cannot be written.
    bool Write(const QString& path, QString* error) const;

private:
    // Recordings start here, an hour apart.
    static QDateTime FirstRecordingStart();

    bool Check(QString* error) const;
    void AddMesh(CPipeNetwork& network) const;
    void AddShape(CPipeNetwork& network) const;

    Options m_options;
    QList<Pipe> m_pipes;
    QList<QByteArray> m_loggerIds;
    std::map<QByteArray, CLayoutPoint> m_places;
};
