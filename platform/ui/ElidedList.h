#pragma once

#include <QComboBox>

namespace tw::ui {

// A drop-down list that asks for the width of its longest entry but makes
// do with a few characters: a window that cannot be that wide (an entry
// longer than the screen is wide) keeps its buttons on the screen, and the
// current entry ends in "…". The whole entry shows where the mouse rests on
// the list, and in the drop-down, which wraps an entry too wide for it.
class ElidedList : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidedList(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The drop-down takes its height from its entries as they wrap at the
    // width it opens at: laid out first at that width, it opens as tall as
    // they are rather than as tall as they were in a narrower list.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The width the current entry is drawn in.
    int TextRoom() const;
    // Whether the current entry shows cut.
    bool IsCut() const;
    // The tooltip of the list as it stands: the whole current entry when it
    // shows cut, else none.
    QString WholeEntryTip() const;
};

}
