#pragma once
// The files that make up a library, in the order they are read and written, each bound to the
// table that owns its format. The workspace binds the tables; the library manager only walks the
// list, so it knows the order and the fallbacks but nothing of a table's format.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TLibraryFile {
    // What happens to the table when the file is missing.
    enum class Missing {
        Keep,      // the table keeps its content
        Init,      // the table's initialise-empty routine
        Mandatory, // the open reports the file (missingMsg) and stops
    };

    QString saveName; // name written by a save ("TP.csv")
    QString openName; // name looked up by an open (matched without regard to case)
    Missing slotMissing = Missing::Keep;
    Missing folderMissing = Missing::Init;
    int missingMsg = 0; // language string of a missing mandatory file

    std::function<bool(const QString& path)> load;
    std::function<void()> init;
    std::function<bool(const QString& path)> save;
};

// The host parameters are read from sys.cfg through a dictionary of the program folder.
struct TLibraryHostParams {
    std::function<bool(const QString& dictionary, const QString& cfgPath)> load; // LoadFromCFG
    std::function<void()> init;                                                  // Init
    std::function<bool(const QString& cfgPath)> save;                            // save2CFG
};

struct TLibraryFileSet {
    std::vector<TLibraryFile> files;               // files 1 to 13 of the file set, in order
    TLibraryHostParams hostParams;                 // file 14: the second pass over sys.cfg
    TLibraryFile trustList;                        // file 15
    std::vector<std::function<void()>> refreshPos; // each table resets its grid positions
    // Answers true when the WAN and LAN addresses of the SIP parameters share one segment.
    std::function<bool()> isValidWanLanIP;
};
