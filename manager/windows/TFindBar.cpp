/*
 * A find bar for the grid of one TGridView. openOn sets the target view and shows the bar. matches
 * collects each cell that contains the trimmed text, ignoring case, in row-then-column order. step
 * moves the current index to the next or previous match and wraps at the ends. showCount writes
 * the position of the current cell among the matches into the status label, and step then appends
 * notes on wrapping and hidden rows. Two optional callbacks, searchesHiddenRows and liftFilter,
 * decide whether filtered-out rows are searched and how a hidden match is made visible.
 */
#include "TFindBar.h"

#include "IGridRules.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "TStringGrid.h"
#include "TWindowTexts.h"
#include "TextFill.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using WindowTexts::text;

TFindBar::TFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    m_label = new QLabel(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FindText"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(200);
    m_prev = new QPushButton(this);
    m_prev->setObjectName(QStringLiteral("FindPrevious"));
    m_next = new QPushButton(this);
    m_next->setObjectName(QStringLiteral("FindNext"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("FindClose"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    lay->addWidget(m_label);
    lay->addWidget(m_field);
    lay->addWidget(m_prev);
    lay->addWidget(m_next);
    lay->addWidget(m_status, 1);
    lay->addWidget(m_close);
    // Focusing the bar focuses the text field.
    setFocusProxy(m_field);
    connect(m_next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(m_close, &QToolButton::clicked, this, &TFindBar::closeBar);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Shift+Enter searches backward and plain Enter searches forward.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
    });
    // textEdited fires only on the user's typing, so the count follows each keystroke.
    connect(m_field, &QLineEdit::textEdited, this, [this] { showCount(); });
    // The labels are set before the first show. The bar stays hidden until openOn.
    applyLanguage(nullptr);
    hide();
}

void TFindBar::applyLanguage(const TLanguage_Pack* pack) {
    // The pack is kept for the status texts that later searches write.
    m_pack = pack;
    m_label->setText(text(WindowTexts::FindLabel, pack));
    m_prev->setText(text(WindowTexts::FindPrevious, pack));
    m_next->setText(text(WindowTexts::FindNext, pack));
    // A visible status line is rewritten in the new language.
    if (isVisible()) showCount();
}

void TFindBar::openOn(TGridView* view) {
    m_view = view;
    show();
    m_field->setFocus();
    // Selecting the old text lets new typing replace the previous search.
    m_field->selectAll();
    showCount();
}

void TFindBar::closeBar() {
    hide();
    m_status->clear();
    // Closing returns focus to the grid that was searched.
    if (m_view) m_view->setFocus();
}

TGridView* TFindBar::target() const {
    return m_view;
}

QString TFindBar::statusText() const {
    return m_status->text();
}

void TFindBar::keyPressEvent(QKeyEvent* event) {
    // Escape closes the bar. Other keys go to the default handler.
    if (event->key() == Qt::Key_Escape) {
        closeBar();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<TFindBar::Match> TFindBar::matches() const {
    QList<Match> out;
    const QString wanted = m_field->text().trimmed();
    // No view, no grid, or only blank text gives no matches.
    if (!m_view || !m_view->grid() || wanted.isEmpty()) return out;
    const TStringGrid& g = *m_view->grid();
    IGridRules* rules = g.rules();
    // Without a searchesHiddenRows callback, rows hidden by the filter are skipped.
    const bool hiddenToo = searchesHiddenRows && searchesHiddenRows(m_view);
    // The loop starts at row 1, so row 0 is never searched.
    for (int r = 1; r < g.rowCount(); ++r) {
        if (!hiddenToo && !g.isRowVisible(r)) continue;
        for (int c = 0; c < g.colCount(); ++c) {
            // Hidden columns and password cells are never matched, so a search cannot reveal a
            // password.
            if (m_view->isColumnHidden(c) || (rules && rules->isPasswordCell(c, r))) continue;
            if (g.cell(c, r).contains(wanted, Qt::CaseInsensitive)) out.append({c, r});
        }
    }
    return out;
}

void TFindBar::showCount() {
    const QList<Match> found = matches();
    if (m_field->text().trimmed().isEmpty()) {
        m_status->clear();
        return;
    }
    if (found.isEmpty()) {
        m_status->setText(text(WindowTexts::FindNoMatch, m_pack));
        return;
    }
    // at is the 1-based position of the current cell among the matches; for example, the third
    // match gives "3 of 7". If the current cell is not a match, "-" is shown.
    const int col = m_view->currentGridCol(), row = m_view->currentGridRow();
    int at = 0, hidden = 0;
    for (int i = 0; i < found.size(); ++i) {
        if (found[i].col == col && found[i].row == row) at = i + 1;
        // Counts matches in rows the filter hides. These are found only when hidden rows are
        // searched.
        if (!m_view->grid()->isRowVisible(found[i].row)) ++hidden;
    }
    QString s = at > 0
                    ? TextFill::fill(text(WindowTexts::FindMatch, m_pack), at, found.size())
                    : TextFill::fill(text(WindowTexts::FindMatch, m_pack), QStringLiteral("-"), found.size());
    if (hidden > 0)
        s += QStringLiteral("; ") + TextFill::fill(text(WindowTexts::FindHiddenPorts, m_pack), hidden);
    m_status->setText(s);
}

bool TFindBar::step(bool forward) {
    const QList<Match> found = matches();
    if (found.isEmpty()) {
        showCount();
        return false;
    }
    // The cells in grid order: row by row, column by column, as the user reads the grid.
    const int col = m_view->currentGridCol(), row = m_view->currentGridRow();
    // Order follows matches: row first, then column. For a current cell at row 5, column 3, a
    // match at row 5, column 0 is before it and one at row 6 is after it.
    auto after = [&](const Match& m) { return m.row > row || (m.row == row && m.col > col); };
    auto before = [&](const Match& m) { return m.row < row || (m.row == row && m.col < col); };
    int pick = -1;
    bool wrapped = false;
    if (forward) {
        for (int i = 0; i < found.size() && pick < 0; ++i)
            if (after(found[i])) pick = i;
        // If nothing lies after the cursor, the search wraps to the first match.
        if (pick < 0) pick = 0, wrapped = true;
    } else {
        for (int i = int(found.size()) - 1; i >= 0 && pick < 0; --i)
            if (before(found[i])) pick = i;
        // If nothing lies before the cursor, the search wraps to the last match.
        if (pick < 0) pick = int(found.size()) - 1, wrapped = true;
    }
    const Match m = found[pick];
    TStringGrid& g = *m_view->grid();
    // Hiddenness is read before liftFilter runs, so the note about a shown hidden row is still
    // added afterward.
    const bool wasHidden = !g.isRowVisible(m.row);
    if (wasHidden && liftFilter) liftFilter(m_view);
    const QModelIndex i = m_view->gridModel()->indexOf(m.col, m.row);
    // If the model gives no valid index for the match, the cursor stays put and step returns
    // false.
    if (i.isValid()) {
        // A move the user could make: the table hears of it (current-port labels, headers).
        m_view->setCurrentIndex(i);
        m_view->scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
    // The count is recomputed after the move, so it shows the new position before the notes are
    // appended.
    showCount();
    QString s = m_status->text();
    if (wrapped) s += QLatin1Char(' ') + text(WindowTexts::FindWrapped, m_pack);
    if (wasHidden) s += QStringLiteral(". ") + text(WindowTexts::FindShownHidden, m_pack);
    m_status->setText(s);
    return i.isValid();
}
