#pragma once
// Where the program finds the files shipped with it (the sample project, its
// logo, translate.dat) and keeps the files it writes for itself (options.dat,
// translate.dat): in the folder of the shipped files when that folder is
// writable, as a portable install has it, otherwise in the per-user data
// folder, seeded once from the shipped copies.

#include <QString>

inline const QString kOptionsFileName = QStringLiteral("options.dat");
inline const QString kTranslationFileName = QStringLiteral("translate.dat");

// True when a file can really be created (and is removed again) in `folder`.
bool FolderIsWritable(const QString &folder);

// The data folder, ending in '/': `programFolder` when it is `portable` and
// writable, else `userFolder`, created if needed, after copying each program
// folder file that the user folder lacks from `programFolder`. When the user
// folder cannot be created either, the program folder is kept so that its
// shipped files can at least be read.
QString ChooseDataFolder(const QString &programFolder, const QString &userFolder, bool portable = true);

// The folder of the shipped files for a program in `programFolder`, ending in
// '/': the program's own folder, as the build tree and a portable install
// have it, or the program's data folder of an installed tree (share/formidex
// beside bin/) when that exists.
QString ShippedFilesFolder(const QString &programFolder);

// The data folder of a program in `programFolder`: its own folder when the
// shipped files lie there (the build tree, a portable install) and it is
// writable; for an installed tree always `userFolder`, seeded from
// share/formidex, which the program never writes.
QString DataFolderFor(const QString &programFolder, const QString &userFolder);

// DataFolderFor this program and the per-user data folder; needs a
// QCoreApplication.
QString ProgramDataFolder();
