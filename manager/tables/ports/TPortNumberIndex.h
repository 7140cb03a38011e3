#pragma once
// The telephone numbers of all ports, sorted, so that a clash check (equal numbers, or one number
// beginning with the other) looks at the few numbers sharing a prefix instead of every port.
#include <QString>
#include <QVector>

#include <map>
#include <set>

class TPortNumberIndex {
public:
    explicit TPortNumberIndex(int rowCount = 3073);

    // Records the number now held by a row (an empty number removes the row).
    void setNumber(int row, const QString& number);
    const QString& number(int row) const;
    void clear();

    // The lowest row whose number clashes with `number`, other than `exceptRow`; -1 when none does.
    // An empty number clashes with nothing.
    int firstClash(const QString& number, int exceptRow = -1) const;

private:
    QVector<QString> m_byRow;
    std::map<QString, std::set<int>> m_rowsByNumber;
};
