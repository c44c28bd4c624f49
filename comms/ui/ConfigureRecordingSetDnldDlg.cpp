/*
 * Edits the download choice and job file of one recording set. The constructor fills the controls
 * from the caller's row, and OnOK writes them back to that same row. JobFileFor turns the typed
 * text into a full path on the way, so the row receives the completed path and not the text as
 * typed.
 */
#include "comms/ui/ConfigureRecordingSetDnldDlg.h"

#include "comms/ui/DownloadRecordingSetsDlg.h"
#include "comms/ui/QuestionLayout.h"
#include "comms/ui/RecordingSetRow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWordCaption = 625;
constexpr int kWordDownload = 626;
constexpr int kWordFileLabel = 627;
constexpr int kWordBrowse = 346;
constexpr int kWordOk = 447;
constexpr int kWordCancel = 448;

constexpr char kJobExtension[] = ".twd";

}

// The row is held by reference, so it must outlive the dialog.
CConfigureRecordingSetDnldDlg::CConfigureRecordingSetDnldDlg(RecordingSetRow& row, QWidget* parent)
    : QDialog(parent)
    , m_row(row)
{
    setWindowTitle(DialogWord(kWordCaption));
    auto* group = new QGroupBox(row.dateTime, this);
    m_download = new QCheckBox(DialogWord(kWordDownload), group);
    m_download->setChecked(row.download);
    auto* label = new QLabel(DialogWord(kWordFileLabel), group);
    m_file = new QLineEdit(row.path, group);
    m_file->setMinimumWidth(420);
    // Typing the name is the only way in: no file chooser yet.
    m_browse = new QPushButton(DialogWord(kWordBrowse), group);
    m_browse->setEnabled(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(m_download);
    inGroup->addWidget(label);
    inGroup->addLayout(fileRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(DialogWord(kWordOk), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(DialogWord(kWordCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // The button leads to OnOK and not straight to accept(), so that a missing file name can keep
    // the dialog open.
    connect(ok, &QPushButton::clicked, this, &CConfigureRecordingSetDnldDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

QString CConfigureRecordingSetDnldDlg::JobFileFor(const QString& typed, const QString& folder)
{
    // Only the file's own name is lower-cased: the folders above it are
    // named as they are on disk.
    const QFileInfo given(typed);
    // With the folder "/jobs", "Run1" becomes "/jobs/run1.twd" and "Data/Run1" becomes
    // "/jobs/Data/run1.twd". Lower-casing comes before the extension test, so "A.TWD" is
    // recognised and gets no second extension.
    QString name = given.fileName().toLower();
    if (!name.endsWith(QLatin1String(kJobExtension)))
        name += QLatin1String(kJobExtension);
    const QString relative = typed.contains(QLatin1Char('/')) ? given.path() + QLatin1Char('/') + name : name;
    // filePath() returns an absolute path unchanged, so `folder` matters only for relative names;
    // cleanPath() then resolves parts such as "..".
    return QDir::cleanPath(QDir(folder).filePath(relative));
}

void CConfigureRecordingSetDnldDlg::OnOK()
{
    m_row.download = m_download->isChecked();
    // Trimming makes a name of blanks count as empty. "Data/" has no file name either, and both
    // return before the path in the row is touched.
    const QString typed = m_file->text().trimmed();
    // A folder alone names no file.
    if (QFileInfo(typed).fileName().isEmpty())
        return;
    m_row.path = JobFileFor(typed, CDownloadRecordingSetsDlg::DefaultFolder());
    m_file->setText(m_row.path);
    accept();
}
