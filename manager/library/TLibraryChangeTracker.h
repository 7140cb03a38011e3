#pragma once
// Whether the working library holds edits that are not in the folder it was opened from or last
// saved to. It listens to every table's grid: a changed cell of a data row is an edit; a batch or
// a change of shape counts only when the grid's texts differ from what was opened or saved (a
// filter, a cursor move or a header shown for the row under the cursor is no edit). Edits outside
// the grids (texts of the system configuration) are reported with markModified. The window shows
// the state in its caption and asks before anything replaces unsaved edits; zvctl never asks.
#include <QList>
#include <QString>

#include <functional>

class IUserInterface;
class TStringGrid;

class TLibraryChangeTracker {
public:
    TLibraryChangeTracker() = default;
    ~TLibraryChangeTracker();
    TLibraryChangeTracker(const TLibraryChangeTracker&) = delete;
    TLibraryChangeTracker& operator=(const TLibraryChangeTracker&) = delete;

    // The grids that hold the library's data; replaces an earlier list.
    void watch(const QList<TStringGrid*>& grids);

    bool isModified() const { return m_modified; }
    // What the tables hold now is the library on disk (after an open or a save).
    void libraryOpened();
    void librarySaved();
    // An edit the grids do not see.
    void markModified();

    // A reload of the same library (the language change rebuilds every table from a snapshot):
    // what it changes is no edit, and the state before it is kept.
    void beginReload();
    void endReload();

    // Called whenever isModified() changes.
    std::function<void(bool modified)> onModifiedChanged;

    // The grids watched, for the edit history that follows the same library.
    QList<TStringGrid*> grids() const;
    // What happened to the library as a whole, told after the tracker took it in.
    enum class Event { Opened, Saved, ReloadBegins, ReloadEnded };
    std::function<void(Event)> onEvent;
    // The edit history took the grids back to what was opened or saved: nothing is unsaved unless
    // an edit outside the grids was made since.
    void gridsBackToClean();

    // Before a library replaces the working one: true when nothing unsaved would be lost, or the
    // user answers Yes to `question` (No keeps the edits).
    bool mayReplace(IUserInterface& ui, const QString& question) const;

private:
    struct Watched {
        TStringGrid* grid = nullptr;
        int listener = 0;
        size_t cleanHash = 0;
        bool unchanged = false; // no notification since cleanHash was taken from the grid
    };
    static size_t contentHash(const TStringGrid& grid);
    void setClean();
    void setModified(bool modified);
    void gridReset(Watched& w);
    void detach();

    QList<Watched> m_grids;
    bool m_modified = false;
    int m_reloadDepth = 0;
    bool m_modifiedBeforeReload = false;
    bool m_outsideEdit = false; // markModified since the last open or save
};
