#pragma once

#include <QString>

#include <stdexcept>

namespace tw::odbc {

// A data source or a table that could not be read. Thrown by RecordSet::Open
// and caught by its users, who show the text to the user.
class DatabaseException : public std::runtime_error
{
public:
    explicit DatabaseException(const QString& errorMessage)
        : std::runtime_error(errorMessage.toStdString()), m_errorMessage(errorMessage)
    {
    }

    const QString& GetErrorMessage() const { return m_errorMessage; }

private:
    QString m_errorMessage;
};

}
