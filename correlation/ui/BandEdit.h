#pragma once

#include <QLineEdit>

// The edit of a band edge, in hertz. However narrow its window, it stays wide
// enough to show the widest edge it can hold whole: a squeezed edit scrolls
// its text and shows "400" for 2400.
class CBandEdit : public QLineEdit
{
public:
    explicit CBandEdit(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    // The width that shows `text` whole in the edit's font, frame and margins.
    int WidthFor(const QString& text) const;
};
