#pragma once
// The dialogs of the compare commands: the changes between two libraries as a tree (table, row,
// field with the values before and after, counts per table), either only shown or as the preview
// of an upload that the user confirms; and the findings of the library check, each of which puts
// the cursor on its cell.
#include "TLibraryAudit.h"
#include "TLibraryDiff.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TWorkspace;

class TCompare_Form : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Compare, UploadPreview };

    TCompare_Form(const TWorkspace& ws, Mode mode, QWidget* parent = nullptr);

    // `before` and `after` name the two libraries in the caption.
    void setResult(const TLibraryDiff::Result& result, const QString& before, const QString& after);

    QTreeWidget* tree() const { return m_tree; }
    QLabel* summary() const { return m_summary; }
    // Upload (preview) or close (compare).
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }
    Mode mode() const { return m_mode; }

signals:
    // The user chose a row or a field (double click or Enter): its cell in the working library,
    // by the comparison's table id.
    void jumpRequested(const QString& tableId, int row, int col);

private:
    const TWorkspace& m_ws;
    Mode m_mode;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

class TAudit_Form : public QDialog {
    Q_OBJECT
public:
    struct Item {
        QString severity; // shown
        QString table;    // a table id of the library diff (e.g. "TP.csv")
        int row = 0;
        int col = 0;
        QString message;
        QString grid = {}; // the grid's name where the table has several (its view has that name)
    };

    TAudit_Form(const TWorkspace& ws, QWidget* parent = nullptr);
    void setItems(const QList<Item>& items);
    QTreeWidget* list() const { return m_list; }

signals:
    // The user chose a finding (double click or Enter).
    void jumpRequested(const QString& table, int row, int col, const QString& grid);

private:
    const TWorkspace& m_ws;
    QTreeWidget* m_list = nullptr;
    QLabel* m_summary = nullptr;
    QList<Item> m_items;
};
