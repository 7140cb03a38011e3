// The radio-route page (never shown; its table is still loaded and saved): the radio-route grid
// with its add and delete buttons and the eight direct-route class fields.
#include "TGridView.h"
#include "TMainPages.h"
#include "TRadioRouteTable.h"
#include "TWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void TMainPages::buildRadioRoutePage() {
    QWidget* page = m_pages[RadioRoutePage];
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
        m_ws.radioRoutes().tefxButton2Click();
        showGridCursor(grid);
    });
    connect(m_radioButtons[1], &QPushButton::clicked, this, [this, grid] {
        m_ws.radioRoutes().tefxButton6Click();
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
            if (!m_ws.radioRoutes().setRadioRouteClass(i, text))
                m_radioClasses[i]->setText(m_ws.radioRoutes().radioRouteClass(i));
            m_radioClassValue->setText(m_ws.radioRoutes().RADR_GetRadioRouteClassFromEdits());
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
    const TRadioRouteTable& radio = m_ws.radioRoutes();
    for (int i = 0; i < TRadioRouteTable::kClassFields; ++i)
        if (m_radioClasses[i]->text() != radio.radioRouteClass(i))
            m_radioClasses[i]->setText(radio.radioRouteClass(i));
    m_radioClassValue->setText(radio.RADR_GetRadioRouteClassFromEdits());
}

void TMainPages::applyRadioRouteRights() {
    // The class fields and the add and delete buttons follow the configuration-edit right.
    const bool enabled = m_ws.radioRoutes().controlsEnabled();
    for (QPushButton* b : m_radioButtons)
        b->setEnabled(enabled);
    for (QLineEdit* e : m_radioClasses)
        e->setEnabled(enabled);
}
