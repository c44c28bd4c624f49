#pragma once

#include "common/DisplayTextArguments.h"
#include "platform/text/CheckedFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Sentences of boxes made from word texts whose %s conversions stand for
// names (paths, logger identities, dates, system error texts): a word's
// bytes are Windows-1252 while a name may hold any character, so each name
// goes in only after the word has been filled through the checked formatter
// and decoded. A translation whose conversions do not match shows its text
// with the names after it, as every checked format does.
namespace tw::words {

// Word `number` of the program's table as its Windows-1252 bytes; "*****"
// when there is no table or no such text.
QByteArray ProgramWord(int number);

// The word decoded with its first `count` conversions (at most five) made
// %1, %2... for QString::arg, where code that fills its own texts that way
// takes a word in their place.
QString ArgumentFormat(QByteArrayView word, int count);

template <typename... Names>
QString WordSentence(QByteArrayView word, const Names&... names)
{
    DisplayTextArguments texts;
    // A braced list is filled in order: each name takes its own place.
    return texts.Fill(tw::text::formatChecked(word, {tw::text::FormatArgument(texts.Add(QString(names)))...}));
}

}
