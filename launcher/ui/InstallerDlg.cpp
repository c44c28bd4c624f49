/*
 * Builds the launcher window, fills it from one folder and turns button clicks into package
 * launches. The constructor creates the controls and then runs the loaders, which write into those
 * controls. Package order, file lookup and starting programs belong to m_launcher; the window maps
 * its slots, counted from 0, to buttons counted from 1. The folder is read once, so a package
 * added while the window is open does not appear.
 */
#include "launcher/ui/InstallerDlg.h"

#include "common/ResourceIcon.h"
#include "launcher/InfoText.h"
#include "launcher/ui/InstallerAboutDlg.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looked up ignoring case, so the file may be spelled in capitals on disk.
const char kLogoName[] = "mainlogo1.bmp";
// A package with an arrow into it.
constexpr int kProgramIcon = 128;

}

CInstallerDlg::CInstallerDlg(const QString& folder, QWidget* parent, CLaunchGuard::Clock clock)
    : QDialog(parent), m_folder(folder), m_launcher(std::move(clock))
{
    // The controls must exist first: the loaders called by OnInitDialog use m_logo, m_infoText and
    // m_buttons without a null check.
    CreateControls();
    OnInitDialog();
}

void CInstallerDlg::CreateControls()
{
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));

    auto* packages = new QGroupBox(this);
    auto* grid = new QGridLayout(packages);
    // Buttons 1 to 8 fill the left column top to bottom, 9 to 16 the right.
    const int rows = kButtonCount / 2;
    for (int index = 0; index < kButtonCount; ++index) {
        auto* button = new QPushButton(packages);
        button->setObjectName(QStringLiteral("Button%1").arg(index + 1));
        // Push buttons in a QDialog are auto-default, so Enter could click one; with this off,
        // Enter does not start a setup program by accident.
        button->setAutoDefault(false);
        // The index is captured by value, since the loop variable is gone when the click comes.
        // LaunchPackage counts from 1, hence the added one.
        connect(button, &QPushButton::clicked, this, [this, index] { LaunchPackage(index + 1); });
        // Row and column come from the remainder and the quotient: with 8 rows, index 9 (Button10)
        // lands in row 1 of column 1, second from the top on the right.
        grid->addWidget(button, index % rows, index / rows);
        m_buttons[index] = button;
    }
    // Room for usual package names even in a column of short ones; a longer
    // name widens its column.
    grid->setColumnMinimumWidth(0, 220);
    grid->setColumnMinimumWidth(1, 220);

    m_infoText = new QPlainTextEdit(this);
    m_infoText->setObjectName(QStringLiteral("information"));
    m_infoText->setReadOnly(true);
    m_infoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_infoText->setMinimumHeight(110);

    m_copyright = new QLabel(CInstallerAboutDlg::CopyrightText(), this);
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("exit"));
    exitButton->setAutoDefault(false);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_copyright, 1);
    bottom->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);
    layout->addWidget(packages);
    // The stretch gives spare height to the information text when the window grows.
    layout->addWidget(m_infoText, 1);
    layout->addLayout(bottom);

    // Linux window managers have no system menu to add to: the item lives in
    // the window's own context menu instead.
    m_aboutAction = new QAction(QStringLiteral("&About installer..."), this);
    connect(m_aboutAction, &QAction::triggered, this, &CInstallerDlg::ShowAbout);
    addAction(m_aboutAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CInstallerDlg::OnInitDialog()
{
    setWindowIcon(ProgramIcon());
    LoadInfoText();
    LoadPackageList();
    LoadLogo();
    // LaunchPackage reuses this title for its error box.
    setWindowTitle(QStringLiteral("Tarvek Software Installer"));
}

// A missing file leaves the box empty. The bytes are decoded as Windows-1252, and CR LF pairs
// become single line feeds.
void CInstallerDlg::LoadInfoText()
{
    const QString path = tw::text::findFileIgnoringCase(m_folder, tw::launcher::kInfoTextName);
    const QByteArray text = path.isEmpty() ? QByteArray() : tw::launcher::LoadInfoText(path);
    m_infoText->setPlainText(tw::text::decodeCp1252(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// Slot and button share an index: with 3 packages, buttons 1 to 3 are filled and 4 to 16 are
// cleared and hidden.
void CInstallerDlg::LoadPackageList()
{
    m_launcher.LoadPackageList(m_folder);
    const std::vector<PackageRecord>& packages = m_launcher.GetPackages().GetSlots();
    for (int index = 0; index < kButtonCount; ++index) {
        QPushButton* button = m_buttons[index];
        // Each later use of packages[index] is guarded by this flag, so the list is not read past
        // its end.
        const bool used = index < std::ssize(packages);
        // A package name with '&' shows it as written, not as a shortcut.
        button->setText(used ? tw::text::decodeCp1252(packages[index].displayName).replace(QLatin1Char('&'), QLatin1String("&&"))
                             : QString());
        button->setVisible(used);
        // A package whose setup program is not found stays visible but greyed out, so the user
        // sees that it is there.
        button->setEnabled(used && !m_launcher.GetPackages().GetPackagePath(packages[index]).isEmpty());
    }
}

void CInstallerDlg::LoadLogo()
{
    const QString path = tw::text::findFileIgnoringCase(m_folder, kLogoName);
    if (!path.isEmpty() && m_logoBitmap.Load(path))
        m_logo->setPixmap(QPixmap::fromImage(m_logoBitmap.GetImage()));
    // A missing or unreadable picture leaves the pixmap null; the label is then hidden and takes
    // no room in the layout.
    m_logo->setVisible(!m_logo->pixmap().isNull());
}

QPushButton* CInstallerDlg::PackageButton(int button) const
{
    return button >= 1 && button <= kButtonCount ? m_buttons[button - 1] : nullptr;
}

// One click can start several packages of the same name, so the failures are gathered into a
// single message with one program per line. Nothing is shown when none failed.
void CInstallerDlg::LaunchPackage(int button)
{
    const CPackageLauncher::LaunchResult result = m_launcher.LaunchPackage(button);
    if (result.failed.isEmpty())
        return;
    QString text = QStringLiteral("The setup program could not be started:");
    for (const QString& program : result.failed)
        text += QLatin1Char('\n') + QDir::toNativeSeparators(program);
    tw::ui::messageService().showMessage(windowTitle(), text, tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error,
                                         this);
}

void CInstallerDlg::ShowAbout()
{
    CInstallerAboutDlg about(this);
    about.exec();
}

// Static because the application sets its own icon before this window exists; the About box uses
// it too.
QIcon CInstallerDlg::ProgramIcon()
{
    return ResourceIcon(QStringLiteral("launcher"), kProgramIcon);
}
