#include "common/WordSentence.h"

#include "common/WordTable.h"

namespace tw::words {

QByteArray ProgramWord(int number)
{
    const CWordTable* table = GetWordTable();
    return table ? table->GetString(number) : QByteArray(CWordTable::kMissingText);
}

}
