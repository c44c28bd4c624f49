#include "document/PipeDatabaseVelocities.h"

#include "document/PipeDatabase.h"
#include "document/PipeVelocityTbl.h"
#include "document/SoundVelocityLookupTbl.h"
#include "platform/odbc/DatabaseException.h"

CPipeDatabaseVelocities::CPipeDatabaseVelocities()
    : m_velocities(std::make_unique<CPipeVelocityTbl>()), m_lookup(std::make_unique<CSoundVelocityLookupTbl>())
{
}

CPipeDatabaseVelocities::~CPipeDatabaseVelocities() = default;

bool CPipeDatabaseVelocities::Open(QString* error)
{
    try {
        // The velocity table follows the job's unit as it is opened.
        m_lookup->Open();
        m_velocities->Open();
        return true;
    } catch (const tw::odbc::DatabaseException& exception) {
        Close();
        if (error)
            *error = tw::document::DatabaseExceptionText(exception);
        return false;
    }
}

std::optional<float> CPipeDatabaseVelocities::Velocity(qint32 materialId, qint32 diameterRangeId)
{
    int key = 0;
    float velocity = 0;
    if (!m_velocities->FindVelocityKey(materialId, diameterRangeId, key) || !m_lookup->LookupVelocity(key, velocity))
        return std::nullopt;
    return velocity;
}

void CPipeDatabaseVelocities::Close()
{
    m_velocities->Close();
    m_lookup->Close();
}
