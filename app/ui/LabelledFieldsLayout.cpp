/*
 * Builds the common frame of a small dialog: a grid of labels and fields on the left, a button
 * column on the right.
 */
#include "app/ui/LabelledFieldsLayout.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog must not have a layout yet. Installing the layout makes the dialog the parent of the
// labels and fields, as it already is of the buttons. The buttons are returned without text.
DialogButtons LayOutLabelledFields(QDialog& dialog, const QList<std::pair<QLabel*, QWidget*>>& rows)
{
    auto* fields = new QGridLayout;
    for (int row = 0; row < rows.size(); ++row) {
        rows[row].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(rows[row].first, row, 0);
        fields->addWidget(rows[row].second, row, 1);
    }
    // Extra width goes to the fields, while the labels keep their own width.
    fields->setColumnStretch(1, 1);
    const DialogButtons buttons {new QPushButton(&dialog), new QPushButton(&dialog)};
    buttons.ok->setDefault(true);
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout;
    column->addWidget(buttons.ok);
    column->addWidget(buttons.cancel);
    // The stretch keeps both buttons at the top when the rows are taller.
    column->addStretch();
    auto* layout = new QHBoxLayout(&dialog);
    layout->addLayout(fields, 1);
    layout->addLayout(column);
    return buttons;
}
