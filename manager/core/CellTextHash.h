#pragma once
// Sets and maps keyed by cell texts, for checks that look at every row of a table at once. Qt's
// own string hash is keyed and made to withstand chosen keys, and costs several times more than
// the rest of such a check on short cell texts; a library's rows are not an attacker's keys (at
// worst a crafted file makes one check slower, never wrong).
#include <QString>
#include <QStringView>

#include <unordered_map>
#include <unordered_set>

// FNV-1a over the UTF-16 code units: cell texts are a few characters long.
struct CellTextHash {
    size_t operator()(QStringView text) const noexcept {
        quint64 h = 14695981039346656037ULL;
        for (QChar c : text)
            h = (h ^ c.unicode()) * 1099511628211ULL;
        return size_t(h);
    }
};

template <class Value>
using TCellTextMap = std::unordered_map<QString, Value, CellTextHash>;
using TCellTextSet = std::unordered_set<QString, CellTextHash>;
