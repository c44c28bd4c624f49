#pragma once

#include "document/PipeVelocitySource.h"

#include <memory>

class CPipeVelocityTbl;
class CSoundVelocityLookupTbl;

// The pipe network's database velocities read from the pipe-materials data
// source: the velocity table of the job's unit gives the lookup key of a
// material and diameter range, the lookup table the velocity in that unit.
class CPipeDatabaseVelocities : public PipeVelocitySource
{
public:
    CPipeDatabaseVelocities();
    ~CPipeDatabaseVelocities() override;

    // False, with "An exception occured whilst opening data sources: ...",
    // when either table cannot be read.
    bool Open(QString* error) override;
    QString FailureReason() const override { return m_failureReason; }
    std::optional<float> Velocity(qint32 materialId, qint32 diameterRangeId, QString* why) override;
    void Close() override;

    // The velocity of the material and diameter range from these open
    // tables, in the job's unit; none, with `why` naming the row, when the
    // tables lack it or refused it.
    static std::optional<float> TableVelocity(CPipeVelocityTbl& velocities, CSoundVelocityLookupTbl& lookup,
                                              qint32 materialId, qint32 diameterRangeId, QString* why);

private:
    std::unique_ptr<CPipeVelocityTbl> m_velocities;
    std::unique_ptr<CSoundVelocityLookupTbl> m_lookup;
    QString m_failureReason;
};
