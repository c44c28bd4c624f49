#pragma once

#include <QDialog>

class QCheckBox;

// The Pipe Layout Warning: more than one path joins the two loggers of a
// pair. Its check box switches the warning on or off ("Multiple Path
// Warnings"); OK stores it in the settings and writes them.
class CPipeLayoutWarningDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWordMessage = 373;
    static constexpr int kWordCaption = 374;
    static constexpr int kWordShowAgain = 31;
    static constexpr int kWordOk = 447;

    explicit CPipeLayoutWarningDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    int exec() override;
    void accept() override;

    QCheckBox* ShowAgainCheck() const { return m_showAgain; }

private:
    QCheckBox* m_showAgain = nullptr;
};
