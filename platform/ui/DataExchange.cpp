/*
 * Each exchange method first calls prepare(), which turns it away once the pass has failed and
 * remembers the control, then fills the control or stores what it reads from it. A refused value
 * goes to fail(), which shows the box, marks the pass failed and focuses the remembered control.
 * The range and length checks take no control, so they must follow directly on the exchange of the
 * value they test.
 */
#include "platform/ui/DataExchange.h"

#include "platform/ui/MessageService.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace tw::ui {

namespace {

QString realText(double value, int digits)
{
    // Rounding to `digits` hides what widening adds: a float 0.1 is about 0.100000001 as a double,
    // and 6 digits show it as "0.1".
    return QString::number(value, 'g', digits);
}

DataExchange::StandardTexts& standardTexts()
{
    static DataExchange::StandardTexts texts;
    return texts;
}

QString integerRangeText(long long min, long long max)
{
    return DataExchange::standardText(DataExchange::Check::IntegerRange, {QString::number(min), QString::number(max)});
}

QString numberRangeText(double min, double max, int digits)
{
    return DataExchange::standardText(DataExchange::Check::NumberRange,
                                      {tw::ui::realText(min, digits), tw::ui::realText(max, digits)});
}

// A whole number as a field takes it: blanks around it allowed, an optional
// sign, digits only.
bool parseInteger(const QString& text, long long& value)
{
    bool ok = false;
    // Base 10 is fixed: "010" is 10 and "0x10" is refused. A number too long for long long also
    // clears `ok`, so it gets the parse error, not the range text.
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

// A real the member can hold as typed: a finite number, within the range
// of its type ("nan", "inf" and 1e39 for a float are refused, not stored).
template <typename Real>
bool parseReal(const QString& text, Real& value)
{
    bool ok = false;
    // Reads by the C locale: "1.5" is taken and "1,5" refused, whatever the user's language.
    const double parsed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed) || std::abs(parsed) > double(std::numeric_limits<Real>::max()))
        return false;
    value = static_cast<Real>(parsed);
    return true;
}

}

DataExchange::DataExchange(bool saveAndValidate, const QString& caption)
    : m_saveAndValidate(saveAndValidate),
      m_caption(caption.isEmpty() ? QCoreApplication::applicationName() : caption)
{
}

bool DataExchange::prepare(QWidget* control)
{
    if (m_failed)
        return false;
    // Recorded even when null, so that a later failed check does not focus the control before it.
    // A null control skips its own exchange without failing the pass.
    m_lastControl = control;
    return control != nullptr;
}

void DataExchange::fail(const QString& text)
{
    messageService().showMessage(m_caption, text, MessageButtons::Ok, MessageIcon::Warning, m_lastControl);
    m_failed = true;
    // Null when nothing was exchanged yet or the last control was null; the pass then fails
    // without moving the focus.
    if (m_lastControl) {
        m_lastControl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl))
            edit->selectAll();
    }
}

// Parsing in long long keeps a number too large for the member whole: 40000 for a short is refused
// with the range -32768 to 32767 instead of wrapping to -25536. A refusal leaves `value` as it
// was.
template <typename Integer>
bool DataExchange::integerText(QLineEdit* edit, Integer& value, long long min, long long max,
                               const QString& parseError)
{
    if (!prepare(edit))
        return false;
    if (!m_saveAndValidate) {
        edit->setText(QString::number(value));
        return true;
    }
    long long parsed = 0;
    if (!parseInteger(edit->text(), parsed)) {
        fail(parseError);
        return false;
    }
    if (parsed < min || parsed > max) {
        // A number the member cannot hold is refused with its type's range.
        fail(integerRangeText(min, max));
        return false;
    }
    value = static_cast<Integer>(parsed);
    return true;
}

bool DataExchange::text(QLineEdit* edit, int& value)
{
    return integerText(edit, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                       standardText(Check::Integer));
}

bool DataExchange::text(QLineEdit* edit, short& value)
{
    return integerText(edit, value, std::numeric_limits<short>::min(), std::numeric_limits<short>::max(),
                       standardText(Check::Integer));
}

// When saving, "-5" is refused here, while 4294967296 goes on to integerText() and gets the range
// text. After an earlier failure prepare() is false, and integerText() then returns false without
// a second box.
bool DataExchange::text(QLineEdit* edit, unsigned& value)
{
    // A minus sign is a parse error here, not a range error.
    if (m_saveAndValidate && edit && edit->text().trimmed().startsWith(u'-') && prepare(edit)) {
        fail(standardText(Check::PositiveInteger));
        return false;
    }
    return integerText(edit, value, 0, std::numeric_limits<unsigned>::max(), standardText(Check::PositiveInteger));
}

bool DataExchange::text(QLineEdit* edit, unsigned char& value)
{
    const QString byteRange = integerRangeText(0, 255);
    // The range text serves as the parse error too: "abc" and "300" are refused with the same
    // words.
    return integerText(edit, value, 0, 255, byteRange);
}

template <typename Real>
bool DataExchange::realText(QLineEdit* edit, Real& value, int digits)
{
    if (!prepare(edit))
        return false;
    if (!m_saveAndValidate) {
        edit->setText(tw::ui::realText(value, digits));
        return true;
    }
    if (!parseReal(edit->text(), value)) {
        fail(notANumberText());
        return false;
    }
    return true;
}

QString DataExchange::notANumberText()
{
    return standardText(Check::Number);
}

