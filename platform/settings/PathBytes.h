#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File names as the system gives them: bytes. Every path is a text in the
// toolkit, and a name whose bytes are not that text's encoding (UTF-8) reads
// as another name, of a file that may not exist or may be another one: such
// a name is used by its bytes where the suite holds bytes, and refused with
// its line where it would become a text.
namespace tw::settings {

// Whether the bytes are UTF-8 text that gives the same bytes back; an empty
// name is.
bool IsPathText(const QByteArray& bytes);

// The bytes of a name as a text to show: those that are no UTF-8 as \xNN.
QString ShownPath(const QByteArray& bytes);

// The bytes as a text that keeps them all: each byte that is no UTF-8 as
// the character U+DC00 plus the byte (U+DC80 to U+DCFF, lone surrogates that
// no UTF-8 text holds), where a decoding would make it U+FFFD.
QString TextKeepingBytes(QByteArrayView bytes);

// The bytes of a text of TextKeepingBytes() that keeps some: those as they
// were, every other character as UTF-8; nothing for a text that keeps none.
std::optional<QByteArray> KeptBytes(const QString& text);

// That the name of `what` (for instance "the pipe-materials database") is
// not UTF-8 text, naming it as ShownPath shows it; empty when it is text.
QString PathNotTextReason(const QByteArray& bytes, const QString& what);

// The folder of the running program, as the bytes the system names it
// with; empty where the system does not say.
QByteArray ProgramFolderBytes();

}
