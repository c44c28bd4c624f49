/*
 * Cuts a text into fields by peeling off the first one and repeating that step on what is left;
 * the full list and a single field by index are both made this way.
 */
#include "document/StringTokenizer.h"

CStringTokenizer::CStringTokenizer(const QByteArray& text)
    : m_text(text)
{
}

CStringTokenizer::CStringTokenizer(const char* text)
    : m_text(text)
{
}

int CStringTokenizer::Find(const QByteArray& text, char character)
{
    return static_cast<int>(text.indexOf(character));
}

int CStringTokenizer::CountTokens(char separator) const
{
    return 1 + static_cast<int>(m_text.mid(1).count(separator));
}

bool CStringTokenizer::SplitFirst(QByteArray& head, QByteArray& tail, char separator) const
{
    if (m_text.isEmpty())
        return false;
    qsizetype start = 0;
    while (start < m_text.size() && m_text[start] == separator)
        ++start;
    const QByteArray rest = m_text.mid(start);
    const int end = Find(rest, separator);
    if (end < 0) {
        head = rest;
        tail.clear();
    } else {
        head = rest.left(end);
        // The tail keeps its separator: "a,b," leaves ",b," and then ",", which is not empty yet
        // and so yields one last, empty field.
        tail = rest.mid(end);
    }
    return true;
}

QList<QByteArray> CStringTokenizer::GetTokens(char separator) const
{
    QList<QByteArray> tokens;
    QByteArray text = m_text;
    QByteArray head;
    QByteArray tail;
    // This ends because a head followed by a separator holds at least one character, so each tail
    // is shorter than the text before it.
    while (CStringTokenizer(text).SplitFirst(head, tail, separator)) {
        tokens.append(head);
        text = tail;
    }
    return tokens;
}

QByteArray CStringTokenizer::GetToken(qint16 index, char separator) const
{
    const QList<QByteArray> tokens = GetTokens(separator);
    return index >= 0 && index < tokens.size() ? tokens[index] : QByteArray();
}
