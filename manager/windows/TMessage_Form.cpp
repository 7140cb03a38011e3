#include "TMessage_Form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TMessage_Form::TMessage_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TMessage_Form"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    m_title = new QLabel(this);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("ProgressCancel"));
    m_cancel->setAutoDefault(false);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &TMessage_Form::cancelRequested);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_title);
    lay->addWidget(m_text);
    lay->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    setMinimumWidth(420);
}

void TMessage_Form::showBox(const QString& title, const QString& text) {
    m_title->setText(title);
    m_text->setText(text);
    setWindowTitle(title);
    m_bar->setValue(5);
    if (m_covered) {
        m_covered->setEnabled(false);
        setEnabled(true); // a child window must stay usable while its parent is disabled
    }
    show();
    raise();
    // Transfers are driven by socket events, so nothing has to be pumped here: painting the box
    // now is enough, and no nested event loop can re-enter the caller. The labels are laid out
    // first, or a box shown for the first time paints them nowhere.
    if (layout()) layout()->activate();
    repaint();
}

void TMessage_Form::setPosition(int position) {
    m_bar->setValue(qBound(0, position, 100));
    if (position >= 100) {
        closeBox();
        return;
    }
    if (isVisible()) repaint();
}

void TMessage_Form::closeBox() {
    const bool shown = isVisible();
    hide();
    release();
    // The box took the keyboard when it came up: the window's keys (Ctrl+S, page keys) work again.
    if (shown && m_covered) m_covered->activateWindow();
}

void TMessage_Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    release();
}

void TMessage_Form::release() {
    if (m_covered) m_covered->setEnabled(true);
}

void TMessage_Form::setCancelVisible(bool visible) {
    m_cancel->setVisible(visible);
}

void TMessage_Form::setCancelText(const QString& text) {
    m_cancel->setText(text);
}

int TMessage_Form::position() const {
    return m_bar->value();
}
QString TMessage_Form::titleText() const {
    return m_title->text();
}
QString TMessage_Form::lineText() const {
    return m_text->text();
}
