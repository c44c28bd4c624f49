#pragma once

#include "common/BitmapFile.h"
#include "launcher/PackageLauncher.h"

#include <QDialog>
#include <QIcon>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The launcher's window: one button per package found beside the launcher,
// the maker's logo, the information text and the copyright line. A click
// starts the package's setup program; Exit (or Escape) ends the program.
class CInstallerDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kButtonCount = CPackageList::kSlotCount;

    // `folder`: where the packages, the logo and the information text lie.
    // `clock`: the launch guard's monotonic clock; the steady clock when empty.
    explicit CInstallerDlg(const QString& folder, QWidget* parent = nullptr, CLaunchGuard::Clock clock = {});

    // Button 1 to 16; null for any other number.
    QPushButton* PackageButton(int button) const;
    QPlainTextEdit* InfoTextBox() const { return m_infoText; }
    QLabel* Logo() const { return m_logo; }
    QAction* AboutAction() const { return m_aboutAction; }
    const CPackageLauncher& Launcher() const { return m_launcher; }

    // Starts the package of button `button` (and every package of the same
    // name); a setup program that cannot be started is reported.
    void LaunchPackage(int button);

    static QIcon ProgramIcon();

private:
    void OnInitDialog();
    void LoadInfoText();
    void LoadPackageList();
    void LoadLogo();
    void CreateControls();
    void ShowAbout();

    QString m_folder;
    CPackageLauncher m_launcher;
    CBitmapFile m_logoBitmap;
    QLabel* m_logo = nullptr;
    QPlainTextEdit* m_infoText = nullptr;
    QLabel* m_copyright = nullptr;
    std::array<QPushButton*, kButtonCount> m_buttons{};
    QAction* m_aboutAction = nullptr;
};
