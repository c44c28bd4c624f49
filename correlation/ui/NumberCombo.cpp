/*
 * Refills a combo box with consecutive numbers from 1 and restores the selection.
 */
#include "correlation/ui/NumberCombo.h"

#include <QComboBox>

void FillNumberCombo(QComboBox& list, int count, int selected)
{
    list.clear();
    for (int number = 1; number <= count; ++number)
        list.addItem(QString::number(number));
    // With 4 entries, selected 3 gives index 2; selected 6 gives -1, which leaves no entry chosen.
    list.setCurrentIndex(selected - 1 < list.count() ? selected - 1 : -1);
}
