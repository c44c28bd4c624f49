#pragma once

#include "document/TopographyTextFile.h"

#include <QDialog>

class CBellvaneDoc;
namespace tw::grid {
class GridCtrl;
}

// The Change Pipe Layout Logger Identities dialog: every logger of the job
// with its identity, old and new, in a grid; the user types the new ones.
// OK accepts only identities the job file can keep and tell apart: at most
// 8 characters, starting with a letter or digit (not '0', which a reload
// strips), without ',' or control characters, and no two alike (but for
// an unplaced logger's own identity, given to another).
class CLoggerIdentitiesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWordCaption = 350;
    static constexpr int kWordOldIdentity = 348;
    static constexpr int kWordNewIdentity = 349;
    static constexpr int kWordRepeated = 406;
    static constexpr int kWordInvalid = 407;
    static constexpr int kWordError = 229;
    static constexpr char kArrow[] = "->";
    static constexpr int kWordOk = 447;
    static constexpr int kWordCancel = 448;
    static constexpr int kMaxIdentityLength = 8;

    explicit CLoggerIdentitiesDlg(CBellvaneDoc* document, QWidget* parent = nullptr);

    // Fills the grid from the job; exec() does it too.
    void OnInitDialog();
    int exec() override;
    void accept() override;

    // The renames of the rows, in row order, after OK.
    const tw::document::LoggerRenames& GetRenames() const { return m_renames; }
    tw::grid::GridCtrl* Grid() const { return m_grid; }

    // Why a new identity is refused: 0 when it is accepted, else the word
    // that says so.
    static int CheckIdentity(const QByteArray& identity, const tw::document::LoggerRenames& earlier);
    // Shorter identities first, then by their bytes: 9 before 10.
    static bool IdentityLess(const QByteArray& first, const QByteArray& second);

    // The dialog over the job and, on OK, the renames done; true when the
    // job changed.
    static bool ChangeIdentities(CBellvaneDoc& document, QWidget* parent);

private:
    // An unplaced logger that keeps its identity takes no place on the
    // layout: another logger may be renamed to that identity, as when a
    // rename is undone while the recordings still stand under the identity
    // it gave up.
    bool YieldsIdentity(const tw::document::LoggerRename& rename) const;

    CBellvaneDoc* m_document;
    tw::grid::GridCtrl* m_grid = nullptr;
    QList<QByteArray> m_oldIdentities; // of the rows, as the job keeps them
    tw::document::LoggerRenames m_renames;
};
