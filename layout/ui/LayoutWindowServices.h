#pragma once

#include <QByteArray>

#include <functional>

class CBellvaneDoc;
class CLoggerPair;
class QWidget;

// What the Pipe Layout Window asks of the application shell, which sets the
// hooks at start-up; a hook left empty does nothing (tests, or a shell
// without the service).
struct LayoutWindowServices
{
    // The Select Recording dialog: the key chosen, empty when the job has no
    // recording (the dialog says so) or the user cancelled.
    std::function<QByteArray(CBellvaneDoc&, QWidget* parent)> chooseRecording;
    // The Logger Properties dialog: the ID of the logger of the job chosen
    // with OK, empty when none was chosen or the user cancelled.
    std::function<QByteArray(CBellvaneDoc&, QWidget* parent)> chooseLogger;
    // A correlation window of the pair (its path searched) over the
    // recording; null when it could not be shown.
    std::function<QWidget*(CBellvaneDoc&, const QByteArray& recordingKey, const CLoggerPair& pair, int pathCount)>
        openPairCorrelation;
    // The main menu bar lists the job's windows again.
    std::function<void()> refreshMainMenu;
};

// The program's hooks; empty ones until the shell sets them.
LayoutWindowServices& layoutWindowServices();
