#include "app/AppCommandLineInfo.h"

#include <QFile>

void CAppCommandLineInfo::ParseCommandLine(const QList<QByteArray>& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = QFile::decodeName(arguments[i]);
        const bool flag = IsSwitch(argument);
        const bool named = !m_strFileName.isEmpty();
        ParseParam(flag ? argument.mid(1) : argument, flag, i + 1 == arguments.size());
        // Bytes the encoding does not know come back changed.
        if (!named && !m_strFileName.isEmpty())
            m_bFileNameUndecodable = QFile::encodeName(argument) != arguments[i];
    }
}

bool CAppCommandLineInfo::IsSwitchName(const QString& text)
{
    return text == QLatin1String(kStoreLatch) || text == QLatin1String(kSilent)
           || text == QLatin1String(kCorrelateExportClose);
}

bool CAppCommandLineInfo::IsSwitch(const QString& argument)
{
    if (argument.size() < 2)
        return false;
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    return argument.startsWith(QLatin1Char('/')) && IsSwitchName(argument.mid(1));
}

void CAppCommandLineInfo::ParseParam(const QString& text, bool flag, bool last)
{
    Q_UNUSED(last);
    if (text == QLatin1String(kStoreLatch)) {
        m_bStoreLatch = true;
        m_bSilent = true;
    } else if (text == QLatin1String(kSilent)) {
        m_bSilent = true;
    } else if (text == QLatin1String(kCorrelateExportClose)) {
        m_bCorrelateExportClose = true;
    } else {
        ParseFrameworkParam(text, flag);
    }
}

void CAppCommandLineInfo::ParseFrameworkParam(const QString& text, bool flag)
{
    // The suite has no printing or desktop-exchange switches: any switch it
    // does not know is ignored, so that a launcher's extra switches do not
    // stop a job from opening. An empty argument names no file.
    if (flag || text.isEmpty())
        return;
    if (m_strFileName.isEmpty()) {
        m_strFileName = text;
        m_nShellCommand = FileOpen;
    }
}
