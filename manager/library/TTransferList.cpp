/*
 * Builds a slot's ordered transfer list from the catalogue's transfer rows and maps slot indexes
 * to folder names and back.
 */
#include "TTransferList.h"

#include "TLibraryCatalogue.h"

void TTransferList::build(const TLibraryCatalogue& catalogue, const QString& slot, Use use) {
    m_slot = slot;
    m_entries.clear();
    m_cursor = 0;
    for (const TLibraryFileRow& row : catalogue.transferRows()) {
        TTransferEntry e;
        // Upload and download may spell a row's file differently; the use picks which spelling
        // both the local and the remote name take.
        e.fileName = QString::fromLatin1(use == Use::Download ? row.downloadName : row.uploadName);
        e.shared = row.onSwitch == TLibraryFileRow::OnSwitch::Shared;
        e.needed = row.downloadNeeded;
        // For slot "lib_b" and "TP.csv" this gives "lib_b\TP.csv"; a shared file keeps its bare
        // name.
        e.remoteName = e.shared ? e.fileName : slot + QLatin1Char('\\') + e.fileName;
        m_entries << e;
    }
}

void TTransferList::clear() {
    m_slot.clear();
    m_entries.clear();
    m_cursor = 0;
}

QString TTransferList::slotFolder(int slot) {
    // Out-of-range indexes give an empty name, which TSlotDownload::start reports as no such slot.
    if (slot < 0 || slot > 3) return {};
    return QStringLiteral("lib_") + QChar(QLatin1Char(char('a' + slot)));
}

int TTransferList::slotIndex(const QString& slotFolder) {
    for (int i = 0; i < 4; ++i)
        if (slotFolder.compare(TTransferList::slotFolder(i), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
