#pragma once
// The registered tables of a library: each once, in the order they are initialised, checked, given
// the language and compared, found by the id its description gives or by its type, with the
// catalogue of the files they read and write.
#include "ITable.h"
#include "TLibraryCatalogue.h"

#include <cstdlib>
#include <memory>
#include <vector>

class TTableRegistry {
public:
    // Takes the table and puts its files into the catalogue.
    template <class T>
    T& add(std::unique_ptr<T> table) {
        T& t = *table;
        const TTableDescriptor d = t.describe();
        m_catalogue.add(d.id, d.files);
        m_ids.push_back(d.id);
        m_tables.push_back(&t);
        m_owned.push_back(std::move(table));
        return t;
    }
    const std::vector<ITable*>& all() const { return m_tables; }
    const TLibraryCatalogue& catalogue() const { return m_catalogue; }
    // The table registered under id (the catalogue's owner of a row); nullptr for none.
    ITable* find(const QString& id) const {
        for (size_t i = 0; i < m_ids.size(); ++i)
            if (m_ids[i] == id) return m_tables[i];
        return nullptr;
    }
    ITable& table(const QString& id) const { return *find(id); }
    // The registered table of type T; every type is registered once.
    template <class T>
    T& table() const {
        for (ITable* t : m_tables)
            if (auto* typed = dynamic_cast<T*>(t)) return *typed;
        std::abort();
    }

private:
    std::vector<std::unique_ptr<ITable>> m_owned;
    std::vector<ITable*> m_tables;
    std::vector<QString> m_ids;
    TLibraryCatalogue m_catalogue;
};
