#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class CLinkStatic;

// The technical-support box: the text of "techsprt.txt" from the current
// folder, and links to the maker's web page and its help and sales
// addresses.
class CTechSupportDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr char kSupportFileName[] = "techsprt.txt";

    CTechSupportDlg(const QString& title, const QString& webLabel, const QString& helpLabel,
                    const QString& salesLabel, const QString& webAddress, const QString& helpAddress,
                    const QString& salesAddress, QWidget* parent = nullptr);

    void SetNoticeText(const QString& text);
    int DoModal() { return exec(); }

    // The support file's lines, each ended with CR LF; empty when missing.
    static QString ReadSupportText(const QString& folder = QString());

    QString SupportText() const { return m_supportText; }
    CLinkStatic* WebLink() const { return m_links[0]; }
    CLinkStatic* HelpLink() const { return m_links[1]; }
    CLinkStatic* SalesLink() const { return m_links[2]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_supportText;
    QLabel* m_notice;
    CLinkStatic* m_links[3];
};
