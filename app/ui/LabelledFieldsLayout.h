#pragma once

#include <QList>
#include <utility>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// OK and Cancel of a small dialog of labelled fields.
struct DialogButtons
{
    QPushButton* ok;
    QPushButton* cancel;
};

// Lays out `dialog` as rows of a label (right-aligned) before its field,
// with OK (the default button) over Cancel at the right. Cancel rejects the
// dialog; the caller connects OK to its own check.
DialogButtons LayOutLabelledFields(QDialog& dialog, const QList<std::pair<QLabel*, QWidget*>>& rows);
