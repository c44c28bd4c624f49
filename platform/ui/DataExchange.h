#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace tw::ui {

// Moves values between a dialog's members and its controls, in one direction
// per pass, and checks what the user typed with the standard texts the suite's
// users know ("Please enter an integer."). The first failed
// check shows its box, puts the focus on the control it concerns and makes
// every later call of the pass do nothing; the dialog then stays open.
class DataExchange
{
public:
    // saveAndValidate: controls -> members (with checks); otherwise members
    // -> controls. `caption` titles the boxes; empty: the application name.
    explicit DataExchange(bool saveAndValidate, const QString& caption = QString());

    bool saveAndValidate() const { return m_saveAndValidate; }
    bool failed() const { return m_failed; }

    // Edits with numbers. Each returns false once the pass has failed.
    bool text(QLineEdit* edit, int& value);
    bool text(QLineEdit* edit, short& value);
    bool text(QLineEdit* edit, unsigned& value);
    bool text(QLineEdit* edit, unsigned char& value);
    // Reals are shown with 6 (float) and 15 (double) significant digits; a
    // typed real must be a finite number its member can hold.
    bool text(QLineEdit* edit, float& value);
    bool text(QLineEdit* edit, double& value);
    bool text(QLineEdit* edit, QString& value);

    // 0 clear, 1 checked, 2 partly checked.
    bool check(QAbstractButton* box, int& value);
    // The index of the checked button of the group; -1 when none is.
    bool radio(const QList<QAbstractButton*>& group, int& value);
    bool comboIndex(QComboBox* combo, int& value);
    bool comboText(QComboBox* combo, QString& value);

    // Range checks of the value exchanged last; they check only when saving.
    bool minMaxInt(long long value, long long min, long long max);
    bool minMaxUnsigned(unsigned long long value, unsigned long long min, unsigned long long max);
    bool minMaxFloat(float value, float min, float max);
    bool minMaxDouble(double value, double min, double max);
    // While loading, limits the edit exchanged last to `count` characters.
    bool maxChars(const QString& value, int count);

    // The text that refuses a real that is not a number.
    static QString notANumberText();

    // The standard texts of the checks: the framework's are English, and a
    // program gives its own through setStandardTexts (null: the framework's
    // again). `values` are the range's ends, or the count of characters, as
    // they are shown.
    enum class Check { Integer, PositiveInteger, Number, IntegerRange, NumberRange, MaxChars };
    using StandardTexts = std::function<QString(Check check, const QStringList& values)>;
    static void setStandardTexts(StandardTexts texts);
    static QString standardText(Check check, const QStringList& values = {});

    // Shows `text` as a failed check of the control exchanged last.
    void fail(const QString& text);

private:
    bool prepare(QWidget* control);
    template <typename Integer>
    bool integerText(QLineEdit* edit, Integer& value, long long min, long long max, const QString& parseError);
    template <typename Real>
    bool realText(QLineEdit* edit, Real& value, int digits);

    bool m_saveAndValidate;
    bool m_failed = false;
    QString m_caption;
    QWidget* m_lastControl = nullptr;
};

}
