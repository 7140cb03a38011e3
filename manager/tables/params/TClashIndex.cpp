/*
 * Stores each added number and indexes it by views into that stored copy, so that first() finds a
 * clash by looking up every beginning of a number and the number itself. Example: after
 * add(0,"12") and add(1,"123"), first("12",0) skips 0 in the exact hit and returns 1 through the
 * longer entry.
 */
#include "TClashIndex.h"

void TClashIndex::add(int order, const QString& number) {
    if (number.isEmpty()) return;
    m_numbers.append(number);
    const QStringView n(m_numbers.constLast());
    auto at = m_exact.find(n);
    if (at == m_exact.end())
        m_exact.insert(n, {order, -1});
    else if ((*at)[1] < 0)
        (*at)[1] = order;
    for (qsizetype len = 1; len < n.size(); ++len) {
        // operator[] inserts 0 for a new beginning, so order+1 is stored to keep 0 meaning unset,
        // and only the first number with that beginning is kept.
        int& firstOrder = m_longer[n.left(len)];
        if (firstOrder == 0) firstOrder = order + 1;
    }
}

int TClashIndex::first(const QString& number, int self) const {
    if (number.isEmpty()) return -1;
    int best = -1;
    const auto take = [&](int order) {
        if (order >= 0 && order != self && (best < 0 || order < best)) best = order;
    };
    const QStringView n(number);
    for (qsizetype len = 1; len <= n.size(); ++len) {
        const auto it = m_exact.constFind(n.left(len));
        if (it != m_exact.constEnd())
            for (int order : *it)
                take(order);
    }
    const auto it = m_longer.constFind(n);
    if (it != m_longer.constEnd()) take(*it - 1);
    return best;
}
