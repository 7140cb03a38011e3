#pragma once
// Numbers in a given order, indexed so that the first one that clashes with a number (equal to it,
// a beginning of it, or beginning with it) is found without comparing every pair.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

class TClashIndex {
public:
    // Adds a number at position `order`; positions are added in ascending order. Empty numbers clash
    // with nothing and are left out.
    void add(int order, const QString& number);
    // The lowest position whose number clashes with `number`, other than `self`; -1 when none.
    int first(const QString& number, int self) const;

private:
    // The keys below look into these texts (kept here, so no key outlives its characters); a
    // lookup cuts beginnings without copying them.
    QStringList m_numbers;
    QHash<QStringView, std::array<int, 2>> m_exact; // number -> its first two positions (-1: none)
    QHash<QStringView, int> m_longer; // proper beginning -> 1 + first position of a number that has it
};
