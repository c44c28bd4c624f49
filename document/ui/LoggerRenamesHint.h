#pragma once

#include "document/TopographyTextFile.h"

#include <QObject>

#include <utility>

// Goes with the document's kHintLoggersChanged when loggers were renamed:
// the renames, for a view that holds names of its own (the exhaustive
// matrix's pairs) to follow them. Views that read the job afresh need not
// look at it.
class CLoggerRenamesHint : public QObject
{
public:
    explicit CLoggerRenamesHint(tw::document::LoggerRenames renames) : m_renames(std::move(renames)) {}

    const tw::document::LoggerRenames& GetRenames() const { return m_renames; }

private:
    tw::document::LoggerRenames m_renames;
};
