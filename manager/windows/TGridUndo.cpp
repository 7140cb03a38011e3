#include "TGridUndo.h"

#include "TLibraryChangeTracker.h"

#include <QApplication>
#include <QTimer>
#include <QUndoStack>

namespace {

class TGridCommand : public QUndoCommand {
public:
    TGridCommand(TGridSteps& steps, TGridStep step) : m_steps(steps), m_step(std::move(step)) {}
    void undo() override { m_steps.apply(m_step, true); }
    void redo() override {
        // Pushed after the user's action made the change: only a later redo applies it.
        if (std::exchange(m_done, false)) return;
        m_steps.apply(m_step, false);
    }
    TGridStep* step() { return &m_step; }

private:
    TGridSteps& m_steps;
    TGridStep m_step;
    bool m_done = true;
};

} // namespace

TGridUndo::TGridUndo(TLibraryChangeTracker& tracker, QObject* parent)
    : QObject(parent), m_tracker(tracker), m_stack(new QUndoStack(this)) {
    m_steps.watch(tracker.grids());
    m_steps.onPending = [this] {
        if (!std::exchange(m_closeQueued, true)) closeWhenIdle(0);
    };
    m_tracker.onEvent = [this](TLibraryChangeTracker::Event e) { onLibraryEvent(int(e)); };
    connect(m_stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean) m_tracker.gridsBackToClean();
    });
}

TGridUndo::~TGridUndo() {
    m_tracker.onEvent = nullptr;
}

void TGridUndo::closeWhenIdle(int delay) {
    QTimer::singleShot(delay, this, [this] {
        if (!m_closeQueued) return;
        // A box or a menu the action opened (a question, a notice after a type pick) is part of
        // the action: what follows it belongs to the same step.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            closeWhenIdle(50);
            return;
        }
        closeStep();
    });
}

void TGridUndo::closeStep() {
    m_closeQueued = false;
    if (std::exchange(m_clearQueued, false)) m_stack->clear();
    if (!m_steps.hasPending()) return;
    TGridStep step = m_steps.takeStep();
    if (step.isEmpty()) return;
    m_stack->push(new TGridCommand(m_steps, std::move(step)));
}

void TGridUndo::undo() {
    closeStep();
    m_stack->undo();
}

void TGridUndo::redo() {
    closeStep();
    m_stack->redo();
}

QList<TGridStep*> TGridUndo::commandSteps() const {
    QList<TGridStep*> out;
    for (int i = 0; i < m_stack->count(); ++i)
        out << static_cast<TGridCommand*>(const_cast<QUndoCommand*>(m_stack->command(i)))->step();
    return out;
}

void TGridUndo::onLibraryEvent(int event) {
    using Event = TLibraryChangeTracker::Event;
    switch (Event(event)) {
    case Event::Opened: {
        // A save reads the library back (what it changes there is no edit); anything else read
        // over the tables starts a new history, unless it changed nothing.
        m_closeQueued = false;
        if (!m_steps.restart()) break;
        m_clearQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_clearQueued, false)) m_stack->clear();
        });
        break;
    }
    case Event::Saved:
        m_clearQueued = false;
        m_stack->setClean();
        break;
    case Event::ReloadBegins:
        closeStep();
        m_steps.beginRewording();
        break;
    case Event::ReloadEnded:
        m_steps.endRewording(commandSteps());
        break;
    }
}
