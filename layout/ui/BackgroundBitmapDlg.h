#pragma once

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QLineEdit;

// The Pipe Layout Background Bitmap dialog: the picture shown behind the
// layout, whether it is shown, and its size in percent across and down.
// OK checks both percentages (1 to 1000), that a shown picture exists, and
// that the path fits the job's 256-byte field.
class CBackgroundBitmapDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWordCaption = 340;
    static constexpr int kWordFile = 341;
    static constexpr int kWordHorizontal = 342;
    static constexpr int kWordVertical = 343;
    static constexpr int kWordGroup = 344;
    static constexpr int kWordSize = 345;
    static constexpr int kWordBrowse = 346;
    static constexpr int kWordDisplay = 347;
    static constexpr int kWordOk = 447;
    static constexpr int kWordCancel = 448;
    // The boxes of values the dialog refuses: caption "Error"; "%s is not a
    // valid percentage...", "%s does not exist", "%s is longer than %d
    // characters".
    static constexpr int kWordError = 229;
    static constexpr int kWordNotAPercentage = 804;
    static constexpr int kWordNoSuchFile = 805;
    static constexpr int kWordPathTooLong = 806;
    static constexpr int kMaxPercent = 1000;

    CBackgroundBitmapDlg(bool show, int horizontalPercent, int verticalPercent, const QByteArray& path,
                         QWidget* parent = nullptr);

    // In and out.
    bool m_show = false;
    int m_horizontalPercent = 100;
    int m_verticalPercent = 100;
    QByteArray m_path; // file-system encoding

    void OnInitDialog();
    int exec() override;
    void accept() override;
    void OnBrowse();
    // Leaving a percentage edit: a bad text is reported and the member's
    // value put back.
    void OnPercentEditDone(QLineEdit* edit, int& member);

    // An optional sign and digits, with blanks around them: the number;
    // false for anything else.
    static bool ParsePercentText(const QString& text, long& value);

    QLineEdit* PathEdit() const { return m_pathEdit; }
    QLineEdit* HorizontalEdit() const { return m_horizontalEdit; }
    QLineEdit* VerticalEdit() const { return m_verticalEdit; }
    QCheckBox* ShowCheck() const { return m_showCheck; }

private:
    // The edit's percentage, normalised in the edit; 0, with the error
    // shown and the fallback put back, when it is not one.
    int ParsePercent(QLineEdit* edit, int fallback);
    // The error box of word `word`: the refused value, shown as typed, and
    // the limit it passed, for a word that names one (`limit` above 0).
    void ShowError(int word, const QString& value, int limit = 0);

    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_horizontalEdit = nullptr;
    QLineEdit* m_verticalEdit = nullptr;
    QCheckBox* m_showCheck = nullptr;
};
