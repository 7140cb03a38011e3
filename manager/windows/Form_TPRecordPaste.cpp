/*
 * Runs a modal two-tab dialog for numbering a batch paste. The first tab holds the port range,
 * first telephone number and step, the clash choice, the auto-numbering switch and two start/step
 * series; the second holds a checkable list of fields. run() loads a TPortNumberingValues into the
 * widgets through showValues, blocks in exec(), and only on acceptance copies the widgets back
 * through readValues. confirm() accepts only once every start number that must be checked passes
 * TPortCopyBuffer::firstNumberProblem. Widget texts are empty until applyLanguage fills them from
 * the workspace's strings.
 */
#include "Form_TPRecordPaste.h"

#include "TPortCopyBuffer.h"
#include "TWorkspace.h"
#include "TextKeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Creates a spin box owned by the parent. QSpinBox clamps any value set later into lo..hi.
QSpinBox* spin(QWidget* parent, int lo, int hi) {
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    return s;
}
} // namespace

// The pages and buttons must be built before nameWidgets, the connects and applyLanguage, because
// those dereference the member pointers that the builders assign.
Form_TPRecordPaste::Form_TPRecordPaste(TWorkspace& ws, QWidget* parent) : QDialog(parent), m_ws(ws) {
    setObjectName(QStringLiteral("Form_TPRecordPaste"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    lay->addWidget(m_tabs);
    m_tabs->addTab(buildNumberingPage(), QString());
    m_tabs->addTab(buildFieldsPage(), QString());
    lay->addLayout(buildButtons());
    nameWidgets();
    connect(Confirm_TeButton, &QPushButton::clicked, this, &Form_TPRecordPaste::confirm);
    connect(Cancel_TeButton, &QPushButton::clicked, this, &QDialog::reject);
    applyLanguage();
}

QWidget* Form_TPRecordPaste::buildNumberingPage() {
    auto* numbering = new QWidget(m_tabs);
    auto* nl = new QVBoxLayout(numbering);
    auto* form = new QFormLayout;
    // The four labels are created before the rows so that m_labels[0..3] pair with first port,
    // last port, first number and step, the order applyLanguage sets their texts in.
    for (QLabel*& l : m_labels)
        l = new QLabel(numbering);
    // Ports run from 1 to 3072 and the step from 1 to 1024, so showValues clamps out-of-range
    // values instead of showing them.
    TeSpinEdit_PortStart = spin(numbering, 1, 3072);
    TeSpinEdit_PortEnd = spin(numbering, 1, 3072);
    TeEdit_InitTelNos = new QLineEdit(numbering);
    TeSpinEdit_AddValue = spin(numbering, 1, 1024);
    form->addRow(m_labels[0], TeSpinEdit_PortStart);
    form->addRow(m_labels[1], TeSpinEdit_PortEnd);
    form->addRow(m_labels[2], TeEdit_InitTelNos);
    form->addRow(m_labels[3], TeSpinEdit_AddValue);
    nl->addLayout(form);
    TeCheckBox_TelNoAutocode = new QCheckBox(numbering);
    nl->addWidget(TeCheckBox_TelNoAutocode);
    TeRadioGroup_RepeatAction = new QGroupBox(numbering);
    auto* rl = new QVBoxLayout(TeRadioGroup_RepeatAction);
    // The group is exclusive, so only one radio button is checked. Index 1 is the one readValues
    // maps to Stop; any other choice reads back as SkipAhead.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_repeat[i] = new QRadioButton(TeRadioGroup_RepeatAction);
        group->addButton(m_repeat[i], i);
        rl->addWidget(m_repeat[i]);
    }
    // Skip ahead stays preselected until showValues sets the stored choice.
    m_repeat[0]->setChecked(true);
    nl->addWidget(TeRadioGroup_RepeatAction);
    // The two numbered series (VPN long number, SIP auth name); their texts come with the language.
    auto series = [this, numbering, nl](int i, QLineEdit*& first, QSpinBox*& step) {
        auto* box = new QGroupBox(numbering);
        auto* f = new QFormLayout(box);
        first = new QLineEdit(box);
        step = spin(box, 1, 1024);
        // The labels and the box are kept per series so that applyLanguage can set their texts
        // later; i is 0 for the VPN long number and 1 for the SIP name.
        m_seriesStart[i] = new QLabel(box);
        m_seriesStep[i] = new QLabel(box);
        f->addRow(m_seriesStart[i], first);
        f->addRow(m_seriesStep[i], step);
        nl->addWidget(box);
        m_series[i] = box;
    };
    series(0, TeSpinEdit_StartNum_VPNLong, TeSpinEdit_VPNLong_StepValue);
    series(1, TeSpinEdit_SIPNAME_StartNum, TeSpinEdit_SIPName_StepValue);
    return numbering;
}

QWidget* Form_TPRecordPaste::buildFieldsPage() {
    auto* fields = new QWidget(m_tabs);
    auto* fl = new QVBoxLayout(fields);
    TeListView_Fields = new QListWidget(fields);
    fl->addWidget(TeListView_Fields);
    m_listHint = new QLabel(fields);
    fl->addWidget(m_listHint);
    auto* lb = new QHBoxLayout;
    TeButton_Allselect = new QPushButton(fields);
    TeButton_DivertSelect = new QPushButton(fields);
    lb->addWidget(TeButton_Allselect);
    lb->addWidget(TeButton_DivertSelect);
    lb->addStretch(1);
    fl->addLayout(lb);
    // Checks every listed field, whatever its present state.
    connect(TeButton_Allselect, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < TeListView_Fields->count(); ++i)
            TeListView_Fields->item(i)->setCheckState(Qt::Checked);
    });
    // Flips each item. Anything not fully Checked becomes Checked, so after two clicks every item
    // is back in its first state.
    connect(TeButton_DivertSelect, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < TeListView_Fields->count(); ++i) {
            QListWidgetItem* it = TeListView_Fields->item(i);
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    });
    return fields;
}

