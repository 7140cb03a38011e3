#include "TLibraryChangeTracker.h"

#include "CellTextHash.h"
#include "IUserInterface.h"
#include "TStringGrid.h"

#include <QHashFunctions>

TLibraryChangeTracker::~TLibraryChangeTracker() {
    detach();
}

void TLibraryChangeTracker::detach() {
    for (const Watched& w : m_grids)
        w.grid->removeListener(w.listener);
    m_grids.clear();
}

void TLibraryChangeTracker::watch(const QList<TStringGrid*>& grids) {
    detach();
    m_grids.reserve(grids.size());
    for (TStringGrid* g : grids) {
        if (!g) continue;
        m_grids.append({g, 0, contentHash(*g), true});
        const int i = int(m_grids.size()) - 1;
        TStringGrid::Observer o;
        // Row 0 is the header: tables relabel it as the cursor moves.
        o.cellChanged = [this, i](int, int row) {
            if (row <= 0) return;
            m_grids[i].unchanged = false;
            if (m_reloadDepth == 0) setModified(true);
        };
        o.reset = [this, i] {
            m_grids[i].unchanged = false;
            gridReset(m_grids[i]);
        };
        m_grids[i].listener = g->addListener(std::move(o));
    }
}

size_t TLibraryChangeTracker::contentHash(const TStringGrid& g) {
    // Every cell in order; the cell-text hash, as Qt's keyed one costs more than the rest of a
    // save's bookkeeping.
    size_t h = qHash(g.rowCount()) ^ (qHash(g.colCount()) << 1);
    const CellTextHash hash;
    for (int r = 1; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c)
            h ^= hash(g.cell(c, r)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void TLibraryChangeTracker::gridReset(Watched& w) {
    // Already modified, or a reload: no need to look at the texts.
    if (m_modified || m_reloadDepth > 0) return;
    if (contentHash(*w.grid) != w.cleanHash) setModified(true);
}

void TLibraryChangeTracker::libraryOpened() {
    setClean();
    if (onEvent) onEvent(Event::Opened);
}

void TLibraryChangeTracker::librarySaved() {
    setClean();
    if (onEvent) onEvent(Event::Saved);
}

QList<TStringGrid*> TLibraryChangeTracker::grids() const {
    QList<TStringGrid*> out;
    for (const Watched& w : m_grids)
        out << w.grid;
    return out;
}

void TLibraryChangeTracker::gridsBackToClean() {
    if (m_reloadDepth == 0 && !m_outsideEdit) setClean();
}

void TLibraryChangeTracker::setClean() {
    // A grid nothing was written to since its texts were last taken keeps its hash (a save's
    // read-back and a reopen leave most grids as they were).
    for (Watched& w : m_grids) {
        if (w.unchanged) continue;
        w.cleanHash = contentHash(*w.grid);
        w.unchanged = true;
    }
    if (m_reloadDepth > 0) return; // the state before the reload comes back at its end
    m_outsideEdit = false;
    setModified(false);
}

void TLibraryChangeTracker::markModified() {
    if (m_reloadDepth > 0) return;
    m_outsideEdit = true;
    setModified(true);
}

void TLibraryChangeTracker::setModified(bool modified) {
    if (m_modified == modified) return;
    m_modified = modified;
    if (onModifiedChanged) onModifiedChanged(modified);
}

void TLibraryChangeTracker::beginReload() {
    if (m_reloadDepth++ == 0) {
        m_modifiedBeforeReload = m_modified;
        if (onEvent) onEvent(Event::ReloadBegins);
    }
}

void TLibraryChangeTracker::endReload() {
    if (m_reloadDepth == 0 || --m_reloadDepth > 0) return;
    // The reloaded texts (now in another language) are the new reference for later comparisons.
    for (Watched& w : m_grids) {
        w.cleanHash = contentHash(*w.grid);
        w.unchanged = true;
    }
    setModified(m_modifiedBeforeReload);
    if (onEvent) onEvent(Event::ReloadEnded);
}

bool TLibraryChangeTracker::mayReplace(IUserInterface& ui, const QString& question) const {
    if (!m_modified) return true;
    return ui.messageBox(IUserInterface::MsgKind::Question, question, QString(),
                         IUserInterface::Yes | IUserInterface::No) == IUserInterface::Yes;
}
