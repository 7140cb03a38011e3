#pragma once
// The ordered file list of one whole-library transfer between a slot folder and the switch, with
// a cursor on the entry being moved. The list is the library file catalogue's transfer rows. A
// slot file lives on the switch in the slot's folder ("lib_a\TP.csv"); a shared file has one copy
// on the switch for every slot ("sys.cfg"). Locally every entry lives in the slot folder under
// its bare name.
#include <QList>
#include <QString>
#include <QStringList>

class TLibraryCatalogue;

struct TTransferEntry {
    QString remoteName; // name on the switch, "\" between folder and file
    QString fileName;   // bare file name, as the list spells it
    bool shared = false;
    bool needed = false; // a download fails when the switch lacks it
};

class TTransferList {
public:
    enum class Use { Upload, Download };

    // Rebuilds the list from the catalogue's transfer rows for slot folder `slot` ("lib_a" ..
    // "lib_d") and puts the cursor on entry 0.
    void build(const TLibraryCatalogue& catalogue, const QString& slot, Use use);
    void clear();
    // The slot folder of slot index 0..3 ("lib_a" .. "lib_d"); -1 for any other name.
    static QString slotFolder(int slot);
    static int slotIndex(const QString& slotFolder);

    const QString& slot() const { return m_slot; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const TTransferEntry& at(int pos) const { return m_entries.at(pos); }

    int cursor() const { return m_cursor; }
    const TTransferEntry& current() const { return m_entries.at(m_cursor); }
    bool atLast() const { return m_cursor >= size() - 1; }
    void advance() {
        if (!atLast()) ++m_cursor;
    }

private:
    QString m_slot;
    QList<TTransferEntry> m_entries;
    int m_cursor = 0;
};
