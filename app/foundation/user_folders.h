#pragma once
// Where the program writes: its own folder when run from the build tree or
// a folder of the user's, else the user's configuration and data folders.
// An installed program folder (the install leaves a marker file in it)
// never takes a write, whoever runs the program, so a package's files stay
// as the package manager put them.
#include <string>

// The marker file the install writes into the program folder.
inline constexpr const char* kInstalledMarkerName = "installed";

// True when the folder holds the install's marker.
bool IsInstalledProgramFolder(const std::string& programFolder);

// True when the program keeps what it writes in its own folder: not an
// installed one, and writable by whoever runs it.
bool ProgramFolderTakesWrites(const std::string& programFolder);

// The user's data folder for the program, $XDG_DATA_HOME/orlune
// (~/.local/share/orlune), without a trailing slash; empty when neither
// variable names an absolute folder.
std::string UserDataFolder();

// The configuration file: "ventrel.ini" in the program folder when it
// takes writes (and the file there, if any, is writable), else in
// $XDG_CONFIG_HOME/orlune/ (~/.config/orlune/), which is made on demand
// for writing. For reading, a file in the program folder is used when the
// user folder has none.
std::string GetConfigFilePath(const std::string& programFolder, bool forWriting);

// The example document the program opens for the user: the program
// folder's own when the folder takes writes; else the user's copy in the
// data folder, copied from the program folder when it is not there yet.
// On failure, returns an empty path and sets `error` to a message naming
// the file and the cause.
std::string UserExampleDocument(const std::string& programFolder, std::string* error);
