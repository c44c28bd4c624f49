#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;

// Shows the names under which the waveform window will write its WAV files
// and lets the user move them all to another folder before they are written.
// The names and the end of their folder part belong to the caller and are
// changed in place.
class CCreateWavFilesDlg : public QDialog
{
    Q_OBJECT

public:
    // Word-table texts of the dialog.
    static constexpr int kWordTitle = 531;
    static constexpr int kWordExplanation = 532;
    static constexpr int kWordOk = 447;
    static constexpr int kWordCancel = 448;
    static constexpr int kWordChangeFolder = 533;
    static constexpr int kWordFolderTitle = 534;

    CCreateWavFilesDlg(QStringList& names, int& folderEnd, QWidget* parent = nullptr);

    QTreeWidget* GetList() const { return m_list; }
    QPushButton* GetChangeFolderButton() const { return m_changeFolder; }
    // Button 1311: asks for a folder and moves every name into it.
    void OnChangeFolder();
    void FillList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitColumn();

    QTreeWidget* m_list;
    QStringList& m_names;
    int& m_folderEnd;
    QLabel* m_explanation;
    QPushButton* m_changeFolder;
};