void DataExchange::setStandardTexts(StandardTexts texts)
{
    standardTexts() = std::move(texts);
}

QString DataExchange::standardText(Check check, const QStringList& values)
{
    // A function set by the program answers for every check; its result is used even when empty,
    // with no return to the English texts.
    if (const StandardTexts& texts = standardTexts())
        return texts(check, values);
    switch (check) {
    case Check::Integer: return QStringLiteral("Please enter an integer.");
    case Check::PositiveInteger: return QStringLiteral("Please enter a positive integer.");
    case Check::Number: return QStringLiteral("Please enter a number.");
    case Check::IntegerRange:
        return QStringLiteral("Please enter an integer between %1 and %2.").arg(values.value(0), values.value(1));
    case Check::NumberRange:
        return QStringLiteral("Please enter a number between %1 and %2.").arg(values.value(0), values.value(1));
    case Check::MaxChars: return QStringLiteral("Please enter no more than %1 characters.").arg(values.value(0));
    }
    return QString();
}

bool DataExchange::text(QLineEdit* edit, float& value)
{
    return realText(edit, value, std::numeric_limits<float>::digits10);
}

bool DataExchange::text(QLineEdit* edit, double& value)
{
    return realText(edit, value, std::numeric_limits<double>::digits10);
}

bool DataExchange::text(QLineEdit* edit, QString& value)
{
    if (!prepare(edit))
        return false;
    if (m_saveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
    return true;
}

bool DataExchange::check(QAbstractButton* box, int& value)
{
    if (!prepare(box))
        return false;
    auto* checkBox = qobject_cast<QCheckBox*>(box);
    if (m_saveAndValidate) {
        // isChecked() is true for a partly checked box as well, so this state must be tested first
        // or it would be saved as 1.
        if (checkBox && checkBox->checkState() == Qt::PartiallyChecked)
            value = 2;
        else
            value = box->isChecked() ? 1 : 0;
        return true;
    }
    if (checkBox && value == 2) {
        checkBox->setTristate(true);
        checkBox->setCheckState(Qt::PartiallyChecked);
    } else {
        box->setChecked(value != 0);
    }
    return true;
}

bool DataExchange::radio(const QList<QAbstractButton*>& group, int& value)
{
    // The first button stands for the group when a check fails. An empty group returns false and
    // leaves `value` alone; the other buttons are not tested and must not be null.
    if (!prepare(group.isEmpty() ? nullptr : group.first()))
        return false;
    if (m_saveAndValidate) {
        value = -1;
        for (int i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                value = i;
                break;
            }
        }
        return true;
    }
    // A value outside the group, such as -1, matches no index and so clears every button.
    for (int i = 0; i < group.size(); ++i) {
        // Exclusive groups refuse to clear their checked button directly.
        const bool exclusive = group[i]->autoExclusive();
        group[i]->setAutoExclusive(false);
        group[i]->setChecked(i == value);
        group[i]->setAutoExclusive(exclusive);
    }
    return true;
}

bool DataExchange::comboIndex(QComboBox* combo, int& value)
{
    if (!prepare(combo))
        return false;
    if (m_saveAndValidate)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value);
    return true;
}

bool DataExchange::comboText(QComboBox* combo, QString& value)
{
    if (!prepare(combo))
        return false;
    if (m_saveAndValidate) {
        value = combo->currentText();
        return true;
    }
    // MatchFixedString ignores case: "red" selects an item "Red", and saving then gives "Red".
    // With no match, a combo that is not editable keeps its current choice, and the call still
    // returns true.
    const int index = combo->findText(value, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(value);
    return true;
}

// Both ends are allowed: 1 to 10 accepts 10 and refuses 11. m_failed is read directly because
// prepare() would replace the control that fail() has to focus.
bool DataExchange::minMaxInt(long long value, long long min, long long max)
{
    if (m_failed)
        return false;
    if (m_saveAndValidate && (value < min || value > max)) {
        fail(integerRangeText(min, max));
        return false;
    }
    return true;
}

bool DataExchange::minMaxUnsigned(unsigned long long value, unsigned long long min, unsigned long long max)
{
    if (m_failed)
        return false;
    if (m_saveAndValidate && (value < min || value > max)) {
        // integerRangeText() takes long long, which cannot hold ends above 9223372036854775807.
        fail(standardText(Check::IntegerRange, {QString::number(min), QString::number(max)}));
        return false;
    }
    return true;
}

bool DataExchange::minMaxFloat(float value, float min, float max)
{
    if (m_failed)
        return false;
    if (m_saveAndValidate && (value < min || value > max)) {
        fail(numberRangeText(min, max, std::numeric_limits<float>::digits10));
        return false;
    }
    return true;
}

bool DataExchange::minMaxDouble(double value, double min, double max)
{
    if (m_failed)
        return false;
    if (m_saveAndValidate && (value < min || value > max)) {
        fail(numberRangeText(min, max, std::numeric_limits<double>::digits10));
        return false;
    }
    return true;
}

bool DataExchange::maxChars(const QString& value, int count)
{
    if (m_failed)
        return false;
    // QLineEdit cuts text that is already too long: with ten characters loaded, a count of 8
    // leaves the first eight.
    if (!m_saveAndValidate) {
        if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl))
            edit->setMaxLength(count);
        return true;
    }
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
    if (value.size() > count) {
        fail(standardText(Check::MaxChars, {QString::number(count)}));
        return false;
    }
    return true;
}

}
