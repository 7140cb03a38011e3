#pragma once
// The one catalogue of the files that make up a library. Every list of library files (open, save,
// archive, language snapshot, transfer to and from the switch, read-back check, the staging
// folder's clean-up) is derived from these rows; adding a file means adding a row.
//
// Rows are in the order a library is read and written. A file can appear twice when two tables
// read it (sys.cfg: first the accounts and version, later the host parameters).
#include <QList>
#include <QString>
#include <QStringList>

// The tables of a library, as the workspace registers them.
enum class TTableId {
    Ports,
    Functions,
    Routes,
    SrvClasses,
    Prefixes,
    RadioRoutes,
    Skip,
    SipTypes,
    CentCfg,
    Abd,
    AuthPwd,
    TrustList,
    VpnHeads,
    HostParams,
    SysCfg,
    Hivr,
};

struct TLibraryFileRow {
    // What an open does when the file is missing.
    enum class Missing {
        Keep,       // the table keeps its content
        Init,       // the table is initialised empty
        Mandatory,  // the open shows missingMsg and stops
        LoadAnyway, // the table reads the path all the same (a missing file reads as empty)
    };
    // Where the switch keeps the file: not at all, in the slot's folder ("lib_a\TP.csv"), or once
    // for every slot ("sys.cfg").
    enum class OnSwitch { None, Slot, Shared };

    TTableId owner;
    const char* saveName; // name written by a save
    const char* openName; // name looked up by an open (any letter case)
    Missing slotMissing;
    Missing folderMissing;
    int missingMsg; // language string shown for a missing mandatory file
    // An open of a slot initialises the table instead when the host-parameter dictionary is
    // missing (a slot library may come from another model).
    bool slotNeedsDictionary;

    OnSwitch onSwitch;
    const char* uploadName;   // name in the upload list
    const char* downloadName; // name in the download and read-back lists
    bool downloadNeeded;      // a download fails when the switch lacks the file

    int archiveRank;         // position in an exported archive; -1: not archived by this row
    const char* archiveName; // spelling of the archive list
    bool archiveOptional;    // archived only when present
    bool inSnapshot;         // part of the language-change snapshot
};

namespace TLibraryCatalogue {

// Every row, in open and save order.
const QList<TLibraryFileRow>& rows();

// Derived lists; the test of the catalogue prints each next to the order it must keep.
QStringList openOrder();     // open names, as an open reads them
QStringList saveOrder();     // save names, as a save writes them
QStringList archiveList();   // an export's list: optional names in brackets ("[ofc.csv]")
QStringList snapshotList();  // the language snapshot's list, same notation
QStringList uploadOrder();   // names of an upload, in transfer order
QStringList downloadOrder(); // names of a download and of the read-back check
QStringList libraryFiles();  // every distinct file of a library, by save name

// The rows that travel to and from the switch, in transfer order.
QList<TLibraryFileRow> transferRows();

} // namespace TLibraryCatalogue
