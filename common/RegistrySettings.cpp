/*
 * Moves single settings between a derived class's fields and the registry, in the direction given
 * by a write flag. OpenKey has to come first, because it sets both the key and the mode that later
 * reads consult. Load and Save then call the derived ExchangeValues, which passes its fields to
 * the value methods one at a time. Strings go through StringValue, while integers and floats share
 * NumberValue as 32 raw bits. Both store through SetValue, and both write the default back when a
 * value is missing and the mode is 0.
 */
#include "common/RegistrySettings.h"

#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <bit>

using tw::settings::RegistryValue;

namespace {

// The two kinds of value report with different captions: the string boxes
// carry the older product name.
const char kStringCaption[] = "Bellvane Registry Error";
const char kNumberCaption[] = "Tidewhirl Registry Error";
const char kLanguageSection[] = "Language Strings";

// The registry holds no line breaks or tabs in values or names.
QByteArray escape(QByteArray text)
{
    // Each tab grows from one byte to five, so "a<TAB>b" in the registry is a three-byte text in
    // memory.
    return text.replace("\r\n", "<CR>").replace('\t', "<TAB>");
}

QByteArray unescape(QByteArray text)
{
    return text.replace("<CR>", "\r\n").replace("<TAB>", "\t");
}

QString toName(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

void showError(const QByteArray& text, const char* caption)
{
    tw::ui::messageService().showMessage(QString::fromLatin1(caption), tw::text::decodeCp1252(text));
}

}

// The product name starts empty and has to be set before OpenKey, which builds the key from both
// names. The registry is held by reference and must outlive this object.
CRegistrySettings::CRegistrySettings(tw::settings::Registry& registry)
    : m_companyName("Tarvek Technologies"), m_registry(registry)
{
}

CRegistrySettings::~CRegistrySettings() = default;

void CRegistrySettings::OpenKey(int mode)
{
    // The mode is kept even when the open fails, since later reads use it to choose between
    // creating a missing value and only reporting it.
    m_openMode = mode;
    m_key = m_registry.openKey(toName(m_companyName), toName(m_productName), mode != 0);
    m_keyOpen = m_key ? 1 : 0;
}

int CRegistrySettings::Load(bool showErrorBox)
{
    if (m_keyOpen) {
        // Every default written back goes into the store at once.
        m_key->holdWrites();
        const int result = ExchangeValues(0);
        // Defaults created during the exchange were held back until here, so the check for unsaved
        // values has to follow this call.
        m_key->writeHeld();
        ReportUnsaved();
        return result;
    }
    if (showErrorBox)
        showError("Error occured retrieving registry keys", kStringCaption);
    return 0;
}

// Unlike Load, this does not test for an open key: without one SetValue returns false, and each
// value passed on shows its own box.
int CRegistrySettings::Save()
{
    return ExchangeValues(1);
}

// Serves the messages and the keys of m_refusedStrings; the registry itself is given section and
// name separately.
QByteArray CRegistrySettings::ValuePath(const QByteArray& section, const QByteArray& name) const
{
    return "SOFTWARE\\" + m_companyName + '\\' + m_productName + '\\' + section + '\\' + name;
}

bool CRegistrySettings::SetValue(const QByteArray& section, const QByteArray& name, const RegistryValue& value)
{
    if (!m_key || !m_key->setValue(toName(section), toName(name), value))
        return false;
    ReportUnsaved();
    return true;
}

// Dereferences m_key, so callers must hold an open key. The flag is never cleared, which limits
// one object to a single message however many values are affected.
void CRegistrySettings::ReportUnsaved()
{
    const QString unsaved = m_key->unsavedReason();
    if (!unsaved.isEmpty() && !m_unsavedShown) {
        m_unsavedShown = true;
        ShowNotSaved(unsaved);
    }
}

void CRegistrySettings::ShowNotSaved(const QString& where)
{
    showError("Cannot save registry values (" + tw::text::encodeCp1252(where) + ")", kNumberCaption);
}

bool CRegistrySettings::StringValue(bool write, QByteArray& value, const QByteArray& name,
                                    const QByteArray& defaultValue, const QByteArray& section)
{
    const QByteArray storedName = escape(name);
    const QByteArray path = ValuePath(section, storedName);
    if (write) {
        if (SetValue(section, storedName, RegistryValue::string(escape(value))))
            return true;
        showError("Cannot set registry value (" + path + ")", kStringCaption);
        return false;
    }

    const auto stored = m_key ? m_key->value(toName(section), toName(storedName)) : std::nullopt;
    if (stored) {
        // The text ends at the first zero byte, so stored data of "ab", a zero and "cd" reads as
        // "ab". Its size is measured after unescaping: 4,095 bytes are accepted and 4,096 are
        // refused.
        const qsizetype end = stored->data.indexOf('\0');
        const QByteArray text = unescape(end < 0 ? stored->data : stored->data.left(end));
        // The value is fetched into a fixed buffer that must also hold the
        // terminator. One that does not fit is the user's all the same: it is
        // left as it is, never replaced by the default.
        if (text.size() < kValueBufferSize) {
            value = text;
            return true;
        }
        m_refusedValues = true;
        m_refusedStrings.insert(path, text);
        value = m_openMode != 0 ? QByteArray() : defaultValue;
        showError("Cannot read registry value (" + path + "): it is " + QByteArray::number(text.size())
                      + " bytes long, longer than the " + QByteArray::number(kValueBufferSize - 1)
                      + " bytes the program takes; it is left as it is"
                      + (m_openMode != 0 ? "" : ", and the default is used for this run"),
                  kStringCaption);
        return false;
    }
    // A read-only key cannot take a default, so the field is emptied and the missing value
    // reported.
    if (m_openMode != 0) {
        value.clear();
        showError("Cannot read registry value (" + path + ")", kStringCaption);
        return false;
    }
    // The field gets its default before the write is tried, so it is usable even when storing
    // fails.
    value = defaultValue;
    if (SetValue(section, storedName, RegistryValue::string(escape(defaultValue))))
        return true;
    showError("Cannot set registry value to default (" + path + ")", kStringCaption);
    return false;
}

std::optional<QByteArray> CRegistrySettings::RefusedString(const QByteArray& name, const QByteArray& section) const
{
    // The name is escaped as in StringValue, or a name with a tab would never match its entry.
    const auto found = m_refusedStrings.constFind(ValuePath(section, escape(name)));
    return found == m_refusedStrings.cend() ? std::nullopt : std::optional<QByteArray>(*found);
}

bool CRegistrySettings::NumberValue(bool write, quint32& bits, const QByteArray& name, quint32 defaultBits,
                                    const QByteArray& section)
{
    const QByteArray path = ValuePath(section, name);
    if (write) {
        if (SetValue(section, name, RegistryValue::dword(bits)))
            return true;
        showError("Cannot set registry value (" + path + ")", kNumberCaption);
        return false;
    }

    const auto stored = m_key ? m_key->value(toName(section), toName(name)) : std::nullopt;
    // Only a dword counts: a number kept as text is treated as missing.
    if (const auto number = stored ? stored->toDword() : std::nullopt) {
        bits = *number;
        return true;
    }
    // Here bits stays as it came in, so a failed read hands back the caller's own number, where
    // StringValue clears its field.
    if (m_openMode != 0) {
        showError("Cannot read registry value (" + path + ")", kNumberCaption);
        return false;
    }
    bits = defaultBits;
    if (SetValue(section, name, RegistryValue::dword(defaultBits)))
        return true;
    showError("Cannot set registry value to default (" + path + ")", kNumberCaption);
    return false;
}

bool CRegistrySettings::DwordValue(bool write, qint32& value, const QByteArray& name, qint32 defaultValue,
                                   const QByteArray& section)
{
    // The casts keep the bit pattern, so -1 is stored as 0xFFFFFFFF and reads back as -1.
    quint32 bits = quint32(value);
    const bool result = NumberValue(write, bits, name, quint32(defaultValue), section);
    value = qint32(bits);
    return result;
}

bool CRegistrySettings::FloatValue(bool write, float& value, const QByteArray& name, quint32 defaultBits,
                                   const QByteArray& section)
{
    // The bits are copied, not converted: 1.0 is stored as 0x3F800000, where a numeric cast would
    // store 1 and lose fractions.
    quint32 bits = std::bit_cast<quint32>(value);
    const bool result = NumberValue(write, bits, name, defaultBits, section);
    value = std::bit_cast<float>(bits);
    return result;
}

bool CRegistrySettings::LanguageStringValue(bool write, QByteArray& value, const QByteArray& text)
{
    // The text is passed twice, as name and as default, so a missing translation falls back to the
    // wording itself.
    return StringValue(write, value, text, text, kLanguageSection);
}
