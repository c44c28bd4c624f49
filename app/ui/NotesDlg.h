#pragma once

#include <QDialog>

class CBellvaneDoc;
class QPlainTextEdit;
class QToolButton;

// The job's note pad: free text kept with the job and saved in its file.
// Modeless and resizable; the close box and Esc only hide it. While pinned it
// stays on screen; an unpinned pad hides when it loses activation, and the
// note pad command shows it again. Three buttons paste the logger names of
// the correlation window that last had the focus.
class CNotesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kEditId = 257;
    static constexpr int kPinId = 1231;
    static constexpr int kFirstNameId = 1233;
    static constexpr int kBothNamesId = 1232;
    static constexpr int kSecondNameId = 1234;
    static constexpr int kWordCaption = 24;
    static constexpr int kWordCorrelation = 232;
    static constexpr int kButtonStrip = 20;

    // Shown at once, at the top right of the desktop, with the job's text.
    CNotesDlg(CBellvaneDoc& document, QWidget* parent);

    QPlainTextEdit* Edit() const { return m_edit; }
    bool IsPinned() const { return m_pinned; }
    void SetPinned(bool pinned);
    // Shows the pad again and gives it the activation.
    void ShowPad();

    // 0 the first logger's name, 1 the second's, 2 both; nothing unless the
    // last focused correlation window is still open and enabled.
    void PasteIntoNote(int mode);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addButton(int id, const QString& text, int mode);
    void onTextEdited();

    CBellvaneDoc& m_document;
    QPlainTextEdit* m_edit = nullptr;
    QToolButton* m_pin = nullptr;
    bool m_pinned = true;
};
