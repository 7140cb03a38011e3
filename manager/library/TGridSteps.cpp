/*
 * Records user edits to watched string grids as undoable steps. Listeners raise one pending flag;
 * takeStep compares each grid with the contents saved at the previous step and keeps the changed
 * cells below the header, or the whole before and after contents when the size changed, together
 * with watched side state. apply writes a step's before or after values back with listening muted
 * and moves the saved baseline. beginRewording and endRewording carry recorded combo words over to
 * new list texts by list position.
 */
#include "TGridSteps.h"

#include <QSet>

#include <utility>

namespace {

bool sameInfo(const TCells& a, const TCells& b) {
    return a.readOnly == b.readOnly && a.fillColor == b.fillColor &&
           a.fontColor == b.fontColor && a.fontSize == b.fontSize;
}

const TCells& infoAt(const TStringGrid::Contents& c, qsizetype i) {
    static const TCells none;
    // The info vector may be shorter than the cells; a missing entry compares as a default TCells.
    return i < c.info.size() ? c.info[i] : none;
}

bool untouched(const TStringGrid::Contents& a, const TStringGrid::Contents& b) {
    // Equal data pointers mean the copies still share one buffer, so nothing was written. A false
    // result does not prove a difference, so callers still compare values.
    return a.cols == b.cols && a.rows == b.rows && a.cells.constData() == b.cells.constData() &&
           a.info.constData() == b.info.constData();
}

// Whether a cell below the header row differs in text or description.
bool cellsDiffer(const TStringGrid::Contents& a, const TStringGrid::Contents& b) {
    if (a.cols != b.cols || a.rows != b.rows) return true;
    // The loop starts at index cols to skip the header row; with 3 columns and 4 rows it checks
    // indices 3 to 11.
    for (qsizetype i = a.cols; i < qsizetype(a.rows) * a.cols; ++i)
        if (a.cells[i] != b.cells[i] || !sameInfo(infoAt(a, i), infoAt(b, i))) return true;
    return false;
}

} // namespace

int TGridStep::changedCells() const {
    int n = 0;
    for (const Grid& g : m_grids)
        n += g.reshaped ? qMax(g.before.rows, g.after.rows) : int(g.cells.size());
    return n;
}

TGridSteps::~TGridSteps() {
    detach();
}

void TGridSteps::detach() {
    // Listeners are removed so the grids stop calling back into this object, which also happens on
    // destruction.
    for (const Watched& w : m_grids)
        w.grid->removeListener(w.listener);
    m_grids.clear();
}

void TGridSteps::watch(const QList<TStringGrid*>& grids) {
    detach();
    for (TStringGrid* g : grids) {
        if (!g) continue;
        TStringGrid::Observer o;
        // Edits to the header row (row 0) never raise a pending step.
        o.cellChanged = [this](int, int row) {
            if (row > 0) changed();
        };
        o.reset = [this] { changed(); };
        // The snapshot taken here is the baseline the first takeStep compares against.
        m_grids.append({g, g->addListener(std::move(o)), g->contents()});
    }
    m_pending = false;
}

void TGridSteps::watchState(State state) {
    QVector<QString> start = state.read();
    m_states.append({std::move(state), std::move(start)});
}

void TGridSteps::changed() {
    // The flag is raised once, and onPending runs once, until takeStep, forget or restart clears
    // it. Nothing is raised while apply or a rewording runs.
    if (m_quiet || m_pending) return;
    m_pending = true;
    if (onPending) onPending();
}

TGridSteps::Watched* TGridSteps::find(TStringGrid* grid) {
    for (Watched& w : m_grids)
        if (w.grid == grid) return &w;
    return nullptr;
}

TGridStep TGridSteps::takeStep() {
    m_pending = false;
    TGridStep step;
    for (Watched& w : m_grids) {
        TStringGrid::Contents now = w.grid->contents();
        if (untouched(w.start, now)) continue;
        TGridStep::Grid g;
        g.grid = w.grid;
        if (now.cols != w.start.cols || now.rows != w.start.rows) {
            g.reshaped = true;
            g.before = w.start;
            g.after = now;
            // For a reshaped grid, the cursor position at the time of the step is kept so apply
            // can return to it.
            g.firstCol = w.grid->curCol();
            g.firstRow = w.grid->curRow();
        } else {
            // Row 0 is the header, which the tables relabel as the cursor moves: no edit.
            for (int r = 1; r < now.rows; ++r)
                for (int c = 0; c < now.cols; ++c) {
                    const qsizetype i = qsizetype(r) * now.cols + c;
                    const TCells& ib = infoAt(w.start, i);
                    const TCells& ia = infoAt(now, i);
                    if (w.start.cells[i] == now.cells[i] && sameInfo(ib, ia)) continue;
                    g.cells.append({c, r, w.start.cells[i], now.cells[i], ib, ia});
                }
            if (!g.cells.isEmpty()) {
                g.firstCol = g.cells.first().col;
                g.firstRow = g.cells.first().row;
            }
        }
        // The baseline moves even when nothing changed, so the next step compares against the
        // current contents.
        w.start = std::move(now);
        if (g.reshaped || !g.cells.isEmpty()) step.m_grids.append(std::move(g));
    }
    // Side state belongs to a step only with the grids (a command that stores passwords also
    // writes rows); alone it is no user's edit.
    for (int i = 0; i < m_states.size(); ++i) {
        WatchedState& s = m_states[i];
        QVector<QString> now = s.state.read();
        // Shared data is a quick equality check before the full comparison.
        if (now.constData() == s.start.constData() || now == s.start) continue;
        if (!step.m_grids.isEmpty()) step.m_states.append({i, s.start, now});
        // The baseline moves even when the state change is not recorded, so a change to side state
        // alone is absorbed.
        s.start = std::move(now);
    }
    return step;
}

