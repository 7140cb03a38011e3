#pragma once
// The library manager: the only object that loads or saves whole libraries. It opens a library
// from a slot folder or any folder into every table, saves every table into a folder, keeps the
// local libraries A to D, exports and imports library archives (.ipzip) and takes and restores
// the snapshot that a language change makes of the working library.
#include <QString>
#include <QStringList>

#include <functional>

class TWorkspace;
class IUserInterface;

class TManage_DataLib {
public:
    explicit TManage_DataLib(TWorkspace& ws);

    // Name of the slot folder last opened, downloaded or uploaded ("lib_a" .. "lib_d").
    QString LibName;
    // Folder last opened with openLibFromDir.
    QString LocalLibName;
    // Slot folder of the download under way; empty otherwise.
    QString downLoadName;
    // Code of the transfer under way (see the device session).
    int taskID = 0;
    // Read-back subfolder of the upload check.
    QString LocalPath;

    bool isLibOpen() const { return !LibName.isEmpty() || !LocalLibName.isEmpty(); }

    void refreshPos();
    // Opens the slot library Data/<vLibName>/.
    bool openLib(const QString& vLibName);
    // Opens the library in vDirName (ending with a separator). False when a mandatory file is missing.
    bool openLibFromDir(const QString& vDirName);
    // Saves the working library into Data/<vLibName>/. False when refused or a file failed.
    bool saveLib(const QString& vLibName);
    // Saves into vDirName (ending with a separator), with the checks and messages of the command.
    bool saveLibtoDir(const QString& vDirName);

    // Local libraries A to D (index 0..3).
    static QString localLibFolder(int index); // "local_libA" ..
    bool openLocalLib(int index);
    bool saveLocalLib(int index);

    // Export and import of library archives. An empty archive name asks the user for one.
    bool exportLib(const QString& archive = QString());
    bool importLib(const QString& archive = QString());

    // Language-change snapshot Data/tempLib.wzip. takeLangSnapshot answers true when a snapshot of
    // the working library was written; restoreLangSnapshot reloads it only then.
    bool takeLangSnapshot();
    bool restoreLangSnapshot();
    bool hasLangSnapshot() const { return m_snapshotTaken; }

    // Folders below the program folder.
    QString slotDir(const QString& vLibName) const; // Data/<name>/
    QString stagingDir() const;                     // Data/lib_ZipTemp/
    QString snapshotPath() const;                   // Data/tempLib.wzip

    // The file lists, from the library file catalogue: every library file (save names, for
    // clearing a folder before an import); the files an export and the language snapshot
    // archive (names in brackets only when present).
    static QStringList libraryFileNames();
    static QStringList exportFileNames();
    static QStringList snapshotFileNames();

    // Called with each save name just before its table writes it (tests watch the order with it).
    void setBeforeWriteHook(std::function<void(const QString&)> hook) { m_beforeWrite = std::move(hook); }

private:
    enum class Mode { Slot, Folder };
    bool openFrom(const QString& dir, Mode mode);
    bool saveTo(const QString& dir);
    bool writeOne(const QString& dir, const QString& name, const std::function<bool(const QString&)>& save);

    bool archiveStaging(const QString& archive, const QStringList& names, bool showProgress);
    QString mainCaption(int key, const QString& name, bool k2400Variant) const;
    // Where the export dialog starts: the archive name it offers, with its folder.
    QString exportSuggestion() const;
    IUserInterface& ui();

    TWorkspace& m_ws;
    bool m_snapshotTaken = false;
    std::function<void(const QString&)> m_beforeWrite;
};
