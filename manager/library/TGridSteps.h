#pragma once
// The edit history of the library's grids, without any window: what one user action changed in
// every grid (texts and cell descriptions, so read-only flags come back with the texts), taken by
// comparing each grid with how the last step left it. A grid nobody wrote to still shares its
// cells with that copy, so finding the grids an action touched costs nothing for the others.
// Steps go both ways; across a change of language the texts of list cells kept in the steps are
// reworded as the grids were.
#include "TStringGrid.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>

#include <functional>

class TGridStep {
public:
    bool isEmpty() const { return m_grids.isEmpty() && m_states.isEmpty(); }
    // The grid and cell the step changed first (where the cursor goes when it is undone or redone).
    TStringGrid* firstGrid() const { return m_grids.isEmpty() ? nullptr : m_grids.first().grid; }
    int firstCol() const { return m_grids.isEmpty() ? -1 : m_grids.first().firstCol; }
    int firstRow() const { return m_grids.isEmpty() ? -1 : m_grids.first().firstRow; }
    int changedCells() const;

private:
    friend class TGridSteps;
    struct Cell {
        int col;
        int row;
        QString before, after;
        TCells infoBefore, infoAfter;
    };
    struct State {
        int index = -1;
        QVector<QString> before, after;
    };
    QList<State> m_states;
    struct Grid {
        TStringGrid* grid = nullptr;
        // Same shape before and after: the cells that changed; otherwise the whole grid both ways.
        QList<Cell> cells;
        bool reshaped = false;
        TStringGrid::Contents before, after;
        int firstCol = -1;
        int firstRow = -1;
    };
    QList<Grid> m_grids;
};

class TGridSteps {
public:
    TGridSteps() = default;
    ~TGridSteps();
    TGridSteps(const TGridSteps&) = delete;
    TGridSteps& operator=(const TGridSteps&) = delete;

    // The grids whose changes make steps; what they hold now is the start.
    void watch(const QList<TStringGrid*>& grids);
    // State a table keeps beside its grids that its commands change with them (the port passwords
    // a record paste stores): it goes back and forth with the grids' steps.
    struct State {
        std::function<QVector<QString>()> read;
        std::function<void(const QVector<QString>&)> write;
    };
    void watchState(State state);

    // Called at the first change after a step was taken (the window closes the step when the
    // user's action is over).
    std::function<void()> onPending;
    bool hasPending() const { return m_pending; }

    // What changed since the last step (empty when nothing did).
    TGridStep takeStep();
    // What the grids hold now is the new start; pending changes make no step.
    void forget();
    // As takeStep() followed by forget(), telling only whether the step would have held anything:
    // a whole library read over the grids is no step, and listing its cells would cost their copy.
    bool restart();

    // Takes a step's grids to how they were before it (undo) or after it (redo).
    void apply(const TGridStep& step, bool undo);

    // Around a change of language: list cells kept in `steps` get the words their list now has at
    // the same place. The changes in between make no step.
    void beginRewording();
    void endRewording(const QList<TGridStep*>& steps);

private:
    struct Watched {
        TStringGrid* grid = nullptr;
        int listener = 0;
        TStringGrid::Contents start;
    };
    // Per grid and column: word before the change of language -> word after.
    using Words = QHash<QString, QString>;
    void detach();
    void changed();
    Watched* find(TStringGrid* grid);

    QList<Watched> m_grids;
    struct WatchedState {
        State state;
        QVector<QString> start;
    };
    QList<WatchedState> m_states;
    bool m_pending = false;
    bool m_quiet = false; // an undo or redo changing the grids
    // Before a change of language: per grid and column, each distinct list its cells offer and a
    // row that offers it.
    QHash<QPair<TStringGrid*, int>, QList<QPair<int, QStringList>>> m_lists;
};
