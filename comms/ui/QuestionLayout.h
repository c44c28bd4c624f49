#pragma once

#include <QString>
#include <QStyle>

class QDialog;
class QDialogButtonBox;
class QLabel;

// A word-table text decoded for a window.
QString DialogWord(int number);

// Lays a small question out: the icon beside the wrapping message, the
// buttons below. Returns the message's label.
QLabel* LayOutQuestion(QDialog& dialog, QStyle::StandardPixmap icon, const QString& message,
                       QDialogButtonBox* buttons);
