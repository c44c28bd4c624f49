#pragma once

#include <QByteArray>
#include <QList>

// Cuts a text into fields at a separator character. Runs of separators act
// as one and separators at the start are dropped, so "a,,b" and ",a,b" both
// give the fields a and b. The tokenizer keeps its own copy of the text and
// never changes it.
class CStringTokenizer
{
public:
    explicit CStringTokenizer(const QByteArray& text);
    explicit CStringTokenizer(const char* text);
    virtual ~CStringTokenizer() = default;

    // Index of the first `character` in `text`, or -1.
    static int Find(const QByteArray& text, char character);

    // 1 plus the separators at positions 1 and later: a leading separator
    // does not count, and an empty text gives 1.
    int CountTokens(char separator) const;

    // The first field and the rest of the text from the separator after it
    // on. A text without a separator is all head; false for an empty text.
    // Called again on the tail it yields the next field.
    bool SplitFirst(QByteArray& head, QByteArray& tail, char separator) const;

    // Field `index` as SplitFirst yields them one by one (a separator at the
    // very end gives an empty last field); empty past the last field.
    QByteArray GetToken(qint16 index, char separator) const;

    // Every field SplitFirst yields, in order.
    QList<QByteArray> GetTokens(char separator) const;

private:
    QByteArray m_text;
};
