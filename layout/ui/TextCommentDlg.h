#pragma once

#include <QByteArray>
#include <QDialog>

class QComboBox;
class QPlainTextEdit;

// The Text Comment dialog: the text of a comment on the layout and the way
// it is turned. The text is kept as the job keeps it: Windows-1252 bytes,
// at most 1024 of them, line breaks as CR LF; OK refuses a text that is
// longer or holds characters that encoding has not got.
class CTextCommentDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxTextBytes = 1024;
    static constexpr int kWordCaption = 71;
    static constexpr int kWordOrientation = 473;
    static constexpr int kWordHorizontal = 474;
    static constexpr int kWordVertical = 475;
    static constexpr int kWordOk = 447;
    static constexpr int kWordCancel = 448;
    static constexpr int kWordError = 229;
    // "The text is longer than %d characters or holds characters that
    // cannot be saved."
    static constexpr int kWordTextRefused = 811;

    explicit CTextCommentDlg(QWidget* parent = nullptr);

    // In and out: the comment's text (Windows-1252, CR LF) and its
    // orientation in degrees.
    QByteArray m_text;
    int m_orientation = 0;

    // Fills the controls from the members; exec() does it too.
    void OnInitDialog();
    int exec() override;
    void accept() override;

    QComboBox* OrientationList() const { return m_orientationList; }
    QPlainTextEdit* TextEdit() const { return m_textEdit; }

    // The text as the job stores it; false when Windows-1252 cannot hold
    // a character of it or it is longer than the job keeps.
    static bool EncodeCommentText(const QString& text, QByteArray& bytes);

private:
    void OnOrientationChanged(int index);

    QComboBox* m_orientationList = nullptr;
    QPlainTextEdit* m_textEdit = nullptr;
};
