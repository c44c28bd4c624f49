/*
 * Lets the user give the job's loggers new identities in a two-column grid, old beside new. exec
 * fills the grid from the document's stored identities, accept turns each row into a rename and
 * checks it against the rows above, and ChangeIdentities hands the list to the document only after
 * OK. Grid row and index in m_oldIdentities are the same number throughout, so neither may be
 * reordered alone. The renames are complete only when the dialog was accepted.
 */
#include "layout/ui/LoggerIdentitiesDlg.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/LayoutWords.h"
#include "platform/grid/GridCtrl.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale and an accented letter of the
// job's encoding counts as neither.
bool IsLetterOrDigit(char character)
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
        || (character >= '0' && character <= '9');
}

}

CLoggerIdentitiesDlg::CLoggerIdentitiesDlg(CBellvaneDoc* document, QWidget* parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("CLoggerIdentitiesDlg"));
    setWindowTitle(LayoutWord(kWordCaption));
    auto* layout = new QVBoxLayout(this);
    auto* headings = new QGridLayout;
    const QPixmap logger = QPixmap::fromImage(CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain));
    const auto addHeading = [&](int column, int word, const QString& id) {
        auto* icon = new QLabel(this);
        icon->setPixmap(logger);
        icon->setAlignment(Qt::AlignCenter);
        headings->addWidget(icon, 0, column);
        auto* heading = new QLabel(LayoutWord(word), this);
        heading->setObjectName(id);
        heading->setAlignment(Qt::AlignCenter);
        headings->addWidget(heading, 1, column);
    };
    addHeading(0, kWordOldIdentity, QStringLiteral("1295"));
    headings->addWidget(new QLabel(QString::fromLatin1(kArrow), this), 1, 1, Qt::AlignCenter);
    addHeading(2, kWordNewIdentity, QStringLiteral("1296"));
    headings->setColumnStretch(0, 1);
    headings->setColumnStretch(2, 1);
    layout->addLayout(headings);
    // One fixed column of old identities; the new ones are typed in the
    // other, which takes the rest of the width.
    m_grid = new tw::grid::GridCtrl(this, 0, 2, 0, 1);
    m_grid->setObjectName(QStringLiteral("1265"));
    m_grid->enableSelection(false);
    // The new identities take whatever width the grid has, now and after a resize.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LayoutWord(kWordOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(LayoutWord(kWordCancel));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLoggerIdentitiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(340, 360);
}

// Shorter first, then by bytes, which puts plain numbers without leading zeros in numeric order:
// "9" before "10", where a byte order alone gives "10" first.
bool CLoggerIdentitiesDlg::IdentityLess(const QByteArray& first, const QByteArray& second)
{
    if (first.size() != second.size())
        return first.size() < second.size();
    return first < second;
}

void CLoggerIdentitiesDlg::OnInitDialog()
{
    m_oldIdentities.clear();
    if (m_document != nullptr)
        m_oldIdentities = m_document->GetLoggerMap().GetStoredIds();
    std::stable_sort(m_oldIdentities.begin(), m_oldIdentities.end(), &CLoggerIdentitiesDlg::IdentityLess);
    m_grid->setRowCount(int(m_oldIdentities.size()));
    for (int row = 0; row < m_oldIdentities.size(); ++row) {
        const QString identity = tw::text::decodeCp1252(m_oldIdentities[row]);
        m_grid->setItemText(row, 0, identity);
        // An untouched row keeps its identity: the new one starts as the old, and accept reads it
        // as a rename to itself.
        m_grid->setItemText(row, 1, identity);
    }
    m_grid->autoSizeColumn(0);
}

int CLoggerIdentitiesDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The result is 0 for an accepted identity, else the number of the word that says why not. The
// form is tested before repeats, and emptiness first of all because at(0) needs a character. The
// cast to uchar keeps bytes from 0x80 up out of the control-character range where char is signed.
int CLoggerIdentitiesDlg::CheckIdentity(const QByteArray& identity, const tw::document::LoggerRenames& earlier)
{
    // A leading '0' is stripped when the job is read again, and a longer
    // identity cut: either would part the logger from its pipes or merge
    // it with another. The topography file that carries the renames is
    // comma-separated, one logger a line.
    const bool readable = !identity.isEmpty() && IsLetterOrDigit(identity.at(0)) && identity.at(0) != '0'
        && identity.size() <= kMaxIdentityLength
        && std::none_of(identity.begin(), identity.end(),
                        [](char character) { return character == ',' || uchar(character) < 0x20 || character == 0x7f; });
    if (!readable)
        return kWordInvalid;
    const bool repeated = std::any_of(earlier.begin(), earlier.end(),
                                      [&identity](const auto& rename) { return rename.newName == identity; });
    return repeated ? kWordRepeated : 0;
}

// A logger that is off the layout and keeps its name does not block that name for another row.
// With "7" off the layout and left alone, "12" may become "7". m_document is used unchecked, since
// without a document there are no rows to ask about.
bool CLoggerIdentitiesDlg::YieldsIdentity(const tw::document::LoggerRename& rename) const
{
    if (rename.newName != rename.oldName)
        return false;
    const CLoggerData* logger = m_document->GetLoggerMap().FindLogger(rename.oldName);
    return logger != nullptr && logger->onLayout == 0;
}

void CLoggerIdentitiesDlg::accept()
{
    // A refused OK leaves the rows before the bad one in the list, so each try starts afresh.
    m_renames.clear();
    // The rows' renames but those that yield their identities.
    tw::document::LoggerRenames taken;
    for (int row = 0; row < m_oldIdentities.size(); ++row) {
        QString typed = m_grid->getItemText(row, 1);
        while (!typed.isEmpty() && typed.front().isSpace())
            typed.remove(0, 1);
        const tw::document::LoggerRename rename {m_oldIdentities[row], tw::text::encodeCp1252(typed)};
        const QByteArray& identity = rename.newName;
        const bool yields = YieldsIdentity(rename);
        int refusal = CheckIdentity(identity, yields ? tw::document::LoggerRenames() : taken);
        // A character the job's encoding has not got cannot be an identity.
        if (refusal == 0 && tw::text::decodeCp1252(identity) != typed)
            refusal = kWordInvalid;
        // The first refused row ends the check with one message; QDialog::accept is not reached,
        // so the dialog stays open with what was typed.
        if (refusal != 0) {
            const CAppSettings* settings = GetAppSettings();
            const QString product = settings ? QString::fromLatin1(settings->GetProductName()) : QString();
            tw::ui::messageService().showMessage(product + QLatin1Char(' ') + LayoutWord(kWordError),
                                                 LayoutWord(refusal) + QStringLiteral(" - '") + typed + QLatin1Char('\''),
                                                 tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
            return;
        }
        m_renames.append(rename);
        // m_renames gets each row that passes, but only names that are really claimed join the
        // list later rows are checked against.
        if (!yields)
            taken.append(rename);
    }
    QDialog::accept();
}

// Runs the dialog to its end. Cancel gives false with the document's identities untouched; after
// OK the result is the document's own answer.
bool CLoggerIdentitiesDlg::ChangeIdentities(CBellvaneDoc& document, QWidget* parent)
{
    CLoggerIdentitiesDlg dialog(&document, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return document.ChangeLoggerIdentities(dialog.GetRenames());
}
