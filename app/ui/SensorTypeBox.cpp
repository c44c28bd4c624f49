/*
 * Fills a combo box whose item order must match the setting's numbering.
 */
#include "app/ui/SensorTypeBox.h"

#include "app/ui/AppWords.h"

CSensorTypeBox::CSensorTypeBox(QWidget* parent) : QComboBox(parent)
{
    for (int word : {137, 138, 139, 569})
        addItem(AppWord(word));
}
