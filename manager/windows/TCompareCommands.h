#pragma once
// The window's compare commands: the working library against a library folder, an archive or a
// slot of the switch; the preview of an upload (the slot is downloaded into a temporary folder,
// the changes are shown, and the upload runs only when the user confirms); and the library check
// with the findings across tables, each leading to its cell.
#include "TCompare_Form.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMenu;
class QRect;
class QWidget;
class TDeviceSession;
class TMainPages;
class TSlotDownload;
class TWorkspace;
class dudor;
class IUserInterface;
class TGridView;
class TStringGrid;

class TCompareCommands : public QObject {
    Q_OBJECT
public:
    TCompareCommands(TWorkspace& ws, IUserInterface& ui, TMainPages& pages, TDeviceSession& session,
                     dudor& control, QWidget* window);
    ~TCompareCommands() override;

    // The menu of the Compare button: folder, archive, slots A-D, the preview setting.
    QMenu* buildMenu(QWidget* parent);

    // The working library against a library folder or an .ipzip archive; false when it cannot be read.
    bool compareWith(const QString& folderOrArchive);
    // The working library against slot 0..3 of the switch (needs a login).
    void compareWithSlot(int slot);
    // The upload command: with the preview on and a login, the slot is compared first.
    void uploadWithPreview(int slot);
    // The progress box's Cancel while a slot is downloaded for a comparison or a preview.
    void cancelDownload();
    // ini/sys.ini [Compare] UploadPreview: anything but "0" means on (the default).
    bool previewEnabled() const;
    void setPreviewEnabled(bool on);

    // The library check with the findings across tables.
    void showCheck();
    // Puts the cursor of the page that shows table `table` on a cell.
    bool jumpTo(const QString& table, int row, int col, const QString& grid = QString());
    // Puts the cursor of the page that shows `grid` on a cell; `table` names it where no page does.
    bool showCell(TStringGrid* grid, int row, int col, const QString& table);

    // For tests: the dialog last shown, the download under way.
    TCompare_Form* compareForm() const { return m_form; }
    TAudit_Form* auditForm() const { return m_audit; }
    TSlotDownload* download() const { return m_download.get(); }

signals:
    // A compare or preview dialog is shown.
    void compareShown(TCompare_Form* form);
    // A slot download for a comparison shows its progress box (Cancel offered), and ended.
    void downloadStarted();
    void downloadEnded();

private:
    void fetchSlot(int slot, bool preview);
    void showResult(TWorkspace& other, const QString& otherName, bool preview, int slot);
    QString chooseFolder();
    QString chooseArchive();
    // An upload that broke off after replacing files: offers to put the slot back from the copy
    // its preview downloaded, or says that there is none.
    void offerRestore(int slot);
    // Moves the dialogs that jump off the cell of `view` they jumped to.
    void keepBeside(TGridView* view);
    // Moves `dialog` beside `grid`, else beside `cell` (screen coordinates), within the screen;
    // a dialog too big for any place beside the cell is made smaller.
    void placeBeside(QWidget* dialog, const QRect& cell, const QRect& grid);

    TWorkspace& m_ws;
    IUserInterface& m_ui;
    TMainPages& m_pages;
    TDeviceSession& m_session;
    dudor& m_control;
    QWidget* m_window;
    std::unique_ptr<TSlotDownload> m_download;
    QPointer<TCompare_Form> m_form;
    QPointer<TAudit_Form> m_audit;
    int m_previewSlot = -1; // the slot whose copy m_download holds from an upload preview
};
