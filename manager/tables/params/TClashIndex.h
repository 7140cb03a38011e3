#pragma once
// Numbers in a given order, indexed so that the first one that clashes with a number (equal to it,
// a beginning of it, or beginning with it) is found without comparing every pair.
#include <QHash>
#include <QString>
#include <QVector>

class TClashIndex {
public:
    // Adds a number at position `order`; positions are added in ascending order. Empty numbers clash
    // with nothing and are left out.
    void add(int order, const QString& number);
    // The lowest position whose number clashes with `number`, other than `self`; -1 when none.
    int first(const QString& number, int self) const;

private:
    QHash<QString, QVector<int>> m_exact; // number -> its first two positions
    QHash<QString, int> m_longer;         // proper beginning -> first position of a number that has it
};
