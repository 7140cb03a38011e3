// The port page: the port-type filter, the current-port labels, the open and save-as buttons, the
// port grid and its context menu (copy, paste, batch paste with the numbering dialog, delete).
#include "Form_TPRecordPaste.h"
#include "TGridModel.h"
#include "TGridView.h"
#include "TMainPages.h"
#include "TPortTable.h"
#include "TWidgetUi.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

void TMainPages::buildPortPage() {
    QWidget* page = this->page(QStringLiteral("ports"));
    auto* top = new QHBoxLayout;
    m_portFilterLabel = new QLabel(page);
    m_portFilter = new QComboBox(page);
    m_portFilter->setObjectName(QStringLiteral("portType_TeSComboBox"));
    m_portFilter->setMinimumWidth(140);
    top->addWidget(m_portFilterLabel);
    top->addWidget(m_portFilter);
    m_portGroup = new QGroupBox(page);
    auto* gl = new QHBoxLayout(m_portGroup);
    for (QLabel*& l : m_portLabels) {
        l = new QLabel(m_portGroup);
        l->setMinimumWidth(120);
        gl->addWidget(l);
    }
    top->addWidget(m_portGroup, 1);
    m_portOpen = new QPushButton(page);
    m_portSaveAs = new QPushButton(page);
    top->addWidget(m_portOpen);
    top->addWidget(m_portSaveAs);
    connect(m_portOpen, &QPushButton::clicked, this, [this] {
        const QString file = m_ui.openFileDialog(str(Txt::OpenPortFile88), QStringLiteral("CSV(*.csv)|*.csv"), QString());
        if (!file.isEmpty()) m_ws.table<TPortTable>().TP_LoadCsv(file);
        refresh();
    });
    connect(m_portSaveAs, &QPushButton::clicked, this, [this] {
        const QString file =
            m_ui.saveFileDialog(str(Txt::SaveAs), QStringLiteral("CSV(*.csv)|*.csv"), QStringLiteral("csv"), QString());
        if (!file.isEmpty()) m_ws.table<TPortTable>().TP_Save2Csv(file);
    });
    static_cast<QVBoxLayout*>(page->layout())->addLayout(top);
    TGridView* v = newView(page, QStringLiteral("AdvStringGrid1"));
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setContextMenuPolicy(Qt::CustomContextMenu);

    m_portMenu = new QMenu(v);
    m_portMenu->setObjectName(QStringLiteral("TP_Grid_PopupMenu"));
    // The language pass words the menu, as every caption of the window.
    m_actCopy = m_portMenu->addAction(QString(), this, &TMainPages::copyPortRow);
    m_actPaste = m_portMenu->addAction(QString(), this, &TMainPages::pastePortRows);
    m_actPasteNum = m_portMenu->addAction(QString(), this, &TMainPages::batchPastePorts);
    m_actDelete = m_portMenu->addAction(QString(), this, &TMainPages::deletePortRows);
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& pos) {
        updatePortMenu();
        m_portMenu->popup(v->viewport()->mapToGlobal(pos));
    });
    // The panel names the port under the cursor as the grid holds it now: after a move, an
    // edit of the row (a type picked, a number typed), an undo, a paste or a load.
    connect(v, &TGridView::gridCursorChanged, this, [this] { updatePortLabels(); });
    connect(v->gridModel(), &QAbstractItemModel::dataChanged, this, [this] { updatePortLabels(); });
    connect(v->gridModel(), &TGridModel::contentsRefreshed, this, [this] { updatePortLabels(); });
    connect(v->gridModel(), &TGridModel::layoutRefreshed, this, [this] { updatePortLabels(); });
    connect(m_portFilter, &QComboBox::activated, this, [this, v](int i) {
        if (m_refreshing) return;
        m_ws.table<TPortTable>().portType_TeSComboBoxChange(i);
        v->setFocus();
    });
    m_numbering = new Form_TPRecordPaste(m_ws, m_window);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == this->page(QStringLiteral("ports"))) fillPortLabels();
    });
}

QStringList TMainPages::currentPortLabels() const {
    QStringList out;
    for (QLabel* l : m_portLabels)
        out << l->text();
    return out;
}

void TMainPages::fillPortLabels() {
    if (!m_bound) return;
    // The labels follow the row under the cursor; a library just opened or a page just shown has
    // not moved it, so they are filled for the cursor's row as it stands.
    TPortTable& ports = m_ws.table<TPortTable>();
    TGridView* v = view(QStringLiteral("AdvStringGrid1"));
    int row = ports.grid().curRow();
    if (row < 1 && v->gridModel()->rowCount() > 0) {
        // A grid just loaded has its cursor on the header row: the first port shown is current.
        row = v->gridModel()->gridRow(0);
        v->setCurrentGridCell(qMax(0, ports.grid().curCol()), row);
    }
    updatePortLabels();
}

void TMainPages::updatePortLabels() {
    if (!m_bound) return;
    TPortTable& ports = m_ws.table<TPortTable>();
    const int row = ports.grid().curRow();
    if (row >= 1 && row < ports.grid().rowCount()) ports.AdvStringGrid1RowChanging(row, row);
    const QStringList& texts = ports.currentPortLabels();
    for (int i = 0; i < 4; ++i)
        m_portLabels[i]->setText(i < texts.size() ? texts[i] : QString());
}

void TMainPages::updatePortMenu() {
    if (!m_bound) return;
    const bool canPaste = m_ws.table<TPortTable>().copyBuffer().canPaste();
    m_actPaste->setEnabled(canPaste);
    m_actPasteNum->setEnabled(canPaste);
}

void TMainPages::copyPortRow() {
    TGridView* v = view(QStringLiteral("AdvStringGrid1"));
    m_ws.table<TPortTable>().grid().setCursor(v->currentGridCol(), v->currentGridRow());
    m_ws.table<TPortTable>().copyBuffer().TP_RecCopy_N1Click();
    updatePortMenu();
}

void TMainPages::pastePortRows() {
    TGridView* v = view(QStringLiteral("AdvStringGrid1"));
    m_ws.table<TPortTable>().copyBuffer().TP_RecV_N2Click(v->selectedGridRows());
}

void TMainPages::batchPastePorts() {
    TPortCopyBuffer& buf = m_ws.table<TPortTable>().copyBuffer();
    TPortNumberingValues* values = buf.TP_RecVAutoNum_N9Click(view(QStringLiteral("AdvStringGrid1"))->selectedGridRows());
    if (!values) return;
    if (m_numbering->run(*values)) buf.Confirm_TeButtonClick(*values);
}

void TMainPages::deletePortRows() {
    TGridView* v = view(QStringLiteral("AdvStringGrid1"));
    m_ws.table<TPortTable>().copyBuffer().N4Click(v->selectedGridRows());
}
