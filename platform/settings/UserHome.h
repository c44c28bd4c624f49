#pragma once

#include <QByteArray>
#include <QString>

namespace tw::settings {

// The home folder of the user the program runs as, from the system's user
// database, as the system's own tools find it; empty when the database has
// none, or one whose name is not UTF-8 text (see UnnamedAccountHomeReason).
QString AccountHome();
// The same as the bytes the entry holds, whatever they are.
QByteArray AccountHomeBytes();
// Why the home folder of the user's entry cannot be named, as a folder and
// the reason in brackets; empty when it can (or there is none).
QString UnnamedAccountHomeReason();

// Where HOME is unset or empty, sets it to AccountHome(), so that the
// settings files and everything else kept in the home folder are found
// there, not in the root folder (the toolkit's answer without HOME). Where
// HOME or the configuration folder cannot be named (see
// SettingsFolderIsNamed), the toolkit's own settings (those
// of its file dialogs) are pointed where nothing can be made, as no path of
// the toolkit's would lead into the home folder. Called at the start of each
// program, before the toolkit or any other thread runs.
void TakeHomeFromAccount();

// Whether the suite can name the home folder: every path is a text in the
// toolkit, and HOME's bytes must be that text's encoding (UTF-8). A name
// that is not reads as another name, of a folder beside the home folder
// that may not exist or may be another user's; where the home folder
// cannot be named, nothing is kept in it, nor anywhere in its place.
bool HomeIsNamed();

// The home folder's name as it can be shown, the bytes that are no UTF-8
// as \xNN, when it cannot be named; empty when HomeIsNamed(). The program
// that keeps settings tells the user in a sentence of its own texts.
QString UnnamedHomeName();

// Why nothing is kept in the home folder, as a line for standard error:
// the folder and the reason in brackets; empty when HomeIsNamed().
QString UnnamedHomeReason();

// Whether the configuration folder XDG_CONFIG_HOME names, where it names
// one, can be named: the settings files lie in it.
bool ConfigFolderIsNamed();
// The configuration folder's name as it can be shown, as UnnamedHomeName()
// shows the home folder's, when it cannot be named; empty when
// ConfigFolderIsNamed().
QString UnnamedConfigFolderName();
// Whether the folders the settings files lie in can be named: the home
// folder and the configuration folder. Where they cannot, nothing is kept
// there, nor anywhere in their place.
bool SettingsFolderIsNamed();
// Why nothing is kept in the settings folders: UnnamedHomeReason(), else
// the configuration folder's; empty when SettingsFolderIsNamed().
QString UnnamedSettingsFolderReason();

// Says once, on standard error, that `program` keeps nothing in the home
// folder, where it cannot be named; says nothing otherwise. For the
// programs that keep no settings of their own there.
void TellUnnamedHome(const char* program);

}
