// The routing pages: route groups and routes with their buttons, service classes and entries,
// and the radio-route page (never shown; its table is still loaded and saved) with its add and
// delete buttons and the eight direct-route class fields.
#include "TGridView.h"
#include "TMainPages.h"
#include "TRadioRouteTable.h"
#include "TRouteTable.h"
#include "TSrvClassTable.h"
#include "TWorkspace.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

void TMainPages::buildRoutePage() {
    QWidget* page = this->page(QStringLiteral("routes"));
    auto* split = new QSplitter(page);
    page->layout()->addWidget(split);
    auto* groups = newView(split, QStringLiteral("RtnGrp_AdvStringGrid"));
    groups->setShowsAllColumns(true);
    split->addWidget(groups);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    const char* names[4] = {"TeSpeedButton3", "TeSpeedButton4", "TeSpeedButton5", "tefxButton9"};
    for (int i = 0; i < 4; ++i) {
        m_routeButtons[i] = new QPushButton(right);
        m_routeButtons[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons->addWidget(m_routeButtons[i]);
    }
    m_routeButtons[0]->setText(QStringLiteral("+"));
    m_routeButtons[1]->setText(QStringLiteral("-"));
    m_routeButtons[2]->setText(QStringLiteral("*"));
    buttons->addStretch(1);
    rl->addLayout(buttons);
    rl->addWidget(newView(right, QStringLiteral("Rtn_AdvStringGrid")));
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    TGridView* routes = view(QStringLiteral("Rtn_AdvStringGrid"));
    // Selecting a group refilters the routes and puts the table's cursor on the group's first
    // route; the view follows it, so the next delete removes the route the user sees.
    connect(groups, &TGridView::gridCursorChanged, this, [routes] {
        if (routes->currentGridRow() != routes->grid()->curRow()) showGridCursor(routes);
    });
    connect(m_routeButtons[0], &QPushButton::clicked, this, [this, routes] {
        m_ws.table<TRouteTable>().TeSpeedButton3Click();
        showGridCursor(routes);
    });
    connect(m_routeButtons[1], &QPushButton::clicked, this, [this, routes] {
        m_ws.table<TRouteTable>().TeSpeedButton4Click();
        showGridCursor(routes);
    });
    connect(m_routeButtons[2], &QPushButton::clicked, this,
            [this] { m_ws.table<TRouteTable>().routeGrid().clearFilter(); });
    connect(m_routeButtons[3], &QPushButton::clicked, this, [this] { m_ws.table<TRouteTable>().tefxButton9Click(); });
}

void TMainPages::buildServicePage() {
    QWidget* page = this->page(QStringLiteral("srvClasses"));
    m_serviceRestore = new QPushButton(page);
    m_serviceRestore->setObjectName(QStringLiteral("tefxButton10"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_serviceRestore);
    top->addStretch(1);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(top);
    auto* split = new QSplitter(page);
    page->layout()->addWidget(split);
    TGridView* classes = newView(split, QStringLiteral("SrvClass_AdvStringGrid"));
    classes->setShowsAllColumns(true);
    split->addWidget(classes);
    TGridView* entries = newView(split, QStringLiteral("Srv_AdvStringGrid"));
    split->addWidget(entries);
    split->setStretchFactor(1, 3);
    // Selecting a class refilters the entries and puts the table's cursor on the class's first
    // entry; the view follows it, so the delete command clears the entry the user sees.
    connect(classes, &TGridView::gridCursorChanged, this, [entries] {
        if (entries->currentGridRow() != entries->grid()->curRow()) showGridCursor(entries);
    });
    connect(m_serviceRestore, &QPushButton::clicked, this, [this] { m_ws.table<TSrvClassTable>().tefxButton10Click(); });
    entries->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* del = new QAction(entries);
    del->setObjectName(QStringLiteral("N5"));
    connect(del, &QAction::triggered, this, [this] { m_ws.table<TSrvClassTable>().N5Click(); });
    entries->addAction(del);
    // The class grid's menu empties the class under the cursor.
    classes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* delClass = new QAction(classes);
    delClass->setObjectName(QStringLiteral("N_SrvClass_Delete"));
    connect(delClass, &QAction::triggered, this, [this] { m_ws.table<TSrvClassTable>().N_SrvClass_DeleteClick(); });
    classes->addAction(delClass);
}

void TMainPages::buildRadioRoutePage() {
    QWidget* page = this->page(QStringLiteral("radioRoutes"));
    auto* lay = static_cast<QVBoxLayout*>(page->layout());
    for (QLabel*& l : m_radioLabels)
        l = new QLabel(page);
    m_radioLabels[2]->setWordWrap(true);
    lay->addWidget(m_radioLabels[0]);
    newView(page, QStringLiteral("AdvStringGrid_RadioRoute"));

    auto* buttons = new QHBoxLayout;
    const char* names[2] = {"tefxButton2", "tefxButton6"};
    for (int i = 0; i < 2; ++i) {
        m_radioButtons[i] = new QPushButton(page);
        m_radioButtons[i]->setObjectName(QString::fromLatin1(names[i]));
        buttons->addWidget(m_radioButtons[i]);
    }
    buttons->addStretch(1);
    lay->addLayout(buttons);
    // Both commands move the table's cursor (onto the new route, or off the removed one); the view
    // follows it, so the next delete removes the route the user sees under the cursor.
    TGridView* grid = view(QStringLiteral("AdvStringGrid_RadioRoute"));
    connect(m_radioButtons[0], &QPushButton::clicked, this, [this, grid] {
        m_ws.table<TRadioRouteTable>().tefxButton2Click();
        showGridCursor(grid);
    });
    connect(m_radioButtons[1], &QPushButton::clicked, this, [this, grid] {
        m_ws.table<TRadioRouteTable>().tefxButton6Click();
        showGridCursor(grid);
    });

    auto* classes = new QHBoxLayout;
    classes->addWidget(m_radioLabels[1]);
    for (int i = 0; i < TRadioRouteTable::kClassFields; ++i) {
        auto* e = m_radioClasses[i] = new QLineEdit(page);
        e->setObjectName(QStringLiteral("TeEdit_RadioRouteClass%1").arg(i));
        e->setMaximumWidth(48);
        classes->addWidget(e);
        connect(e, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // The table refuses the change without the configuration-edit right; the field then
            // shows what the table holds.
            if (!m_ws.table<TRadioRouteTable>().setRadioRouteClass(i, text))
                m_radioClasses[i]->setText(m_ws.table<TRadioRouteTable>().radioRouteClass(i));
            else
                m_ws.changes().markModified();
            m_radioClassValue->setText(m_ws.table<TRadioRouteTable>().RADR_GetRadioRouteClassFromEdits());
        });
    }
    m_radioClassValue = new QLineEdit(page);
    m_radioClassValue->setObjectName(QStringLiteral("RadioRouteClassValue"));
    m_radioClassValue->setReadOnly(true);
    classes->addWidget(m_radioClassValue, 1);
    lay->addLayout(classes);
    lay->addWidget(m_radioLabels[2]);
}

void TMainPages::refreshRadioRoutePage() {
    const TRadioRouteTable& radio = m_ws.table<TRadioRouteTable>();
    for (int i = 0; i < TRadioRouteTable::kClassFields; ++i)
        if (m_radioClasses[i]->text() != radio.radioRouteClass(i))
            m_radioClasses[i]->setText(radio.radioRouteClass(i));
    m_radioClassValue->setText(radio.RADR_GetRadioRouteClassFromEdits());
}

void TMainPages::applyRadioRouteRights() {
    // The class fields and the add and delete buttons follow the configuration-edit right.
    const bool enabled = m_ws.table<TRadioRouteTable>().controlsEnabled();
    for (QPushButton* b : m_radioButtons)
        b->setEnabled(enabled);
    for (QLineEdit* e : m_radioClasses)
        e->setEnabled(enabled);
}
