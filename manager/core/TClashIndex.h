#pragma once
// Numbers in a given order, indexed so that the first one that clashes with a number (equal to it,
// a beginning of it, or beginning with it) is found without comparing every pair.
#include <QString>

#include <vector>

class TClashIndex {
public:
    // Adds a number at position `order`; positions are added in ascending order. Empty numbers clash
    // with nothing and are left out.
    void add(int order, const QString& number);
    // The lowest position whose number clashes with `number`, other than `self`; -1 when none.
    int first(const QString& number, int self) const;

private:
    // A tree of the numbers' characters: the path from the root spells a beginning of a number.
    // Positions go in ascending, so the first two kept are the two lowest: enough to leave out one.
    struct Node {
        char16_t ch = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int ending[2] = {-1, -1}; // numbers that end here
        int passing[2] = {-1, -1}; // numbers that go on past here
    };
    int child(int node, char16_t ch) const;
    std::vector<Node> m_nodes{Node{}}; // the root: the empty beginning
};
