#pragma once

#include <QString>

class QWidget;

// The folder chooser as a modal dialog: DoModal gives 1 (IDOK) with the
// chosen folder in GetPath(), -1 when the user cancelled, and 2 (IDCANCEL)
// when a typed path is not a folder and the user chose to go on anyway.
class CFolderDialog
{
public:
    CFolderDialog(const QString& title, const QString& initialFolder = QString(), QWidget* parent = nullptr);
    virtual ~CFolderDialog() = default;

    int DoModal();
    QString GetPath() const { return m_path; }

protected:
    // Asked when the path given is not a folder: true closes the chooser,
    // false keeps it open.
    virtual bool OnValidateFailed(const QString& path);

private:
    QString m_title;
    QString m_initialFolder;
    QWidget* m_parent;
    QString m_path;
};
