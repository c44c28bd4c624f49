#include "app/AppCommandLineInfo.h"

#include <QFileInfo>

void CAppCommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool flag = IsSwitch(argument);
        ParseParam(flag ? argument.mid(1) : argument, flag, i + 1 == arguments.size());
    }
}

bool CAppCommandLineInfo::IsSwitch(const QString& argument)
{
    if (argument.size() < 2)
        return false;
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    if (!argument.startsWith(QLatin1Char('/')))
        return false;
    return !argument.mid(1).contains(QLatin1Char('/')) && !QFileInfo::exists(argument);
}

void CAppCommandLineInfo::ParseParam(const QString& text, bool flag, bool last)
{
    Q_UNUSED(last);
    if (text == QLatin1String("StoreLatch")) {
        m_bStoreLatch = true;
        m_bSilent = true;
    } else if (text == QLatin1String("Silent")) {
        m_bSilent = true;
    } else if (text == QLatin1String("CorrelateExportClose")) {
        m_bCorrelateExportClose = true;
    } else {
        ParseFrameworkParam(text, flag);
    }
}

void CAppCommandLineInfo::ParseFrameworkParam(const QString& text, bool flag)
{
    // Printing and the Windows shell's exchange switches have no meaning on
    // this platform; an unknown switch is ignored as before.
    if (flag)
        return;
    if (m_strFileName.isEmpty()) {
        m_strFileName = text;
        m_nShellCommand = FileOpen;
    }
}
