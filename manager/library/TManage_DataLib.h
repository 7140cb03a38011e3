#pragma once
// The library manager: the only object that loads or saves whole libraries. It opens a library
// from a slot folder or any folder into every table, saves every table into a folder, keeps the
// local libraries A to D, and exports and imports library archives (.ipzip).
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

    bool isLibOpen() const { return !LibName.isEmpty() || !LocalLibName.isEmpty(); }

    void refreshPos();
    // Words the window caption of the open library again in the active pack.
    void refreshCaption();
    // Opens the slot library Data/<vLibName>/.
    bool openLib(const QString& vLibName);
    // Opens the library in vDirName (ending with a separator). False when a mandatory file is missing.
    bool openLibFromDir(const QString& vDirName);
    // Saves the working library into Data/<vLibName>/. False when refused or a file failed.
    bool saveLib(const QString& vLibName);
    // Saves into vDirName (ending with a separator), with the checks and messages of the command:
    // a library the check finds errors in is saved only when the user says so, and afterwards the
    // tables show what the files hold (defaults a save fills in, rows it leaves out).
    bool saveLibtoDir(const QString& vDirName);

    // The errors of the library check, one line each ("TP.csv, row 180: ..."): every cell through
    // its rule, what a save leaves out, and the errors across tables.
    QStringList checkErrors();
    // Whether to go on although the check finds errors: true without errors, else the user's answer
    // to the question `questionKey` (a pack key) under the list of errors.
    bool confirmDespiteCheck(int questionKey);

    // Save: back into the folder the open library came from (a slot library into its slot
    // folder), with the checks and messages of saveLibtoDir.
    bool saveOpenLibrary();
    // The folder a plain save writes to; empty when no library is open.
    QString openLibraryFolder() const;

    // Local libraries A to D (index 0..3).
    static QString localLibFolder(int index); // "local_libA" ..
    bool openLocalLib(int index);
    bool saveLocalLib(int index);

    // Export and import of library archives. An empty archive name asks the user for one.
    bool exportLib(const QString& archive = QString());
    bool importLib(const QString& archive = QString());

    // Folders below the program folder.
    QString slotDir(const QString& vLibName) const; // Data/<name>/
    QString stagingDir() const;                     // Data/lib_ZipTemp/

    // The file lists, from the library file catalogue: every library file (save names, for
    // clearing a folder before an import); the files an export archives (names in brackets only
    // when present).
    static QStringList libraryFileNames();
    static QStringList exportFileNames();

    // Called with each save name just before its table writes it (tests watch the order with it).
    void setBeforeWriteHook(std::function<void(const QString&)> hook) { m_beforeWrite = std::move(hook); }

private:
    enum class Mode { Slot, Folder };
    bool openFrom(const QString& dir, Mode mode);
    bool saveTo(const QString& dir);
    bool writeOne(const QString& dir, const QString& name, const std::function<bool(const QString&)>& save);

    bool archiveStaging(const QString& archive, const QStringList& names, bool showProgress);
    // Opens a library just saved so the tables show what was written, keeping every grid's cursor.
    void reloadSaved(const QString& dir);
    QString mainCaption(int key, const QString& name, bool k2400Variant) const;
    // Sets the caption of the open library and notes it for refreshCaption.
    void setLibCaption(int key, const QString& name, bool k2400Variant);
    // Where the export dialog starts: the archive name it offers, with its folder.
    QString exportSuggestion() const;
    IUserInterface& ui();

    TWorkspace& m_ws;
    struct {
        int key = 0;
        QString name;
        bool k2400 = false;
    } m_caption;
    std::function<void(const QString&)> m_beforeWrite;
};
