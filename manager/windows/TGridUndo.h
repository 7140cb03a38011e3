#pragma once
// Undo and redo for every change to the library's grids. Whatever one user action changes (a
// typed cell, a type pick with what it does to the row, a paste, a numbering of many ports, a
// delete, a restore of defaults) becomes one command of a QUndoStack when the action is over, that
// is when the window is back in its event loop with no box or menu of the action open. The stack's clean
// state is the library as opened or saved, and the unsaved mark follows it; opening another library starts a
// new history.
#include "TGridSteps.h"

#include <QObject>

class QUndoStack;
class TLibraryChangeTracker;

class TGridUndo : public QObject {
    Q_OBJECT
public:
    TGridUndo(TLibraryChangeTracker& tracker, QObject* parent = nullptr);
    ~TGridUndo() override;

    QUndoStack* stack() const { return m_stack; }
    TGridSteps& steps() { return m_steps; }
    // Ends the action under way: what it changed becomes one command (also before an undo).
    void closeStep();
    void undo();
    void redo();

private:
    void onLibraryEvent(int event);
    void closeWhenIdle(int delay);
    QList<TGridStep*> commandSteps() const;

    TLibraryChangeTracker& m_tracker;
    TGridSteps m_steps;
    QUndoStack* m_stack = nullptr;
    bool m_closeQueued = false;
    bool m_clearQueued = false; // a library was read over the tables: unless it was a save's
};
