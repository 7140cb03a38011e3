#include "TClashIndex.h"

void TClashIndex::add(int order, const QString& number) {
    if (number.isEmpty()) return;
    QVector<int>& at = m_exact[number];
    if (at.size() < 2) at << order;
    for (int len = 1; len < number.size(); ++len) {
        const QString head = number.left(len);
        if (!m_longer.contains(head)) m_longer.insert(head, order);
    }
}

int TClashIndex::first(const QString& number, int self) const {
    if (number.isEmpty()) return -1;
    int best = -1;
    const auto take = [&](int order) {
        if (order != self && (best < 0 || order < best)) best = order;
    };
    const auto takeExact = [&](const QString& n) {
        const auto it = m_exact.constFind(n);
        if (it != m_exact.constEnd())
            for (int order : *it)
                take(order);
    };
    takeExact(number);
    for (int len = 1; len < number.size(); ++len)
        takeExact(number.left(len));
    const auto it = m_longer.constFind(number);
    if (it != m_longer.constEnd()) take(*it);
    return best;
}
