#pragma once

#include "platform/odbc/DatabaseException.h"

namespace tw::odbc {

// The data source was read, but a table holds a value its column cannot
// take (a word where a number belongs): the text names the table, the
// column and the value.
class FieldValueException : public DatabaseException
{
public:
    using DatabaseException::DatabaseException;
};

}
