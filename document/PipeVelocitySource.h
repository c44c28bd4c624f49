#pragma once

#include <QString>

#include <optional>

// The sound velocities of the pipe-materials tables, by material id and
// diameter-range id, in the job's velocity unit. The pipe network asks it
// whenever database velocities are refreshed.
class PipeVelocitySource
{
public:
    virtual ~PipeVelocitySource() = default;

    // False, with the reason, when the tables cannot be read.
    virtual bool Open(QString* error) = 0;
    // Nothing when no row or lookup entry matches.
    virtual std::optional<float> Velocity(qint32 materialId, qint32 diameterRangeId) = 0;
    virtual void Close() = 0;
};
