/*
 * Keeps each row's number twice: in a vector indexed by row and in a sorted map from number to the
 * rows holding it. setNumber updates both, so they stay in step. firstClash uses the map's order
 * to reach every number that begins with the given one, then looks up each shorter prefix of it
 * directly.
 */
#include "TPortNumberIndex.h"

TPortNumberIndex::TPortNumberIndex(int rowCount) : m_byRow(rowCount) {}

void TPortNumberIndex::clear() {
    for (QString& s : m_byRow)
        s.clear();
    m_rowsByNumber.clear();
}

const QString& TPortNumberIndex::number(int row) const {
    static const QString empty;
    return row >= 0 && row < m_byRow.size() ? m_byRow[row] : empty;
}

void TPortNumberIndex::setNumber(int row, const QString& number) {
    if (row < 0 || row >= m_byRow.size()) return;
    QString& old = m_byRow[row];
    if (old == number) return;
    if (!old.isEmpty()) {
        auto it = m_rowsByNumber.find(old);
        if (it != m_rowsByNumber.end()) {
            it->second.erase(row);
            // An emptied set is dropped so the prefix scan never visits a number no row holds.
            if (it->second.empty()) m_rowsByNumber.erase(it);
        }
    }
    old = number;
    if (!number.isEmpty()) m_rowsByNumber[number].insert(row);
}

int TPortNumberIndex::firstClash(const QString& number, int exceptRow) const {
    if (number.isEmpty()) return -1;
    int best = -1;
    auto consider = [&](const std::set<int>& rows) {
        for (int r : rows) {
            if (r == exceptRow) continue;
            if (best < 0 || r < best) best = r;
            break; // sets are ordered: the first other row is the lowest
        }
    };
    // Numbers that begin with `number` (the number itself included) sort right after it.
    for (auto it = m_rowsByNumber.lower_bound(number);
         it != m_rowsByNumber.end() && it->first.startsWith(number); ++it)
        consider(it->second);
    // Numbers that `number` begins with.
    for (int len = 1; len < number.size(); ++len) {
        // For "8001" this looks up "8", "80" and "800".
        auto it = m_rowsByNumber.find(number.left(len));
        if (it != m_rowsByNumber.end()) consider(it->second);
    }
    return best;
}