void TGridSteps::forget() {
    m_pending = false;
    for (Watched& w : m_grids)
        w.start = w.grid->contents();
    for (WatchedState& s : m_states)
        s.start = s.state.read();
}

bool TGridSteps::restart() {
    bool changed = false;
    for (Watched& w : m_grids) {
        TStringGrid::Contents now = w.grid->contents();
        // Only cells below the header count, so a relabelled header alone reports no change. The
        // baselines and side state are reset either way.
        changed = changed || (!untouched(w.start, now) && cellsDiffer(w.start, now));
        w.start = std::move(now);
    }
    m_pending = false;
    for (WatchedState& s : m_states)
        s.start = s.state.read();
    return changed;
}

void TGridSteps::apply(const TGridStep& step, bool undo) {
    // The previous quiet flag is restored at the end, so a nested call leaves the outer one muted.
    const bool quiet = std::exchange(m_quiet, true);
    for (const TGridStep::Grid& g : step.m_grids) {
        TStringGrid* grid = g.grid;
        if (g.reshaped) {
            grid->restoreContents(undo ? g.before : g.after);
        } else {
            grid->beginUpdate();
            for (const TGridStep::Cell& c : g.cells) {
                grid->setCellInfo(c.col, c.row, undo ? c.infoBefore : c.infoAfter);
                grid->setCell(c.col, c.row, undo ? c.before : c.after);
            }
            grid->endUpdate();
        }
        // The cursor goes to the first changed cell, but only when that cell is below the header
        // and still inside the grid.
        if (g.firstRow > 0 && g.firstRow < grid->rowCount()) grid->setCursor(g.firstCol, g.firstRow);
        // The baseline takes the written contents so the step's own writes do not show up in the
        // next takeStep.
        if (Watched* w = find(grid)) w->start = grid->contents();
    }
    for (const TGridStep::State& s : step.m_states) {
        // A state index beyond the watched list is skipped.
        if (s.index >= m_states.size()) continue;
        WatchedState& w = m_states[s.index];
        w.state.write(undo ? s.before : s.after);
        w.start = w.state.read();
    }
    m_quiet = quiet;
}

void TGridSteps::beginRewording() {
    m_lists.clear();
    for (const Watched& w : m_grids) {
        IGridRules* rules = w.grid->rules();
        if (!rules) continue;
        for (int c = 0; c < w.grid->colCount(); ++c) {
            QSet<QStringList> seen;
            // For each grid with rules and each column, every distinct combo list is recorded with
            // the first row that uses it.
            QList<QPair<int, QStringList>>& lists = m_lists[{w.grid, c}];
            for (int r = 1; r < w.grid->rowCount(); ++r) {
                const EditorSpec e = rules->editor(c, r);
                if (e.kind != EditorKind::Combo || e.items.isEmpty() || seen.contains(e.items)) continue;
                seen.insert(e.items);
                lists.append({r, e.items});
            }
        }
    }
    // Muting stays on until endRewording, so the relabelled cells create no step.
    m_quiet = true;
}

void TGridSteps::endRewording(const QList<TGridStep*>& steps) {
    m_quiet = false;
    // The words each list had before and has now at the same place, for the lists that kept
    // their length (as the cells themselves are reworded).
    QHash<QPair<TStringGrid*, int>, QHash<QString, QString>> words;
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        TStringGrid* grid = it.key().first;
        IGridRules* rules = grid->rules();
        if (!rules) continue;
        for (const auto& [row, before] : it.value()) {
            if (row >= grid->rowCount()) continue;
            const EditorSpec e = rules->editor(it.key().second, row);
            // Words map by position only when a list kept its length, for example Yes and No
            // becoming Ja and Nein. The first mapping found for a word wins.
            if (e.kind != EditorKind::Combo || e.items.size() != before.size()) continue;
            QHash<QString, QString>& map = words[it.key()];
            for (qsizetype i = 0; i < before.size(); ++i)
                if (!map.contains(before[i])) map.insert(before[i], e.items[i]);
        }
    }
    m_lists.clear();
    const auto reword = [&](TStringGrid* grid, int col, QString& text) {
        const auto w = words.constFind({grid, col});
        // Empty cells and columns without a mapping are left as they are.
        if (w == words.cend() || text.isEmpty()) return;
        const auto to = w->constFind(text);
        if (to != w->cend()) text = *to;
    };
    for (TGridStep* step : steps) {
        for (TGridStep::Grid& g : step->m_grids) {
            for (TGridStep::Cell& c : g.cells) {
                reword(g.grid, c.col, c.before);
                reword(g.grid, c.col, c.after);
            }
            for (TStringGrid::Contents* contents : {&g.before, &g.after})
                for (int r = 1; r < contents->rows; ++r)
                    for (int c = 0; c < contents->cols; ++c)
                        reword(g.grid, c, contents->cells[qsizetype(r) * contents->cols + c]);
        }
    }
    // The reworded grids become the new baseline, so the rewording itself is never taken as an
    // edit.
    forget();
}
