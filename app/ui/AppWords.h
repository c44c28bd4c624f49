#pragma once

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
