/*
 * Keeps one list of file rows, ordered by place, and derives every list of names from it. add
 * stamps each row with its owner and slots it in; the open and save lists read one name field from
 * each row. The archive list picks ranked rows and orders them by rank, and the upload and
 * download lists keep only the rows that travel to the switch.
 */
#include "TLibraryCatalogue.h"

#include "TextKeys.h"

#include <algorithm>

namespace {

QStringList names(const QList<TLibraryFileRow>& rows, const char* TLibraryFileRow::*name) {
    QStringList out;
    for (const TLibraryFileRow& r : rows)
        out << QString::fromLatin1(r.*name);
    return out;
}

} // namespace

void TLibraryCatalogue::add(const QString& owner, const QList<TLibraryFileRow>& files) {
    for (TLibraryFileRow row : files) {
        row.owner = owner;
        // upper_bound puts a new row after every row of the same place, so rows sharing a place
        // keep the order they were added in; with places 1, 3, 3, a new row of place 3 becomes the
        // fourth.
        const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row.place,
                                         [](int place, const TLibraryFileRow& r) { return place < r.place; });
        m_rows.insert(at, row);
    }
}

QStringList TLibraryCatalogue::openOrder() const {
    return names(m_rows, &TLibraryFileRow::openName);
}

QStringList TLibraryCatalogue::saveOrder() const {
    return names(m_rows, &TLibraryFileRow::saveName);
}

QStringList TLibraryCatalogue::archiveList() const {
    QList<TLibraryFileRow> archived;
    // A negative archiveRank keeps a row out of an export; stable_sort then leaves rows of equal
    // rank in place order.
    for (const TLibraryFileRow& r : m_rows)
        if (r.archiveRank >= 0) archived << r;
    std::stable_sort(
        archived.begin(), archived.end(),
        [](const TLibraryFileRow& a, const TLibraryFileRow& b) { return a.archiveRank < b.archiveRank; });
    QStringList out;
    for (const TLibraryFileRow& r : archived) {
        const QString name = QString::fromLatin1(r.archiveName);
        out << (r.archiveOptional ? QLatin1Char('[') + name + QLatin1Char(']') : name);
    }
    return out;
}

QList<TLibraryFileRow> TLibraryCatalogue::transferRows() const {
    QList<TLibraryFileRow> out;
    for (const TLibraryFileRow& r : m_rows)
        if (r.onSwitch != TLibraryFileRow::OnSwitch::None) out << r;
    return out;
}

QStringList TLibraryCatalogue::uploadOrder() const {
    return names(transferRows(), &TLibraryFileRow::uploadName);
}

QStringList TLibraryCatalogue::downloadOrder() const {
    return names(transferRows(), &TLibraryFileRow::downloadName);
}

QStringList TLibraryCatalogue::libraryFiles() const {
    QStringList out;
    // A save name met again, compared without case, is dropped, so a file that two rows share is
    // listed once, at its first place.
    for (const QString& name : saveOrder())
        if (!out.contains(name, Qt::CaseInsensitive)) out << name;
    return out;
}
