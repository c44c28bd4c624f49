/*
 * Runs the folder chooser in a loop until the user picks an existing folder, cancels, or agrees to
 * leave with a path that is no folder; each new round starts from the path just refused.
 */
#include "common/ui/FolderDialog.h"

#include "common/WordSentence.h"
#include "platform/ui/MessageService.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace tw::ui;

namespace {

constexpr int kWordPathNotValid = 827;

}

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent)
    : m_title(title), m_initialFolder(initialFolder), m_parent(parent)
{
}

int CFolderDialog::DoModal()
{
    QString start = m_initialFolder;
    for (;;) {
        const QString chosen = messageService().chooseFolder(m_title, start, m_parent);
        if (chosen.isEmpty())
            return -1;
        if (QFileInfo(chosen).isDir()) {
            // Only this outcome stores a path; cancelling or giving up leaves m_path as it was.
            m_path = chosen;
            return IDOK;
        }
        if (OnValidateFailed(chosen))
            return IDCANCEL;
        start = chosen;
    }
}

bool CFolderDialog::OnValidateFailed(const QString&)
{
    // Yes closes the chooser; with any other answer DoModal asks again.
    return messageService().showMessage(QCoreApplication::applicationName(),
                                        tw::words::WordSentence(tw::words::ProgramWord(kWordPathNotValid)),
                                        MessageButtons::YesNo, MessageIcon::Question, m_parent) == IDYES;
}
