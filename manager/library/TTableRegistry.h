#pragma once
// The registered tables of a library: each once, in the order they are initialised, checked, given
// the language and compared, and found by their id (the file catalogue names its rows' owners by it).
#include "ITable.h"
#include "TLibraryCatalogue.h"

#include <algorithm>
#include <utility>
#include <vector>

class TTableRegistry {
public:
    void add(TTableId id, ITable& table) {
        m_tables.push_back(&table);
        m_byId.emplace_back(id, &table);
    }
    const std::vector<ITable*>& all() const { return m_tables; }
    // The table registered under id; every id of the catalogue is registered.
    ITable& table(TTableId id) const {
        const auto it =
            std::find_if(m_byId.begin(), m_byId.end(), [id](const auto& e) { return e.first == id; });
        return *it->second;
    }

private:
    std::vector<ITable*> m_tables;
    std::vector<std::pair<TTableId, ITable*>> m_byId;
};