QHBoxLayout* Form_TPRecordPaste::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Confirm_TeButton = new QPushButton(this);
    Cancel_TeButton = new QPushButton(this);
    Confirm_TeButton->setDefault(true);
    buttons->addWidget(Confirm_TeButton);
    buttons->addWidget(Cancel_TeButton);
    return buttons;
}

void Form_TPRecordPaste::nameWidgets() {
    // Each widget gets its object name from this table. The order of the entries has no effect.
    const std::pair<QWidget*, const char*> names[] = {
        {TeSpinEdit_PortStart, "TeSpinEdit_PortStart"},
        {TeSpinEdit_PortEnd, "TeSpinEdit_PortEnd"},
        {TeEdit_InitTelNos, "TeEdit_InitTelNos"},
        {TeSpinEdit_AddValue, "TeSpinEdit_AddValue"},
        {TeRadioGroup_RepeatAction, "TeRadioGroup_RepeatAction"},
        {m_repeat[0], "RepeatAction_SkipAhead"},
        {m_repeat[1], "RepeatAction_Stop"},
        {TeCheckBox_TelNoAutocode, "TeCheckBox_TelNoAutocode"},
        {TeSpinEdit_StartNum_VPNLong, "TeSpinEdit_StartNum_VPNLong"},
        {TeSpinEdit_VPNLong_StepValue, "TeSpinEdit_VPNLong_StepValue"},
        {TeSpinEdit_SIPNAME_StartNum, "TeSpinEdit_SIPNAME_StartNum"},
        {TeSpinEdit_SIPName_StepValue, "TeSpinEdit_SIPName_StepValue"},
        {TeListView_Fields, "TeListView_Fields"},
        {TeButton_Allselect, "TeButton_Allselect"},
        {TeButton_DivertSelect, "TeButton_DivertSelect"},
        {Confirm_TeButton, "Confirm_TeButton"},
        {Cancel_TeButton, "Cancel_TeButton"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QString::fromLatin1(name));
}

void Form_TPRecordPaste::confirm() {
    // A start that is no number is shown while the dialog is still open to mend it.
    for (QLineEdit* start : {TeEdit_InitTelNos, TeSpinEdit_StartNum_VPNLong, TeSpinEdit_SIPNAME_StartNum}) {
        const QString text = start->text();
        if (start != TeEdit_InitTelNos && text.trimmed().isEmpty()) continue; // the copied port's values stay
        // An empty result means the text is accepted. The telephone start reaches this check even
        // when blank, unlike the two series. On the first problem, the error is shown, the
        // numbering tab is brought forward and the text is selected for retyping, and the return
        // keeps the dialog open.
        const QString problem = TPortCopyBuffer::firstNumberProblem(text);
        if (problem.isEmpty()) continue;
        m_ws.ui().error(problem);
        m_tabs->setCurrentIndex(0);
        start->setFocus();
        start->selectAll();
        return;
    }
    // Closes with Accepted, which is the only result that run() treats as confirmation.
    accept();
}

void Form_TPRecordPaste::applyLanguage() {
    setWindowTitle(m_ws.str(Txt::PasteWithNumbering));
    m_tabs->setTabText(0, m_ws.str(Txt::Numbering));
    m_tabs->setTabText(1, m_ws.str(Txt::FieldsToPaste));
    // The key order must match the m_labels order built in buildNumberingPage.
    const Txt::Key labels[] = {Txt::FirstPort, Txt::LastPort, Txt::FirstNumber, Txt::Step};
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(m_ws.str(labels[i]));
    TeCheckBox_TelNoAutocode->setText(m_ws.str(Txt::NumberTelephoneNumbers));
    TeRadioGroup_RepeatAction->setTitle(m_ws.str(Txt::OnNumberClash));
    m_repeat[0]->setText(m_ws.str(Txt::SkipAhead));
    m_repeat[1]->setText(m_ws.str(Txt::Stop));
    m_series[0]->setTitle(m_ws.str(Txt::VPNLongNumber));
    m_series[1]->setTitle(m_ws.str(Txt::SIPAuthName));
    // Both series share the same start and step texts; only their box titles differ.
    for (int i = 0; i < 2; ++i) {
        m_seriesStart[i]->setText(m_ws.str(Txt::StartNumber));
        m_seriesStep[i]->setText(m_ws.str(Txt::Step));
    }
    TeButton_Allselect->setText(m_ws.str(Txt::SelectAll));
    TeButton_DivertSelect->setText(m_ws.str(Txt::InvertSelection));
    m_listHint->setText(m_ws.str(Txt::TickFieldsToPaste));
    Confirm_TeButton->setText(m_ws.str(Txt::Start));
    Cancel_TeButton->setText(m_ws.str(Txt::Cancel890));
}

void Form_TPRecordPaste::showValues(const TPortNumberingValues& v) {
    TeSpinEdit_PortStart->setValue(v.PortStart);
    TeSpinEdit_PortEnd->setValue(v.PortEnd);
    TeEdit_InitTelNos->setText(v.InitTelNos);
    TeSpinEdit_AddValue->setValue(v.AddValue);
    // Any RepeatAction other than Stop selects the skip-ahead button.
    m_repeat[v.RepeatAction == TPortNumberingValues::Stop ? 1 : 0]->setChecked(true);
    TeCheckBox_TelNoAutocode->setChecked(v.TelNoAutocode);
    TeSpinEdit_StartNum_VPNLong->setText(v.StartNum_VPNLong);
    TeSpinEdit_VPNLong_StepValue->setValue(v.VPNLong_StepValue);
    TeSpinEdit_SIPNAME_StartNum->setText(v.SIPNAME_StartNum);
    TeSpinEdit_SIPName_StepValue->setValue(v.SIPName_StepValue);
    // The list is rebuilt from scratch on each call, so captions from an earlier run do not
    // linger.
    TeListView_Fields->clear();
    for (int i = 0; i < v.fieldCaptions.size(); ++i) {
        auto* it = new QListWidgetItem(v.fieldCaptions[i], TeListView_Fields);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // A field is unchecked only when its flag exists and is false. For example, five captions
        // with flags {true,false,true} leave only item 1 unchecked; items 3 and 4 have no flag and
        // default to checked.
        it->setCheckState(i < v.fieldChecked.size() && !v.fieldChecked[i] ? Qt::Unchecked : Qt::Checked);
    }
}

// The inverse of showValues, except that fieldCaptions is left as it is.
void Form_TPRecordPaste::readValues(TPortNumberingValues& v) const {
    v.PortStart = TeSpinEdit_PortStart->value();
    v.PortEnd = TeSpinEdit_PortEnd->value();
    v.InitTelNos = TeEdit_InitTelNos->text();
    v.AddValue = TeSpinEdit_AddValue->value();
    v.RepeatAction = m_repeat[1]->isChecked() ? TPortNumberingValues::Stop : TPortNumberingValues::SkipAhead;
    v.TelNoAutocode = TeCheckBox_TelNoAutocode->isChecked();
    v.StartNum_VPNLong = TeSpinEdit_StartNum_VPNLong->text();
    v.VPNLong_StepValue = TeSpinEdit_VPNLong_StepValue->value();
    v.SIPNAME_StartNum = TeSpinEdit_SIPNAME_StartNum->text();
    v.SIPName_StepValue = TeSpinEdit_SIPName_StepValue->value();
    // fieldChecked is resized to the list's length, so its size always matches the captions shown,
    // even if the caller passed fewer flags.
    v.fieldChecked.resize(TeListView_Fields->count());
    for (int i = 0; i < TeListView_Fields->count(); ++i)
        v.fieldChecked[i] = TeListView_Fields->item(i)->checkState() == Qt::Checked;
}

// Always reopens on the numbering tab. On cancel, values is left untouched and the result is
// false.
bool Form_TPRecordPaste::run(TPortNumberingValues& values) {
    showValues(values);
    m_tabs->setCurrentIndex(0);
    if (exec() != QDialog::Accepted) return false;
    readValues(values);
    return true;
}
