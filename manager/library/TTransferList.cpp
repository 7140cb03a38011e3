#include "TTransferList.h"

namespace {

struct Row {
    const char* name;
    bool shared;
    bool needed;
};

constexpr Row kRows[TTransferList::Count] = {
    {"TP.csv", false, true},      {"fun.csv", false, true},   {"rtn.csv", false, true},
    {"srv.csv", false, true},     {"ofc.csv", false, false},  {"sys.cfg", true, true},
    {"hivr.cfg", true, false},    {"Pwd.csv", false, false},  {"RADR.csv", true, false},
    {"Skip.csv", true, false},    {"ABD.csv", true, false},   {"siptp.csv", false, false},
    {"centcfg.csv", true, false}, {"IPMAC.csv", true, false},
};

constexpr int kRadioRoutePos = 8;

} // namespace

void TTransferList::build(const QString& slot, Use use) {
    m_slot = slot;
    m_entries.clear();
    m_cursor = 0;
    for (int i = 0; i < Count; ++i) {
        TTransferEntry e;
        e.fileName = QString::fromLatin1(kRows[i].name);
        if (i == kRadioRoutePos && use == Use::Download) e.fileName = QStringLiteral("radr.csv");
        e.shared = kRows[i].shared;
        e.needed = kRows[i].needed;
        e.remoteName = e.shared ? e.fileName : slot + QLatin1Char('\\') + e.fileName;
        m_entries << e;
    }
}

void TTransferList::clear() {
    m_slot.clear();
    m_entries.clear();
    m_cursor = 0;
}

QStringList TTransferList::checkNames() {
    QStringList names;
    for (int i = 0; i < Count; ++i)
        names << (i == kRadioRoutePos ? QStringLiteral("radr.csv") : QString::fromLatin1(kRows[i].name));
    return names;
}

QString TTransferList::slotFolder(int slot) {
    if (slot < 0 || slot > 3) return {};
    return QStringLiteral("lib_") + QChar(QLatin1Char(char('a' + slot)));
}

int TTransferList::slotIndex(const QString& slotFolder) {
    for (int i = 0; i < 4; ++i)
        if (slotFolder.compare(TTransferList::slotFolder(i), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
