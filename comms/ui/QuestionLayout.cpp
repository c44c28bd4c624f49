/*
 * Helpers shared by the dialogs and windows here: one turns word-table entries into displayable
 * text, the other builds the common icon, message and buttons arrangement.
 */
#include "comms/ui/QuestionLayout.h"

#include "document/ModelServices.h"
#include "platform/text/Cp1252.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;
constexpr int kMessageWidth = 320;

}

// Word-table texts are Windows-1252 bytes; decoding them as UTF-8 would garble accented letters.
QString DialogWord(int number)
{
    return tw::text::decodeCp1252(tw::document::WordText(number));
}

QLabel* LayOutQuestion(QDialog& dialog, QStyle::StandardPixmap icon, const QString& message,
                       QDialogButtonBox* buttons)
{
    auto* picture = new QLabel(&dialog);
    picture->setPixmap(dialog.style()->standardIcon(icon).pixmap(kIconSize, kIconSize));
    auto* text = new QLabel(message, &dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(kMessageWidth);
    auto* row = new QHBoxLayout;
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    // Installs the dialog's top-level layout, so the dialog must not have one yet. Adding the
    // buttons makes them the dialog's children.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    return text;
}
