#pragma once
// The one catalogue of the files that make up a library. Every table names its own files in its
// description (TTableDescriptor::files); the registry puts them here as it registers the table, and
// every list of library files (open, save, archive, transfer to and from the switch, read-back
// check, the staging folder's clean-up, `zvctl catalogue`) is derived from these rows.
//
// Rows are in the order a library is read and written (each row's place). A file can appear twice
// when two tables read it (sys.cfg: first the accounts and version, later the host parameters).
#include "TTableDescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

class TLibraryCatalogue {
public:
    // Adds the files of table `owner` at their places.
    void add(const QString& owner, const QList<TLibraryFileRow>& files);

    // Every row, in open and save order.
    const QList<TLibraryFileRow>& rows() const { return m_rows; }

    // Derived lists; the test of the catalogue checks each against the rows.
    QStringList openOrder() const;     // open names, as an open reads them
    QStringList saveOrder() const;     // save names, as a save writes them
    QStringList archiveList() const;   // an export's list: optional names in brackets ("[ofc.csv]")
    QStringList uploadOrder() const;   // names of an upload, in transfer order
    QStringList downloadOrder() const; // names of a download and of the read-back check
    QStringList libraryFiles() const;  // every distinct file of a library, by save name

    // The rows that travel to and from the switch, in transfer order.
    QList<TLibraryFileRow> transferRows() const;

private:
    QList<TLibraryFileRow> m_rows;
};
