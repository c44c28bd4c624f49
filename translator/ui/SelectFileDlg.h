#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;

// "Select File To Translate": a folder and the English masters in it
// ("????word.eng" with a sound header), by base name and description.
class CSelectFileDlg : public QDialog
{
    Q_OBJECT

public:
    CSelectFileDlg(const QString& folder, QWidget* parent = nullptr);

    // After OK: the chosen base name (upper-cased) and the folder.
    QString GetFileName() const { return m_fileName; }
    QString GetFolder() const { return m_folder; }

    // For tests and the Browse button.
    void SetFolder(const QString& folder);
    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QTreeWidget* FileList() const { return m_list; }

    void FillFileList();
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sizeColumns();
    void OnBrowse();

    QString m_folder;
    QString m_fileName;
    QLineEdit* m_folderEdit;
    QTreeWidget* m_list;
};
