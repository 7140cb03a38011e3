#pragma once
// The library manager: the only object that loads or saves whole libraries. It opens a library
// from a slot folder or any folder into every table, saves every table into a folder, keeps the
// local libraries A to D, and exports and imports library archives (.ipzip).
//
// It knows no workspace and no window: it is given the registered tables, the user interface, the
// language pack, the change tracker, the program's folders and the checks a write must ask, and it
// answers what it did (its results, and which library the tables hold) for its owner to show.
#include "TLibraryProblem.h"
#include "TProgramPaths.h"
#include "TStringGrid.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class ITable;
class TForwardingUi;
class IUserInterface;
class TLanguage_Pack;
class TLibraryChangeTracker;
class TTableRegistry;

// What the library manager works with.
struct TLibraryManagerParts {
    const TTableRegistry* tables = nullptr;
    TForwardingUi* ui = nullptr; // counts the messages: a file a table has already named is not named again
    const TLanguage_Pack* lang = nullptr;
    TLibraryChangeTracker* changes = nullptr; // told of every open and save
    TProgramPaths paths;
    // The library check a save, an export or an upload asks about.
    std::function<QList<TLibraryProblem>()> checkLibrary;
    // True when the WAN and LAN addresses share one segment: such a library is never written.
    std::function<bool()> wanLanInOneSegment;
    // Whether the host parameters' dictionary is installed (a slot library needs it for one file).
    std::function<bool()> hasDictionary;
};

// Where the library in the tables came from.
struct TOpenedLibrary {
    enum class Source { None, Slot, Folder };
    Source source = Source::None;
    QString name; // the slot folder's name ("lib_b") or the folder's path
    // The slot folder last opened, downloaded or uploaded ("lib_a" .. "lib_d"), and the folder
    // last opened or saved into; empty when none was.
    QString slot;
    QString folder;
};

class TManage_DataLib {
public:
    explicit TManage_DataLib(TLibraryManagerParts parts);

    bool isLibOpen() const { return !m_opened.slot.isEmpty() || !m_opened.folder.isEmpty(); }

    void refreshPos();
    // The library the tables hold: the slot or folder last opened, or the folder last saved into.
    const TOpenedLibrary& opened() const { return m_opened; }
    // Whether an open has filled the tables (the window shows them from then on).
    bool tablesHoldLibrary() const { return m_tablesHoldLibrary; }
    // Told after opened() or tablesHoldLibrary() may have changed.
    std::function<void()> onOpened;
    // The tables were uploaded to slot folder `slot` (after the upload saved them there).
    void uploadedTo(const QString& slot) { m_opened.slot = slot; }
    // Opens the slot library Data/<vLibName>/.
    bool openLib(const QString& vLibName);
    // Opens the library in vDirName (ending with a separator). False when a mandatory file is missing.
    bool openLibFromDir(const QString& vDirName);
    // What the tables reported while the last open read their files (a line they dropped or
    // repaired, rows they left out): the table's name and the text shown. The library check
    // lists them.
    struct OpenNote {
        QString table;
        QString text;
        bool error = true; // the tables lost or changed what the file holds; else only its form
    };
    const QList<OpenNote>& openNotes() const { return m_openNotes; }
    // Told after an open whose tables said something while reading (openNotes() not empty):
    // the window shows the check's findings then, as one list.
    std::function<void()> onOpenNotes;
    // Saves the working library into Data/<vLibName>/. False when refused or a file failed.
    bool saveLib(const QString& vLibName);
    // Saves into vDirName (ending with a separator), with the checks and messages of the command:
    // a library the check finds errors in is saved only when the user says so, and afterwards the
    // tables show what the files hold (defaults a save fills in, rows it leaves out). The folder is
    // the open library from then on: a plain save writes there, as the caption says.
    // `checked`: the library check's findings, when the caller has just made the check of the
    // tables as they are (zvctl's gate); the save does not make it again.
    bool saveLibtoDir(const QString& vDirName, const QList<TLibraryProblem>* checked = nullptr);

    // The errors of the library check, one line each ("TP.csv, row 180: ..."): every cell through
    // its rule, what a save leaves out, and the errors across tables.
    QStringList checkErrors() const;
    QStringList errorLines(const QList<TLibraryProblem>& problems) const;
    // Whether to go on although the check (made now, or `problems` just made) finds errors: true
    // without errors, else the user's answer to the question `questionKey` (a pack key) under the
    // list of errors.
    bool confirmDespiteCheck(int questionKey);
    bool confirmDespiteCheck(int questionKey, const QList<TLibraryProblem>& problems);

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
    // `checked` as for saveLibtoDir.
    bool exportLib(const QString& archive = QString(), const QList<TLibraryProblem>* checked = nullptr);
    bool importLib(const QString& archive = QString());

    // Folders below the program folder.
    QString slotDir(const QString& vLibName) const; // Data/<name>/
    QString stagingDir() const;                     // Data/lib_ZipTemp/

    // The file lists, from the library file catalogue: every library file (save names, for
    // clearing a folder before an import); the files an export archives (names in brackets only
    // when present).
    QStringList libraryFileNames() const;
    QStringList exportFileNames() const;

    // Called with each save name just before its table writes it (tests watch the order with it).
    void setBeforeWriteHook(std::function<void(const QString&)> hook) { m_beforeWrite = std::move(hook); }

private:
    enum class Mode { Slot, Folder };
    // `reuse`: a table that would read back exactly what it read last keeps what it holds (see
    // Loaded).
    bool openFrom(const QString& dir, Mode mode, bool reuse = false);
    bool saveTo(const QString& dir);
    bool writeOne(const QString& dir, const QString& name, const std::function<bool(const QString&)>& save);

    bool archiveStaging(const QString& archive, const QStringList& names, bool showProgress);
    // Opens a library just saved so the tables show what was written, keeping every grid's cursor.
    void reloadSaved(const QString& dir);
    void setOpened(TOpenedLibrary::Source source, const QString& name);
    QString str(int key) const;
    // Where the export dialog starts: the archive name it offers, with its folder.
    QString exportSuggestion() const;
    IUserInterface& ui();

    TLibraryManagerParts m_parts;
    TOpenedLibrary m_opened;
    bool m_tablesHoldLibrary = false;
    QList<OpenNote> m_openNotes;
    // What a table read at its last load that said nothing: the file's size and a digest of its
    // bytes, and its grids as the
    // load left them (cells kept shared, so any later write to a grid shows as other cell data). A
    // table whose grids are as the load left them and whose file holds the same bytes again would
    // read back the same; the read-back after a save skips it, as long as every table read before
    // it was skipped too (a table may read with what an earlier one holds).
    // Everything of a grid a load sets but its cursor, which the read-back puts back.
    struct LoadedGrid {
        TStringGrid::Contents contents;
        QList<TStringGrid::FilterCondition> filter;
        bool filterActive = false;
        QVector<int> widths;
        int fixedCols = 0;
    };
    static LoadedGrid loadedGrid(const TStringGrid& grid);
    struct Loaded {
        qint64 size = -1;
        size_t digest = 0;
        QList<LoadedGrid> grids;
    };
    // The size and digest of the file at `path`; false when it cannot be read.
    static bool fileDigest(const QString& path, qint64& size, size_t& digest);
    QHash<const ITable*, Loaded> m_loaded;
    bool sameAsLoaded(ITable& table, const QString& path) const;
    std::function<void(const QString&)> m_beforeWrite;
};
