/*
 * Keeps the numbers in a character tree whose nodes remember the two lowest positions ending at
 * them and passing beyond them. add builds a number's path; first walks one path and collects
 * every clash along it.
 */
#include "TClashIndex.h"

namespace {

// Fills only a free slot. Because positions arrive ascending, the two kept are the two lowest and
// later ones are dropped.
void keepLowest(int (&two)[2], int order) {
    if (two[0] < 0)
        two[0] = order;
    else if (two[1] < 0)
        two[1] = order;
}

} // namespace

int TClashIndex::child(int node, char16_t ch) const {
    for (int c = m_nodes[size_t(node)].firstChild; c >= 0; c = m_nodes[size_t(c)].nextSibling)
        if (m_nodes[size_t(c)].ch == ch) return c;
    return -1;
}

// Every node before the number's last character records the position as passing; the last node
// records it as ending.
void TClashIndex::add(int order, const QString& number) {
    if (number.isEmpty()) return;
    int node = 0;
    for (QChar c : number) {
        keepLowest(m_nodes[size_t(node)].passing, order);
        int next = child(node, c.unicode());
        if (next < 0) {
            next = int(m_nodes.size());
            Node n;
            n.ch = c.unicode();
            n.nextSibling = m_nodes[size_t(node)].firstChild;
            m_nodes.push_back(n);
            m_nodes[size_t(node)].firstChild = next;
        }
        node = next;
    }
    keepLowest(m_nodes[size_t(node)].ending, order);
}

int TClashIndex::first(const QString& number, int self) const {
    if (number.isEmpty()) return -1;
    int best = -1;
    const auto take = [&](const int (&two)[2]) {
        for (int order : two)
            if (order >= 0 && order != self && (best < 0 || order < best)) best = order;
    };
    // Every number that is a beginning of this one (itself included) ends on its path; every
    // number that begins with it goes on past its last character.
    int node = 0;
    // Example: "12" at 0 and "123" at 1. first("12", 0) finds ending {0} at "2" and leaves it out
    // as self, then takes passing {1} there, giving 1.
    for (QChar c : number) {
        node = child(node, c.unicode());
        // With no such child, no longer number exists here, so only the beginnings already taken
        // count.
        if (node < 0) return best;
        take(m_nodes[size_t(node)].ending);
    }
    take(m_nodes[size_t(node)].passing);
    return best;
}
