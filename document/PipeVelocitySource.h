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
    // Why the last Open failed, in words for a line that names the tables'
    // file already; empty where there are none.
    virtual QString FailureReason() const { return QString(); }
    // Nothing when no row or lookup entry gives it; `why` then says which
    // row the tables lack, or which row that would give it they hold no
    // number in.
    virtual std::optional<float> Velocity(qint32 materialId, qint32 diameterRangeId, QString* why) = 0;
    virtual void Close() = 0;
};
