#pragma once

#include "common/WordTable.h"

#include <QByteArray>
#include <QString>

// The word-table texts of the layout's windows: raw bytes, and decoded for
// showing; the missing-text marker when the program has no word table.
inline QByteArray LayoutWordBytes(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetString(number) : QByteArray(CWordTable::kMissingText);
}

inline QString LayoutWord(int number)
{
    const CWordTable* words = GetWordTable();
    return words ? words->GetDisplayString(number) : QString::fromLatin1(CWordTable::kMissingText);
}
