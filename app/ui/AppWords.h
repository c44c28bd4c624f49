#pragma once

#include "common/WordSentence.h"
#include "platform/odbc/ReasonTexts.h"
#include "platform/ui/DataExchange.h"

#include <QByteArray>
#include <QString>

// A word-table text decoded for showing; "*****" when the table has none.
QString AppWord(int number);
// The same as the table's Windows-1252 bytes, for formats and sums.
QByteArray AppWordBytes(int number);
// The caption of the suite's boxes: the product name, a blank and a word.
QString AppCaption(int word);
// The product name from the settings.
QString AppProductName();
// A word text filled with names (paths, identities, dates) shown as they are.
template <typename... Names>
QString AppSentence(int number, const Names&... names)
{
    return tw::words::WordSentence(AppWordBytes(number), names...);
}

// The field checks' standard texts in the program's words.
QString StandardCheckText(tw::ui::DataExchange::Check check, const QStringList& values);

// The data-source layer's reasons in the program's words.
QString DatabaseReasonText(tw::odbc::Reason reason);
